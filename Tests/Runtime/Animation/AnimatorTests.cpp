// The animator component driven as the game drives it (play a layer at a normalised time, speed,
// state info, Update), the control operations' refusals with their exact texts, and the component's
// and manager's rules: list membership (also after a load), swap removal, culling without renderers and
// by a renderer becoming visible (also during the step itself), one change notification per moved transform, transform changes and
// asset changes, and "OnAnimatorMove" taking over the root's own motion.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorManager.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/KinetraAnimation.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Runtime/Animation/AnimatorTestSupport.h"
#include "Tests/Support/AnimationEventSeam.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Runtime/Animation/RaiseBinding.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

using ::testing::ElementsAre;

namespace
{
const float kFrame = 1.0f / 60.0f;
const float kNegativeInfinity = -std::numeric_limits<float>::infinity();
} // namespace

// The animator's class set-up, run by the engine's start alone: the muscle clip slots' names and
// their id table sorted by id, and the renamed fields of stored controller, avatar and state
// constants.
TEST(AnimatorClass, EngineStartBuildsTheMuscleClipTablesAndTheConstantsRenames)
{
    using namespace kinetra::animation;
    std::memset(s_ClipMuscleNameArray, 0, sizeof(s_ClipMuscleNameArray));
    std::memset(ClipMuscleIndexIdArray, 0, sizeof(ClipMuscleIndexIdArray));
    ScopedEngine engine;

    const std::pair<uint32_t, const char*> names[] = {
        {0, "MotionT.x"},       {6, "MotionQ.w"},          {7, "RootT.x"},
        {13, "RootQ.w"},        {14, "LeftFootT.x"},       {20, "LeftFootQ.w"},
        {21, "RightFootT.x"},   {35, "RightHandT.x"},      {41, "RightHandQ.w"},
        {42, "Spine Front-Back"}, {93, "Right Hand In-Out"}, {94, "LeftHand.Thumb.1 Stretched"},
        {95, "LeftHand.Thumb.Spread"}, {113, "LeftHand.Little.3 Stretched"}, {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const auto& [slot, name] : names)
        EXPECT_STREQ(s_ClipMuscleNameArray[slot], name) << slot;
    std::vector<bool> seen(kClipMuscleSlotCount, false);
    for (uint32_t j = 0; j < kClipMuscleSlotCount; ++j)
    {
        const MuscleIndexId& entry = ClipMuscleIndexIdArray[j];
        ASSERT_GE(entry.index, 0);
        ASSERT_LT(uint32_t(entry.index), kClipMuscleSlotCount);
        EXPECT_FALSE(seen[size_t(entry.index)]) << entry.index;
        seen[size_t(entry.index)] = true;
        EXPECT_EQ(entry.id, kinetra::CRC32(s_ClipMuscleNameArray[entry.index])) << entry.index;
        if (j > 0)
        {
            EXPECT_LT(ClipMuscleIndexIdArray[j - 1].id, entry.id) << j;
        }
    }

    const struct
    {
        const char* type;
        const char* oldName;
        const char* newName;
    } renames[] = {
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const auto& r : renames)
        EXPECT_TRUE(GetAllowNameConversions()->IsAllowed(r.type, r.oldName, r.newName)) << r.type << " " << r.oldName;
}

// The game's use: Play(0, 0, t) with the speed the game sets, one Update per 60 fps frame.
TEST_F(AnimatorTest, ANewAnimatorStartsWithTheDefaultSettingsAndState)
{
    Animator& animator = NewAnimator(nullptr);
    EXPECT_EQ(animator.GetAvatar(), nullptr);
    EXPECT_EQ(animator.GetRuntimeAnimatorController(), nullptr);
    EXPECT_EQ(animator.GetCullingMode(), Animator::kCullingAlwaysAnimate);
    EXPECT_EQ(animator.GetUpdateMode(), 0);
    EXPECT_TRUE(animator.GetApplyRootMotion());
    EXPECT_TRUE(animator.GetHasTransformHierarchy());
    EXPECT_TRUE(animator.GetAllowConstantClipSamplingOptimization());
    EXPECT_EQ(animator.GetSpeed(), 1.0f);
    EXPECT_TRUE(animator.GetFireEvents());
    EXPECT_FALSE(animator.IsMatchingTarget());
    EXPECT_EQ(animator.GetDeltaPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(animator.GetDeltaRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_TRUE(animator.GetContainedRenderers().empty());
}

TEST_F(AnimatorTest, PlayAtATimeWithSpeedHoldsRisesHoldsAndRunsBack)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    ASSERT_TRUE(animator.Prepare());

    animator.Play(0, 0, 0.0f);
    animator.SetSpeed(0.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        animator.Update(kFrame);
        EXPECT_EQ(BarY(animator), 0.0f) << "speed 0 holds the start, frame " << frame;
        EXPECT_EQ(Time(animator), 0.0f);
    }

    animator.SetSpeed(1.0f);
    for (int frame = 1; frame <= 25; ++frame)
    {
        animator.Update(kFrame);
        const float expected = std::min(float(frame) / 18.0f, 1.0f);
        ASSERT_NEAR(BarY(animator), expected, 1e-5f) << "frame " << frame;
        ASSERT_NEAR(Time(animator), float(frame) / 18.0f, 1e-5f) << "never wraps, frame " << frame;
        EXPECT_EQ(FiredAnimationEvents().size(), frame < 8 ? 0u : 1u) << "the event at 0.125 s fires once, frame " << frame;
    }
    const AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(uint32_t(info.m_Name), kinetra::CRC32("Raise"));
    EXPECT_NEAR(info.m_Length, 0.3f, 1e-6f);
    EXPECT_EQ(info.m_Loop, 0);

    FiredAnimationEvents().clear();
    animator.SetSpeed(-1.0f);
    for (int frame = 1; frame <= 25; ++frame)
    {
        animator.Update(kFrame);
        ASSERT_NEAR(BarY(animator), std::min(float(25 - frame) / 18.0f, 1.0f), 1e-5f) << "back, frame " << frame;
    }
    EXPECT_EQ(FiredAnimationEvents().size(), 1u) << "crossed once going back";

    animator.SetSpeed(0.0f);
    animator.Play(0, 0, 1.0f);
    animator.Update(kFrame);
    EXPECT_NEAR(BarY(animator), 1.0f, 1e-6f) << "Play at 1 poses the end";
}

// Update(0) on a fresh animator poses without advancing; Update(dt) on an unscaled-time animator
// re-poses without advancing (its step is the unscaled delta, 0 here).
TEST_F(AnimatorTest, UpdateZeroAndUnscaledUpdatePoseWithoutAdvancing)
{
    AnimatorController& controller = NewController();
    Animator& fresh = NewAnimator(&controller, "Fresh");
    fresh.Update(0.0f);
    EXPECT_EQ(BarY(fresh), 0.0f);
    EXPECT_EQ(Time(fresh), 0.0f);
    EXPECT_TRUE(fresh.GetDataSet().m_AvatarMemory->m_FirstEval) << "a step of 0 keeps the first evaluation";

    Animator& unscaled = NewAnimator(&controller, "Unscaled");
    unscaled.SetUpdateMode(Animator::kUpdateUnscaledTime);
    unscaled.GetTransform().GetChild(0).SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    unscaled.Update(0.5f);
    EXPECT_EQ(BarY(unscaled), 0.0f);
    EXPECT_EQ(Time(unscaled), 0.0f);
    EXPECT_FALSE(unscaled.GetDataSet().m_AvatarMemory->m_FirstEval);
}

// Parameter writes: the result of each refusal and the text it logs (the script's name printed as
// given, "%s" included); results 3 and 5 are silent. A parameter a clip's curve drives refuses
// before its type is looked at.
TEST_F(AnimatorTest, ParameterWritesReportTheirRefusals)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    ASSERT_TRUE(animator.Prepare());
    Animator& bare = NewAnimator(nullptr, "Bare");
    Animator& curved = NewAnimator(&NewController("Bar", true), "Curved");

    EXPECT_EQ(animator.SetTrigger(kinetra::CRC32("Speed")), kParameterMismatchFailure);
    EXPECT_EQ(animator.SetTrigger(kinetra::CRC32("Jump")), kGetSetValueResultOK);
    EXPECT_EQ(animator.ResetTrigger(kinetra::CRC32("Grounded")), kGetSetValueResultOK);
    EXPECT_EQ(animator.SetTrigger(kinetra::CRC32("Missing")), kParameterDoesNotExist);
    EXPECT_EQ(bare.SetTrigger(kinetra::CRC32("Jump")), kAnimatorNotInitialized);
    EXPECT_EQ(curved.SetTrigger(kinetra::CRC32("Speed")), kParameterIsControlledByCurve);
    EXPECT_EQ(curved.SetTrigger(kinetra::CRC32("Jump")), kGetSetValueResultOK);

    LogCapture log;
    animator.SetTriggerString("Speed");
    animator.ResetTriggerString("a%sb");
    animator.SetTriggerString("Jump");
    bare.SetTriggerString("Jump");
    curved.SetTriggerString("Speed");
    animator.SetRecorderMode(Animator::kRecorderPlayback);
    EXPECT_EQ(animator.SetTrigger(kinetra::CRC32("Speed")), kAnimatorInPlayback);
    animator.SetTriggerString("Speed");
    animator.SetRecorderMode(Animator::kRecorderOff);
    EXPECT_THAT(log.Messages(), ElementsAre("Parameter type 'Speed' does not match.", "Parameter 'a%sb' does not exist.",
                                            "Parameter 'Speed' is controlled by a curve."));
}

// Go-to-state: an unknown state on layer −1 logs both texts and changes nothing; negative infinity
// keeps a state that already plays and starts another from 0; state id 0 on layer −1 is layer 0; a bad
// layer gives a zeroed info.
TEST_F(AnimatorTest, GotoStateAndStateInfo)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    ASSERT_TRUE(animator.Prepare());
    animator.Update(0.1f);
    ASSERT_EQ(uint32_t(animator.GetCurrentAnimatorStateInfo(0).m_Name), kinetra::CRC32("Raise"));
    const float before = Time(animator);

    LogCapture log;
    animator.Play(kinetra::CRC32("Nowhere"), -1, 0.0f);
    EXPECT_THAT(log.Messages(), ElementsAre("Animator.GotoState: State could not be found", "Invalid Layer Index"));
    log.Clear();

    animator.Play(kinetra::CRC32("Raise"), 0, kNegativeInfinity);
    animator.Update(0.1f);
    EXPECT_NEAR(Time(animator), before + 0.1f / 0.3f, 1e-5f) << "kept playing";

    animator.Play(kinetra::CRC32("Idle"), -1, kNegativeInfinity);
    animator.Update(0.0f);
    AnimatorStateInfo info = animator.GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(uint32_t(info.m_Name), kinetra::CRC32("Idle"));
    EXPECT_EQ(uint32_t(info.m_Tag), kinetra::CRC32("Resting"));
    EXPECT_EQ(info.m_Loop, 1);
    EXPECT_EQ(info.m_NormalizedTime, 0.0f) << "started from 0";

    animator.Play(0, -1, 0.5f);
    animator.Update(0.0f);
    EXPECT_EQ(Time(animator), 0.5f) << "state 0 on layer -1 restarts layer 0's state";

    AnimatorStateInfo next = {};
    EXPECT_FALSE(animator.GetAnimatorStateInfo(0, false, next)) << "not in transition";
    EXPECT_EQ(next.m_Name, 0);
    EXPECT_TRUE(log.Messages().empty());

    info = animator.GetCurrentAnimatorStateInfo(3);
    EXPECT_EQ(info.m_Name, 0);
    EXPECT_EQ(info.m_Path, 0);
    EXPECT_EQ(info.m_NormalizedTime, 0.0f);
    EXPECT_EQ(info.m_Length, 0.0f);
    EXPECT_THAT(log.Messages(), ElementsAre("Invalid Layer Index"));
}

// Requests made before the animator has its records (a fresh animator, one whose records an asset
// change dropped) build them and are kept: the first update carries out the Play and the bar follows.
TEST_F(AnimatorTest, RequestsBeforeTheFirstUpdateAreKept)
{
    AnimatorController& controller = NewController();
    Animator& fresh = NewAnimator(&controller, "Fresh");
    Animator& changed = NewAnimator(&controller, "Changed");
    changed.Update(kFrame);
    controller.NotifyObjectUsers(kDidModifyAnimatorController);
    for (Animator* animator : {&fresh, &changed})
    {
        SCOPED_TRACE(animator->GetName());
        ASSERT_FALSE(animator->HasControllerMemory());
        EXPECT_EQ(animator->SetTrigger(kinetra::CRC32("Jump")), kGetSetValueResultOK);
        animator->Play(kinetra::CRC32("Raise"), 0, 0.5f);
        animator->Update(kFrame);
        EXPECT_NEAR(Time(*animator), 0.5f + 1.0f / 18.0f, 1e-5f);
        EXPECT_NEAR(BarY(*animator), 0.5f + 1.0f / 18.0f, 1e-5f);
    }
}

// Manager lists: no controller never joins, a listed animator added again stays listed once; removal
// from the middle moves the last animator into the slot and fixes its index; the update mode picks
// the list.
TEST_F(AnimatorTest, ManagerListsAndSwapRemoval)
{
    AnimatorManager& manager = GetAnimatorManager();
    AnimatorController& controller = NewController();
    Animator& bare = NewAnimator(nullptr, "Bare");
    bare.SetEnabled(true);
    EXPECT_EQ(bare.m_FrameListIndex, -1);
    Animator& a = NewAnimator(&controller, "A");
    Animator& b = NewAnimator(&controller, "B");
    Animator& c = NewAnimator(&controller, "C");
    ASSERT_EQ(manager.GetFrameAnimators().size(), 3u);
    manager.AddAnimator(a);
    ASSERT_EQ(manager.GetFrameAnimators().size(), 3u) << "listed once";
    a.SetEnabled(false);
    ASSERT_EQ(manager.GetFrameAnimators().size(), 2u);
    EXPECT_EQ(manager.GetFrameAnimators()[0], &c);
    EXPECT_EQ(c.m_FrameListIndex, 0);
    EXPECT_EQ(b.m_FrameListIndex, 1);
    EXPECT_EQ(a.m_FrameListIndex, -1);
    c.SetEnabled(false);
    EXPECT_EQ(b.m_FrameListIndex, 0) << "removing the last only shrinks";
    ASSERT_EQ(manager.GetFrameAnimators().size(), 1u);

    b.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    EXPECT_EQ(manager.GetFrameAnimators().size(), 0u);
    manager.AddAnimator(b);
    ASSERT_EQ(manager.GetFixedAnimators().size(), 1u);
    EXPECT_EQ(b.m_FixedListIndex, 0);
    EXPECT_EQ(b.m_FrameListIndex, -1);

    // The fixed hooks step by the fixed time step, and a step of 0 switches them off.
    TimeManager& time = GetTimeManager();
    const float step = time.GetFixedDeltaTime();
    time.SetFixedDeltaTime(0.0f);
    manager.FixedUpdateFKMove();
    EXPECT_EQ(Time(b), 0.0f);
    time.SetFixedDeltaTime(0.03f);
    manager.FixedUpdateFKMove();
    EXPECT_NEAR(Time(b), 0.1f, 1e-6f);
    time.SetFixedDeltaTime(step);
}

// Culling by renderers without any renderer: the forward pass runs, the write pass never does.
TEST_F(AnimatorTest, CulledWithoutRenderersSkipsTheWritePass)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    animator.SetCullingMode(Animator::kCullingBasedOnRenderers);
    EXPECT_FALSE(animator.IsVisible());
    animator.Update(0.1f);
    EXPECT_NEAR(Time(animator), 0.1f / 0.3f, 1e-5f);
    EXPECT_EQ(BarY(animator), 5.0f) << "not written";
    animator.SetCullingMode(Animator::kCullingAlwaysAnimate);
    animator.Update(0.0f);
    EXPECT_NEAR(BarY(animator), 1.0f / 3.0f, 1e-5f);
}

// A transform change with the scale bit alone updates only the root scale; a change message from
// the controller drops the records, and the next update builds them again.
TEST_F(AnimatorTest, TransformChangesAndAssetChanges)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    ASSERT_TRUE(animator.Prepare());
    Transform& transform = animator.GetTransform();
    const math::xform& root = animator.GetDataSet().m_AvatarMemory->m_AvatarX;
    transform.SetLocalPositionWithoutNotification(Vector3f(7.0f, 0.0f, 0.0f));
    transform.SetLocalScaleOnCompareWithoutNotification(Vector3f(2.0f, 2.0f, 2.0f));
    animator.TransformChanged(8);
    EXPECT_EQ(root.s.x(), 2.0f);
    EXPECT_EQ(root.s.w(), 1.0f);
    EXPECT_EQ(root.t.x(), 0.0f) << "position not taken";
    animator.TransformChanged(1);
    EXPECT_EQ(root.t.x(), 7.0f);

    controller.NotifyObjectUsers(kDidModifyAnimatorController);
    EXPECT_FALSE(animator.HasControllerMemory());
    animator.Update(0.1f);
    EXPECT_TRUE(animator.HasControllerMemory());
    EXPECT_NEAR(BarY(animator), 1.0f / 3.0f, 1e-5f);
}

// A mode-1 animator read over one in the frame list (as a scene load does) moves to the fixed list
// when it awakes, and the frame hooks no longer reach it.
TEST_F(AnimatorTest, AwakeMovesALoadedPhysicsModeAnimatorToTheFixedList)
{
    AnimatorManager& manager = GetAnimatorManager();
    AnimatorController& controller = NewController();
    Animator& other = NewAnimator(&controller, "Other");
    Animator& animator = NewAnimator(&controller);
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    WriteObjectToVector(animator, &stored);
    animator.SetUpdateMode(Animator::kUpdateNormal);
    ASSERT_EQ(animator.m_FrameListIndex, 1);

    ReadObjectFromVector(&animator, stored);
    EXPECT_EQ(animator.GetUpdateMode(), Animator::kUpdateAnimatePhysics);
    animator.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(animator.m_FrameListIndex, -1);
    EXPECT_EQ(animator.m_FixedListIndex, 0);
    EXPECT_THAT(manager.GetFrameAnimators(), ElementsAre(&other));
    EXPECT_THAT(manager.GetFixedAnimators(), ElementsAre(&animator));

    SetClock(0.1);
    manager.UpdateFKMove();
    manager.UpdateRetargetIKWrite();
    EXPECT_EQ(Time(animator), 0.0f);
    EXPECT_GT(Time(other), 0.0f);
}

// Culled by renderers: a renderer added beside the animator joins its renderers, and when it becomes
// visible the animator poses at once, in that frame, by the frame's time step.
TEST_F(AnimatorTest, AnAddedRendererBecomingVisiblePosesInTheSameFrame)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    animator.SetCullingMode(Animator::kCullingBasedOnRenderers);
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(animator.GetGameObject(), ClassID_MeshRenderer);
    EXPECT_FALSE(animator.IsVisible());
    SetClock(0.1);
    const float step = GetTimeManager().GetDeltaTime();
    ASSERT_GT(step, 0.0f);
    GetAnimatorManager().UpdateFKMove();
    GetAnimatorManager().UpdateRetargetIKWrite();
    EXPECT_EQ(BarY(animator), 5.0f) << "culled: not written";
    const float before = Time(animator);

    renderer.RendererBecameVisible();
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_NEAR(Time(animator), before + step / 0.3f, 1e-5f) << "advanced once by the frame's step";
    EXPECT_NEAR(BarY(animator), Time(animator), 1e-5f) << "posed at once";
}

// A renderer that becomes visible during the animator's own step (from its clip's event) only marks
// it visible: the step is not run again inside itself, and its write pass, still to come, poses.
TEST_F(AnimatorTest, BecomingVisibleDuringTheStepOnlyStoresTheFlag)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    animator.SetCullingMode(Animator::kCullingBasedOnRenderers);
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(animator.GetGameObject(), ClassID_MeshRenderer);
    SetClock(0.1);
    ASSERT_GT(GetTimeManager().GetDeltaTime(), 0.0f) << "a nested step would advance by it";
    ASSERT_FALSE(animator.IsVisible());
    AnimationEventHandler() = [&](const FiredAnimationEvent&) { renderer.RendererBecameVisible(); };
    animator.Update(0.2f);
    AnimationEventHandler() = nullptr;
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(FiredAnimationEvents().size(), 1u);
    EXPECT_NEAR(Time(animator), 0.2f / 0.3f, 1e-5f) << "advanced once";
    EXPECT_NEAR(BarY(animator), Time(animator), 1e-5f) << "written by the same step";
}

namespace
{
void RegisterTransformChangeProbe()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kTransformChanged, &ProbeMessageCallback, ClassID_int);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kAnimatorMove, &ProbeMessageCallback, 0);
}

// A probe component that logs each transform change of its game object and each "OnAnimatorMove".
class AnimatorNotificationTest : public AnimatorTest
{
protected:
    std::vector<int> LeaveOwnClasses() override
    {
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterTransformChangeProbe);
        return {ClassID_Light};
    }

    static int Received(const char* message, Object& probe)
    {
        int count = 0;
        for (const ProbeEvent& event : ProbeLog())
            if (event.what == std::string("message:") + message && event.instanceID == probe.GetInstanceID())
                ++count;
        return count;
    }
    static int Changes(Object& probe) { return Received("OnTransformChanged", probe); }
};
} // namespace

// Each frame of both hook passes tells a moved transform once of its change, and a transform the
// clip does not move not at all.
TEST_F(AnimatorNotificationTest, OneNotificationPerMovedTransformPerFrame)
{
    AnimatorController& controller = NewController();
    Animator& animator = NewAnimator(&controller);
    Transform& bar = animator.GetTransform().GetChild(0);
    Quarn::GameObject& still = NewObject("Still", &animator.GetTransform());
    Object& moved = AddComponentOfClass(bar.GetGameObject(), ClassID_Light);
    Object& unmoved = AddComponentOfClass(still, ClassID_Light);
    AnimatorManager& manager = GetAnimatorManager();
    for (int frame = 1; frame <= 3; ++frame)
    {
        SetClock(0.05 * frame);
        ProbeLog().clear();
        manager.UpdateFKMove();
        manager.UpdateRetargetIKWrite();
        EXPECT_EQ(Changes(moved), 1) << "frame " << frame;
        EXPECT_EQ(Changes(unmoved), 0) << "frame " << frame;
    }
    EXPECT_NEAR(BarY(animator), Time(animator), 1e-5f);
}

// A clip that moves the animator's own transform: without a receiver of "OnAnimatorMove" the
// animator places the root itself; with one, the receiver is called once per frame instead and the
// root stays where it is.
TEST_F(AnimatorNotificationTest, OnAnimatorMoveReplacesTheRootsOwnMotion)
{
    AnimatorController& controller = NewController("");
    Animator& placed = NewAnimator(&controller, "Placed");
    Animator& scripted = NewAnimator(&controller, "Scripted");
    ProbeComponentBase& receiver = static_cast<ProbeComponentBase&>(AddComponentOfClass(scripted.GetGameObject(), ClassID_Light));
    receiver.m_SupportedMask = Quarn::kSupportsAnimatorMove;
    scripted.GetGameObject().SetSupportedMessagesDirty();
    AnimatorManager& manager = GetAnimatorManager();
    for (int frame = 1; frame <= 2; ++frame)
    {
        SetClock(0.05 * frame);
        ProbeLog().clear();
        manager.UpdateFKMove();
        manager.UpdateRetargetIKWrite();
        EXPECT_GT(Time(placed), 0.0f);
        EXPECT_NEAR(placed.GetTransform().GetLocalPosition().y, Time(placed), 1e-5f) << "frame " << frame;
        EXPECT_EQ(Time(scripted), Time(placed)) << "frame " << frame;
        EXPECT_EQ(scripted.GetTransform().GetLocalPosition().y, 0.0f) << "frame " << frame;
        EXPECT_EQ(Received("OnAnimatorMove", receiver), 1) << "frame " << frame;
    }
}

namespace
{
// The avatar asset registered beside the game's classes.
class AnimatorSkinTest : public AnimatorTest
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>([] {
            EngineBootstrapOptions options = ProbeEngineOptions({});
            options.classIDs.push_back(ClassID_Avatar);
            return options;
        }());
        EnsureTestTimeManager();
        SetClock(0.0);
        SetIsWorldPlaying(true);
        FiredAnimationEvents().clear();
    }

    Animator& OptimisedAnimator(bool withAvatar = true)
    {
        Quarn::GameObject& object = NewObject("Character");
        object.GetComponentTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
        Animator& animator = AddComponentOfClass<Animator>(object, ClassID_Animator);
        animator.SetHasTransformHierarchy(false);
        if (withAvatar)
        {
            Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kObjectCreateLocked));
            avatar->SetName("Hero");
            BuildTestAvatar(*avatar);
            animator.SetAvatar(avatar);
        }
        return animator;
    }
};

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b, const Matrix4x4f& c)
{
    Matrix4x4f m = a;
    m *= b;
    m *= c;
    return m;
}

uint32_t NodeHash(uint32_t node)
{
    return node == 0 ? 0u : kinetra::CRC32(TestAvatarPath(node).c_str());
}
} // namespace

// Bone path hashes to avatar skeleton nodes: refused for an animator with its bone transforms, for an
// avatar without skeleton and for a bone the skeleton lacks (reported, the indices up to it written).
TEST_F(AnimatorSkinTest, PathHashesToIndices)
{
    IAnimation& animation = *GetAnimationInterface();
    Animator& animator = OptimisedAnimator();
    uint16_t out[4] = {7, 7, 7, 7};
    const uint32_t found[3] = {NodeHash(16), NodeHash(0), NodeHash(9)};
    EXPECT_TRUE(animation.PathHashesToIndices(animator, found, 0, out)) << "nothing to map";
    EXPECT_EQ(out[0], 7);
    ASSERT_TRUE(animation.PathHashesToIndices(animator, found, 3, out));
    EXPECT_THAT(out, ::testing::ElementsAre(16, 0, 9, 7));

    LogCapture log;
    const uint32_t missing[3] = {NodeHash(2), 12345u, NodeHash(3)};
    EXPECT_FALSE(animation.PathHashesToIndices(animator, missing, 3, out));
    EXPECT_THAT(out, ::testing::ElementsAre(2, 65535, 9, 7)) << "stops at the missing bone";
    EXPECT_THAT(log.Messages(), ElementsAre("The input bones do not match the skeleton of the Avatar(Hero).\nPlease check if the Avatar is "
                                            "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer."));
    log.Clear();

    animator.SetHasTransformHierarchy(true);
    EXPECT_FALSE(animation.PathHashesToIndices(animator, nullptr, 3, out)) << "bones are transforms";
    Animator& plain = OptimisedAnimator(false);
    EXPECT_FALSE(animation.PathHashesToIndices(plain, found, 3, out)) << "no skeleton";
    EXPECT_TRUE(log.Messages().empty());
}

// Before the first evaluation the main-thread matrices are the avatar's default pose with its root at
// the animator's transform, after it the evaluated pose's, with the skin job on that pose equal to
// root · main-thread matrix · bind pose; a rotation of length 2 gives the unit rotation's matrix.
TEST_F(AnimatorSkinTest, WorldSpaceMatricesAndTheSkinJob)
{
    IAnimation& animation = *GetAnimationInterface();
    Animator& animator = OptimisedAnimator();
    ASSERT_EQ(animation.GetGlobalSpaceSkeletonPose(animator), nullptr);
    const uint16_t indices[3] = {0, 1, 2};
    Matrix4x4f out[3];
    ASSERT_TRUE(animation.CalculateWorldSpaceMatricesMainThread(animator, indices, 3, out));
    // Default pose node i: t = (f, f/2, −f) with f = 100 + i, no rotation, scale (1, 1, 2); node 1 is
    // under the root, node 2 under node 1.
    const Vector3f t0(1.0f, 2.0f, 3.0f), t1 = t0 + Vector3f(101.0f, 50.5f, -101.0f), t2 = t1 + Vector3f(102.0f, 51.0f, -204.0f);
    const Vector3f expected[3] = {t0, t1, t2};
    const float zScale[3] = {1.0f, 2.0f, 4.0f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(out[i].GetPosition(), expected[i]) << i;
        EXPECT_EQ(out[i].Get(2, 2), zScale[i]) << i;
    }
    EXPECT_FALSE(animation.CalculateWorldSpaceMatricesMainThread(OptimisedAnimator(false), indices, 3, out)) << "no avatar";

    // Evaluated: the main-thread matrices come from the animator's pose, and the skin job on that
    // pose gives root · main-thread matrix · bind pose.
    animator.SetRuntimeAnimatorController(&NewController());
    animator.Update(0.1f);
    const void* evaluated = animation.GetGlobalSpaceSkeletonPose(animator);
    ASSERT_NE(evaluated, nullptr);
    ASSERT_TRUE(animation.CalculateWorldSpaceMatricesMainThread(animator, indices, 3, out));
    EXPECT_NE(out[1].GetPosition(), expected[1]) << "no longer the default pose";
    Matrix4x4f binds[3], skinned[3], root;
    root.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    for (int i = 0; i < 3; ++i)
        binds[i].SetTRS(Vector3f(0.0f, float(i), 0.0f), Quaternionf(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f)), Vector3f(1.0f, 1.0f, 1.0f));
    CalculateSkinMatricesTask evaluatedTask;
    evaluatedTask.skeletonPose = evaluated;
    evaluatedTask.bonesIndex = indices;
    evaluatedTask.rootPose = root;
    evaluatedTask.boneCount = 3;
    evaluatedTask.bindPose = binds;
    evaluatedTask.outPose = skinned;
    animation.GetCalculateAnimatorSkinMatricesFunc()(&evaluatedTask);
    for (int i = 0; i < 3; ++i)
    {
        const Matrix4x4f main = Product(root, out[i], binds[i]);
        for (int e = 0; e < 16; ++e)
            EXPECT_NEAR(skinned[i].m_Data[e], main.m_Data[e], 1e-5f * std::max(1.0f, std::fabs(main.m_Data[e]))) << i << " " << e;
    }

    kinetra::skeleton::SkeletonPose pose;
    math::xform transforms[2];
    transforms[0] = math::xform(math::float4(1, 2, 3, 0), math::float4(0, 0, std::sqrt(2.0f), std::sqrt(2.0f)), math::float4(1, 1, 1, 1));
    transforms[1] = math::xform(math::float4(0, 5, 0, 0), math::float4(0, 0, 0, 1), math::float4(2, 2, 2, 1));
    pose.m_Count = 2;
    pose.m_X = transforms;
    Matrix4x4f bind[2], skin[2];
    bind[0].SetTranslate(Vector3f(0, 0, 7));
    bind[1].SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    const uint16_t bones[2] = {1, 0};
    CalculateSkinMatricesTask task;
    task.skeletonPose = &pose;
    task.bonesIndex = bones;
    task.rootPose.SetTranslate(Vector3f(10, 0, 0));
    task.boneCount = 2;
    task.bindPose = bind;
    task.outPose = skin;
    EXPECT_EQ(animation.GetCalculateAnimatorSkinMatricesFunc()(&task), nullptr);
    Matrix4x4f unit;
    unit.SetTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), Vector3f(1, 1, 1));
    Matrix4x4f scaled;
    scaled.SetTRS(Vector3f(0, 5, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2));
    const Matrix4x4f expectedSkin[2] = {Product(task.rootPose, scaled, bind[0]), Product(task.rootPose, unit, bind[1])};
    for (int i = 0; i < 2; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_NEAR(skin[i].m_Data[e], expectedSkin[i].m_Data[e], 1e-5f) << i << " " << e;
}

namespace
{
int gProviderDeletions = 0;
class CountedProvider : public KinetraAnimation
{
public:
    ~CountedProvider() override { ++gProviderDeletions; }
};
} // namespace

// The module's clean-up deletes whichever provider is registered (a test's stand-in included) and
// leaves none.
TEST_F(AnimatorSkinTest, CleanupDeletesTheRegisteredProvider)
{
    IAnimation* const module = GetAnimationInterface();
    ASSERT_NE(module, nullptr);
    gProviderDeletions = 0;
    SetAnimationInterface(new CountedProvider());
    KinetraAnimation::CleanupClass();
    EXPECT_EQ(gProviderDeletions, 1);
    EXPECT_EQ(GetAnimationInterface(), nullptr);
    SetAnimationInterface(module);
}


namespace
{
// A stored clip read back the way a loaded clip is, after `damage` changed its muscle clip.
AnimationClip& StoredRaise(const char* name, void (*damage)(kinetra::animation::ClipMuscleConstant&))
{
    AnimationClip* built = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    built->SetName(name);
    EXPECT_TRUE(ClipBuilder::BuildInto(*built, {RaiseY("Bar")}, ClipBuilder::Settings()));
    if (damage != nullptr)
        damage(*built->GetMuscleClip());
    const dynamic_array<uint8_t> bytes = WrittenBytes(*built);
    AnimationClip* read = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(read, bytes);
    read->AwakeFromLoad(kDidLoadFromDisk);
    return *read;
}

// One state per clip, named after it, the first the default.
AnimatorController& ControllerPlaying(const std::vector<AnimationClip*>& clips)
{
    using namespace ControllerBuilder;
    Controller description;
    StateMachine machine;
    machine.name = "Base Layer";
    for (size_t i = 0; i < clips.size(); ++i)
    {
        description.clips.push_back(PPtr<AnimationClip>(clips[i]));
        State state;
        state.name = clips[i]->GetName();
        Node leaf;
        leaf.clip = int(i);
        state.motions = {{leaf}};
        machine.states.push_back(state);
    }
    description.parameters = {{"Grounded", kinetra::kValueBool, 0.0f, 0, false}};
    description.stateMachines = {machine};
    description.layers = {Layer()};
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("Stored");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}
} // namespace

// A stored clip whose streamed curve count neither its key stream (three curves keyed six times) nor
// its bindings (three curves) back is refused with one error naming it, before anything is allocated
// for its curves or sampled into the shared output; the controller's other clip still plays.
TEST_F(AnimatorTest, StreamedCurveCountsTheClipCannotBackAreRefused)
{
    using kinetra::animation::ClipMuscleConstant;
    const char* const kStreamError =
        "Animation Clip Broken: the muscle clip is damaged (the streamed curve count exceeds the keys of its stream) and is not used.";
    const struct
    {
        const char* name;
        void (*damage)(ClipMuscleConstant&);
        const char* error;
    } cases[] = {
        {"a count the allocator refuses", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.curveCount = 0xFFFFFFFFu; }, kStreamError},
        {"a count the allocator grants", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.curveCount = 0x08000000u; }, kStreamError},
        {"one curve more than the stream keys", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.curveCount = 7; }, kStreamError},
        {"more curves than the bindings reach", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.curveCount = 6; },
         "Animation Clip Broken: its bindings name 3 curves but it samples 6; the clip binds nothing."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        AnimationClip& broken = StoredRaise("Broken", c.damage);
        AnimationClip& raise = StoredRaise("Raise", nullptr);
        Animator& animator = NewAnimator(&ControllerPlaying({&raise, &broken}));
        EXPECT_EQ(animator.SetBool(kinetra::CRC32("Grounded"), true), kGetSetValueResultOK);
        animator.Update(0.15f);
        EXPECT_NEAR(BarY(animator), 0.5f, 1e-5f) << "the intact clip plays";
        animator.Play(kinetra::CRC32("Broken"), 0, 0.0f);
        for (int frame = 0; frame < 3; ++frame)
            animator.Update(0.1f);
        EXPECT_EQ(uint32_t(animator.GetCurrentAnimatorStateInfo(0).m_Name), kinetra::CRC32("Broken"));
        EXPECT_EQ(BarY(animator), 5.0f) << "the refused clip animates nothing: the bar is at rest";
        EXPECT_EQ(broken.GetBindingConstant().genericBindings.size(), 1u) << "the rest of the clip is kept";
        ASSERT_THAT(log.Messages(), ElementsAre(c.error));
        EXPECT_EQ(log.Entries()[0].objectInstanceID, broken.GetInstanceID());
    }
}

// A state machine's motion-set count sizes every record an animator makes for it. A machine without
// states has no per-state arrays to hold the count against: its layers do, and a bound does. A
// damaged word is refused when the controller is read, so binding an animator to what was read
// allocates less than a megabyte, not half a million motion sets' worth.
TEST_F(AnimatorTest, StoredMotionSetCountsBeyondTheLayersAreRefusedBeforeAnAnimatorSizesRecordsByThem)
{
    const struct
    {
        uint32_t motionSets;
        const char* reason;
    } cases[] = {
        {509952, "state machine 0: 509952 motion sets, at most 256"},
        {2, "state machine 0: 2 motion sets, more than the layers that play it (1)"},
    };
    BaseAllocator& animation = *GetMemoryManager().GetAllocator(kMemAnimation);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reason);
        AnimatorController& valid = NewController();
        kinetra::statemachine::StateMachineConstant& machine = *valid.GetAsset()->m_StateMachineArray[0];
        machine.m_StateConstantCount = 0;
        machine.m_MotionSetCount = c.motionSets;
        const dynamic_array<uint8_t> bytes = WrittenBytes(valid);

        AnimatorController& read =
            *static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
        LogCapture log;
        ReadObjectFromVector(&read, bytes);
        read.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_THAT(log.Messages(), ElementsAre(Format("Animator Controller Game: the controller is damaged (%s) and is not used.", c.reason)));
        EXPECT_EQ(read.GetAsset(), nullptr);

        const size_t before = animation.GetAllocatedMemorySize();
        Animator& animator = NewAnimator(&read);
        animator.Prepare();
        animator.Update(kFrame);
        EXPECT_LT(animation.GetAllocatedMemorySize() - before, size_t(1) << 20) << "the animator's records for the read controller";
    }
}

// The numbers scripts and callers see for a parameter write and for the recorder.
TEST(AnimatorNumbers, WriteResultsAndRecorderModes)
{
    const struct
    {
        const char* name;
        int value;
        int number;
    } rows[] = {
        {"written", kGetSetValueResultOK, 0},
        {"type mismatch", kParameterMismatchFailure, 1},
        {"no such parameter", kParameterDoesNotExist, 2},
        {"no controller memory", kAnimatorNotInitialized, 3},
        {"driven by a curve", kParameterIsControlledByCurve, 4},
        {"in playback", kAnimatorInPlayback, 5},
        {"recorder off", Animator::kRecorderOff, 0},
        {"recorder playback", Animator::kRecorderPlayback, 1},
        {"recorder recording", Animator::kRecorderRecord, 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.number, row.value) << row.name;
}
