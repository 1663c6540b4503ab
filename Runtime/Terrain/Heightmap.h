#pragma once

// The terrain's 16-bit height samples, their pyramid of 17 x 17 patches (error metric and height
// range per patch) and the physics height field built from them. Samples are normalised: 0 is the
// terrain's base, 32766 its full height; sample (x, z) is element x * height + z.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class NamedObject;
class Object;
class PhysicMaterial;
class TerrainRenderer;
class VBO;
struct SubMesh;
namespace PhysicsKit
{
class HeightField;
struct HeightFieldDesc;
}

class Heightmap
{
public:
    static constexpr int kPatchSize = 17;
    static constexpr int kPatchVertices = kPatchSize * kPatchSize;
    // 16 * 2^12 + 1 samples a side is far beyond what any terrain stores; deeper pyramids are refused.
    static constexpr int kMaxLevels = 12;

    // `owner` names the asset in errors about the stored data.
    explicit Heightmap(NamedObject* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    static const char* GetTypeString() { return "Heightmap"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Sizes checked against each other: width = height = 16 * 2^levels + 1, one error and two
    // heights per patch. A bad map logs an error naming the asset and is emptied.
    bool ValidateOrClear();

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    const Vector3f& GetScale() const { return m_Scale; }
    bool IsEmpty() const { return m_Heights.empty(); }

    float GetHeight(int x, int z) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    Vector3f CalculateNormalSobel(int x, int z) const;
    // Samples beyond the edges are read from the renderer's neighbouring terrains (clamped where
    // there is none); a null renderer reads this map only.
    float GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;
    Vector3f CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const;
    Vector3f GetSize() const;

    int GetPatchIndex(int x, int y, int level) const;
    int GetPatchCount() const;
    float GetMaximumHeightError(int x, int y, int level) const;
    AABB GetBounds(int x, int y, int level) const;
    float ComputeMaximumHeightError(int x, int y, int level) const;
    void RecalculateMinMaxHeight(int x, int y, int level);
    void RecomputeInvalidPatches(std::vector<int>& recomputed);
    // out[i * 17 + j]: world height of sample ((16x + i) * 2^level, (16y + j) * 2^level).
    void GetPatchData(int x, int y, int level, float* out) const;
    static float InterpolatePatchHeight(const float* data, float s, float t);

    // The patch's 17 x 17 vertices (position, normal, one UV pair serving both UV channels; stride
    // 32), relative to the terrain's position; the sub-mesh gets their count and the patch bounds.
    // A patch outside the pyramid (an emptied map) leaves both untouched.
    void UpdatePatchMesh(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int edgeMask, const TerrainRenderer* renderer) const;
    // The cached strip of the edge mask; every patch shares the same vertex layout.
    void UpdatePatchIndices(VBO& vbo, SubMesh& subMesh, int x, int y, int level, int edgeMask) const;

    // Physics: the field exists only while a 3D physics module is registered and the map holds data.
    PhysicsKit::HeightField* GetNxHeightField();
    void CreateNx();
    void UpdateNx();
    void CleanupNx();
    // Fills the samples (the caller frees desc.samples with kMemTerrain) and the sizes.
    void BuildDesc(PhysicsKit::HeightFieldDesc& desc) const;
    int GetMaterialIndex() const;
    // Makes the field again and has every listed collider rebuild its shapes on it.
    void AwakeFromLoad();

    // The terrain colliders built from this map, the latest first. Each owns its node; rebuilding one
    // is the physics module's (it sets the hook; without it nothing is rebuilt).
    void AddCollider(ListNode<Object>& node)
    {
        node.RemoveFromList();
        m_Colliders.push_front(node);
    }
    const List<Object>& GetColliders() const { return m_Colliders; }
    using RecreateColliderHook = void (*)(Object& collider);
    static void SetRecreateColliderHook(RecreateColliderHook hook);

    // Editing and tests: replaces every sample and the pyramid sizes; errors are marked invalid.
    void SetData(int levels, const Vector3f& scale, const std::vector<int16_t>& heights);
    void SetDefaultPhysicMaterial(PPtr<PhysicMaterial> material) { m_DefaultPhysicMaterial = material; }
    std::vector<int16_t>& GetHeights() { return m_Heights; }
    std::vector<float>& GetPrecomputedError() { return m_PrecomputedError; }
    std::vector<float>& GetMinMaxPatchHeights() { return m_MinMaxPatchHeights; }

private:
    void Clear();
    // The patch is one of the pyramid's (false for every patch of an empty map).
    bool HasPatch(int x, int y, int level) const;
    float HeightScale() const { return m_Scale.y / 32766.0f; }

    NamedObject* m_Owner;
    std::vector<int16_t> m_Heights;
    std::vector<float> m_PrecomputedError;
    std::vector<float> m_MinMaxPatchHeights;
    int m_Width = 0;
    int m_Height = 0;
    int m_Levels = 0;
    Vector3f m_Scale = Vector3f(1, 1, 1);
    PPtr<PhysicMaterial> m_DefaultPhysicMaterial;
    PhysicsKit::HeightField* m_NxHeightField = nullptr;
    List<Object> m_Colliders;
};
