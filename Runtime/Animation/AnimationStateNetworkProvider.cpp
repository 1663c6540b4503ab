/*
 * Copies enabled flag, weight and time between an animation's states and a caller's array,
 * matching them by index alone, so both ends need the same states in the same order.
 */
#include "Runtime/Animation/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"

int AnimationStateNetworkProvider::GetNetworkAnimationStateCount(Animation& animation)
{
    return animation.GetStateCount();
}

void AnimationStateNetworkProvider::GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count)
{
    // The smaller count wins: surplus array entries stay untouched, and a negative count copies
    // nothing.
    const int states = std::min(count, animation.GetStateCount());
    for (int i = 0; i < states; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        out[i].enabled = state.GetEnabled();
        out[i].weight = state.GetWeight();
        out[i].time = float(state.GetTime());
    }
}

void AnimationStateNetworkProvider::SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count)
{
    const int states = std::min(count, animation.GetStateCount());
    for (int i = 0; i < states; ++i)
    {
        AnimationState& state = *animation.GetStateAtIndex(i);
        state.SetEnabled(in[i].enabled);
        state.SetWeight(in[i].weight);
        // Also wraps the time again and makes the event cursor search anew, so events that were
        // jumped over do not fire.
        state.SetTime(in[i].time);
    }
}

void InitializeAnimationStateNetworkProvider()
{
    SetIAnimationStateNetworkProvider(new AnimationStateNetworkProvider());
}

void CleanupAnimationStateNetworkProvider()
{
    // Deleting null is harmless, so cleanup without a provider does nothing.
    delete static_cast<AnimationStateNetworkProvider*>(GetIAnimationStateNetworkProvider());
    SetIAnimationStateNetworkProvider(nullptr);
}
