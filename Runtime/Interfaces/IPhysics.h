#pragma once

// Interface of the 3D physics module (PhysicsModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent. The operations whose
// Parts come later (cooked meshes, height fields, skinned cloth, the capsule height) join with the
// issues that build them.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct OxbindObject;
namespace PhysicsKit
{
class HeightField;
struct HeightFieldDesc;
}
class Collision;
class Rigidbody;
namespace Quarn
{
class Component;
}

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
    // The kit SDK's height fields, for the terrain: null (and nothing to release) without the kit.
    virtual PhysicsKit::HeightField* CreateNxHeightField(PhysicsKit::HeightFieldDesc& desc) { (void)desc; return nullptr; }
    virtual void ReleaseHeightField(PhysicsKit::HeightField& heightField) { (void)heightField; }
    // The script object that a collision message carries to script components (null when none).
    virtual OxbindObject* ConvertContactToMono(Collision* collision) { (void)collision; return nullptr; }
    // The instance ids in a collider's references, for the unused-asset collection. They take the
    // component: the engine below the physics module cannot name the collider classes. 0 for none.
    virtual int GetColliderMaterialInstanceID(Quarn::Component& collider) = 0;
    // The mesh collider's mesh: none until mesh colliders exist (stand-in until issue 67).
    virtual int GetColliderSharedMeshInstanceID(Quarn::Component& meshCollider) { (void)meshCollider; return 0; }
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
