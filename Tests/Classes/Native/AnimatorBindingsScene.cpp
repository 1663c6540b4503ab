/*
 * Builds a small animator in code: clips are baked, a description that refers to them by index is
 * baked into a controller, and an animator on a game object with one child plays it.
 * AddRaisingAnimator hands that controller over directly, while WriteRaisingController puts it and
 * its clips into a serialized file and PlayWrittenController picks it up again once it is in
 * memory. The readers take the animator as a plain Object pointer and cast it back unchecked, so
 * the pointer must really be an Animator.
 */
#include "Tests/Classes/Native/AnimatorBindingsScene.h"

#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"
#include "Tests/Runtime/Animation/RaiseBinding.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

namespace
{
AnimationClip& NewClip(const char* name, std::vector<ClipBuilder::Binding> bindings)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(name);
    EXPECT_TRUE(ClipBuilder::BuildInto(*clip, bindings, ClipBuilder::Settings()));
    return *clip;
}

AnimatorController& NewRaisingController()
{
    using namespace ControllerBuilder;
    Controller description;
    // The order here fixes the clip indices the leaves use below: 0 is Idle, 1 is Raise.
    description.clips = {PPtr<AnimationClip>(&NewClip("Idle", {})), PPtr<AnimationClip>(&NewClip("Raise", {RaiseY("Bar")}))};
    description.parameters = {{"Raise", kinetra::kValueTrigger, 0.0f, 0, false}, {"Speed", kinetra::kValueFloat, 0.5f, 0, false}};
    StateMachine machine;
    machine.name = "Base Layer";
    State idle, raise;
    Node leaf;
    idle.name = "Idle";
    idle.loop = true;
    leaf.clip = 0;
    idle.motions = {{leaf}};
    Transition toRaise;
    // An index into machine.states, so 1 means Raise only as long as idle is listed first.
    toRaise.destination = 1;
    toRaise.conditions = {Condition{kinetra::statemachine::kConditionModeIf, "Raise", 0.0f, 0.0f}};
    idle.transitions = {toRaise};
    raise.name = "Raise";
    // Idle's motions already hold their own copy of the leaf, so reusing it leaves Idle on clip 0.
    leaf.clip = 1;
    raise.motions = {{leaf}};
    machine.states = {idle, raise};
    machine.defaultState = 0;
    description.stateMachines = {machine};
    description.layers = {Layer()};
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("Raising");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}
} // namespace

Object* AddRaisingAnimator(Quarn::GameObject& object, bool withController)
{
    // Starting at 5, outside the clip's range of 0 to 1, lets a test tell a curve-driven y from an
    // untouched one.
    NewGameObject("Bar", &object.GetComponentTransform())
        .GetComponentTransform().SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Animator& animator = AddComponentOfClass<Animator>(object, ClassID_Animator);
    if (withController)
        animator.SetRuntimeAnimatorController(&NewRaisingController());
    return &animator;
}

float RaisedBarY(Object* animator)
{
    return static_cast<Animator*>(animator)->GetTransform().GetChild(0).GetLocalPosition().y;
}

float RaisingTime(Object* animator)
{
    // A fraction of the state's length, not seconds: 0.06 s into the 0.3 s Raise reads 0.2.
    return static_cast<Animator*>(animator)->GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
}

Object* ControllerOfAnimator(Object* animator)
{
    return static_cast<Animator*>(animator)->GetRuntimeAnimatorController();
}

Object& WriteRaisingController(SerializedFileWriter& writer, int file)
{
    AnimatorController& controller = NewRaisingController();
    for (const PPtr<AnimationClip>& clip : controller.GetAnimationClips())
        writer.AddObject(file, *clip);
    writer.AddObject(file, controller);
    return controller;
}

void PlayWrittenController(Quarn::GameObject& object)
{
    // Exactly one controller may exist, or the choice would be ambiguous. A failed ASSERT leaves
    // only this function; the caller goes on.
    std::vector<Object*> controllers;
    Object::FindObjectsOfType(ClassID_AnimatorController, &controllers, true);
    ASSERT_EQ(controllers.size(), 1u);
    Animator* animator = object.QueryComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetRuntimeAnimatorController(static_cast<AnimatorController*>(controllers.front()));
}
