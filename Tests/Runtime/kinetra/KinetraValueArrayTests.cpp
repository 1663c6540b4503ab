/*
 * Checks the typed value groups that animation blending works on: how a constant's entries lay out
 * arrays and masks, and what copying, blending, layering, subtracting and looping write into them.
 * The fixture makes constants first, then arrays and masks sized from them, and keeps ownership
 * until TearDown. Tests fill slots through Store or SetFlags, run one operation, and compare
 * through ExpectSample, Flags or a bitwise check. Two tests repeat operations with the output
 * aliasing an input, and the last refuses allocations one by one to see that a failed create
 * leaves nothing live.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/math/Quaternion.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra;
using math::float4;

namespace
{
// The rotation that changes nothing. Fresh quaternion slots hold it, and a blend whose weights are
// all zero falls back to it.
const float4 kIdentity(0.0f, 0.0f, 0.0f, 1.0f);

// Every test builds its records through one counting allocator; the fixture destroys them with the
// Destroy functions and then expects nothing live.
class ValueArrayTest : public ::testing::Test
{
protected:
    // Runs even when an ASSERT has ended the test body early, so records made before the failure
    // are still destroyed. The final count also catches a Destroy function that frees the record
    // but forgets one of its group blocks.
    void TearDown() override
    {
        for (ValueArrayMask* mask : m_Masks)
            DestroyValueArrayMask(mask, m_Allocator);
        for (ValueArray* array : m_Arrays)
            DestroyValueArray(array, m_Allocator);
        for (ValueArrayConstant* constant : m_Constants)
            DestroyValueArrayConstant(constant, m_Allocator);
        EXPECT_EQ(0u, m_Allocator.LiveCount());
    }

    // Entries of the given types with ids 1, 2, …, each in the next slot of its group.
    ValueArrayConstant* Constant(std::vector<ValueType> types, std::vector<uint32_t> ids = {})
    {
        // The float type passed here is a placeholder: the loop below overwrites type, id and
        // index of each entry, and leaves m_TypeID as created.
        ValueArrayConstant* constant = CreateValueArrayConstant(kValueFloat, uint32_t(types.size()), m_Allocator);
        // The next unused slot for each type number below 16.
        uint32_t slots[16] = {};
        for (size_t i = 0; i < types.size(); ++i)
        {
            ValueConstant& entry = constant->m_ValueArray[uint32_t(i)];
            entry.m_Type = types[i];
            // When ids are given there must be at least as many as types; the vector access does
            // not check.
            entry.m_ID = ids.empty() ? uint32_t(i + 1) : ids[i];
            // Triggers draw from the bool counter because both live in the bool group: {bool,
            // trigger} gets slots 0 and 1. Other types count alone, so {float, position, float,
            // int} gets 0, 0, 1, 0. The range test keeps a type of 16 or more from indexing past
            // the counters.
            entry.m_Index = types[i] < 16 ? slots[types[i] == kValueTrigger ? kValueBool : types[i]]++ : 0;
        }
        // From here the fixture owns the constant; tests must not destroy it themselves.
        m_Constants.push_back(constant);
        return constant;
    }
    ValueArray* Array(const ValueArrayConstant* constant)
    {
        // Arrays made inside a test's loop stay alive until TearDown, so pointers from earlier
        // passes remain valid.
        m_Arrays.push_back(CreateValueArray(constant, m_Allocator));
        return m_Arrays.back();
    }
    // Sets the position, quaternion, scale, float and int flags to one value. Bools get no flags,
    // even when the constant has bool entries.
    ValueArrayMask* Mask(const ValueArrayConstant* constant, bool value)
    {
        m_Masks.push_back(CreateValueArrayMask(constant, m_Allocator));
        SetValueMask(m_Masks.back(), value);
        return m_Masks.back();
    }

    // The vectors below hold raw pointers to blocks from this allocator, so a record made directly
    // in a test has to be pushed into one of them or destroyed by hand.
    CountingAllocator m_Allocator;
    std::vector<ValueArrayConstant*> m_Constants;
    std::vector<ValueArray*> m_Arrays;
    std::vector<ValueArrayMask*> m_Masks;
};

// The mask operations' five groups as a text of 0 and 1, in the order positions, quaternions,
// scales, floats, ints.
std::string Flags(const ValueArrayMask* mask)
{
    // The text has one character per flag and no separators, so its length is the sum of the five
    // counts; with two elements in each group, characters 0 and 1 are positions, 2 and 3
    // quaternions, and so on.
    std::string text;
    // The pairs must all have the same type for the braced list to deduce, which is why Get()
    // turns the links into plain pointers.
    for (auto [count, flags] : {std::pair(mask->m_PositionCount, mask->m_PositionValues.Get()), std::pair(mask->m_QuaternionCount, mask->m_QuaternionValues.Get()),
                                std::pair(mask->m_ScaleCount, mask->m_ScaleValues.Get()), std::pair(mask->m_FloatCount, mask->m_FloatValues.Get()),
                                std::pair(mask->m_IntCount, mask->m_IntValues.Get())})
        for (uint32_t i = 0; i < count; ++i)
            text += flags[i] ? '1' : '0';
    return text;
}

// The inverse of Flags, reading the same group order. The text must have a character for each flag
// the mask holds, since indexing a string is unchecked; a character other than '1' clears its
// flag.
void SetFlags(ValueArrayMask* mask, const std::string& text)
{
    size_t next = 0;
    // Each pair is a copy, but it carries a pointer into the mask, so the assignment below changes
    // the mask itself.
    for (auto [count, flags] : {std::pair(mask->m_PositionCount, mask->m_PositionValues.Get()), std::pair(mask->m_QuaternionCount, mask->m_QuaternionValues.Get()),
                                std::pair(mask->m_ScaleCount, mask->m_ScaleValues.Get()), std::pair(mask->m_FloatCount, mask->m_FloatValues.Get()),
                                std::pair(mask->m_IntCount, mask->m_IntValues.Get())})
        for (uint32_t i = 0; i < count; ++i)
            flags[i] = text[next++] == '1';
}

// One value of each mixed type.
struct Sample
{
    // An aggregate, so the case tables can brace-initialise it in the order position, quaternion,
    // scale, float, int. There is no bool member; Store and ExpectSample leave bools alone.
    float4 position, quaternion, scale;
    float value;
    int32_t integer;
};

// The same i selects the slot in five groups, so the array needs more than i elements in each of
// them.
void Store(ValueArray* array, uint32_t i, const Sample& s)
{
    array->m_PositionValues[i] = s.position;
    array->m_QuaternionValues[i] = s.quaternion;
    array->m_ScaleValues[i] = s.scale;
    array->m_FloatValues[i] = s.value;
    array->m_IntValues[i] = s.integer;
}

// Compares lane by lane, so q and -q count as different although they are the same rotation: the
// expected sign matters. Ints must match exactly whatever the tolerance, and a tolerance of 0 asks
// the same of the other groups.
void ExpectSample(const Sample& expected, const ValueArray* array, uint32_t i, float tolerance = 1e-6f)
{
    EXPECT_TRUE(Float4Near(expected.position, array->m_PositionValues[i], tolerance)) << "position";
    EXPECT_TRUE(Float4Near(expected.quaternion, array->m_QuaternionValues[i], tolerance)) << "quaternion";
    EXPECT_TRUE(Float4Near(expected.scale, array->m_ScaleValues[i], tolerance)) << "scale";
    EXPECT_NEAR(expected.value, array->m_FloatValues[i], tolerance) << "float";
    EXPECT_EQ(expected.integer, array->m_IntValues[i]) << "int";
}

// One entry per type puts one element in each group, so tests using this constant work with slot 0
// throughout.
const std::vector<ValueType> kMixed = {kValuePosition, kValueQuaternion, kValueScale, kValueFloat, kValueInt};
} // namespace

// Creation counts entries by type: of the nine below, seven find a place in a group and the two
// with unknown types are passed over without failing.
TEST_F(ValueArrayTest, CreateSizesEveryGroupFromTheConstant)
{
    // Types 2 and 5 have no group.
    const ValueArrayConstant* constant = Constant({kValueFloat, kValueBool, kValuePosition, kValueQuaternion, kValueScale, kValueTrigger,
                                                   kValueInt, ValueType(2), ValueType(5)});
    const ValueArray* array = Array(constant);
    ASSERT_NE(nullptr, array);
    EXPECT_EQ(1u, array->m_FloatCount);
    // The bool and the trigger entry share one group, hence two.
    EXPECT_EQ(2u, array->m_BoolCount);
    EXPECT_EQ(1u, array->m_PositionCount);
    EXPECT_EQ(1u, array->m_QuaternionCount);
    EXPECT_EQ(1u, array->m_ScaleCount);
    EXPECT_EQ(1u, array->m_IntCount);
    EXPECT_EQ(0.0f, array->m_FloatValues[0]);
    EXPECT_FALSE(array->m_BoolValues[0] || array->m_BoolValues[1]);
    // A bitwise comparison, so a negative zero would fail as well.
    EXPECT_TRUE(Float4Same(float4(0.0f, 0.0f, 0.0f, 0.0f), array->m_PositionValues[0]));
    // Rotations start at the identity and scales at one in all four lanes, w included; the
    // remaining groups start at zero. Later tests rely on these values when they use an array they
    // never filled.
    EXPECT_TRUE(Float4Same(kIdentity, array->m_QuaternionValues[0]));
    EXPECT_TRUE(Float4Same(float4(1.0f, 1.0f, 1.0f, 1.0f), array->m_ScaleValues[0]));
    EXPECT_EQ(0, array->m_IntValues[0]);
    // float4 data needs 16-byte alignment for vector loads.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(array->m_PositionValues.Get()) % 16);

    const ValueArrayMask* mask = Mask(constant, false);
    // The constant has two bool entries, yet the mask reserves nothing for them. Operations that
    // take a mask must therefore look at its own bool count, not the array's.
    EXPECT_EQ(0u, mask->m_BoolCount);
    EXPECT_EQ(nullptr, mask->m_BoolValues.Get());
    EXPECT_EQ("00000", Flags(mask));

    // An empty constant gives empty groups with null links.
    const ValueArray* empty = Array(Constant({}));
    EXPECT_EQ(0u, empty->m_PositionCount);
    EXPECT_TRUE(empty->m_PositionValues.IsNull());
}

TEST_F(ValueArrayTest, ConstantsMadeAndCopied)
{
    ValueArrayConstant* positions = CreateValueArrayConstant(kValuePosition, 3, m_Allocator);
    m_Constants.push_back(positions);
    ASSERT_EQ(3u, positions->m_Count);
    for (uint32_t i = 0; i < 3; ++i)
    {
        // A constant made for a single type is usable at once: slots run 0, 1, 2 in entry order,
        // and ids stay 0 until someone sets them.
        EXPECT_EQ(kValuePosition, positions->m_ValueArray[i].m_Type);
        EXPECT_EQ(i, positions->m_ValueArray[i].m_Index);
        EXPECT_EQ(0u, positions->m_ValueArray[i].m_ID);
    }
    // Marks the second entry, so that a copy which merely rebuilt default entries would not match.
    positions->m_ValueArray[1].m_ID = 77;
    positions->m_ValueArray[1].m_TypeID = 5;

    // The count may be smaller than the source's; the copy then takes the leading entries.
    ValueArrayConstant* copy = CreateValueArrayConstantCopy(positions, 2, m_Allocator);
    m_Constants.push_back(copy);
    ASSERT_EQ(2u, copy->m_Count);
    // The copy has storage of its own, which matters because TearDown destroys both constants.
    EXPECT_NE(positions->m_ValueArray.Get(), copy->m_ValueArray.Get());
    EXPECT_EQ(0, std::memcmp(positions->m_ValueArray.Get(), copy->m_ValueArray.Get(), 2 * sizeof(ValueConstant)));

    // A count of 0 still gives a record, just with a null link. A null record means something
    // else, a refused allocation, as the last test shows.
    for (ValueArrayConstant* none : {CreateValueArrayConstant(kValueInt, 0, m_Allocator), CreateValueArrayConstantCopy(positions, 0, m_Allocator)})
    {
        m_Constants.push_back(none);
        EXPECT_EQ(0u, none->m_Count);
        EXPECT_TRUE(none->m_ValueArray.IsNull());
    }
}

// The result is signed because -1 reports an absent id; a null or empty constant gives -1 too, so
// callers need no check beforehand.
TEST_F(ValueArrayTest, FindValueIndexGivesTheFirstEntrysPosition)
{
    // Ids 5, 9, 12, 9 at positions 0 to 3. Id 12 belongs to the second float, so its slot is 1
    // while its position is 2, which tells the two kinds of index apart.
    const ValueArrayConstant* constant = Constant({kValueFloat, kValuePosition, kValueFloat, kValueInt}, {5, 9, 12, 9});
    const struct
    {
        const ValueArrayConstant* constant;
        uint32_t id;
        int32_t expected;
    } cases[] = {
        {nullptr, 5, -1}, {Constant({}), 5, -1}, {constant, 7, -1}, {constant, 5, 0},
        {constant, 9, 1},  // two entries have it: the first
        {constant, 12, 2}, // its position, not its slot (1)
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FindValueIndex(c.constant, c.id)) << c.id;
}

TEST_F(ValueArrayTest, MaskOperations)
{
    // Two elements in each masked group give ten flags; the extra bool entry is there to show that
    // no operation grows a bool group.
    const ValueArrayConstant* constant = Constant({kValuePosition, kValuePosition, kValueQuaternion, kValueQuaternion, kValueScale,
                                                   kValueScale, kValueFloat, kValueFloat, kValueInt, kValueInt, kValueBool});
    const struct
    {
        const char* name;
        // Copy, or, and already have this shape and go in directly; operations without a source
        // are wrapped so the loop can call them alike.
        std::function<void(ValueArrayMask*, const ValueArrayMask*)> operation;
        const char* expected;
    } cases[] = {
        {"set", [](ValueArrayMask* d, const ValueArrayMask*) { SetValueMask(d, true); }, "1111111111"},
        {"clear", [](ValueArrayMask* d, const ValueArrayMask*) { SetValueMask(d, false); }, "0000000000"},
        {"copy", CopyValueMask, "1010110011"},
        {"or", OrValueMask, "1110111011"},
        {"and", AndValueMask, "1000010001"},
        {"invert", [](ValueArrayMask* d, const ValueArrayMask*) { InvertValueMask(d); }, "0011100110"},
    };
    for (const auto& c : cases)
    {
        // The operations write in place, so each case starts from new masks.
        ValueArrayMask* destination = Mask(constant, false);
        ValueArrayMask* source = Mask(constant, false);
        // The first four columns against the source's cover the combinations 1 1, 1 0, 0 1 and 0
        // 0; or gives 1110 there and and gives 1000.
        SetFlags(destination, "1100011001");
        SetFlags(source, "1010110011");
        c.operation(destination, source);
        EXPECT_EQ(c.expected, Flags(destination)) << c.name;
        EXPECT_EQ(0u, destination->m_BoolCount);
    }
}

TEST_F(ValueArrayTest, Copies)
{
    // Whole copies take the shorter of two groups.
    ValueArray* three = Array(Constant({kValueFloat, kValueFloat, kValueFloat, kValueBool}));
    ValueArray* two = Array(Constant({kValueFloat, kValueFloat, kValueInt}));
    two->m_FloatValues[0] = 1.0f;
    two->m_FloatValues[1] = 2.0f;
    // Lies beyond the two floats of the source, so it must survive the copy.
    three->m_FloatValues[2] = 9.0f;
    // The source comes first, the destination second. The int of the source has no counterpart in
    // the destination and is dropped, and the destination's bool has no source.
    ValueArrayCopy(two, three);
    EXPECT_EQ(1.0f, three->m_FloatValues[0]);
    EXPECT_EQ(2.0f, three->m_FloatValues[1]);
    EXPECT_EQ(9.0f, three->m_FloatValues[2]);

    // Mapped copies skip −1 and entries whose types differ.
    const ValueArrayConstant* sourceConstant = Constant({kValueFloat, kValuePosition, kValueInt, kValueTrigger});
    const ValueArrayConstant* destinationConstant = Constant({kValueInt, kValueFloat, kValueQuaternion, kValueFloat, kValueBool});
    ValueArray* source = Array(sourceConstant);
    source->m_FloatValues[0] = 3.5f;
    source->m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 0.0f);
    source->m_IntValues[0] = 8;
    source->m_BoolValues[0] = true;

    ValueArray* forward = Array(destinationConstant);
    // Something other than the fresh 0, to show that a skipped slot keeps what it had.
    forward->m_FloatValues[1] = -1.0f;
    // Indexed by destination entry, holding source positions. Entry 0 (int) takes source 2, giving
    // 8; entry 1 (float slot 0) takes source 0, giving 3.5; entry 2 is a quaternion offered a
    // position and is skipped; entry 3 is -1; entry 4 is a bool offered a trigger.
    const int32_t byDestination[] = {2, 0, 1, -1, 3};
    ValueArrayCopy(sourceConstant, source, destinationConstant, forward, byDestination);
    EXPECT_EQ(8, forward->m_IntValues[0]);
    EXPECT_EQ(3.5f, forward->m_FloatValues[0]);
    EXPECT_TRUE(Float4Same(kIdentity, forward->m_QuaternionValues[0]));
    EXPECT_EQ(-1.0f, forward->m_FloatValues[1]);
    // Sharing the bool group is not enough for a mapped copy: the types themselves are compared.
    EXPECT_FALSE(forward->m_BoolValues[0]); // a trigger is not of type bool

    ValueArray* reverse = Array(destinationConstant);
    // Indexed by source entry, holding destination positions. Source 0 goes to entry 3, which is
    // float slot 1, and source 2 to entry 0; source 1 is a position sent to a quaternion, so it is
    // skipped.
    const int32_t bySource[] = {3, 2, 0, -1};
    ValueArrayReverseCopy(sourceConstant, source, destinationConstant, reverse, bySource);
    EXPECT_EQ(3.5f, reverse->m_FloatValues[1]);
    EXPECT_EQ(8, reverse->m_IntValues[0]);
    EXPECT_TRUE(Float4Same(kIdentity, reverse->m_QuaternionValues[0]));
}

TEST_F(ValueArrayTest, MaskedCopyReadsBoolFlagsOnlyWhereTheMaskHasThem)
{
    const ValueArrayConstant* constant = Constant({kValuePosition, kValueFloat, kValueFloat, kValueInt, kValueBool, kValueBool});
    ValueArray* source = Array(constant);
    ValueArray* destination = Array(constant);
    source->m_PositionValues[0] = float4(1.0f, 1.0f, 1.0f, 0.0f);
    source->m_FloatValues[0] = 5.0f;
    source->m_FloatValues[1] = 6.0f;
    source->m_IntValues[0] = 4;
    source->m_BoolValues[0] = source->m_BoolValues[1] = true;

    ValueArrayMask* mask = Mask(constant, false);
    // This constant has no rotations or scales, so the text is position, two floats, int: the
    // first float is the one held back.
    SetFlags(mask, "1011");
    ValueArrayCopy(source, destination, mask);
    EXPECT_TRUE(Float4Same(source->m_PositionValues[0], destination->m_PositionValues[0]));
    EXPECT_EQ(0.0f, destination->m_FloatValues[0]);
    EXPECT_EQ(6.0f, destination->m_FloatValues[1]);
    EXPECT_EQ(4, destination->m_IntValues[0]);
    // Both source bools are true, but a mask without bool flags copies none of them.
    EXPECT_FALSE(destination->m_BoolValues[0] || destination->m_BoolValues[1]);

    // A mask that does have bool flags copies the flagged bools.
    bool flags[2] = {false, true};
    // Lends the mask a stack array as its bool group.
    mask->m_BoolCount = 2;
    mask->m_BoolValues = flags;
    ValueArrayCopy(source, destination, mask);
    EXPECT_FALSE(destination->m_BoolValues[0]);
    EXPECT_TRUE(destination->m_BoolValues[1]);
    // Taken off again before TearDown: the flags are on the stack and did not come from the
    // allocator that the mask is destroyed through.
    mask->m_BoolCount = 0;
    mask->m_BoolValues = nullptr;
}

// Positions, scales and floats are weighted sums that are not rescaled, rotations are summed and
// normalised, and an int is taken whole from the heaviest input, the first one on a tie. With
// defaults, what the weights leave below 1 goes to them. In the first case x is 0.25 * 1 + 0.25 *
// 5 + 0.5 * 10 = 6.5, while the int is 10, not the default's 30 despite its larger share.
TEST_F(ValueArrayTest, BlendWeighsInputsAndFillsFromDefaults)
{
    const ValueArrayConstant* constant = Constant(kMixed);
    const float4 qa = Normalized(float4(0.1f, 0.2f, 0.3f, 0.9f)), qb = Normalized(float4(-0.2f, 0.4f, 0.1f, 0.8f));
    const Sample a{float4(1.0f, 2.0f, 3.0f, 0.0f), qa, float4(2.0f, 2.0f, 2.0f, 1.0f), 4.0f, 10};
    const Sample b{float4(5.0f, 6.0f, 7.0f, 0.0f), qb, float4(4.0f, 4.0f, 4.0f, 1.0f), 8.0f, 20};
    const Sample d{float4(10.0f, 20.0f, 30.0f, 0.0f), kIdentity, float4(1.0f, 1.0f, 1.0f, 1.0f), 100.0f, 30};
    // A rotation whose dot product with half the identity is −0: it joins the sum unflipped.
    const float4 negativeZero(-0.6f, -0.8f, -0.0f, -0.0f);

    // Without defaults the same weights give x = 0.25 + 1.25 = 1.5. For q and -q the second is
    // flipped before it is added, or the sum would vanish. With no weight at all the rotation is
    // the identity and the int still comes from the first input.
    const struct
    {
        const char* name;
        float wa, wb;
        bool withDefaults;
        // These replace the rotations in samples a and b for the case; the other values stay the
        // same throughout.
        float4 qa, qb;
        Sample expected;
    } cases[] = {
        {"0.25 and 0.25 with defaults", 0.25f, 0.25f, true, qa, qb,
         {float4(6.5f, 12.0f, 17.5f, 0.0f), Normalized(qa * 0.25f + qb * 0.25f + kIdentity * 0.5f), float4(2.0f, 2.0f, 2.0f, 1.0f), 53.0f, 10}},
        {"0.25 and 0.25 without", 0.25f, 0.25f, false, qa, qb,
         {float4(1.5f, 2.0f, 2.5f, 0.0f), Normalized(qa * 0.25f + qb * 0.25f), float4(1.5f, 1.5f, 1.5f, 0.5f), 3.0f, 10}},
        {"the heavier input's ints", 0.3f, 0.7f, false, qa, qb,
         {float4(3.8f, 4.8f, 5.8f, 0.0f), Normalized(qa * 0.3f + qb * 0.7f), float4(3.4f, 3.4f, 3.4f, 1.0f), 6.8f, 20}},
        {"q and −q", 0.5f, 0.5f, false, qa, -qa, {float4(3.0f, 4.0f, 5.0f, 0.0f), qa, float4(3.0f, 3.0f, 3.0f, 1.0f), 6.0f, 10}},
        {"no weight and no defaults", 0.0f, 0.0f, false, qa, qb, {float4(0.0f, 0.0f, 0.0f, 0.0f), kIdentity, float4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 10}},
        {"a dot product of −0 does not flip", 0.5f, 0.5f, false, kIdentity, negativeZero,
         {float4(3.0f, 4.0f, 5.0f, 0.0f), Normalized(kIdentity * 0.5f + negativeZero * 0.5f), float4(3.0f, 3.0f, 3.0f, 1.0f), 6.0f, 10}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArray* first = Array(constant);
        ValueArray* second = Array(constant);
        ValueArray* defaults = Array(constant);
        ValueArray* output = Array(constant);
        Store(first, 0, Sample{a.position, c.qa, a.scale, a.value, a.integer});
        Store(second, 0, Sample{b.position, c.qb, b.scale, b.value, b.integer});
        Store(defaults, 0, d);
        const ValueArray* inputs[] = {first, second};
        const float weights[] = {c.wa, c.wb};
        // A null first argument means there are no defaults, so nothing fills the missing weight.
        ValueArrayBlend(c.withDefaults ? defaults : nullptr, output, inputs, weights, 2, Mask(constant, true));
        ExpectSample(c.expected, output, 0);
    }
}

TEST_F(ValueArrayTest, BlendOfManyInputs)
{
    // Counts beyond those summed with a fixed count, one of them beyond a chunk of eight; the last
    // input's rotation comes from the other hemisphere.
    const ValueArrayConstant* constant = Constant(kMixed);
    const float4 q = Normalized(float4(0.2f, -0.1f, 0.4f, 0.8f));
    for (uint32_t count : {5u, 10u})
    {
        SCOPED_TRACE(count);
        std::vector<ValueArray*> inputs;
        std::vector<float> weights;
        float weightSum = 0.0f;
        // Accumulates the expected position separately from the blend; it starts at zero.
        float4 position;
        for (uint32_t k = 0; k < count; ++k)
        {
            inputs.push_back(Array(constant));
            // Input 3 is the single heaviest, so the int must come out as 3 rather than depend on
            // a tie.
            const float w = k == 3 ? 0.15f : 0.1f;
            const float4 p(float(k), 2.0f * float(k), -float(k), 0.0f);
            Store(inputs.back(), 0, Sample{p, k + 1 == count ? -q : q, float4(1.0f, 1.0f, 1.0f, 1.0f), float(k), int32_t(k)});
            weights.push_back(w);
            weightSum += w;
            position = position + p * w;
        }
        ValueArray* defaults = Array(constant);
        Store(defaults, 0, Sample{float4(10.0f, 10.0f, 10.0f, 0.0f), q, float4(1.0f, 1.0f, 1.0f, 1.0f), 0.0f, 99});
        // Five inputs weigh 0.55, so the defaults supply 0.45 and x is 1.15 + 4.5 = 5.65. Ten
        // weigh 1.05, so the defaults add nothing and x is 4.65; without this condition their
        // share would turn negative.
        if (weightSum < 1.0f)
            position = position + float4(10.0f, 10.0f, 10.0f, 0.0f) * (1.0f - weightSum);
        ValueArray* output = Array(constant);
        std::vector<const ValueArray*> constInputs(inputs.begin(), inputs.end());
        ValueArrayBlend(defaults, output, constInputs.data(), weights.data(), count, Mask(constant, true));
        EXPECT_TRUE(Float4Near(position, output->m_PositionValues[0], 1e-5f));
        // The last input is -q, so this holds only if it was flipped to the side of the others.
        EXPECT_TRUE(Float4Near(q, output->m_QuaternionValues[0], 1e-6f));
        EXPECT_EQ(3, output->m_IntValues[0]);
    }
}

TEST_F(ValueArrayTest, BlendLeavesUnmaskedElementsAlone)
{
    const ValueArrayConstant* constant = Constant(kMixed);
    ValueArray* input = Array(constant);
    ValueArray* output = Array(constant);
    // Even the w lanes hold values no blend here would produce, so overwriting any lane shows.
    const Sample before{float4(9.0f, 9.0f, 9.0f, 9.0f), float4(0.0f, 1.0f, 0.0f, 0.0f), float4(7.0f, 7.0f, 7.0f, 7.0f), 9.0f, 9};
    Store(input, 0, Sample{float4(1.0f, 1.0f, 1.0f, 0.0f), kIdentity, float4(2.0f, 2.0f, 2.0f, 1.0f), 1.0f, 1});
    Store(output, 0, before);
    const ValueArray* inputs[] = {input};
    const float weights[] = {1.0f};
    // Weight 1 would replace everything; the cleared mask alone prevents it.
    ValueArrayBlend(nullptr, output, inputs, weights, 1, Mask(constant, false));
    ExpectSample(before, output, 0, 0.0f);
}

// An element must be summed completely before it is stored, since storing part of the sum would
// change an input still to be read. The reference blend runs on separate arrays, so any such early
// write shows up as a difference.
TEST_F(ValueArrayTest, BlendIntoOneOfItsInputs)
{
    // The output may be one of the inputs, or the defaults: every group holds what the same blend
    // gives into an array of its own. More than eight inputs are summed eight at a time.
    const ValueArrayConstant* constant = Constant({kValuePosition, kValuePosition, kValueQuaternion, kValueQuaternion, kValueScale, kValueScale,
                                                   kValueFloat, kValueFloat, kValueInt, kValueInt});
    // Negative, so that it cannot collide with an input number.
    const int32_t kDefaults = -1;
    // With eight to a chunk, output 8 of 10 is the first input of the second chunk and output 16
    // of 17 is alone in the third. In {10, 8, 0.1} the weights pass 1 and the defaults drop out;
    // in the remaining cases they have a share.
    const struct
    {
        uint32_t count;
        int32_t output; // the input the output is, or the defaults
        float weight;   // of each input
    } cases[] = {
        {2, 0, 0.3f},  {2, 1, 0.3f},  {2, kDefaults, 0.3f},  {3, 1, 0.3f},   {6, 0, 0.1f},   {6, 3, 0.1f},
        {6, 5, 0.1f},  {8, 7, 0.1f},  {8, kDefaults, 0.1f},  {10, 0, 0.05f}, {10, 5, 0.05f}, {10, 8, 0.05f},
        {10, 9, 0.05f}, {10, kDefaults, 0.05f}, {10, 8, 0.1f}, {17, 8, 0.05f}, {17, 16, 0.05f}, {17, kDefaults, 0.05f},
    };
    // Input k: positions, rotations (every other one from the other hemisphere), scales, floats
    // k + 1 and k + 2, ints; the weights rise a little so the last input is the heaviest.
    auto fill = [](ValueArray* array, uint32_t k) {
        const float a = float(k + 1), b = float(k + 2);
        array->m_PositionValues[0] = float4(a, 2.0f * a, -a, 0.0f);
        array->m_PositionValues[1] = float4(-b, b, 0.5f * b, 0.0f);
        const float4 q = Normalized(float4(0.1f * a, -0.05f * b, 0.2f, 0.9f));
        // Odd inputs are negated, so the blend also has to flip signs while its output is one of
        // the arrays it reads.
        array->m_QuaternionValues[0] = k % 2 ? -q : q;
        array->m_QuaternionValues[1] = Normalized(float4(-0.3f, 0.02f * a, 0.1f * b, 0.7f));
        array->m_ScaleValues[0] = float4(1.0f + 0.1f * a, 1.0f, 2.0f - 0.05f * a, 1.0f);
        array->m_ScaleValues[1] = float4(b, b, b, 1.0f);
        array->m_FloatValues[0] = a;
        array->m_FloatValues[1] = -3.0f * b;
        array->m_IntValues[0] = int32_t(10 * k);
        array->m_IntValues[1] = int32_t(k) - 5;
    };
    // Far from the input numbers, at most 16, so the defaults resemble no input.
    const uint32_t kDefaultsSeed = 40;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " inputs, output " << c.output << ", weight " << c.weight);
        std::vector<float> weights;
        for (uint32_t k = 0; k < c.count; ++k)
            weights.push_back(c.weight * (1.0f + 0.01f * float(k)));
        // The blend into an array of its own, then the same over fresh copies, into one of them.
        std::vector<const ValueArray*> separate, aliased;
        // The same arrays as in aliased, kept non-const so that one can be picked as the output.
        std::vector<ValueArray*> copies;
        for (uint32_t k = 0; k < c.count; ++k)
        {
            ValueArray* input = Array(constant);
            fill(input, k);
            separate.push_back(input);
            copies.push_back(Array(constant));
            fill(copies.back(), k);
            aliased.push_back(copies.back());
        }
        ValueArray* defaults = Array(constant);
        ValueArray* defaultsCopy = Array(constant);
        fill(defaults, kDefaultsSeed);
        fill(defaultsCopy, kDefaultsSeed);
        ValueArray* expected = Array(constant);
        const ValueArrayMask* mask = Mask(constant, true);
        ValueArrayBlend(defaults, expected, separate.data(), weights.data(), c.count, mask);
        // The sentinel is tested before the cast; -1 as an unsigned index would run far out of
        // range.
        ValueArray* output = c.output == kDefaults ? defaultsCopy : copies[uint32_t(c.output)];
        // The defaults are the copy in each case, with the same values as in the reference run, so
        // the two calls differ only in where they write.
        ValueArrayBlend(defaultsCopy, output, aliased.data(), weights.data(), c.count, mask);
        for (uint32_t i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(testing::Message() << "element " << i);
            // Bitwise, not within a tolerance: aliasing must not alter even the order in which the
            // terms are summed.
            EXPECT_TRUE(Float4Same(expected->m_PositionValues[i], output->m_PositionValues[i])) << "position";
            EXPECT_TRUE(Float4Same(expected->m_QuaternionValues[i], output->m_QuaternionValues[i])) << "quaternion";
            EXPECT_TRUE(Float4Same(expected->m_ScaleValues[i], output->m_ScaleValues[i])) << "scale";
            EXPECT_EQ(expected->m_FloatValues[i], output->m_FloatValues[i]) << "float";
            EXPECT_EQ(expected->m_IntValues[i], output->m_IntValues[i]) << "int";
        }
    }

    // Ten inputs 1 … 10 at weight 0.1 into the ninth: 5.5.
    const ValueArrayConstant* floats = Constant({kValueFloat});
    std::vector<ValueArray*> inputs;
    for (uint32_t k = 0; k < 10; ++k)
    {
        inputs.push_back(Array(floats));
        inputs.back()->m_FloatValues[0] = float(k + 1);
    }
    const std::vector<const ValueArray*> constInputs(inputs.begin(), inputs.end());
    const std::vector<float> tenths(10, 0.1f);
    // The ninth array starts at 9. If the first chunk's sum, 3.6, were stored there before the
    // second chunk is read, the result would be 3.6 + 0.36 + 1 = 4.96 instead of 5.5.
    ValueArrayBlend(nullptr, inputs[8], constInputs.data(), tenths.data(), 10, Mask(floats, true));
    EXPECT_NEAR(5.5f, inputs[8]->m_FloatValues[0], 1e-5f);
}

// The base is the default for a slot not yet written and the output otherwise. Override moves from
// the base toward the layer by the weight; additive adds the weighted layer to the base. An int is
// never mixed: it becomes the layer's when the weight is above 0.5 and is the base's otherwise.
TEST_F(ValueArrayTest, AddLayersOverrideAndAdditive)
{
    const ValueArrayConstant* constant = Constant({kValuePosition, kValuePosition, kValueQuaternion, kValueQuaternion, kValueScale, kValueScale,
                                                   kValueFloat, kValueFloat, kValueInt, kValueInt});
    const float4 ql = Normalized(float4(0.0f, 0.6f, 0.0f, 0.8f)), qo = Normalized(float4(0.3f, 0.0f, 0.0f, 0.9f));
    const Sample defaults{float4(10.0f, 10.0f, 10.0f, 0.0f), kIdentity, float4(1.0f, 1.0f, 1.0f, 1.0f), 10.0f, 1};
    const Sample layer{float4(2.0f, 4.0f, 6.0f, 0.0f), ql, float4(3.0f, 3.0f, 3.0f, 1.0f), 2.0f, 2};
    const Sample output{float4(-1.0f, 0.0f, 1.0f, 0.0f), qo, float4(2.0f, 2.0f, 2.0f, 1.0f), 4.0f, 3};

    // Override at 0.5 over the default gives x = 10 + (2 - 10) * 0.5 = 6. Additive at 0.5 onto the
    // output gives x = -1 + 2 * 0.5 = 0, and its rotation scales just the layer's x, y, z by the
    // weight, making (0, 0.3, 0, 0.8) before normalising. Additive at 1 takes the layer's int 2,
    // not the sum 3.
    const struct
    {
        const char* name;
        bool additive;
        float weight;
        bool unwritten; // element 0 not written yet: its base is the default
        Sample expected;
    } cases[] = {
        {"override at 1", false, 1.0f, true, layer},
        // Ints switch only above 0.5, which no such weight is.
        {"override at a weight that is not a number", false, NAN, false, {layer.position, layer.quaternion, layer.scale, layer.value, 3}},
        {"override at 0.5 over the default, the int keeps the base", false, 0.5f, true,
         {float4(6.0f, 7.0f, 8.0f, 0.0f), Normalized(kIdentity + ql), float4(2.0f, 2.0f, 2.0f, 1.0f), 6.0f, 1}},
        {"override at 0.51 takes the layer's int", false, 0.51f, false,
         {output.position + (layer.position - output.position) * 0.51f, Normalized(qo + (ql - qo) * 0.51f), float4(2.51f, 2.51f, 2.51f, 1.0f),
          2.0f * 0.51f + 4.0f * 0.49f, 2}},
        {"additive at 0", true, 0.0f, false, output},
        {"additive at 0.5 onto the output", true, 0.5f, false,
         {float4(0.0f, 2.0f, 4.0f, 0.0f), math::quatMul(qo, Normalized(float4(0.0f, 0.3f, 0.0f, 0.8f))), float4(3.5f, 3.5f, 3.5f, 1.5f), 5.0f, 3}},
        {"additive at 1 onto the default", true, 1.0f, true,
         {float4(12.0f, 14.0f, 16.0f, 0.0f), ql, float4(4.0f, 4.0f, 4.0f, 2.0f), 12.0f, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArray* defaultValues = Array(constant);
        ValueArray* layerValues = Array(constant);
        ValueArray* out = Array(constant);
        for (uint32_t i = 0; i < 2; ++i)
        {
            Store(defaultValues, i, defaults);
            Store(layerValues, i, layer);
            Store(out, i, output);
        }
        ValueArrayMask* layerMask = Mask(constant, false);
        // Selects element 0 of each group and leaves element 1 out.
        SetFlags(layerMask, "1010101010");
        // Here a set flag means the slot has not been written yet. ValueArrayAdd reads these flags
        // to choose the base and clears those of the slots it writes, so that the next layer
        // builds on this one.
        ValueArrayMask* defaultMask = Mask(constant, c.unwritten);
        ValueArrayAdd(defaultValues, layerValues, layerMask, c.weight, c.additive, out, defaultMask);
        ExpectSample(c.expected, out, 0, 1e-5f);
        // Element 1 is outside the layer's mask: untouched, still unwritten where it was.
        ExpectSample(output, out, 1, 0.0f);
        // Element 0 lost its flag in each group and element 1 kept it. Where the flags were clear
        // already, they stay clear.
        EXPECT_EQ(c.unwritten ? "0101010101" : "0000000000", Flags(defaultMask));
    }
}

// The four products with the identity are all -0, and so is their sum. Override goes by the sign
// bit and flips the layer to (0.6, 0.8, 0, 0), giving (0.3, 0.4, 0, 0.5) before normalising.
// ValueArrayBlend does the opposite with the same rotation, so sharing one comparison between them
// would break a test.
TEST_F(ValueArrayTest, OverrideFlipsARotationWhoseDotProductIsNegativeZero)
{
    const ValueArrayConstant* constant = Constant({kValueQuaternion});
    ValueArray* defaults = Array(constant);
    ValueArray* layer = Array(constant);
    ValueArray* output = Array(constant);
    layer->m_QuaternionValues[0] = float4(-0.6f, -0.8f, -0.0f, -0.0f);
    // The cleared last mask says the slot is already written, so the base is the output's own
    // fresh identity.
    ValueArrayAdd(defaults, layer, Mask(constant, true), 0.5f, false, output, Mask(constant, false));
    EXPECT_TRUE(Float4Near(Normalized(float4(0.3f, 0.4f, 0.0f, 0.5f)), output->m_QuaternionValues[0], 1e-6f));
}

TEST_F(ValueArrayTest, SubtractionAndLoop)
{
    const ValueArrayConstant* constant = Constant(kMixed);
    const Sample sample{float4(1.0f, -2.0f, 3.0f, 0.0f), Normalized(float4(0.2f, 0.1f, -0.4f, 0.8f)), float4(2.0f, 3.0f, 4.0f, 1.0f), 7.0f, 5};

    // Relative to itself: zero and the identity; the int is untouched.
    ValueArray* values = Array(constant);
    Store(values, 0, sample);
    // The reference comes first and the values to change second; here they are one array, which
    // must not disturb the result.
    ValueArraySub(values, values, Mask(constant, true));
    ExpectSample({float4(), kIdentity, float4(), 0.0f, 5}, values, 0);

    // Start equal to stop: only the rotation is normalised again.
    ValueArray* looped = Array(constant);
    // Twice the identity: a zero difference leaves its direction alone, so any change comes from
    // normalising.
    Store(looped, 0, Sample{sample.position, float4(0.0f, 0.0f, 0.0f, 2.0f), sample.scale, sample.value, 5});
    ValueArray* ends = Array(constant);
    Store(ends, 0, sample);
    // The order is start, stop, then the values being changed.
    ValueArrayLoop(ends, ends, looped, 0.7f, Mask(constant, true));
    ExpectSample(Sample{sample.position, kIdentity, sample.scale, sample.value, 5}, looped, 0);

    // A quarter turn from stop to start, at full weight, is added on the right.
    ValueArray* start = Array(constant);
    // The sine and cosine of 45 degrees, so (0, 0, h, h) turns a quarter about z.
    const float h = std::sqrt(0.5f);
    Store(start, 0, Sample{float4(3.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, h, h), float4(5.0f, 5.0f, 5.0f, 1.0f), 9.0f, 0});
    ValueArray* stop = Array(constant);
    ValueArray* moved = Array(constant);
    // stop and moved keep their creation values, so start minus stop is the whole motion: position
    // 3 - 0, and scale 1 + (5 - 1) = 5.
    ValueArrayLoop(start, stop, moved, 1.0f, Mask(constant, true));
    ExpectSample(Sample{float4(3.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, h, h), float4(5.0f, 5.0f, 5.0f, 1.0f), 9.0f, 0}, moved, 0);
}

namespace
{
// Whether two arrays of one constant hold the same bits in every group.
testing::AssertionResult SameValues(const ValueArray* expected, const ValueArray* actual)
{
    // An empty group has a null link, which must not reach memcmp even with a length of 0. The
    // counts come from the first array alone, so both arrays must be made from one constant.
    auto same = [](uint32_t count, const auto* a, const auto* b) { return count == 0 || std::memcmp(a, b, count * sizeof(*a)) == 0; };
    const struct
    {
        const char* group;
        bool same;
    } groups[] = {
        {"bools", same(expected->m_BoolCount, expected->m_BoolValues.Get(), actual->m_BoolValues.Get())},
        {"ints", same(expected->m_IntCount, expected->m_IntValues.Get(), actual->m_IntValues.Get())},
        {"floats", same(expected->m_FloatCount, expected->m_FloatValues.Get(), actual->m_FloatValues.Get())},
        {"positions", same(expected->m_PositionCount, expected->m_PositionValues.Get(), actual->m_PositionValues.Get())},
        {"quaternions", same(expected->m_QuaternionCount, expected->m_QuaternionValues.Get(), actual->m_QuaternionValues.Get())},
        {"scales", same(expected->m_ScaleCount, expected->m_ScaleValues.Get(), actual->m_ScaleValues.Get())},
    };
    // Reports the first differing group and stops there.
    for (const auto& g : groups)
        if (!g.same)
            return testing::AssertionFailure() << "the " << g.group << " differ";
    return testing::AssertionSuccess();
}
} // namespace

TEST_F(ValueArrayTest, AnOutputThatIsAlsoAnInputGetsWhatAnOutputOfItsOwnWould)
{
    // Every call but the mapped copies may write into one of its inputs (the blend has its own
    // test above). Each case runs its call twice over the same values: into an output apart from
    // the input that starts as a copy of it, and into the input itself. Slots 0 to 2 are arrays,
    // 3 and 4 masks.
    const ValueArrayConstant* constant = Constant({kValuePosition, kValuePosition, kValueQuaternion, kValueQuaternion, kValueScale, kValueScale,
                                                   kValueFloat, kValueFloat, kValueInt, kValueInt, kValueBool, kValueBool});
    constexpr int kArrays = 3, kSlots = 5;
    using Call = std::function<void(ValueArray* const* a, ValueArrayMask* const* m)>;
    const struct
    {
        const char* name;
        Call call;
        // Slot numbers: the output's slot is redirected to the input's in the second run. For the
        // pair 4, 3 with ValueArrayAdd, the layer's mask is also the unwritten flags it clears, so
        // a flag has to be read before it is cleared.
        int output, input;
    } cases[] = {
        {"whole copy", [](ValueArray* const* a, ValueArrayMask* const*) { ValueArrayCopy(a[0], a[1]); }, 1, 0},
        {"masked copy", [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayCopy(a[0], a[1], m[0]); }, 1, 0},
        {"a layer added onto itself",
         [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayAdd(a[0], a[1], m[0], 0.6f, true, a[2], m[1]); }, 2, 1},
        {"a layer laid over itself",
         [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayAdd(a[0], a[1], m[0], 0.4f, false, a[2], m[1]); }, 2, 1},
        {"a layer added onto its defaults",
         [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayAdd(a[0], a[1], m[0], 0.6f, true, a[2], m[1]); }, 2, 0},
        {"a layer whose mask is the unwritten flags",
         [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayAdd(a[0], a[1], m[0], 0.4f, false, a[2], m[1]); }, 4, 3},
        {"subtraction of the values' own copy", [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArraySub(a[0], a[1], m[0]); }, 1, 0},
        {"loop onto its start", [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayLoop(a[0], a[1], a[2], 0.7f, m[0]); }, 2, 0},
        {"loop onto its stop", [](ValueArray* const* a, ValueArrayMask* const* m) { ValueArrayLoop(a[0], a[1], a[2], 0.7f, m[0]); }, 2, 1},
        {"mask copy", [](ValueArray* const*, ValueArrayMask* const* m) { CopyValueMask(m[1], m[0]); }, 4, 3},
        {"mask or", [](ValueArray* const*, ValueArrayMask* const* m) { OrValueMask(m[1], m[0]); }, 4, 3},
        {"mask and", [](ValueArray* const*, ValueArrayMask* const* m) { AndValueMask(m[1], m[0]); }, 4, 3},
    };
    // Slot k's values: every element different, rotations of both hemispheres, flags of both kinds.
    auto fill = [](ValueArray* array, int k) {
        for (uint32_t i = 0; i < 2; ++i)
        {
            // Gives 1 and 1.5 for slot 0, 2 and 2.5 for slot 1, 3 and 3.5 for slot 2, so a value
            // read from the wrong place cannot match by chance.
            const float a = float(k + 1) + 0.5f * float(i), sign = (k + i) % 2 ? -1.0f : 1.0f;
            array->m_PositionValues[i] = float4(a, -2.0f * a, 0.25f * a, 0.0f);
            array->m_QuaternionValues[i] = Normalized(float4(0.1f * a, -0.2f, 0.05f * a, 0.8f)) * sign;
            array->m_ScaleValues[i] = float4(1.0f + 0.1f * a, 2.0f - 0.2f * a, a, 1.0f);
            array->m_FloatValues[i] = -3.0f * a;
            array->m_IntValues[i] = 10 * k + int32_t(i);
            array->m_BoolValues[i] = (k + i) % 2 == 0;
        }
    };
    // Ten characters, since masks hold no bool flags.
    const char* const kFlags[] = {"1011010110", "1101101001"};
    // Fills each slot from its own number, except the output's, which gets the input's values.
    // Both runs therefore start from equal values, and only the sharing of storage differs.
    auto build = [&](ValueArray** arrays, ValueArrayMask** masks, int output, int input) {
        for (int k = 0; k < kArrays; ++k)
            fill(arrays[k] = Array(constant), k == output ? input : k);
        for (int k = kArrays; k < kSlots; ++k)
            SetFlags(masks[k - kArrays] = Mask(constant, false), kFlags[(k == output ? input : k) - kArrays]);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ValueArray* separate[kArrays];
        ValueArrayMask* separateMasks[kSlots - kArrays];
        build(separate, separateMasks, c.output, c.input);
        c.call(separate, separateMasks);

        ValueArray* aliased[kArrays];
        ValueArrayMask* aliasedMasks[kSlots - kArrays];
        build(aliased, aliasedMasks, c.output, c.input);
        // Redirects the pointer; the array built for that slot goes unused but is still owned by
        // the fixture.
        if (c.output < kArrays)
            aliased[c.output] = aliased[c.input];
        else
            aliasedMasks[c.output - kArrays] = aliasedMasks[c.input - kArrays];
        c.call(aliased, aliasedMasks);

        // The output, and every other slot, as apart; only the input itself is what the output became.
        for (int k = 0; k < kSlots; ++k)
        {
            // In the aliased run this slot was overwritten as the output, while in the separate
            // run it kept its values, so the two rightly differ. The output's slot points to the
            // same record and is compared when k reaches it.
            if (k == c.input)
                continue;
            if (k < kArrays)
                EXPECT_TRUE(SameValues(separate[k], aliased[k])) << "slot " << k;
            else
                EXPECT_EQ(Flags(separateMasks[k - kArrays]), Flags(aliasedMasks[k - kArrays])) << "slot " << k;
        }
    }
}

TEST_F(ValueArrayTest, CreateGivesBackWhatItTookWhenRefused)
{
    // One entry for each group, because an empty group has a null link and would leave an
    // allocation untested.
    const ValueArrayConstant* constant = Constant({kValueFloat, kValueBool, kValuePosition, kValueQuaternion, kValueScale, kValueInt});
    const struct
    {
        const char* name;
        // The record itself plus one block per group: a constant has its entries (2), an array six
        // groups (7), and a mask five, without bools (6).
        size_t requests; // allocations of a successful create
        // Destroy is called whether or not the create succeeded, so it also has to accept null.
        std::function<bool()> create; // creates and destroys; false when refused
    } cases[] = {
        {"constant", 2, [&] {
             ValueArrayConstant* made = CreateValueArrayConstant(kValueFloat, 4, m_Allocator);
             DestroyValueArrayConstant(made, m_Allocator);
             return made != nullptr;
         }},
        {"constant copy", 2, [&] {
             ValueArrayConstant* made = CreateValueArrayConstantCopy(constant, 3, m_Allocator);
             DestroyValueArrayConstant(made, m_Allocator);
             return made != nullptr;
         }},
        {"array", 7, [&] {
             ValueArray* made = CreateValueArray(constant, m_Allocator);
             DestroyValueArray(made, m_Allocator);
             return made != nullptr;
         }},
        {"mask", 6, [&] {
             ValueArrayMask* made = CreateValueArrayMask(constant, m_Allocator);
             DestroyValueArrayMask(made, m_Allocator);
             return made != nullptr;
         }},
    };
    // The constant above is already live, so the baseline is this count and not zero.
    const size_t live = m_Allocator.LiveCount();
    for (const auto& c : cases)
    {
        // The last pass refuses a request number the create should never reach, so it must
        // succeed. That pins the count from both sides: one more allocation fails the last pass,
        // and one fewer lets an earlier pass succeed.
        for (size_t refused = 0; refused <= c.requests; ++refused)
        {
            // Also restarts the numbering, which is why it is repeated before each create.
            m_Allocator.RefuseRequest(refused);
            EXPECT_EQ(refused == c.requests, c.create()) << c.name << " refusing request " << refused;
            // After a refusal part way through, the blocks already taken must have been given
            // back.
            EXPECT_EQ(live, m_Allocator.LiveCount()) << c.name << " refusing request " << refused;
        }
    }
    // Leaves the allocator refusing nothing.
    m_Allocator.RefuseRequest(SIZE_MAX);
}
