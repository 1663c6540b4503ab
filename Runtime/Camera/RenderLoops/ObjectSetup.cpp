/*
 * Answers the render loops' per-object questions and sets the lightmap state a draw reads. The
 * quality settings are turned into option bits, which the pass check compares with what a pass
 * requires. Lightmap set-up runs the entry test first, then switches the global keywords in on/off
 * pairs and writes textures and scale-offset into the device's built-in values, so it has to run
 * before the draw that uses them. Keyword and built-in indices are looked up once and shared by
 * later calls. The bounds and ambient helpers keep no state.
 */
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"

#include <limits>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/SubShader.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// Interning builds the built-in name tables first; built-in indices stay the same for the process.
int BuiltinIndex(const char* name)
{
    Lumaform::FastPropertyName property;
    property.Init(name);
    return property.BuiltinIndex();
}

// The four lightmap keywords in their fixed order, and the built-in slots the lightmap binds.
struct LightmapSlots
{
    int lightmapOff, lightmapOn, dirOff, dirOn;
    int textures[3];
    int scaleOffset;
    int matrix;
};

const LightmapSlots& GetLightmapSlots()
{
    // Built on the first call and kept, so the name lookups are not repeated for each object
    // drawn.
    static const LightmapSlots slots = [] {
        LightmapSlots s;
        s.lightmapOff = keywords::Create("LIGHTMAP_OFF");
        s.lightmapOn = keywords::Create("LIGHTMAP_ON");
        s.dirOff = keywords::Create("DIRLIGHTMAP_OFF");
        s.dirOn = keywords::Create("DIRLIGHTMAP_ON");
        const char* const textureNames[3] = {"quarn_Lightmap", "quarn_LightmapInd", "quarn_LightmapThird"};
        for (int i = 0; i < 3; ++i)
            s.textures[i] = BuiltinIndex(textureNames[i]);
        s.scaleOffset = BuiltinIndex("quarn_LightmapST");
        s.matrix = BuiltinIndex("quarn_LightmapMatrix");
        return s;
    }();
    return slots;
}
} // namespace

uint8_t GetCurrentRenderOptions()
{
    // Without quality settings no option is on, so passes that require one are left out.
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation ? 1 : 0;
}

bool CheckShouldRenderPass(int pass, Quarn::Material& material)
{
    const Shader* asset = material.GetShader();
    const Lumaform::IntShader* shader = asset != nullptr ? asset->GetLumaformShader() : nullptr;
    // A material without a usable shader draws nothing; the check also guards the sub-shader
    // lookup below.
    if (shader == nullptr)
        return false;
    const Lumaform::SubShader& subShader = *shader->GetSubShaders()[size_t(shader->GetActiveSubShaderIndex())];
    // The low 16 bits hold the required options. A pass requiring 1 while the current options are
    // 0 gives 0 == 1 and is skipped; a pass requiring 0 passes under any options.
    const uint32_t required = subShader.m_Passes[size_t(pass)]->m_Options & 0xFFFFu;
    return (required & GetCurrentRenderOptions()) == required;
}

bool HasLightmapEntry(const LightmapSettings* settings, int lightmapIndex)
{
    if (settings == nullptr || lightmapIndex < 0 || lightmapIndex >= settings->GetLightmapTextureIDCount())
        return false;
    const LightmapSettings::TextureIDs* entries = settings->GetLightmapTextureIDs();
    return entries != nullptr && entries[lightmapIndex].ids[0].m_ID != 0;
}

bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned lightmapIndex, const Vector4f& scaleOffset,
                          bool setMatrix)
{
    const LightmapSlots& slots = GetLightmapSlots();
    // The cast turns an unsigned index too large for an int into a negative one, which the entry
    // test rejects.
    if (!HasLightmapEntry(&settings, int(lightmapIndex)))
    {
        // Each keyword pair is switched both ways, so a lightmapped object drawn earlier leaves no
        // "on" variant behind. The built-in textures and scale stay as they were.
        g_ShaderKeywords.Enable(slots.lightmapOff);
        g_ShaderKeywords.Enable(slots.dirOff);
        g_ShaderKeywords.Disable(slots.lightmapOn);
        g_ShaderKeywords.Disable(slots.dirOn);
        return false;
    }

    g_ShaderKeywords.Enable(slots.lightmapOn);
    g_ShaderKeywords.Disable(slots.lightmapOff);
    const bool directional = settings.GetLightmapsMode() == LightmapSettings::kDirectionalLightmapsMode;
    g_ShaderKeywords.Enable(directional ? slots.dirOn : slots.dirOff);
    g_ShaderKeywords.Disable(directional ? slots.dirOff : slots.dirOn);

    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    const LightmapSettings::TextureIDs& entry = settings.GetLightmapTextureIDs()[lightmapIndex];
    for (int i = 0; i < 3; ++i)
    {
        // Slots the entry leaves empty get black, so the previous object's texture does not stay
        // bound there.
        const TextureID id = entry.ids[i].m_ID != 0 ? entry.ids[i] : builtintex::GetBlackTextureID();
        values.GetTexEnvParam(slots.textures[i]).SetTextureInfo(id, kTexDim2D, nullptr, nullptr);
    }
    values.SetVectorParam(slots.scaleOffset, scaleOffset);
    if (setMatrix)
    {
        // The same transform as a matrix: scale on the diagonal, offset in the last column. With
        // scaleOffset (0.5, 0.5, 0.25, 0) the coordinate (1, 1) goes to (0.75, 0.5).
        Matrix4x4f matrix;
        matrix.SetIdentity();
        matrix.Get(0, 0) = scaleOffset.x;
        matrix.Get(1, 1) = scaleOffset.y;
        matrix.Get(0, 3) = scaleOffset.z;
        matrix.Get(1, 3) = scaleOffset.w;
        values.SetMatrixParam(slots.matrix, matrix);
    }
    return true;
}

MinMaxAABB EmptyBounds()
{
    // Minimum above maximum marks the box as empty. Growing it by a finite margin leaves the
    // infinities as they are, so a later test of minimum against maximum still sees it as empty.
    MinMaxAABB box;
    const float inf = std::numeric_limits<float>::infinity();
    box.m_Min = Vector3f(inf, inf, inf);
    box.m_Max = Vector3f(-inf, -inf, -inf);
    return box;
}

ColorRGBAf AmbientForLights(bool linear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    ColorRGBAf ambient = settings != nullptr ? settings->m_AmbientLight : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    if (linear)
        ambient = GammaToLinearSpace(ambient);
    return ambient;
}
