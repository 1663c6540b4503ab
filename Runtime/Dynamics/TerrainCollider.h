#pragma once

// The collider that makes a terrain solid: one height-field shape over its terrain data's height
// map and, when asked, one static vertical capsule per tree whose prefab carries a capsule collider.
// The shapes stand at the transform's position; its rotation and scale are not used.

#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class TerrainData;

class TerrainCollider : public Collider
{
    REGISTER_DERIVED_CLASS(TerrainCollider, Collider)

    TerrainCollider(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    bool SupportsMaterial() const override { return false; }
    void Create(const Rigidbody* ignoreRigidbody) override;
    void ScaleChanged() override {}
    void Cleanup() override;
    void TransformChanged(int changeMask) override;
    void FetchPoseFromTransform() override;

    // Re-creates the shapes when the reference differs from the stored one.
    void SetTerrainData(PPtr<TerrainData> terrainData);
    PPtr<TerrainData> GetTerrainData() const { return m_TerrainData; }
    void SetCreateTreeColliders(bool create) { m_CreateTreeColliders = create; }
    bool GetCreateTreeColliders() const { return m_CreateTreeColliders; }
    // The first shape of every tree actor.
    const std::vector<PhysicsKit::Shape*>& GetTreeShapes() const { return m_TreeShapes; }

protected:
    ~TerrainCollider() override;

private:
    void CreateTrees();
    void ReleaseTrees();

    PPtr<TerrainData> m_TerrainData;
    bool m_CreateTreeColliders;
    ListNode<Object> m_HeightmapNode;
    std::vector<PhysicsKit::Shape*> m_TreeShapes;
};

void RegisterClass_TerrainCollider();
