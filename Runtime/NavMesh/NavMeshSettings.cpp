/*
 * Ties the scene's navigation-mesh asset to the navigation manager and forwards edits of single
 * off-mesh polygons to Detour. The manager is made and torn down with the class, while a settings
 * object binds a mesh to it on load and has it drop its mesh dependencies on destruction. The
 * polygon setters find the mesh through GetInternalNavMesh at each call, so they follow the asset
 * now referenced.
 */
#include "Runtime/NavMesh/NavMeshSettings.h"

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

IMPLEMENT_CLASS_HAS_INIT(NavMeshSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(NavMeshSettings)

NavMeshSettings* GetNavMeshSettings()
{
    return static_cast<NavMeshSettings*>(GetManagerPtrFromContext(kNavMeshSettings));
}

void NavMeshSettings::InitializeClass()
{
    InitializeNavMeshManager();
}

void NavMeshSettings::CleanupClass()
{
    CleanupNavMeshManager();
}

NavMeshSettings::NavMeshSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

NavMeshSettings::~NavMeshSettings()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->CleanupMeshDependencies();
}

template<class TransferFunction>
void NavMeshSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMesh, "m_NavMesh");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(NavMeshSettings)

void NavMeshSettings::SetNavMesh(NavMesh* navMesh)
{
    // Only the reference changes here; the manager receives a mesh in AwakeFromLoad.
    m_NavMesh = navMesh;
}

void NavMeshSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    NavMeshManager* manager = GetNavMeshManager();
    if (manager == nullptr)
        return;
    if (NavMesh* navMesh = m_NavMesh)
    {
        // Create runs before the getters, whose results go straight to the manager.
        navMesh->Create();
        manager->Initialize(navMesh->GetInternalNavMesh(), navMesh->GetHeightMeshQuery());
    }
    else
    {
        // With no asset the manager is still initialised, with nulls, after its mesh dependencies
        // are dropped.
        manager->CleanupMeshDependencies();
        manager->Initialize(nullptr, nullptr);
    }
}

dtNavMesh* NavMeshSettings::GetInternalNavMesh() const
{
    NavMesh* navMesh = m_NavMesh;
    return navMesh != nullptr ? navMesh->GetInternalNavMesh() : nullptr;
}

// False covers a missing mesh as well as a reference Detour rejects, so OffMeshLink uses the
// result to decide whether to write cost and access.
bool NavMeshSettings::SetOffMeshPolyInstanceID(unsigned polyRef, int instanceID)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshPolyInstanceID(polyRef, unsigned(instanceID)));
}

bool NavMeshSettings::SetOffMeshPolyCostOverride(unsigned polyRef, float cost)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshPolyCostOverride(polyRef, cost));
}

bool NavMeshSettings::SetOffMeshPolyAccess(unsigned polyRef, bool access)
{
    dtNavMesh* mesh = GetInternalNavMesh();
    return mesh != nullptr && dtStatusSucceed(mesh->setOffMeshPolyAccess(polyRef, access));
}
