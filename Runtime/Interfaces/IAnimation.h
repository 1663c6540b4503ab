#pragma once

// Interface of the animation core (KinetraAnimation). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class IAnimation
{
public:
    virtual ~IAnimation() {}
};

IAnimation* GetAnimationInterface();
void SetAnimationInterface(IAnimation* instance);
