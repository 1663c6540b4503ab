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
    const v4i swapPairs = {1, 0, 3, 2};
    const v4i swapHalves = {2, 3, 0, 1};
    const v4f p = a.v * b.v;
    const v4f pairs = p + __builtin_shuffle(p, swapPairs);
    float1 result;
    result.v = pairs + __builtin_shuffle(pairs, swapHalves);
    return result;
}

// The cross product of the x, y, z lanes; the w lane is a.w·b.w − a.w·b.w, so 0 for finite input.
inline float4 cross(const float4& a, const float4& b)
{
    const v4i yzx = {1, 2, 0, 3};
    const v4i zxy = {2, 0, 1, 3};
    return float4(__builtin_shuffle(a.v, yzx) * __builtin_shuffle(b.v, zxy) - __builtin_shuffle(a.v, zxy) * __builtin_shuffle(b.v, yzx));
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
