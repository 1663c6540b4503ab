#pragma once

// The terrain's detail objects: prototypes (grass textures or small meshes) and the density map
// cut into square patches. The record also carries the tree lists of the same terrain data. Only
// the stored record and its checks live here so far: derived prototype meshes and the texture
// atlas come with issue 129 (Terrain IV).

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class NamedObject;
class Texture2D;
class TreeDatabase;
namespace Quarn
{
class GameObject;
}

struct DetailPatch
{
    AABB bounds;
    // Per layer slot: the prototype index, and samples x samples counts (slot after slot).
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;
    bool dirty = false;

    static const char* GetTypeString() { return "DetailPatch"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct DetailPrototype
{
    PPtr<Quarn::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1;
    float maxWidth = 2;
    float minHeight = 1;
    float maxHeight = 2;
    float noiseSpread = 10;
    float bendFactor = 1;
    ColorRGBAf healthyColor = ColorRGBAf(67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f);
    ColorRGBAf dryColor = ColorRGBAf(205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f);
    float lightmapFactor = 1;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    static const char* GetTypeString() { return "DetailPrototype"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    DetailDatabase(NamedObject* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees) {}

    static const char* GetTypeString() { return "DetailDatabase"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Checks the patches against the patch count, the sample count and the prototypes, and the
    // preload atlas list against the prototypes; what does not fit is dropped with an error.
    void ValidateOrClear();

    std::vector<DetailPatch>& GetPatches() { return m_Patches; }
    std::vector<DetailPrototype>& GetDetailPrototypes() { return m_DetailPrototypes; }
    std::vector<PPtr<Texture2D> >& GetPreloadTextureAtlasData() { return m_PreloadTextureAtlasData; }
    std::vector<Vector3f>& GetRandomRotations() { return m_RandomRotations; }
    int GetPatchCount() const { return m_PatchCount; }
    int GetPatchSamples() const { return m_PatchSamples; }
    void SetPatchLayout(int patchCount, int patchSamples)
    {
        m_PatchCount = patchCount;
        m_PatchSamples = patchSamples;
    }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }

    bool ArePrototypesDirty() const { return m_PrototypesDirty; }
    void SetDetailPrototypesDirty() { m_PrototypesDirty = true; }
    // Stand-ins until issue 129 (Terrain IV): the atlas pixels and the prototype meshes.
    void GenerateTextureAtlasThreaded() {}
    void UpdateDetailPrototypesIfDirty() {}

private:
    NamedObject* m_Owner;
    TreeDatabase* m_TreeDatabase;
    bool m_PrototypesDirty = true;
    std::vector<DetailPatch> m_Patches;
    std::vector<DetailPrototype> m_DetailPrototypes;
    int m_PatchCount = 0;
    int m_PatchSamples = 8;
    std::vector<Vector3f> m_RandomRotations;
    ColorRGBAf m_WavingGrassTint = ColorRGBAf(0.7f, 0.6f, 0.5f, 0.0f);
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    std::vector<PPtr<Texture2D> > m_PreloadTextureAtlasData;
};
