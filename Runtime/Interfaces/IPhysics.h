#pragma once

// Interface of the 3D physics module (PhysicsModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations are
// declared by the implementing module.

struct OxbindObject;
class Collision;

class IPhysics
{
public:
    virtual ~IPhysics() {}
    // The script object that a collision message carries to script components (null when none).
    virtual OxbindObject* ConvertContactToMono(Collision* collision) { (void)collision; return nullptr; }
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
