// QuarnEngine.Quaternion: a rotation as four floats laid out as the engine's Quaternionf (x, y, z
// vector part, w scalar part). Products are inline, in the term order the interface fixes; Euler
// conversion and the inverse reach the engine. `!=` is a dot-product test (q and -q differ); there
// is no `==`.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
struct Quaternion
{
    float x, y, z, w;

    constexpr Quaternion() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternion get_identity() { return Quaternion(0.0f, 0.0f, 0.0f, 1.0f); }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    // The conjugate, not divided by the squared length.
    static Quaternion Inverse(Quaternion rotation);
    // Degrees, each between about -0.0057 and 359.9943.
    Vector3 get_eulerAngles() const;
    // Degrees; z applied first, then x, then y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);

    Oxbind::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Quaternion& other) const;

    OXBIND_STRUCT(Quaternion)

private:
    static Quaternion INTERNAL_CALL_Inverse(Quaternion& rotation);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static Vector3 INTERNAL_CALL_Internal_ToEulerRad(Quaternion& rotation);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Quaternion INTERNAL_CALL_Internal_FromEulerRad(Vector3& euler);
};

// Applies rhs first, then lhs.
inline Quaternion operator*(Quaternion lhs, Quaternion rhs)
{
    return Quaternion(((lhs.w * rhs.x + lhs.x * rhs.w) + lhs.y * rhs.z) - lhs.z * rhs.y,
                      ((lhs.w * rhs.y + lhs.y * rhs.w) + lhs.z * rhs.x) - lhs.x * rhs.z,
                      ((lhs.w * rhs.z + lhs.z * rhs.w) + lhs.x * rhs.y) - lhs.y * rhs.x,
                      ((lhs.w * rhs.w - lhs.x * rhs.x) - lhs.y * rhs.y) - lhs.z * rhs.z);
}

// The point rotated (and, for a quaternion that is not of unit length, scaled and skewed).
inline Vector3 operator*(Quaternion rotation, Vector3 point)
{
    const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
    const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    return Vector3(((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y) + (xz + wy) * point.z,
                   ((xy + wz) * point.x + (1.0f - (xx + zz)) * point.y) + (yz - wx) * point.z,
                   ((xz - wy) * point.x + (yz + wx) * point.y) + (1.0f - (xx + yy)) * point.z);
}

// True unless the dot product is above 0.999999 (a NaN gives true).
inline bool operator!=(Quaternion lhs, Quaternion rhs) { return !(Quaternion::Dot(lhs, rhs) > 0.999999f); }
} // namespace QuarnEngine
