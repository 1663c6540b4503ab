#pragma once

// The per-scene manager (context slot 20) that lists the scene's baked lightmap textures, refers to
// its light-probe set and records how the lightmaps were baked. Renderers hold an index into the
// list; the render loops read the lightmaps mode and a table of graphics texture ids, rebuilt
// whenever the list changes. An additive scene load appends its lightmaps to the current list.

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"

class LightProbes;
class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    // Neither stored nor remapped; copied along when lightmaps are appended.
    PPtr<Texture2D> m_ExtraLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    static constexpr bool kMightContainPPtr = true;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)

    enum LightmapsMode
    {
        kSingleLightmapsMode = 0,
        kDualLightmapsMode = 1,
        kDirectionalLightmapsMode = 2,
        kRNMMode = 3,
        kLightmapsModeCount = 4
    };
    static const char* const kLightmapsModeNames[kLightmapsModeCount];

    // Appending stops here: lightmap index 255 means "no lightmap" and 254 is kept free too.
    enum { kMaxLightmaps = 254 };

    // The graphics ids of one list entry's three textures (0 for a missing texture).
    struct TextureIDs
    {
        TextureID ids[3];
    };

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the texture id table, whatever the mode.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER

    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    bool GetUseDualLightmapsInForward() const;
    // The probe set built in code, or null. The stored reference never resolves: probe sets have no
    // class of their own, so whatever object it names is of another kind.
    LightProbes* GetLightProbes() { return m_BuiltLightProbes; }
    void SetBuiltLightProbes(LightProbes* probes) { m_BuiltLightProbes = probes; }
    // The stored reference, kept for the file's sake.
    void SetLightProbes(PPtr<LightProbes> probes) { m_LightProbes = probes; }

    void Rebuild();
    // Appends up to the limit; a list that would grow past it is cut with an error.
    void AppendLightmaps(const std::vector<LightmapData>& lightmaps);

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // The list as stored; call Rebuild after changing it.
    std::vector<LightmapData>& GetLightmapsInternal() { return m_Lightmaps; }
    const TextureIDs* GetLightmapTextureIDs() const { return m_TextureIDs; }
    int GetLightmapTextureIDCount() const { return m_TextureIDCount; }

    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }
    bool GetUseDualLightmapsInForwardFlag() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForwardFlag(bool value) { m_UseDualLightmapsInForward = value; }

protected:
    ~LightmapSettings() override;

private:
    TextureIDs* m_TextureIDs;
    int m_TextureIDCount;
    PPtr<LightProbes> m_LightProbes;
    LightProbes* m_BuiltLightProbes = nullptr;
    std::vector<LightmapData> m_Lightmaps;
    int m_LightmapsMode;
    int m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

void RegisterClass_LightmapSettings();

LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();
