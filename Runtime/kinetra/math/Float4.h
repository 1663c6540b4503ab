#pragma once
// The animation core's four-lane vector: positions, quaternions and scales are one float4 each, and
// weights are a float1 (one value in all four lanes), so that every operation is one vector
// instruction. Lane arithmetic is plain IEEE single precision in every lane, exactly as scalar code
// would compute it.
#include <cstdint>

namespace math
{
typedef float v4f __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));

struct float1;

struct alignas(16) float4
{
    v4f v;

    constexpr float4() : v{0.0f, 0.0f, 0.0f, 0.0f} {}
    constexpr float4(float x, float y, float z, float w) : v{x, y, z, w} {}
    constexpr explicit float4(v4f lanes) : v(lanes) {}
    // A float1 is a float4 whose lanes are equal.
    constexpr float4(const float1& s);

    float x() const { return v[0]; }
    float y() const { return v[1]; }
    float z() const { return v[2]; }
    float w() const { return v[3]; }
};
static_assert(sizeof(float4) == 16 && alignof(float4) == 16);

struct alignas(16) float1
{
    v4f v;

    constexpr float1() : v{0.0f, 0.0f, 0.0f, 0.0f} {}
    constexpr explicit float1(float s) : v{s, s, s, s} {}

    explicit operator float() const { return v[0]; }
};

constexpr float4::float4(const float1& s) : v(s.v) {}

// The lanes I0, I1, I2, I3 of v, in that order, as one shuffle instruction. g++ and clang both
// have the built-in; shufflePlain is the same selection lane by lane, the form any other compiler
// takes, and the tests hold the two together.
template<int I0, int I1, int I2, int I3>
inline v4f shufflePlain(const v4f& v)
{
    static_assert(I0 >= 0 && I0 < 4 && I1 >= 0 && I1 < 4 && I2 >= 0 && I2 < 4 && I3 >= 0 && I3 < 4);
    return v4f{v[I0], v[I1], v[I2], v[I3]};
}

template<int I0, int I1, int I2, int I3>
inline v4f shuffle(const v4f& v)
{
#if defined(__has_builtin) && __has_builtin(__builtin_shufflevector)
    static_assert(I0 >= 0 && I0 < 4 && I1 >= 0 && I1 < 4 && I2 >= 0 && I2 < 4 && I3 >= 0 && I3 < 4);
    return __builtin_shufflevector(v, v, I0, I1, I2, I3);
#else
    return shufflePlain<I0, I1, I2, I3>(v);
#endif
}

inline float4 operator+(const float4& a, const float4& b) { return float4(a.v + b.v); }
inline float4 operator-(const float4& a, const float4& b) { return float4(a.v - b.v); }
inline float4 operator*(const float4& a, const float4& b) { return float4(a.v * b.v); }
inline float4 operator/(const float4& a, const float4& b) { return float4(a.v / b.v); }
inline float4 operator-(const float4& a) { return float4(-a.v); }
inline float4& operator+=(float4& a, const float4& b) { a.v += b.v; return a; }
inline float4& operator-=(float4& a, const float4& b) { a.v -= b.v; return a; }
inline float4& operator*=(float4& a, const float4& b) { a.v *= b.v; return a; }

inline float1 operator+(const float1& a, const float1& b) { return float1(float(a) + float(b)); }
inline float1 operator-(const float1& a, const float1& b) { return float1(float(a) - float(b)); }
inline float1 operator*(const float1& a, const float1& b) { return float1(float(a) * float(b)); }
inline float1 operator-(const float1& a) { return float1(-float(a)); }

// Four-lane dot product, (x + y) + (z + w), in every lane of the result without leaving the vector
// registers (addition commutes exactly, so the lanes agree).
inline float1 dot(const float4& a, const float4& b)
{
    const v4f p = a.v * b.v;
    const v4f pairs = p + shuffle<1, 0, 3, 2>(p);
    float1 result;
    result.v = pairs + shuffle<2, 3, 0, 1>(pairs);
    return result;
}

// The cross product of the x, y, z lanes; the w lane is a.w·b.w − a.w·b.w, so 0 for finite input.
inline float4 cross(const float4& a, const float4& b)
{
    return float4(shuffle<1, 2, 0, 3>(a.v) * shuffle<2, 0, 1, 3>(b.v) - shuffle<2, 0, 1, 3>(a.v) * shuffle<1, 2, 0, 3>(b.v));
}

// v with its sign flipped in every lane whose sign bit is set in s (negative zero included).
inline float4 chgsign(const float4& v, const float4& s)
{
    const v4i signBits = reinterpret_cast<const v4i&>(s.v) & int32_t(0x80000000u);
    return float4(reinterpret_cast<v4f>(reinterpret_cast<const v4i&>(v.v) ^ signBits));
}

// Lanes of a where mask is all ones, else of b (masks come from vector comparisons).
inline float4 select(const v4i& mask, const float4& a, const float4& b)
{
    return float4(reinterpret_cast<v4f>((reinterpret_cast<const v4i&>(a.v) & mask) | (reinterpret_cast<const v4i&>(b.v) & ~mask)));
}

// 1/x lane by lane, kept within ±3.4028235e38: a zero scale divides into a huge finite factor, so
// that a zero it meets stays zero instead of becoming 0·∞, not a number. The exact quotient; the
// estimate with Newton–Raphson steps gains nothing here (see rsqrt).
inline float4 rcp(const float4& x)
{
    const v4f largest = {3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    const v4f r = 1.0f / x.v;
    const v4f high = r > largest ? largest : r;
    return float4(high < -largest ? -largest : high);
}

// 1/√d of a value held in all lanes: one square root and one division. Measured against the
// processor's estimate refined by two Newton–Raphson steps (Benchmarks/kinetra), this is the faster
// one here, and it is exact.
inline float1 rsqrt(const float1& d)
{
    return float1(1.0f / __builtin_sqrtf(float(d)));
}
} // namespace math
