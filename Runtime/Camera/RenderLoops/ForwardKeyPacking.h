#pragma once

// The packed sort's first sweep: each key's varying bits moved into one word above its entry index,
// and every digit of the packed bits counted. A plain loop, and a kernel that packs two keys at a
// time in SSE2 registers for the usual few runs and passes; both give the same words and counts.

#include <cstddef>
#include <cstdint>

struct ForwardSortKey;

namespace ForwardKeys
{
// Bits in which keys vary: `width` adjacent bits of word `word` from bit `shift`.
struct KeyBitRun
{
    int word = 0, shift = 0, width = 0;
    uint64_t mask = 0;
};

// Packs each key's runs (the first run most significant) above its entry index (`indexBits` wide),
// and counts, for each of `passes` digits of `width` bits from the lowest packed bit, how many keys
// have each value: counts[(p << width) + value] is incremented; the caller zeroes the counters.
void PackAndCountKeysPlain(const ForwardSortKey* keys, size_t count, const KeyBitRun* runs, int runCount,
                           int indexBits, int width, int passes, uint64_t* packed, uint32_t* counts);
// The same words and counts; unrolled for up to four runs and three passes, two keys at a time
// where SSE2 is there, else the plain loop.
void PackAndCountKeys(const ForwardSortKey* keys, size_t count, const KeyBitRun* runs, int runCount, int indexBits,
                      int width, int passes, uint64_t* packed, uint32_t* counts);
} // namespace ForwardKeys
