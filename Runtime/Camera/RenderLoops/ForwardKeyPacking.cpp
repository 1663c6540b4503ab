/*
 * Squeezes wide sort keys into single 64-bit words and, in the same sweep, builds the histograms
 * that SortPacked turns into start offsets for its radix passes. PackAndCountKeys selects a kernel
 * by run count, then an overload selects by pass count; beyond four runs or three passes the plain
 * loop does the work. The kernels take keys in pairs with SSE2 and finish a leftover key, or the
 * whole array without SSE2, in scalar code. Key bits plus index bits must fit 64, or high key bits
 * would be shifted out.
 */
#include "Runtime/Camera/RenderLoops/ForwardKeyPacking.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"

namespace ForwardKeys
{
void PackAndCountKeysPlain(const ForwardSortKey* keys, size_t count, const KeyBitRun* runs, int runCount,
                           int indexBits, int width, int passes, uint64_t* packed, uint32_t* counts)
{
    const uint64_t digitMask = (uint64_t(1) << width) - 1;
    for (size_t i = 0; i < count; ++i)
    {
        const uint64_t* words = keys[i].words;
        uint64_t value = 0;
        // Runs widths 2 and 3 holding 0b10 and 0b101 give value 21. With indexBits 4, entry 3
        // packs to 21 << 4 | 3 = 339; with digits of 3 bits, counters 5 and 8 + 2 = 10 go up.
        for (int r = 0; r < runCount; ++r)
            value = value << runs[r].width | ((words[runs[r].word] >> runs[r].shift) & runs[r].mask);
        packed[i] = value << indexBits | i;
        for (int p = 0; p < passes; ++p)
            ++counts[(size_t(p) << width) + ((value >> (p * width)) & digitMask)];
    }
}

namespace
{
template<int runCount, int passes>
void PackAndCountUnrolled(const ForwardSortKey* keys, size_t n, const KeyBitRun* runList, int indexBits, int width,
                          uint64_t* packed, uint32_t* counts)
{
    // Stores through packed could alias the 64-bit masks in runList; a local copy spares reloading
    // them for every key.
    KeyBitRun runs[runCount];
    for (int r = 0; r < runCount; ++r)
        runs[r] = runList[r];
    const uint64_t digitMask = (uint64_t(1) << width) - 1;
    size_t i = 0;
#if defined(__SSE2__)
    // Two keys at a time: every key shifts by the same counts, which the vector shifts take from a
    // register where the scalar ones would need them in CL.
    __m128i shifts[runCount], widths[runCount], masks[runCount];
    for (int r = 0; r < runCount; ++r)
    {
        shifts[r] = _mm_cvtsi32_si128(runs[r].shift);
        widths[r] = _mm_cvtsi32_si128(runs[r].width);
        masks[r] = _mm_set1_epi64x(int64_t(runs[r].mask));
    }
    const __m128i indexShift = _mm_cvtsi32_si128(indexBits);
    const __m128i vectorDigitMask = _mm_set1_epi64x(int64_t(digitMask));
    // The low lane carries the even entry's index and the high lane the odd one's, so both advance
    // by two.
    __m128i indices = _mm_set_epi64x(1, 0);
    const __m128i two = _mm_set1_epi64x(2);
    // Written as i + 1 < n because n - 1 would wrap for an empty array. With n = 5 the pairs end
    // at i = 4, left to the scalar loop.
    for (; i + 1 < n; i += 2)
    {
        const uint64_t* a = keys[i].words;
        const uint64_t* b = keys[i + 1].words;
        __m128i value = _mm_setzero_si128();
#pragma GCC unroll 4
        for (int r = 0; r < runCount; ++r)
        {
            // Key a's word goes into the low half and key b's into the high half; neither load
            // needs 16-byte alignment.
            const __m128i words = _mm_castpd_si128(
                _mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + runs[r].word))),
                             reinterpret_cast<const double*>(b + runs[r].word)));
            const __m128i bits = _mm_and_si128(_mm_srl_epi64(words, shifts[r]), masks[r]);
            value = r == 0 ? bits : _mm_or_si128(_mm_sll_epi64(value, widths[r]), bits);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(packed + i), _mm_or_si128(_mm_sll_epi64(value, indexShift), indices));
        indices = _mm_add_epi64(indices, two);
#pragma GCC unroll 3
        for (int p = 0; p < passes; ++p)
        {
            // Digits are counted from value before the index is added, so the shift leaves out
            // indexBits, unlike the sort passes that read the packed words.
            const __m128i digits =
                _mm_and_si128(p == 0 ? value : _mm_srl_epi64(value, _mm_cvtsi32_si128(p * width)), vectorDigitMask);
            uint32_t* passCounts = counts + (size_t(p) << width);
            // The two increments stay separate and in sequence: when both keys share a digit, its
            // counter must rise by two. The shuffle brings the high lane down for the second.
            ++passCounts[uint32_t(_mm_cvtsi128_si32(digits))];
            ++passCounts[uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(digits, 0xEE)))];
        }
    }
#endif
    for (; i < n; ++i)
    {
        const uint64_t* words = keys[i].words;
        // Starting from the first run saves a shift of zero and relies on runCount being at least
        // 1.
        uint64_t value = (words[runs[0].word] >> runs[0].shift) & runs[0].mask;
        for (int r = 1; r < runCount; ++r)
            value = value << runs[r].width | ((words[runs[r].word] >> runs[r].shift) & runs[r].mask);
        packed[i] = value << indexBits | i;
        for (int p = 0; p < passes; ++p)
            ++counts[(size_t(p) << width) + ((value >> (p * width)) & digitMask)];
    }
}

template<int runCount>
void PackAndCountUnrolled(const ForwardSortKey* keys, size_t n, const KeyBitRun* runs, int indexBits, int width,
                          int passes, uint64_t* packed, uint32_t* counts)
{
    // Turns the run-time pass count into a template constant, so the inner loops have fixed
    // lengths.
    switch (passes)
    {
    case 1: PackAndCountUnrolled<runCount, 1>(keys, n, runs, indexBits, width, packed, counts); break;
    case 2: PackAndCountUnrolled<runCount, 2>(keys, n, runs, indexBits, width, packed, counts); break;
    case 3: PackAndCountUnrolled<runCount, 3>(keys, n, runs, indexBits, width, packed, counts); break;
    default: PackAndCountKeysPlain(keys, n, runs, runCount, indexBits, width, passes, packed, counts); break;
    }
}
} // namespace

void PackAndCountKeys(const ForwardSortKey* keys, size_t count, const KeyBitRun* runs, int runCount, int indexBits,
                      int width, int passes, uint64_t* packed, uint32_t* counts)
{
    switch (runCount)
    {
    case 1: PackAndCountUnrolled<1>(keys, count, runs, indexBits, width, passes, packed, counts); break;
    case 2: PackAndCountUnrolled<2>(keys, count, runs, indexBits, width, passes, packed, counts); break;
    case 3: PackAndCountUnrolled<3>(keys, count, runs, indexBits, width, passes, packed, counts); break;
    case 4: PackAndCountUnrolled<4>(keys, count, runs, indexBits, width, passes, packed, counts); break;
    default: PackAndCountKeysPlain(keys, count, runs, runCount, indexBits, width, passes, packed, counts); break;
    }
}
} // namespace ForwardKeys
