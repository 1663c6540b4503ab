// QuarnEngine.Vector4: four floats laid out as the engine's Vector4f. Inline single-precision
// arithmetic in field order; `==` approximate, Equals exact (see Vector3.h).
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
struct Vector4
{
    static constexpr float kEpsilon = 1E-05f;
    float x, y, z, w;

    constexpr Vector4() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    // "Invalid Vector4 index!" outside 0..3.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);

    static constexpr Vector4 get_zero() { return Vector4(0.0f, 0.0f, 0.0f, 0.0f); }
    static float Dot(Vector4 a, Vector4 b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static float SqrMagnitude(Vector4 a) { return Dot(a, a); }
    float get_sqrMagnitude() const { return Dot(*this, *this); }

    Oxbind::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Vector4& other) const;

    OXBIND_STRUCT(Vector4)
};

inline Vector4 operator-(Vector4 a, Vector4 b) { return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }
inline Vector4 operator/(Vector4 a, float d) { return Vector4(a.x / d, a.y / d, a.z / d, a.w / d); }
inline bool operator==(Vector4 lhs, Vector4 rhs) { return Vector4::SqrMagnitude(lhs - rhs) < 9.99999944E-11f; }
inline bool operator!=(Vector4 lhs, Vector4 rhs) { return !(lhs == rhs); }
} // namespace QuarnEngine
