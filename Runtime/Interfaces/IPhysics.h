#pragma once

// Interface of the 3D physics module (PhysicsModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class IPhysics
{
public:
    virtual ~IPhysics() {}
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
