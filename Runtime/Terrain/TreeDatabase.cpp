#include "Runtime/Terrain/TreeDatabase.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Terrain/Internal/TerrainTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

template<class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", TerrainTransfer::kCompoundMathFlag);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template<class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TreeInstance)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(TreePrototype)

TerrainData& TreeDatabase::GetTerrainData() const
{
    // Only a terrain data asset owns a tree database.
    return *static_cast<TerrainData*>(m_Owner);
}

float TreeDatabase::GroundHeight(const TreeInstance& tree) const
{
    const Heightmap& heightmap = GetTerrainData().GetHeightmap();
    // Without heights (or with a zero height scale) the ground is the terrain's base.
    if (heightmap.IsEmpty() || heightmap.GetSize().y == 0.0f)
        return 0.0f;
    return heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / heightmap.GetSize().y;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeight(tree);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    if (tree.index < 0 || size_t(tree.index) >= m_TreePrototypes.size())
    {
        ErrorString(Format("Cannot add tree instance: invalid prototype index %d", tree.index));
        return false;
    }
    m_Instances.push_back(tree);
    m_Instances.back().position.y = GroundHeight(tree);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
    return true;
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool otherPrototype = prototypeIndex != -1 && prototypeIndex != tree.index;
        if (otherPrototype || dx * dx + dz * dz > radius * radius)
            kept.push_back(tree);
    }
    const int removed = int(m_Instances.size() - kept.size());
    if (removed == 0)
        return 0;
    m_Instances.swap(kept);
    ValidateTrees();
    GetTerrainData().UpdateUsers(TerrainData::TreeInstances);
    return removed;
}
