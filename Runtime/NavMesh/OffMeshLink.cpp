/*
 * Runs a link in one of two ways, chosen by m_DtPolyRef and m_AutoUpdatePositions. On load, a
 * baked polygon without auto-update just has its instance ID, cost and access written to the mesh;
 * otherwise the link registers with the manager and is flagged for a dynamic build.
 * UpdateMovedPositions carries that out through UpdatePositions, which calls DisableDynamic and
 * then EnableDynamic. A mesh change zeroes the dynamic reference and requests another build.
 */
#include "Runtime/NavMesh/OffMeshLink.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS(OffMeshLink)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(OffMeshLink)

namespace
{
dtNavMesh* SceneMesh()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    return settings != nullptr ? settings->GetInternalNavMesh() : nullptr;
}

float SquaredDistance(const Vector3f& a, const float* b)
{
    const float dx = a.x - b[0], dy = a.y - b[1], dz = a.z - b[2];
    return dx * dx + dy * dy + dz * dz;
}
} // namespace

// Zero is Detour's null polygon reference and -1 marks a link not registered with the manager, so
// a new link owns nothing in either place.
OffMeshLink::OffMeshLink(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_NavMeshLayer(0)
    , m_AutoUpdatePositions(false)
    , m_NeedsUpdate(false)
    , m_DtPolyRef(0)
    , m_DynamicLinkRef(0)
    , m_ManagerHandle(-1)
    , m_CostOverride(-1.0F)
    , m_BiDirectional(true)
    , m_Activated(true)
{
}

OffMeshLink::~OffMeshLink()
{
    DisableDynamic(true);
}

template<class TransferFunction>
void OffMeshLink::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // A remap pass needs only the object references. The full pass leaves out the dynamic
    // reference and manager handle, which mean nothing outside the running mesh.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
    }
    else
    {
        transfer.Transfer(m_NavMeshLayer, "m_NavMeshLayer");
        transfer.Transfer(m_Start, "m_Start");
        transfer.Transfer(m_End, "m_End");
        transfer.Transfer(m_DtPolyRef, "m_DtPolyRef", kHideInEditorMask);
        transfer.Transfer(m_CostOverride, "m_CostOverride");
        transfer.Align();
        transfer.Transfer(m_BiDirectional, "m_BiDirectional");
        transfer.Transfer(m_Activated, "m_Activated");
        transfer.Transfer(m_AutoUpdatePositions, "m_AutoUpdatePositions");
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(OffMeshLink)

void OffMeshLink::SetStart(Transform* start)
{
    m_Start = start;
}

void OffMeshLink::SetEnd(Transform* end)
{
    m_End = end;
}

void OffMeshLink::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A link with a baked polygon also takes this branch when auto-update is on.
    if (m_DtPolyRef == 0 || m_AutoUpdatePositions)
    {
        // The next per-frame update builds the dynamic link.
        m_NeedsUpdate = true;
        if (m_ManagerHandle == -1)
            if (NavMeshManager* manager = GetNavMeshManager())
                manager->RegisterOffMeshLink(*this, m_ManagerHandle);
        return;
    }
    DisableDynamic(true);
    NavMeshSettings* settings = GetNavMeshSettings();
    // Cost and access are written only once the mesh has accepted the reference.
    if (settings != nullptr && settings->SetOffMeshPolyInstanceID(m_DtPolyRef, GetInstanceID()))
    {
        settings->SetOffMeshPolyCostOverride(m_DtPolyRef, m_CostOverride);
        settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    }
}

void OffMeshLink::AddToManager()
{
    if (m_DtPolyRef != 0)
    {
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    }
    else
        UpdatePositions();
}

void OffMeshLink::RemoveFromManager()
{
    // The static link keeps the component's own access setting, not closed.
    if (m_DtPolyRef != 0)
        if (NavMeshSettings* settings = GetNavMeshSettings())
            settings->SetOffMeshPolyAccess(m_DtPolyRef, m_Activated);
    DisableDynamic(true);
}

void OffMeshLink::EnableDynamic()
{
    NavMeshManager* manager = GetNavMeshManager();
    // Registration comes before the early returns, so a link that cannot be built yet is still
    // known to the manager.
    if (m_ManagerHandle == -1 && manager != nullptr)
        manager->RegisterOffMeshLink(*this, m_ManagerHandle);
    // A live link is left as it is: to apply new positions or a new layer, call DisableDynamic
    // first, as UpdatePositions does.
    if (m_DynamicLinkRef != 0 || !m_Activated)
        return;
    Transform* start = m_Start;
    Transform* end = m_End;
    if (start == nullptr || end == nullptr || m_NavMeshLayer == NavMeshLayers::kNotWalkable)
        return;
    dtNavMesh* mesh = SceneMesh();
    if (mesh == nullptr)
        return;
    const Vector3f a = start->GetPosition(), b = end->GetPosition();
    const float startPos[3] = {a.x, a.y, a.z};
    const float endPos[3] = {b.x, b.y, b.z};
    m_DynamicLinkRef = mesh->AddDynamicOffMeshLink(startPos, endPos, unsigned(GetInstanceID()), m_BiDirectional,
                                                   static_cast<unsigned char>(m_NavMeshLayer));
    if (m_DynamicLinkRef != 0)
        mesh->setOffMeshPolyCostOverride(m_DynamicLinkRef, m_CostOverride);
}

// Pass false when a rebuild follows, as this keeps the manager registration.
void OffMeshLink::DisableDynamic(bool unregister)
{
    if (unregister && m_ManagerHandle != -1)
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->UnregisterOffMeshLink(m_ManagerHandle);
    if (m_DynamicLinkRef == 0)
        return;
    if (dtNavMesh* mesh = SceneMesh())
        mesh->RemoveDynamicOffMeshLink(m_DynamicLinkRef);
    // Cleared even when the mesh is gone, so that EnableDynamic can build again.
    m_DynamicLinkRef = 0;
}

void OffMeshLink::UpdatePositions()
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return;
    // Closes the baked link, so that agents do not find it beside the dynamic one about to be
    // built.
    if (NavMeshSettings* settings = GetNavMeshSettings())
        settings->SetOffMeshPolyAccess(m_DtPolyRef, false);
    DisableDynamic(false);
    EnableDynamic();
    // Cleared even if nothing was built. With auto-update on, the zero reference makes
    // ShouldUpdateDynamic ask again, provided both ends exist.
    m_NeedsUpdate = false;
}

bool OffMeshLink::ShouldUpdateDynamic() const
{
    Transform* start = m_Start;
    Transform* end = m_End;
    if (start == nullptr || end == nullptr)
        return false;
    if (m_DynamicLinkRef == 0)
        return true;
    const dtNavMesh* mesh = SceneMesh();
    if (mesh == nullptr)
        return false;
    const dtOffMeshConnection* con = mesh->GetDynamicOffMeshLink(m_DynamicLinkRef);
    if (con == nullptr)
        return true;
    // pos holds the start in its first three floats and the end in the next three. With a radius
    // of 0.5, r2 is 0.25: an end 0.3 away gives 0.09 and stays, one 0.5 away gives 0.25 and
    // triggers a rebuild.
    const float r2 = con->rad * con->rad;
    return SquaredDistance(start->GetPosition(), &con->pos[0]) >= r2 || SquaredDistance(end->GetPosition(), &con->pos[3]) >= r2;
}

void OffMeshLink::UpdateMovedPositions()
{
    if (!m_NeedsUpdate)
    {
        if (!m_AutoUpdatePositions)
            return;
        m_NeedsUpdate = ShouldUpdateDynamic();
        if (!m_NeedsUpdate)
            return;
    }
    UpdatePositions();
}

void OffMeshLink::OnNavMeshChanged()
{
    // The mesh has already dropped the link.
    m_DynamicLinkRef = 0;
    // Makes the next UpdateMovedPositions rebuild even with auto-update off.
    m_NeedsUpdate = true;
}

void OffMeshLink::OnNavMeshCleanup()
{
    m_DynamicLinkRef = 0;
}
