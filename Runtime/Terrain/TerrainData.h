#pragma once

// The terrain data asset: splat layers, detail and tree databases and the height map, shared by
// every terrain whose game object is registered as a user. Each change is announced to the users.

#include <set>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TreeDatabase.h"

class TerrainData : public NamedObject
{
    REGISTER_DERIVED_CLASS(TerrainData, NamedObject)

    TerrainData(MemLabelId label, ObjectCreationMode mode);

    enum ChangedFlags
    {
        NoChange = 0,
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256,
    };

    // Create and delete the terrain manager.
    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override;

    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    ::Heightmap& GetHeightmap() { return m_Heightmap; }

    bool HasUser(Quarn::GameObject* user) const;
    void AddUser(Quarn::GameObject* user);
    void RemoveUser(Quarn::GameObject* user);
    void UpdateUsers(ChangedFlags flags);

protected:
    ~TerrainData() override;

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    ::Heightmap m_Heightmap;
    // Ordered by instance id: announcements go out in a fixed order.
    std::set<PPtr<Quarn::GameObject> > m_Users;
};

void RegisterClass_TerrainData();
