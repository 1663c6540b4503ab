/*
 * Drives the legacy animation components from two player-loop hooks. InitializeClass makes the
 * single manager before it fills the hooks, and both hooks lead to the same Update. Update picks
 * its list by the time manager's fixed-step flag, not by the hook that called it, so that flag
 * must be right when a hook runs. CleanupClass takes back the hooks that still point here before
 * it deletes the manager.
 */
#include "Runtime/Animation/AnimationManager.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationStateNetworkProvider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
AnimationManager* gManager = nullptr;

void LegacyFixedAnimationUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}

void LegacyAnimationUpdate()
{
    if (gManager != nullptr)
        gManager->Update();
}
} // namespace

AnimationManager* GetAnimationManager()
{
    return gManager;
}

void AnimationManager::InitializeClass()
{
    gManager = new AnimationManager();
    gPlayerLoopCallbacks[kLegacyFixedAnimationUpdate] = &LegacyFixedAnimationUpdate;
    gPlayerLoopCallbacks[kLegacyAnimationUpdate] = &LegacyAnimationUpdate;
    InitializeAnimationStateNetworkProvider();
}

void AnimationManager::CleanupClass()
{
    // A later engine's loop must not reach a freed manager.
    if (gPlayerLoopCallbacks[kLegacyFixedAnimationUpdate] == &LegacyFixedAnimationUpdate)
        gPlayerLoopCallbacks[kLegacyFixedAnimationUpdate] = nullptr;
    if (gPlayerLoopCallbacks[kLegacyAnimationUpdate] == &LegacyAnimationUpdate)
        gPlayerLoopCallbacks[kLegacyAnimationUpdate] = nullptr;
    if (gManager != nullptr)
    {
        gManager->m_Animations.clear();
        gManager->m_FixedAnimations.clear();
    }
    delete gManager;
    gManager = nullptr;
    CleanupAnimationStateNetworkProvider();
}

void AnimationManager::Add(ListNode<Animation>& node, bool animatePhysics)
{
    (animatePhysics ? m_FixedAnimations : m_Animations).push_back(node);
}

void AnimationManager::Update()
{
    TimeManager& timeManager = GetTimeManager();
    // Read once, so that every component of the pass is advanced to the same time.
    const double time = timeManager.GetCurTime();
    List<Animation>& list = timeManager.IsUsingFixedTimeStep() ? m_FixedAnimations : m_Animations;
    // Safe iteration: each node goes back into the list just before its component updates, so a
    // component can leave (or make another leave) without disturbing the walk.
    List<Animation> pending;
    pending.append(list);
    while (!pending.empty())
    {
        ListNode<Animation>& node = *pending.begin();
        // Linking the node into the list also takes it out of pending, which is what lets the loop
        // end.
        list.push_back(node);
        node.GetData()->UpdateAnimation(time);
    }
}
