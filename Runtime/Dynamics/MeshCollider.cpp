/*
 * Gives a mesh asset a physics shape by choosing a kit mesh, building a shape over it and keeping
 * track of who must release that kit mesh. Create is the centre: the setters, loading, scale
 * changes and some transform changes lead to it, and it tears down the old shape before building a
 * new one. m_SharedPhysicsMesh records whether the kit mesh belongs to the mesh asset or to this
 * collider, and Cleanup and ReCreate depend on it. The collider also links itself to the mesh, and
 * the delete message registered at class setup drops the shape.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(MeshCollider)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MeshCollider)

namespace
{
// The shape goes when its mesh is deleted, as it may stand on a kit mesh taken from that mesh.
void OnDidDeleteMesh(Object* receiver, int, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->Cleanup();
}

// The kit has a separate release call for each kind, so convex must tell what the untyped pointer
// really is; a wrong flag would cast it to the wrong type.
void ReleaseKitMesh(void* kitMesh, bool convex)
{
    PhysicsKit::SDK* sdk = GetDynamicsSDK();
    if (kitMesh == nullptr || sdk == nullptr)
        return;
    if (convex)
        sdk->releaseConvexMesh(*static_cast<PhysicsKit::ConvexMesh*>(kitMesh));
    else
        sdk->releaseTriangleMesh(*static_cast<PhysicsKit::TriangleMesh*>(kitMesh));
}
} // namespace

void MeshCollider::InitializeClass()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_MeshCollider, kDidDeleteMesh, &OnDidDeleteMesh, 0);
}

MeshCollider::MeshCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_SharedPhysicsMesh(false)
    , m_CachedMeshInstanceID(0)
    , m_MeshNode(this)
{
}

MeshCollider::~MeshCollider()
{
    m_MeshNode.RemoveFromList();
    // The base's destructor releases the shape but cannot know whose kit mesh it used.
    MeshCollider::Cleanup();
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A pass that only remaps object references needs just m_Mesh. For the others, the alignment
    // after the two bools is part of the stored layout and has to stay between them and m_Mesh.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
        transfer.Transfer(m_Convex, "m_Convex");
        transfer.Align();
    }
    transfer.Transfer(m_Mesh, "m_Mesh");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MeshCollider)

void MeshCollider::Reset()
{
    Super::Reset();
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
        if (MeshFilter* filter = gameObject->QueryComponent<MeshFilter>())
        {
            m_Mesh = filter->GetSharedMesh();
            if (m_Mesh.GetInstanceID() != 0 && gameObject->IsActive())
                Create(nullptr);
        }
    m_SmoothSphereCollisions = false;
    m_Convex = false;
}

void MeshCollider::AwakeFromLoad(AwakeFromLoadMode mode)
{
    if (m_Shape != nullptr)
    {
        // Loading writes the fields directly, past the setters, so the live shape is compared with
        // them here. If m_Convex was loaded as true over a triangle mesh shape, the shape is
        // rebuilt as convex.
        if (m_Convex != IsShapeConvex())
            Create(nullptr);
        // The shape is tested again because the Create above may have ended without one.
        if (m_Shape != nullptr && ((m_Shape->getMeshFlags() & PhysicsKit::kMeshSmoothSphereCollisions) != 0) != m_SmoothSphereCollisions)
            Create(nullptr);
        SetSharedMesh(m_Mesh);
    }
    Super::AwakeFromLoad(mode);
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Compares with the mesh Create last saw, not with m_Mesh. AwakeFromLoad passes m_Mesh itself,
    // so a comparison with that field would never notice a mesh changed by loading.
    if (mesh.GetInstanceID() == m_CachedMeshInstanceID)
        return;
    m_Mesh = mesh;
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActive())
        Create(nullptr);
}

void MeshCollider::SetConvex(bool convex)
{
    if (m_Convex == convex)
        return;
    m_Convex = convex;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    if (m_SmoothSphereCollisions == smooth)
        return;
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create(nullptr);
}

void MeshCollider::Create(const Rigidbody* ignoreRigidbody)
{
    if (m_Shape != nullptr)
        MeshCollider::Cleanup();
    Mesh* mesh = m_Mesh;
    if (mesh == nullptr)
    {
        m_CachedMeshInstanceID = 0;
        return;
    }
    // Recorded before the test for an empty mesh, so setting the same empty mesh again does not
    // start another Create.
    m_CachedMeshInstanceID = mesh->GetInstanceID();
    if (mesh->GetVertexCount() == 0 || mesh->GetPrimitiveCount() == 0)
        return;
    Matrix4x4f scaleDelta;
    const int type = GetGameObject().GetComponentTransform().CalculateTransformMatrixScaleDelta(scaleDelta);
    void* kitMesh;
    // The shared kit mesh fits only an unscaled collider whose mesh still has the vertices it came
    // with. Otherwise this collider cooks its own and must release it.
    if (type != kNoScaleTransform || mesh->GetCollisionMeshData().HasVertexDataChanged())
    {
        m_SharedPhysicsMesh = false;
        kitMesh = CreateNxMeshFromQuarnMesh(mesh, m_Convex, scaleDelta, type);
    }
    else
    {
        m_SharedPhysicsMesh = true;
        kitMesh = m_Convex ? mesh->GetSharedNxConvexMesh() : mesh->GetSharedNxMesh();
    }
    if (kitMesh == nullptr)
        return;
    // Links this collider to the mesh as one of its users; Cleanup takes the node out again.
    mesh->AddObjectUser(m_MeshNode);
    CreateShape(kitMesh, ignoreRigidbody);
    // A private kit mesh without a shape would otherwise be lost.
    if (m_Shape == nullptr && !m_SharedPhysicsMesh)
        ReleaseKitMesh(kitMesh, m_Convex);
}

void MeshCollider::CreateShape(void* kitMesh, const Rigidbody* ignoreRigidbody)
{
    if (kitMesh == nullptr)
        return;
    PhysicsKit::ShapeDesc desc;
    if (m_Convex)
    {
        desc.type = PhysicsKit::kShapeConvex;
        desc.convexMesh = static_cast<PhysicsKit::ConvexMesh*>(kitMesh);
    }
    else
    {
        desc.type = PhysicsKit::kShapeMesh;
        desc.triangleMesh = static_cast<PhysicsKit::TriangleMesh*>(kitMesh);
    }
    desc.meshFlags = m_SmoothSphereCollisions ? PhysicsKit::kMeshSmoothSphereCollisions : 0;
    FinalizeCreate(desc, true, ignoreRigidbody);
}

bool MeshCollider::IsShapeConvex() const
{
    return m_Shape != nullptr && m_Shape->getType() == PhysicsKit::kShapeConvex;
}

void* MeshCollider::GetShapeMesh() const
{
    if (m_Shape == nullptr)
        return nullptr;
    if (IsShapeConvex())
        return m_Shape->getConvexMesh();
    return m_Shape->getTriangleMesh();
}

// Safe to repeat: without a shape it only unlinks the node, so a private kit mesh is not released
// twice.
void MeshCollider::Cleanup()
{
    m_MeshNode.RemoveFromList();
    if (m_Shape == nullptr)
        return;
    // Kind and kit mesh are read from the shape while it still exists. m_Convex would not do,
    // since SetConvex has already changed it by the time Create gets here.
    const bool convex = IsShapeConvex();
    void* kitMesh = GetShapeMesh();
    Collider::Cleanup();
    if (!m_SharedPhysicsMesh)
        ReleaseKitMesh(kitMesh, convex);
}

// Builds a new shape over the same kit mesh without cooking. It calls the base Cleanup because
// this class's own would release a private kit mesh and unlink the node, and both are still
// needed.
void MeshCollider::ReCreate()
{
    if (m_Shape == nullptr)
        return;
    void* kitMesh = GetShapeMesh();
    Collider::Cleanup();
    CreateShape(kitMesh, nullptr);
    if (m_Shape == nullptr && !m_SharedPhysicsMesh)
        ReleaseKitMesh(kitMesh, m_Convex);
}

void MeshCollider::ScaleChanged()
{
    Create(nullptr);
}

void MeshCollider::TransformChanged(int changeMask)
{
    if (m_Shape == nullptr)
    {
        Collider::TransformChanged(changeMask);
        // A collider left without a shape, for example because its mesh was empty, gets another
        // attempt when its transform changes.
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    StandardTransformChanged(changeMask);
}
