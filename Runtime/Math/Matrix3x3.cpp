/*
 * Builds and changes 3x3 matrices in place, mostly through Get(row, column), which hides the
 * column-major layout. Inversion is borrowed from the 4x4 code: Invert widens the matrix, inverts
 * that and cuts it back, and InvertTranspose builds on Invert. SetFromToRotation copies its result
 * out of fromToRotation, which works on a plain array. The setters return *this for chaining,
 * while the two inverting methods return success.
 */
#include "Runtime/Math/Matrix3x3.h"

#include <utility>
#include "Runtime/Math/Matrix4x4.h"

Matrix3x3f::Matrix3x3f(const Matrix4x4f& m)
{
    // A 4x4 element sits at r + 4c, so skipping 3, 7 and 11 drops row 3, and stopping at 10 drops
    // the translation column.
    static const int kIndices[9] = { 0, 1, 2, 4, 5, 6, 8, 9, 10 };
    for (int i = 0; i < 9; ++i)
        m_Data[i] = m.m_Data[kIndices[i]];
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = Matrix3x3f();
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& s)
{
    for (int i = 0; i < 9; ++i)
        m_Data[i] = 0.0f;
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    fromToRotation(from.GetPtr(), to.GetPtr(), mtx);
    // mtx lies row by row in memory and m_Data column by column: a plain memory copy would store
    // the transpose, which is the opposite rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Get(r, c) = mtx[r][c];
    return *this;
}

bool Matrix3x3f::Invert()
{
    // The added row and column are those of the identity, so the upper 3x3 of the 4x4 inverse is
    // the inverse wanted here. On failure the zeros written by the 4x4 code are copied back.
    Matrix4x4f m(*this);
    bool success = InvertMatrix4x4_Full(m.m_Data, m.m_Data);
    *this = Matrix3x3f(m);
    return success;
}

bool Matrix3x3f::InvertTranspose()
{
    bool success = Invert();
    Transpose();
    return success;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& m)
{
    // A separate result keeps the old elements readable until the end, also when m is *this.
    Matrix3x3f result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.Get(r, c) = Get(r, 0) * m.Get(0, c) + Get(r, 1) * m.Get(1, c) + Get(r, 2) * m.Get(2, c);
    *this = result;
    return *this;
}

// Möller and Hughes, "Efficiently building a matrix to rotate one vector to another".
// Both vectors are unit length; the thresholds compare the float dot product in double.
void fromToRotation(const float* fromPtr, const float* toPtr, float mtx[3][3])
{
    Vector3f from(fromPtr);
    Vector3f to(toPtr);
    Vector3f v = Cross(from, to);
    float e = Dot(from, to);

    // For nearly equal vectors v is close to zero and the division by Dot(v, v) below would break
    // down, so the identity stands in.
    if (e > 0.999999)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = r == c ? 1.0f : 0.0f;
        return;
    }

    if (e < -0.999999)
    {
        // Opposite directions: a half turn about any axis perpendicular to from.
        Vector3f left(0.0f, from.z, -from.y);
        // With from almost along the x axis the first choice has nearly no length to normalise.
        // The second is then about (0, 0, ±1).
        if (Dot(left, left) < 0.000001)
            left = Vector3f(-from.z, 0.0f, from.x);
        left = left / Magnitude(left);
        Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                mtx[r][c] = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
        return;
    }

    // For unit vectors Dot(v, v) is 1 − e², so h equals 1 / (1 + e).
    float h = (1.0f - e) / Dot(v, v);
    float hvx = h * v.x;
    float hvz = h * v.z;
    float hvxy = hvx * v.y;
    float hvxz = hvx * v.z;
    float hvyz = hvz * v.y;
    mtx[0][0] = e + hvx * v.x;
    mtx[0][1] = hvxy - v.z;
    mtx[0][2] = hvxz + v.y;
    mtx[1][0] = hvxy + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = hvyz - v.x;
    mtx[2][0] = hvxz - v.y;
    mtx[2][1] = hvyz + v.x;
    mtx[2][2] = e + hvz * v.z;
}
