#pragma once

// The scene's navigation settings: the navigation-mesh asset the scene uses. Binding it on load
// hands the asset's run-time mesh to the manager. Its class initialisation makes the manager.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMesh;
class dtNavMesh;

class NavMeshSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshSettings, LevelGameManager)

    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetNavMesh(NavMesh* navMesh);
    PPtr<NavMesh> GetNavMesh() const { return m_NavMesh; }

    // Null, or false, when no asset or no run-time mesh is bound.
    dtNavMesh* GetInternalNavMesh() const;
    bool SetOffMeshPolyInstanceID(unsigned polyRef, int instanceID);
    bool SetOffMeshPolyCostOverride(unsigned polyRef, float cost);
    bool SetOffMeshPolyAccess(unsigned polyRef, bool access);

protected:
    ~NavMeshSettings() override;

private:
    PPtr<NavMesh> m_NavMesh;
};

void RegisterClass_NavMeshSettings();
// The settings in the manager context, or null.
NavMeshSettings* GetNavMeshSettings();
