#include "Tests/Scripts/Tandrel/GameAnimators.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
Animator& NativeAnimator(int instanceID)
{
    return *static_cast<Animator*>(Object::IDToPointerNoThreadCheck(instanceID));
}
} // namespace

void GiveOneStateController(int animatorInstanceID, float clipLength)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName("Lower");
    ClipBuilder::Settings settings;
    settings.startTime = 0.0f;
    settings.stopTime = clipLength;
    EXPECT_TRUE(ClipBuilder::BuildInto(*clip, {}, settings));

    using namespace ControllerBuilder;
    Controller description;
    description.clips = {PPtr<AnimationClip>(clip)};
    StateMachine machine;
    machine.name = "Base Layer";
    State state;
    state.name = "Lower";
    Node leaf;
    leaf.clip = 0;
    state.motions = {{leaf}};
    machine.states = {state};
    description.stateMachines = {machine};
    description.layers = {Layer()};
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("OneState");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    NativeAnimator(animatorInstanceID).SetRuntimeAnimatorController(controller);
}

float AnimatorNormalizedTime(int animatorInstanceID)
{
    return NativeAnimator(animatorInstanceID).GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
}

float AnimatorSpeed(int animatorInstanceID)
{
    return NativeAnimator(animatorInstanceID).GetSpeed();
}
