#include "Runtime/Filters/Mesh/TransformVertex.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Runtime/Filters/Mesh/Internal/MatrixColumnsSSE.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// Every term is one multiply then one add, in this order; the build keeps them unfused so that
// every kernel and the reference routine agree to the bit.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = ((m[12 + i] + p[0] * m[i]) + p[1] * m[4 + i]) + p[2] * m[8 + i];
}

inline void TransformDirection(const float* m, const float* d, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = (d[0] * m[i] + d[1] * m[4 + i]) + d[2] * m[8 + i];
}

#if defined(__SSE2__)
// A result's fourth lane is never stored.
using MatrixSSE::Columns;
using MatrixSSE::Direction;
using MatrixSSE::Point;
using MatrixSSE::Splat;

// Three lanes exactly, or all four when the bytes after them are written next anyway.
template<bool kWide>
inline void Store(uint8_t* out, __m128 v)
{
    if constexpr (kWide)
        _mm_storeu_ps(reinterpret_cast<float*>(out), v);
    else
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(out), v);
        _mm_store_ss(reinterpret_cast<float*>(out + 8), _mm_movehl_ps(v, v));
    }
}

// The copied words; with kWide, K = 3 goes as one 16-byte copy whose last 4 bytes are written
// again next (reading 4 bytes past the words, inside the vertex or the slack).
template<int K, bool kWide>
inline void CopyWords(uint8_t* out, const uint8_t* words)
{
    if constexpr (kWide && K == 3)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)));
    else
        std::memcpy(out, words, 4 * K);
}

// One vertex. Loads 16 bytes at the position and at the normal: 4 bytes past each, inside the
// vertex or the 16 bytes of slack every vertex buffer carries.
template<bool kNormal, bool kTangent, int K>
__attribute__((always_inline)) inline void TransformOne(const Columns& m, const uint8_t* in, const uint8_t* words,
                                                        const uint8_t* tangentIn, uint8_t*& out)
{
    const __m128 p = Point(m, _mm_loadu_ps(reinterpret_cast<const float*>(in)));
    Store<(kNormal || K > 0 || kTangent)>(out, p);
    out += 12;
    if constexpr (kNormal)
    {
        const __m128 n = Direction(m, _mm_loadu_ps(reinterpret_cast<const float*>(in + 12)));
        Store<(K > 0 || kTangent)>(out, n);
        out += 12;
    }
    if constexpr (K > 0)
    {
        CopyWords<K, kTangent>(out, words);
        out += 4 * K;
    }
    if constexpr (kTangent)
    {
        const __m128 t = _mm_loadu_ps(reinterpret_cast<const float*>(tangentIn));
        const __m128 r = Direction(m, t);
        // (r.x, r.y, r.z, t.w)
        const __m128 zw = _mm_shuffle_ps(r, t, _MM_SHUFFLE(3, 3, 2, 2));
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(2, 0, 1, 0)));
        out += 16;
    }
}

// The block's steps in 128-bit registers: four vertices, one per lane.
struct Block4
{
    using Vector = __m128;
    static constexpr int kVertices = 4;
    static Vector Broadcast(float f) { return _mm_set1_ps(f); }
    static Vector Add(Vector a, Vector b) { return _mm_add_ps(a, b); }
    static Vector Mul(Vector a, Vector b) { return _mm_mul_ps(a, b); }
    // The first four floats of vertex v.
    static Vector Row(const uint8_t* in, ptrdiff_t stride, int v) { return _mm_loadu_ps(reinterpret_cast<const float*>(in + v * stride)); }
    // The 8 bytes after the position of vertices v and v + 1: their normals' (y, z).
    static Vector Pairs(const uint8_t* in, ptrdiff_t stride, int v)
    {
        return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + v * stride + 16))),
                            reinterpret_cast<const __m64*>(in + (v + 1) * stride + 16));
    }
    // Rows r0..r3 of four lanes become four vectors of one lane each: (r0[i], r1[i], r2[i], r3[i]).
    static void Transpose(Vector& r0, Vector& r1, Vector& r2, Vector& r3)
    {
        const __m128 t0 = _mm_unpacklo_ps(r0, r1), t1 = _mm_unpacklo_ps(r2, r3);
        const __m128 t2 = _mm_unpackhi_ps(r0, r1), t3 = _mm_unpackhi_ps(r2, r3);
        r0 = _mm_movelh_ps(t0, t1);
        r1 = _mm_movehl_ps(t1, t0);
        r2 = _mm_movelh_ps(t2, t3);
        r3 = _mm_movehl_ps(t3, t2);
    }
    // (a0, a2, b0, b2) and (a1, a3, b1, b3).
    static void Split(Vector a, Vector b, Vector& even, Vector& odd)
    {
        even = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    static void Interleave(Vector a, Vector b, Vector& low, Vector& high)
    {
        low = _mm_unpacklo_ps(a, b);
        high = _mm_unpackhi_ps(a, b);
    }
    static __m128 Half(Vector v, int) { return v; }
};

// One vertex of a block: position and normal x (o), the normal's (y, z) in the low or high half
// of nyz, the copied words, the tangent. Only the block's last vertex stores exactly; the others
// write wide where the next bytes are written afterwards.
template<bool kNormal, bool kTangent, int K>
__attribute__((always_inline)) inline void StoreBlockVertex(uint8_t*& out, __m128 o, __m128 nyz, bool highNormalHalf, bool last,
                                                            const uint8_t* words, __m128 t)
{
    if constexpr (kNormal)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(out), o);
        if (highNormalHalf)
            _mm_storeh_pi(reinterpret_cast<__m64*>(out + 16), nyz);
        else
            _mm_storel_pi(reinterpret_cast<__m64*>(out + 16), nyz);
        out += 24;
    }
    else
    {
        // The fourth lane lands where the next vertex or the copied words are written next.
        if (!last || K > 0)
            Store<true>(out, o);
        else
            Store<false>(out, o);
        out += 12;
    }
    if constexpr (K > 0)
    {
        if (!last || kTangent)
            CopyWords<K, true>(out, words);
        else
            CopyWords<K, false>(out, words);
        out += 4 * K;
    }
    if constexpr (kTangent)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(out), t);
        out += 16;
    }
}

#include "Runtime/Filters/Mesh/Internal/TransformVertexBlocks.h"

template<bool kNormal, bool kTangent, int K>
__attribute__((always_inline)) inline void TransformStridedBody(const void* position, const void* end, const void* copied,
                                                                const float* matrix, void* destination, int stride,
                                                                const void* tangent)
{
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    const uint8_t* words = static_cast<const uint8_t*>(copied);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const ptrdiff_t step = stride;
    if (!TransformBlocks<Block4, kNormal, kTangent, K>(matrix, in, last, words, tangentIn, out, step))
        return;
    // The last one to three vertices (or the one vertex a call always transforms).
    const Columns m(matrix);
    do
    {
        TransformOne<kNormal, kTangent, K>(m, in, words, tangentIn, out);
        in += step;
        if constexpr (K > 0)
            words += step;
        if constexpr (kTangent)
            tangentIn += step;
    } while (in < last);
}

#define QUARN_AVX_INLINE __attribute__((target("avx"), always_inline)) inline
// For code that a template without the target calls: inlined where the kernel is flattened.
#define QUARN_AVX_FLATTENED __attribute__((target("avx"))) inline

QUARN_AVX_INLINE __m256 LoadPair(const uint8_t* low, const uint8_t* high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(low))),
                                _mm_loadu_ps(reinterpret_cast<const float*>(high)), 1);
}

// Transpose in each half.
QUARN_AVX_INLINE void Transpose8(__m256& r0, __m256& r1, __m256& r2, __m256& r3)
{
    const __m256 t0 = _mm256_unpacklo_ps(r0, r1), t1 = _mm256_unpacklo_ps(r2, r3);
    const __m256 t2 = _mm256_unpackhi_ps(r0, r1), t3 = _mm256_unpackhi_ps(r2, r3);
    r0 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    r1 = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    r2 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    r3 = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

QUARN_AVX_INLINE __m128 Half(__m256 v, int half)
{
    return half == 0 ? _mm256_castps256_ps128(v) : _mm256_extractf128_ps(v, 1);
}

// Block4's steps for two blocks in 256-bit registers: vertex i in the low half, vertex i + 4 in the
// high half, so that every in-lane step serves both. Only the flattened AVX kernel inlines these.
struct Block8
{
    using Vector = __m256;
    static constexpr int kVertices = 8;
    QUARN_AVX_FLATTENED static Vector Broadcast(float f) { return _mm256_set1_ps(f); }
    QUARN_AVX_FLATTENED static Vector Add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
    QUARN_AVX_FLATTENED static Vector Mul(Vector a, Vector b) { return _mm256_mul_ps(a, b); }
    QUARN_AVX_FLATTENED static Vector Row(const uint8_t* in, ptrdiff_t stride, int v)
    {
        return LoadPair(in + v * stride, in + (v + 4) * stride);
    }
    QUARN_AVX_FLATTENED static Vector Pairs(const uint8_t* in, ptrdiff_t stride, int v)
    {
        const __m128 low = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + v * stride + 16))),
                                        reinterpret_cast<const __m64*>(in + (v + 1) * stride + 16));
        const __m128 high = _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(in + (v + 4) * stride + 16))),
                                         reinterpret_cast<const __m64*>(in + (v + 5) * stride + 16));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
    QUARN_AVX_FLATTENED static void Transpose(Vector& r0, Vector& r1, Vector& r2, Vector& r3) { Transpose8(r0, r1, r2, r3); }
    QUARN_AVX_FLATTENED static void Split(Vector a, Vector b, Vector& even, Vector& odd)
    {
        even = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        odd = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
    }
    QUARN_AVX_FLATTENED static void Interleave(Vector a, Vector b, Vector& low, Vector& high)
    {
        low = _mm256_unpacklo_ps(a, b);
        high = _mm256_unpackhi_ps(a, b);
    }
    QUARN_AVX_FLATTENED static __m128 Half(Vector v, int half) { return ::Half(v, half); }
};

// The block routines again, compiled for AVX, for Block8.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif
namespace avx
{
#include "Runtime/Filters/Mesh/Internal/TransformVertexBlocks.h"
} // namespace avx
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// Eight vertices with a normal whose copied words follow it (K >= 2). The 16 bytes after the
// position hold (ny, nz) and the first two words, so one load per vertex serves both, and
// (ry, rz, w0, w1) goes out as one 16-byte store: fewer loads and shuffles than Block8,
// and every store exact. The same arithmetic (so the same bits).
template<int K>
QUARN_AVX_INLINE void TransformEightWithWords(const avx::Splats<Block8>& s, const uint8_t* in, uint8_t*& out, ptrdiff_t stride)
{
    __m256 x = LoadPair(in, in + 4 * stride);
    __m256 y = LoadPair(in + stride, in + 5 * stride);
    __m256 z = LoadPair(in + 2 * stride, in + 6 * stride);
    __m256 nx = LoadPair(in + 3 * stride, in + 7 * stride);
    Transpose8(x, y, z, nx);
    // (ny, nz, w0, w1) of vertex i and of i + 4.
    __m256 tail[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i)
        tail[i] = LoadPair(in + i * stride + 16, in + (i + 4) * stride + 16);
    const __m256 t01 = _mm256_unpacklo_ps(tail[0], tail[1]), t23 = _mm256_unpacklo_ps(tail[2], tail[3]);
    const __m256 ny = _mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 nz = _mm256_shuffle_ps(t01, t23, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 o[4] = {s.Point(0, x, y, z), s.Point(1, x, y, z), s.Point(2, x, y, z), s.Direction(0, nx, ny, nz)};
    const __m256 ry = s.Direction(1, nx, ny, nz), rz = s.Direction(2, nx, ny, nz);
    Transpose8(o[0], o[1], o[2], o[3]);
    // Slots 0 and 2 by blends, which stay off the shuffle port.
    const __m256 yz01 = _mm256_unpacklo_ps(ry, rz), yz23 = _mm256_unpackhi_ps(ry, rz);
    const __m256 w[4] = {_mm256_blend_ps(yz01, tail[0], 0xCC), _mm256_shuffle_ps(yz01, tail[1], _MM_SHUFFLE(3, 2, 3, 2)),
                         _mm256_blend_ps(yz23, tail[2], 0xCC), _mm256_shuffle_ps(yz23, tail[3], _MM_SHUFFLE(3, 2, 3, 2))};
#pragma GCC unroll 8
    for (int v = 0; v < 8; ++v)
    {
        _mm_storeu_ps(reinterpret_cast<float*>(out), Half(o[v % 4], v / 4));
        _mm_storeu_ps(reinterpret_cast<float*>(out + 16), Half(w[v % 4], v / 4));
        CopyWords<K - 2, false>(out + 32, in + v * stride + 32);
        out += 24 + 4 * K;
    }
}

// Where the processor has AVX: eight vertices a pass, then the four-vertex and single paths in
// the three-operand encoding. The same operations in the same order (so the same bits).
template<bool kNormal, bool kTangent, int K>
__attribute__((target("avx"), flatten)) void TransformStridedAVX(const void* position, const void* end, const void* copied,
                                                                 const float* matrix, void* destination, int stride,
                                                                 const void* tangent)
{
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    const uint8_t* words = static_cast<const uint8_t*>(copied);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const ptrdiff_t step = stride;
    if constexpr (kNormal && !kTangent && K >= 2)
        if (words == in + 24 && last - in >= 8 * step)
        {
            const avx::Splats<Block8> s(matrix);
            do
            {
                TransformEightWithWords<K>(s, in, out, step);
                in += 8 * step;
                words += 8 * step;
            } while (last - in >= 8 * step);
            if (in >= last)
                return;
        }
    if (!avx::TransformBlocks<Block8, kNormal, kTangent, K>(matrix, in, last, words, tangentIn, out, step))
        return;
    TransformStridedBody<kNormal, kTangent, K>(in, last, words, matrix, out, stride, tangentIn);
}

#define QUARN_AVX512_INLINE __attribute__((target("avx512f,avx512dq"), always_inline)) inline
#define QUARN_AVX512_FLATTENED __attribute__((target("avx512f,avx512dq"))) inline

// The matrix for two vertices held as they lie in memory, one per 256-bit half: lanes 0..2 take
// the point's terms, lanes 3..5 the normal's. The normal's constant term is −0, which leaves
// every value as it is (−0 + −0 is −0), so those lanes get (x·c0 + y·c1) + z·c2 to the bit.
struct PairColumns
{
    QUARN_AVX512_INLINE explicit PairColumns(const float* m)
    {
        const float z = -0.0f;
        c0 = _mm512_setr_ps(m[0], m[1], m[2], m[0], m[1], m[2], 0, 0, m[0], m[1], m[2], m[0], m[1], m[2], 0, 0);
        c1 = _mm512_setr_ps(m[4], m[5], m[6], m[4], m[5], m[6], 0, 0, m[4], m[5], m[6], m[4], m[5], m[6], 0, 0);
        c2 = _mm512_setr_ps(m[8], m[9], m[10], m[8], m[9], m[10], 0, 0, m[8], m[9], m[10], m[8], m[9], m[10], 0, 0);
        c3 = _mm512_setr_ps(m[12], m[13], m[14], z, z, z, 0, 0, m[12], m[13], m[14], z, z, z, 0, 0);
        t0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m));
        t1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 4));
        t2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 8));
    }
    __m512 c0, c1, c2, c3;
    // The columns in both halves, for the tangents.
    __m256 t0, t1, t2;
};

// Two vertices with a normal whose copied words follow it (K >= 2), and their tangents: one
// 32-byte load per vertex holds the position, the normal and the first two words. Three permutes
// spread x, y and z over the point's and the normal's lanes, a blend puts the words back, and
// each vertex goes out as one 32-byte store, its other words and its tangent. Transposed blocks
// of sixteen gain nothing over eight: their 128-bit inserts and extracts, one per vertex and
// register, bound them; this takes about one per vertex in all and no transposes. The same
// arithmetic (so the same bits).
template<bool kTangent, int K>
QUARN_AVX512_INLINE void TransformPairWithWords(const PairColumns& m, const uint8_t* in, const uint8_t* tangentIn, uint8_t* out,
                                                ptrdiff_t stride)
{
    const __m256 a = _mm256_loadu_ps(reinterpret_cast<const float*>(in));
    const __m256 b = _mm256_loadu_ps(reinterpret_cast<const float*>(in + stride));
    // Fully masked forms: GCC 12 takes the undefined lanes the plain intrinsics start from for
    // maybe uninitialised. Lanes 6, 7, 14 and 15 (the words) take x: no arithmetic on their bits.
    const __m512 wide = _mm512_castps256_ps512(a);
    const __m512 v = _mm512_mask_insertf32x8(wide, 0xFFFF, wide, b, 1);
    const __m512 x = _mm512_mask_permutexvar_ps(v, 0xFFFF, _mm512_setr_epi32(0, 0, 0, 3, 3, 3, 0, 0, 8, 8, 8, 11, 11, 11, 8, 8), v);
    const __m512 y = _mm512_mask_permutexvar_ps(v, 0xFFFF, _mm512_setr_epi32(1, 1, 1, 4, 4, 4, 0, 0, 9, 9, 9, 12, 12, 12, 8, 8), v);
    const __m512 z = _mm512_mask_permutexvar_ps(v, 0xFFFF, _mm512_setr_epi32(2, 2, 2, 5, 5, 5, 0, 0, 10, 10, 10, 13, 13, 13, 8, 8), v);
    const __m512 r =
        _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(m.c3, _mm512_mul_ps(x, m.c0)), _mm512_mul_ps(y, m.c1)), _mm512_mul_ps(z, m.c2));
    const __m512 written = _mm512_mask_blend_ps(0xC0C0, r, v);
    constexpr ptrdiff_t kBytes = 24 + 4 * K + (kTangent ? 16 : 0);
    _mm256_storeu_ps(reinterpret_cast<float*>(out), _mm512_mask_extractf32x8_ps(a, 0xFF, written, 0));
    CopyWords<K - 2, false>(out + 32, in + 32);
    _mm256_storeu_ps(reinterpret_cast<float*>(out + kBytes), _mm512_mask_extractf32x8_ps(b, 0xFF, written, 1));
    CopyWords<K - 2, false>(out + kBytes + 32, in + stride + 32);
    if constexpr (kTangent)
    {
        // Both tangents in one register, one per 128-bit half, through the four-lane steps.
        const __m256 t = LoadPair(tangentIn, tangentIn + stride);
        const __m256 r = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_permute_ps(t, _MM_SHUFFLE(0, 0, 0, 0)), m.t0),
                                                     _mm256_mul_ps(_mm256_permute_ps(t, _MM_SHUFFLE(1, 1, 1, 1)), m.t1)),
                                       _mm256_mul_ps(_mm256_permute_ps(t, _MM_SHUFFLE(2, 2, 2, 2)), m.t2));
        // (r.x, r.y, r.z, t.w)
        const __m256 rotated = _mm256_blend_ps(r, t, 0x88);
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24 + 4 * K), _mm256_castps256_ps128(rotated));
        _mm_storeu_ps(reinterpret_cast<float*>(out + kBytes + 24 + 4 * K), _mm256_extractf128_ps(rotated, 1));
    }
}

// Where the processor has AVX-512 (F and DQ): normals with the copied words after them go in
// pairs, with or without tangents, sixteen vertices a pass, and an odd last vertex singly; other
// layouts take the AVX path.
template<bool kTangent, int K>
__attribute__((target("avx,avx512f,avx512dq"))) void TransformStridedAVX512(const void* position, const void* end, const void* copied,
                                                                            const float* matrix, void* destination, int stride,
                                                                            const void* tangent)
{
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    const ptrdiff_t step = stride;
    if (copied != in + 24 || last - in < 2 * step)
    {
        TransformStridedAVX<true, kTangent, K>(position, end, copied, matrix, destination, stride, tangent);
        return;
    }
    constexpr ptrdiff_t kBytes = 24 + 4 * K + (kTangent ? 16 : 0);
    const PairColumns m(matrix);
    for (; last - in >= 16 * step; in += 16 * step, out += 16 * kBytes)
    {
#pragma GCC unroll 8
        for (int i = 0; i < 16; i += 2)
            TransformPairWithWords<kTangent, K>(m, in + i * step, kTangent ? tangentIn + i * step : nullptr, out + i * kBytes, step);
        if constexpr (kTangent)
            tangentIn += 16 * step;
    }
    for (; last - in >= 2 * step; in += 2 * step, out += 2 * kBytes)
    {
        TransformPairWithWords<kTangent, K>(m, in, tangentIn, out, step);
        if constexpr (kTangent)
            tangentIn += 2 * step;
    }
    if (in < last)
        TransformStridedBody<true, kTangent, K>(in, last, in + 24, matrix, out, stride, tangentIn);
}

template<bool kNormal, bool kTangent, int K>
void TransformStridedSSE2(const void* position, const void* end, const void* copied, const float* matrix, void* destination,
                          int stride, const void* tangent)
{
    TransformStridedBody<kNormal, kTangent, K>(position, end, copied, matrix, destination, stride, tangent);
}

// Runs among the static initialisers, possibly before the compiler's own processor detection.
bool DetectAVX()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
}

bool DetectAVX512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

bool s_UseAVX = DetectAVX();
bool s_UseAVX512 = DetectAVX512();

template<bool kNormal, bool kTangent, int K>
void TransformStrided(const void* position, const void* end, const void* copied, const float* matrix, void* destination, int stride,
                      const void* tangent)
{
    if constexpr (kNormal && K >= 2)
        if (s_UseAVX && s_UseAVX512)
            return TransformStridedAVX512<kTangent, K>(position, end, copied, matrix, destination, stride, tangent);
    if (s_UseAVX)
        TransformStridedAVX<kNormal, kTangent, K>(position, end, copied, matrix, destination, stride, tangent);
    else
        TransformStridedSSE2<kNormal, kTangent, K>(position, end, copied, matrix, destination, stride, tangent);
}
#else
template<bool kNormal, bool kTangent, int K>
void TransformStrided(const void* position, const void* end, const void* copied, const float* matrix, void* destination, int stride,
                      const void* tangent)
{
    float m[16];
    std::memcpy(m, matrix, sizeof(m));
    const uint8_t* in = static_cast<const uint8_t*>(position);
    const uint8_t* words = static_cast<const uint8_t*>(copied);
    const uint8_t* tangentIn = static_cast<const uint8_t*>(tangent);
    uint8_t* out = static_cast<uint8_t*>(destination);
    do
    {
        float p[6];
        std::memcpy(p, in, (kNormal ? 6 : 3) * sizeof(float));
        float result[6];
        TransformPoint(m, p, result);
        if constexpr (kNormal)
            TransformDirection(m, p + 3, result + 3);
        std::memcpy(out, result, (kNormal ? 24 : 12));
        out += kNormal ? 24 : 12;
        if constexpr (K > 0)
        {
            std::memcpy(out, words, 4 * K);
            out += 4 * K;
            words += stride;
        }
        if constexpr (kTangent)
        {
            float t[4];
            std::memcpy(t, tangentIn, sizeof(t));
            float rotated[4];
            TransformDirection(m, t, rotated);
            rotated[3] = t[3];
            std::memcpy(out, rotated, sizeof(rotated));
            out += sizeof(rotated);
            tangentIn += stride;
        }
        in += stride;
    } while (in < static_cast<const uint8_t*>(end));
}
#endif

template<int K>
void XYZ(const void* p, const void* e, const void* c, const float* m, void* d, int s)
{
    TransformStrided<false, false, K>(p, e, c, m, d, s, nullptr);
}
template<int K>
void XYZN(const void* p, const void* e, const void* c, const float* m, void* d, int s)
{
    TransformStrided<true, false, K>(p, e, c, m, d, s, nullptr);
}
template<int K>
void XYZNT(const void* p, const void* e, const void* c, const float* m, void* d, int s, const void* t)
{
    TransformStrided<true, true, K>(p, e, c, m, d, s, t);
}

template<class T>
inline void Put(uint8_t*& out, const T& value)
{
    std::memcpy(out, &value, sizeof(T));
    out += sizeof(T);
}
} // namespace

namespace TransformNEON
{
void UseAVXEncoding(bool use)
{
#if defined(__SSE2__)
    s_UseAVX = use && __builtin_cpu_supports("avx");
#else
    (void)use;
#endif
}

void UseAVX512Encoding(bool use)
{
#if defined(__SSE2__)
    s_UseAVX512 = use && DetectAVX512();
#else
    (void)use;
#endif
}

const StridedKernel TransformXYZ[6] = {XYZ<0>, XYZ<1>, XYZ<2>, XYZ<3>, XYZ<4>, XYZ<5>};
const StridedKernel TransformXYZN[6] = {XYZN<0>, XYZN<1>, XYZN<2>, XYZN<3>, XYZN<4>, XYZN<5>};
const StridedTangentKernel TransformXYZNT[6] = {XYZNT<0>, XYZNT<1>, XYZNT<2>, XYZNT<3>, XYZNT<4>, XYZNT<5>};
} // namespace TransformNEON

void TransformVerticesStridedREF(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool)
{
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    float direction[16];
    std::memcpy(direction, m, sizeof(direction));
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    if (length > 1e-6f)
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                direction[column * 4 + row] = m[column * 4 + row] / length;

    StrideIterator<Vector3f> position = positions, normal = normals;
    StrideIterator<ColorRGBA32> color = colors;
    StrideIterator<Vector2f> uv0 = texCoords0, uv1 = texCoords1;
    StrideIterator<Vector4f> tangent = tangents;
    uint8_t* out = destination;
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float result[3];
        TransformPoint(m, &position->x, result);
        Put(out, result);
        ++position;
        if (normal.GetPointer())
        {
            TransformDirection(direction, &normal->x, result);
            Put(out, result);
            ++normal;
        }
        if (color.GetPointer())
        {
            Put(out, *color);
            ++color;
        }
        if (uv0.GetPointer())
        {
            Put(out, *uv0);
            ++uv0;
        }
        if (uv1.GetPointer())
        {
            Put(out, *uv1);
            ++uv1;
        }
        if (tangent.GetPointer())
        {
            const Vector4f t = *tangent;
            const float xyz[3] = {t.x, t.y, t.z};
            TransformDirection(direction, xyz, result);
            Put(out, result);
            Put(out, t.w);
            ++tangent;
        }
    }
}

namespace TransformNEON
{
KernelChoice ChooseKernel(uint32_t presentChannels, bool multiStream, bool normalFollows)
{
    const bool hasNormal = (presentChannels & (1u << kShaderChannelNormal)) != 0;
    const bool hasTangent = (presentChannels & (1u << kShaderChannelTangent)) != 0;
    const bool hasColor = (presentChannels & (1u << kShaderChannelColor)) != 0;
    const bool hasUv0 = (presentChannels & (1u << kShaderChannelTexCoord0)) != 0;
    const bool hasUv1 = (presentChannels & (1u << kShaderChannelTexCoord1)) != 0;
    KernelChoice choice;
    // The kernels read the normal from the 12 bytes after the position.
    if (multiStream || (hasColor && hasUv1 && !hasUv0) || (hasTangent && !hasNormal) || (hasNormal && !normalFollows))
        return choice;
    const int k = (hasColor ? 1 : 0) + (hasUv0 ? 2 : 0) + (hasUv1 ? 2 : 0);
    choice.copiedChannel = hasColor ? kShaderChannelColor : hasUv0 ? kShaderChannelTexCoord0 : kShaderChannelTexCoord1;
    if (!hasNormal)
        choice.kernel = TransformXYZ[k];
    else if (!hasTangent)
        choice.kernel = TransformXYZN[k];
    else
        choice.tangentKernel = TransformXYZNT[k];
    return choice;
}
} // namespace TransformNEON

void TransformVerticesStridedARM(const StrideIterator<Vector3f>& positions, const StrideIterator<Vector3f>& normals,
                                 const StrideIterator<ColorRGBA32>& colors, const StrideIterator<Vector2f>& texCoords0,
                                 const StrideIterator<Vector2f>& texCoords1, const StrideIterator<Vector4f>& tangents,
                                 uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount, bool multiStream)
{
    if (vertexCount == 0)
        return;
    const uint32_t present = (normals.GetPointer() != nullptr ? 1u << kShaderChannelNormal : 0u) |
                             (colors.GetPointer() != nullptr ? 1u << kShaderChannelColor : 0u) |
                             (texCoords0.GetPointer() != nullptr ? 1u << kShaderChannelTexCoord0 : 0u) |
                             (texCoords1.GetPointer() != nullptr ? 1u << kShaderChannelTexCoord1 : 0u) |
                             (tangents.GetPointer() != nullptr ? 1u << kShaderChannelTangent : 0u);
    const bool normalFollows = reinterpret_cast<const uint8_t*>(normals.GetPointer()) ==
                               reinterpret_cast<const uint8_t*>(positions.GetPointer()) + 12;
    const TransformNEON::KernelChoice choice = TransformNEON::ChooseKernel(present, multiStream, normalFollows);
    if (choice.kernel == nullptr && choice.tangentKernel == nullptr)
    {
        TransformVerticesStridedREF(positions, normals, colors, texCoords0, texCoords1, tangents, destination, matrix, vertexCount,
                                    multiStream);
        return;
    }
    const void* copied = choice.copiedChannel == kShaderChannelColor       ? static_cast<const void*>(colors.GetPointer())
                         : choice.copiedChannel == kShaderChannelTexCoord0 ? static_cast<const void*>(texCoords0.GetPointer())
                                                                           : static_cast<const void*>(texCoords1.GetPointer());
    const int stride = positions.GetStride();
    const void* start = positions.GetPointer();
    const void* end = reinterpret_cast<const uint8_t*>(start) + size_t(vertexCount) * size_t(stride);
    if (choice.kernel != nullptr)
        choice.kernel(start, end, copied, matrix.GetPtr(), destination, stride);
    else
        choice.tangentKernel(start, end, copied, matrix.GetPtr(), destination, stride, tangents.GetPointer());
}

namespace
{
struct SpriteVertexRecord
{
    float position[3];
    float uv[2];
};

template<bool kNormal, bool kTangent>
__attribute__((always_inline)) inline void TransformSprite(void* destination, const float* m, const uint8_t* in,
                                                           const uint8_t* end, ColorRGBA32 color)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
#if defined(__SSE2__)
    // The position through the same terms as TransformPoint, four lanes at once (so the same bits).
    const Columns columns(m);
    if constexpr (!kNormal && !kTangent)
    {
        // Position and colour in one 16-byte store, the texture coordinate in one 8-byte store.
        int32_t colorBits;
        std::memcpy(&colorBits, &color, sizeof(colorBits));
        const __m128 colorLanes = _mm_castsi128_ps(_mm_set1_epi32(colorBits));
        do
        {
            const __m128 record = _mm_loadu_ps(reinterpret_cast<const float*>(in));
            const __m128 position = Point(columns, record);
            // (z, z, colour, colour), then (x, y, z, colour).
            const __m128 zc = _mm_shuffle_ps(position, colorLanes, _MM_SHUFFLE(0, 0, 2, 2));
            _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(position, zc, _MM_SHUFFLE(2, 0, 1, 0)));
            std::memcpy(out + 16, in + offsetof(SpriteVertexRecord, uv), 2 * sizeof(float));
            out += 24;
            in += sizeof(SpriteVertexRecord);
        } while (in < end);
        return;
    }
    do
    {
        // 16 bytes: the position and the first texture coordinate.
        const __m128 position = Point(columns, _mm_loadu_ps(reinterpret_cast<const float*>(in)));
        // The fourth lane lands where the normal or the colour is written next.
        Store<true>(out, position);
        out += 12;
        if constexpr (kNormal)
            Put(out, normal);
        Put(out, color);
        std::memcpy(out, in + offsetof(SpriteVertexRecord, uv), 2 * sizeof(float));
        out += 2 * sizeof(float);
        if constexpr (kTangent)
            Put(out, tangent);
        in += sizeof(SpriteVertexRecord);
    } while (in < end);
#else
    do
    {
        SpriteVertexRecord vertex;
        std::memcpy(&vertex, in, sizeof(vertex));
        float result[3];
        TransformPoint(m, vertex.position, result);
        Put(out, result);
        if constexpr (kNormal)
            Put(out, normal);
        Put(out, color);
        Put(out, vertex.uv);
        if constexpr (kTangent)
            Put(out, tangent);
        in += sizeof(SpriteVertexRecord);
    } while (in < end);
#endif
}

// A sprite's indices moved by the vertices before it; 16-bit sums wrap.
inline void MoveSpriteIndices(uint16_t* dst, const uint16_t* src, uint32_t count, uint16_t offset)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i wideOffset = _mm_set1_epi16(int16_t(offset));
    for (; i + 4 <= count; i += 4)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i),
                         _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)), wideOffset));
    // A quad's last two.
    if (i + 2 <= count)
    {
        int32_t pair;
        std::memcpy(&pair, src + i, sizeof(pair));
        pair = _mm_cvtsi128_si32(_mm_add_epi16(_mm_cvtsi32_si128(pair), wideOffset));
        std::memcpy(dst + i, &pair, sizeof(pair));
        i += 2;
    }
#endif
    for (; i < count; ++i)
        dst[i] = uint16_t(src[i] + offset);
}

// A run's place in the chunk, kept in registers while it runs: it stops at the first sprite the
// chunk has no room for.
struct RunCursor
{
    explicit RunCursor(const SpriteRunTarget& t)
        : vertexWrite(t.vertexWrite), indexWrite(t.indexWrite), vertexCount(t.vertexCount), indexCount(t.indexCount),
          vertexRoom(t.maxVertices - std::min(t.vertexCount, t.maxVertices)), indexRoom(t.maxIndices - std::min(t.indexCount, t.maxIndices)),
          stride(t.stride)
    {
    }
    bool HasRoom(const DynamicBatchedSprite& sprite) const { return sprite.vertexCount <= vertexRoom && sprite.indexCount <= indexRoom; }
    // The sprite's indices moved by the vertices before it, then past the sprite.
    void Finish(const DynamicBatchedSprite& sprite)
    {
        MoveSpriteIndices(indexWrite, sprite.indices, sprite.indexCount, uint16_t(vertexCount));
        vertexWrite += size_t(sprite.vertexCount) * stride;
        indexWrite += sprite.indexCount;
        vertexCount += sprite.vertexCount;
        indexCount += sprite.indexCount;
        vertexRoom -= sprite.vertexCount;
        indexRoom -= sprite.indexCount;
    }
    void Store(SpriteRunTarget& t) const
    {
        t.vertexWrite = vertexWrite;
        t.indexWrite = indexWrite;
        t.vertexCount = vertexCount;
        t.indexCount = indexCount;
    }

    uint8_t* vertexWrite;
    uint16_t* indexWrite;
    size_t vertexCount;
    size_t indexCount;
    size_t vertexRoom;
    size_t indexRoom;
    size_t stride;
};

template<bool kNormal, bool kTangent>
size_t TransformSpriteRunOf(SpriteRunTarget& target, const DynamicBatchedSprite* sprites, size_t count)
{
    RunCursor run(target);
    size_t i = 0;
    for (; i < count && run.HasRoom(sprites[i]); ++i)
    {
        const DynamicBatchedSprite& sprite = sprites[i];
        const uint8_t* in = reinterpret_cast<const uint8_t*>(sprite.vertices);
        if (sprite.vertexCount > 0)
            TransformSprite<kNormal, kTangent>(run.vertexWrite, sprite.matrix->GetPtr(), in,
                                               in + size_t(sprite.vertexCount) * sizeof(SpriteVertexRecord), sprite.color);
        run.Finish(sprite);
    }
    run.Store(target);
    return i;
}

#if defined(__SSE2__)
// Two vertices in the halves of 256-bit registers: each half takes the four-lane steps of
// TransformSprite, so the bits are the same.
struct SpritePairs
{
    QUARN_AVX_INLINE SpritePairs(const float* m, ColorRGBA32 color)
        : c0(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(m))), c1(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 4))),
          c2(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 8))), c3(_mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 12)))
    {
        int32_t colorBits;
        std::memcpy(&colorBits, &color, sizeof(colorBits));
        colorLanes = _mm256_castsi256_ps(_mm256_set1_epi32(colorBits));
    }
    QUARN_AVX_INLINE void Write(const uint8_t* in, uint8_t* out) const
    {
        const __m256 record = LoadPair(in, in + sizeof(SpriteVertexRecord));
        const __m256 x = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(0, 0, 0, 0));
        const __m256 y = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(1, 1, 1, 1));
        const __m256 z = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(2, 2, 2, 2));
        const __m256 position =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(c3, _mm256_mul_ps(x, c0)), _mm256_mul_ps(y, c1)), _mm256_mul_ps(z, c2));
        // The colour takes the fourth lane of each half: a blend, which is not held to the one
        // shuffle port.
        const __m256 written = _mm256_blend_ps(position, colorLanes, 0x88);
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm256_castps256_ps128(written));
        std::memcpy(out + 16, in + offsetof(SpriteVertexRecord, uv), 2 * sizeof(float));
        _mm_storeu_ps(reinterpret_cast<float*>(out + 24), _mm256_extractf128_ps(written, 1));
        std::memcpy(out + 40, in + sizeof(SpriteVertexRecord) + offsetof(SpriteVertexRecord, uv), 2 * sizeof(float));
    }
    __m256 c0, c1, c2, c3, colorLanes;
};

// A quad's six indices moved past the vertices before it, written for one quad after another
// (16-bit sums wrap).
struct QuadIndices
{
    // `offset`: the vertices in the chunk before the first quad.
    QuadIndices(const uint16_t* indices, uint16_t offset)
    {
        const __m128i moved = _mm_set1_epi16(int16_t(offset));
        first = _mm_add_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices)), moved);
        int32_t pair;
        std::memcpy(&pair, indices + 4, sizeof(pair));
        last = _mm_add_epi16(_mm_cvtsi32_si128(pair), moved);
    }
    // This quad's indices, then the next quad's moved past its vertices.
    void Write(uint16_t* indexOut)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(indexOut), first);
        const int32_t lastTwo = _mm_cvtsi128_si32(last);
        std::memcpy(indexOut + 4, &lastTwo, sizeof(lastTwo));
        const __m128i step = _mm_set1_epi16(4);
        first = _mm_add_epi16(first, step);
        last = _mm_add_epi16(last, step);
    }
    __m128i first, last;
};

// A quad's vertices split into lanes as SpritePairs reads them, its texture coordinates and its
// indices: what stays the same for every quad of a row showing one sprite.
struct QuadLanes
{
    // `offset`: the vertices in the chunk before the first quad.
    QUARN_AVX_FLATTENED QuadLanes(const uint8_t* in, const uint16_t* quadIndices, uint16_t offset) : indices(quadIndices, offset)
    {
        for (int pair = 0; pair < 2; ++pair)
        {
            const uint8_t* vertex = in + 2 * pair * sizeof(SpriteVertexRecord);
            const __m256 record = LoadPair(vertex, vertex + sizeof(SpriteVertexRecord));
            x[pair] = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(0, 0, 0, 0));
            y[pair] = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(1, 1, 1, 1));
            z[pair] = _mm256_shuffle_ps(record, record, _MM_SHUFFLE(2, 2, 2, 2));
        }
        for (int k = 0; k < 4; ++k)
            std::memcpy(&uv[k], in + k * sizeof(SpriteVertexRecord) + offsetof(SpriteVertexRecord, uv), sizeof(uv[k]));
    }
    // The quad through the matrix, in the colour, at `out`, and its indices; the next quad's
    // indices are moved past its vertices (16-bit sums wrap).
    QUARN_AVX_FLATTENED void Write(const float* m, ColorRGBA32 color, uint8_t* out, uint16_t* indexOut)
    {
        const __m256 c0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m));
        const __m256 c1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 4));
        const __m256 c2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 8));
        const __m256 c3 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(m + 12));
        int32_t colorBits;
        std::memcpy(&colorBits, &color, sizeof(colorBits));
        const __m256 colorLanes = _mm256_castsi256_ps(_mm256_set1_epi32(colorBits));
        for (int pair = 0; pair < 2; ++pair)
        {
            const __m256 position = _mm256_add_ps(
                _mm256_add_ps(_mm256_add_ps(c3, _mm256_mul_ps(x[pair], c0)), _mm256_mul_ps(y[pair], c1)), _mm256_mul_ps(z[pair], c2));
            const __m256 written = _mm256_blend_ps(position, colorLanes, 0x88);
            uint8_t* vertex = out + pair * 48;
            _mm_storeu_ps(reinterpret_cast<float*>(vertex), _mm256_castps256_ps128(written));
            std::memcpy(vertex + 16, &uv[2 * pair], sizeof(uv[0]));
            _mm_storeu_ps(reinterpret_cast<float*>(vertex + 24), _mm256_extractf128_ps(written, 1));
            std::memcpy(vertex + 40, &uv[2 * pair + 1], sizeof(uv[0]));
        }
        indices.Write(indexOut);
    }
    __m256 x[2], y[2], z[2];
    uint64_t uv[4];
    QuadIndices indices;
};

// Writes the quads from `i` up to `last` that follow each other at the run's cursor (which it
// leaves for the caller to move); answers the first sprite not written. A row's quads usually
// share their geometry: it is split into lanes once, and only the matrix and the colour are read
// per quad. Inlined into a flattened kernel of the lanes' target.
template<class Lanes>
__attribute__((always_inline)) inline size_t TransformQuadRowOf(const RunCursor& run, const DynamicBatchedSprite* sprites, size_t i,
                                                                size_t last)
{
    const DynamicBatchedSprite* quad = sprites + i;
    const DynamicBatchedSprite* const stop = sprites + last;
    uint8_t* out = run.vertexWrite;
    uint16_t* indexOut = run.indexWrite;
    while (quad < stop && quad->vertexCount == 4 && quad->indexCount == 6)
    {
        const SpriteVertex* const vertices = quad->vertices;
        const uint16_t* const quadIndices = quad->indices;
        Lanes lanes(reinterpret_cast<const uint8_t*>(vertices), quadIndices, uint16_t(run.vertexCount + size_t(quad - (sprites + i)) * 4));
        for (; quad < stop && quad->vertices == vertices && quad->indices == quadIndices && quad->vertexCount == 4 &&
               quad->indexCount == 6;
             ++quad, out += 96, indexOut += 6)
            lanes.Write(quad->matrix->GetPtr(), quad->color, out, indexOut);
    }
    return size_t(quad - sprites);
}

__attribute__((target("avx"), flatten)) size_t TransformQuadRow(const RunCursor& run, const DynamicBatchedSprite* sprites, size_t i,
                                                                 size_t last)
{
    return TransformQuadRowOf<QuadLanes>(run, sprites, i, last);
}

// A quad's four vertices in the four quarters of 512-bit registers, as QuadLanes splits them:
// each quarter takes the four-lane steps of TransformSprite, so the bits are the same. Position
// and colour then texture coordinate are interleaved by two permutes into 64 + 32 bytes.
struct QuadLanes512
{
    QUARN_AVX512_FLATTENED QuadLanes512(const uint8_t* in, const uint16_t* quadIndices, uint16_t offset) : indices(quadIndices, offset)
    {
        float xs[16], ys[16], zs[16], uvs[16] = {};
        for (int k = 0; k < 4; ++k)
        {
            float vertex[5];
            std::memcpy(vertex, in + k * sizeof(SpriteVertexRecord), sizeof(vertex));
            for (int lane = 0; lane < 4; ++lane)
            {
                xs[4 * k + lane] = vertex[0];
                ys[4 * k + lane] = vertex[1];
                zs[4 * k + lane] = vertex[2];
            }
            uvs[2 * k] = vertex[3];
            uvs[2 * k + 1] = vertex[4];
        }
        x = _mm512_loadu_ps(xs);
        y = _mm512_loadu_ps(ys);
        z = _mm512_loadu_ps(zs);
        uv = _mm512_loadu_ps(uvs);
        // Lanes 16 on are the texture coordinates'.
        head = _mm512_set_epi32(11, 10, 9, 8, 19, 18, 7, 6, 5, 4, 17, 16, 3, 2, 1, 0);
        tail = _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 23, 22, 15, 14, 13, 12, 21, 20);
    }
    QUARN_AVX512_FLATTENED void Write(const float* m, ColorRGBA32 color, uint8_t* out, uint16_t* indexOut)
    {
        // The zero-masked form: the plain one reads an undefined register the compiler warns of.
        const __m512 c0 = _mm512_maskz_broadcast_f32x4(0xFFFF, _mm_loadu_ps(m));
        const __m512 c1 = _mm512_maskz_broadcast_f32x4(0xFFFF, _mm_loadu_ps(m + 4));
        const __m512 c2 = _mm512_maskz_broadcast_f32x4(0xFFFF, _mm_loadu_ps(m + 8));
        const __m512 c3 = _mm512_maskz_broadcast_f32x4(0xFFFF, _mm_loadu_ps(m + 12));
        int32_t colorBits;
        std::memcpy(&colorBits, &color, sizeof(colorBits));
        const __m512 position =
            _mm512_add_ps(_mm512_add_ps(_mm512_add_ps(c3, _mm512_mul_ps(x, c0)), _mm512_mul_ps(y, c1)), _mm512_mul_ps(z, c2));
        const __m512 written = _mm512_mask_blend_ps(0x8888, position, _mm512_castsi512_ps(_mm512_set1_epi32(colorBits)));
        _mm512_storeu_ps(out, _mm512_permutex2var_ps(written, head, uv));
        _mm256_storeu_ps(reinterpret_cast<float*>(out + 64),
                         _mm512_maskz_extractf32x8_ps(0xFF, _mm512_permutex2var_ps(written, tail, uv), 0));
        indices.Write(indexOut);
    }
    __m512 x, y, z, uv;
    __m512i head, tail;
    QuadIndices indices;
};

// TransformQuadRow with the quad in one register.
__attribute__((target("avx,avx512f,avx512dq"), flatten)) size_t TransformQuadRowAVX512(const RunCursor& run,
                                                                                      const DynamicBatchedSprite* sprites, size_t i,
                                                                                      size_t last)
{
    return TransformQuadRowOf<QuadLanes512>(run, sprites, i, last);
}

// Position, colour and texture coordinate only, two vertices per step; quads, the usual sprite,
// take a straight path.
__attribute__((target("avx"))) size_t TransformSpriteRunXYZAVX(SpriteRunTarget& target, const DynamicBatchedSprite* sprites,
                                                               size_t count)
{
    RunCursor run(target);
    size_t i = 0;
    while (i < count && run.HasRoom(sprites[i]))
    {
        const DynamicBatchedSprite& sprite = sprites[i];
        if (sprite.vertexCount == 4 && sprite.indexCount == 6 && run.stride == 24)
        {
            // Quads in a row: each one's place in the chunk follows from its number in the row, so
            // no quad waits on the cursor the one before it moved. On AVX-512 a quad is one register.
            const size_t last = std::min(count, i + std::min(run.vertexRoom / 4, run.indexRoom / 6));
            const size_t first = i;
            i = s_UseAVX512 ? TransformQuadRowAVX512(run, sprites, i, last) : TransformQuadRow(run, sprites, i, last);
            const size_t quads = i - first;
            run.vertexWrite += quads * 96;
            run.indexWrite += quads * 6;
            run.vertexCount += quads * 4;
            run.indexCount += quads * 6;
            run.vertexRoom -= quads * 4;
            run.indexRoom -= quads * 6;
            continue;
        }
        const uint8_t* in = reinterpret_cast<const uint8_t*>(sprite.vertices);
        uint8_t* out = run.vertexWrite;
        const SpritePairs pairs(sprite.matrix->GetPtr(), sprite.color);
        uint32_t left = sprite.vertexCount;
        for (; left >= 2; left -= 2)
        {
            pairs.Write(in, out);
            in += 2 * sizeof(SpriteVertexRecord);
            out += 48;
        }
        if (left != 0)
            TransformSprite<false, false>(out, sprite.matrix->GetPtr(), in, in + sizeof(SpriteVertexRecord), sprite.color);
        run.Finish(sprite);
        ++i;
    }
    run.Store(target);
    return i;
}
#endif

void s_TransformSpriteVertices_XYZ_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<false, false>(d, m, in, end, c);
}
void s_TransformSpriteVertices_XYZN_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<true, false>(d, m, in, end, c);
}
void s_TransformSpriteVertices_XYZNT_NEON(void* d, const float* m, const uint8_t* in, const uint8_t* end, ColorRGBA32 c)
{
    TransformSprite<true, true>(d, m, in, end, c);
}
} // namespace

void TransformSpriteVerticesNEON(void* destination, const Matrix4x4f& matrix, int sourceBytes, const void* source, ColorRGBA32 color,
                                 bool hasNormal, bool hasTangent)
{
    static_assert(sizeof(SpriteVertexRecord) == 20, "sprite vertices are 20 bytes");
    float m[16];
    std::memcpy(m, matrix.GetPtr(), sizeof(m));
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const uint8_t* end = in + (sourceBytes > 0 ? sourceBytes : 0);
    if (hasNormal && hasTangent)
        s_TransformSpriteVertices_XYZNT_NEON(destination, m, in, end, color);
    else if (hasNormal)
        s_TransformSpriteVertices_XYZN_NEON(destination, m, in, end, color);
    else
        s_TransformSpriteVertices_XYZ_NEON(destination, m, in, end, color);
}

size_t TransformSpriteRun(SpriteRunTarget& target, const DynamicBatchedSprite* sprites, size_t count)
{
    static_assert(sizeof(SpriteVertex) == sizeof(SpriteVertexRecord), "one sprite vertex layout");
    if (target.hasNormal && target.hasTangent)
        return TransformSpriteRunOf<true, true>(target, sprites, count);
    if (target.hasNormal)
        return TransformSpriteRunOf<true, false>(target, sprites, count);
#if defined(__SSE2__)
    if (s_UseAVX)
        return TransformSpriteRunXYZAVX(target, sprites, count);
#endif
    return TransformSpriteRunOf<false, false>(target, sprites, count);
}
