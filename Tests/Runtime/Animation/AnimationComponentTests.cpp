// The legacy Animation component: weights and layers blended into transforms on the optimized and
// generic paths, additive states, cross-fades, queued clones, the end pose of a stopping state,
// play on awake, reported failures, culling by renderers, the network provider's records and the
// awakening of objects whose fields were animated.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Compares each component with an absolute tolerance of 1e-5, so a mismatch names the axis as well
// as the case.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class AnimationComponentTest : public LegacyAnimationTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, as the objects below are made with its help. A and B
        // are children of the root, which is what the curve paths "A" and "B" refer to.
        LegacyAnimationTest::SetUp();
        m_Root = &NewObject("Root");
        m_A = &NewObject("A", &m_Root->GetComponentTransform()).GetComponentTransform();
        m_B = &NewObject("B", &m_Root->GetComponentTransform()).GetComponentTransform();
    }

    // A clip holding the position of A (and of B when given) constant over (0, 1).
    AnimationClip& PositionClip(const char* name, Vector3f a, const Vector3f* b = nullptr)
    {
        AnimationClip& clip = NewClip(name, 1.0f);
        // The clip from NewClip arrives with float curve content of its own, which would otherwise
        // be bound and played next to the positions.
        clip.GetFloatCurves().clear();
        clip.GetPositionCurves().resize(b != nullptr ? 2 : 1);
        clip.GetPositionCurves()[0].path = "A";
        // Two equal keys: the sample is the same at whatever time it is read, so a test of weights
        // need not care about the clock.
        clip.GetPositionCurves()[0].curve = LinearVector({{0.0f, a}, {1.0f, a}});
        if (b != nullptr)
        {
            clip.GetPositionCurves()[1].path = "B";
            clip.GetPositionCurves()[1].curve = LinearVector({{0.0f, *b}, {1.0f, *b}});
        }
        // Awakened after the curves are in place, because the range is worked out again only then.
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    AnimationClip& MovingClip(const char* name, Vector3f from, Vector3f to)
    {
        AnimationClip& clip = NewClip(name, 1.0f);
        clip.GetFloatCurves().clear();
        clip.GetPositionCurves().resize(1);
        clip.GetPositionCurves()[0].path = "A";
        // Linear between the keys, so the position at time 0.5 is midway between `from` and `to`.
        clip.GetPositionCurves()[0].curve = LinearVector({{0.0f, from}, {1.0f, to}});
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    AnimationClip& RotationClip(const char* name, Quaternionf q)
    {
        AnimationClip& clip = NewClip(name, 1.0f);
        clip.GetFloatCurves().clear();
        clip.GetRotationCurves().resize(1);
        clip.GetRotationCurves()[0].path = "A";
        clip.GetRotationCurves()[0].curve = LinearRotation({{0.0f, q}, {1.0f, q}});
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // Enables the state with a layer, weight and blend mode, as scripts could.
    AnimationState& Set(Animation& animation, const char* name, float weight, int layer = 0, int blendMode = 0)
    {
        // The name must be that of an attached clip, since the state is used right after the
        // check. Blend mode 0 blends and 1 adds. The state is returned so that a caller can go on
        // to set its time.
        AnimationState* state = animation.GetState(name);
        EXPECT_NE(state, nullptr) << name;
        state->SetEnabled(true);
        state->SetWeight(weight);
        state->SetLayer(layer);
        state->SetBlendMode(blendMode);
        return *state;
    }
    // The engine's clock, which stands still unless a test moves it with SetClock.
    double Now() { return GetTimeManager().GetCurTime(); }

    Quarn::GameObject* m_Root = nullptr;
    Transform* m_A = nullptr;
    Transform* m_B = nullptr;
};
} // namespace

TEST_F(AnimationComponentTest, WeightsAndLayers)
{
    // Of the clips here P0 alone moves B, so B shows whether P0 had a share, apart from what
    // happens to A.
    const Vector3f b0(0, 0, 2);
    AnimationClip& p0 = PositionClip("P0", Vector3f(0, 0, 1), &b0);
    AnimationClip& p1 = PositionClip("P1", Vector3f(1, 0, 0));
    AnimationClip& p2 = PositionClip("P2", Vector3f(0, 1, 0));
    AnimationClip& add = MovingClip("Add", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    // Starts at (0, 2, 0) and not at the origin, so adding its value instead of its change from
    // the first key would give a different result.
    AnimationClip& lift = MovingClip("Lift", Vector3f(0, 2, 0), Vector3f(0, 3, 0));
    struct Weighted
    {
        const char* name;
        float weight;
        int layer;
        int blendMode;
    };
    struct Case
    {
        const char* what;
        std::vector<Weighted> states;
        Vector3f a;
        Vector3f b;
    };
    // B's position before the update. It must still be there in the cases where no playing clip
    // animates B.
    const Vector3f rest(9, 9, 9);
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Weights within a layer are divided by their sum when alone in the lowest layer: 0.5 / 0.5
    // gives the full value. A layer takes its share first and leaves the rest: 0.6 of (1, 0, 0)
    // and 0.4 of (0, 0, 1). A sum of 1.4 is scaled down to 0.5 each and leaves nothing. This is
    // settled per curve, so P0 still moves B fully where the upper layer animates only A.
    const Case cases[] = {
        {"alone at 0.5 the curve is written unchanged", {{"P1", 0.5f, 0, 0}}, Vector3f(1, 0, 0), rest},
        {"0.25 and 0.75", {{"P1", 0.25f, 0, 0}, {"P2", 0.75f, 0, 0}}, Vector3f(0.25f, 0.75f, 0), rest},
        {"layer 1 at 0.6 over layer 0", {{"P1", 0.6f, 1, 0}, {"P0", 1.0f, 0, 0}}, Vector3f(0.6f, 0, 0.4f), b0},
        {"layer 1 summing 1.4 takes everything it animates", {{"P1", 0.7f, 1, 0}, {"P2", 0.7f, 1, 0}, {"P0", 1.0f, 0, 0}},
         Vector3f(0.5f, 0.5f, 0), b0},
        {"0.0001 takes no part", {{"P1", 0.0001f, 0, 0}, {"P2", 1.0f, 0, 0}}, Vector3f(0, 1, 0), rest},
        {"additive weight 2 acts as 1", {{"P0", 1.0f, 0, 0}, {"Add", 2.0f, 0, 1}}, Vector3f(1, 0, 1), b0},
        // Layer 2 takes 0.5 and leaves 0.5; layer 1 takes half of that and leaves 0.25 to layer 0.
        {"three layers at 0.5, 0.5 and 1", {{"P1", 0.5f, 2, 0}, {"P2", 0.5f, 1, 0}, {"P0", 1.0f, 0, 0}}, Vector3f(0.5f, 0.25f, 0.25f), b0},
        // An additive clip adds its change from its first key: (0, 3, 0) − (0, 2, 0) at half weight.
        {"additive relative to its first key", {{"P0", 1.0f, 0, 0}, {"Lift", 0.5f, 0, 1}}, Vector3f(0, 0.5f, 1), b0},
        // A script's NaN weight is not above 0.0001; an infinite one takes everything and leaves
        // each weight infinity × 0, so the total is not above 0.0001 and every weight becomes 0.
        {"NaN takes no part", {{"P1", kNaN, 0, 0}, {"P2", 1.0f, 0, 0}}, Vector3f(0, 1, 0), rest},
        {"+infinity leaves every weight 0", {{"P1", kInf, 0, 0}, {"P2", 1.0f, 0, 0}}, Vector3f(0, 0, 0), rest},
        {"+infinity in layer 1 leaves layer 0 only what layer 1 does not animate", {{"P1", kInf, 1, 0}, {"P0", 1.0f, 0, 0}},
         Vector3f(0, 0, 0), b0},
        {"-infinity takes no part", {{"P1", -kInf, 0, 0}, {"P2", 1.0f, 0, 0}}, Vector3f(0, 1, 0), rest},
        {"additive NaN takes no part", {{"P0", 1.0f, 0, 0}, {"Add", kNaN, 0, 1}}, Vector3f(0, 0, 1), b0},
        {"additive +infinity acts as 1", {{"P0", 1.0f, 0, 0}, {"Add", kInf, 0, 1}}, Vector3f(1, 0, 1), b0},
    };
    for (const Case& c : cases)
    {
        // New objects for each case, because blended positions stay in the transforms and B has to
        // start from its rest position.
        Quarn::GameObject& root = NewObject("Blend");
        Transform& a = NewObject("A", &root.GetComponentTransform()).GetComponentTransform();
        Transform& b = NewObject("B", &root.GetComponentTransform()).GetComponentTransform();
        b.SetLocalPosition(rest);
        Animation& animation = AddAnimation(root, {&p0, &p1, &p2, &add, &lift});
        for (const Weighted& w : c.states)
            Set(animation, w.name, w.weight, w.layer, w.blendMode);
        // The additive clips are read at their end.
        animation.GetState("Add")->SetTime(1.0f);
        animation.GetState("Lift")->SetTime(1.0f);
        // The clock has not moved since the times were set, so the additive states are read at
        // time 1, their last key.
        animation.UpdateAnimation(Now());
        ExpectNear(a.GetLocalPosition(), c.a, c.what);
        ExpectNear(b.GetLocalPosition(), c.b, c.what);
    }
}

TEST_F(AnimationComponentTest, OppositeRotationSamplesReinforce)
{
    // A turn of 0.6 radians about y. The second clip stores the negated quaternion, which is the
    // same rotation; adding the two at equal weight without aligning their signs would give zero.
    const Quaternionf q(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f));
    AnimationClip& r1 = RotationClip("R1", q);
    AnimationClip& r2 = RotationClip("R2", Quaternionf(-q.x, -q.y, -q.z, -q.w));
    Animation& animation = AddAnimation(*m_Root, {&r1, &r2});
    Set(animation, "R1", 0.5f);
    Set(animation, "R2", 0.5f);
    animation.UpdateAnimation(Now());
    const Quaternionf& r = m_A->GetLocalRotation();
    // The result may come out as q or as -q. Multiplying by the sign of w makes both comparable
    // with q, whose w is positive.
    const float sign = r.w < 0.0f ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * r.y, q.y, 1e-6f);
    EXPECT_NEAR(sign * r.w, q.w, 1e-6f);
}

// An additive turn of 270 degrees about z (w below 0) counts as the shorter −90: at weight 0.5 it
// turns A by −45 degrees, not by +135.
TEST_F(AnimationComponentTest, AnAdditiveRotationTakesTheShorterWay)
{
    const float half = 0.70710678f;
    AnimationClip& clip = NewClip("Turn", 1.0f);
    clip.GetFloatCurves().clear();
    clip.GetRotationCurves().resize(1);
    clip.GetRotationCurves()[0].path = "A";
    clip.GetRotationCurves()[0].curve = LinearRotation({{0.0f, Quaternionf(0, 0, 0, 1)}, {1.0f, Quaternionf(0, 0, half, -half)}});
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    Animation& animation = AddAnimation(*m_Root, {&clip});
    // At time 1 the state stands at the end of the turn, so the weight of 0.5 applies to all of
    // it.
    Set(animation, "Turn", 0.5f, 0, 1).SetTime(1.0f);
    animation.UpdateAnimation(Now());
    const Quaternionf& r = m_A->GetLocalRotation();
    // The signs are compared as they are: the result is expected with w above 0, unlike in the
    // test before this one.
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, -0.38268343f, 1e-6f); // −sin 22.5°
    EXPECT_NEAR(r.w, 0.92387953f, 1e-6f);  // cos 22.5°
}

TEST_F(AnimationComponentTest, OptimizedAndGenericPathsAgree)
{
    std::vector<AnimationClip*> clips;
    char name[8];
    // 33 clips, one more than the 32 states up to which the cases below expect the optimized path.
    for (int i = 0; i < 33; ++i)
    {
        std::snprintf(name, sizeof(name), "S%02d", i);
        // Each clip has its own x, so a state that is left out or counted twice shifts the mean.
        // Since z is 1 everywhere, it must stay 1 and shows whether the weights were divided by
        // their sum.
        clips.push_back(&PositionClip(name, Vector3f(float(i), float(i % 5), 1.0f)));
    }
    AnimationClip& extra = PositionClip("Extra", Vector3f(100, 100, 100));
    struct Case
    {
        const char* what;
        int states;
        // Attaches one more clip behind the others without enabling its state. Its (100, 100, 100)
        // must not show in the result, yet as the 33rd state it is enough to bring about the
        // generic path.
        bool extraLast;
        bool optimized;
    };
    const Case cases[] = {
        {"32 qualifying states alone", 32, false, true},
        {"32 qualifying states followed by another", 32, true, false},
        {"33 qualifying states", 33, false, false},
    };
    for (const Case& c : cases)
    {
        Quarn::GameObject& root = NewObject("Many");
        Transform& a = NewObject("A", &root.GetComponentTransform()).GetComponentTransform();
        Animation& animation = AddAnimation(root, {});
        Animation::Animations references;
        for (int i = 0; i < c.states; ++i)
            references.push_back(clips[size_t(i)]);
        if (c.extraLast)
            references.push_back(&extra);
        animation.SetClips(references);
        // The expected position is worked out here independently: the sum of value × weight,
        // divided by the sum of weights. For 32 states the weights run from 0.5 to 0.81 and add up
        // to 20.96.
        Vector3f expected(0, 0, 0);
        float total = 0.0f;
        for (int i = 0; i < c.states; ++i)
        {
            const float weight = 0.5f + 0.01f * float(i);
            Set(animation, clips[size_t(i)]->GetName(), weight);
            expected += Vector3f(float(i), float(i % 5), 1.0f) * weight;
            total += weight;
        }
        animation.UpdateAnimation(Now());
        ExpectNear(a.GetLocalPosition(), expected * (1.0f / total), c.what);
        // The optimized path keeps a mask per bound curve; the generic one leaves them alone.
        ASSERT_FALSE(animation.GetBoundCurves().empty());
        // Read after the update, which fills the bound curves and sets the masks. Both paths must
        // give the same position, so the mask is what tells them apart.
        EXPECT_EQ(animation.GetBoundCurves()[0].mask != 0, c.optimized) << c.what;
    }
}

// A stored clip whose float curve names a transform's position, rotation or scale (properties that
// take vector and rotation curves) has that curve left unbound with one error naming the clip, on the
// blending and the additive path alike; its other curve plays (read under ASan).
TEST_F(AnimationComponentTest, CurvesOfAnotherKindThanTheirPropertyAreNotBound)
{
    const struct
    {
        const char* attribute;
        const char* takes;
    } cases[] = {{"m_LocalPosition", "vector"}, {"m_LocalRotation", "rotation"}, {"m_LocalScale", "vector"}};
    for (const auto& c : cases)
        for (int blendMode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << c.attribute << ", blend mode " << blendMode);
            // A valid clip: A moves, and a float curve on a path nothing has.
            AnimationClip& written = NewClip("Broken", 1.0f);
            // The float curve that NewClip supplies is kept this time; it becomes the mismatched
            // one below.
            written.GetPositionCurves().resize(1);
            written.GetPositionCurves()[0].path = "A";
            written.GetPositionCurves()[0].curve = LinearVector({{0.0f, Vector3f(0, 0, 0)}, {1.0f, Vector3f(1, 0, 0)}});
            AnimationClip::FloatCurve& damaged = written.GetFloatCurves()[0];
            damaged.path = "B";
            damaged.attribute = c.attribute;
            // The clip goes through its stored form, so the mismatched curve arrives by loading,
            // as it would from a file.
            const dynamic_array<uint8_t> bytes = WrittenBytes(written);
            // The name given here is replaced by the stored one, which is why the state and the
            // error message below say "Broken".
            AnimationClip& read = NewClip("Read");
            // Opened before the clip is read, so an error logged on loading would be counted as
            // well as one logged on binding.
            LogCapture log;
            ReadObjectFromVector(&read, bytes);
            read.AwakeFromLoad(kDidLoadFromDisk);

            Quarn::GameObject& root = NewObject("Kinds");
            Transform& a = NewObject("A", &root.GetComponentTransform()).GetComponentTransform();
            Transform& b = NewObject("B", &root.GetComponentTransform()).GetComponentTransform();
            // A position no curve contains: a write to B through the refused curve would move it
            // away from here.
            b.SetLocalPosition(Vector3f(9, 9, 9));
            Animation& animation = AddAnimation(root, {&read});
            Set(animation, "Broken", 1.0f, 0, blendMode).SetTime(0.5f);
            animation.UpdateAnimation(Now());
            // Both blend modes lead to the same place. Blending writes the curve's (0.5, 0, 0) at
            // time 0.5; adding puts the change from the first key, also (0.5, 0, 0), onto A at the
            // origin.
            ExpectNear(a.GetLocalPosition(), Vector3f(0.5f, 0, 0), "the position curve plays");
            ExpectNear(b.GetLocalPosition(), Vector3f(9, 9, 9), "the refused curve's transform");
            ExpectNear(b.GetLocalScale(), Vector3f(1, 1, 1), "the refused curve's transform");
            EXPECT_EQ(b.GetLocalRotation().w, 1.0f);
            // Requires exactly one message for the whole run of loading, binding and sampling.
            ASSERT_THAT(log.Messages(), ::testing::ElementsAre(std::string("Animation Clip Broken: its float curve '") + c.attribute +
                                                               "' of 'B' is bound to a property that takes a " + c.takes +
                                                               " curve; the curve is not bound."));
            EXPECT_EQ(log.Entries()[0].objectInstanceID, read.GetInstanceID());
        }
}

TEST_F(AnimationComponentTest, CrossFadeFadesItsLayerAndStopsWhenFaded)
{
    for (int playMode : {int(Animation::kStopSameLayer), int(Animation::kStopAll)})
    {
        Quarn::GameObject& root = NewObject("Fading");
        Animation& animation = AddAnimation(root, {&PositionClip("a", Vector3f(1, 0, 0)), &PositionClip("b", Vector3f(0, 1, 0)),
                                                   &PositionClip("c", Vector3f(0, 0, 1))});
        // Kept so that the clock can be set back at the end, which lets both play modes run from
        // the same time.
        const double start = Now();
        animation.Play("b", 0);
        AnimationState& c = *animation.GetState("c");
        // Moved to layer 1 before it plays. The fade below is started on layer 0, so the play mode
        // decides whether c is affected; b must still be enabled at this point to have something
        // to fade.
        c.SetLayer(1);
        animation.Play("c", 0);
        AnimationState& b = *animation.GetState("b");
        ASSERT_TRUE(b.GetEnabled());

        animation.CrossFade("a", 0.5f, playMode);
        // Half of the 0.5 s fade: b has fallen from 1 to 0.5 and a has risen from 0 to 0.5.
        SetClock(start + 0.25);
        animation.UpdateAnimation(Now());
        EXPECT_FLOAT_EQ(b.GetWeight(), 0.5f);
        EXPECT_FLOAT_EQ(animation.GetState("a")->GetWeight(), 0.5f);
        // Past the end of the fade, so b has reached weight 0 and is disabled by the same update.
        SetClock(start + 0.625);
        animation.UpdateAnimation(Now());
        EXPECT_FALSE(b.GetEnabled()) << "stopped once faded";
        EXPECT_EQ(b.GetWeight(), 0.0f);
        // Stopping the same layer leaves c playing at full weight on layer 1; stopping all fades
        // it out together with b.
        if (playMode == Animation::kStopSameLayer)
        {
            EXPECT_TRUE(c.GetEnabled());
            EXPECT_EQ(c.GetWeight(), 1.0f);
        }
        else
        {
            EXPECT_FALSE(c.GetEnabled());
        }
        SetClock(start);
    }
}

TEST_F(AnimationComponentTest, AQueuedCloneIsNamedOnlyWhenItsSourceHasAClip)
{
    AnimationClip& next = PositionClip("Next", Vector3f(0, 5, 0));
    Animation& animation = AddAnimation(*m_Root, {&next});
    AnimationState* state = animation.GetState("Next");
    ASSERT_NE(state, nullptr);
    // The state outlives its clip: it stays in the component with a null clip and still knows its
    // name.
    DestroySingleObject(&next);
    ASSERT_EQ(state->GetClip(), nullptr);
    // Cloned directly, because the clone is wanted here without its being queued or started. Its
    // own name needs the clip and stays empty, while the parent name is taken from the source
    // state.
    AnimationState* clone = animation.CloneAnimation(state);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "");
    EXPECT_EQ(clone->GetParentName(), "Next");
}

TEST_F(AnimationComponentTest, QueuedCloneStartsWhenItsFadeLengthIsLeft)
{
    AnimationClip& once = MovingClip("Once", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    once.SetWrapMode(kWrapModeOnce);
    Animation& animation = AddAnimation(*m_Root, {&once, &PositionClip("Next", Vector3f(0, 5, 0))});
    const double start = Now();
    animation.Play("Once", 0);
    // The clone waits until what is left of the playing state fits the fade length of 0.3 s.
    AnimationState* clone = animation.QueueCrossFade("Next", 0.3f, Animation::kWaitForOthers, Animation::kStopSameLayer);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetName(), "Next - Queued Clone");
    EXPECT_EQ(clone->GetParentName(), "Next");
    // The two attached clips and the clone, which counts as a state from the moment it is queued.
    EXPECT_EQ(animation.GetStateCount(), 3);

    // The clip lasts 1 s, so 1 - 0.625 = 0.375 s are left, more than the fade length; at 0.75 it
    // is 0.25 s and the clone may start.
    SetClock(start + 0.625);
    animation.UpdateAnimation(Now());
    EXPECT_FALSE(clone->GetEnabled()) << "0.375 s left";
    SetClock(start + 0.75);
    animation.UpdateAnimation(Now());
    EXPECT_TRUE(clone->GetEnabled()) << "0.25 s left";
    EXPECT_TRUE(clone->IsFading());
    // Once started, the clone leaves the queue but is still one of the states.
    EXPECT_TRUE(animation.GetQueued().empty());

    // Played to its end and stopped, the clone goes with the next update.
    SetClock(start + 3.0);
    // Started at 0.75 with a clip of 1 s, the clone has run out well before 3.0. This update stops
    // it and the following one removes it, so both are needed before the count is back to 2.
    animation.UpdateAnimation(Now());
    SetClock(start + 3.5);
    animation.UpdateAnimation(Now());
    EXPECT_EQ(animation.GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, StopAlsoRemovesUnstartedQueuedClones)
{
    AnimationClip& loop = PositionClip("Loop", Vector3f(1, 0, 0));
    // A looping state has no end to wait for, so whatever is queued behind it stays in the queue.
    loop.SetWrapMode(kWrapModeLoop);
    Animation& animation = AddAnimation(*m_Root, {&loop, &PositionClip("Next", Vector3f(0, 1, 0))});
    animation.Play("Loop", 0);
    animation.Play("Next", Animation::kPlayQueued);
    animation.Play("Next", Animation::kPlayQueued);
    // Hands over a time 5 s ahead without moving the clock, several rounds of the 1 s loop.
    animation.UpdateAnimation(Now() + 5.0);
    EXPECT_EQ(animation.GetQueued().size(), 2u) << "never starts behind a looping state";
    animation.Stop();
    EXPECT_TRUE(animation.GetQueued().empty());
    // Stop empties the queue at once; the count of states is checked after a further update, with
    // both clones gone.
    animation.UpdateAnimation(Now());
    EXPECT_EQ(animation.GetStateCount(), 2);
}

TEST_F(AnimationComponentTest, StateStoppingAtItsEndIsSampledAtItsEndPose)
{
    AnimationClip& once = MovingClip("Once", Vector3f(0, 0, 0), Vector3f(1, 2, 0));
    once.SetWrapMode(kWrapModeOnce);
    Animation& animation = AddAnimation(*m_Root, {&once});
    const double start = Now();
    // With no name given, the default clip is played.
    animation.Play(Animation::kStopAll);
    SetClock(start + 0.5);
    animation.UpdateAnimation(Now());
    ExpectNear(m_A->GetLocalPosition(), Vector3f(0.5f, 1, 0), "half way");
    // The time jumps from 0.5 past the end at 1, and no update falls on the end itself. The pose
    // must still be the last key, (1, 2, 0), and not the one left at half way.
    SetClock(start + 1.25);
    animation.UpdateAnimation(Now());
    ExpectNear(m_A->GetLocalPosition(), Vector3f(1, 2, 0), "end pose");
    AnimationState& state = *animation.GetState("Once");
    EXPECT_FALSE(state.GetEnabled());
    // Stopping rewinds the state, so the end pose has to be sampled without relying on the time
    // left in the state afterwards.
    EXPECT_EQ(state.GetTime(), 0.0);
    EXPECT_EQ(state.GetWeight(), 0.0f);
}

TEST_F(AnimationComponentTest, PlaysTheDefaultClipOnAwake)
{
    AnimationClip& clip = PositionClip("Idle", Vector3f(1, 0, 0));
    Animation& animation = AddAnimation(*m_Root, {&clip});
    // Awakening starts the default clip, since a new component plays automatically unless told
    // otherwise.
    animation.AwakeFromLoad(kDidLoadFromDisk);
    AnimationState& state = *animation.GetState("Idle");
    EXPECT_TRUE(state.GetEnabled());
    EXPECT_EQ(state.GetWeight(), 1.0f);
    EXPECT_TRUE(animation.IsInManagerList());

    Animation& quiet = AddAnimation(NewObject("Quiet"), {&clip});
    // Switched off before AwakeFromLoad, which is where the automatic start happens.
    quiet.SetPlayAutomatically(false);
    quiet.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(quiet.GetState("Idle")->GetEnabled());
}

TEST_F(AnimationComponentTest, ReportsWhatCannotBePlayed)
{
    AnimationClip& generic = PositionClip("Gen", Vector3f(1, 0, 0));
    // The clip keeps its curves and stays attached; its type alone keeps it from getting a state.
    generic.SetAnimationType(AnimationClip::kGeneric);
    AnimationClip& walk = PositionClip("Walk", Vector3f(1, 0, 0));
    Animation& animation = AddAnimation(*m_Root, {&walk, &generic});
    {
        LogCapture log;
        // Asking for the count builds the states, which is when the error is logged. The capture
        // therefore opens after the component is set up and before this call.
        EXPECT_EQ(animation.GetStateCount(), 1);
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "The AnimationClip 'Gen' used by the Animation component 'Root' must be marked as Legacy.");
        EXPECT_EQ(log.Entries()[0].objectInstanceID, generic.GetInstanceID());
    }
    {
        LogCapture log;
        EXPECT_FALSE(animation.Play("Run", 0));
        // Queueing an unknown name reports on its own, so the two calls leave two entries.
        EXPECT_EQ(animation.QueueCrossFade("Run", 0.1f, 0, 0), nullptr);
        ASSERT_EQ(log.EntryCount(), 2u);
        EXPECT_EQ(log.Entries()[0].message,
                  "The animation state Run could not be played because it couldn't be found!\n"
                  "Please attach an animation clip with the name 'Run' or call this function only for existing animations.");
        EXPECT_EQ(log.Entries()[0].objectInstanceID, animation.GetInstanceID());
        // The failed calls must not start the one state that does exist.
        EXPECT_FALSE(animation.GetState("Walk")->GetEnabled());
    }
    {
        LogCapture log;
        // The generic clip is in the attached list but has no state, so playing it as the default
        // fails with an error.
        animation.SetClip(&generic);
        EXPECT_FALSE(animation.Play(0));
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message, "Default clip could not be found in attached animations list.");
        // Having no default clip is no error: Play returns false and the entry count stays at 1.
        animation.SetClip(nullptr);
        EXPECT_FALSE(animation.Play(0));
        EXPECT_EQ(log.EntryCount(), 1u);
    }
    {
        // The other component's state has the same name as one of ours, so it has to be refused
        // for belonging elsewhere and not because of its name.
        Animation& other = AddAnimation(NewObject("Other"), {&walk});
        LogCapture log;
        EXPECT_EQ(animation.QueueCrossFade(*other.GetState("Walk"), 0.1f, 0, 0), nullptr);
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Entries()[0].message,
                  "The animation state Walk could not be played because it is not attached to the animation component!\n"
                  "You have to provide an animation state that is attached to the same animation component.");
    }
}

TEST_F(AnimationComponentTest, ANewComponentStoresItsDefaultsAndOldCullingTypesReadAsByRenderers)
{
    Quarn::GameObject& root = NewObject("Stored");
    Animation& animation = AddAnimation(root, {});
    const dynamic_array<uint8_t> bytes = WrittenBytes(animation);
    // The tail: no clips, wrap mode 0, play automatically, not in the fixed step, two bytes of
    // alignment, culling type 0.
    StoredBytes expected;
    // 4 + 4 + 1 + 1 + 2 + 4 = 16 bytes. Comparing the end alone leaves aside what the base classes
    // store in front of it.
    expected.Int32(0).Int32(0).Byte(1).Byte(0).Align().Int32(0);
    const dynamic_array<uint8_t>& tail = expected.Bytes();
    ASSERT_GE(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));

    // Stored 2 and 3 (the lowest bit cleared gives 2) read as culling by renderers.
    const struct
    {
        // With the lowest bit cleared, 2 and 3 both give 2 and are read as 1. For 4 the result is
        // 4, so it is kept, as are 0 and 1.
        int32_t stored;
        int read;
    } culling[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 4}};
    for (const auto& c : culling)
    {
        // A copy for each row, so every read differs from the defaults in the culling type and
        // nothing else.
        dynamic_array<uint8_t> changed = bytes;
        // The culling type is the last field, so it fills the final four bytes; a field stored
        // after it would move it.
        std::memcpy(changed.data() + changed.size() - 4, &c.stored, 4);
        Animation& read = AddAnimation(NewObject("Read"), {});
        ReadObjectFromVector(&read, changed);
        EXPECT_EQ(read.GetCullingType(), c.read) << c.stored;
    }
}

TEST_F(AnimationComponentTest, CullingByRenderersRegistersOnlyWhileVisible)
{
    AnimationClip& clip = MovingClip("Move", Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    clip.SetWrapMode(kWrapModeLoop);
    MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(m_A->GetGameObject(), ClassID_MeshRenderer);
    Animation& animation = AddAnimation(*m_Root, {&clip});
    // Chosen before Play, so that starting the state already goes by visibility.
    animation.SetCullingType(Animation::kCullingByRenderers);
    const double start = Now();
    animation.Play("Move", 0);
    // The state plays, but with no renderer visible the component stays out of the manager's list.
    EXPECT_FALSE(animation.IsInManagerList());
    // The renderer sits on the child A that the clip moves, and not on the component's own object.
    EXPECT_THAT(animation.GetContainedRenderers(), ::testing::ElementsAre(&renderer));

    // The clock moves on without an update, so A can get its position at 0.5 only from the call
    // that reports the renderer visible.
    SetClock(start + 0.5);
    renderer.RendererBecameVisible();
    EXPECT_TRUE(animation.IsInManagerList());
    EXPECT_NEAR(m_A->GetLocalPosition().x, 0.5f, 1e-5f) << "posed in the frame it became visible";
    renderer.RendererBecameInvisible();
    EXPECT_FALSE(animation.IsInManagerList());
}

TEST_F(AnimationComponentTest, NetworkProviderRecordsRoundTrip)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    ASSERT_NE(provider, nullptr);
    AnimationClip& loop = PositionClip("Loop", Vector3f(1, 0, 0));
    loop.SetWrapMode(kWrapModeLoop);
    Animation& animation = AddAnimation(*m_Root, {&loop, &PositionClip("Other", Vector3f(0, 1, 0))});
    EXPECT_EQ(provider->GetNetworkAnimationStateCount(animation), 2);

    // Three records for two states; the values of 9 in the last one have nowhere to go.
    AnimationStateForNetwork in[3] = {{true, 0.75f, 2.5f}, {false, 0.25f, 0.5f}, {true, 9.0f, 9.0f}};
    // A peer's count beyond the states reaches only the states.
    provider->SetNetworkAnimationState(animation, in, 3);
    AnimationState& first = *animation.GetStateAtIndex(0);
    EXPECT_TRUE(first.GetEnabled());
    // Taking over a record also marks the state as current at this moment.
    EXPECT_EQ(first.GetLastGlobalTime(), Now());
    // The time is kept as sent, 2.5, and not reduced to the clip. Wrapping the loop of 1 s gives
    // 0.5 when it is asked for.
    EXPECT_EQ(first.GetTime(), 2.5);
    EXPECT_FLOAT_EQ(first.GetWrappedTime(), 0.5f);

    AnimationStateForNetwork out[3] = {};
    // A marker no state supplies: if it is still there after the call, the third record was not
    // written.
    out[2].weight = -1.0f;
    provider->GetNetworkAnimationState(animation, out, 3);
    EXPECT_TRUE(out[0].enabled);
    EXPECT_EQ(out[0].weight, 0.75f);
    // Sent back unwrapped, so the receiving side gets the same 2.5 that came in.
    EXPECT_EQ(out[0].time, 2.5f);
    EXPECT_FALSE(out[1].enabled);
    EXPECT_EQ(out[1].weight, 0.25f);
    EXPECT_EQ(out[1].time, 0.5f);
    EXPECT_EQ(out[2].weight, -1.0f);
}

namespace
{
// A component with three float fields that notes each awakening (instance id, mode), registered
// under the light's class id in this suite only.
class AnimatedFields : public Quarn::Component
{
public:
    AnimatedFields(MemLabelId label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    // Answers with the light's id, the one the class is registered under and the one the curves
    // name as their target.
    int GetClassIDVirtualInternal() const override { return ClassID_Light; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        // The base class awakens first, so an entry in the log stands for a component that has
        // been through the ordinary awakening.
        Quarn::Component::AwakeFromLoad(mode);
        Awakenings().push_back({GetInstanceID(), int(mode)});
    }
    // A template cannot be virtual, so each kind of transfer needs an override of its own that
    // forwards to the shared Transfer.
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(ProxyTransfer& transfer) override
    {
        // This transfer needs an enclosing node opened and closed around the fields; the other
        // overrides call Transfer alone.
        transfer.BeginTransfer("Base", GetClassName().c_str(), reinterpret_cast<char*>(this), kNoTransferFlags);
        Transfer(transfer);
        transfer.EndTransfer();
    }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        Quarn::Component::Transfer(transfer);
        // These names are what a curve's attribute refers to; "m_A" in the curve table below finds
        // its field through them.
        transfer.Transfer(a, "m_A");
        transfer.Transfer(b, "m_B");
        transfer.Transfer(c, "m_C");
    }
    static std::vector<std::pair<int, int> >& Awakenings()
    {
        // One log for all instances, so the order of awakenings between different objects can be
        // seen.
        static std::vector<std::pair<int, int> > log;
        return log;
    }

    float a = 0.0f, b = 0.0f, c = 0.0f;

protected:
    ~AnimatedFields() override {}
};

Object* ProduceAnimatedFields(MemLabelId label, ObjectCreationMode mode)
{
    return ObjectProducer<AnimatedFields, false>::Produce(label, mode);
}

void RegisterAnimatedFields()
{
    RegisterProbeClassNow(ClassID_Light, ClassID_Component, int(sizeof(AnimatedFields)), &ProduceAnimatedFields);
}

class AnimatedFieldsTest : public LegacyAnimationTest
{
protected:
    std::vector<int> LeaveOwnClasses() override
    {
        LeaveProbeClassByID(ClassID_Light, ClassID_Component, nullptr, &RegisterAnimatedFields, &ProduceAnimatedFields);
        return {ClassID_Light};
    }
};
} // namespace

// Writes to fields of one object in a row end in one AwakeFromLoad(0) of it: the root's m_A and m_B,
// then the child's m_A, then the root's m_C make three awakenings per sample, on both blending paths.
TEST_F(AnimatedFieldsTest, EachRunOfFieldWritesAwakensItsObjectOnceWithModeZero)
{
    // The order is the point: root, root, child, root. An empty path means the animated object
    // itself. Each value is different, so a write that lands in the wrong field is seen.
    const struct
    {
        const char* path;
        const char* attribute;
        float value;
    } curves[] = {{"", "m_A", 1.0f}, {"", "m_B", 2.0f}, {"Child", "m_A", 3.0f}, {"", "m_C", 4.0f}};
    std::vector<AnimationClip*> clips;
    char name[8];
    for (int i = 0; i < 33; ++i)
    {
        std::snprintf(name, sizeof(name), "F%02d", i);
        AnimationClip& clip = NewClip(name, 1.0f);
        clip.GetFloatCurves().clear();
        for (const auto& curve : curves)
        {
            clip.GetFloatCurves().emplace_back();
            AnimationClip::FloatCurve& added = clip.GetFloatCurves().back();
            added.path = curve.path;
            added.attribute = curve.attribute;
            added.classID = ClassID_Light;
            added.curve = LinearFloat({{0.0f, curve.value}, {1.0f, curve.value}});
        }
        // Done after the curves are added, so the range covers their keys.
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        clips.push_back(&clip);
    }
    // One state takes the optimized path, 33 the generic one.
    for (int states : {1, 33})
    {
        SCOPED_TRACE(states);
        Quarn::GameObject& root = NewObject("Root");
        Quarn::GameObject& child = NewObject("Child", &root.GetComponentTransform());
        AnimatedFields& mine = AddComponentOfClass<AnimatedFields>(root, ClassID_Light);
        AnimatedFields& theirs = AddComponentOfClass<AnimatedFields>(child, ClassID_Light);
        Animation& animation = AddAnimation(root, {});
        // Takes the first clip alone or all 33 of them.
        Animation::Animations references(clips.begin(), clips.begin() + states);
        animation.SetClips(references);
        for (int i = 0; i < states; ++i)
        {
            AnimationState& state = *animation.GetState(clips[size_t(i)]->GetName());
            // The states hold equal values at equal weights, so the mean is the value itself
            // however many take part: for the child, 33 × 3 / 33 = 3.
            state.SetEnabled(true);
            state.SetWeight(1.0f);
        }
        // Writing m_C returns to the root after the child, which begins a new run; that is why the
        // root appears twice.
        const std::vector<std::pair<int, int> > expected = {
            {mine.GetInstanceID(), 0}, {theirs.GetInstanceID(), 0}, {mine.GetInstanceID(), 0}};
        // The second sample writes the same values again and must awaken the objects just as the
        // first did.
        for (int sample = 0; sample < 2; ++sample)
        {
            // Also removes entries left from creating the objects and from the sample before.
            AnimatedFields::Awakenings().clear();
            animation.UpdateAnimation(GetTimeManager().GetCurTime());
            EXPECT_EQ(AnimatedFields::Awakenings(), expected) << "sample " << sample;
        }
        // Listed in the order of the curve table, so that one index serves both.
        const float written[] = {mine.a, mine.b, theirs.a, mine.c};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(written[i], curves[i].value, 1e-5f) << curves[i].path << "." << curves[i].attribute;
    }
}
