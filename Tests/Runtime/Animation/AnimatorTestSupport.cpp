/*
 * Builds the clips, controller and animated object the animator tests share, all in code, with no
 * stored asset. NewController makes two clips, describes a one-layer state machine over them and
 * turns that into a controller. NewAnimator hangs it on a fresh object whose first child is the
 * bar. BarY and Time then read back the pose and the clock, so a test can check both after each
 * step.
 */
#include "Tests/Runtime/Animation/AnimatorTestSupport.h"

#include "Runtime/kinetra/CRC32.h"
#include "Tests/Runtime/Animation/RaiseBinding.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/AnimationEventSeam.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/ClipBuilder.h"
#include "Tools/DataBuilder/ControllerBuilder.h"

void AnimatorTest::SetUp()
{
    LegacyAnimationTest::SetUp();
    // The event list is shared between tests, so it is emptied here for counts to start at zero.
    FiredAnimationEvents().clear();
}

AnimatorController& AnimatorTest::NewController(const char* raised, bool idleDrivesSpeed)
{
    AnimationClip* raise = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    raise->SetName("Raise");
    EXPECT_TRUE(ClipBuilder::BuildInto(*raise, {RaiseY(raised)}, ClipBuilder::Settings()));
    raise->GetEvents().emplace_back();
    // At 60 frames a second this lies between frame 7 (0.117 s) and frame 8 (0.133 s), so rounding
    // cannot shift the frame it fires in.
    raise->GetEvents().back().time = 0.125f;
    raise->GetEvents().back().functionName = "OnRaised";
    AnimationClip* idle = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    idle->SetName("Idle");
    std::vector<ClipBuilder::Binding> idleBindings;
    if (idleDrivesSpeed)
    {
        ClipBuilder::Binding speed;
        // Class and name hash together aim the curve at the controller's parameter instead of a
        // transform; direct writes to "Speed" are then refused.
        speed.binding.classID = ClassID_Animator;
        speed.binding.attribute = kinetra::CRC32("Speed");
        AnimationCurve held;
        held.AddKey(CurveScenarios::Key(0.0f, 0.5f, 0.0f, 0.0f));
        held.AddKey(CurveScenarios::Key(1.0f, 0.5f, 0.0f, 0.0f));
        speed.curves = {{held, -1}};
        idleBindings.push_back(speed);
    }
    EXPECT_TRUE(ClipBuilder::BuildInto(*idle, idleBindings, ClipBuilder::Settings()));

    using namespace ControllerBuilder;
    Controller description;
    description.clips = {PPtr<AnimationClip>(raise), PPtr<AnimationClip>(idle)};
    description.parameters = {{"Speed", kinetra::kValueFloat, 0.5f, 0, false},
                              {"Grounded", kinetra::kValueBool, 0.0f, 0, false},
                              {"Jump", kinetra::kValueTrigger, 0.0f, 0, false}};
    StateMachine machine;
    machine.name = "Base Layer";
    State raiseState, idleState;
    raiseState.name = "Raise";
    Node leaf;
    // An index into description.clips, so it must follow the order given there.
    leaf.clip = 0;
    raiseState.motions = {{leaf}};
    idleState.name = "Idle";
    idleState.tag = "Resting";
    idleState.loop = true;
    leaf.clip = 1;
    idleState.motions = {{leaf}};
    // The first state is the default, so a new animator starts in "Raise".
    machine.states = {raiseState, idleState};
    description.stateMachines = {machine};
    description.layers = {Layer()};
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::Produce(ClassID_AnimatorController, 0, kMemBaseObject, kObjectCreateLocked));
    controller->SetName("Game");
    EXPECT_TRUE(ControllerBuilder::BuildInto(*controller, description));
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *controller;
}

Animator& AnimatorTest::NewAnimator(RuntimeAnimatorController* controller, const char* name)
{
    Quarn::GameObject& object = NewObject(name);
    // Height 5 is outside the clip's range of 0 to 1, so a bar that was never written is easy to
    // tell from a posed one.
    NewObject("Bar", &object.GetComponentTransform()).GetComponentTransform().SetLocalPosition(Vector3f(0.0f, 5.0f, 0.0f));
    Animator& animator = AddComponentOfClass<Animator>(object, ClassID_Animator);
    if (controller != nullptr)
        animator.SetRuntimeAnimatorController(controller);
    return animator;
}

float AnimatorTest::BarY(Animator& animator)
{
    // Relies on "Bar" staying the first child; add other children after it.
    return animator.GetTransform().GetChild(0).GetLocalPosition().y;
}

float AnimatorTest::Time(Animator& animator)
{
    // Counted in clip lengths, not seconds: 0.1 s into the 0.3 s clip reads 1/3, and "Raise" runs
    // on past 1.
    return animator.GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
}
