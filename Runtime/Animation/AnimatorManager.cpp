/*
 * Connects the player loop to the batched animator update. A loop slot calls a free function,
 * which forwards to the manager if one exists, and the manager hands a whole list to
 * Animator::UpdateAvatars with a flag for the half to run: first the move half, then the retarget
 * and write half. InitializeClass has to run before animators can be added, and the indices stored
 * in the animators must match the lists at all times.
 */
#include "Runtime/Animation/AnimatorManager.h"

#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
AnimatorManager* gAnimatorManager = nullptr;

void AnimatorFixedUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateFKMove();
}

void AnimatorFixedUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->FixedUpdateRetargetIKWrite();
}

void AnimatorUpdateFKMove()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateFKMove();
}

void AnimatorUpdateRetargetIKWrite()
{
    if (gAnimatorManager != nullptr)
        gAnimatorManager->UpdateRetargetIKWrite();
}

struct Hook
{
    PlayerLoopSlot slot;
    PlayerLoopCallback callback;
};

// Installing and clearing both walk this table, so a hook added here is covered by both.
const Hook kHooks[] = {{kAnimatorFixedUpdateFKMove, &AnimatorFixedUpdateFKMove},
                       {kAnimatorFixedUpdateRetargetIKWrite, &AnimatorFixedUpdateRetargetIKWrite},
                       {kAnimatorUpdateFKMove, &AnimatorUpdateFKMove},
                       {kAnimatorUpdateRetargetIKWrite, &AnimatorUpdateRetargetIKWrite}};

// Here index refers to the removed animator's own field. With A, B, C listed, removing A puts C in
// slot 0, sets C's index to 0 and then A's to -1. Removing C writes its own index back first, so
// the -1 must come after that write. List order is not kept.
void RemoveFrom(dynamic_array<Animator*>& list, int& index, int Animator::*member)
{
    if (index == -1)
        return;
    Animator* last = list.back();
    list[size_t(index)] = last;
    last->*member = index;
    index = -1;
    list.pop_back();
}
} // namespace

AnimatorManager* GetAnimatorManagerPtr()
{
    return gAnimatorManager;
}

AnimatorManager& GetAnimatorManager()
{
    return *gAnimatorManager;
}

AnimatorManager::AnimatorManager() : m_Animators(kMemDynamicArray), m_FixedAnimators(kMemDynamicArray)
{
}

void AnimatorManager::InitializeClass()
{
    gAnimatorManager = QUARN_NEW_ALIGNED(AnimatorManager, kMemAnimation, 16)();
    // The slots are filled after the manager exists, so a hook finds it ready.
    for (const Hook& hook : kHooks)
        gPlayerLoopCallbacks[hook.slot] = hook.callback;
}

void AnimatorManager::CleanupClass()
{
    // A later engine's loop must not reach a freed manager.
    for (const Hook& hook : kHooks)
        if (gPlayerLoopCallbacks[hook.slot] == hook.callback)
            gPlayerLoopCallbacks[hook.slot] = nullptr;
    if (gAnimatorManager != nullptr)
        QUARN_DELETE(gAnimatorManager, kMemAnimation);
}

// The list follows the update mode at the time of the call, and only that list's index is tested.
// An animator whose mode changes must be removed before it is added again.
void AnimatorManager::AddAnimator(Animator& animator)
{
    Quarn::GameObject* gameObject = animator.GetGameObjectPtr();
    if (!animator.GetEnabled() || gameObject == nullptr || !gameObject->IsActive() || !animator.IsValid())
        return;
    if (animator.GetUpdateMode() == Animator::kUpdateAnimatePhysics)
    {
        if (animator.m_FixedListIndex != -1)
            return; // already listed: a second entry would be updated twice and dangle after removal
        animator.m_FixedListIndex = int(m_FixedAnimators.size());
        m_FixedAnimators.push_back(&animator);
    }
    else
    {
        if (animator.m_FrameListIndex != -1)
            return;
        animator.m_FrameListIndex = int(m_Animators.size());
        m_Animators.push_back(&animator);
    }
}

// Tries both lists, so removal works whatever the update mode is now; an index of -1 makes the
// call do nothing for that list.
void AnimatorManager::RemoveAnimator(Animator& animator)
{
    RemoveFrom(m_Animators, animator.m_FrameListIndex, &Animator::m_FrameListIndex);
    RemoveFrom(m_FixedAnimators, animator.m_FixedListIndex, &Animator::m_FixedListIndex);
}

bool AnimatorManager::ShouldUpdateAnimator()
{
    const TimeManager& time = GetTimeManager();
    if (time.GetDeltaTime() > 0.0f)
        return true;
    // With time scale 0 and 0.016 s of real time this is true; a zero delta at time scale 1 gives
    // false.
    return std::fabs(time.GetTimeScale()) < 1e-6f && time.GetUnscaledDeltaTime() > 0.0;
}

void AnimatorManager::FixedUpdateFKMove()
{
    const float step = GetTimeManager().GetFixedDeltaTime();
    // Both fixed halves make this same test, so a zero step skips the pair.
    if (m_FixedAnimators.empty() || step == 0.0f)
        return;
    Animator::UpdateAvatars(m_FixedAnimators.data(), unsigned(m_FixedAnimators.size()), step, true, false, 0.0f);
}

void AnimatorManager::FixedUpdateRetargetIKWrite()
{
    const float step = GetTimeManager().GetFixedDeltaTime();
    if (m_FixedAnimators.empty() || step == 0.0f)
        return;
    Animator::UpdateAvatars(m_FixedAnimators.data(), unsigned(m_FixedAnimators.size()), step, false, true, 0.0f);
}

void AnimatorManager::UpdateFKMove()
{
    if (m_Animators.empty() || !ShouldUpdateAnimator())
        return;
    const TimeManager& time = GetTimeManager();
    // Both deltas are passed on, because one list mixes animators on scaled and on unscaled time.
    Animator::UpdateAvatars(m_Animators.data(), unsigned(m_Animators.size()), time.GetDeltaTime(), true, false,
                            float(time.GetUnscaledDeltaTime()));
}

void AnimatorManager::UpdateRetargetIKWrite()
{
    if (m_Animators.empty() || !ShouldUpdateAnimator())
        return;
    const TimeManager& time = GetTimeManager();
    Animator::UpdateAvatars(m_Animators.data(), unsigned(m_Animators.size()), time.GetDeltaTime(), false, true,
                            float(time.GetUnscaledDeltaTime()));
}
