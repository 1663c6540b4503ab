#pragma once

// The terrain's texture layers (splats) and the alphamaps holding their weights, four layers per
// alphamap. Only the stored record lives here so far: the base map and the alphamap edits come with
// issue 124 (Terrain II).

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"

class NamedObject;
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
    explicit SplatDatabase(NamedObject* owner) : m_Owner(owner) {}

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
    // Stand-ins until issue 124 (Terrain II): the base map is computed, uploaded and refreshed there.
    void AwakeFromLoad(int /*mode*/) {}
    void RecalculateBasemap(bool /*upload*/) {}
    void RecalculateBasemapIfDirty() {}
    void UploadBasemap() {}

    // One alphamap per four layers: a shorter stored list gets empty references at the end.
    void PadAlphaTextures();

private:
    NamedObject* m_Owner;
    std::vector<SplatPrototype> m_Splats;
    std::vector<PPtr<Texture2D> > m_AlphaTextures;
    int m_AlphamapResolution = 512;
    int m_BaseMapResolution = 512;
};
