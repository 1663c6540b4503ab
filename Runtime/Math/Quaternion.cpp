/*
 * Converts rotations between quaternions, matrices and Euler angles, interpolates and compares
 * them, and builds them from a view direction. Matrices are the common step: QuaternionToEuler and
 * LookRotationToQuaternion go through a local Matrix3x3f, and the Matrix4x4f setters start from
 * QuaternionToMatrix and then add scale or translation. No state is kept between calls. Since q
 * and −q are the same rotation, Slerp and AngularDistance handle the sign of the dot product.
 */
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"

// Writes the rotation of q into a column-major matrix whose columns are `stride` floats apart.
static void QuaternionToRotation(const Quaternionf& q, float* m, int stride)
{
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    float* c0 = m;
    float* c1 = m + stride;
    float* c2 = m + 2 * stride;
    // A quarter turn about z, (0, 0, 0.7071, 0.7071), has zz = wz = 1, so column 0 becomes (0, 1,
    // 0): the x axis turns onto y.
    c0[0] = 1.0f - (yy + zz);
    c0[1] = xy + wz;
    c0[2] = xz - wy;
    c1[0] = xy - wz;
    c1[1] = 1.0f - (xx + zz);
    c1[2] = yz + wx;
    c2[0] = xz + wy;
    c2[1] = yz - wx;
    c2[2] = 1.0f - (xx + yy);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    QuaternionToRotation(q, m.m_Data, 3);
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    QuaternionToRotation(q, m.m_Data, 4);
    // With a stride of 4 the helper skips row 3 and the last column, so they are filled here and
    // no old value of m survives.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[12] = m.m_Data[13] = m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    // Shoemake: from the trace when it is positive, else from the largest diagonal element.
    float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    // For a rotation the trace is 4w² − 1, so root is 2w and above 1 here, which keeps the
    // division below accurate. The identity has trace 3, root 2 and w = 1.
    if (trace > 0.0f)
    {
        float root = std::sqrt(trace + 1.0f);
        q.w = 0.5f * root;
        root = 0.5f / root;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * root;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * root;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * root;
    }
    else
    {
        static const int kNext[3] = { 1, 2, 0 };
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        int j = kNext[i];
        int k = kNext[j];

        // root is twice the magnitude of component i, the largest of x, y and z, so it stays well
        // away from 0. A half turn about x has the diagonal (1, −1, −1): i = 0, root = 2, giving x
        // = 1 and w = 0.
        float root = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = 0.5f * root;
        root = 0.5f / root;
        q.w = (m.Get(k, j) - m.Get(j, k)) * root;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * root;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * root;
    }
    q = Normalize(q);
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    Vector3f half = euler * 0.5f;
    Quaternionf qX(std::sin(half.x), 0.0f, 0.0f, std::cos(half.x));
    Quaternionf qY(0.0f, std::sin(half.y), 0.0f, std::cos(half.y));
    Quaternionf qZ(0.0f, 0.0f, std::sin(half.z), std::cos(half.z));
    return (qY * qX) * qZ;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f euler(0.0f, 0.0f, 0.0f);
    // The pole result is dropped; at a pole the caller simply gets z = 0.
    MatrixToEuler(m, euler);
    return euler;
}

// Brings an angle into [−0.0001, 2π − 0.0001]; tiny negative angles stay as they are.
static float WrapAngle(float a)
{
    const float kLow = -0.0001f;
    const float kHigh = kTwoPI - 0.0001f;
    // One turn is enough, because the inputs come from asin and atan2 and lie within −π..π. −π/2
    // becomes 3π/2, while −0.00005 stays and does not jump to nearly a full turn.
    if (a < kLow)
        return a + kTwoPI;
    if (a > kHigh)
        return a - kTwoPI;
    return a;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    float m12 = m.Get(1, 2);
    // In Ry·Rx·Rz element (1, 2) is −sin x, and the atan2 pairs below share the factor cos x,
    // which cancels while it is not near 0. The limit of 0.999 treats x within about 2.6 degrees
    // of a quarter turn as a pole.
    if (m12 < 0.999f && m12 > -0.999f)
    {
        euler.x = WrapAngle(std::asin(-m12));
        euler.y = WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2)));
        euler.z = WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1)));
        return true;
    }
    // At a pole only the sum or difference of y and z is defined; z is set to 0.
    if (m12 <= -0.999f)
    {
        euler.x = kHalfPI;
        // With sin x = 1, elements (0, 1) and (0, 0) are the sine and cosine of y − z; in the
        // other branch they are −sin and cos of y + z, hence the minus sign there.
        euler.y = WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0)));
    }
    else
    {
        euler.x = kHalfPI * 3.0f;
        euler.y = WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0)));
    }
    euler.z = 0.0f;
    return false;
}

Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2In, float t)
{
    Quaternionf q2 = q2In;
    float dot = Dot(q1, q2);
    // Take the shorter arc.
    if (dot < 0.0f)
    {
        dot = -dot;
        q2 = -q2;
    }

    // Below 0.95 sinA is greater than 0.31, so the division is well conditioned; closer to 1 it
    // would tend to 0 / 0.
    if (dot < 0.95f)
    {
        float angle = std::acos(dot);
        float sinA = std::sin(angle);
        return (q1 * std::sin((1.0f - t) * angle) + q2 * std::sin(t * angle)) / sinA;
    }

    // Nearly the same rotation: normalised linear interpolation.
    if (Dot(q1, q2) < 0.0f)
        q2 = -q2;
    // The straight line between two unit quaternions cuts inside the sphere (at dot 0.95 the
    // midpoint has length 0.987), so the result must be normalised.
    Quaternionf r = q1 + (q2 - q1) * t;
    return Normalize(r);
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value makes q and −q count as equal, and the cap stops rounding just above 1
    // from turning acos into NaN. The dot product is the cosine of half the angle, hence the
    // factor 2 below.
    float dot = std::min(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(dot);
}

bool LookRotationToMatrix(const Vector3f& viewVec, const Vector3f& upVec, Matrix3x3f* m)
{
    float len = Magnitude(viewVec);
    if (len < Vector3f::epsilon)
    {
        m->SetIdentity();
        return false;
    }
    Vector3f z = viewVec / len;
    // The operand order makes the basis right-handed: up (0, 1, 0) and z (0, 0, 1) give x = (1, 0,
    // 0), and z × x gives back y.
    Vector3f x = Cross(upVec, z);
    float xlen = Magnitude(x);
    // xlen is the length of upVec times the sine of its angle to z, so a nearly zero upVec ends
    // here as well as a parallel one.
    if (xlen < 0.00001f)
    {
        m->SetIdentity();
        return false;
    }
    x = x / xlen;
    Vector3f y = Cross(z, x);
    // Written as a negated comparison so that NaN from the inputs fails too. Unlike the exits
    // above, this one leaves *m unchanged.
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) < 0.000001f))
        return false;

    for (int r = 0; r < 3; ++r)
    {
        m->Get(r, 0) = x[r];
        m->Get(r, 1) = y[r];
        m->Get(r, 2) = z[r];
    }
    return true;
}

bool LookRotationToQuaternion(const Vector3f& viewVec, const Vector3f& upVec, Quaternionf* q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(viewVec, upVec, &m))
        return false;
    MatrixToQuaternion(m, *q);
    return true;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(q, *this);
    // Must follow QuaternionToMatrix, which zeroes the translation.
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    for (int r = 0; r < 3; ++r)
    {
        // Scaling the columns is R·S: the scale acts along the local axes, before the rotation.
        Get(r, 0) *= s.x;
        Get(r, 1) *= s.y;
        Get(r, 2) *= s.z;
    }
    SetPosition(pos);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& pos, const Quaternionf& q)
{
    QuaternionToMatrix(Conjugate(q), *this);
    // The inverse of T(pos)·R is R⁻¹·T(−pos), so the translation is multiplied on the right and
    // gets rotated. For pos (1, 0, 0) and a quarter turn about z, the position becomes (0, 1, 0).
    Translate(-pos);
    return *this;
}
