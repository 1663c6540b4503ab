#include "Runtime/Filters/Mesh/Internal/ChannelWrites.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace
{
// Sixteen lanes at a time in two independent register pairs, so one step's min/max need not wait
// for the last.
void IndexRangeSSE2(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
    uint32_t i = 0;
    uint16_t low = 0xFFFF, high = 0;
#if defined(__SSE2__)
    if (count >= 8)
    {
        // SSE2 has only signed 16-bit extremes: flipping the top bit maps unsigned order onto signed.
        const __m128i flip = _mm_set1_epi16(int16_t(0x8000));
        __m128i lows = _mm_set1_epi16(0x7FFF), highs = _mm_set1_epi16(int16_t(0x8000));
        __m128i lows2 = lows, highs2 = highs;
        for (; i + 16 <= count; i += 16)
        {
            const __m128i a = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
            const __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i + 8)), flip);
            lows = _mm_min_epi16(lows, a);
            highs = _mm_max_epi16(highs, a);
            lows2 = _mm_min_epi16(lows2, b);
            highs2 = _mm_max_epi16(highs2, b);
        }
        for (; i + 8 <= count; i += 8)
        {
            const __m128i block = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i)), flip);
            lows = _mm_min_epi16(lows, block);
            highs = _mm_max_epi16(highs, block);
        }
        lows = _mm_min_epi16(lows, lows2);
        highs = _mm_max_epi16(highs, highs2);
        uint16_t lanes[16];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(lows, flip));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 8), _mm_xor_si128(highs, flip));
        for (int k = 0; k < 8; ++k)
        {
            low = std::min(low, lanes[k]);
            high = std::max(high, lanes[8 + k]);
        }
    }
#endif
    for (; i < count; ++i)
    {
        low = std::min(low, indices[i]);
        high = std::max(high, indices[i]);
    }
    lowest = low;
    highest = high;
}

#if defined(__SSE2__)
// Fewer vertices than one step would all go one at a time.
const size_t kWideMinimumVertices = 16;

#define QUARN_AVX512 __attribute__((target("avx512f,avx512bw")))

// Where each destination word of a sixteen-vertex step comes from: kOutWords registers of 16
// words, word w of the step being word w % kOutWords of vertex w / kOutWords.
template<int kOutWords, int kInWords>
struct StepTables
{
    alignas(64) int32_t picks[kOutWords][16] = {};
    uint16_t stores[kOutWords] = {}; // the words of the written channel
    uint16_t upper[kOutWords] = {};  // the words taken from source words 32 and up

    constexpr StepTables()
    {
        for (int r = 0; r < kOutWords; ++r)
            for (int lane = 0; lane < 16; ++lane)
            {
                const int word = 16 * r + lane, vertex = word / kOutWords, part = word % kOutWords;
                if (part >= kInWords)
                    continue;
                picks[r][lane] = vertex * kInWords + part;
                stores[r] = uint16_t(stores[r] | (1u << lane));
                if (picks[r][lane] >= 32)
                    upper[r] = uint16_t(upper[r] | (1u << lane));
            }
    }
};

// Sixteen vertices a step: the step's source words in up to four registers, then one masked store
// per destination register. Stores of 4 to 12 bytes a vertex would otherwise take one or two store
// slots each, and the stores are what bounds the loop; fixed layouts keep the tables in registers.
template<int kOutWords, int kInWords>
QUARN_AVX512 void CopyStepsAVX512(uint8_t* out, const uint8_t* values, size_t steps)
{
    static constexpr StepTables<kOutWords, kInWords> kTables;
    __m512i picks[kOutWords];
    for (int r = 0; r < kOutWords; ++r)
        picks[r] = _mm512_load_si512(kTables.picks[r]);
    for (size_t step = 0; step < steps; ++step)
    {
        const int32_t* in = reinterpret_cast<const int32_t*>(values + step * 64 * kInWords);
        __m512i words[4];
        for (int k = 0; k < 4; ++k)
            words[k] = k < kInWords ? _mm512_loadu_si512(in + 16 * k) : _mm512_setzero_si512();
        uint8_t* block = out + step * 64 * kOutWords;
#pragma GCC unroll 16
        for (int r = 0; r < kOutWords; ++r)
        {
            __m512i picked = _mm512_permutex2var_epi32(words[0], picks[r], words[1]);
            if (kTables.upper[r] != 0)
                picked = _mm512_mask_blend_epi32(kTables.upper[r], picked, _mm512_permutex2var_epi32(words[2], picks[r], words[3]));
            _mm512_mask_storeu_epi32(block + 64 * r, kTables.stores[r], picked);
        }
    }
}

typedef void (*CopySteps)(uint8_t* out, const uint8_t* values, size_t steps);
const int kMaxOutWords = 16, kMaxInWords = 4;

template<int kOutWords, int kInWords>
constexpr CopySteps StepsFor()
{
    if constexpr (kInWords >= 1 && kInWords < kOutWords)
        return &CopyStepsAVX512<kOutWords, kInWords>;
    else
        return nullptr;
}

template<int kOutWords>
constexpr std::array<CopySteps, kMaxInWords + 1> StepsRow()
{
    return {nullptr, StepsFor<kOutWords, 1>(), StepsFor<kOutWords, 2>(), StepsFor<kOutWords, 3>(), StepsFor<kOutWords, 4>()};
}

template<size_t... kOutWords>
constexpr std::array<std::array<CopySteps, kMaxInWords + 1>, sizeof...(kOutWords)> StepsTable(std::index_sequence<kOutWords...>)
{
    return {StepsRow<int(kOutWords)>()...};
}

// Indexed by stride / 4, then element size / 4.
constexpr auto kCopySteps = StepsTable(std::make_index_sequence<kMaxOutWords + 1>());

QUARN_AVX512 void IndexRangeAVX512(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
    const __m512i ones = _mm512_set1_epi16(-1);
    __m512i lows = ones, highs = _mm512_setzero_si512();
    __m512i lows2 = lows, highs2 = highs;
    uint32_t i = 0;
    for (; i + 64 <= count; i += 64)
    {
        const __m512i a = _mm512_loadu_si512(indices + i);
        const __m512i b = _mm512_loadu_si512(indices + i + 32);
        lows = _mm512_min_epu16(lows, a);
        highs = _mm512_max_epu16(highs, a);
        lows2 = _mm512_min_epu16(lows2, b);
        highs2 = _mm512_max_epu16(highs2, b);
    }
    if (i < count)
    {
        // Lanes past the end read as the side's neutral value.
        const uint32_t rest = count - i;
        const __mmask32 m1 = rest >= 32 ? __mmask32(~0u) : __mmask32((1u << rest) - 1);
        const __mmask32 m2 = rest > 32 ? __mmask32((1u << (rest - 32)) - 1) : __mmask32(0);
        lows = _mm512_min_epu16(lows, _mm512_mask_loadu_epi16(ones, m1, indices + i));
        highs = _mm512_max_epu16(highs, _mm512_maskz_loadu_epi16(m1, indices + i));
        lows2 = _mm512_min_epu16(lows2, _mm512_mask_loadu_epi16(ones, m2, indices + i + 32));
        highs2 = _mm512_max_epu16(highs2, _mm512_maskz_loadu_epi16(m2, indices + i + 32));
    }
    lows = _mm512_min_epu16(lows, lows2);
    highs = _mm512_max_epu16(highs, highs2);
    alignas(64) uint16_t lanes[2][32];
    _mm512_store_si512(lanes[0], lows);
    _mm512_store_si512(lanes[1], highs);
    const __m128i* low = reinterpret_cast<const __m128i*>(lanes[0]);
    const __m128i* high = reinterpret_cast<const __m128i*>(lanes[1]);
    const __m128i low8 = _mm_min_epu16(_mm_min_epu16(low[0], low[1]), _mm_min_epu16(low[2], low[3]));
    const __m128i high8 = _mm_max_epu16(_mm_max_epu16(high[0], high[1]), _mm_max_epu16(high[2], high[3]));
    // minpos finds the smallest lane; the largest is the smallest of the complements.
    lowest = uint32_t(_mm_extract_epi16(_mm_minpos_epu16(low8), 0));
    highest = 0xFFFFu - uint32_t(_mm_extract_epi16(_mm_minpos_epu16(_mm_xor_si128(high8, _mm_set1_epi16(-1))), 0));
}

// Runs among the static initialisers, possibly before the compiler's own processor detection.
bool DetectAVX512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
}

bool s_UseAVX512 = DetectAVX512();
#endif
} // namespace

namespace MeshChannelWrites
{
bool CopyStridedWide(void* out, size_t stride, const void* values, size_t elementSize, size_t count)
{
#if defined(__SSE2__)
    if (!s_UseAVX512 || count < kWideMinimumVertices || elementSize % 4 != 0 || stride % 4 != 0 || stride / 4 > size_t(kMaxOutWords) ||
        elementSize / 4 > size_t(kMaxInWords))
        return false;
    const CopySteps steps = kCopySteps[stride / 4][elementSize / 4];
    if (steps == nullptr)
        return false;
    // Values that share bytes with the channel keep the one-at-a-time order of the general loop.
    uint8_t* to = static_cast<uint8_t*>(out);
    const uint8_t* from = static_cast<const uint8_t*>(values);
    if (from < to + (count - 1) * stride + elementSize && to < from + count * elementSize)
        return false;
    const size_t whole = count / 16;
    steps(to, from, whole);
    for (size_t i = whole * 16; i < count; ++i)
        std::memcpy(to + i * stride, from + i * elementSize, elementSize);
    return true;
#else
    (void)out, (void)stride, (void)values, (void)elementSize, (void)count;
    return false;
#endif
}

void IndexRange(const uint16_t* indices, uint32_t count, uint32_t& lowest, uint32_t& highest)
{
#if defined(__SSE2__)
    if (s_UseAVX512)
    {
        IndexRangeAVX512(indices, count, lowest, highest);
        return;
    }
#endif
    IndexRangeSSE2(indices, count, lowest, highest);
}

void UseAVX512(bool use)
{
#if defined(__SSE2__)
    s_UseAVX512 = use && DetectAVX512();
#else
    (void)use;
#endif
}
} // namespace MeshChannelWrites
