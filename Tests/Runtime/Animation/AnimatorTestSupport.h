#pragma once
// The engine animator tests run in (the game's classes, a test clock, the world playing) with the
// game's kind of controller made in code: "Raise" plays a 0.3 s clip that raises the child "Bar"
// from y 0 to 1 (an event at 0.125 s), "Idle" loops a clip without curves; float "Speed", bool
// "Grounded" and trigger "Jump" parameters.

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tests/Runtime/Animation/LegacyAnimationTestSupport.h"

class AnimatorTest : public LegacyAnimationTest
{
protected:
    void SetUp() override;

    // `raised`: the path "Raise" lifts ("" is the animator's own transform); `idleDrivesSpeed`: the
    // "Idle" clip holds "Speed" by a curve.
    AnimatorController& NewController(const char* raised = "Bar", bool idleDrivesSpeed = false);
    // A game object with a child "Bar" (at y 5) and an animator playing the controller (none: null).
    Animator& NewAnimator(RuntimeAnimatorController* controller, const char* name = "Paddle");

    static float BarY(Animator& animator);
    static float Time(Animator& animator);
};
