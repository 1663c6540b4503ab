// The state-machine animator from scripts: a trigger set in one frame moving the controller at the
// next step and the transform following, the state record matched by name and path, Play's
// overloads and what they pass, the refusals and their texts, speed and the controller.

#include <cstring>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Classes/Native/AnimatorBindingsScene.h"
#include "Tests/Classes/Native/MediaBindingsFixture.h"
#include "Tests/Classes/Native/NativeTestSupport.h"
#include "Tests/Support/LogCapture.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::AnimatorStateInfo;
using System::String;

namespace
{
const float kFrame = 1.0f / 60.0f;

class AnimatorBindings : public MediaBindingsTest
{
protected:
    QuarnEngine::Animator* NewAnimator(bool withController = true)
    {
        m_Engine = AddRaisingAnimator(NewObject("Paddle"), withController);
        return Script<QuarnEngine::Animator>(m_Engine);
    }
    Object* m_Engine = nullptr;
};

Ref<String> Named(const char* text)
{
    return String::New(text);
}

int32_t Hash(const char* name)
{
    return QuarnEngine::Animator::StringToHash(Named(name));
}

// Frames of a script that sets the trigger in frame 3 and steps its animator once per frame.
TEST_F(AnimatorBindings, ATriggerSetInFrameThreeMovesTheControllerAtTheNextStep)
{
    QuarnEngine::Animator* animator = NewAnimator();
    for (int frame = 1; frame <= 6; ++frame)
    {
        if (frame == 3)
        {
            animator->SetTrigger(Named("Raise"));
            EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Idle"))) << "not before the step";
        }
        animator->Update(kFrame);
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(info.IsName(Named("Raise")), frame >= 3) << "frame " << frame;
        EXPECT_EQ(info.IsName(Named("Idle")), frame < 3) << "frame " << frame;
    }
    // Raise entered in frame 3's step, then three more frames of its 0.3 s.
    EXPECT_GT(RaisedBarY(m_Engine), 0.0f);
    EXPECT_LT(RaisedBarY(m_Engine), 1.0f);

    // The record: name and path hash both match, nameHash is the path's; the trigger was consumed.
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName(Named("Base Layer.Raise")));
    EXPECT_EQ(info.get_nameHash(), Hash("Base Layer.Raise"));
    EXPECT_NEAR(info.get_length(), 0.3f, 1e-6f);
    EXPECT_FALSE(info.get_loop());
    EXPECT_FALSE(info.IsName(Named("Raise.Base Layer")));
}

// Refusals: the trigger names another parameter type or none (the texts, the state unchanged); a
// layer the animator lacks gives zeros and "Invalid Layer Index"; without a controller nothing is
// said and the controller reads null.
TEST_F(AnimatorBindings, RefusalsChangeNothingAndLogTheirTexts)
{
    QuarnEngine::Animator* animator = NewAnimator();
    animator->Update(kFrame);

    LogCapture log;
    animator->SetTrigger(Named("Nope"));
    animator->ResetTrigger(Named("Speed"));
    animator->SetTrigger(nullptr);
    animator->Update(kFrame);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Idle")));
    EXPECT_THAT(log.Messages(), ElementsAre("Parameter 'Nope' does not exist.", "Parameter type 'Speed' does not match.",
                                            "Parameter '' does not exist."));
    log.Clear();

    const AnimatorStateInfo outside = animator->GetCurrentAnimatorStateInfo(5);
    const AnimatorStateInfo zero;
    EXPECT_EQ(std::memcmp(&outside, &zero, sizeof zero), 0) << "all zero";
    EXPECT_THAT(log.Messages(), ElementsAre("Invalid Layer Index"));
    log.Clear();

    ASSERT_NE(animator->get_runtimeAnimatorController(), nullptr);
    EXPECT_EQ(animator->get_runtimeAnimatorController().GetObject(),
              reinterpret_cast<System::Object*>(Scripting::ScriptingWrapperFor(ControllerOfAnimator(m_Engine))));

    QuarnEngine::Animator* bare = NewAnimator(false);
    EXPECT_EQ(bare->get_runtimeAnimatorController(), nullptr);
    bare->Play(Named("Raise"));
    bare->SetTrigger(Named("Raise"));
    const AnimatorStateInfo none = bare->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(std::memcmp(&none, &zero, sizeof zero), 0);
    EXPECT_THAT(log.Messages(), ElementsAre()) << "no controller: silent";

    EXPECT_EQ(Outcome([] { QuarnEngine::ICalls::Animator_Update(static_cast<QuarnEngine::Animator*>(nullptr), kFrame); }), "System.NullReferenceException|");
}

// Play: by name with the defaults passes layer -1 and negative infinity (the playing state keeps its
// time); an explicit time restarts it; by hash on a layer; an unknown state is refused with the
// engine's texts. Speed scales the step.
TEST_F(AnimatorBindings, PlayPassesItsDefaultsAndSpeedScalesTheStep)
{
    QuarnEngine::Animator* animator = NewAnimator();
    animator->Update(kFrame); // the records exist from the first step on
    animator->Play(Named("Raise"), 0, 0.0f);
    animator->Update(kFrame);
    ASSERT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Raise")));
    animator->Update(kFrame);
    const float playing = RaisingTime(m_Engine);
    ASSERT_GT(playing, 0.0f);

    animator->Play(Named("Raise"));
    animator->Update(0.0f);
    EXPECT_EQ(RaisingTime(m_Engine), playing) << "negative infinity leaves the playing state alone";
    animator->Play(Hash("Raise"));
    animator->Play(Hash("Raise"), 0);
    animator->Update(0.0f);
    EXPECT_EQ(RaisingTime(m_Engine), playing);

    animator->Play(Hash("Idle"), -1, 0.5f);
    animator->Update(0.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Idle")));
    animator->Play(Named("Raise"));
    animator->Update(0.0f);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Raise")));
    EXPECT_EQ(RaisingTime(m_Engine), 0.0f) << "another state starts at 0";

    animator->set_speed(2.0f);
    animator->Update(0.03f);
    EXPECT_NEAR(RaisingTime(m_Engine), 0.2f, 1e-5f);
    animator->set_speed(0.0f);
    animator->Update(0.03f);
    EXPECT_NEAR(RaisingTime(m_Engine), 0.2f, 1e-5f);

    LogCapture log;
    animator->Play(Named("Nowhere"));
    animator->Update(0.0f);
    EXPECT_THAT(log.Messages(), ElementsAre("Animator.GotoState: State could not be found", "Invalid Layer Index"));
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(Named("Raise")));
}
} // namespace
