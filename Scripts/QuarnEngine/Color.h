// QuarnEngine.Color: four floats laid out as the engine's ColorRGBAf, nominally 0..1 but never
// clamped here. `!=` is approximate; there is no `==`.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Vector4.h"

namespace QuarnEngine
{
struct Color
{
    float r, g, b, a;

    constexpr Color() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    constexpr Color(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr Color(float inR, float inG, float inB) : r(inR), g(inG), b(inB), a(1.0f) {}

    static constexpr Color get_red() { return Color(1.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_green() { return Color(0.0f, 1.0f, 0.0f, 1.0f); }
    static constexpr Color get_blue() { return Color(0.0f, 0.0f, 1.0f, 1.0f); }
    static constexpr Color get_white() { return Color(1.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_black() { return Color(0.0f, 0.0f, 0.0f, 1.0f); }
    static constexpr Color get_yellow() { return Color(1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f); }
    static constexpr Color get_cyan() { return Color(0.0f, 1.0f, 1.0f, 1.0f); }
    static constexpr Color get_gray() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    static constexpr Color get_grey() { return Color(0.5f, 0.5f, 0.5f, 1.0f); }
    // t clamped to 0..1 (NaN gives 0), alpha included.
    static Color Lerp(Color a, Color b, float t)
    {
        t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }
    static Vector4 op_Implicit(Color c) { return Vector4(c.r, c.g, c.b, c.a); }

    Oxbind::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(Oxbind::Ref<System::Object> other) const;
    bool Equals(const Color& other) const;

    OXBIND_STRUCT(Color)
};

inline Color operator*(Color a, float b) { return Color(a.r * b, a.g * b, a.b * b, a.a * b); }
// True unless the squared 4D distance is below 9.99999944E-11 (a NaN counts as unequal).
inline bool operator!=(Color lhs, Color rhs) { return !(Vector4::SqrMagnitude(Color::op_Implicit(lhs) - Color::op_Implicit(rhs)) < 9.99999944E-11f); }
} // namespace QuarnEngine
