// The value layout a controller builds over its clips: which bindings get which slots in which order,
// which transforms are set apart as constant, per clip the curve that feeds each value, per layer the
// values it writes, and clips whose curves the tables cannot address.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/Keywords.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"
#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
using kinetra::CRC32;
using kinetra::animation::AnimationSet;
using QuarnEngine::Animation::AnimationSetBindings;
using QuarnEngine::Animation::TransformBinding;

// With the defaults this describes a plain float curve: no custom type, no script, not a
// reference. Tests spell out only the fields that matter to them, and a pptr of 1 turns the same
// binding into a reference curve.
GenericBinding Binding(uint16_t classID, uint32_t path, uint32_t attribute, uint8_t customType = 0, int script = 0, uint8_t pptr = 0)
{
    GenericBinding binding;
    binding.classID = classID;
    binding.path = path;
    binding.attribute = attribute;
    binding.customType = customType;
    binding.script = PPtr<Object>(script);
    binding.isPPtrCurve = pptr;
    return binding;
}

// A single key gives the same value at every time, which is what makes a curve count as held in
// the tests below.
AnimationCurve Held(float value)
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, value));
    return curve;
}

// The line lasts one second, so its slope is simply the difference of the values: from 2 to 3 both
// facing tangents are 1 and the curve is a straight ramp. Equal end values would give a flat
// curve, so callers pass different ones.
AnimationCurve Moving(float from, float to)
{
    AnimationCurve curve;
    Keyframe first(0.0f, from), last(1.0f, to);
    first.outSlope = last.inSlope = to - from;
    curve.AddKey(first);
    curve.AddKey(last);
    return curve;
}

// How a binding's curves are fed: one held value per curve, or moving streamed or dense curves.
enum Feed
{
    kHeld,
    kStreamed,
    kDense,
};

// Builds as many curves as the binding needs: 3 for a position or scale, 4 for a rotation, 1 for
// anything that is not a transform. Streamed and dense feeds use the same moving curves, and only
// the dense flag separates them. The muscle slot goes to the first curve alone, so a scale with
// slot 7 has curves marked 7, -1, -1.
ClipBuilder::Binding Fed(const GenericBinding& binding, Feed feed, std::vector<float> values = {}, int32_t muscleSlot = -1)
{
    ClipBuilder::Binding source;
    source.binding = binding;
    source.dense = feed == kDense;
    const int count = binding.classID == ClassID_Transform ? QuarnEngine::Animation::GetCurveCountForBindingType(binding.attribute) : 1;
    // Pads missing values with zeros and drops surplus ones, so the loop can index every component
    // even when the caller passes no values.
    values.resize(size_t(count), 0.0f);
    for (int c = 0; c < count; ++c)
        source.curves.push_back({feed == kHeld ? Held(values[c]) : Moving(values[c], values[c] + 1.0f), c == 0 ? muscleSlot : -1});
    return source;
}

// Transform bindings carry the hash of the path, and attributes 1, 2 and 3 select position,
// rotation and scale. Expected orders must therefore compare hashes, not path strings.
GenericBinding Position(const char* path) { return Binding(ClassID_Transform, CRC32(path), 1); }
GenericBinding Rotation(const char* path) { return Binding(ClassID_Transform, CRC32(path), 2); }
GenericBinding Scale(const char* path) { return Binding(ClassID_Transform, CRC32(path), 3); }
// Custom type 8 on the Animator class is what marks a muscle; the same class and attribute without
// it is an ordinary float, as the parameter curves below are.
GenericBinding Muscle(uint32_t attribute) { return Binding(ClassID_Animator, 0, attribute, 8); }

// Keeps the slot order, so comparing the result checks the sorting and the split between animated
// and constant transforms as well as the contents.
std::vector<std::pair<uint32_t, uint32_t> > Transforms(const AnimationSetBindings& bindings)
{
    std::vector<std::pair<uint32_t, uint32_t> > transforms;
    for (uint32_t t = 0; t < bindings.transformBindingCount; ++t)
        transforms.emplace_back(bindings.transformBindings[t].path, bindings.transformBindings[t].attribute);
    return transforms;
}

// When there are no constants the array is null and the count 0, and the empty range then yields
// an empty vector.
std::vector<float> ConstantValues(const AnimationSetBindings& bindings)
{
    return std::vector<float>(bindings.constantValues, bindings.constantValues + bindings.constantValueCount);
}

// A null table becomes an empty vector, so an absent table shows up as a failed comparison with
// the expected entries instead of a crash.
std::vector<int16_t> Table(const int16_t* table, uint32_t count)
{
    return table != nullptr ? std::vector<int16_t>(table, table + count) : std::vector<int16_t>();
}

class AnimationSetBindingsTest : public AnimationClipTest
{
protected:
    // Releases in reverse order of creation. The bindings were built from the controller in the
    // arena and their clip records point into the clips, so they go first, then the arena, then
    // whatever the base fixture holds.
    void TearDown() override
    {
        for (AnimationSetBindings* bindings : m_Bindings)
            QuarnEngine::Animation::DestroyAnimationSetBindings(bindings, m_BindingAllocator);
        m_ControllerArena.Reset();
        AnimationClipTest::TearDown();
    }

    // Curves are numbered in the order of the list, each binding taking the next free run: a
    // position followed by a float occupies curves 0-2 and 3. The curve indices expected by the
    // tests depend on this order.
    PPtr<AnimationClip> ClipOf(const std::vector<ClipBuilder::Binding>& bindings, const char* name = "Clip")
    {
        AnimationClip& clip = NewClip(name);
        EXPECT_TRUE(ClipBuilder::BuildInto(clip, bindings, ClipBuilder::Settings()));
        return PPtr<AnimationClip>(&clip);
    }

    // One state machine with one state playing nothing; the layers and parameters as given.
    const kinetra::animation::ControllerConstant* Controller(std::vector<ControllerBuilder::Layer> layers = {ControllerBuilder::Layer()},
                                                              std::vector<ControllerBuilder::Parameter> parameters = {})
    {
        ControllerBuilder::Controller description;
        description.stateMachines.resize(1);
        description.stateMachines[0].name = "Base";
        description.stateMachines[0].states.resize(1);
        description.stateMachines[0].states[0].name = "Idle";
        description.layers = std::move(layers);
        description.parameters = std::move(parameters);
        // The constant lives in the arena, so the returned pointer is valid only until TearDown
        // resets it. Tests must not keep it longer.
        const ControllerBuilder::BuiltController built = ControllerBuilder::Build(description, m_ControllerArena);
        // A non-fatal check, because the ASSERT macros return without a value and cannot be used
        // in a function that returns one.
        EXPECT_NE(built.constant, nullptr);
        return built.constant;
    }

    // Registers the result for TearDown, so the pointer handed to a test is borrowed and must not
    // be destroyed there. A null result is passed on but not recorded, which leaves the null check
    // to the test.
    AnimationSetBindings* Bind(const kinetra::animation::ControllerConstant* controller, const std::vector<PPtr<AnimationClip> >& clips)
    {
        AnimationSetBindings* bindings = QuarnEngine::Animation::CreateAnimationSetBindings(controller, clips, m_BindingAllocator);
        if (bindings != nullptr)
            m_Bindings.push_back(bindings);
        return bindings;
    }

    kinetra::memory::ChainedAllocator m_ControllerArena{4096};
    kinetra::memory::KinetraAllocator m_BindingAllocator{kMemAnimation};
    // Owns what Bind created; each entry must be destroyed with the same allocator that built it.
    std::vector<AnimationSetBindings*> m_Bindings;
};
} // namespace

TEST(AnimationSetBindingRules, CurveCountsAndMuscleBindings)
{
    EXPECT_EQ(QuarnEngine::Animation::GetCurveCountForBindingType(1), 3);
    EXPECT_EQ(QuarnEngine::Animation::GetCurveCountForBindingType(2), 4);
    EXPECT_EQ(QuarnEngine::Animation::GetCurveCountForBindingType(3), 3);
    // Any attribute outside 1 to 3 falls back to one curve, including 0, the first value past the
    // range and the largest one.
    for (uint32_t other : {0u, 4u, 0xffffffffu})
        EXPECT_EQ(QuarnEngine::Animation::GetCurveCountForBindingType(other), 1) << other;
    // Both conditions are needed: the second line has the Animator class without custom type 8,
    // the third has custom type 8 on another class.
    EXPECT_TRUE(IsMuscleBinding(Muscle(7)));
    EXPECT_FALSE(IsMuscleBinding(Binding(ClassID_Animator, 0, 7)));
    EXPECT_FALSE(IsMuscleBinding(Binding(114, 0, 7, 8)));
}

// Two clips feed the same transform properties: a property both hold at the same constant bits is set
// apart after every animated transform, with its values; anything else about it makes it animated.
TEST_F(AnimationSetBindingsTest, TransformsHeldAtOneValueByEveryClipAreConstant)
{
    // An empty second list means the controller has a single clip. The animated count splits the
    // expected transforms: those before it are animated, the rest constant, and constants lists
    // the values of the latter one after another.
    struct Case
    {
        const char* name;
        std::vector<ClipBuilder::Binding> first, second;
        std::vector<std::pair<uint32_t, uint32_t> > transforms;
        uint32_t animated;
        std::vector<float> constants;
    };
    const uint32_t hips = CRC32("Hips"), spine = CRC32("Hips/Spine");
    // In the first case position sorts before rotation by attribute, yet the spine's rotation
    // comes first because the hips' position is constant: one animated transform, then one
    // constant with 1, 2, 3. A single differing component, 2 against 3, makes the whole scale
    // animated. 0 and -0 compare equal as floats but differ in the sign bit, so they count as
    // different. With one clip, being held there is enough.
    const Case cases[] = {
        {"same position in both, after an animated rotation",
         {Fed(Position("Hips"), kHeld, {1, 2, 3}), Fed(Rotation("Hips/Spine"), kStreamed)},
         {Fed(Position("Hips"), kHeld, {1, 2, 3})},
         {{spine, 2}, {hips, 1}},
         1,
         {1, 2, 3}},
        {"same rotation in both: four values", {Fed(Rotation("Hips"), kHeld, {0, 0.5f, 0, 0.75f})},
         {Fed(Rotation("Hips"), kHeld, {0, 0.5f, 0, 0.75f})}, {{hips, 2}}, 0, {0, 0.5f, 0, 0.75f}},
        {"same scale in both", {Fed(Scale("Hips"), kHeld, {2, 2, 2})}, {Fed(Scale("Hips"), kHeld, {2, 2, 2})}, {{hips, 3}}, 0, {2, 2, 2}},
        {"different constants", {Fed(Scale("Hips"), kHeld, {2, 2, 2})}, {Fed(Scale("Hips"), kHeld, {2, 2, 3})}, {{hips, 3}}, 1, {}},
        {"0 and -0 differ in their bits", {Fed(Position("Hips"), kHeld, {0, 0, 0})}, {Fed(Position("Hips"), kHeld, {0, -0.0f, 0})},
         {{hips, 1}}, 1, {}},
        {"constant in one, streamed in the other", {Fed(Scale("Hips"), kHeld, {1, 1, 1})}, {Fed(Scale("Hips"), kStreamed, {1, 1, 1})},
         {{hips, 3}}, 1, {}},
        {"constant in one, dense in the other", {Fed(Position("Hips"), kHeld)}, {Fed(Position("Hips"), kDense)}, {{hips, 1}}, 1, {}},
        {"one clip only, held", {Fed(Position("Hips"), kHeld, {4, 5, 6})}, {}, {{hips, 1}}, 0, {4, 5, 6}},
    };
    const kinetra::animation::ControllerConstant* controller = Controller();
    for (const Case& test : cases)
    {
        std::vector<PPtr<AnimationClip> > clips = {ClipOf(test.first)};
        if (!test.second.empty())
            clips.push_back(ClipOf(test.second));
        const AnimationSetBindings* bindings = Bind(controller, clips);
        // Fatal, since the checks that follow dereference the bindings.
        ASSERT_NE(bindings, nullptr) << test.name;
        EXPECT_EQ(Transforms(*bindings), test.transforms) << test.name;
        EXPECT_EQ(bindings->animatedTransformCount, test.animated) << test.name;
        EXPECT_EQ(ConstantValues(*bindings), test.constants) << test.name;
        // Every transform has its slot, constant or not.
        EXPECT_EQ(bindings->animationSet->m_DynamicValueConstant->m_Count, test.transforms.size()) << test.name;
    }
}

// The slots follow one order whatever the clips' own order: transforms by attribute then path; the
// rest by class, reference curves apart, custom type, path, script (signed), attribute. Bindings that
// no comparison tells apart share a slot.
TEST_F(AnimationSetBindingsTest, BindingOrder)
{
    // The lower script has the higher attribute, so it can only come first if the script is
    // compared before the attribute. Read as unsigned, -5 would be a huge number and sort last,
    // which is how the test pins the signed comparison.
    const GenericBinding scriptLow = Binding(114, 0, 1, 0, -5), scriptHigh = Binding(114, 0, 0, 0, 7);
    // The customised binding has the lowest path of its class but must come last, so custom type
    // outranks path. The far path has attribute 1 and must still follow the near one with
    // attribute 2, so path outranks attribute.
    const GenericBinding customised = Binding(23, 1, 1, 21), farPath = Binding(23, 9, 1), nearFirst = Binding(23, 3, 1), nearSecond = Binding(23, 3, 2);
    // Class 1 with nearly the largest path has to come first of all, which shows that class is
    // compared before path.
    const GenericBinding low = Binding(1, 0xfffffff0u, 1);
    // The second reference matches scriptHigh in everything but the reference flag; the two must
    // not share a slot and land in different arrays.
    const GenericBinding reference = Binding(23, 0, 1, 0, 0, 1), scriptReference = Binding(114, 0, 0, 0, 7, 1);
    // The bindings are listed out of order and split over two clips, so neither list order nor
    // clip order can produce the expected result by accident.
    const PPtr<AnimationClip> first = ClipOf({Fed(Scale("A"), kStreamed), Fed(scriptHigh, kStreamed), Fed(Position("B"), kStreamed),
                                              Fed(customised, kStreamed), Fed(scriptReference, kStreamed), Fed(scriptLow, kStreamed),
                                              Fed(nearSecond, kStreamed), Fed(Rotation("A"), kStreamed), Fed(farPath, kStreamed)});
    // The same transforms again (one with a script, which transforms ignore), and the rest.
    GenericBinding positionWithScript = Position("A");
    positionWithScript.script = PPtr<Object>(3);
    // Position B occurs in both clips and takes one slot, so the five transform bindings of the
    // two clips end up as four.
    const PPtr<AnimationClip> second = ClipOf({Fed(positionWithScript, kStreamed), Fed(Position("B"), kStreamed), Fed(reference, kStreamed),
                                               Fed(nearFirst, kStreamed), Fed(low, kStreamed)});
    const AnimationSetBindings* bindings = Bind(Controller(), {first, second});
    ASSERT_NE(bindings, nullptr);

    const uint32_t a = CRC32("A"), b = CRC32("B");
    const std::pair<uint32_t, uint32_t> positionA{a, 1}, positionB{b, 1};
    std::vector<std::pair<uint32_t, uint32_t> > positions = {positionA, positionB};
    // Paths sort by their hash, so which of the two positions comes first is worked out here and
    // not assumed from the names.
    if (b < a)
        std::swap(positions[0], positions[1]);
    EXPECT_THAT(Transforms(*bindings), ::testing::ElementsAre(positions[0], positions[1], std::make_pair(a, 2u), std::make_pair(a, 3u)));

    std::vector<std::tuple<uint16_t, uint32_t, uint32_t, uint8_t, int> > floats;
    for (uint32_t i = 0; i < bindings->genericBindingCount; ++i)
    {
        const GenericBinding& binding = bindings->genericBindings[i];
        floats.emplace_back(binding.classID, binding.path, binding.attribute, binding.customType, binding.script.GetInstanceID());
    }
    using Key = std::tuple<uint16_t, uint32_t, uint32_t, uint8_t, int>;
    // The tuple holds path and attribute before custom type and script, unlike the sort order, so
    // it serves for equality only. The expected list, not the tuple, states the order.
    EXPECT_THAT(floats, ::testing::ElementsAre(Key(1, 0xfffffff0u, 1, 0, 0), Key(23, 3, 1, 0, 0), Key(23, 3, 2, 0, 0), Key(23, 9, 1, 0, 0),
                                               Key(23, 1, 1, 21, 0), Key(114, 0, 1, 0, -5), Key(114, 0, 0, 0, 7)));
    // The class 114 reference is in the first clip and the class 23 one in the second, yet class
    // decides which slot each gets.
    ASSERT_EQ(bindings->pptrBindingCount, 2u);
    EXPECT_EQ(bindings->pptrBindings[0].classID, 23);
    EXPECT_EQ(bindings->pptrBindings[1].classID, 114);
}

// A controller of two layers, the second masked to "Hips/Spine" (and "Hips" at weight 0), over a clip
// played at two positions and a second clip: the value layout, each clip's curve tables, the layer
// masks, the parameter and gravity slots.
TEST_F(AnimationSetBindingsTest, LayoutOfAControllersClips)
{
    const uint32_t hips = CRC32("Hips"), spine = CRC32("Hips/Spine");
    // The attribute is the hash of the parameter's name, which is how the curve finds its
    // controller parameter further down.
    const GenericBinding speed = Binding(ClassID_Animator, 0, CRC32("Speed"));
    const GenericBinding gravity = Binding(ClassID_Animator, 0, kinetra::CRCKey(kinetra::eGravityWeight));
    const GenericBinding colour = Binding(23, hips, 77);
    // The two references differ only in their path, so they share an id in the layout and are told
    // apart by their index.
    const GenericBinding spineSprite = Binding(212, spine, 5, 23, 0, 1), hipsSprite = Binding(212, hips, 5, 23, 0, 1);
    // Curves: 0-2 spine position, 3 muscle (slot 42), 4 speed, 5 sprite of the spine, 6-8 hips position
    // (dense), 9 sprite of the hips, 10 colour, 11-13 hips scale (held).
    const PPtr<AnimationClip> walk =
        ClipOf({Fed(Position("Hips/Spine"), kStreamed), Fed(Muscle(1), kStreamed, {}, 42), Fed(speed, kStreamed), Fed(spineSprite, kStreamed),
                Fed(Position("Hips"), kDense), Fed(hipsSprite, kHeld), Fed(colour, kHeld), Fed(Scale("Hips"), kHeld, {1, 1, 1})},
               "Walk");
    AnimationClip& walkClip = *walk;
    // Gives this clip a non-empty mapping; the other clip keeps none and so covers the null case.
    // It must happen before Bind, because the record points straight into this vector's storage
    // and a later push could move it.
    walkClip.GetBindingConstant().pptrCurveMapping.push_back(PPtr<Object>(41));
    // Curves: 0 gravity, 1-3 hips scale (held, the same).
    const PPtr<AnimationClip> fall = ClipOf({Fed(gravity, kStreamed), Fed(Scale("Hips"), kHeld, {1, 1, 1})}, "Fall");

    ControllerBuilder::Layer base, masked;
    masked.skeletonMask = {{"Hips/Spine", 1.0f}, {"Hips", 0.0f}};
    const kinetra::animation::ControllerConstant* controller =
        Controller({base, masked}, {{"Lives", kinetra::kValueInt, 0, 3, false}, {"Speed", kinetra::kValueFloat, 0, 0, false}});
    // The same clip is listed at positions 0 and 2 to check that records follow the list and are
    // not merged by clip.
    const AnimationSetBindings* bindings = Bind(controller, {walk, fall, walk});
    ASSERT_NE(bindings, nullptr);
    const AnimationSet& set = *bindings->animationSet;

    // Bindings: floats by attribute within class 95, then class 23; the muscle has no slot.
    const bool speedFirst = CRC32("Speed") < kinetra::CRCKey(kinetra::eGravityWeight);
    // The colour, of class 23, takes slot 0. The other two share class and path, so their
    // attribute hashes decide who gets slot 1 and who slot 2.
    const uint32_t speedSlot = speedFirst ? 1 : 2, gravitySlot = speedFirst ? 2 : 1;
    ASSERT_EQ(bindings->genericBindingCount, 3u);
    EXPECT_EQ(bindings->genericBindings[0].classID, 23);
    EXPECT_EQ(bindings->genericBindings[speedSlot].attribute, CRC32("Speed"));
    ASSERT_EQ(bindings->pptrBindingCount, 2u);
    const uint32_t spineSpriteSlot = spine < hips ? 0 : 1;
    EXPECT_EQ(bindings->pptrBindings[spineSpriteSlot].path, spine);
    std::vector<std::pair<uint32_t, uint32_t> > positions = {{spine, 1}, {hips, 1}};
    if (hips < spine)
        std::swap(positions[0], positions[1]);
    EXPECT_THAT(Transforms(*bindings), ::testing::ElementsAre(positions[0], positions[1], std::make_pair(hips, 3u)));
    EXPECT_EQ(bindings->animatedTransformCount, 2u);
    EXPECT_EQ(ConstantValues(*bindings), std::vector<float>({1, 1, 1}));

    // The layout: floats, references (ids: attributes), transforms (ids: paths, per-type slots).
    const kinetra::ValueArrayConstant& layout = *set.m_DynamicValueConstant;
    // Three floats, two references, two positions and one scale. The index in each entry restarts
    // at 0 for each type, so the scale in place 7 has index 0.
    ASSERT_EQ(layout.m_Count, 8u);
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t> > entries;
    for (uint32_t v = 0; v < layout.m_Count; ++v)
        entries.emplace_back(layout.m_ValueArray[v].m_ID, uint32_t(layout.m_ValueArray[v].m_Type), layout.m_ValueArray[v].m_Index);
    using Entry = std::tuple<uint32_t, uint32_t, uint32_t>;
    EXPECT_EQ(entries[0], Entry(77, kinetra::kValueFloat, 0));
    EXPECT_EQ(entries[speedSlot], Entry(CRC32("Speed"), kinetra::kValueFloat, speedSlot));
    EXPECT_EQ(entries[3], Entry(5, kinetra::kValueInt, 0));
    EXPECT_EQ(entries[4], Entry(5, kinetra::kValueInt, 1));
    EXPECT_EQ(entries[5], Entry(positions[0].first, kinetra::kValuePosition, 0));
    EXPECT_EQ(entries[6], Entry(positions[1].first, kinetra::kValuePosition, 1));
    EXPECT_EQ(entries[7], Entry(hips, kinetra::kValueScale, 0));

    // One record per list entry; the clip played twice gets the same tables at both positions.
    ASSERT_EQ(set.m_ClipRecordCount, 3u);
    // The remap table is the clip's reference mapping read as 32-bit integers, hence four bytes
    // per step.
    EXPECT_EQ(set.m_IntegerRemapByteStride, 4);
    for (uint32_t record : {0u, 2u})
    {
        const kinetra::animation::AnimationSetClip& clip = set.m_ClipRecords[record];
        EXPECT_EQ(clip.m_ControllerClipIndex, int32_t(record));
        EXPECT_EQ(clip.m_MuscleConstant, walkClip.GetRuntimeAsset());
        EXPECT_EQ(clip.m_Bindings.m_IntegerRemapTable, reinterpret_cast<const int32_t*>(walkClip.GetBindingConstant().pptrCurveMapping.data()));
        // A table entry is the first curve of the binding in that slot, and -1 means the clip has
        // no curve for it. Here the colour starts at curve 10 and the speed at 4, while the
        // gravity slot stays -1.
        std::vector<int16_t> floats(3, -1);
        floats[0] = 10;
        floats[speedSlot] = 4;
        EXPECT_EQ(Table(clip.m_Bindings.m_FloatCurves, 3), floats);
        EXPECT_EQ(Table(clip.m_Bindings.m_IntCurves, 2), spineSpriteSlot == 0 ? std::vector<int16_t>({5, 9}) : std::vector<int16_t>({9, 5}));
        EXPECT_EQ(Table(clip.m_Bindings.m_PositionCurves, 2), positions[0].first == spine ? std::vector<int16_t>({0, 6}) : std::vector<int16_t>({6, 0}));
        EXPECT_EQ(Table(clip.m_Bindings.m_ScaleCurves, 1), std::vector<int16_t>({11}));
        // No clip has a rotation, so the layout has no such slots and there is no table at all.
        EXPECT_EQ(clip.m_Bindings.m_QuaternionCurves, nullptr);
        // The held scale at the end needs no sampling; the held reference and colour do.
        EXPECT_EQ(clip.m_BoundCurveCount, 11u);
    }
    const kinetra::animation::AnimationSetClip& falling = set.m_ClipRecords[1];
    std::vector<int16_t> fallFloats(3, -1);
    fallFloats[gravitySlot] = 0;
    EXPECT_EQ(Table(falling.m_Bindings.m_FloatCurves, 3), fallFloats);
    // The layout has reference slots because of the other clip, so this one still gets a table,
    // filled with -1, and not a null pointer.
    EXPECT_EQ(Table(falling.m_Bindings.m_IntCurves, 2), std::vector<int16_t>({-1, -1}));
    EXPECT_EQ(Table(falling.m_Bindings.m_ScaleCurves, 1), std::vector<int16_t>({1}));
    EXPECT_EQ(falling.m_Bindings.m_IntegerRemapTable, nullptr);
    // Gravity sits at curve 0 and the held scale behind it, so one curve is enough.
    EXPECT_EQ(falling.m_BoundCurveCount, 1u);

    // Masks: the first layer writes everything; the masked one every float, and the positions and
    // references of the spine only (the hips weigh 0).
    ASSERT_EQ(set.m_ControllerLayerCount, 2u);
    const kinetra::ValueArrayMask& all = *set.m_LayerValueMasks[0];
    const kinetra::ValueArrayMask& spineOnly = *set.m_LayerValueMasks[1];
    EXPECT_THAT(std::vector<bool>(all.m_FloatValues.Get(), all.m_FloatValues.Get() + 3), ::testing::Each(true));
    EXPECT_THAT(std::vector<bool>(all.m_IntValues.Get(), all.m_IntValues.Get() + 2), ::testing::Each(true));
    EXPECT_THAT(std::vector<bool>(all.m_PositionValues.Get(), all.m_PositionValues.Get() + 2), ::testing::Each(true));
    EXPECT_TRUE(all.m_ScaleValues[0]);
    // The colour is bound to the hips, which weigh 0 in this layer, and is written all the same:
    // the skeleton mask does not reach floats. References and transforms do follow it.
    EXPECT_THAT(std::vector<bool>(spineOnly.m_FloatValues.Get(), spineOnly.m_FloatValues.Get() + 3), ::testing::Each(true));
    EXPECT_TRUE(spineOnly.m_IntValues[spineSpriteSlot]);
    // With two slots, one minus the spine's slot is the slot of the hips.
    EXPECT_FALSE(spineOnly.m_IntValues[1 - spineSpriteSlot]);
    EXPECT_EQ(spineOnly.m_PositionValues[0], positions[0].first == spine);
    EXPECT_EQ(spineOnly.m_PositionValues[1], positions[1].first == spine);
    EXPECT_FALSE(spineOnly.m_ScaleValues[0]);

    // "Speed" is parameter 1; "Lives" has no curve. The gravity weight has its float slot.
    ASSERT_EQ(set.m_ControllerValueCount, 2u);
    EXPECT_EQ(set.m_ControllerToDynamicIndex[0], -1);
    // Floats open the layout, so a float's slot is also its index among all values and needs no
    // offset.
    EXPECT_EQ(set.m_ControllerToDynamicIndex[1], int32_t(speedSlot));
    EXPECT_EQ(set.m_GravityValueIndex, int32_t(gravitySlot));
    EXPECT_EQ(set.m_BlendStateCapacity, 2u);
}

// The used curve count: up to the last animated binding, or past the largest muscle slot's curve.
TEST_F(AnimationSetBindingsTest, BoundCurveCount)
{
    struct Case
    {
        const char* name;
        std::vector<ClipBuilder::Binding> bindings;
        uint32_t bound;
    };
    // In the second case the position takes curves 0-2 and the scale starts at 3, so the muscle
    // slot there needs 3 + 1 = 4 curves even though both transforms are constant. In the third the
    // float follows the position at curve 3, again 4. In the fourth the muscle is curve 0 and the
    // held position behind it adds nothing.
    const Case cases[] = {
        {"held transforms only", {Fed(Position("A"), kHeld), Fed(Scale("A"), kHeld)}, 0},
        {"held transforms, a muscle slot on curve 3", {Fed(Position("A"), kHeld), Fed(Scale("A"), kHeld, {}, 7)}, 4},
        {"a held float is animated", {Fed(Position("A"), kHeld), Fed(Binding(23, 0, 1), kHeld)}, 4},
        {"a held muscle is animated", {Fed(Muscle(3), kHeld, {}, 50), Fed(Position("A"), kHeld)}, 1},
        {"no bindings", {}, 0},
    };
    const kinetra::animation::ControllerConstant* controller = Controller();
    for (const Case& test : cases)
    {
        // With a single clip, a held transform is constant by itself, so the expected counts
        // depend on this clip alone.
        const AnimationSetBindings* bindings = Bind(controller, {ClipOf(test.bindings)});
        ASSERT_NE(bindings, nullptr) << test.name;
        EXPECT_EQ(bindings->animationSet->m_ClipRecords[0].m_BoundCurveCount, test.bound) << test.name;
    }
}

// No clips, a clip that does not resolve and one without a muscle clip: records without constants,
// empty arrays, an empty layout, one empty mask per layer, no gravity slot.
TEST_F(AnimationSetBindingsTest, EmptyAndMissingClips)
{
    const kinetra::animation::ControllerConstant* controller = Controller({ControllerBuilder::Layer(), ControllerBuilder::Layer()});
    // Without a controller there is nothing to lay out and the result is null, whereas an empty
    // clip list still yields a complete, empty object.
    EXPECT_EQ(QuarnEngine::Animation::CreateAnimationSetBindings(nullptr, {}, m_BindingAllocator), nullptr);
    AnimationClip& legacy = NewClip("Legacy");
    // The second list pairs an id that belongs to no object with a clip that exists but was never
    // built.
    const std::vector<std::vector<PPtr<AnimationClip> > > lists = {{}, {PPtr<AnimationClip>(123456), PPtr<AnimationClip>(&legacy)}};
    for (const std::vector<PPtr<AnimationClip> >& clips : lists)
    {
        const AnimationSetBindings* bindings = Bind(controller, clips);
        ASSERT_NE(bindings, nullptr);
        EXPECT_EQ(bindings->genericBindings, nullptr);
        EXPECT_EQ(bindings->pptrBindings, nullptr);
        EXPECT_EQ(bindings->transformBindings, nullptr);
        EXPECT_EQ(bindings->constantValues, nullptr);
        EXPECT_EQ(bindings->genericBindingCount + bindings->pptrBindingCount + bindings->transformBindingCount + bindings->constantValueCount, 0u);
        const AnimationSet& set = *bindings->animationSet;
        // Clips that supply nothing keep their record, so the position in the list and the record
        // index stay the same number.
        ASSERT_EQ(set.m_ClipRecordCount, clips.size());
        for (uint32_t i = 0; i < set.m_ClipRecordCount; ++i)
        {
            EXPECT_EQ(set.m_ClipRecords[i].m_MuscleConstant, nullptr);
            EXPECT_EQ(set.m_ClipRecords[i].m_ControllerClipIndex, int32_t(i));
            EXPECT_EQ(set.m_ClipRecords[i].m_Bindings.m_FloatCurves, nullptr);
        }
        // The layout and the masks exist even when empty, unlike the binding arrays, which are
        // null.
        ASSERT_NE(set.m_DynamicValueConstant, nullptr);
        EXPECT_EQ(set.m_DynamicValueConstant->m_Count, 0u);
        ASSERT_EQ(set.m_ControllerLayerCount, 2u);
        for (uint32_t l = 0; l < 2; ++l)
        {
            ASSERT_NE(set.m_LayerValueMasks[l], nullptr);
            EXPECT_EQ(set.m_LayerValueMasks[l]->m_FloatCount + set.m_LayerValueMasks[l]->m_PositionCount, 0u);
        }
        EXPECT_EQ(set.m_GravityValueIndex, -1);
        EXPECT_EQ(set.m_ControllerValueCount, 0u);
        EXPECT_EQ(set.m_ControllerToDynamicIndex, nullptr);
    }
}

// Curve indices are stored in 16 bits: a slot's first curve at 32767 is kept, at 32768 the clip is
// refused with an error and binds nothing. So is a clip whose bindings name more curves than it has.
TEST_F(AnimationSetBindingsTest, ClipsTheTablesCannotAddressBindNothing)
{
    // A null error means the clip is expected to bind; otherwise the text is the beginning of the
    // one message that must be logged.
    struct Case
    {
        const char* name;
        uint32_t leading; // held muscle curves before the float binding
        uint32_t extraBindings;
        const char* error;
    };
    // Each leading muscle takes one curve, so 32767 of them fill curves 0 to 32766 and put the
    // float at 32767, the largest signed 16-bit value. One more moves it to 32768. In the last
    // case two muscles and a float make 3 curves, and the binding added afterwards raises the
    // named total to 4.
    const Case cases[] = {
        {"float at curve 32767", 32767, 0, nullptr},
        {"float at curve 32768", 32768, 0, "Animation Clip Long: curve 32768 lies beyond the 32767 curves a controller can address"},
        {"bindings beyond the curves", 2, 1, "Animation Clip Long: its bindings name 4 curves but it holds 3"},
    };
    const kinetra::animation::ControllerConstant* controller = Controller();
    for (const Case& test : cases)
    {
        std::vector<ClipBuilder::Binding> sources;
        for (uint32_t i = 0; i < test.leading; ++i)
            sources.push_back(Fed(Muscle(i), kHeld));
        sources.push_back(Fed(Binding(23, 0, 1), kHeld));
        const PPtr<AnimationClip> clip = ClipOf(sources, "Long");
        // Added behind the builder's back, after the curves are laid down, so the clip gains a
        // binding without a curve.
        for (uint32_t i = 0; i < test.extraBindings; ++i)
            clip->GetBindingConstant().genericBindings.push_back(Binding(23, 0, 2));
        // Starts only after the clip is built, so the entries counted below come from binding it.
        LogCapture log;
        const AnimationSetBindings* bindings = Bind(controller, {clip});
        ASSERT_NE(bindings, nullptr) << test.name;
        const kinetra::animation::AnimationSetClip& record = bindings->animationSet->m_ClipRecords[0];
        if (test.error == nullptr)
        {
            EXPECT_EQ(log.EntryCount(), 0u) << test.name;
            // The thousands of muscles get no slot, which leaves the float as the only generic
            // binding.
            ASSERT_EQ(bindings->genericBindingCount, 1u) << test.name;
            EXPECT_EQ(record.m_Bindings.m_FloatCurves[0], 32767) << test.name;
            continue;
        }
        // Fatal, because the next line reads the first message.
        ASSERT_EQ(log.EntryCount(), 1u) << test.name;
        EXPECT_THAT(log.Messages()[0], ::testing::StartsWith(test.error)) << test.name;
        // The refused clip keeps its record but looks like a missing one: no constant, no tables
        // and no slot in the layout.
        EXPECT_EQ(record.m_MuscleConstant, nullptr) << test.name;
        EXPECT_EQ(record.m_Bindings.m_FloatCurves, nullptr) << test.name;
        EXPECT_EQ(bindings->genericBindingCount, 0u) << test.name;
    }
}
