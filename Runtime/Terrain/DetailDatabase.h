#pragma once

// The terrain's detail objects: prototypes (grass textures or small meshes) and the density map
// cut into square patches. The record also carries the tree lists of the same terrain data. Each
// prototype derives the small mesh that the patch meshes instance, its UVs remapped into one atlas
// of all prototype textures; patch meshes are generated per render mode, reseeded per cell.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Xorshift128.h"

class Mesh;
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

    // Derived by RefreshPrototypesStep1, not stored; no vertices, no instances.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;

    static const char* GetTypeString() { return "DetailPrototype"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum DetailRenderMode
{
    kDetailBillboard = 0,
    kDetailVertexLit = 1,
    kDetailWaving = 2,
    kDetailRenderModeCount = 3
};

class DetailDatabase
{
public:
    DetailDatabase(NamedObject* owner, TreeDatabase* trees);
    ~DetailDatabase();
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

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
    // No bounds check: 0 <= x, y < patch count.
    bool IsPatchEmpty(int x, int y) const { return m_Patches[size_t(x + y * m_PatchCount)].numberOfObjects.empty(); }
    bool IsPatchDirty(int x, int y) const { return m_Patches[size_t(x + y * m_PatchCount)].dirty; }

    void UpdateDetailPrototypesIfDirty();
    // Derives every prototype's mesh and packs the atlas (or registers the one the loading thread packed).
    void RefreshPrototypes();
    // textures[i] receives prototype i's texture to pack, or null; one slot per prototype.
    void RefreshPrototypesStep1(Texture2D** textures);
    // Loading thread: packs the preload list into an atlas that has no instance id yet.
    void GenerateTextureAtlasThreaded();

    // The loading thread's atlas until the main thread registers it, then the registered one.
    Texture2D* GetAtlasTexture() const;
    const std::vector<RectT<float> >& GetAtlasRects() const { return m_AtlasRects; }

    // The patch's mesh of one render mode (terrain-local, owned by the caller), or null when the
    // patch has nothing of that mode. Only size.x and size.z are read.
    Mesh* BuildMesh(int x, int y, const Vector3f& size, int renderMode, float density);
    void ComputeVertexAndTriangleCount(const DetailPatch& patch, int renderMode, float density, int& vertexCount,
                                       int& indexCount) const;
    void GenerateMesh(Mesh& mesh, int x, int y, const Vector3f& size, int renderMode, float density, int vertexCount,
                      int indexCount);
    // Each channel becomes (c * (t + 1)) >> 8 of the tint's channel t.
    static void CopyColor(const ColorRGBA32* source, ColorRGBA32* destination, const ColorRGBA32& tint, int offset,
                          int count);

    // A patch mesh never holds more vertices, so 16-bit indices always suffice.
    static constexpr int kMaxPatchVertices = 50000;

private:
    void DestroyAtlas();
    const DetailPrototype* SlotPrototype(const DetailPatch& patch, size_t slot) const;
    // Calls visit(prototype, row, column, cell index, instances, vertices before, indices before)
    // for every cell that places instances of the mode; the totals come back in the counts.
    template<class Visit>
    void WalkCells(const DetailPatch& patch, int renderMode, float density, int& vertexCount, int& indexCount, Visit&& visit) const;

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
    Xorshift128 m_Random = {0u, 1u, 1812433254u, 1900727103u};
    std::vector<PPtr<Texture2D> > m_PreloadTextureAtlasData;
    std::vector<RectT<float> > m_AtlasRects;
    // Found by id once registered: the object system may destroy it first at teardown.
    int m_AtlasID = 0;
    Texture2D* m_PendingAtlas = nullptr;
};
