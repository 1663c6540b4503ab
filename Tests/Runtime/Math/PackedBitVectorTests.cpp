/*
 * Round-trips data through the packed vectors for quaternions, floats and integers, then through
 * the compressed animation curve built on them. The tests reach into the public fields, both to
 * check exact bits and sizes and to damage a packed object before unpacking it. Packing is lossy
 * for floats and quaternions, so expected values are either derived from the truncated codes or
 * compared within about one quantisation step. Unpacking reports inconsistent data by returning
 * false, and the tests then check that outputs kept their earlier contents.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/CompressedAnimationCurve.h"
#include "Runtime/Math/PackedBitVector.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Reads the first four bytes in host byte order, so the shifts expected below assume a
// little-endian machine. The data must hold at least four bytes, which is why the caller asserts
// the size first.
uint32_t FirstWord(const dynamic_array<uint8_t>& data)
{
    uint32_t word = 0;
    std::memcpy(&word, data.data(), 4);
    return word;
}
} // namespace

TEST(PackedBitVector, QuaternionPacksToItsBitsAndUnpacksToTheStatedValues)
{
    const Quaternionf q(0, 0, 0, -1);
    PackedQuatVector packed;
    packed.PackQuats(&q, 1);
    ASSERT_EQ(packed.m_Data.size(), 4u);
    // Code 7 (w, negative); x after w takes 9 bits, y and z 10.
    EXPECT_EQ(FirstWord(packed.m_Data), 7u | (255u << 3) | (511u << 12) | (511u << 22));

    Quaternionf out;
    ASSERT_TRUE(packed.UnpackQuats(&out));
    // Zero lies midway between two codes: 0.5 * 511 = 255.5 is truncated to 255 and 0.5 * 1023 =
    // 511.5 to 511. Zeros therefore come back slightly negative, and w is rebuilt from unit length
    // with the stored sign.
    const float x = float(255.0 / 255.5 - 1.0);
    const float y = float(511.0 / 511.5 - 1.0);
    EXPECT_EQ(out.x, x);
    EXPECT_EQ(out.y, y);
    EXPECT_EQ(out.z, y);
    EXPECT_EQ(out.w, -std::sqrt(1.0f - (x * x + y * y + y * y)));
}

TEST(PackedBitVector, FloatsQuantiseOverTheirRange)
{
    struct Case
    {
        const char* name;
        std::vector<float> values;
        int bits;
        // When set, the bit count follows the range so that precision stays about the same: a
        // range of 0.25 turns 10 bits into 8, a range of 4 turns 8 into 10, and the result never
        // drops below 1.
        bool adjust;
        int storedBits;
    };
    const Case cases[] = {
        {"constant", {2.5f, 2.5f, 2.5f}, 16, false, 16},
        {"uv 0..1 keeps its bits", {0.0f, 0.5f, 1.0f}, 10, true, 10},
        {"uv 0..0.25 loses two", {0.0f, 0.125f, 0.25f}, 10, true, 8},
        {"range 4 gains two", {0.0f, 4.0f}, 8, true, 10},
        {"a tiny range keeps one bit", {0.0f, 1e-30f}, 8, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PackedFloatVector packed;
        packed.PackFloats(c.values.data(), 1, 4, int(c.values.size()), c.bits, c.adjust);
        EXPECT_EQ(packed.m_BitSize, c.storedBits);
        std::vector<float> out(c.values.size());
        ASSERT_TRUE(packed.UnpackFloats(out.data(), 1, 4));
        // The distance between neighbouring codes, for example 4 / 1023 for the range of 4.
        // Truncation can lose nearly a whole step, so half a step would be too strict. The
        // constant case has range 0 and must come back exactly.
        const float step = packed.m_Range / float((uint64_t(1) << c.storedBits) - 1);
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.values[i], step) << i;
    }
    PackedFloatVector constant;
    const float values[3] = {2.5f, 2.5f, 2.5f};
    constant.PackFloats(values, 1, 4, 3, 16, false);
    // With a range of zero there is nothing to divide by: each item is stored as code 0 and the
    // value lives in the start alone.
    for (uint8_t byte : constant.m_Data)
        EXPECT_EQ(byte, 0);
}

// Stored bytes: quantisation truncates (1.75 is stored as 1, not 2), items are packed from the low bit.
TEST(PackedBitVector, FloatQuantisationTruncatesIntoTheStoredBits)
{
    const float values[4] = {-1.0f, -0.5f, 0.5f, 1.0f};
    PackedFloatVector packed;
    packed.PackFloats(values, 1, 4, 4, 3, false);
    EXPECT_EQ(packed.m_Start, -1.0f);
    EXPECT_EQ(packed.m_Range, 2.0f);
    // 7 * (0, 0.25, 0.75, 1) = 0, 1.75, 5.25, 7 -> 0, 1, 5, 7.
    ASSERT_EQ(packed.m_Data.size(), 2u);
    // The codes 0, 1, 5, 7 at three bits each give 1 << 3 | 5 << 6 | 7 << 9 = 0x0F48, low byte
    // first. Twelve bits are rounded up to two bytes.
    EXPECT_EQ(packed.m_Data[0], 0x48);
    EXPECT_EQ(packed.m_Data[1], 0x0F);
    float out[4];
    ASSERT_TRUE(packed.UnpackFloats(out, 1, 4));
    EXPECT_EQ(out[1], -1.0f + 2.0f / 7.0f);
}

TEST(PackedBitVector, IntegersTakeTheBitsOfTheirLargestValue)
{
    struct Case
    {
        std::vector<uint32_t> values;
        int bits;
    };
    // Empty and all-zero input need no bits at all, yet the item count is kept, so two zeros still
    // unpack as two zeros. 3 fits in two bits while 4 needs a third.
    const Case cases[] = {{{}, 0}, {{0, 0}, 0}, {{1, 2, 3}, 2}, {{4}, 3}, {{0xFFFFFFFFu, 7}, 32}};
    for (const Case& c : cases)
    {
        PackedIntVector packed;
        packed.PackInts(c.values.data(), int(c.values.size()));
        EXPECT_EQ(packed.m_BitSize, c.bits);
        std::vector<uint32_t> out(c.values.size());
        ASSERT_TRUE(packed.UnpackInts(out.data()));
        EXPECT_EQ(out, c.values);
    }
}

TEST(PackedBitVector, InconsistentDataIsRefusedBeforeAnythingIsWritten)
{
    PackedFloatVector floats;
    const float values[4] = {0, 1, 2, 3};
    floats.PackFloats(values, 1, 4, 4, 12, false);
    // The sentinel -7 lies outside the packed values 0 to 3, so a write to the first element would
    // show.
    float out[8] = {-7, -7, -7, -7, -7, -7, -7, -7};
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4, 2, 3)) << "more items than stored";
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4, -1, 1));
    // Four items of 12 bits fill exactly 6 bytes, so losing one leaves the last item incomplete.
    floats.m_Data.pop_back();
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4)) << "a byte short";
    // Restores the size, so that the next refusal can come only from the bit size.
    floats.m_Data.push_back(0);
    floats.m_BitSize = 33;
    EXPECT_FALSE(floats.UnpackFloats(out, 1, 4)) << "bit size over 32";
    EXPECT_EQ(out[0], -7);

    PackedIntVector ints;
    const uint32_t big[2] = {1, 2};
    ints.PackInts(big, 2);
    // The values 1 and 2 take two bits each, one byte in all, while 1000 items would need 250
    // bytes.
    ints.m_NumItems = 1000;
    uint32_t intOut[2] = {};
    EXPECT_FALSE(ints.UnpackInts(intOut));

    PackedQuatVector quats;
    // One quaternion takes 4 bytes, so two need 8.
    quats.m_NumItems = 2;
    quats.m_Data.resize_initialized(4, 0);
    Quaternionf q[2];
    EXPECT_FALSE(quats.UnpackQuats(q));
}

TEST(CompressedAnimationCurve, KeyTimesAreTruncatedToHundredthsAndSlopesShareTheirHalfWhenEqual)
{
    AnimationCurveQuat curve;
    AnimationCurveQuat::Keyframe keys[3];
    const float times[3] = {0.0f, 0.035f, 0.29f};
    for (int i = 0; i < 3; ++i)
    {
        keys[i].time = times[i];
        keys[i].value = Quaternionf(0, 0, 0, 1);
        keys[i].inSlope = keys[i].outSlope = Quaternionf(0.5f, 0, 0, 0);
    }
    curve.Assign(keys, keys + 3);
    curve.SetPreInfinity(2);
    CompressedAnimationCurve packed;
    packed.CompressQuatCurve("Hips/Spine", curve);
    // Three keys of four components. In and out slopes are equal at each key, so one set serves
    // both.
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 12u);

    AnimationCurveQuat back;
    std::string path;
    ASSERT_TRUE(packed.DecompressQuatCurve(path, back));
    EXPECT_EQ(path, "Hips/Spine");
    ASSERT_EQ(back.GetKeyCount(), 3);
    // 0.035 is 3.5 hundredths and is cut to 3. The key at 0.29 must not slip to 0.28, although
    // 0.29f lies just below 0.29.
    EXPECT_EQ(back.GetKey(1).time, 0.03f);
    EXPECT_EQ(back.GetKey(2).time, 0.29f);
    EXPECT_EQ(back.GetPreInfinity(), 2);
    EXPECT_NEAR(back.GetKey(2).outSlope.x, 0.5f, 1.0f / 63);

    // One key with differing slopes is enough to store both halves for the whole curve, 12 + 12
    // values. Packing into the same object must replace the earlier contents rather than add to
    // them.
    keys[1].outSlope = Quaternionf(0, 0, 0, 0);
    curve.Assign(keys, keys + 3);
    packed.CompressQuatCurve("Hips/Spine", curve);
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 24u);
    ASSERT_TRUE(packed.DecompressQuatCurve(path, back));
    EXPECT_NEAR(back.GetKey(1).inSlope.x, 0.5f, 1.0f / 63);
    EXPECT_NEAR(back.GetKey(1).outSlope.x, 0.0f, 1.0f / 63);
}

// The clip that owns the curves reports both (its own tests): here they are silent.
TEST(CompressedAnimationCurve, NegativeTimesAreShiftedAndDamagedCurvesRefusedUntouched)
{
    AnimationCurveQuat::Keyframe keys[2];
    keys[0].time = -0.5f;
    keys[1].time = 0.25f;
    for (auto& key : keys)
        key.inSlope = key.outSlope = key.value = Quaternionf(0, 0, 0, 1);
    AnimationCurveQuat curve;
    curve.Assign(keys, keys + 2);
    CompressedAnimationCurve packed;
    LogCapture log;
    packed.CompressQuatCurve("Arm", curve);
    AnimationCurveQuat back;
    std::string path;
    ASSERT_TRUE(packed.DecompressQuatCurve(path, back));
    // The whole curve moves by the first key's -0.5, so the spacing of 0.75 between the keys is
    // kept.
    EXPECT_EQ(back.GetKey(0).time, 0.0f);
    EXPECT_EQ(back.GetKey(1).time, 0.75f);

    // One value with its 4 bytes is consistent in itself. The refusal has to come from comparing
    // it with the two key times.
    packed.m_Values.m_NumItems = 1;
    packed.m_Values.m_Data.resize_uninitialized(4);
    path = "kept";
    EXPECT_FALSE(packed.DecompressQuatCurve(path, back));
    EXPECT_EQ(back.GetKeyCount(), 2);
    EXPECT_EQ(path, "kept");
    EXPECT_EQ(log.EntryCount(), 0u);
}
