// QuarnEngine.Matrix4x4: sixteen floats laid out as the engine's Matrix4x4f, column by column (mRC at
// flat index R + 4 * C); vectors are columns, the translation sits in m03, m13, m23. Products and
// element access are script-side; inversion, transposition, TRS, projections and the identity test
// reach the engine.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
struct Matrix4x4
{
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;

    constexpr Matrix4x4() : m00(0), m10(0), m20(0), m30(0), m01(0), m11(0), m21(0), m31(0), m02(0), m12(0), m22(0), m32(0), m03(0), m13(0), m23(0), m33(0) {}

    // Flat index 0..15 in field order; "Invalid matrix index!" otherwise.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    // row + column * 4, through the flat indexer (no test of its own on row and column).
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }

    Vector4 GetColumn(int32_t i) const;
    Vector4 GetRow(int32_t i) const;
    // Element by element: a later index that fails leaves the earlier writes done.
    void SetColumn(int32_t i, Vector4 v);
    void SetRow(int32_t i, Vector4 v);

    // Projective: multiplied by the reciprocal of the transformed w.
    Vector3 MultiplyPoint(Vector3 v) const
    {
        const float w = 1.0f / (((m30 * v.x + m31 * v.y) + m32 * v.z) + m33);
        return Vector3((((m00 * v.x + m01 * v.y) + m02 * v.z) + m03) * w, (((m10 * v.x + m11 * v.y) + m12 * v.z) + m13) * w,
                       (((m20 * v.x + m21 * v.y) + m22 * v.z) + m23) * w);
    }
    Vector3 MultiplyPoint3x4(Vector3 v) const
    {
        return Vector3(((m00 * v.x + m01 * v.y) + m02 * v.z) + m03, ((m10 * v.x + m11 * v.y) + m12 * v.z) + m13,
                       ((m20 * v.x + m21 * v.y) + m22 * v.z) + m23);
    }
    Vector3 MultiplyVector(Vector3 v) const
    {
        return Vector3((m00 * v.x + m01 * v.y) + m02 * v.z, (m10 * v.x + m11 * v.y) + m12 * v.z, (m20 * v.x + m21 * v.y) + m22 * v.z);
    }

    static Matrix4x4 get_zero() { return Matrix4x4(); }
    static Matrix4x4 get_identity();
    static Matrix4x4 Scale(Vector3 v);
    // Scale, then rotate, then translate.
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    void SetTRS(Vector3 pos, Quaternion q, Vector3 s) { *this = TRS(pos, q, s); }
    // The zero matrix for a singular one.
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static Matrix4x4 Transpose(Matrix4x4 m);
    Matrix4x4 get_transpose() const { return Transpose(*this); }
    // False with the zero matrix in dest for a singular matrix.
    static bool Invert(Matrix4x4 inMatrix, Matrix4x4& dest);
    // Every element within 1E-05 of the identity's.
    bool get_isIdentity() const;
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // fov: the vertical field of view in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);

    Oxbind::Ref<System::String> ToString() const;
    Oxbind::Ref<System::String> ToString(Oxbind::Ref<System::String> format) const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Matrix4x4& other) const;

    // The sixteen floats in field order.
    const float* Data() const { return &m00; }
    float* Data() { return &m00; }

    OXBIND_STRUCT(Matrix4x4)

private:
    static Matrix4x4 INTERNAL_CALL_TRS(Vector3& pos, Quaternion& q, Vector3& s);
    static Matrix4x4 INTERNAL_CALL_Inverse(Matrix4x4& m);
    static Matrix4x4 INTERNAL_CALL_Transpose(Matrix4x4& m);
    static bool INTERNAL_CALL_Invert(Matrix4x4& inMatrix, Matrix4x4& dest);
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline Vector4 operator*(const Matrix4x4& lhs, Vector4 v)
{
    return Vector4(((lhs.m00 * v.x + lhs.m01 * v.y) + lhs.m02 * v.z) + lhs.m03 * v.w,
                   ((lhs.m10 * v.x + lhs.m11 * v.y) + lhs.m12 * v.z) + lhs.m13 * v.w,
                   ((lhs.m20 * v.x + lhs.m21 * v.y) + lhs.m22 * v.z) + lhs.m23 * v.w,
                   ((lhs.m30 * v.x + lhs.m31 * v.y) + lhs.m32 * v.z) + lhs.m33 * v.w);
}
// Column by column with the approximate Vector4 equality, stopping at the first that differs.
bool operator==(const Matrix4x4& lhs, const Matrix4x4& rhs);
inline bool operator!=(const Matrix4x4& lhs, const Matrix4x4& rhs) { return !(lhs == rhs); }
} // namespace QuarnEngine
