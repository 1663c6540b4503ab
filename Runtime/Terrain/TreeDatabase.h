#pragma once

// The terrain's trees: prototypes (a prefab each) and placed instances. The lists are stored inside
// the detail database's record; prototype refresh, validation and the render data come with issue
// 128 (Terrain III).

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class NamedObject;
class TerrainData;
namespace Quarn
{
class GameObject;
}

struct TreeInstance
{
    // Normalised terrain coordinates: x and z across the terrain, y of its height.
    Vector3f position = Vector3f(0, 0, 0);
    float widthScale = 0;
    float heightScale = 0;
    ColorRGBA32 color;
    ColorRGBA32 lightmapColor;
    int index = 0;
    // Not stored: the tree renderer's sort key.
    float sqrDistanceToCamera = 0;

    static const char* GetTypeString() { return "TreeInstance"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<Quarn::GameObject> prefab;
    float bendFactor = 1;

    static const char* GetTypeString() { return "TreePrototype"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class TreeDatabase
{
public:
    explicit TreeDatabase(NamedObject* owner) : m_Owner(owner) {}

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    NamedObject* GetOwner() const { return m_Owner; }

    // Stand-ins until issue 128 (Terrain III): prototype render data and the instance check.
    void RefreshPrototypes() {}
    void ValidateTrees() {}

    // Least forms the terrain instance needs: stand-in until issue 128 (Terrain III). Each puts trees
    // on the ground of the owner's height map and announces TreeInstances to its users when it
    // changed something.
    void RecalculateTreePositions();
    // False, with an error and nothing added, for a prototype index the database does not have.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (-1: any) inside the circle around position (x, z in
    // normalised terrain units); answers how many went.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

private:
    TerrainData& GetTerrainData() const;
    float GroundHeight(const TreeInstance& tree) const;

    NamedObject* m_Owner;
    std::vector<TreeInstance> m_Instances;
    std::vector<TreePrototype> m_TreePrototypes;
};
