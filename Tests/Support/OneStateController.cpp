#include "Tests/Support/OneStateController.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

AnimatorController& NewOneStateController(const char* stateName, const std::vector<ClipBuilder::Binding>& bindings,
                                          const ClipBuilder::Settings& settings)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(stateName);
    EXPECT_TRUE(ClipBuilder::BuildInto(*clip, bindings, settings));

    using namespace ControllerBuilder;
    Controller description;
    description.clips = {PPtr<AnimationClip>(clip)};
    StateMachine machine;
    machine.name = "Base Layer";
    State state;
    state.name = stateName;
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
    return *controller;
}
