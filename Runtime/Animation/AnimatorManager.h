#pragma once
// Keeps the animators that take part in the frame in two lists, the per-frame list (update modes 0
// and 2) and the fixed-step list (mode 1), and runs one half of the animator pipeline over one list
// from each of the player loop's four animator hooks. Each animator stores its index in both lists
// (-1 when absent); removal moves the last entry into the freed slot. Main thread only.

#include "Runtime/Utilities/dynamic_array.h"

class Animator;

class AnimatorManager
{
public:
    AnimatorManager();
    virtual ~AnimatorManager() {}

    // Creates the manager and fills the four animator hook slots; clean-up clears them again.
    static void InitializeClass();
    static void CleanupClass();

    virtual void FixedUpdateFKMove();
    virtual void FixedUpdateRetargetIKWrite();
    virtual void UpdateFKMove();
    virtual void UpdateRetargetIKWrite();

    // Only an enabled animator with a controller on an active game object joins.
    void AddAnimator(Animator& animator);
    void RemoveAnimator(Animator& animator);

    const dynamic_array<Animator*>& GetFrameAnimators() const { return m_Animators; }
    const dynamic_array<Animator*>& GetFixedAnimators() const { return m_FixedAnimators; }

    // Time runs, or is paused while real time passes (so unscaled-time animators move).
    static bool ShouldUpdateAnimator();

private:
    dynamic_array<Animator*> m_Animators;
    dynamic_array<Animator*> m_FixedAnimators;
};

// Null before the animator class initialises and after it cleans up.
AnimatorManager* GetAnimatorManagerPtr();
AnimatorManager& GetAnimatorManager();
