#pragma once
// A 4×4 column-major matrix in four SSE registers, with points and directions through it in the
// vertex kernels' order: ((c3 + x·c0) + y·c1) + z·c2 and (x·c0 + y·c1) + z·c2. Shared by the
// transform and skinning kernels, which must agree with their scalar routines to the bit.
#if defined(__SSE2__)
#include <immintrin.h>

namespace MatrixSSE
{
struct Columns
{
    explicit Columns(const float* m) : c0(_mm_loadu_ps(m)), c1(_mm_loadu_ps(m + 4)), c2(_mm_loadu_ps(m + 8)), c3(_mm_loadu_ps(m + 12)) {}
    Columns(__m128 a, __m128 b, __m128 c, __m128 d) : c0(a), c1(b), c2(c), c3(d) {}
    __m128 c0, c1, c2, c3;
};

inline __m128 Splat(__m128 v, int lane)
{
    switch (lane)
    {
        case 0: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
        case 1: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
        default: return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    }
}

inline __m128 Point(const Columns& m, __m128 p)
{
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(m.c3, _mm_mul_ps(Splat(p, 0), m.c0)), _mm_mul_ps(Splat(p, 1), m.c1)),
                      _mm_mul_ps(Splat(p, 2), m.c2));
}

inline __m128 Direction(const Columns& m, __m128 d)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat(d, 0), m.c0), _mm_mul_ps(Splat(d, 1), m.c1)), _mm_mul_ps(Splat(d, 2), m.c2));
}
} // namespace MatrixSSE
#endif
