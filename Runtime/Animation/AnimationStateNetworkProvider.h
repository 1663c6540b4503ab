#pragma once
// The provider through which a networking layer reads and writes the playback states of a legacy
// animation component; installed while the animation classes are initialised.

#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation& animation) override;
    // Counts come from a peer: only the component's states are read or written.
    void GetNetworkAnimationState(Animation& animation, AnimationStateForNetwork* out, int count) override;
    void SetNetworkAnimationState(Animation& animation, const AnimationStateForNetwork* in, int count) override;
};

void InitializeAnimationStateNetworkProvider();
void CleanupAnimationStateNetworkProvider();
