#pragma once

// The project's table of navigation areas: 32 entries of name, cost and edit mode, indexed by the
// area number the mesh's polygons carry. Agents copy the costs into their query filter when they
// join the crowd.

#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct NavMeshLayerData
{
    QUARN_DECLARE_SERIALIZE_NO_PPTR(NavMeshLayerData)

    enum { kEditName = 1, kEditCost = 2 };

    std::string name;
    float cost = 1.0F;
    int editType = 0;
};

class NavMeshLayers : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(NavMeshLayers, GlobalGameManager)

    enum { kLayerCount = 32, kBuiltinLayerCount = 3 };
    enum { kDefaultLayer = 0, kNotWalkable = 1, kJumpLayer = 2 };

    NavMeshLayers(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void Reset() override;

    // The area's cost; an index of 32 or more logs "Index out of bounds" and gives 0.
    float GetLayerCost(unsigned index) const;
    const NavMeshLayerData& GetLayer(unsigned index) const { return m_Layers[index]; }
    NavMeshLayerData& GetLayer(unsigned index) { return m_Layers[index]; }

protected:
    ~NavMeshLayers() override {}

private:
    NavMeshLayerData m_Layers[kLayerCount];
};

void RegisterClass_NavMeshLayers();
// The table in the manager context, or null.
NavMeshLayers* GetNavMeshLayers();
