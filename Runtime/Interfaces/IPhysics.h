#pragma once

// Interface of the 3D physics module (PhysicsModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations whose
// Parts come later (cooked meshes, height fields, skinned cloth, the capsule height, collider
// references) join with the issues that build them.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct OxbindObject;
class Collision;
class Rigidbody;

class IPhysics
{
public:
    struct RigidBodyState
    {
        Vector3f position;
        Quaternionf rotation;
        Vector3f velocity;
        Vector3f angularVelocity;
    };

    virtual ~IPhysics() {}
    virtual void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) = 0;
    virtual void GetRigidBodyState(const Rigidbody& body, RigidBodyState* state) = 0;
    virtual Vector3f GetRigidBodyVelocity(const Rigidbody& body) = 0;
    virtual Vector3f GetGravity() = 0;
    // The script object that a collision message carries to script components (null when none).
    virtual OxbindObject* ConvertContactToMono(Collision* collision) { (void)collision; return nullptr; }
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
