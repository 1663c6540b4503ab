#pragma once

// Interface of the 3D physics module (PhysicsModule). The module sets the pointer when it initialises and clears it when it
// cleans up; the engine core tests it for null where the module may be absent.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

struct OxbindObject;
namespace PhysicsKit
{
class HeightField;
struct HeightFieldDesc;
}
class Collision;
class Matrix4x4f;
class Mesh;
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
    // The kit material index of the physic material with this instance id; 0 when it does not resolve.
    virtual int GetPhysicMaterialIndex(int instanceID) { (void)instanceID; return 0; }
    // The script object that a collision message carries to script components (null when none).
    virtual OxbindObject* ConvertContactToMono(Collision* collision) { (void)collision; return nullptr; }
    // The instance ids in a collider's references, for the unused-asset collection. They take the
    // component: the engine below the physics module cannot name the collider classes. 0 for none.
    virtual int GetColliderMaterialInstanceID(Quarn::Component& collider) = 0;
    // The mesh collider's mesh (0 where no mesh colliders exist).
    virtual int GetColliderSharedMeshInstanceID(Quarn::Component& meshCollider) { (void)meshCollider; return 0; }
    // The capsule collider's height setter; nothing for a component that is no capsule collider.
    virtual void CapsuleColliderSetHeight(Quarn::Component& capsule, float height) { (void)capsule, (void)height; }

    // ---- Meshes cooked for mesh colliders; shapes and streams are opaque handles. An implementation
    // without a kit makes none. A stream may be cooked on the loading thread.
    virtual void* CreateNxMeshFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType)
    {
        (void)mesh, (void)convex, (void)matrix, (void)transformType;
        return nullptr;
    }
    // Cooks the mesh under the matrix into a stream made by CreateNxStreamFromQuarnMesh(mesh, convex)
    // or the module; false when nothing could be cooked.
    virtual bool CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType, void* stream)
    {
        (void)mesh, (void)convex, (void)matrix, (void)transformType, (void)stream;
        return false;
    }
    virtual void* CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex) { (void)mesh, (void)convex; return nullptr; }
    virtual void* CreateNxMeshFromNxStream(bool convex, void* stream) { (void)convex, (void)stream; return nullptr; }
    virtual void DeleteMemoryStream(void* stream) { (void)stream; }
    virtual void ReleaseNxTriangleMesh(void* mesh) { (void)mesh; }
    virtual void ReleaseNxConvexMesh(void* mesh) { (void)mesh; }
    // Hands skinned vertices to a skinned cloth (normals and tangents null when not skinned).
    virtual void SetUpSkinnedBuffersOnSkinnedCloth(Quarn::Component& cloth, void* vertices, void* normals, void* tangents,
                                                   int stride)
    {
        (void)cloth, (void)vertices, (void)normals, (void)tangents, (void)stride;
    }
};

IPhysics* GetIPhysics();
void SetIPhysics(IPhysics* instance);
