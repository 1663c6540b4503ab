#pragma once

// The per-scene manager (context slot 18) of the scene-wide rendering look: fog, ambient light, the
// skybox material, halo and flare strengths and the default spot cookie. Loading it pushes fog and
// its global textures into the device; the render loops read the ambient colour per object pass.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"

class Texture2D;
namespace Quarn
{
class Material;
}

class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)

    RenderSettings(MemLabelId label, ObjectCreationMode mode);

    // Registers the "m_Ambient" rename and starts the light manager.
    static void InitializeClass();
    // Builds the built-in textures.
    static void PostInitializeClass();
    // Detaches the lights still listed.
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void ApplyFog() const;
    void ApplyHaloTexture() const;
    void ApplyFlareAndHaloStrength() const;
    // Hands the ambient colour (active colour space, halved) to the device.
    void SetupAmbient() const;
    float CalcFogFactor(float distance) const;
    // The scene's cookie, else the built-in "Soft.psd"; null when both are missing.
    Texture2D* GetDefaultSpotCookie() const;

    bool m_Fog;
    ColorRGBAf m_FogColor;
    int m_FogMode;
    float m_FogDensity;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    ColorRGBAf m_AmbientLight;
    PPtr<Quarn::Material> m_SkyboxMaterial;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;

protected:
    ~RenderSettings() override {}
};

void RegisterClass_RenderSettings();
RenderSettings& GetRenderSettings();
RenderSettings* GetRenderSettingsPtr();
