// A data folder the builder writes with an animator over 30 transforms in four levels, playing a
// one-state looping controller whose clip moves, turns and scales them (streamed, dense and constant
// curves), loads in the player and poses the transforms from the player loop's animator hooks: once
// per frame, only in fixed steps (update mode 1), or by real time while time is paused (mode 2).

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/kinetra/CRC32.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using Quarn::GameObject;

namespace
{
// Equals the size of the list from Bones(), 3 + 9 + 18. ClipBindings() indexes that list up to
// this count, so the two change together.
const int kBones = 30;
// The time of the last key in every curve of ClipBindings(). ExpectPose() multiplies by it to turn
// normalised time back into seconds, so it has to follow those keys.
const float kClipLength = 2.0f;

// Three bones under the root, three under each of those, two under each of the nine: 30 in four
// levels (the root included).
struct Bone
{
    std::string name;
    // Relative to the root and without the root's name. Its CRC32 is what ties a curve binding to
    // this bone.
    std::string path;
    int parent; // -1: the root
};

// Parents come before their children: indices 0 to 2 are the A bones, 3 to 11 the B bones, 12 to
// 29 the C bones. C5, for instance, is at index 17 with parent 5, which is B2, and path
// "A0/B2/C5". The data folder's hierarchy, the clip and the pose check all rely on this order, and
// the names are unique because the test looks the bones up by name.
std::vector<Bone> Bones()
{
    std::vector<Bone> bones;
    for (int a = 0; a < 3; ++a)
        bones.push_back({"A" + std::to_string(a), "A" + std::to_string(a), -1});
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            bones.push_back({"B" + std::to_string(a * 3 + b), bones[size_t(a)].path + "/B" + std::to_string(a * 3 + b), a});
    for (int b = 0; b < 9; ++b)
        for (int c = 0; c < 2; ++c)
            bones.push_back({"C" + std::to_string(b * 2 + c), bones[size_t(3 + b)].path + "/C" + std::to_string(b * 2 + c), 3 + b});
    return bones;
}

// Straight lines between keys at multiples of the sample interval, so dense frames hold the curve
// exactly.
AnimationCurve Linear(const std::vector<std::pair<float, float> >& points)
{
    AnimationCurve curve;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // The slope of the segment that ends at this key. Key times have to increase strictly,
        // since their difference is the divisor.
        const float in = i == 0 ? 0.0f : (points[i].second - points[i - 1].second) / (points[i].first - points[i - 1].first);
        const float out =
            i + 1 == points.size() ? 0.0f : (points[i + 1].second - points[i].second) / (points[i + 1].first - points[i].first);
        // An end key has a segment on one side only and uses its slope for both tangents. The
        // points (0, 0), (1, 0.1), (2, 0) give slopes 0.1 and 0.1, then 0.1 and -0.1, then -0.1
        // and -0.1.
        curve.AddKey(CurveScenarios::Key(points[i].first, points[i].second, i == 0 ? out : in, i + 1 == points.size() ? in : out));
    }
    return curve;
}

// Attribute 1 is the position, 2 the rotation and 3 the scale, as ExpectPose() reads them back.
// The curves are in component order: x, y, z, and w for a rotation.
ClipBuilder::Binding TransformBinding(const std::string& path, uint32_t attribute, std::vector<AnimationCurve> curves, bool dense)
{
    ClipBuilder::Binding binding;
    // Only the hash of the path is kept, so ExpectPose() has to hash the bones' paths again to
    // find the bone a binding belongs to.
    binding.binding.path = kinetra::CRC32(path.c_str());
    binding.binding.attribute = attribute;
    binding.binding.classID = ClassID_Transform;
    for (AnimationCurve& curve : curves)
        binding.curves.push_back(ClipBuilder::Curve{curve, -1});
    binding.dense = dense;
    return binding;
}

// Per bone: a streamed position (every third bone from 0), a dense rotation about z with a streamed
// position (from 1), a constant scale with a dense position (from 2).
std::vector<ClipBuilder::Binding> ClipBindings()
{
    // Called once to build the clip and again by ExpectPose() for the expected values. Both calls
    // have to give the same curves, so nothing here may depend on state or chance.
    std::vector<ClipBuilder::Binding> bindings;
    const std::vector<Bone> bones = Bones();
    for (int i = 0; i < kBones; ++i)
    {
        const Bone& bone = bones[size_t(i)];
        // Differs for each bone, from 0.1 for bone 0 to 3.0 for bone 29, so a curve that lands on
        // the wrong bone gives a wrong pose.
        const float k = 0.1f * float(i + 1);
        // First and last keys are equal, so the loop has no jump. For bone 0 (k = 0.1) at 0.5 s, x
        // is 0.05, y is 0.45 and z is at its peak of 0.2; z turns at another time than x and y.
        std::vector<AnimationCurve> position = {Linear({{0.0f, 0.0f}, {1.0f, k}, {2.0f, 0.0f}}),
                                                Linear({{0.0f, 1.0f}, {1.0f, -k}, {2.0f, 1.0f}}),
                                                Linear({{0.0f, k}, {0.5f, 2.0f * k}, {2.0f, k}})};
        if (i % 3 == 2)
        {
            bindings.push_back(TransformBinding(bone.path, 1, position, true));
            const float s = 1.0f + k;
            // Equal keys at both ends keep the scale constant over the whole clip. Bone 2 has k =
            // 0.3, so its x and y are 1.3, while z is 1.5 for every bone scaled here.
            bindings.push_back(TransformBinding(bone.path, 3, {Linear({{0.0f, s}, {2.0f, s}}), Linear({{0.0f, s}, {2.0f, s}}),
                                                               Linear({{0.0f, 1.5f}, {2.0f, 1.5f}})},
                                                false));
            continue;
        }
        bindings.push_back(TransformBinding(bone.path, 1, position, false));
        if (i % 3 == 1)
        {
            // Half of the turn reached at 1 s, as a quaternion takes the sine and cosine of the
            // half angle. The full turn is k times 90 degrees: bone 1 has k = 0.2 and turns by 18.
            const float half = 0.25f * float(M_PI) * k;
            bindings.push_back(TransformBinding(bone.path, 2,
                                                {Linear({{0.0f, 0.0f}, {2.0f, 0.0f}}), Linear({{0.0f, 0.0f}, {2.0f, 0.0f}}),
                                                 Linear({{0.0f, 0.0f}, {1.0f, std::sin(half)}, {2.0f, 0.0f}}),
                                                 Linear({{0.0f, 1.0f}, {1.0f, std::cos(half)}, {2.0f, 1.0f}})},
                                                true));
        }
    }
    return bindings;
}

// The smallest controller that plays the clip: one layer and one state machine, whose only state
// has a single leaf node naming the clip by its index in the description's list.
AnimatorController& BuildController(AnimationClip& clip)
{
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("Rig");
    ControllerBuilder::Controller description;
    description.clips = {PPtr<AnimationClip>(&clip)};
    ControllerBuilder::StateMachine machine;
    machine.name = "Base Layer";
    ControllerBuilder::State state;
    state.name = "Move";
    state.loop = true;
    ControllerBuilder::Node leaf;
    leaf.clip = 0;
    state.motions = {{leaf}};
    machine.states = {state};
    description.stateMachines = {machine};
    description.layers = {ControllerBuilder::Layer()};
    // EXPECT and not ASSERT, because an ASSERT can only stand in a function returning void.
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    return *controller;
}

// The parameter is the animator's update mode, which Content() stores in the data folder. Each
// test then starts the player, gets the loaded objects through FindAnimator(), and for every frame
// advances the clock, runs the player loop and compares the pose.
class AnimatorDataFolder : public PlayerFixture, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // Stands before the base set-up so that the animation classes are already registered while
        // that runs.
        AddModuleClassRegistration(&RegisterAnimationClasses);
        PlayerFixture::SetUp();
    }

    DataFolderContent Content() const override
    {
        // Copied out so that the lambda captures the plain number and does not depend on the
        // fixture.
        const int updateMode = GetParam();
        return [updateMode](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            AddScriptManager(writer, files);
            AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
            clip->SetName("Move");
            ClipBuilder::Settings settings;
            settings.loopTime = true;
            EXPECT_TRUE(ClipBuilder::BuildInto(*clip, ClipBindings(), settings));
            AnimatorController& controller = BuildController(*clip);
            // The animator refers to the controller and the controller to the clip, so both are
            // written to the same file as the rig.
            writer.AddObject(files.mainData, *clip);
            writer.AddObject(files.mainData, controller);

            GameObject& root = NewGameObject("Rig");
            // The root takes index 0, which puts bone i at i + 1. That is why the parent lookup
            // adds one: C5 has parent 5 and finds B2 at index 6.
            std::vector<GameObject*> objects{&root};
            for (const Bone& bone : Bones())
            {
                Transform& parent = bone.parent == -1 ? root.GetComponentTransform() : objects[size_t(bone.parent + 1)]->GetComponentTransform();
                objects.push_back(&NewGameObject(bone.name.c_str(), &parent));
            }
            Animator& animator = AddComponentOfClass<Animator>(root, ClassID_Animator);
            animator.SetRuntimeAnimatorController(&controller);
            animator.SetUpdateMode(updateMode);
            // Runs after the animator has been added, so the root's component list already
            // includes it.
            for (GameObject* gameObject : objects)
            {
                writer.AddObject(files.mainData, *gameObject);
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    writer.AddObject(files.mainData, *gameObject->GetComponentPtrAtIndex(i));
            }
        };
    }

    // Every bone equals its source curves at the clip time of the state's current normalised time.
    void ExpectPose(Animator& animator, const std::vector<Transform*>& bones, int frame)
    {
        const std::vector<ClipBuilder::Binding> bindings = ClipBindings();
        // Normalised time counts whole loops as well, and only its fraction selects a point in the
        // clip: 1.25 gives 0.5 s.
        const float normalized = animator.GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
        const float t = (normalized - std::floor(normalized)) * kClipLength;
        const std::vector<Bone> bones_ = Bones();
        for (const ClipBuilder::Binding& binding : bindings)
        {
            size_t bone = 0;
            // Ends without a bounds check because every binding was made from a path in this same
            // list.
            while (kinetra::CRC32(bones_[bone].path.c_str()) != binding.binding.path)
                ++bone;
            Transform& transform = *bones[bone];
            // Filled only as far as the binding has curves: four values for a rotation, three
            // otherwise. Each branch reads no further than that.
            float v[4];
            for (size_t c = 0; c < binding.curves.size(); ++c)
                v[c] = binding.curves[c].curve.Evaluate(t);
            if (binding.binding.attribute == 1)
            {
                const Vector3f p = transform.GetLocalPosition();
                ASSERT_NEAR(p.x, v[0], 1e-5f) << "frame " << frame << " bone " << bone;
                ASSERT_NEAR(p.y, v[1], 1e-5f) << "frame " << frame << " bone " << bone;
                ASSERT_NEAR(p.z, v[2], 1e-5f) << "frame " << frame << " bone " << bone;
            }
            else if (binding.binding.attribute == 2)
            {
                // The components are interpolated one by one, so between keys they are not of unit
                // length. Bone 1 at 0.5 s has z = 0.0782 and w = 0.9938 with length 0.9969, and
                // its transform should hold z = 0.0785.
                const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
                const Quaternionf q = transform.GetLocalRotation();
                ASSERT_NEAR(q.z, v[2] / length, 1e-5f) << "frame " << frame << " bone " << bone;
                ASSERT_NEAR(q.w, v[3] / length, 1e-5f) << "frame " << frame << " bone " << bone;
            }
            else
            {
                const Vector3f s = transform.GetLocalScale();
                ASSERT_NEAR(s.x, v[0], 1e-5f) << "frame " << frame << " bone " << bone;
                ASSERT_NEAR(s.z, v[2], 1e-5f) << "frame " << frame << " bone " << bone;
            }
        }
    }

    // Appends the loaded transforms in the order of Bones(), which lets ExpectPose() use one index
    // for both lists. Returns null when the rig was not loaded.
    Animator* FindAnimator(std::vector<Transform*>& bones)
    {
        GameObject* rig = FindGameObject("Rig");
        if (rig == nullptr)
            return nullptr;
        for (const Bone& bone : Bones())
            bones.push_back(&FindGameObject(bone.name.c_str())->GetComponentTransform());
        return rig->QueryComponent<Animator>();
    }
};

// A parameterised test runs for every value instantiated for its suite, so each update mode has a
// suite of its own.
class AnimatorDataFolderNormal : public AnimatorDataFolder
{
};
class AnimatorDataFolderFixed : public AnimatorDataFolder
{
};
class AnimatorDataFolderUnscaled : public AnimatorDataFolder
{
};
} // namespace

// 120 frames at 60 fps: every transform follows its curves at the frame's clip time, and the clip
// loops.
TEST_P(AnimatorDataFolderNormal, TransformsFollowTheClipEveryFrame)
{
    ASSERT_TRUE(StartPlayer());
    std::vector<Transform*> bones;
    Animator* animator = FindAnimator(bones);
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->HasControllerMemory());
    ASSERT_EQ(GetAnimatorManager().GetFrameAnimators().size(), 1u);
    // Below any time the state can start at, so a first frame at time 0 still counts as progress.
    float previous = -1.0f;
    bool wrapped = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        m_Clock.Advance(1.0 / 60.0);
        PlayerLoop();
        ExpectPose(*animator, bones, frame);
        // A failed ASSERT inside ExpectPose() leaves only that function, so the test itself has to
        // stop here.
        if (HasFatalFailure())
            return;
        const float t = animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
        // Holds across the loop point too, as normalised time goes on past 1 and does not fall
        // back to 0.
        EXPECT_GT(t, previous) << "frame " << frame;
        previous = t;
        wrapped = wrapped || t > 1.0f;
    }
    EXPECT_TRUE(wrapped) << "two seconds of a two-second clip";
}
INSTANTIATE_TEST_SUITE_P(Mode0, AnimatorDataFolderNormal, ::testing::Values(0));

// Update mode 1: the animator sits in the fixed-step list and its transforms move only in frames
// that ran a fixed step, still following the curves.
TEST_P(AnimatorDataFolderFixed, MovesOnlyInFixedSteps)
{
    ASSERT_TRUE(StartPlayer());
    std::vector<Transform*> bones;
    Animator* animator = FindAnimator(bones);
    ASSERT_NE(animator, nullptr);
    // The two lists exclude each other: an animator also present in the frame list would be moved
    // in frames without a fixed step.
    ASSERT_EQ(GetAnimatorManager().GetFixedAnimators().size(), 1u);
    ASSERT_EQ(GetAnimatorManager().GetFrameAnimators().size(), 0u);
    // The first frame's step runs at fixed time 0, which the check below cannot tell from none.
    m_Clock.Advance(0.01);
    PlayerLoop();
    Vector3f last = bones[0]->GetLocalPosition();
    int moved = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        const double fixedBefore = GetTimeManager().GetFixedTime();
        m_Clock.Advance(0.01);
        PlayerLoop();
        // True when at least one fixed step ran in this frame, however many there were.
        const bool fixedStep = GetTimeManager().GetFixedTime() != fixedBefore;
        // Also has to hold in frames without a step, where the state's time and the transforms
        // both stay as they were.
        ExpectPose(*animator, bones, frame);
        if (HasFatalFailure())
            return;
        const Vector3f now = bones[0]->GetLocalPosition();
        // An exact comparison is enough, because none of bone 0's position curves has a flat
        // stretch: any advance within a loop changes it.
        const bool changed = !(now == last);
        if (!fixedStep)
        {
            EXPECT_FALSE(changed) << "frame " << frame << " ran no fixed step";
        }
        moved += changed ? 1 : 0;
        last = now;
    }
    // Without this the test would also pass if the animator never moved anything.
    EXPECT_GT(moved, 10);
}
INSTANTIATE_TEST_SUITE_P(Mode1, AnimatorDataFolderFixed, ::testing::Values(1));

// Update mode 2 with time scale 0: the frame hooks still run, and the state advances by the real-time
// delta of each frame.
TEST_P(AnimatorDataFolderUnscaled, AdvancesByRealTimeWhilePaused)
{
    ASSERT_TRUE(StartPlayer());
    std::vector<Transform*> bones;
    Animator* animator = FindAnimator(bones);
    ASSERT_NE(animator, nullptr);
    // One frame at normal speed gets the animator going before time is paused.
    m_Clock.Advance(1.0 / 60.0);
    PlayerLoop();
    GetTimeManager().SetTimeScale(0.0f);
    for (int frame = 0; frame < 30; ++frame)
    {
        const float before = animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
        m_Clock.Advance(1.0 / 30.0);
        PlayerLoop();
        // With the scaled delta exactly 0, any progress of the state can only come from unscaled
        // time.
        ASSERT_EQ(GetTimeManager().GetDeltaTime(), 0.0f);
        // Uses the delta the time manager reports and not the 1/30 s put on the clock, so both
        // sides rest on the same value. A full 1/30 s is 0.0167 of the two-second clip.
        const float expected = float(GetTimeManager().GetUnscaledDeltaTime()) / kClipLength;
        EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).m_NormalizedTime - before, expected, 1e-5f) << "frame " << frame;
        ExpectPose(*animator, bones, frame);
        if (HasFatalFailure())
            return;
    }
}
INSTANTIATE_TEST_SUITE_P(Mode2, AnimatorDataFolderUnscaled, ::testing::Values(2));
