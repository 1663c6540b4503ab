/*
 * Holds the values of the scene's look and pushes them to the device's built-in shader vectors,
 * the global property sheet and the listed lights. Reset supplies defaults, Transfer moves the
 * fields to or from stored data, CheckConsistency clamps two of them and AwakeFromLoad applies the
 * result. The fields are public and assigning one pushes nothing, so code that changes fog, halo
 * or flare values must call the matching Apply method. Ambient light is converted afresh at each
 * SetupAmbient call.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <cmath>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"

IMPLEMENT_CLASS_HAS_POSTINIT(RenderSettings)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(RenderSettings)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(RenderSettings)

namespace
{
// Interned at each use: user names keep their numbers for one engine run only.
Lumaform::FastPropertyName PropertyName(const char* text)
{
    Lumaform::FastPropertyName name;
    name.Init(text);
    return name;
}

// A name that is not a built-in vector is ignored, since it has no built-in index to write to.
void SetBuiltinVector(const char* name, const Vector4f& value)
{
    const Lumaform::FastPropertyName property = PropertyName(name);
    if (property.IsBuiltinVector())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(property.BuiltinIndex(), value);
}

Vector4f Splat(float v) { return Vector4f(v, v, v, v); }

// Colours are kept in gamma space and converted only on their way out, so switching the colour
// space needs a new push but no change to the fields.
ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
{
    return GetActiveColorSpace() == kLinearColorSpace ? GammaToLinearSpace(color) : color;
}

// The built-in cookie, looked up once; reset with the class.
bool s_SpotCookieLooked = false;
PPtr<Texture2D> s_BuiltinSpotCookie;
} // namespace

RenderSettings::RenderSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    Reset();
}

void RenderSettings::InitializeClass()
{
    // Data stored under the name m_Ambient fills the field that Transfer calls m_AmbientLight.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    LightManager::InitializeClass();
}

void RenderSettings::PostInitializeClass()
{
    // The data builder runs without a device: nothing to upload there.
    if (IsGfxDevice())
        builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    LightManager::CleanupClass();
    s_SpotCookieLooked = false;
    s_BuiltinSpotCookie = PPtr<Texture2D>();
}

void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = false;
    m_FogColor = ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F);
    // The mode is kept while fog is off; ApplyFog sends 0 instead until m_Fog is set.
    m_FogMode = 3;
    m_FogDensity = 0.01F;
    m_LinearFogStart = 0.0F;
    m_LinearFogEnd = 300.0F;
    m_AmbientLight = ColorRGBAf(0.2F, 0.2F, 0.2F, 1.0F);
    m_HaloStrength = 0.5F;
    m_FlareStrength = 1.0F;
    m_FlareFadeSpeed = 3.0F;
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // fmax gives 0 for NaN: a NaN density or strength would make every fogged or haloed pixel NaN.
    m_FogDensity = std::fmin(std::fmax(m_FogDensity, 0.0F), 1.0F);
    // fmax has to be the inner call: with fmin inside, NaN would become 1 instead of 0. A strength
    // of 1.7 becomes 1.
    m_HaloStrength = std::fmin(std::fmax(m_HaloStrength, 0.0F), 1.0F);
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kSettingsFieldMask);
    // Pads the stream after the single bool so that the following fields start aligned; reading
    // and writing both pass here and stay in step.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kSettingsFieldMask);
    transfer.Transfer(m_FogMode, "m_FogMode", kSettingsFieldMask);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kSettingsFieldMask);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", kSettingsFieldMask);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", kSettingsFieldMask);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kSettingsFieldMask);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kSettingsFieldMask);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const Lumaform::FastPropertyName lightTextureB0 = PropertyName("_LightTextureB0");
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetTexture(lightTextureB0, builtintex::GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    GetGfxDevice().DisableLights(0);
    // With the kDidLoadFromDisk bit set the lights are left alone; any other awakening refreshes
    // their halos and flares.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

void RenderSettings::ApplyFog() const
{
    // Mode 0 stands for no fog, so m_FogMode 0 has the same effect as switching m_Fog off.
    const int mode = m_Fog ? m_FogMode : 0;
    Lumaform::g_GlobalFogMode = mode;
    const bool on = mode != 0;
    // With fog off the vectors get values that have no visible effect nearby: a linear ramp that
    // begins only at 10000 and a density of 0.
    SetBuiltinVector("quarn_FogStart", Splat(on ? m_LinearFogStart : 10000.0F));
    SetBuiltinVector("quarn_FogEnd", Splat(on ? m_LinearFogEnd : 20000.0F));
    SetBuiltinVector("quarn_FogDensity", Splat(on ? m_FogDensity : 0.0F));
    const ColorRGBAf color = ToActiveColorSpace(m_FogColor);
    SetBuiltinVector("quarn_FogColor", Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::ApplyHaloTexture() const
{
    const Lumaform::FastPropertyName haloFalloff = PropertyName("_HaloFalloff");
    Texture2D* texture = m_HaloTexture;
    if (texture == nullptr)
        texture = builtintex::GetHaloTexture();
    if (Lumaform::g_GlobalProperties != nullptr)
        Lumaform::g_GlobalProperties->SetTexture(haloFalloff, texture);
}

void RenderSettings::ApplyFlareAndHaloStrength() const
{
    // The next light is read after both calls, so neither of them may take the light out of the
    // list.
    for (Light* light = GetLightManager().GetFirstLight(); light != nullptr; light = light->GetListNode().next)
    {
        light->SetupHalo();
        light->SetupFlare();
    }
}

void RenderSettings::SetupAmbient() const
{
    // Converted first and halved second: the conversion is not linear, so the other order would
    // give a different brightness. In gamma space the default 0.2 is sent as 0.1.
    const ColorRGBAf color = ToActiveColorSpace(m_AmbientLight);
    const float ambient[4] = {color.r * 0.5F, color.g * 0.5F, color.b * 0.5F, color.a * 0.5F};
    GetGfxDevice().SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0F;
    // Squared exponential fog from the density alone; the linear start and end play no part.
    // Density 0.01 at distance 100 gives x = 1 and a factor of 1 - 1/e, about 0.63; distance 0
    // gives 0, and far distances approach 1.
    const float x = m_FogDensity * distance;
    return 1.0F - std::exp(-(x * x));
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    if (!s_SpotCookieLooked)
    {
        // Set before the lookup, so a missing resource is searched for once and not at every call.
        // The answer, even a null one, stands until CleanupClass.
        s_SpotCookieLooked = true;
        s_BuiltinSpotCookie = static_cast<Texture2D*>(GetBuiltinResourceManager().GetResource(ClassID_Texture2D, "Soft.psd"));
    }
    return s_BuiltinSpotCookie;
}

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(kRenderSettings));
}

RenderSettings& GetRenderSettings()
{
    // Needs a render settings manager in the current context; GetRenderSettingsPtr is the form to
    // use where there may be none.
    return *GetRenderSettingsPtr();
}
