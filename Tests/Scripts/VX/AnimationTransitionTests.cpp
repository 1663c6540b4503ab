// The animation and animator kinds over engine animations made in code: the clip speed that makes a
// clip last the transition, poses at the transition's time, holds between plays, skipped targets,
// the animators switched on only while playing, and the speeds of a transition without duration.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Transition/vxAnimationTransitions.h"
#include "Tests/Scripts/VX/TransitionAnimations.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::Animation;
using QuarnEngine::Animator;
using namespace Oxbind::Literals;

namespace
{
// The speed each target was given when the last play started, read before the play can end.
std::vector<float>& PlaySpeeds()
{
    static std::vector<float> speeds;
    return speeds;
}
} // namespace

namespace VXTests
{
class SpeedProbeAnimatorTransition : public vx::vxAnimatorTransition
{
    OXBIND_CLASS(SpeedProbeAnimatorTransition, vx::vxAnimatorTransition)
protected:
    void OnPlayTransition() override
    {
        vxAnimatorTransition::OnPlayTransition();
        for (Ref<Animator> animator : *animatorComponents)
            PlaySpeeds().push_back(AnimatorSpeed(animator->GetInstanceID()));
    }
};

class SpeedProbeAnimationTransition : public vx::vxAnimationTransition
{
    OXBIND_CLASS(SpeedProbeAnimationTransition, vx::vxAnimationTransition)
protected:
    void OnPlayTransition() override
    {
        vxAnimationTransition::OnPlayTransition();
        for (Ref<Animation> animation : *animationComponents)
            PlaySpeeds().push_back(AnimationStateSpeed(animation->GetInstanceID(), "Grow"));
    }
};
} // namespace VXTests

OXBIND_DEFINE_CLASS(VXTests, SpeedProbeAnimatorTransition)
void VXTests::SpeedProbeAnimatorTransition::Bind(Oxbind::ClassBuilder<SpeedProbeAnimatorTransition>& c)
{
    c.Override("OnPlayTransition", &SpeedProbeAnimatorTransition::OnPlayTransition, Oxbind::Access::Protected);
}
OXBIND_DEFINE_CLASS(VXTests, SpeedProbeAnimationTransition)
void VXTests::SpeedProbeAnimationTransition::Bind(Oxbind::ClassBuilder<SpeedProbeAnimationTransition>& c)
{
    c.Override("OnPlayTransition", &SpeedProbeAnimationTransition::OnPlayTransition, Oxbind::Access::Protected);
}

namespace
{
void RegisterAnimationTestAssembly(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<VXTests::SpeedProbeAnimatorTransition>().Class<VXTests::SpeedProbeAnimationTransition>();
}

class AnimationTransitions : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        AddModuleClassRegistration(&RegisterAnimationClasses);
        RegisterPlayerInternalCalls();
        RegisterAnimationInternalCalls();
        ScriptSceneFixture::SetUp();
        PlaySpeeds().clear();
        RunFrames(2); // past the engine's fixed start-up steps
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override { return {{"VX.Animation.Tests.dll", &RegisterAnimationTestAssembly}}; }

    void RunFrameOf(double seconds)
    {
        m_Clock.Advance(seconds - 1.0 / 60.0);
        RunFrames(1);
    }
    // An object whose animation "Grow" scales it from 1 to 3 in 1 s.
    Ref<Animation> Growing(const char* name)
    {
        Ref<QuarnEngine::GameObject> host = New<QuarnEngine::GameObject>(System::String::New(name));
        AddScaleAnimation(host->GetInstanceID(), "Grow", 1.0F, 1.0F, 3.0F);
        return host->GetComponent<Animation>();
    }
    Ref<Animator> WithOneState(const char* name)
    {
        Ref<Animator> animator = New<QuarnEngine::GameObject>(System::String::New(name))->AddComponent<Animator>();
        GiveOneStateController(animator->GetInstanceID(), "Clip", 1.0F);
        return animator;
    }
};

TEST_F(AnimationTransitions, AnAnimationTransitionRunsItsClipsOverItsDurationAndHoldsThemBetweenPlays)
{
    Ref<Animation> animation = Growing("Grown");
    ASSERT_TRUE(QuarnEngine::Object::op_Implicit(animation));
    const int id = animation->GetInstanceID();
    Ref<vx::vxAnimationTransition> t = vx::vxAnimationTransition::CreateTransition(animation->get_gameObject());
    // A missing component at index 0 is skipped; the duration comes from the default clip's state.
    auto targets = New<vx::vxAnimationTransition::AnimationList>();
    targets->Add(nullptr);
    targets->Add(animation);
    t->InitializeTransition(0.0F, 2.0F, targets);
    EXPECT_EQ(AnimationStateSpeed(id, "Grow"), 0.0F);

    t->PlayTransition();
    EXPECT_EQ(AnimationStateSpeed(id, "Grow"), 0.5F);
    for (float expected : {1.25F, 1.5F, 1.75F, 2.0F})
    {
        RunFrameOf(0.25);
        EXPECT_NEAR(animation->get_transform()->get_localScale().x, expected, 1e-4);
    }
    EXPECT_NEAR(t->get_TransitionPercent(), 0.5F, 1e-5);

    // Stopped: held at speed 0.
    t->StopInterpolation();
    EXPECT_EQ(AnimationStateSpeed(id, "Grow"), 0.0F);
    RunFrameOf(0.25);
    RunFrameOf(0.25);
    EXPECT_NEAR(animation->get_transform()->get_localScale().x, 2.0F, 1e-4);

    // Posed at time / duration; reverse runs back at the same rate.
    t->set_TransitionTime(0.5F);
    EXPECT_NEAR(AnimationStateNormalizedTime(id, "Grow"), 0.25F, 1e-5);
    t->PlayTransitionInReverse();
    EXPECT_EQ(AnimationStateSpeed(id, "Grow"), -0.5F);

    // The form with only the component reads the clip's length.
    t->InitializeTransition(0.0F, animation);
    EXPECT_EQ(t->transitionDuration, 1.0F);
}

TEST_F(AnimationTransitions, WithoutDurationTheClipsRunAtThePlaysSign)
{
    Ref<Animation> animation = Growing("Grown");
    Ref<VXTests::SpeedProbeAnimationTransition> t = animation->get_gameObject()->AddComponent<VXTests::SpeedProbeAnimationTransition>();
    t->InitializeTransition(0.0F, 0.0F, animation);
    t->PlayTransition(4.0F);
    t->PlayTransition(-3.0F);
    t->PlayTransition(0.0F);
    EXPECT_EQ(PlaySpeeds(), (std::vector<float>{1.0F, -1.0F, 0.0F}));
}

TEST_F(AnimationTransitions, AnAnimatorTransitionEnablesItsAnimatorsOnlyWhilePlaying)
{
    Ref<Animator> animator = WithOneState("Animated");
    const int id = animator->GetInstanceID();
    Ref<VXTests::SpeedProbeAnimatorTransition> t = animator->get_gameObject()->AddComponent<VXTests::SpeedProbeAnimatorTransition>();
    EXPECT_TRUE(t->manageActivation);
    t->InitializeTransition(0.0F, 2.0F, animator);
    EXPECT_FALSE(animator->get_enabled());

    t->PlayTransition();
    EXPECT_TRUE(animator->get_enabled());
    EXPECT_EQ(AnimatorSpeed(id), 0.5F); // length 1 over duration 2
    RunFrameOf(0.25);
    EXPECT_TRUE(animator->get_enabled());
    for (int frame = 0; frame < 10 && t->get_IsPlaying(); ++frame)
        RunFrameOf(0.25);
    EXPECT_FALSE(t->get_IsPlaying());
    EXPECT_FALSE(animator->get_enabled());
    EXPECT_EQ(AnimatorSpeed(id), 0.0F);
    EXPECT_NEAR(AnimatorNormalizedTime(id), 1.0F, 1e-5);

    // Without duration: -1, 0 or 1 by the play's sign.
    PlaySpeeds().clear();
    t->InitializeTransition(0.0F, 0.0F, animator);
    t->PlayTransition(4.0F);
    t->PlayTransition(-3.0F);
    t->PlayTransition(0.0F);
    EXPECT_EQ(PlaySpeeds(), (std::vector<float>{1.0F, -1.0F, 0.0F}));
}
} // namespace
