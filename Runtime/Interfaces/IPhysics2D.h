#pragma once

// Interface of the 2D physics module (Physics2DManager). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
};

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* instance);
