#pragma once
// Holds the registered legacy animation components in two update lists, the frame list and the
// list of components that animate physics, and advances one of them from the player loop's legacy
// animation hooks: the physics list inside fixed steps, the frame list otherwise. Main thread only.

#include "Runtime/Utilities/LinkedList.h"

class Animation;

class AnimationManager
{
public:
    // Creates the manager, fills the two legacy animation hooks and installs the network provider.
    static void InitializeClass();
    static void CleanupClass();

    // Links the node at the end of the physics list or the frame list.
    void Add(ListNode<Animation>& node, bool animatePhysics);
    // Updates every component of the list the time manager's current step selects; components may
    // leave or join during the pass (those that join wait for the next pass).
    void Update();

    List<Animation>& GetAnimations() { return m_Animations; }
    List<Animation>& GetFixedAnimations() { return m_FixedAnimations; }

private:
    List<Animation> m_Animations;
    List<Animation> m_FixedAnimations;
};

// Null before the animation classes initialise and after they clean up.
AnimationManager* GetAnimationManager();
