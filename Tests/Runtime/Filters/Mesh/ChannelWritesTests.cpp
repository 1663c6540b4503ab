/*
 * Compares the strided channel copy and the 16-bit index range search with plain results computed
 * one element at a time. The copy tests first probe whether the wide path can run and skip
 * themselves if it cannot, while the index test runs with the wide path switched off and then on.
 * That switch outlives the call that sets it, so code that depends on it sets it first. Random
 * data comes from fixed seeds, so a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/Internal/ChannelWrites.h"

namespace
{
// Probes by making a real copy whose layout (stride 8, element 4, 64 vertices) is within every
// limit the refusal test checks, so false means the path itself is unavailable. Leaves the switch
// on for the caller.
bool HasAVX512()
{
    MeshChannelWrites::UseAVX512(true);
    uint8_t out[64 * 8] = {};
    const uint8_t values[64 * 4] = {};
    return MeshChannelWrites::CopyStridedWide(out, 8, values, 4, 64);
}

std::vector<uint8_t> RandomBytes(size_t size, std::mt19937& random)
{
    // The standard does not define this distribution for 8-bit types, so ints are drawn and
    // narrowed.
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes)
        b = uint8_t(byte(random));
    return bytes;
}

TEST(ChannelWritesTests, WideCopyWritesTheSameBytesAsOneValueAtATime)
{
    if (!HasAVX512())
        GTEST_SKIP() << "no AVX-512 on this processor";
    std::mt19937 random(7);
    // Every stride the wide path takes with each element size below it, channel offsets at the
    // stream's start and inside the vertex, and counts around the sixteen-vertex step.
    for (size_t stride = 8; stride <= 64; stride += 4)
        for (size_t elementSize = 4; elementSize <= 16 && elementSize < stride; elementSize += 4)
            for (const size_t offset : {size_t(0), stride - elementSize})
                for (const size_t count : {16, 17, 31, 32, 33, 257})
                {
                    SCOPED_TRACE(testing::Message() << "stride " << stride << ", element " << elementSize << ", offset " << offset
                                                    << ", count " << count);
                    const std::vector<uint8_t> values = RandomBytes(count * elementSize, random);
                    // 64 bytes of margin on both sides show any store outside the channel.
                    std::vector<uint8_t> expected = RandomBytes(count * stride + 128, random);
                    // Both buffers start with the same random bytes, so comparing them whole also
                    // shows any change to the gaps between channels.
                    std::vector<uint8_t> written = expected;
                    // With stride 24, element 12 and offset 12, vertex 2 goes to byte 64 + 12 + 48
                    // = 124. The offset is at most stride - elementSize, so the last write ends no
                    // later than 64 + count * stride and the rear margin stays untouched.
                    for (size_t i = 0; i < count; ++i)
                        std::memcpy(expected.data() + 64 + offset + i * stride, values.data() + i * elementSize, elementSize);
                    ASSERT_TRUE(MeshChannelWrites::CopyStridedWide(written.data() + 64 + offset, stride, values.data(), elementSize, count));
                    ASSERT_EQ(written, expected);
                }
}

TEST(ChannelWritesTests, WideCopyRefusesWhatTheGeneralLoopMustDo)
{
    if (!HasAVX512())
        GTEST_SKIP() << "no AVX-512 on this processor";
    struct Layout
    {
        const char* name;
        size_t stride, elementSize, count;
    };
    // Each row breaks one limit and keeps the others, so a wrong answer points at that limit.
    const Layout refused[] = {
        {"fewer than 16 vertices", 24, 12, 15},
        {"stride not a multiple of 4", 26, 12, 100},
        {"stride over 64 bytes", 68, 12, 100},
        {"element of 2 bytes", 24, 2, 100},
        {"element over 16 bytes", 40, 20, 100},
    };
    for (const Layout& c : refused)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(c.stride * c.count, 0xAB);
        const std::vector<uint8_t> values(c.count * c.elementSize, 0x11);
        EXPECT_FALSE(MeshChannelWrites::CopyStridedWide(buffer.data(), c.stride, values.data(), c.elementSize, c.count));
        // A refusal must come before the first store. The values are 0x11 and the buffer 0xAB, so
        // even one copied byte would show.
        EXPECT_EQ(buffer, std::vector<uint8_t>(c.stride * c.count, 0xAB));
    }

    // Values taken from the stream itself: refused when they share a byte with the written span
    // (first byte of the first vertex's channel to last byte of the last one's), taken otherwise.
    const size_t stride = 24, elementSize = 12, count = 100, values = count * elementSize;
    // Here values and out are both 1200, and end is 1200 + 99 * 24 + 12 = 3588, one past the last
    // written byte.
    const size_t out = values, end = out + (count - 1) * stride + elementSize;
    struct Overlap
    {
        size_t valuesAt;
        bool taken;
    };
    // Values at 0 end at byte 1199 and just touch the span, so they are taken; at 1 they reach
    // byte 1200 and are refused. At the far side 3587 is refused and 3588 taken.
    const Overlap overlaps[] = {{out - values, true}, {out - values + 1, false}, {out + stride * 50, false}, {end - 1, false}, {end, true}};
    for (const Overlap& c : overlaps)
    {
        SCOPED_TRACE(testing::Message() << "values at " << c.valuesAt);
        // The extra 1200 bytes make room for the last row, whose values start at end.
        std::vector<uint8_t> buffer(end + values, 0xAB);
        const std::vector<uint8_t> before = buffer;
        EXPECT_EQ(MeshChannelWrites::CopyStridedWide(buffer.data() + out, stride, buffer.data() + c.valuesAt, elementSize, count), c.taken);
        if (!c.taken)
        {
            EXPECT_EQ(buffer, before);
        }
    }
}

TEST(ChannelWritesTests, IndexRangeIsTheSameOnBothPaths)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> index(0, 65535);
    // Lengths around the 8-, 16-, 32- and 64-index steps; extremes placed first, last and at random,
    // with values on both sides of 32768.
    for (const uint32_t count : {1u, 7u, 8u, 15u, 16u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 127u, 128u, 6000u})
        for (int placement = 0; placement < 4; ++placement)
        {
            SCOPED_TRACE(testing::Message() << "count " << count << ", placement " << placement);
            std::vector<uint16_t> indices(count);
            // Gives 20000 to 49999, which leaves room on both sides for the extremes placed below.
            // Read as signed 16-bit numbers, 40000 would sort below 20000, so a signed comparison
            // would fail here.
            for (uint16_t& i : indices)
                i = uint16_t(index(random) % 30000 + 20000);
            // With a count of 1, front and back are the same element and the second assignment
            // wins: placement 1 leaves 65535 and placement 2 leaves 0.
            if (placement == 1)
                indices.front() = 3, indices.back() = 65535;
            else if (placement == 2)
                indices.front() = 65534, indices.back() = 0;
            else if (placement == 3)
                indices[count / 2] = 19999;
            const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
            for (const bool wide : {false, true})
            {
                // There is no skip here: on a processor without AVX-512, asking for the wide path
                // must still give the right range.
                MeshChannelWrites::UseAVX512(wide);
                uint32_t lowest = 0, highest = 0;
                MeshChannelWrites::IndexRange(indices.data(), count, lowest, highest);
                EXPECT_EQ(lowest, *low) << "wide " << wide;
                EXPECT_EQ(highest, *high) << "wide " << wide;
            }
        }
    MeshChannelWrites::UseAVX512(true);
}
} // namespace
