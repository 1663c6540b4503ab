// The forward loop's key sorts and their packing kernel, held to the plain forms on random keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

#include "Runtime/Camera/RenderLoops/ForwardKeyPacking.h"
#include "Runtime/Camera/RenderLoops/ForwardKeySort.h"

namespace
{
using namespace ForwardKeys;

// Each word takes random values under its mask from a pool of `distinct` values per word, so
// that equal keys and equal words are common when the pool is small.
std::vector<ForwardSortKey> RandomKeys(std::mt19937_64& random, size_t count, const uint64_t masks[5], size_t distinct)
{
    // The values are drawn first and the keys then pick from them. With one value per word all
    // keys come out equal; with three, ties are frequent and put the stability of the sorts to the
    // test.
    std::vector<uint64_t> pool[5];
    for (int w = 0; w < 5; ++w)
        for (size_t v = 0; v < distinct; ++v)
            pool[w].push_back(random() & masks[w]);
    std::vector<ForwardSortKey> keys(count);
    for (ForwardSortKey& key : keys)
        for (int w = 0; w < 5; ++w)
            key.words[w] = pool[w][random() % distinct];
    return keys;
}

// Element i of the result is the input index of the key that belongs at position i; equal keys
// keep their input order.
std::vector<uint32_t> ReferenceOrder(const std::vector<ForwardSortKey>& keys)
{
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return KeyLess(keys[a], keys[b]); });
    return order;
}

TEST(ForwardKeySort, BothSortsGiveTheStableKeyOrder)
{
    const uint64_t all = ~uint64_t(0);
    // Packing needs the varying bits and the index to fit 64 bits together. The runs in every word
    // vary in at most 5 + 1 + 8 + 3 + 2 = 19 bits, and 5000 keys need 13 for the index, so 32 are
    // enough. Keys that vary in whole words go far beyond that.
    const struct
    {
        const char* what;
        uint64_t masks[5];
        size_t distinct;
        // Whether the varying bits and the index fit one word.
        bool packs;
    } cases[] = {
        {"every key alike", {0, 0, 0, 0, 0}, 1, true},
        {"one run in one word", {0x0000'0000'00F0'0000, 0, 0, 0, 0}, 16, true},
        {"runs in every word", {0x0F00'0000'0000'0001, 0x8000'0000'0000'0000, 0x00FF'0000, 0x7, 0x3000}, 64, true},
        {"few distinct keys, many equal", {all, all, all, all, all}, 3, false},
        {"a bit in each of many runs", {0x5555'0000'0000'0000, 0, 0, 0, 0x5555}, 1000, true},
        {"every word varying", {all, all, all, all, all}, 4096, false},
    };
    // The fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937_64 random(20261219);
    for (const auto& c : cases)
        for (const size_t count : {size_t(1), size_t(2), size_t(3), size_t(17), size_t(1000), size_t(5000)})
        {
            SCOPED_TRACE(testing::Message() << c.what << ", " << count << " keys");
            const std::vector<ForwardSortKey> keys = RandomKeys(random, count, c.masks, c.distinct);
            std::vector<RenderPassData> entries(count);
            // Both fields are derived from the input position, so an entry that moved with only
            // one half of its data is caught.
            for (size_t i = 0; i < count; ++i)
                entries[i] = RenderPassData{int32_t(i), uint32_t(i * 7u)};
            const std::vector<uint32_t> expected = ReferenceOrder(keys);
            uint64_t differs[5];
            // The sorts look only at the bits reported here, so they have to be computed from the
            // same keys and count they are given.
            VaryingBits(keys.data(), count, differs);
            const auto expectOrder = [&](const std::vector<RenderPassData>& sorted, const char* path) {
                for (size_t i = 0; i < count; ++i)
                {
                    ASSERT_EQ(sorted[i].roIndex, int32_t(expected[i])) << path << ", entry " << i;
                    ASSERT_EQ(sorted[i].data, expected[i] * 7u) << path << ", entry " << i;
                }
            };

            // One scratch serves all three sorts in turn, so each also has to cope with what the
            // one before left in it.
            KeySortScratch scratch(kMemTempAlloc);
            std::vector<RenderPassData> sorted(count);
            SortEntriesByKeys(keys.data(), count, differs, entries.data(), sorted.data(), scratch);
            expectOrder(sorted, "the loop's sort");

            std::vector<RenderPassData> packed(count);
            const bool fits = SortPacked(keys.data(), count, differs, entries.data(), packed.data(), scratch);
            // A single key or a pool of one value has no varying bits to judge, so the answer is
            // then left unchecked. When packing is refused, the output is not looked at.
            if (count >= 2 && c.distinct > 1)
            {
                EXPECT_EQ(fits, c.packs);
            }
            if (fits)
                expectOrder(packed, "packed");

            // This path moves no entries: it leaves the sorted input indices in the scratch, which
            // is why they are compared with the expected order directly.
            SortByteDigits(keys.data(), count, differs, scratch);
            ASSERT_EQ(scratch.order.size(), count);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), scratch.order.begin())) << "byte digits";
        }
}

TEST(ForwardKeyPacking, TheKernelGivesThePlainWordsAndCounts)
{
    std::mt19937_64 random(7);
    for (int trial = 0; trial < 200; ++trial)
    {
        // Up to six runs (the kernel unrolls four), up to four passes (it unrolls three), odd and
        // even counts (it packs two keys at a time).
        const int runCount = 1 + int(random() % 6);
        const int passes = 1 + int(random() % 4);
        const size_t count = 1 + random() % 41;
        // The fewest bits that can hold every index: 0 for one key, 6 for 41 keys.
        int indexBits = 0;
        while ((size_t(1) << indexBits) < count)
            ++indexBits;
        std::vector<KeyBitRun> runs;
        int keyBits = 0;
        for (int r = 0; r < runCount; ++r)
        {
            // Runs are drawn independently and may overlap or share a word. The width leaves at
            // least one bit for each run still to come: with one pass and six runs the first gets
            // at most 11 - 5 = 6 bits.
            KeyBitRun run;
            run.word = int(random() % 5);
            // Digits stay within the sort's 11 bits.
            run.width = 1 + int(random() % uint64_t(std::min(8, 11 * passes - keyBits - (runCount - r - 1))));
            // The range includes 64 - width, so a run can end at the top bit of its word.
            run.shift = int(random() % uint64_t(64 - run.width + 1));
            run.mask = (uint64_t(1) << run.width) - 1;
            keyBits += run.width;
            runs.push_back(run);
        }
        // Key bits per pass, rounded up: 23 bits in 3 passes give 8.
        const int width = std::max(1, (keyBits + passes - 1) / passes);
        SCOPED_TRACE(testing::Message() << "trial " << trial << ": " << runCount << " runs, " << passes << " passes, "
                                        << count << " keys");
        std::vector<ForwardSortKey> keys(count);
        // All 64 bits are random, so bits outside the runs must be ignored for the words to agree.
        for (ForwardSortKey& key : keys)
            for (uint64_t& word : key.words)
                word = random();
        std::vector<uint64_t> plainWords(count), kernelWords(count);
        // One table of 2^width counters per pass, laid end to end: 3 passes of 8 bits take 768.
        std::vector<uint32_t> plainCounts(size_t(passes) << width, 0), kernelCounts(size_t(passes) << width, 0);
        PackAndCountKeysPlain(keys.data(), count, runs.data(), runCount, indexBits, width, passes, plainWords.data(),
                              plainCounts.data());
        PackAndCountKeys(keys.data(), count, runs.data(), runCount, indexBits, width, passes, kernelWords.data(),
                         kernelCounts.data());
        ASSERT_EQ(kernelWords, plainWords);
        ASSERT_EQ(kernelCounts, plainCounts);
        // The index sits in the low bits.
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(plainWords[i] & ((uint64_t(1) << indexBits) - 1), indexBits == 0 ? 0u : i);
    }
}
} // namespace
