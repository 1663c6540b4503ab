// QuarnEngine.Vector2: two floats laid out as the engine's Vector2f. The arithmetic is inline and
// single precision, component by component in field order; `==` is approximate (squared distance
// below kEpsilon squared), Equals exact with the class library's float equality.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector3;

struct Vector2
{
    static constexpr float kEpsilon = 1E-05f;
    float x, y;

    constexpr Vector2() : x(0.0f), y(0.0f) {}
    constexpr Vector2(float inX, float inY) : x(inX), y(inY) {}

    // "Invalid Vector2 index!" outside 0..1.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector2 get_zero() { return Vector2(0.0f, 0.0f); }
    static constexpr Vector2 get_one() { return Vector2(1.0f, 1.0f); }
    static constexpr Vector2 get_up() { return Vector2(0.0f, 1.0f); }
    static constexpr Vector2 get_right() { return Vector2(1.0f, 0.0f); }

    float get_magnitude() const;
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    // Zero at or below kEpsilon, otherwise divided by the magnitude (a NaN one included).
    void Normalize();
    Vector2 get_normalized() const
    {
        Vector2 v = *this;
        v.Normalize();
        return v;
    }
    static float Dot(Vector2 lhs, Vector2 rhs) { return lhs.x * rhs.x + lhs.y * rhs.y; }
    static Vector2 Scale(Vector2 a, Vector2 b) { return Vector2(a.x * b.x, a.y * b.y); }
    // A NaN on either side keeps lhs's component.
    static Vector2 Min(Vector2 lhs, Vector2 rhs)
    {
        return Vector2(lhs.x >= rhs.x ? rhs.x : lhs.x, lhs.y >= rhs.y ? rhs.y : lhs.y);
    }
    static Vector2 Max(Vector2 lhs, Vector2 rhs)
    {
        return Vector2(lhs.x <= rhs.x ? rhs.x : lhs.x, lhs.y <= rhs.y ? rhs.y : lhs.y);
    }

    // Vector3 to Vector2 drops z; Vector2 to Vector3 sets z to 0.
    static Vector2 op_Implicit(Vector3 v);
    static Vector3 op_Implicit(Vector2 v);

    Oxbind::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Vector2& other) const;

    OXBIND_STRUCT(Vector2)
};

inline Vector2 operator+(Vector2 a, Vector2 b) { return Vector2(a.x + b.x, a.y + b.y); }
inline Vector2 operator-(Vector2 a, Vector2 b) { return Vector2(a.x - b.x, a.y - b.y); }
inline Vector2 operator-(Vector2 a) { return Vector2(-a.x, -a.y); }
inline Vector2 operator*(Vector2 a, float d) { return Vector2(a.x * d, a.y * d); }
inline Vector2 operator*(float d, Vector2 a) { return Vector2(a.x * d, a.y * d); }
inline Vector2 operator/(Vector2 a, float d) { return Vector2(a.x / d, a.y / d); }
inline bool operator==(Vector2 lhs, Vector2 rhs) { return Vector2::SqrMagnitude(lhs - rhs) < 9.99999944E-11f; }
inline bool operator!=(Vector2 lhs, Vector2 rhs) { return !(lhs == rhs); }
} // namespace QuarnEngine
