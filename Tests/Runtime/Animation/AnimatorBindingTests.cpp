// One animator's bound curves over its hierarchy: building them from a controller's animation set
// bindings (transforms by path, fields through the binding cache, defaults read from the scene, the
// constant optimisation), watching their targets, and writing evaluated values back.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Runtime/Animation/AnimationSetBindings.h"
#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Animation/AvatarBinding.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/SceneBuilder.h"

using namespace QuarnEngine::Animation;

namespace
{
// A hand-made set of bindings: float bindings, then transform bindings (animated first), laid out as
// the animation set's value layout lays them out.
struct SetOfBindings
{
    // Finish hands out pointers into these vectors, so they must not grow or shrink after it has
    // run.
    std::vector<GenericBinding> floats;
    std::vector<TransformBinding> transforms;
    // How many of the leading transforms are animated. Those after them take their values from the
    // constants.
    uint32_t animated = 0;
    // The values of the constant transforms one after another in binding order, three floats for a
    // position.
    std::vector<float> constants;

    // Holds the layout and the values, so both live exactly as long as this set.
    kinetra::memory::ChainedAllocator arena{4096};
    kinetra::animation::AnimationSet set;
    AnimationSetBindings bindings{};
    kinetra::ValueArray* values = nullptr;

    // Call it once, after the lists are filled and before the bindings or the values are used.
    void Finish()
    {
        const uint32_t count = uint32_t(floats.size() + transforms.size());
        // Every entry starts out as a float. The second loop gives the transform entries their own
        // type and index.
        kinetra::ValueArrayConstant* layout = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, count, arena);
        // Positions, rotations and scales are counted apart because each kind has its own array.
        // Two positions followed by a rotation get the indices 0, 1 and 0.
        uint32_t perKind[3] = {0, 0, 0};
        for (size_t i = 0; i < floats.size(); ++i)
            layout->m_ValueArray[uint32_t(i)].m_ID = floats[i].attribute;
        for (size_t t = 0; t < transforms.size(); ++t)
        {
            kinetra::ValueConstant& entry = layout->m_ValueArray[uint32_t(floats.size() + t)];
            // The attribute must be 1 for a position, 2 for a rotation or 3 for a scale, since one
            // less than it picks the counter below.
            const uint32_t attribute = transforms[t].attribute;
            // A transform entry is identified by its path, while a float entry is identified by
            // its attribute.
            entry.m_ID = transforms[t].path;
            entry.m_Type = attribute == 1 ? kinetra::kValuePosition : attribute == 2 ? kinetra::kValueQuaternion : kinetra::kValueScale;
            entry.m_Index = perKind[attribute - 1]++;
        }
        set.m_DynamicValueConstant = layout;
        bindings.genericBindingCount = uint32_t(floats.size());
        bindings.genericBindings = floats.data();
        bindings.transformBindingCount = uint32_t(transforms.size());
        bindings.transformBindings = transforms.data();
        bindings.animatedTransformCount = animated;
        bindings.constantValueCount = uint32_t(constants.size());
        bindings.constantValues = constants.data();
        bindings.animationSet = &set;
        // Made last, because it follows the types and indices that the loops above have put into
        // the layout.
        values = kinetra::CreateValueArray(layout, arena);
    }
};

// The path arrives already hashed, the attribute as text that is hashed here. Both must use the
// same CRC32 as the code that looks them up, or the binding finds nothing.
GenericBinding FloatBinding(uint32_t path, const char* attribute, int classID)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = kinetra::CRC32(attribute);
    binding.classID = uint16_t(classID);
    return binding;
}

uint32_t Path(const char* path)
{
    return kinetra::CRC32(path);
}

class AnimatorBindingTest : public LegacyAnimationTest
{
protected:
    // "Rig" with bones "B0", "B1", "B2" below it, B2 under B1.
    Transform& NewRig()
    {
        Transform& rig = NewObject("Rig").GetComponentTransform();
        NewObject("B0", &rig);
        Transform& b1 = NewObject("B1", &rig).GetComponentTransform();
        NewObject("B2", &b1);
        return rig;
    }
    // Relies on the order in which NewRig makes the bones: B0 is child 0, B1 is child 1 and B2 is
    // the one child of B1. A name other than "B0" or "B2" gives B1.
    static Transform& Child(Transform& rig, const char* path)
    {
        Transform* t = &rig;
        if (std::string(path) == "B2")
            return t->GetChild(1).GetChild(0);
        return t->GetChild(std::string(path) == "B0" ? 0 : 1);
    }

    // The bindings made for an animator are allocated from this arena and must be given back to
    // the same one.
    kinetra::memory::ChainedAllocator m_Arena{4096};
};
} // namespace

// Eight write jobs on disjoint hierarchies store with pending bits only (the root skipped), then one
// notification round per root; the root's own binding goes only through the root write.
TEST_F(AnimatorBindingTest, TransformWriteBackInJobsThenOneNotificationPerRoot)
{
    SetOfBindings set;
    // In value order: the root's position, B0's position, B2's position, B1's rotation and B2's
    // scale. The three positions get indices 0 to 2, the rotation and the scale index 0 of their
    // own arrays.
    set.transforms = {{0, 1}, {Path("B0"), 1}, {Path("B1/B2"), 1}, {Path("B1"), 2}, {Path("B1/B2"), 3}};
    set.animated = 5;
    set.Finish();
    // The x values 1, 2 and 3 tell the root, B0 and B2 apart in the checks below.
    for (uint32_t i = 0; i < 3; ++i)
        set.values->m_PositionValues[i] = math::float4(float(i) + 1.0f, 2.0f, 3.0f, 0.0f);
    // Four times the squared length of a unit quaternion, so the w of 1 expected later can come
    // only from normalising.
    set.values->m_QuaternionValues[0] = math::float4(0.0f, 0.0f, 0.0f, 2.0f);
    set.values->m_ScaleValues[0] = math::float4(2.0f, 2.0f, 2.0f, 0.0f);

    std::vector<Transform*> rigs;
    std::vector<AnimatorGenericBindingConstant*> constants;
    for (int r = 0; r < 8; ++r)
    {
        rigs.push_back(&NewRig());
        // All eight rigs are bound from one set of bindings, yet each gets its own constant with
        // pointers to its own transforms.
        constants.push_back(CreateAnimatorGenericBindings(set.bindings, *rigs.back(), nullptr, nullptr, false, m_Arena));
        ASSERT_NE(constants.back(), nullptr);
        // Settle what making the objects left pending.
        rigs.back()->SendTransformChangedToModifiedTransforms();
    }
    const AnimatorGenericBindingConstant& first = *constants[0];
    EXPECT_EQ(first.transformCurveCount, 5u);
    // 11 is 1 + 2 + 8. B2, which gets a position and a scale, ends up with 1 and 8, and the
    // rotation on B1 adds the 2.
    EXPECT_EQ(first.changedMask, 11);
    EXPECT_FALSE(first.hasRectTransform);
    EXPECT_FALSE(first.usedCurvesOnly);
    // The root's position is the first of the position values; -1 says that no rotation is bound
    // to the root.
    EXPECT_EQ(first.rootPositionIndex, 0);
    EXPECT_EQ(first.rootRotationIndex, -1);
    EXPECT_TRUE(HasGenericRootTransformPropertyValues(first));

    std::vector<std::thread> jobs;
    // The loop variable is captured by value because it changes while the threads start. The rest
    // is captured by reference and must stay untouched until the joins: the jobs share the values
    // for reading, and each writes to its own rig.
    for (int r = 0; r < 8; ++r)
        jobs.emplace_back([&, r] { SetGenericTransformPropertyValues(*constants[size_t(r)], *set.values, rigs[size_t(r)]); });
    // All jobs have to end before the transforms are read or any notification is sent from this
    // thread.
    for (std::thread& job : jobs)
        job.join();
    for (int r = 0; r < 8; ++r)
    {
        Transform& rig = *rigs[size_t(r)];
        Transform& b2 = Child(rig, "B2");
        EXPECT_EQ(Child(rig, "B0").GetLocalPosition(), Vector3f(2.0f, 2.0f, 3.0f));
        EXPECT_EQ(b2.GetLocalPosition(), Vector3f(3.0f, 2.0f, 3.0f));
        EXPECT_EQ(b2.GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
        EXPECT_EQ(Child(rig, "B1").GetLocalRotation().w, 1.0f) << "normalised";
        // The job stored the position and scale and marked them, but told nobody; the marks wait
        // for the call on this thread.
        EXPECT_EQ(b2.GetPendingChanges(), 1 | 8);
        EXPECT_EQ(rig.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f)) << "the root is skipped";
        // This sends the outstanding notifications for the whole rig, which empties the marks on
        // B2.
        SetTransformPropertyApplyMainThread(rig, constants[size_t(r)], nullptr);
        EXPECT_EQ(b2.GetPendingChanges(), 0);
        // World and local position agree because the root still sits at the origin and B1 has
        // neither an offset nor a turn.
        EXPECT_EQ(b2.GetPosition(), Vector3f(3.0f, 2.0f, 3.0f));
    }
    SetGenericRootTransformPropertyValues(first, *set.values, *rigs[0]);
    EXPECT_EQ(rigs[0]->GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    // The root write leaves nothing pending, so it needs no separate notification call after it.
    EXPECT_EQ(rigs[0]->GetPendingChanges(), 0);

    // A destroyed bound transform's curves are cleared, and the next write skips them.
    Transform& b0 = Child(*rigs[1], "B0");
    DestroyObjectHighLevel(&b0.GetGameObject());
    // Curve 1 is B0's position, the second entry of the list above. Both the pointer and the bind
    // type are reset, so the write below has nothing stale to follow.
    EXPECT_EQ(constants[1]->transformCurves[1].target, nullptr);
    EXPECT_EQ(constants[1]->transformCurves[1].bindType, kBoundNone);
    SetGenericTransformPropertyValues(*constants[1], *set.values, rigs[1]);
    for (AnimatorGenericBindingConstant* constant : constants)
        DestroyAnimatorGenericBindings(constant, m_Arena);
}

// Constant transform bindings equal to the scene within 0.00001 are not written; one that differs is
// written with every binding before it.
TEST_F(AnimatorBindingTest, ConstantOptimisation)
{
    // One rig serves all rows. The bindings are created and destroyed without writing values, so
    // the scene keeps the positions set here.
    Transform& rig = NewRig();
    Child(rig, "B0").SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    Child(rig, "B1").SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
    struct Case
    {
        const char* name;
        float b1x;
        bool allowed;
        uint32_t written;
        bool usedCurvesOnly;
    };
    // The scene holds 4 for this x. 4.000005 is off by 0.000005, within the limit, while 4.0001 is
    // off by 0.0001 and beyond it. The last row matches exactly but has the optimisation turned
    // off.
    const Case cases[] = {
        {"all match", 4.000005f, true, 1, true},
        {"second differs", 4.0001f, true, 3, false},
        {"not allowed", 4.0f, false, 3, false},
    };
    for (const Case& test : cases)
    {
        SetOfBindings set;
        // B2 is animated and therefore written in every row. B0 and B1 are the constant ones, and
        // the six constants are B0's position followed by B1's.
        set.transforms = {{Path("B1/B2"), 1}, {Path("B0"), 1}, {Path("B1"), 1}};
        set.animated = 1;
        set.constants = {1.0f, 2.0f, 3.0f, test.b1x, 5.0f, 6.0f};
        set.Finish();
        AnimatorGenericBindingConstant* constant = CreateAnimatorGenericBindings(set.bindings, rig, nullptr, nullptr, test.allowed, m_Arena);
        ASSERT_NE(constant, nullptr) << test.name;
        // In the second row just B1 differs, but it is the last binding, so B0 is written along
        // with it although it matches: 3 and not 2.
        EXPECT_EQ(constant->transformCurveCount, test.written) << test.name;
        EXPECT_EQ(constant->usedCurvesOnly, test.usedCurvesOnly) << test.name;
        // The layout copy leaves out the trailing values this animator does not write.
        EXPECT_EQ(constant->controllerBindings->m_DynamicConstant->m_Count, test.written) << test.name;
        DestroyAnimatorGenericBindings(constant, m_Arena);
    }
}

// Defaults come from the scene; a float binding whose path names no transform stays unbound and keeps
// its default.
TEST_F(AnimatorBindingTest, DefaultsFromTheScene)
{
    Transform& rig = NewRig();
    Child(rig, "B0").SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    Quarn::GameObject& b1 = Child(rig, "B1").GetGameObject();
    // The active flag is read as a float, so an inactive object gives the default 0 and the write
    // of 1 below visibly turns it on.
    b1.SetSelfActive(false);
    SetOfBindings set;
    // The second path belongs to no object in the rig, so there is nothing to read a default from
    // or to write to.
    set.floats = {FloatBinding(Path("B1"), "m_IsActive", ClassID_GameObject), FloatBinding(Path("Missing"), "m_IsActive", ClassID_GameObject)};
    set.transforms = {{Path("B0"), 1}};
    set.animated = 1;
    set.Finish();
    AnimatorGenericBindingConstant* constant = CreateAnimatorGenericBindings(set.bindings, rig, nullptr, nullptr, true, m_Arena);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->genericCurves[0].bindType, kBoundGameObjectActive);
    EXPECT_EQ(constant->genericCurves[1].bindType, kBoundNone);
    // The defaults sit beside the layout in the animator's own copy of the controller bindings,
    // grouped by kind like the values.
    const kinetra::ValueArray& defaults = *constant->controllerBindings->m_DynamicDefaults;
    EXPECT_EQ(defaults.m_PositionValues[0].x(), 7.0f);
    EXPECT_EQ(defaults.m_PositionValues[0].z(), 9.0f);
    EXPECT_EQ(defaults.m_FloatValues[0], 0.0f);
    EXPECT_EQ(defaults.m_FloatValues[1], 0.0f);

    set.values->m_FloatValues[0] = 1.0f;
    set.values->m_FloatValues[1] = 1.0f;
    // Both slots hold 1, but just the bound one has a target. The unbound one must be passed over
    // without touching anything.
    SetGenericFloatPropertyValues(*constant, *set.values);
    EXPECT_TRUE(b1.IsSelfActive());
    DestroyAnimatorGenericBindings(constant, m_Arena);
}

// With a rect transform among its targets the write-back compares before it stores: a change within
// 0.00001 (or the same rotation negated) leaves the value and its pending bits alone. Plain transforms
// take every value exactly.
TEST_F(AnimatorBindingTest, RectTransformsIgnoreTinyChanges)
{
    struct Case
    {
        const char* name;
        bool rect;
        math::float4 position;
        math::float4 rotation;
        math::float4 scale;
        int pending;
        Vector3f storedPosition;
    };
    const math::float4 same(1.0f, 2.0f, 3.0f, 0.0f);
    const math::float4 identity(0.0f, 0.0f, 0.0f, 1.0f);
    const math::float4 unit(1.0f, 1.0f, 1.0f, 0.0f);
    // The second row works because a quaternion and its negative stand for the same turn. In the
    // last row rotation and scale equal what is stored and are still marked, since plain
    // transforms are written without comparing.
    const Case cases[] = {
        {"a millionth off", true, math::float4(1.000001f, 2.0f, 3.0f, 0.0f), identity, math::float4(1.0f, 1.0f, 1.000001f, 0.0f), 0, Vector3f(1.0f, 2.0f, 3.0f)},
        {"the same rotation negated", true, same, math::float4(0.0f, 0.0f, 0.0f, -1.0f), unit, 0, Vector3f(1.0f, 2.0f, 3.0f)},
        {"a hundredth off", true, math::float4(1.01f, 2.0f, 3.0f, 0.0f), identity, unit, kTransformChangePosition, Vector3f(1.01f, 2.0f, 3.0f)},
        {"plain transform, a millionth off", false, math::float4(1.000001f, 2.0f, 3.0f, 0.0f), identity, unit,
         kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale, Vector3f(1.000001f, 2.0f, 3.0f)},
    };
    for (const Case& test : cases)
    {
        // A fresh rig for each row, since changing the component and writing values would
        // otherwise carry over to the next one.
        Transform& rig = NewRig();
        if (test.rect)
        {
            // The rect transform takes the place of B0's plain one, so no reference to B0 may be
            // held across this call. It is looked up again just below.
            ASSERT_NE(AddComponent(Child(rig, "B0").GetGameObject(), ClassID_RectTransform, nullptr), nullptr) << test.name;
        }
        Transform& b0 = Child(rig, "B0");
        ASSERT_EQ(b0.GetClassID() == ClassID_RectTransform, test.rect) << test.name;
        b0.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        // Clears what the set-up left pending, so the marks checked later come from the write
        // alone.
        rig.SendTransformChangedToModifiedTransforms();

        SetOfBindings set;
        // All three kinds on one bone, so a single transform shows what each comparison does.
        set.transforms = {{Path("B0"), 1}, {Path("B0"), 2}, {Path("B0"), 3}};
        set.animated = 3;
        set.Finish();
        set.values->m_PositionValues[0] = test.position;
        set.values->m_QuaternionValues[0] = test.rotation;
        set.values->m_ScaleValues[0] = test.scale;
        AnimatorGenericBindingConstant* constant = CreateAnimatorGenericBindings(set.bindings, rig, nullptr, nullptr, false, m_Arena);
        ASSERT_NE(constant, nullptr) << test.name;
        EXPECT_EQ(constant->hasRectTransform, test.rect) << test.name;
        SetGenericTransformPropertyValues(*constant, *set.values, &rig);
        // Just the three kinds of change under test are compared; other marks are masked out.
        EXPECT_EQ(b0.GetPendingChanges() & (kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale), test.pending) << test.name;
        EXPECT_EQ(b0.GetLocalPosition(), test.storedPosition) << test.name;
        // In the negated row this shows that the stored rotation was kept: a plain store would
        // leave -1 here.
        EXPECT_EQ(b0.GetLocalRotation().w, 1.0f) << test.name;
        // The bindings are released before the rig whose transforms they watch is destroyed.
        DestroyAnimatorGenericBindings(constant, m_Arena);
        DestroyObjectHighLevel(&rig.GetGameObject());
    }
}

// An audio source's fields are bound through its stored form: their defaults come from the source,
// and evaluated values reach it.
TEST_F(AnimatorBindingTest, AudioSourceFieldsAreDriven)
{
    Transform& rig = NewRig();
    AudioSource& source = AddComponentOfClass<AudioSource>(Child(rig, "B1").GetGameObject(), ClassID_AudioSource);
    // 0.5 and 1.25, like the values written later, are exact in binary, so they can be compared
    // without a tolerance.
    source.SetVolume(0.5f);
    source.SetPitch(1.25f);
    SetOfBindings set;
    // The third binding has a valid path but names an object without the component, another way
    // for a binding to stay unbound.
    set.floats = {FloatBinding(Path("B1"), "m_Volume", ClassID_AudioSource), FloatBinding(Path("B1"), "m_Pitch", ClassID_AudioSource),
                  FloatBinding(Path("B0"), "m_Volume", ClassID_AudioSource)};
    set.Finish();
    AnimatorGenericBindingConstant* constant = CreateAnimatorGenericBindings(set.bindings, rig, nullptr, nullptr, true, m_Arena);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->genericCurves[0].bindType, kBoundFloatField);
    // The target is the component itself, not the game object that the path leads to.
    EXPECT_EQ(constant->genericCurves[0].target, &source);
    EXPECT_EQ(constant->genericCurves[1].bindType, kBoundFloatField);
    EXPECT_EQ(constant->genericCurves[2].bindType, kBoundNone) << "B0 has no audio source";
    const kinetra::ValueArray& defaults = *constant->controllerBindings->m_DynamicDefaults;
    // Read when the bindings were created, so these are the volume and pitch set above.
    EXPECT_EQ(defaults.m_FloatValues[0], 0.5f);
    EXPECT_EQ(defaults.m_FloatValues[1], 1.25f);

    set.values->m_FloatValues[0] = 0.25f;
    set.values->m_FloatValues[1] = 0.75f;
    // Belongs to the unbound binding: the write has to skip this slot and still handle the others.
    set.values->m_FloatValues[2] = 1.0f;
    SetGenericFloatPropertyValues(*constant, *set.values);
    EXPECT_EQ(source.GetVolume(), 0.25f);
    EXPECT_EQ(source.GetPitch(), 0.75f);

    // A source removed while bound is let go of before it goes.
    DestroyObjectHighLevel(&source);
    // Destroying the component has already cleared the curve, so the write below does not reach
    // the freed source.
    EXPECT_EQ(constant->genericCurves[0].bindType, kBoundNone);
    SetGenericFloatPropertyValues(*constant, *set.values);
    DestroyAnimatorGenericBindings(constant, m_Arena);
}
