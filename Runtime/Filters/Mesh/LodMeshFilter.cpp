/*
 * Keeps a mesh reference and copies it to the mesh renderer and mesh particle emitter on the same
 * game object. The reference is pushed at three moments: after loading, when a component is added,
 * and when a new mesh is set. The first two go through AssignMeshToRenderer, which skips a
 * receiver already holding the same instance ID; SetSharedMesh pushes without comparing.
 */
#include "Runtime/Filters/Mesh/LodMeshFilter.h"

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferFlags.h"

using Quarn::GameObject;

IMPLEMENT_CLASS_HAS_INIT(MeshFilter)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(MeshFilter)

namespace
{
void OnDidAddComponent(Object* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(receiver)->AssignMeshToRenderer();
}

MeshRenderer* RendererOf(const GameObject& gameObject)
{
    return static_cast<MeshRenderer*>(gameObject.QueryComponentExactTypeImplementation(ClassID_MeshRenderer));
}

MeshParticleEmitter* MeshEmitterOf(GameObject& gameObject)
{
    return static_cast<MeshParticleEmitter*>(gameObject.QueryComponentImplementation(ClassID_MeshParticleEmitter));
}
}

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

MeshFilter::~MeshFilter() {}

void MeshFilter::InitializeClass()
{
    // Data stored under the field name m_LodMesh is still read into m_Mesh.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    // A renderer or emitter added after the filter gets its mesh through this message.
    GameObject::RegisterMessageHandler(ClassID_MeshFilter, kDidAddComponent, &OnDidAddComponent, 0);
}

template<class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", kSettingsFieldMask);
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(MeshFilter)

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    // Stored before the game object check, so a filter without one keeps the mesh for a later
    // AssignMeshToRenderer.
    m_Mesh = mesh;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (MeshRenderer* renderer = RendererOf(*gameObject))
        renderer->SetSharedMesh(m_Mesh);
    if (MeshParticleEmitter* emitter = MeshEmitterOf(*gameObject))
        emitter->SetMesh(m_Mesh);
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* copy = Mesh::GetInstantiatedMesh(m_Mesh, *this);
    // A different instance ID means the filter now has its own copy, so the renderer and emitter
    // must switch to it too.
    if (copy->GetInstanceID() != m_Mesh.GetInstanceID())
        SetSharedMesh(PPtr<Mesh>(copy));
    return copy;
}

void MeshFilter::AssignMeshToRenderer()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    MeshRenderer* renderer = RendererOf(*gameObject);
    if (renderer != nullptr && renderer->GetSharedMesh().GetInstanceID() != m_Mesh.GetInstanceID())
        renderer->SetSharedMesh(m_Mesh);
    MeshParticleEmitter* emitter = MeshEmitterOf(*gameObject);
    if (emitter != nullptr && emitter->GetMesh().GetInstanceID() != m_Mesh.GetInstanceID())
        emitter->SetMesh(m_Mesh);
}
