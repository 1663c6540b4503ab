// The clip asset's rules: its time range and length, event firing, the repair of an unknown
// animation type, and the order in which users and legacy states learn of changes and destruction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"

using ::testing::ElementsAre;

namespace
{
// Appends in the order given, without sorting, and does not awaken the clip, so a range that is
// already cached stays as it was.
void AddEvents(AnimationClip& clip, std::initializer_list<float> times)
{
    for (float time : times)
    {
        clip.GetEvents().emplace_back();
        clip.GetEvents().back().time = time;
    }
}

// Calls the legacy states' callback would see: the clip (null while it is destroyed), the number of
// states listed, and the range the clip gives then.
struct ClipCallback
{
    AnimationClip* clip;
    size_t states;
    std::pair<float, float> range;
};
std::vector<ClipCallback> gClipCallbacks;
// Chooses who unlinks the states of a dying clip: the recorder when true, the clip itself when
// false. It outlives the test that changes it, which therefore sets it back to true.
bool gDetachOnDestroy = true;

void RecordClipCallback(AnimationClip* clip, AnimationClip::AnimationStateList& states)
{
    // The states are counted before the list may be cleared below, and the range is asked for
    // during the callback, so it shows what the clip gives at that point. For a null clip (0, 0)
    // stands in.
    gClipCallbacks.push_back(ClipCallback{clip, states.size_slow(), clip != nullptr ? clip->GetRange() : std::make_pair(0.0f, 0.0f)});
    // Given null, the states let go of the clip, as the legacy states do.
    if (clip == nullptr && gDetachOnDestroy)
        states.clear();
}

// Reads the times through the recorded event pointers, so the events must still be in place in
// their clip when this is called.
std::vector<float> FiredTimes()
{
    std::vector<float> times;
    for (const FiredAnimationEvent& fired : FiredAnimationEvents())
        times.push_back(fired.event->time);
    return times;
}
} // namespace

TEST_F(AnimationClipTest, RangesAndLengths)
{
    const float kInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::function<void(AnimationClip&)> fill;
        // Whether AwakeFromLoad runs between filling the clip and checking it. Without it even an
        // empty clip has the range (0, 0) instead of (0, 1).
        bool awake;
        std::pair<float, float> range;
        float length;
    };
    const Case cases[] = {
        {"nothing", [](AnimationClip&) {}, true, {0.0f, 1.0f}, 1.0f},
        {"never awakened", [](AnimationClip&) {}, false, {0.0f, 0.0f}, 0.0f},
        {"object references hold one sample",
         [](AnimationClip& clip) {
             clip.GetPPtrCurves().resize(1);
             clip.GetPPtrCurves()[0].curve.resize(2);
             // The last reference sits at 2 and is held for one sample at the default rate of 60,
             // so the range ends at 2 + 1/60, about 2.0167.
             clip.GetPPtrCurves()[0].curve[1].time = 2.0f;
         },
         true, {0.0f, 2.0f + 1.0f / 60.0f}, 2.0f + 1.0f / 60.0f},
        {"first and last event",
         [](AnimationClip& clip) {
             clip.GetFloatCurves().resize(1);
             clip.GetFloatCurves()[0].curve = FloatCurveOf({0.5f, 3.0f});
             // The events reach beyond the curve on both sides (0.2 before 0.5, 4 after 3), so
             // both ends of the range come from events. The length is the end, 4, and not the
             // difference 3.8.
             AddEvents(clip, {0.2f, 1.0f, 4.0f});
         },
         true, {0.2f, 4.0f}, 4.0f},
        {"every curve kind",
         [](AnimationClip& clip) {
             // The first rotation curve stays without keys and must not affect the result. The
             // start -1 comes from the rotation and the end 5 from the scale; the length is again
             // the end, 5, not 6.
             clip.GetRotationCurves().resize(2);
             clip.GetRotationCurves()[1].curve = RotationCurve({-1.0f, 0.5f});
             clip.GetScaleCurves().resize(1);
             clip.GetScaleCurves()[0].curve = VectorCurve({0.25f, 5.0f});
         },
         true, {-1.0f, 5.0f}, 5.0f},
        {"animator clip without muscle clip",
         [](AnimationClip& clip) {
             // An animator type alone does not change the length: with no muscle clip it is still
             // the end of the curves, 2.5.
             clip.SetAnimationType(AnimationClip::kHumanoid);
             clip.GetPositionCurves().resize(1);
             clip.GetPositionCurves()[0].curve = VectorCurve({1.0f, 2.5f});
         },
         true, {1.0f, 2.5f}, 2.5f},
        {"animator clip takes the muscle clip's times",
         [](AnimationClip& clip) {
             clip.SetAnimationType(AnimationClip::kGeneric);
             clip.GetPositionCurves().resize(1);
             // The curve's 9 and the muscle clip's times disagree on purpose. The range follows
             // the curve, (0, 9), while the length is stop minus start, 3 - 1 = 2.
             clip.GetPositionCurves()[0].curve = VectorCurve({0.0f, 9.0f});
             kinetra::animation::ClipMuscleConstant* muscle =
                 clip.GetClipAllocator().Construct<kinetra::animation::ClipMuscleConstant>(16);
             muscle->m_StartTime = 1.0f;
             muscle->m_StopTime = 3.0f;
             clip.SetMuscleClip(muscle, 100);
         },
         true, {0.0f, 9.0f}, 2.0f},
    };
    for (const Case& c : cases)
    {
        // A fresh clip for each case, since content and cached range would otherwise carry over.
        AnimationClip& clip = NewClip();
        c.fill(clip);
        if (c.awake)
            clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(clip.GetRange(), c.range) << c.name;
        EXPECT_FLOAT_EQ(clip.GetLength(), c.length) << c.name;
    }

    // The range stays cached until the next AwakeFromLoad.
    AnimationClip& clip = NewClip();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 1.0f));
    // A lone event at 7 gives the range (7, 7) after the next awakening: it replaces the default
    // (0, 1) and does not widen it.
    AddEvents(clip, {7.0f});
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 1.0f));
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(clip.GetRange(), std::make_pair(7.0f, 7.0f));
    EXPECT_NE(clip.GetRange().first, kInfinity);
}

TEST_F(AnimationClipTest, EventsFireOncePerPassInListOrder)
{
    struct Case
    {
        std::initializer_list<float> events;
        float previous;
        float current;
        std::vector<float> fired;
    };
    // Going forward, an event at the previous time stays silent and one at the current time fires,
    // except that a start at exactly 0 also fires an event at 0, one of the two. Going from 0.8 to
    // 0.2 passes the end: 0.9 fires, then 0.1. When such a pass stops at exactly 0.1, the event
    // there does not fire yet.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.5f}, 0.0f, 0.5f, {0.0f, 0.5f}},
        {{0.0f, 0.0f, 0.5f}, 0.25f, 0.5f, {0.5f}},
        {{0.0f, 0.0f, 0.5f}, 0.5f, 0.5f, {}},
        {{0.1f, 0.9f}, 0.8f, 0.2f, {0.9f, 0.1f}},
        {{0.1f, 0.9f}, 0.8f, 0.1f, {0.9f}},
        {{0.1f, 0.9f}, 0.1f, 0.9f, {0.9f}},
    };
    Quarn::Component& target = *static_cast<Quarn::Component*>(Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked));
    for (const Case& c : cases)
    {
        AnimationClip& clip = NewClip();
        AddEvents(clip, c.events);
        EXPECT_TRUE(clip.HasAnimationEvents());
        // The record is shared by all cases, so it is emptied right before each firing.
        FiredAnimationEvents().clear();
        clip.FireAnimationEvents(c.previous, c.current, target);
        EXPECT_EQ(FiredTimes(), c.fired) << c.previous << " -> " << c.current;
        for (const FiredAnimationEvent& fired : FiredAnimationEvents())
        {
            // The clip is asked directly, with no animation state involved, so the record carries
            // none.
            EXPECT_EQ(fired.state, nullptr);
            EXPECT_EQ(fired.component, &target);
        }
    }
    // The first of the two events at 0 is the one fired from a start at exactly 0.
    AnimationClip& clip = NewClip();
    AddEvents(clip, {0.0f, 0.0f});
    FiredAnimationEvents().clear();
    clip.FireAnimationEvents(0.0f, 0.1f, target);
    ASSERT_EQ(FiredAnimationEvents().size(), 1u);
    // Both events have the same time, so only the address tells which of them fired.
    EXPECT_EQ(FiredAnimationEvents()[0].event, &clip.GetEvents()[0]);
    EXPECT_FALSE(NewClip().HasAnimationEvents());
}

TEST_F(AnimationClipTest, UnknownAnimationTypesAreRepairedToLegacy)
{
    for (int type : {0, 1, 2, 3, 4, 7, -1})
    {
        AnimationClip& clip = NewClip();
        FillClip(clip);
        // Set after FillClip, which chooses the generic type itself.
        clip.SetAnimationType(type);
        clip.CheckConsistency();
        // 1 to 3 are the known types; 0, 4, 7 and -1 stand for values below and above them.
        const bool known = type >= 1 && type <= 3;
        EXPECT_EQ(clip.GetAnimationType(), known ? type : 1) << type;
        EXPECT_EQ(clip.IsAnimatorMotion(), type == 2 || type == 3) << type;
        // A known type keeps its muscle clip, the legacy type 1 included. An unknown one loses it
        // together with the bindings.
        EXPECT_EQ(clip.GetRuntimeAsset() != nullptr, known) << type;
        EXPECT_EQ(clip.GetBindingConstant().genericBindings.size(), known ? 2u : 0u) << type;
        EXPECT_EQ(clip.GetBindingConstant().pptrCurveMapping.size(), known ? 1u : 0u) << type;
        // The repair gives back the allocator's memory too, so a muscle clip pointer taken before
        // CheckConsistency must not be used after a repair.
        EXPECT_EQ(clip.GetClipAllocator().GetFirstBlock() != nullptr, known) << type;
        // Curves and events survive the repair.
        EXPECT_EQ(clip.GetRotationCurves().size(), 2u) << type;
        EXPECT_EQ(clip.GetEvents().size(), 2u) << type;
    }
    // A muscle clip whose size is unknown is not handed out.
    AnimationClip& clip = NewClip();
    FillClip(clip);
    clip.SetMuscleClip(clip.GetMuscleClip(), 0);
    EXPECT_EQ(clip.GetRuntimeAsset(), nullptr);
}

TEST_F(AnimationClipTest, UsersHearOfChangesBeforeTheRangeIsForgottenAndStatesAfter)
{
    AnimationClip::SetDidModifyClipCallback(&RecordClipCallback);
    gClipCallbacks.clear();
    AnimationClip& clip = NewClip();
    // From here on the message handler notes this clip's range along with the receiver.
    ObservedClip() = &clip;
    const Object& first = NewMotionUser(clip);
    const Object& second = NewMotionUser(clip);
    ListNode<AnimationState> states[2];
    clip.GetAnimationStates().push_back(states[0]);
    clip.GetAnimationStates().push_back(states[1]);

    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Settles the old range at (0, 1) before the events change the content. The next awakening
    // leads to (0.5, 2), so the two ranges tell which side of the reset a listener was called on.
    EXPECT_EQ(clip.GetRange(), std::make_pair(0.0f, 1.0f));
    AddEvents(clip, {0.5f, 2.0f});
    // Drops what the first awakening recorded, so that the counts below belong to the second one
    // alone.
    MotionUserCalls().clear();
    gClipCallbacks.clear();
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);

    // Last user first; both still see the old range.
    ASSERT_EQ(MotionUserCalls().size(), 2u);
    EXPECT_EQ(MotionUserCalls()[0].user, second.GetInstanceID());
    EXPECT_EQ(MotionUserCalls()[1].user, first.GetInstanceID());
    for (const MotionUserCall& call : MotionUserCalls())
        EXPECT_EQ(call.range, std::make_pair(0.0f, 1.0f));
    // The states' callback comes after the reset, with both states.
    ASSERT_EQ(gClipCallbacks.size(), 1u);
    EXPECT_EQ(gClipCallbacks[0].clip, &clip);
    EXPECT_EQ(gClipCallbacks[0].states, 2u);
    EXPECT_EQ(gClipCallbacks[0].range, std::make_pair(0.5f, 2.0f));
}

// The states let go before anything of the clip is freed; states the callback kept are unlinked by
// the clip itself (their nodes outlive it here).
TEST_F(AnimationClipTest, DestroyingAClipDetachesItsStatesAndTellsItsUsers)
{
    AnimationClip::SetDidModifyClipCallback(&RecordClipCallback);
    // In the first pass the recorder empties the list of states; in the second it leaves them, and
    // the clip has to unlink them.
    for (bool detach : {true, false})
    {
        gDetachOnDestroy = detach;
        gClipCallbacks.clear();
        MotionUserCalls().clear();
        AnimationClip& clip = NewClip();
        FillClip(clip);
        const Object& user = NewMotionUser(clip);
        ListNode<AnimationState> states[2];
        clip.GetAnimationStates().push_back(states[0]);
        clip.GetAnimationStates().push_back(states[1]);

        // No clip is observed in this test, so the handler notes the user without asking a clip
        // under destruction for its range.
        DestroySingleObject(&clip);
        ASSERT_EQ(gClipCallbacks.size(), 1u) << detach;
        EXPECT_EQ(gClipCallbacks[0].clip, nullptr);
        EXPECT_EQ(gClipCallbacks[0].states, 2u);
        // The nodes are locals of this loop and still exist, so they can be asked after the clip
        // has gone.
        EXPECT_FALSE(states[0].IsInList());
        EXPECT_FALSE(states[1].IsInList());
        ASSERT_EQ(MotionUserCalls().size(), 1u) << detach;
        EXPECT_EQ(MotionUserCalls()[0].user, user.GetInstanceID());
        // The link is gone from the user's side as well; a remaining entry would refer to a
        // destroyed clip.
        EXPECT_EQ(m_UserLists.back()->GetSize(), 0);
    }
    gDetachOnDestroy = true;
}

TEST_F(AnimationClipTest, NewClipDefaults)
{
    // Not awakened, so these are the values the clip is created with.
    AnimationClip& clip = NewClip();
    EXPECT_EQ(clip.GetSampleRate(), 60.0f);
    EXPECT_FALSE(clip.GetCompressed());
    EXPECT_TRUE(clip.GetUseHighQualityCurve());
    EXPECT_EQ(clip.GetWrapMode(), 0);
    // The legacy type, the same one that unknown types are repaired to.
    EXPECT_EQ(clip.GetAnimationType(), 1);
    EXPECT_EQ(clip.GetMuscleClip(), nullptr);
    EXPECT_EQ(clip.GetMuscleClipSize(), 0u);
    EXPECT_EQ(clip.GetBounds().GetCenter(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(clip.GetBounds().GetExtent(), Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(clip.GetRotationCurves().empty() && clip.GetPositionCurves().empty() && clip.GetScaleCurves().empty());
    EXPECT_TRUE(clip.GetFloatCurves().empty() && clip.GetPPtrCurves().empty() && clip.GetEvents().empty());
}
