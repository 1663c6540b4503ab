#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Nine floats, column-major: the element in row r and column c is at index r + 3c.
// Matrices act on column vectors (M·p).
class Matrix3x3f
{
public:
    float m_Data[9];

    constexpr Matrix3x3f() : m_Data{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int c) const { return Vector3f(Get(0, c), Get(1, c), Get(2, c)); }

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetScale(const Vector3f& s);
    // Rows 0, 1, 2 become x, y, z: the inverse of the rotation whose columns are x, y, z.
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    // The rotation that turns the unit vector from into the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // false for a singular matrix, which then becomes all zeros.
    bool Invert();
    // The matrix for transforming normals: inverse, then transposed. Same result as Invert().
    bool InvertTranspose();
    Matrix3x3f& Transpose();

    Matrix3x3f& operator*=(const Matrix3x3f& m);
};

// The kernel of SetFromToRotation, written as mtx[row][column].
void fromToRotation(const float* from, const float* to, float mtx[3][3]);
