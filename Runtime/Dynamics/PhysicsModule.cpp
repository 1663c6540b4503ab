/*
 * Implements the engine's IPhysics interface on top of the dynamics classes, so callers can work
 * with bodies, colliders, cooked meshes and height fields through plain components and opaque
 * pointers. Most calls cast their argument to its concrete type and forward, with null, zero or
 * false as the answer when the cast fails or the kit's SDK is absent. Cooking can run in two
 * steps, first into a MemoryStream and then from it to a kit mesh, with the caller holding the
 * stream in between. InitializePhysicsModule publishes the one module object through SetIPhysics,
 * and CleanupPhysicsModule withdraws and frees it.
 */
#include "Runtime/Dynamics/PhysicsModule.h"

#include <new>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ClothRenderer.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/D6Joints.h"
#include "Runtime/Dynamics/Joints.h"
#include "Runtime/Dynamics/MemoryStream.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/TerrainCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecordFields.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
// The class keeps no data of its own: the SDK and the managers are looked up on each call, so
// nothing here goes stale when they are created or torn down.
class PhysicsModule : public IPhysics
{
public:
    // Covers the same four fields as GetRigidBodyState, so a state read from one body can be
    // written to another. A field added to RigidBodyState has to be handled in both.
    void SetRigidBodyState(Rigidbody& body, const RigidBodyState& state) override
    {
        body.SetPosition(state.position);
        body.SetRotation(state.rotation);
        body.SetVelocity(state.velocity);
        body.SetAngularVelocity(state.angularVelocity);
    }
    void GetRigidBodyState(const Rigidbody& body, RigidBodyState* state) override
    {
        state->position = body.GetPosition();
        state->rotation = body.GetRotation();
        state->velocity = body.GetVelocity();
        state->angularVelocity = body.GetAngularVelocity();
    }
    Vector3f GetRigidBodyVelocity(const Rigidbody& body) override { return body.GetVelocity(); }
    OxbindObject* ConvertContactToMono(Collision* collision) override;
    // The cast gives null for a component that is not a Collider, and 0 then means no material.
    int GetColliderMaterialInstanceID(Quarn::Component& component) override
    {
        const Collider* collider = dynamic_pptr_cast<Collider>(&component);
        return collider != nullptr ? collider->GetMaterial().GetInstanceID() : 0;
    }
    // The instance ID is resolved through PPtr; an ID that leads to no material falls back to
    // index 0.
    int GetPhysicMaterialIndex(int instanceID) override
    {
        const PhysicMaterial* material = PPtr<PhysicMaterial>(instanceID);
        return material != nullptr ? material->GetMaterialIndex() : 0;
    }
    int GetColliderSharedMeshInstanceID(Quarn::Component& component) override
    {
        const MeshCollider* collider = dynamic_pptr_cast<MeshCollider>(&component);
        return collider != nullptr ? collider->GetSharedMesh().GetInstanceID() : 0;
    }
    void* CreateNxMeshFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType) override
    {
        // The leading :: selects the free function. Without it the name would find this member,
        // which takes the same arguments, and the call would recurse forever.
        return ::CreateNxMeshFromQuarnMesh(mesh, convex, matrix, transformType);
    }
    void CapsuleColliderSetHeight(Quarn::Component& component, float height) override
    {
        if (CapsuleCollider* capsule = dynamic_pptr_cast<CapsuleCollider>(&component))
            capsule->SetHeight(height);
    }
    bool CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex, const Matrix4x4f& matrix, int transformType, void* stream) override
    {
        // The null test must come first, because the cast pointer is dereferenced to pass the
        // stream by reference.
        return stream != nullptr && ::CreateNxStreamFromQuarnMesh(mesh, convex, matrix, transformType, *static_cast<MemoryStream*>(stream));
    }
    // On success the caller owns the returned stream and has to give it back through
    // DeleteMemoryStream. It is cooked with the identity matrix and no scale, so the vertices keep
    // the mesh's own space.
    void* CreateNxStreamFromQuarnMesh(Mesh* mesh, bool convex) override
    {
        // A failed cooking hands back no stream, so no kit mesh is ever made from a partial one.
        if (mesh == nullptr)
            return nullptr;
        MemoryStream* stream = new MemoryStream(nullptr, 0);
        // Both tests are needed: cooking has to report success and the stream has to be valid
        // afterwards. Otherwise the stream is deleted here, since the caller gets no pointer to
        // free.
        if (!::CreateNxStreamFromQuarnMesh(mesh, convex, Matrix4x4f::identity, kNoScaleTransform, *stream) || !stream->IsValid())
        {
            delete stream;
            return nullptr;
        }
        return stream;
    }
    // The convex flag must match the one the stream was cooked with, as it picks the kit call that
    // reads the data. The stream is not deleted here, so the caller still has to free it, whether
    // or not a mesh comes back.
    void* CreateNxMeshFromNxStream(bool convex, void* stream) override
    {
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        MemoryStream* memory = static_cast<MemoryStream*>(stream);
        // A stream whose cooking failed is empty or cut short: no mesh from it.
        if (sdk == nullptr || memory == nullptr || memory->GetWrittenSize() == 0 || !memory->IsValid())
            return nullptr;
        // Cooking leaves the position after the last byte written, so reading has to start over
        // from the beginning.
        memory->Rewind();
        if (convex)
            return sdk->createConvexMesh(*memory);
        return sdk->createTriangleMesh(*memory);
    }
    // The cast back matters: deleting through a void pointer would be undefined and run no
    // destructor. Null is accepted.
    void DeleteMemoryStream(void* stream) override { delete static_cast<MemoryStream*>(stream); }
    // The kit mesh is released through the SDK, so with no SDK or a null mesh this does nothing.
    void ReleaseNxTriangleMesh(void* mesh) override
    {
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        if (sdk != nullptr && mesh != nullptr)
            sdk->releaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(mesh));
    }
    void ReleaseNxConvexMesh(void* mesh) override
    {
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        if (sdk != nullptr && mesh != nullptr)
            sdk->releaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(mesh));
    }
    PhysicsKit::HeightField* CreateNxHeightField(PhysicsKit::HeightFieldDesc& desc) override
    {
        PhysicsKit::SDK* sdk = GetDynamicsSDK();
        return sdk != nullptr ? sdk->createHeightField(desc) : nullptr;
    }
    void ReleaseHeightField(PhysicsKit::HeightField& heightField) override
    {
        if (PhysicsKit::SDK* sdk = GetDynamicsSDK())
            sdk->releaseHeightField(heightField);
    }
    void SetUpSkinnedBuffersOnSkinnedCloth(Quarn::Component& component, void* vertices, void* normals, void* tangents,
                                           int stride) override
    {
        if (Quarn::SkinnedCloth* cloth = dynamic_pptr_cast<Quarn::SkinnedCloth>(&component))
            cloth->SetUpSkinnedBuffers(vertices, normals, tangents, (unsigned long)stride);
    }
    Vector3f GetGravity() override
    {
        PhysicsManager* manager = GetPhysicsManagerPtr();
        // With no manager the answer is a default of 9.81 downwards along y, so callers need no
        // null case.
        return manager != nullptr ? manager->GetGravity() : Vector3f(0.0F, -9.81F, 0.0F);
    }
};

// Builds the script-side collision from the view of one receiver. ViewCollision reads the record's
// flipped flag, so the same record gives a different object for each side, and the conversion
// belongs inside the message being delivered. Null is returned when the classes are missing or
// their fields don't have the expected layout.
OxbindObject* PhysicsModule::ConvertContactToMono(Collision* collision)
{
    ScriptingManager* scripting = GetScriptingManagerPtr();
    if (collision == nullptr || scripting == nullptr)
        return nullptr;
    const CommonScriptingClasses& common = scripting->GetCommonClasses();
    if (common.collision == nullptr || common.contactPoint == nullptr)
        return nullptr;
    using Kind = ScriptingRecordField;
    // The kinds are listed in field order, and the offsets come back under the same indices:
    // collisionAt[0] is the velocity, [1] the body, [2] the collider and [3] the contact array.
    // Changing the script class means changing this list and the stores below together.
    static const Kind kCollisionFields[] = {Kind::kVector3, Kind::kObject, Kind::kObject, Kind::kArray};
    static const Kind kContactFields[] = {Kind::kVector3, Kind::kVector3, Kind::kObject, Kind::kObject};
    int collisionAt[4], contactAt[4];
    if (!GetScriptingRecordFieldOffsets(common.collision, kCollisionFields, 4, collisionAt) ||
        !GetScriptingRecordFieldOffsets(common.contactPoint, kContactFields, 4, contactAt))
        return nullptr;

    const CollisionView view = ViewCollision(*collision);
    const int elementSize = scripting_class_array_element_size(common.contactPoint);
    ScriptingArray* contacts = scripting_array_new(common.contactPoint, elementSize, view.contacts.size());
    for (size_t i = 0; i < view.contacts.size(); ++i)
    {
        // Contact points lie inline in the array, elementSize bytes apart, so their fields are
        // written straight into the element's memory.
        void* element = scripting_array_element_ptr(contacts, int(i), elementSize);
        StoreScriptingRecordField(element, contactAt[0], view.contacts[i].point);
        StoreScriptingRecordField(element, contactAt[1], view.contacts[i].normal);
        StoreScriptingRecordField(element, contactAt[2], Scripting::ScriptingWrapperFor(view.contacts[i].collider0));
        StoreScriptingRecordField(element, contactAt[3], Scripting::ScriptingWrapperFor(view.contacts[i].collider1));
    }
    ScriptingObject* object = scripting_object_new(common.collision);
    StoreScriptingRecordField(object, collisionAt[0], view.relativeVelocity);
    StoreScriptingRecordField(object, collisionAt[1], Scripting::ScriptingWrapperFor(view.rigidbody));
    StoreScriptingRecordField(object, collisionAt[2], Scripting::ScriptingWrapperFor(view.collider));
    StoreScriptingRecordField(object, collisionAt[3], contacts);
    return object;
}
} // namespace

void InitializePhysicsModule()
{
    // Storage and construction are separate steps here, so the clean-up has to call the destructor
    // itself and free under the same kMemPhysics label.
    void* memory = QUARN_MALLOC_ALIGNED(kMemPhysics, sizeof(PhysicsModule), 16);
    SetIPhysics(new (memory) PhysicsModule());
}

void CleanupPhysicsModule()
{
    IPhysics* module = GetIPhysics();
    // The interface is withdrawn before the object is destroyed, so GetIPhysics never hands out a
    // dead module. A second clean-up finds null and returns.
    SetIPhysics(nullptr);
    if (module == nullptr)
        return;
    module->~IPhysics();
    QUARN_FREE(kMemPhysics, module);
}

void RegisterPhysicsClasses(ClassRegistrationContext&)
{
    // Collider, Joint and Cloth are registered ahead of the more specific collider, joint and
    // cloth classes; keep a new class after the general one it builds on.
    RegisterClass_Rigidbody();
    RegisterClass_PhysicsManager();
    RegisterClass_Collider();
    RegisterClass_Joint();
    RegisterClass_HingeJoint();
    RegisterClass_MeshCollider();
    RegisterClass_BoxCollider();
    RegisterClass_ConstantForce();
    RegisterClass_PhysicMaterial();
    RegisterClass_SphereCollider();
    RegisterClass_CapsuleCollider();
    RegisterClass_FixedJoint();
    RegisterClass_RaycastCollider();
    RegisterClass_CharacterController();
    RegisterClass_CharacterJoint();
    RegisterClass_SpringJoint();
    RegisterClass_WheelCollider();
    RegisterClass_ConfigurableJoint();
    RegisterClass_Cloth();
    RegisterClass_InteractiveCloth();
    RegisterClass_ClothRenderer();
    RegisterClass_SkinnedCloth();
    RegisterClass_TerrainCollider();
}
