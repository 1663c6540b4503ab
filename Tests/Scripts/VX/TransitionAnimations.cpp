/*
 * Builds small animation assets and reads back playback state for tests that know objects only by
 * instance ID. Each function turns the ID into a native object through one shared lookup and then
 * works on it directly. The two building functions must run before the matching readers, since the
 * readers look up a state or layer that has to exist already.
 */
#include "Tests/Scripts/VX/TransitionAnimations.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Tests/Support/OneStateController.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// The cast is unchecked and the pointer is dereferenced at once, so the ID must belong to a live
// object that really is a T.
template <class T>
T& Native(int instanceID)
{
    return *static_cast<T*>(Object::IDToPointerNoThreadCheck(instanceID));
}
} // namespace

void AddScaleAnimation(int gameObjectInstanceID, const char* clipName, float length, float from, float to)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID_AnimationClip, 0, kMemBaseObject, kObjectCreateLocked));
    clip->SetName(clipName);
    clip->SetAnimationType(AnimationClip::kLegacy);
    clip->GetScaleCurves().resize(1);
    AnimationClip::Vector3Curve& scale = clip->GetScaleCurves()[0];
    scale.path = "";
    KeyframeTpl<Vector3f> keys[2] = {KeyframeTpl<Vector3f>(0.0f, Vector3f(from, from, from)),
                                     KeyframeTpl<Vector3f>(length, Vector3f(to, to, to))};
    // Giving both keys the slope of the straight line between them makes the curve linear. From 1
    // to 3 over 2 seconds the slope is 1, so the scale at 1 second is 2. The length must not be
    // zero, because it is the divisor.
    const float slope = (to - from) / length;
    for (KeyframeTpl<Vector3f>& key : keys)
        key.inSlope = key.outSlope = Vector3f(slope, slope, slope);
    scale.curve.Assign(keys, keys + 2);
    // Comes after the name, type and curve are filled in, so the clip wakes with its final
    // contents.
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);

    Animation& animation = AddComponentOfClass<Animation>(Native<Quarn::GameObject>(gameObjectInstanceID), ClassID_Animation);
    Animation::Animations references;
    references.push_back(PPtr<AnimationClip>(clip));
    animation.SetClips(references);
    animation.SetClip(clip);
}

float AnimationStateSpeed(int animationInstanceID, const char* stateName)
{
    return Native<Animation>(animationInstanceID).GetState(stateName)->GetSpeed();
}

float AnimationStateNormalizedTime(int animationInstanceID, const char* stateName)
{
    // The name must match a state the component has, as the result is used without a check. The
    // quotient is not wrapped: a time of 3 over a length of 2 reads 1.5.
    AnimationState* state = Native<Animation>(animationInstanceID).GetState(stateName);
    return static_cast<float>(state->GetTime()) / state->GetLength();
}

void GiveOneStateController(int animatorInstanceID, const char* stateName, float clipLength)
{
    ClipBuilder::Settings settings;
    settings.startTime = 0.0f;
    settings.stopTime = clipLength;
    Native<Animator>(animatorInstanceID).SetRuntimeAnimatorController(&NewOneStateController(stateName, {}, settings));
}

float AnimatorSpeed(int animatorInstanceID)
{
    return Native<Animator>(animatorInstanceID).GetSpeed();
}

float AnimatorNormalizedTime(int animatorInstanceID)
{
    // Reads layer 0.
    return Native<Animator>(animatorInstanceID).GetCurrentAnimatorStateInfo(0).m_NormalizedTime;
}
