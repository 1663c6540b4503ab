/*
 * Reaches the engine's own Animator objects by instance ID, to give them a one-state controller
 * and to read their playback time and speed.
 */
#include "Tests/Scripts/Tandrel/GameAnimators.h"

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Tests/Support/OneStateController.h"

namespace
{
Animator& NativeAnimator(int instanceID)
{
    // The cast is unchecked, so the ID must be that of a live Animator.
    return *static_cast<Animator*>(Object::IDToPointerNoThreadCheck(instanceID));
}
} // namespace

void GiveOneStateController(int animatorInstanceID, float clipLength)
{
    ClipBuilder::Settings settings;
    settings.startTime = 0.0f;
    settings.stopTime = clipLength;
    NativeAnimator(animatorInstanceID).SetRuntimeAnimatorController(&NewOneStateController("Lower", {}, settings));
}

float AnimatorNormalizedTime(int animatorInstanceID)
{
    return NativeAnimator(animatorInstanceID).GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
}

float AnimatorSpeed(int animatorInstanceID)
{
    return NativeAnimator(animatorInstanceID).GetSpeed();
}
