/*
 * Holds colours as four floats for arithmetic and as four bytes for compact storage, and converts
 * between the two. Float to byte clamps and rounds through ColorRGBA32::Set, while ToColorRGBAf
 * scales back by 1/255. The arithmetic treats alpha like the other channels and does not clamp, so
 * values outside 0 to 1 survive until the byte conversion.
 */
#pragma once

#include <cstdint>
#include "Runtime/Math/MathUtils.h"

// Colour of four floats.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
    // Alpha defaults to 1 here, while the constructor without arguments leaves it at 0.
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    void Set(float inR, float inG, float inB, float inA) { r = inR; g = inG; b = inB; a = inA; }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    // Steps through the members from r, so their order and lack of gaps matter; i must be 0 to 3
    // and is not checked.
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y) { return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }
inline ColorRGBAf operator*(const ColorRGBAf& x, float s) { return ColorRGBAf(x.r * s, x.g * s, x.b * s, x.a * s); }
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    return ColorRGBAf(Lerp(from.r, to.r, t), Lerp(from.g, to.g, t), Lerp(from.b, to.b, t), Lerp(from.a, to.a, t));
}

// Four bytes in the order r, g, b, a: read as one little-endian word, r is bits 0–7 and a bits 24–31.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit constexpr ColorRGBA32(uint32_t rgba)
        : r(uint8_t(rgba)), g(uint8_t(rgba >> 8)), b(uint8_t(rgba >> 16)), a(uint8_t(rgba >> 24)) {}
    explicit ColorRGBA32(const ColorRGBAf& c) { Set(c); }

    constexpr uint32_t GetUInt32() const
    {
        // Each byte is widened to unsigned first: it would otherwise promote to int, where a shift
        // by 24 reaches the sign bit.
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }

    // Each channel clamped to 0…1 (NaN counts as 0), times 255, plus 0.5, truncated.
    void Set(const ColorRGBAf& c)
    {
        r = ToByte(c.r);
        g = ToByte(c.g);
        b = ToByte(c.b);
        a = ToByte(c.a);
    }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

private:
    static uint8_t ToByte(float v)
    {
        // A comparison with NaN is false, which selects the 0 branch. Clamping keeps the sum at
        // 255.5 or less, so the cast fits a byte: 0.5 becomes 127.5 + 0.5 = 128.
        float clamped = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
        return uint8_t(clamped * 255.0f + 0.5f);
    }
};

inline ColorRGBAf ToColorRGBAf(const ColorRGBA32& c)
{
    const float k = 1.0f / 255.0f;
    return ColorRGBAf(c.r * k, c.g * k, c.b * k, c.a * k);
}
