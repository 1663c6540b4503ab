// QuarnEngine.Vector3: three floats laid out as the engine's Vector3f. The arithmetic is inline and
// single precision, component by component in field order, sums of products from the first term;
// `==` is approximate (squared distance below kEpsilon squared), Equals exact with the class
// library's float equality. OrthoNormalize and the short SmoothDamp reach the engine.
#pragma once

#include <cmath>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector3
{
    static constexpr float kEpsilon = 1E-05f;
    float x, y, z;

    constexpr Vector3() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr Vector3(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}
    constexpr Vector3(float inX, float inY) : x(inX), y(inY), z(0.0f) {}

    // "Invalid Vector3 index!" outside 0..2.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector3 get_zero() { return Vector3(0.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_one() { return Vector3(1.0f, 1.0f, 1.0f); }
    static constexpr Vector3 get_forward() { return Vector3(0.0f, 0.0f, 1.0f); }
    static constexpr Vector3 get_back() { return Vector3(0.0f, 0.0f, -1.0f); }
    static constexpr Vector3 get_up() { return Vector3(0.0f, 1.0f, 0.0f); }
    static constexpr Vector3 get_down() { return Vector3(0.0f, -1.0f, 0.0f); }
    static constexpr Vector3 get_left() { return Vector3(-1.0f, 0.0f, 0.0f); }
    static constexpr Vector3 get_right() { return Vector3(1.0f, 0.0f, 0.0f); }

    static float SqrMagnitude(Vector3 a) { return (a.x * a.x + a.y * a.y) + a.z * a.z; }
    static float Magnitude(Vector3 a) { return std::sqrt(SqrMagnitude(a)); }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    float get_magnitude() const { return Magnitude(*this); }
    static float Distance(Vector3 a, Vector3 b);
    // Zero at or below kEpsilon, otherwise divided by the magnitude (a NaN one included).
    static Vector3 Normalize(Vector3 value)
    {
        const float m = Magnitude(value);
        if (m <= kEpsilon)
            return Vector3();
        return Vector3(value.x / m, value.y / m, value.z / m);
    }
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Dot(Vector3 lhs, Vector3 rhs) { return (lhs.x * rhs.x + lhs.y * rhs.y) + lhs.z * rhs.z; }
    static Vector3 Cross(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x);
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return Vector3(a.x * b.x, a.y * b.y, a.z * b.z); }
    // t clamped as Mathf.Clamp01 clamps (NaN gives 0).
    static Vector3 Lerp(Vector3 from, Vector3 to, float t)
    {
        t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
        return Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t);
    }
    static Vector3 ClampMagnitude(Vector3 vector, float maxLength);
    // A NaN on either side keeps lhs's component.
    static Vector3 Min(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(lhs.x >= rhs.x ? rhs.x : lhs.x, lhs.y >= rhs.y ? rhs.y : lhs.y, lhs.z >= rhs.z ? rhs.z : lhs.z);
    }
    static Vector3 Max(Vector3 lhs, Vector3 rhs)
    {
        return Vector3(lhs.x <= rhs.x ? rhs.x : lhs.x, lhs.y <= rhs.y ? rhs.y : lhs.y, lhs.z <= rhs.z ? rhs.z : lhs.z);
    }
    // A critically damped spring; currentVelocity is written back.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime, float maxSpeed,
                              float deltaTime);
    // maxSpeed infinite, deltaTime Time.deltaTime.
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime);
    // normal normalised, tangent made a unit vector at right angles to it (the engine's).
    static void OrthoNormalize(Vector3& normal, Vector3& tangent);

    Oxbind::Ref<System::String> ToString() const;
    Oxbind::Ref<System::String> ToString(Oxbind::Ref<System::String> format) const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Vector3& other) const;

    OXBIND_STRUCT(Vector3)

private:
    static void Internal_OrthoNormalize2(Vector3& a, Vector3& b);
    static void INTERNAL_CALL_Internal_OrthoNormalize2(Vector3& a, Vector3& b);
};

inline Vector3 operator+(Vector3 a, Vector3 b) { return Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vector3 operator-(Vector3 a, Vector3 b) { return Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vector3 operator-(Vector3 a) { return Vector3(-a.x, -a.y, -a.z); }
inline Vector3 operator*(Vector3 a, float d) { return Vector3(a.x * d, a.y * d, a.z * d); }
inline Vector3 operator*(float d, Vector3 a) { return Vector3(a.x * d, a.y * d, a.z * d); }
inline Vector3 operator/(Vector3 a, float d) { return Vector3(a.x / d, a.y / d, a.z / d); }
inline bool operator==(Vector3 lhs, Vector3 rhs) { return Vector3::SqrMagnitude(lhs - rhs) < 9.99999944E-11f; }
inline bool operator!=(Vector3 lhs, Vector3 rhs) { return !(lhs == rhs); }
} // namespace QuarnEngine
