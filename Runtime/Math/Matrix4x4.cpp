/*
 * Builds, combines, inverts and classifies 4x4 matrices stored column-major, and runs arrays of
 * points through them. The element in row r and column c is at r + 4c, so indices 12 to 14 hold
 * the translation and 3, 7, 11 and 15 the bottom row. Some routines work on all sixteen elements,
 * while MultiplyMatrices3x4 and InvertMatrix4x4_General3D take the bottom row as 0, 0, 0, 1
 * without looking at it. Both inverters fill the output with zeros and return false when they give
 * up.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <utility>
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Math/Matrix3x3.h"

Matrix4x4f::Matrix4x4f(const float* values)
{
    std::memcpy(m_Data, values, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        Get(3, c) = 0.0f;
    }
    m_Data[12] = m_Data[13] = m_Data[14] = 0.0f;
    m_Data[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = Matrix4x4f();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrthoNormalBasisInverse(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetIdentity();
    for (int c = 0; c < 3; ++c)
    {
        Get(0, c) = x[c];
        Get(1, c) = y[c];
        Get(2, c) = z[c];
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& pos, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // No SetIdentity runs first, so the bottom row has to be written here as well: three zeros in
    // the loop and the 1 at index 15.
    const Vector3f* axes[3] = { &x, &y, &z };
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = (*axes[c])[r];
        Get(3, c) = 0.0f;
    }
    SetPosition(pos);
    m_Data[15] = 1.0f;
    return *this;
}

// Multiplies by the scale matrix on the right, so points are scaled before the old transform acts.
// Column 3 is untouched, which leaves the translation unscaled.
Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    return *this;
}

// Multiplies by a translation on the right: t is given in the space the matrix maps from. With a
// scale of 2 on x, moving by 3 adds 6 to the x translation. Row 3 is included, so projection
// matrices work too.
Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& m)
{
    // The product goes to temp first, so neither operand changes while it is still being read,
    // even when m is *this.
    float temp[16];
    MultiplyMatrices4x4_NEON(m_Data, m.m_Data, temp);
    std::memcpy(m_Data, temp, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

double Matrix4x4f::GetDeterminant() const
{
    // The 24-term Leibniz sum, one element per row and column, in double.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);

    static const int kPermutations[24][4] = {
        { 0, 1, 2, 3 }, { 0, 1, 3, 2 }, { 0, 2, 1, 3 }, { 0, 2, 3, 1 }, { 0, 3, 1, 2 }, { 0, 3, 2, 1 },
        { 1, 0, 2, 3 }, { 1, 0, 3, 2 }, { 1, 2, 0, 3 }, { 1, 2, 3, 0 }, { 1, 3, 0, 2 }, { 1, 3, 2, 0 },
        { 2, 0, 1, 3 }, { 2, 0, 3, 1 }, { 2, 1, 0, 3 }, { 2, 1, 3, 0 }, { 2, 3, 0, 1 }, { 2, 3, 1, 0 },
        { 3, 0, 1, 2 }, { 3, 0, 2, 1 }, { 3, 1, 0, 2 }, { 3, 1, 2, 0 }, { 3, 2, 0, 1 }, { 3, 2, 1, 0 },
    };
    // The sign is 1 for an even number of swaps and -1 for an odd one. Entry 1, { 0, 1, 3, 2 }, is
    // one swap away from the identity order and so counts negative. The order must match
    // kPermutations.
    static const int kSigns[24] = {
        1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1, 1, -1, -1, 1,
    };

    double det = 0.0;
    for (int i = 0; i < 24; ++i)
    {
        const int* p = kPermutations[i];
        double term = m[0][p[0]] * m[1][p[1]] * m[2][p[2]] * m[3][p[3]];
        det += kSigns[i] > 0 ? term : -term;
    }
    return det;
}

// Each element must differ from the identity by strictly less than threshold, so a threshold of 0
// rejects even an exact identity.
bool Matrix4x4f::IsIdentity(float threshold) const
{
    // Row by row; a NaN fails the comparison and so ends the test.
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float expected = r == c ? 1.0f : 0.0f;
            if (!(std::fabs(Get(r, c) - expected) < threshold))
                return false;
        }
    }
    return true;
}

static void SetZero(float* m)
{
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
}

// Symmetric perspective from a vertical angle in degrees, looking down −z: the -1 at index 11
// makes w equal to −z. Depth ends up in −1 to 1 after the division by w. With zNear 1 and zFar 3,
// elements 10 and 14 are -2 and -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
Matrix4x4f& Matrix4x4f::SetPerspective(float fovy, float aspect, float zNear, float zFar)
{
    float half = fovy * 0.5f;
    // Half the angle, turned into radians: fovy 90 gives 45, then π/4, and a cotangent of 1.
    half = (half / 360.0f) * 2.0f * kPI;
    float cotan = std::cos(half) / std::sin(half);
    SetZero(m_Data);
    m_Data[0] = cotan / aspect;
    m_Data[5] = cotan;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

// Perspective from the window's edges on the near plane. Here top comes before bottom, the reverse
// of SetOrtho, and swapping them flips the image. Elements 8 and 9 shift an off-centre window into
// place and are 0 for a symmetric one.
Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    SetZero(m_Data);
    m_Data[0] = 2.0f * zNear / (right - left);
    m_Data[5] = 2.0f * zNear / (top - bottom);
    m_Data[8] = (right + left) / (right - left);
    m_Data[9] = (top + bottom) / (top - bottom);
    m_Data[10] = -(zFar + zNear) / (zFar - zNear);
    m_Data[11] = -1.0f;
    m_Data[14] = -(2.0f * zFar * zNear) / (zFar - zNear);
    return *this;
}

// Takes the cotangent of the half angle ready made and uses it for both axes, with no aspect
// ratio. Depth is mapped as in the fovy overload.
Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotan, float zNear, float zFar)
{
    SetZero(m_Data);
    m_Data[0] = cotan;
    m_Data[5] = cotan;
    m_Data[10] = (zNear + zFar) / (zNear - zFar);
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / (zNear - zFar);
    return *this;
}

// Maps the box linearly to −1 to 1 on each axis, and w stays 1. With left 0 and right 4 the x
// scale is 0.5 and the offset -1, so 0 goes to -1 and 4 to 1. The z scale is negative because the
// view looks down −z.
Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    SetZero(m_Data);
    m_Data[0] = 2.0f / (right - left);
    m_Data[5] = 2.0f / (top - bottom);
    m_Data[10] = -2.0f / (zFar - zNear);
    m_Data[12] = -(right + left) / (right - left);
    m_Data[13] = -(top + bottom) / (top - bottom);
    m_Data[14] = -(zFar + zNear) / (zFar - zNear);
    m_Data[15] = 1.0f;
    return *this;
}

// Product lhs · rhs for matrices whose bottom row is 0, 0, 0, 1, which saves the work on that row.
// out must be neither lhs nor rhs: its elements are written while both are still being read.
void MultiplyMatrices3x4(const Matrix4x4f& lhs, const Matrix4x4f& rhs, Matrix4x4f& out)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            out.Get(i, j) = lhs.Get(i, 0) * rhs.Get(0, j) + lhs.Get(i, 1) * rhs.Get(1, j) + lhs.Get(i, 2) * rhs.Get(2, j);
        out.Get(i, 3) = lhs.Get(i, 3) + lhs.Get(i, 0) * rhs.Get(0, 3) + lhs.Get(i, 1) * rhs.Get(1, 3) + lhs.Get(i, 2) * rhs.Get(2, 3);
    }
    out.m_Data[3] = out.m_Data[7] = out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
}

// Clears column col of each row with a multiple of the pivot row. In the identity half a zero
// entry of the pivot row would subtract nothing and is skipped.
static void EliminateColumn(const float* pivot, float* const* rows, int count, int col)
{
    for (int i = 0; i < count; ++i)
    {
        float* row = rows[i];
        float m = row[col] / pivot[col];
        // The entry in column col itself is not set to zero. It keeps its old value, and no later
        // step reads it.
        for (int c = col + 1; c < 4; ++c)
            row[c] -= m * pivot[c];
        for (int c = 4; c < 8; ++c)
            if (pivot[c] != 0.0f)
                row[c] -= m * pivot[c];
    }
}

bool InvertMatrix4x4_Full(const float* in, float* out)
{
    // Gauss-Jordan elimination with partial pivoting on [M | I]. The copy comes first, so
    // in and out may be the same array.
    float wtmp[4][8];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            wtmp[r][c] = in[r + 4 * c];
            wtmp[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    }
    // Rows are exchanged by swapping these pointers. The identity half moves along with its row,
    // so the exchanges need no undoing at the end.
    float* r0 = wtmp[0];
    float* r1 = wtmp[1];
    float* r2 = wtmp[2];
    float* r3 = wtmp[3];

    auto fail = [out]() {
        SetZero(out);
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0])) std::swap(r3, r2);
    // Comparing neighbours from the bottom up carries the largest entry of the column to the top
    // row. Dividing by the largest one keeps the multipliers at 1 or below in size, which limits
    // rounding error. Only a pivot of exactly 0 counts as singular.
    if (std::fabs(r2[0]) > std::fabs(r1[0])) std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0])) std::swap(r1, r0);
    if (r0[0] == 0.0f)
        return fail();

    // Filled after the swaps because it copies the pointers as they stand now. below1 is built
    // anew for the same reason.
    float* below0[3] = { r1, r2, r3 };
    EliminateColumn(r0, below0, 3, 0);

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1])) std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1])) std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();

    float* below1[2] = { r2, r3 };
    EliminateColumn(r1, below1, 2, 1);

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2])) std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        float m = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c)
            r3[c] -= m * r2[c];
    }

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    for (int c = 4; c < 8; ++c)
        r3[c] *= s;

    // The rows are finished from the bottom up. r3 is final, so its multiples clear column 3 from
    // the three rows above. r2 is then final and clears column 2, and r1 last clears column 1 from
    // r0. Each row must be complete before a row above uses it. Only the right half is updated,
    // since the left half is known to become the identity.
    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int c = 4; c < 8; ++c)
        r2[c] = s * (r2[c] - r3[c] * m2);
    float m1 = r1[3];
    for (int c = 4; c < 8; ++c)
        r1[c] -= r3[c] * m1;
    float m0 = r0[3];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r3[c] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int c = 4; c < 8; ++c)
        r1[c] = s * (r1[c] - r2[c] * m1);
    m0 = r0[2];
    for (int c = 4; c < 8; ++c)
        r0[c] -= r2[c] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int c = 4; c < 8; ++c)
        r0[c] = s * (r0[c] - r1[c] * m0);

    const float* rows[4] = { r0, r1, r2, r3 };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + 4 * c] = rows[r][4 + c];
    return true;
}

// Inverse of an affine matrix: the 3x3 part through its cofactors, then the translation. Unlike
// InvertMatrix4x4_Full, in and out must be different arrays, because in is still read after the
// first elements of out are written.
bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    auto m = [in](int r, int c) { return in[r + 4 * c]; };

    // The determinant by the rule of Sarrus, positive and negative products summed apart to
    // limit cancellation. The subtracted terms are sorted by their product before negation.
    float pos = 0.0f;
    float neg = 0.0f;
    auto addTerm = [&](float t) {
        if (t >= 0.0f)
            pos += t;
        else
            neg += t;
    };
    auto subtractTerm = [&](float t) {
        if (t >= 0.0f)
            pos -= t;
        else
            neg -= t;
    };
    addTerm(m(0, 0) * m(1, 1) * m(2, 2));
    addTerm(m(0, 1) * m(1, 2) * m(2, 0));
    addTerm(m(0, 2) * m(1, 0) * m(2, 1));
    subtractTerm(m(0, 2) * m(1, 1) * m(2, 0));
    subtractTerm(m(0, 1) * m(1, 0) * m(2, 2));
    subtractTerm(m(0, 0) * m(1, 2) * m(2, 1));
    float det = pos + neg;

    // Squaring drops the sign, so the limit is a determinant of about 3.2e-13 in size. It depends
    // on scale: a uniform scale of 1e-4 has determinant 1e-12 and passes, while 5e-5 has 1.25e-13
    // and is rejected.
    float det2 = det * det;
    if (double(det2) < 1e-25)
    {
        SetZero(out);
        return false;
    }

    float inv = 1.0f / det;
    auto o = [out](int r, int c) -> float& { return out[r + 4 * c]; };
    o(0, 0) = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * inv;
    o(1, 0) = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * inv;
    o(2, 0) = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * inv;
    o(0, 1) = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * inv;
    o(1, 1) = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * inv;
    o(2, 1) = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * inv;
    o(0, 2) = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * inv;
    o(1, 2) = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * inv;
    o(2, 2) = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * inv;

    // The inverse translation is the old one sent through the inverted 3x3 part and negated, so
    // the nine elements above must be complete first.
    for (int r = 0; r < 3; ++r)
        o(r, 3) = -(o(r, 0) * m(0, 3) + o(r, 1) * m(1, 3) + o(r, 2) * m(2, 3));
    o(3, 0) = o(3, 1) = o(3, 2) = 0.0f;
    o(3, 3) = 1.0f;
    return true;
}

// The comparison is strict and element by element: a NaN in either matrix gives false, and so does
// a dist of 0 for equal matrices.
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float dist)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(b[i] - a[i]) < dist))
            return false;
    return true;
}

// Judges by the lengths of the three axis columns alone, so mirroring and skew do not show: a
// scale of (-1, 1, 1) gives kNoScaleTransform. outUniformScale is 1 unless the result is
// kUniformScaleTransform.
TransformType ComputeTransformType(const Matrix4x4f& m, float& outUniformScale, float epsilon)
{
    float scales[3];
    for (int c = 0; c < 3; ++c)
        scales[c] = std::sqrt(m.Get(0, c) * m.Get(0, c) + m.Get(1, c) * m.Get(1, c) + m.Get(2, c) * m.Get(2, c));
    outUniformScale = 1.0f;

    float minScale = std::min(scales[0], std::min(scales[1], scales[2]));
    float maxScale = std::max(scales[0], std::max(scales[1], scales[2]));

    if (minScale >= 1.0 - epsilon && maxScale <= 1.0 + epsilon)
        return kNoScaleTransform;
    // A flattened axis is sorted out here, before minScale becomes a divisor.
    if (minScale == 0.0f)
        return kNonUniformScaleTransform;
    // The test is relative: lengths 2, 2 and 2.001 have a ratio of 1.0005, uniform for an epsilon
    // of 0.001, and the scale reported is the smallest, 2.
    if (maxScale / minScale < 1.0 + epsilon)
    {
        outUniformScale = minScale;
        return kUniformScaleTransform;
    }
    return kNonUniformScaleTransform;
}

static inline const Vector3f& StridedAt(const Vector3f* base, size_t stride, int k)
{
    // Strides are in bytes, hence the step through char: points may sit inside larger vertex
    // records.
    return *reinterpret_cast<const Vector3f*>(reinterpret_cast<const char*>(base) + stride * size_t(k));
}

static inline Vector3f& StridedAt(Vector3f* base, size_t stride, int k)
{
    return *reinterpret_cast<Vector3f*>(reinterpret_cast<char*>(base) + stride * size_t(k));
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x3(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    // Only the upper 3x3 part is taken, so the translation has no effect, as directions need.
    Matrix3x3f local(m);
    for (int k = 0; k < count; ++k)
    {
        // The point is copied out before its slot is written, so in and out may be the same array
        // when the strides are equal.
        Vector3f p = StridedAt(in, inStride, k);
        StridedAt(out, outStride, k) = local.MultiplyVector3(p);
    }
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformPoints3x4(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

// Same walk as the strided TransformPoints3x3, but each point goes through the 4x4 matrix itself.
// A count of 0 or less touches nothing.
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, int count)
{
    for (int k = 0; k < count; ++k)
    {
        Vector3f p = StridedAt(in, inStride, k);
        StridedAt(out, outStride, k) = m.MultiplyPoint3(p);
    }
}
