#pragma once

// The terrain's trees: prototypes (a prefab each) and placed instances, stored inside the detail
// database's record, and the render data derived from every prototype's prefab when the asset wakes.

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class NamedObject;
class TerrainData;
namespace Quarn
{
class GameObject;
class Material;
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
    // What the renderers need of one prototype: its mesh, owned material copies (one set to draw the
    // mesh, one switched to the billboard shader for the imposter) and the tree's measured size.
    class Prototype
    {
    public:
        Prototype() = default;
        ~Prototype();
        Prototype(const Prototype&) = delete;
        Prototype& operator=(const Prototype&) = delete;

        // Problems with the prefab are logged (about `owner` or the prefab) and leave the lists as
        // they were; the prefab reference is stored in every case.
        void Set(const PPtr<Quarn::GameObject>& prefab, float bendFactor, const NamedObject& owner);
        // False when the material's shader has no "BillboardShader" (the imposter keeps the source
        // shader); true, changing nothing, for an index outside the lists.
        bool SetMaterial(int index, Quarn::Material* material);

        PPtr<Quarn::GameObject> prefab;
        PPtr<Mesh> mesh;
        std::vector<float> halfOverCutoff;
        // The copies are held by instance id: teardown may destroy them before their prototype.
        std::vector<PPtr<Quarn::Material> > materials;
        std::vector<ColorRGBAf> sourceColors;
        std::vector<PPtr<Quarn::Material> > imposterMaterials;
        float treeHeight = 1;
        float treeVisibleHeight = 1;
        float treeWidth = 1;
        float treeAspectRatio = 1;
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        float bendFactor = 0;
    };

    explicit TreeDatabase(NamedObject* owner) : m_Owner(owner) {}
    ~TreeDatabase();
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    std::vector<TreeInstance>& GetInstances() { return m_Instances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_Instances; }
    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    // One per tree prototype, same index, after RefreshPrototypes.
    std::vector<Prototype*>& GetPrototypes() { return m_Prototypes; }
    const std::vector<Prototype*>& GetPrototypes() const { return m_Prototypes; }
    NamedObject* GetOwner() const { return m_Owner; }

    // Rebuilds the render data of every prototype and flushes the users' renderers.
    void RefreshPrototypes();
    // Clamps positions into the terrain and removes trees of prototypes the database does not have,
    // with one error per bad index.
    void ValidateTrees();

    // Each puts trees on the ground of the owner's height map and announces TreeInstances to its
    // users when it changed something.
    void RecalculateTreePositions();
    // False, with an error and nothing added, for a prototype index the database does not have.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (-1: any) inside the circle around position (x, z in
    // normalised terrain units); answers how many went.
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

private:
    TerrainData& GetTerrainData() const;
    float GroundHeight(const TreeInstance& tree) const;
    void ClearPrototypes();

    NamedObject* m_Owner;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_Instances;
    // Owned; prototypes are never copied once set.
    std::vector<Prototype*> m_Prototypes;
};
