#pragma once

#include <cstddef>
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
struct Quaternionf;

// TransformType as ComputeTransformType classifies a matrix; the transform component adds
// further bits to it (the mirror bit, 4), hence the whole int as its range.
enum TransformType : int
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
};

// Sixteen floats, column-major: the element in row r and column c is at index r + 4c, so the
// translation of an affine matrix is at 12, 13, 14. Matrices act on column vectors: A·B applied
// to a point applies B first.
class Matrix4x4f
{
public:
    float m_Data[16];

    constexpr Matrix4x4f() : m_Data{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    explicit Matrix4x4f(const float* values);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& p) { m_Data[12] = p.x; m_Data[13] = p.y; m_Data[14] = p.z; }

    // Rows 0 to 2 applied to (p, 1): rotation, scale and translation; row 3 ignored.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // The upper 3×3 applied to v: no translation.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // T(pos)·R(q), T(pos)·R(q)·S(s), and the inverse of T(pos)·R(q) for a unit q.
    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);

    // this = this·diag(s, 1) and this = this·T(t).
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& Translate(const Vector3f& t);

    Matrix4x4f& operator*=(const Matrix4x4f& m);
    Matrix4x4f& Transpose();

    double GetDeterminant() const;
    bool IsIdentity(float threshold = Vector3f::epsilon) const;

    // Right-handed clip space, depth −1…+1, camera looking down −z.
    // Vertical field of view in degrees.
    Matrix4x4f& SetPerspective(float fovy, float aspect, float zNear, float zFar);
    // From the near-plane rectangle; note top comes before bottom here.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotan, float zNear, float zFar);
    // Here bottom comes before top.
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    static const Matrix4x4f identity;
};

inline constexpr Matrix4x4f Matrix4x4f::identity;

// out = lhs·rhs over column-major arrays of sixteen floats. Both operands are read completely
// before out is written, so out may be either operand.
void MultiplyMatrices4x4_NEON(const float* lhs, const float* rhs, float* out);

// The vector matrix routines over column-major 64-byte matrices (skinning and the devices).
void CopyMatrix_NEON(const float* source, float* destination);
void TransposeMatrix4x4_NEON(const float* source, float* destination);
// out[i] = a[i]·b[i].
void MultiplyMatrixArray4x4_NEON(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = base·a[i]·b[i].
void MultiplyMatrixArrayWithBase4x4_NEON(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);

inline void MultiplyMatrices4x4(const Matrix4x4f* lhs, const Matrix4x4f* rhs, Matrix4x4f* out)
{
    MultiplyMatrices4x4_NEON(lhs->m_Data, rhs->m_Data, out->m_Data);
}

inline void CopyMatrix(const float* source, float* destination)
{
    for (int i = 0; i < 16; ++i)
        destination[i] = source[i];
}

// Product of two affine matrices; their last rows are not read and out's is (0, 0, 0, 1).
// out must be neither input.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out);

// General inverse (in and out may be the same array). A singular matrix (an exact zero
// pivot) gives sixteen zeros and false.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix (the last row is not read); in and out must differ.
// A near-singular 3×3 part gives sixteen zeros and false.
bool InvertMatrix4x4_General3D(const float* in, float* out);

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist = Vector3f::epsilon);

// Classifies the scale of the upper 3×3 by its column lengths; outUniformScale is the scale of
// a uniform-scale matrix and 1 otherwise.
TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon = Vector3f::epsilon);

// out[k] = upper 3×3 of m times in[k]; in may equal out. count <= 0 does nothing.
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
// out[k] = rows 0 to 2 of m applied to (in[k], 1); in may equal out. Strides are in bytes.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count);
