#pragma once

// The terrain's texture layers (splats) and the alphamaps holding their weights, four layers per
// alphamap, and the base map: the layers blended by their weights on the CPU into one texture that
// distant patches draw with.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

class TerrainData;
class Texture2D;

struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15, 15);
    Vector2f tileOffset = Vector2f(0, 0);

    static const char* GetTypeString() { return "SplatPrototype"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~SplatDatabase();
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    std::vector<SplatPrototype>& GetSplatPrototypes() { return m_Splats; }
    std::vector<PPtr<Texture2D> >& GetAlphaTextures() { return m_AlphaTextures; }
    int GetAlphamapResolution() const { return m_AlphamapResolution; }
    int GetBaseMapResolution() const { return m_BaseMapResolution; }
    void SetResolutions(int alphamap, int baseMap)
    {
        m_AlphamapResolution = alphamap;
        m_BaseMapResolution = baseMap;
    }
    // Weights of all layers, interleaved per alphamap texel (layer count bytes each).
    void GetAlphamaps(dynamic_array<uint8_t>& out);
    Texture2D* AllocateAlphamap(const ColorRGBAf& color);
    // May run on the loading thread without upload; uploading is for the main thread.
    void RecalculateBasemap(bool upload);
    bool RecalculateBasemapIfDirty();
    void UploadBasemap();
    void AwakeFromLoad(int mode);
    Texture2D* GetAlphaTexture(int index);
    // Null before the first calculation, and once the engine has deleted it at shutdown.
    Texture2D* GetBasemap() const;
    bool IsBasemapDirty() const { return m_BasemapDirty; }

    // One alphamap per four layers: a shorter stored list gets empty references at the end.
    void PadAlphaTextures();

private:
    int OwnerID() const;
    // A stored resolution of 0, below it or past the limit is reported and replaced by the default.
    void RefuseStoredResolution(int& resolution, const char* map);

    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D> > m_AlphaTextures;
    // Owned, but held by instance id: the engine's teardown may delete every object before the
    // terrain data.
    int m_BaseMapID = 0;
    TerrainData* m_Owner;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
    bool m_BasemapDirty = true;
};
