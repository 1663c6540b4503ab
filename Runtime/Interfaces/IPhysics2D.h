#pragma once

// Interface of the 2D physics module (Physics2DManager). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

struct OxbindObject;
class Collision2D;

class IPhysics2D
{
public:
    virtual ~IPhysics2D() {}
    // The script object that a collision message carries to script components (null when none).
    virtual OxbindObject* ConvertCollision2DToScripting(Collision2D* collision) { (void)collision; return nullptr; }
};

IPhysics2D* GetIPhysics2D();
void SetIPhysics2D(IPhysics2D* instance);
