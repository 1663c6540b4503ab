// The stored forms of curves and gradients: exact bytes, type trees, and the repairs on read.
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Runs the object through the streamed writer into a memory cache and returns a plain copy of the
// bytes, so that a test can compare them with a hand-built vector or feed them back to Read.
template<class T>
std::vector<uint8_t> Write(T& object)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    writer.Transfer(object, "Base");
    // Has to come before the copy below: it ends the cached write, and its result tells whether
    // the write succeeded.
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Damaged input may end before the object does: then the reader is not checked for having
// consumed the bytes.
template<class T>
void Read(const std::vector<uint8_t>& bytes, T& object, bool wholeObject = true)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, data.size());
    reader.Transfer(object, "Base");
    if (wholeObject)
    {
        // The read position must land exactly on the end of the input. A reader that skips a
        // field, or forgets padding that Write produced, fails here even when the fields it did
        // read look right.
        EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
    }
}

// "name type version meta size" per node, children indented.
void Describe(const TypeTree& node, int depth, std::vector<std::string>& out)
{
    // snprintf cuts a longer line off at 159 characters instead of overflowing the buffer.
    char line[160];
    // The field width depth * 2 makes the indent, so a node at depth 3 starts after six spaces.
    // The mask drops meta bits 0x4000 and 0x8000, so the expected lines say nothing about those
    // two; a test that cares about them must read m_MetaFlag itself.
    snprintf(line, sizeof(line), "%*s%s %s v%d meta=0x%x size=%d", depth * 2, "", node.m_Name.c_str(), node.m_Type.c_str(),
             node.m_Version, unsigned(node.m_MetaFlag) & ~0xC000u, node.m_ByteSize);
    out.push_back(line);
    // A parent comes out before its children, and children in tree order, so the position of a
    // line follows from the order in which the fields were transferred.
    for (const TypeTree& child : node.m_Children)
        Describe(child, depth + 1, out);
}

// Lets the proxy transfer build a type tree from the object and flattens it to text. The root is
// transferred as "m_Field", which is why each expected tree starts with that name.
template<class T>
std::vector<std::string> TreeOf(T& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &object, int(sizeof(T)));
    proxy.Transfer(object, "m_Field");
    std::vector<std::string> lines;
    Describe(tree, 0, lines);
    return lines;
}

// Copies the float's bit pattern, so infinity passes through unchanged. The bytes are in the
// machine's own order, which agrees with AppendInt on a little-endian machine.
void AppendFloat(std::vector<uint8_t>& bytes, float value)
{
    uint8_t raw[4];
    memcpy(raw, &value, 4);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Least significant byte first: 3 becomes 03 00 00 00. The cast to unsigned makes the shift well
// defined for negative values, and -1 becomes FF FF FF FF.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
}

using CurveScenarios::Key;

// Builds the expected stream by hand: a 4-byte count, three keys of four floats and two wrap
// numbers, 4 + 3 · 16 + 8 = 60 bytes. Then it reads the stream into a curve already in use and
// writes it out again.
TEST(AnimationCurveSerialization, FloatCurveRoundTripsByteForByte)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The arguments are time, value, in slope and out slope. The infinite slope checks that a
    // non-finite value survives the round trip.
    const Keyframe keys[] = {Key(0, 0, 0, 1), Key(1, 2, -1, 0.5f), Key(3, 1, inf, 0)};
    AnimationCurve curve;
    curve.Assign(keys, keys + 3);
    curve.SetPreInfinity(kInternalPingPong);
    curve.SetPostInfinity(kInternalRepeat);

    std::vector<uint8_t> expected;
    AppendInt(expected, 3);
    for (const Keyframe& key : keys)
    {
        AppendFloat(expected, key.time);
        AppendFloat(expected, key.value);
        AppendFloat(expected, key.inSlope);
        AppendFloat(expected, key.outSlope);
    }
    // The mode before the first key is stored ahead of the one after the last key. Ping-pong is
    // stored as 0 and repeat as 1.
    AppendInt(expected, 0);
    AppendInt(expected, 1);
    const std::vector<uint8_t> bytes = Write(curve);
    EXPECT_EQ(bytes, expected);

    // Reading over a curve with a filled cache leaves no stale segment behind.
    AnimationCurve read;
    const Keyframe old[] = {Keyframe(0, 50), Keyframe(10, 60)};
    read.Assign(old, old + 2);
    // Both evaluation paths have to run before the read, because each has its own cache and both
    // caches are checked below. The old values lie around 50, far from the new curve's.
    EXPECT_NE(read.Evaluate(0.5f), 0.0f);
    EXPECT_NE(read.EvaluateClamp(0.5f), 0.0f);
    Read(bytes, read);
    // Asserted rather than expected, since the memcmp below reads three keys from the array.
    ASSERT_EQ(read.GetKeyCount(), 3);
    EXPECT_EQ(memcmp(read.GetKeys().data(), keys, sizeof(keys)), 0);
    EXPECT_EQ(read.GetPreInfinity(), kInternalPingPong);
    EXPECT_EQ(read.GetPostInfinity(), kInternalRepeat);
    // An infinite segment start is the emptied state. These two checks must stay ahead of the
    // Evaluate call below, which may fill a cache again.
    EXPECT_EQ(read.GetEvaluateCache().segmentStart, inf);
    EXPECT_EQ(read.GetEvaluateClampCache().segmentStart, inf);
    // Cubic Hermite between (0, 0) with out slope 1 and (1, 2) with in slope -1. At 0.4 the
    // weights are 0.144, 0.352 and -0.096, so the result is 0.144 · 1 + 0.352 · 2 + 0.096 = 0.944.
    EXPECT_NEAR(read.Evaluate(0.4f), 0.944f, 2e-5f);
    EXPECT_EQ(Write(read), bytes);
}

// A key is its time followed by value, in slope and out slope. That makes 1 + 3 · 3 = 10 floats
// for a vector and 1 + 3 · 4 = 13 floats for a quaternion.
TEST(AnimationCurveSerialization, VectorAndQuaternionKeysTakeFortyAndFiftyTwoBytes)
{
    AnimationCurveVec3 vectors;
    KeyframeTpl<Vector3f> v(1.5f, Vector3f(1, 2, 3));
    v.outSlope = Vector3f(7, 8, 9);
    // The address of one key and the address just past it form a valid range of length one.
    vectors.Assign(&v, &v + 1);
    std::vector<uint8_t> bytes = Write(vectors);
    ASSERT_EQ(bytes.size(), 4u + 40u + 8u);
    float stored[10];
    // Skips the 4-byte key count. The three zeros in the expected array are the in slope, which
    // was not set and so keeps the value the constructor gave it.
    memcpy(stored, bytes.data() + 4, sizeof(stored));
    const float expected[10] = {1.5f, 1, 2, 3, 0, 0, 0, 7, 8, 9};
    EXPECT_EQ(memcmp(stored, expected, sizeof(stored)), 0);
    AnimationCurveVec3 vectorsRead;
    Read(bytes, vectorsRead);
    // With a single key at 1.5, the time 0 lies before it and still yields that key's value.
    EXPECT_EQ(vectorsRead.EvaluateClamp(0.0f), Vector3f(1, 2, 3));

    AnimationCurveQuat rotations;
    KeyframeTpl<Quaternionf> q[2] = {KeyframeTpl<Quaternionf>(0, Quaternionf(0, 0, 0, 1)),
                                     KeyframeTpl<Quaternionf>(2, Quaternionf(0, 1, 0, 0))};
    rotations.Assign(q, q + 2);
    bytes = Write(rotations);
    ASSERT_EQ(bytes.size(), 4u + 2 * 52u + 8u);
    AnimationCurveQuat rotationsRead;
    Read(bytes, rotationsRead);
    ASSERT_EQ(rotationsRead.GetKeyCount(), 2);
    EXPECT_EQ(rotationsRead.GetKey(1).value, Quaternionf(0, 1, 0, 0));
    // No wrap mode was set on either curve, so this also pins clamp as the default.
    EXPECT_EQ(rotationsRead.GetPreInfinity(), kInternalClamp);
}

TEST(AnimationCurveSerialization, DamagedKeyDataIsReportedAndEvaluatesSafely)
{
    // Each count promises more than the four bytes that follow. The first is the largest int32,
    // the second is negative, and 2 is a believable count that would need 32 bytes of keys.
    for (int32_t count : {0x7FFFFFFF, -1, 2})
    {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, count);
        AppendFloat(bytes, 1.0f); // a lone float where keys should be
        // Must exist before the read so that it is in place when the reader reports the damage.
        LogCapture log;
        AnimationCurve read;
        Read(bytes, read, false);
        EXPECT_GE(log.EntryCount(), 1u) << count;
        // Whatever the reader keeps, evaluation stays inside the keys.
        EXPECT_LE(read.GetKeyCount(), 2) << count;
        (void)read.Evaluate(0.5f);
        (void)read.EvaluateClamp(0.5f);
    }
}

// Vector and rotation values carry the small-value-type mark (0x200000), inherited by their fields.
TEST(AnimationCurveSerialization, TypeTree)
{
    AnimationCurveVec3 curve;
    // Size -1 marks a node whose length depends on the number of keys. The fixed parts add up: a
    // key is 4 + 3 · 12 = 40 bytes, the same figure the binary test finds.
    EXPECT_EQ(TreeOf(curve), (std::vector<std::string>{
                                 "m_Field AnimationCurve v2 meta=0x0 size=-1",
                                 "  m_Curve vector v1 meta=0x1 size=-1",
                                 "    Array Array v1 meta=0x1 size=-1",
                                 "      size int v1 meta=0x1 size=4",
                                 "      data Keyframe v1 meta=0x1 size=40",
                                 "        time float v1 meta=0x1 size=4",
                                 "        value Vector3f v1 meta=0x200001 size=12",
                                 "          x float v1 meta=0x200001 size=4",
                                 "          y float v1 meta=0x200001 size=4",
                                 "          z float v1 meta=0x200001 size=4",
                                 "        inSlope Vector3f v1 meta=0x200001 size=12",
                                 "          x float v1 meta=0x200001 size=4",
                                 "          y float v1 meta=0x200001 size=4",
                                 "          z float v1 meta=0x200001 size=4",
                                 "        outSlope Vector3f v1 meta=0x200001 size=12",
                                 "          x float v1 meta=0x200001 size=4",
                                 "          y float v1 meta=0x200001 size=4",
                                 "          z float v1 meta=0x200001 size=4",
                                 "  m_PreInfinity int v1 meta=0x1 size=4",
                                 "  m_PostInfinity int v1 meta=0x1 size=4",
                             }));
}

// Eight colours of 4 bytes fill offsets 0 to 31, eight colour times of 2 bytes fill 32 to 47,
// eight alpha times fill 48 to 63, and the two counts sit at 64 and 65. Padding to a multiple of
// four gives 68.
TEST(GradientNEWSerialization, DefaultGradientIsSixtyEightBytes)
{
    GradientNEW gradient;
    const std::vector<uint8_t> bytes = Write(gradient);
    std::vector<uint8_t> expected(68, 0);
    memset(expected.data(), 0xFF, 8);                        // key0, key1
    // Time 1 is the second 16-bit entry, hence the offset of 2. Both of its bytes are 0xFF, which
    // is 65535, the end of the range.
    expected[32 + 2] = expected[32 + 3] = 0xFF;              // ctime1
    expected[48 + 2] = expected[48 + 3] = 0xFF;              // atime1
    expected[64] = expected[65] = 2;                         // the counts, then two bytes of padding
    EXPECT_EQ(bytes, expected);

    GradientNEW read = gradient;
    // Makes the target differ from the stored data, so the last comparison fails if the read
    // leaves the alpha count alone.
    read.m_NumAlphaKeys = 5;
    Read(bytes, read);
    EXPECT_EQ(Write(read), bytes);
}

TEST(GradientNEWSerialization, RepairsCountsOnReadAndWritesThemUnchanged)
{
    struct Case
    {
        const char* name;
        uint8_t colorCount, alphaCount;
        uint8_t expectedColorCount, expectedAlphaCount;
    };
    // Each kind is repaired by itself: a count below two becomes 2 and a count above eight becomes
    // 8, while the other kind's count stays as stored.
    const Case cases[] = {
        {"one colour key", 1, 3, 2, 3},
        {"no keys", 0, 0, 2, 2},
        {"one alpha key", 4, 1, 4, 2},
        {"counts above eight", 9, 255, 8, 8},
    };
    for (const Case& c : cases)
    {
        GradientNEW stored;
        stored.m_KeyColors[0] = ColorRGBA32(0, 255, 0, 40);   // green
        stored.m_KeyColors[1] = ColorRGBA32(1, 2, 3, 77);
        stored.m_KeyColors[2] = ColorRGBA32(4, 5, 6, 88);
        stored.m_ColorKeyTimes[0] = stored.m_AlphaKeyTimes[0] = 100;
        stored.m_ColorKeyTimes[1] = stored.m_AlphaKeyTimes[1] = 200;
        stored.m_NumColorKeys = c.colorCount;
        stored.m_NumAlphaKeys = c.alphaCount;
        const std::vector<uint8_t> bytes = Write(stored);
        ASSERT_EQ(bytes.size(), 68u);
        EXPECT_EQ(bytes[64], c.colorCount) << c.name; // written without change
        EXPECT_EQ(bytes[65], c.alphaCount) << c.name;

        GradientNEW read;
        Read(bytes, read);
        EXPECT_EQ(read.m_NumColorKeys, c.expectedColorCount) << c.name;
        EXPECT_EQ(read.m_NumAlphaKeys, c.expectedAlphaCount) << c.name;
        // Only a count below two replaces key data; 9 and 255 are cut to 8 with times and colours
        // kept. Colour and alpha share one key entry, so with one colour key, entry 1 becomes (0,
        // 255, 0, 77): green from key 0, its own alpha. With no keys, alpha becomes 40 as well.
        const bool colorRepaired = c.colorCount < 2, alphaRepaired = c.alphaCount < 2;
        // A repaired kind gets key 0's value at 0 and 65535; the other kind's bytes are kept.
        EXPECT_EQ(read.m_KeyColors[1].r, colorRepaired ? 0 : 1) << c.name;
        EXPECT_EQ(read.m_KeyColors[1].g, colorRepaired ? 255 : 2) << c.name;
        EXPECT_EQ(read.m_KeyColors[1].b, colorRepaired ? 0 : 3) << c.name;
        EXPECT_EQ(read.m_KeyColors[1].a, alphaRepaired ? 40 : 77) << c.name;
        EXPECT_EQ(read.m_ColorKeyTimes[0], colorRepaired ? 0 : 100) << c.name;
        EXPECT_EQ(read.m_ColorKeyTimes[1], colorRepaired ? 65535 : 200) << c.name;
        EXPECT_EQ(read.m_AlphaKeyTimes[0], alphaRepaired ? 0 : 100) << c.name;
        EXPECT_EQ(read.m_AlphaKeyTimes[1], alphaRepaired ? 65535 : 200) << c.name;
        EXPECT_EQ(read.m_KeyColors[2], ColorRGBA32(4, 5, 6, 88)) << c.name;
        OptimizedGradient optimized;
        // The repaired counts are at most 8 + 8, which is where the bound of 16 merged keys comes
        // from.
        read.InitializeOptimized(optimized);
        EXPECT_LE(optimized.keyCount, 16u);
    }
}

TEST(GradientNEWSerialization, TypeTree)
{
    GradientNEW gradient;
    const std::vector<std::string> lines = TreeOf(gradient);
    ASSERT_EQ(lines.size(), 1u + 8 * 2 + 16 + 2);
    // 32 + 16 + 16 + 2 = 66. The two padding bytes of the 68-byte stream are not part of the
    // node's size.
    EXPECT_EQ(lines[0], "m_Field GradientNEW v1 meta=0x0 size=66");
    EXPECT_EQ(lines[1], "  key0 ColorRGBA v2 meta=0x1 size=4");
    EXPECT_EQ(lines[2], "    rgba unsigned int v1 meta=0x1 size=4");
    EXPECT_EQ(lines[15], "  key7 ColorRGBA v2 meta=0x1 size=4");
    EXPECT_EQ(lines[17], "  ctime0 UInt16 v1 meta=0x1 size=2");
    EXPECT_EQ(lines[25], "  atime0 UInt16 v1 meta=0x1 size=2");
    EXPECT_EQ(lines[32], "  atime7 UInt16 v1 meta=0x1 size=2");
    EXPECT_EQ(lines[33], "  m_NumColorKeys UInt8 v1 meta=0x1 size=1");
    EXPECT_EQ(lines[34], "  m_NumAlphaKeys UInt8 v1 meta=0x1 size=1");

    // The stream aligns after the last count.
    TypeTree tree;
    // Builds the tree again instead of using TreeOf, whose text has two of the meta bits masked
    // out.
    ProxyTransfer proxy(tree, 0, &gradient, int(sizeof(gradient)));
    proxy.Transfer(gradient, "m_Field");
    ASSERT_FALSE(tree.m_Children.empty());
    EXPECT_NE(tree.m_Children.back().m_MetaFlag & kAlignBytesFlag, 0);
}
} // namespace

namespace
{
// The stored wrap numbers before and after the keys: 0 ping-pong, 1 repeat, 2 clamp. A straight
// ramp from (0, 0) to (1, 1) shows each one a quarter past either end.
TEST(AnimationCurveSerialization, StoredWrapNumbersSelectTheWrapMode)
{
    struct Row { int32_t stored; float before; float after; };
    // At -0.25, ping-pong mirrors to 0.25, repeat wraps round to 0.75 and clamp holds the first
    // value, 0. At 1.25 the same modes give 0.75, 0.25 and 1.
    const Row rows[] = {{0, 0.25f, 0.75f}, {1, 0.75f, 0.25f}, {2, 0.0f, 1.0f}};
    for (const Row& row : rows)
    {
        std::vector<uint8_t> bytes;
        AppendInt(bytes, 2);
        // Time and value are equal and both slopes are 1, so the Hermite segment is an exact
        // straight line and the result equals the wrapped time.
        for (float t : {0.0f, 1.0f})
        {
            AppendFloat(bytes, t);
            AppendFloat(bytes, t);
            AppendFloat(bytes, 1.0f);
            AppendFloat(bytes, 1.0f);
        }
        AppendInt(bytes, row.stored);
        AppendInt(bytes, row.stored);
        AnimationCurve curve;
        Read(bytes, curve);
        ASSERT_EQ(curve.GetKeyCount(), 2) << row.stored;
        EXPECT_NEAR(curve.Evaluate(-0.25f), row.before, 1e-5f) << row.stored;
        EXPECT_NEAR(curve.Evaluate(1.25f), row.after, 1e-5f) << row.stored;
        // Writing must give back the stored number, so the mapping between numbers and modes has
        // to hold in both directions.
        EXPECT_EQ(Write(curve), bytes) << row.stored;
    }
}
} // namespace
