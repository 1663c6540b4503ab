// Stand-in until issue 41, which builds these on the parse tree: texture environments, the
// property look-ups (sheet, global properties, device built-ins, default), sub-shaders, the pass
// state, the library's start and the parse into an internal shader.
#include "External/lumaform/Library/ShaderLanguageStandIns.h"

#include <cmath>
#include <map>
#include <set>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/SubShader.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Graphics/TextureUsers.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Lumaform
{
// Searched after the material's own sheet in each look-up below. It may be null, before
// InitLumaform or after CleanupLumaform, so users test it first.
PropertySheet* g_GlobalProperties = nullptr;

TexEnv::TexEnv(TextureDimension declaredDim, int defaultTextureName)
    : m_DeclaredDim(declaredDim), m_DefaultTextureName(defaultTextureName)
{
}

// Copies the values but not m_Texture, m_UserIndex or m_ScaleOffset. The copy gets its own
// registration with the texture, because a user index belongs to one environment, and it does not
// write into the other's scale-offset vector.
TexEnv::TexEnv(const TexEnv& other)
    : m_TextureID(other.m_TextureID), m_EffectiveTextureID(other.m_EffectiveTextureID), m_TexDim(other.m_TexDim),
      m_DeclaredDim(other.m_DeclaredDim), m_UVScaleX(other.m_UVScaleX),
      m_UVScaleY(other.m_UVScaleY), m_MipBias(other.m_MipBias), m_ScaleX(other.m_ScaleX), m_ScaleY(other.m_ScaleY),
      m_OffsetX(other.m_OffsetX), m_OffsetY(other.m_OffsetY), m_Matrix(other.m_Matrix),
      m_IdentityMatrix(other.m_IdentityMatrix), m_MatrixName(other.m_MatrixName), m_TexGen(other.m_TexGen),
      m_DefaultTextureName(other.m_DefaultTextureName)
{
    // The texture tells each of its users about mip-bias and UV-scale changes.
    if (other.m_Texture)
        other.m_Texture->AddTexEnvUser(this);
}

// The texture keeps pointers to its users, so leaving without deregistering would have it notify a
// destroyed environment.
TexEnv::~TexEnv()
{
    if (m_Texture)
        m_Texture->RemoveTexEnvUser(this, m_UserIndex);
}

namespace
{
// Set through SetDefaultTextureLookup; while it is null, PrepareData leaves the texture ID at 0
// when no texture is in effect.
TextureID (*gDefaultTextureLookup)(TextureDimension) = nullptr;

// For an environment without a texture: the one its default-texture name gives (a built-in
// texture slot, else the global properties' texture of that name).
TextureID DefaultTextureForName(int name)
{
    if (name == -1)
        return TextureID();
    const FastPropertyName property(name);
    if (property.IsBuiltinTexEnv())
        return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(property.BuiltinIndex()).GetEffectiveTextureID();
    // Any other kind of built-in name cannot stand for a texture, so it gives the empty ID, as
    // does a missing global sheet.
    if (property.IsBuiltin() || !g_GlobalProperties)
        return TextureID();
    const TexEnv* global = g_GlobalProperties->GetTexEnv(property);
    return global ? global->GetEffectiveTextureID() : TextureID();
}
} // namespace

void SetDefaultTextureLookup(TextureID (*lookup)(TextureDimension)) { gDefaultTextureLookup = lookup; }

// Assigns a texture and refreshes everything derived from it. The scaleOffset pointer is kept and
// written later by TextureUVScaleChanged, so the vector must live until this environment is
// destroyed or given another one.
void TexEnv::SetTextureInfo(TextureID id, TextureDimension dim, Texture* texture, Vector4f* scaleOffset)
{
    m_ScaleOffset = scaleOffset;
    m_TextureID = id;
    // The default is resolved now, not at draw time; a later change to the named default shows
    // only after another call.
    m_EffectiveTextureID = id.m_ID != 0 ? id : DefaultTextureForName(m_DefaultTextureName);
    m_TexDim = dim;
    // Neutral values go in first, so an assignment without a texture object does not keep the UV
    // scale and mip bias of the previous one.
    m_UVScaleX = m_UVScaleY = 1.0F;
    m_MipBias = 0.0F;
    if (!texture)
        return; // an earlier registration stays
    m_UVScaleX = texture->GetUVScaleX();
    m_UVScaleY = texture->GetUVScaleY();
    m_MipBias = texture->GetSettings().m_MipBias;
    // Assigning the same texture again must not register twice. On a change the old registration
    // goes first, while m_UserIndex still refers to the old texture.
    if (m_Texture != texture)
    {
        if (m_Texture)
            m_Texture->RemoveTexEnvUser(this, m_UserIndex);
        texture->AddTexEnvUser(this);
    }
    // A mismatch is only reported; the texture stays assigned. A property declared as kTexDimAny
    // accepts every dimension.
    if (m_DeclaredDim != kTexDimAny && m_DeclaredDim != dim)
        ErrorString(Format("Error assigning %s texture to %s texture property: Dimensions must match",
                           GetTextureDimensionName(dim), GetTextureDimensionName(m_DeclaredDim)));
}

// Values within 0.000001 of 1 on both axes are snapped to exactly 1. The identity flag is only
// ever cleared here, never set again, because the offset may still be non-zero when the scale
// returns to 1.
void TexEnv::SetTextureScale(float x, float y)
{
    if (std::fabs(x - 1.0F) <= 1e-6F && std::fabs(y - 1.0F) <= 1e-6F)
        x = y = 1.0F;
    else
        m_IdentityMatrix = false;
    m_ScaleX = x;
    m_ScaleY = y;
    // Scale sits in elements 0 and 5 of the column-major matrix and offset in 12 and 13. Scale (2,
    // 3) with offset (0.5, 0) maps u to 2u + 0.5 and v to 3v.
    m_Matrix.GetPtr()[0] = x;
    m_Matrix.GetPtr()[5] = y;
}

void TexEnv::SetTextureOffset(float x, float y)
{
    if (std::fabs(x) <= 1e-6F && std::fabs(y) <= 1e-6F)
        x = y = 0.0F;
    else
        m_IdentityMatrix = false;
    m_OffsetX = x;
    m_OffsetY = y;
    m_Matrix.GetPtr()[12] = x;
    m_Matrix.GetPtr()[13] = y;
}

// Sets one component: 0 and 1 are the scale, 2 and 3 the offset. Unlike the two setters above
// there is no snapping, and the identity flag is cleared even if the value changes nothing.
void TexEnv::SetTextureScaleAndOffsetIndexed(int index, float value)
{
    m_IdentityMatrix = false;
    float* fields[4] = {&m_ScaleX, &m_ScaleY, &m_OffsetX, &m_OffsetY};
    if (index >= 0 && index < 4)
        *fields[index] = value;
    // All four elements are rewritten from the fields, so an index outside 0 to 3 still brings the
    // matrix back in line with them.
    float* m = m_Matrix.GetPtr();
    m[0] = m_ScaleX;
    m[5] = m_ScaleY;
    m[12] = m_OffsetX;
    m[13] = m_OffsetY;
}

// Called by the texture for its registered users. The UV factor applies to the scale but not the
// offset: u = 0.5 with m_ScaleX = 2 writes 1 as the x scale, while m_ScaleX itself stays 2.
void TexEnv::TextureUVScaleChanged(float u, float v)
{
    m_UVScaleX = u;
    m_UVScaleY = v;
    if (m_ScaleOffset)
        m_ScaleOffset->Set(u * m_ScaleX, v * m_ScaleY, m_OffsetX, m_OffsetY);
}

void TexEnv::TextureMipBiasChanged(float bias) { m_MipBias = bias; }

void TexEnv::SetTextureMatrix(const Matrix4x4f& matrix) { m_Matrix = matrix; }

void TexEnv::SetTexGen(int mode) { m_TexGen = mode; }

// Fills out with what a draw needs: texture, mip bias, packed flags and matrix. Nothing in the
// environment changes, so one environment can be prepared with different sheets and matrix names.
void TexEnv::PrepareData(int textureName, int matrixName, const PropertySheet* sheet, TexEnvData* out) const
{
    // Nothing in effect: the texture module's default texture of the declared kind. Once there is
    // a texture to draw, a kind of none or any draws as 2D.
    out->textureID = m_EffectiveTextureID;
    if (out->textureID.m_ID == 0 && gDefaultTextureLookup)
        out->textureID = gDefaultTextureLookup(m_DeclaredDim);
    TextureDimension dim = m_TexDim;
    if (out->textureID.m_ID != 0 && (dim == kTexDimNone || dim == kTexDimAny))
        dim = kTexDim2D;
    out->textureName = textureName;
    out->mipBias = m_MipBias;
    // The caller's matrix name takes precedence over the environment's own; -1 in both means that
    // no property is looked up.
    const int usedMatrix = matrixName != -1 ? matrixName : m_MatrixName;
    const float* values = nullptr;
    int count = 0;
    if (usedMatrix != -1)
    {
        shaderprops::PropertyLocation location;
        values = shaderprops::GetValueProp(sheet, FastPropertyName(usedMatrix), 16, &count, location);
    }
    // GetValueProp answers a missing property with a pointer to zeros and a count of 0, so the
    // count has to be tested as well as the pointer. A property with fewer than 16 values is
    // ignored too, since it cannot fill a matrix.
    const bool ownMatrix = !values || count < 16;
    // The dimension takes the low bits, the texture generation mode is shifted above it, and one
    // bit marks identity. That bit is dropped when a property supplies the matrix, because
    // m_IdentityMatrix describes only the environment's own.
    out->flags = uint16_t(dim | (m_TexGen << TexEnvData::kFlagTexGenShift) |
                          (ownMatrix && m_IdentityMatrix ? TexEnvData::kFlagIdentityMatrix : 0));
    out->matrix = m_Matrix;
    if (!ownMatrix)
    {
        for (int i = 0; i < 16; ++i)
            out->matrix.GetPtr()[i] = values[i];
    }
}

namespace shaderprops
{
namespace
{
// Ordinary names: the sheet, then the global properties; `find` answers null when a sheet lacks it.
template <typename T, typename Find>
const T* FindValue(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location, Find find)
{
    if (!name.IsValid())
    {
        location = kPropNoName;
        return nullptr;
    }
    if (sheet)
    {
        if (const T* value = find(*sheet))
        {
            location = kPropLocal;
            return value;
        }
    }
    if (g_GlobalProperties)
    {
        if (const T* value = find(*g_GlobalProperties))
        {
            location = kPropGlobal;
            return value;
        }
    }
    location = kPropNotFound;
    return nullptr;
}
} // namespace

// A built-in float is the x component of a built-in vector. The result is a reference to the
// stored value or to the shared default, never to a temporary.
const float& GetFloat(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    if (name.IsBuiltinVector())
    {
        location = kPropBuiltin;
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex()).x;
    }
    const float* value =
        FindValue<float>(sheet, name, location, [&](const PropertySheet& s) { return s.FindFloat(name); });
    return value ? *value : PropertySheet::defaultFloat;
}

// Differs from GetFloat in returning the whole built-in vector and in falling back to
// defaultColor.
const Vector4f& GetVector(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    if (name.IsBuiltinVector())
    {
        location = kPropBuiltin;
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex());
    }
    const Vector4f* value =
        FindValue<Vector4f>(sheet, name, location, [&](const PropertySheet& s) { return s.FindVector(name); });
    return value ? *value : PropertySheet::defaultColor;
}

// Never returns null: a miss gives the shared default of the requested dimension. That object
// serves every caller, so writing through the returned pointer would change the default for all of
// them.
TexEnv* GetTexEnv(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension dim,
                  PropertyLocation& location)
{
    // One per dimension, of that dimension and without a texture.
    static TexEnv defaults[kTexDimAny + 1] = {TexEnv(kTexDimNone), TexEnv(kTexDim1D), TexEnv(kTexDim2D),
                                              TexEnv(kTexDim3D),   TexEnv(kTexDimCube), TexEnv(kTexDimAny)};
    // The constructor sets only the declared dimension, so the actual one is filled in here, once,
    // on the first call. Each array position must equal its enum value for this loop and the
    // look-up below to agree.
    static const bool dimensionsSet = [] {
        for (int d = 0; d <= kTexDimAny; ++d)
            defaults[d].SetTextureInfo(TextureID(), TextureDimension(d), nullptr, nullptr);
        return true;
    }();
    (void)dimensionsSet;
    // A dimension outside the enum's range uses the kTexDimNone entry instead of reading past the
    // array.
    TexEnv* fallback = &defaults[dim >= 0 && dim <= kTexDimAny ? dim : kTexDimNone];
    if (name.IsBuiltinTexEnv())
    {
        location = kPropBuiltin;
        return &GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(name.BuiltinIndex());
    }
    TexEnv* value = const_cast<TexEnv*>(FindValue<TexEnv>(sheet, name, location, [&](const PropertySheet& s) {
        const TexEnv* env = s.GetTexEnv(name);
        // An environment of the wrong dimension counts as absent, so the search goes on. A cube
        // texture in the sheet, asked for as 2D, leads to the global sheet and then to the 2D
        // default. One that has no dimension yet is accepted for any request.
        const bool matches =
            env && (dim == kTexDimAny || env->GetTexDim() == dim || env->GetTexDim() == kTexDimNone);
        return matches ? env : nullptr;
    }));
    return value ? value : fallback;
}

// Returns at most maxCount floats and their number in outCount. A miss gives 16 zeros with a count
// of 0, so the pointer can be read up to a full matrix but the count must decide whether the
// values mean anything.
const float* GetValueProp(const PropertySheet* sheet, const FastPropertyName& name, int maxCount, int* outCount,
                          PropertyLocation& location)
{
    static const float kZeros[16] = {};
    const PropertySheet* owner = nullptr;
    FindValue<PropertySheet::ValueProperty>(sheet, name, location, [&](const PropertySheet& s) {
        // FindValue returns the property record but not the sheet it came from. The search stops
        // at the first hit, so the last sheet noted here is the one that holds the property.
        owner = &s;
        return s.FindValueProp(name);
    });
    if (location != kPropLocal && location != kPropGlobal)
    {
        *outCount = 0;
        return kZeros;
    }
    const float* values = owner->GetValueProp(name, outCount);
    // The count is cut, not the data: a property of 32 floats asked for with maxCount 16 reports
    // 16 and points at its first element.
    if (*outCount > maxCount)
        *outCount = maxCount;
    return values;
}

// The dimension goes both ways: the requested one on entry, the found one on return. Asking for
// kTexDimAny and finding a 2D texture changes it to kTexDim2D; an environment without a dimension
// leaves the request as it was.
void GetTexEnvInfo(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension& dim,
                   TexGenMode& texGen)
{
    PropertyLocation location;
    const TexEnv* env = GetTexEnv(sheet, name, dim, location);
    texGen = TexGenMode(env->GetTexGen());
    if (env->GetTexDim() != kTexDimNone)
        dim = env->GetTexDim();
}

// There is no built-in case here; an unknown or invalid name gives the shared defaultBuffer.
const uint32_t& GetComputeBuffer(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    const uint32_t* value = FindValue<uint32_t>(sheet, name, location,
                                                [&](const PropertySheet& s) { return s.FindComputeBuffer(name); });
    return value ? *value : PropertySheet::defaultBuffer;
}
} // namespace shaderprops
} // namespace Lumaform

namespace
{
// Keyed by address, as is the map below. The SubShader destructor erases both entries, otherwise a
// later sub-shader at the same address would inherit them.
std::set<const Lumaform::SubShader*> gUnsupported;
std::map<const Lumaform::SubShader*, int> gStateBlockProperty;
// Counts calls of SubShader::CollectChannels, not channels, and is never reset; compare two
// readings to measure a step.
int gCollectedChannels = 0;
} // namespace

void MarkStandInSubShaderUnsupported(const Lumaform::SubShader* subShader) { gUnsupported.insert(subShader); }
// Holds one name per sub-shader; a second call replaces the first.
void SetStandInStateBlockProperty(const Lumaform::SubShader* subShader, int nameID)
{
    gStateBlockProperty[subShader] = nameID;
}
int StandInCollectedChannelCount() { return gCollectedChannels; }

namespace Lumaform
{
namespace
{
struct SubShaderTagIDs
{
    int lightMode = GetShaderTagID("LIGHTMODE");
    int forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
    int trueValue = GetShaderTagID("true");
};

// The tag IDs are looked up on the first call and then kept, which avoids asking for them during
// static initialisation.
const SubShaderTagIDs& SubShaderTags()
{
    static const SubShaderTagIDs tags;
    return tags;
}

// The sheet InitLumaform created, remembered apart from g_GlobalProperties so that clean-up
// releases only that one, even if the global pointer has since been changed.
PropertySheet* gOwnedGlobalProperties = nullptr;
} // namespace

SubShader::SubShader() = default;

// Passes may be shared with copies made by CreateFromSubShader, so each is released rather than
// deleted.
SubShader::~SubShader()
{
    gUnsupported.erase(this);
    gStateBlockProperty.erase(this);
    for (Pass* pass : m_Passes)
        pass->Release();
}

// The copy shares the passes and takes a reference on each, matching the release in the
// destructor. Pass order is the same, so the copied shadow pass indices stay valid. The support
// mark and state-block name are keyed by address and do not carry over.
SubShader* SubShader::CreateFromSubShader(const SubShader& other)
{
    SubShader* copy = QUARN_NEW(SubShader, kMemShader)();
    copy->m_Passes = other.m_Passes;
    for (Pass* pass : copy->m_Passes)
        pass->Retain();
    copy->m_Tags = other.m_Tags;
    copy->m_LOD = other.m_LOD;
    copy->m_RenderPathBits = other.m_RenderPathBits;
    copy->m_Queue = other.m_Queue;
    copy->m_ShadowCasterPass = other.m_ShadowCasterPass;
    copy->m_ShadowCollectorPass = other.m_ShadowCollectorPass;
    copy->m_CastsShadows = other.m_CastsShadows;
    return copy;
}

// Derives the render paths and shadow passes from the kinds of the passes. Without passes it
// returns early and leaves the earlier values in place.
void SubShader::PostLoad()
{
    if (m_Passes.empty())
        return;
    int bits = 0;
    bool hasAlways = false;
    // Reset first, so a repeated call does not keep an index from an earlier set of passes.
    m_ShadowCasterPass = m_ShadowCollectorPass = -1;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        switch (m_Passes[i]->SetupPassOptions())
        {
        case kPassAlways: hasAlways = true; break;
        case kPassVertex: bits |= kRenderPathVertexLit; break;
        case kPassVertexLM:
        case kPassVertexLMRGBM: bits |= kRenderPathLightmappedVertexLit; break;
        case kPassForwardBase: bits |= kRenderPathForward; break;
        case kPassPrepassBase:
        case kPassPrepassFinal: bits |= kRenderPathDeferred; break;
        case kPassShadowCaster:
            // The first caster wins, and the collector below follows the same rule; later ones are
            // ignored.
            if (m_ShadowCasterPass == -1)
                m_ShadowCasterPass = int(i);
            break;
        case kPassShadowCollector:
            if (m_ShadowCollectorPass == -1)
                m_ShadowCollectorPass = int(i);
            break;
        default: break;
        }
    }
    // A pass that always draws names no path of its own, so it counts only when no other pass did.
    // Always plus a shadow caster gives vertex-lit and forward; always plus a prepass base gives
    // deferred alone.
    if (bits == 0 && hasAlways)
        bits = kRenderPathVertexLit | kRenderPathForward;
    m_RenderPathBits = bits;
    // Shadows are cast unless the tag has exactly the value "true"; any other value leaves them
    // on.
    m_CastsShadows = GetTag(SubShaderTags().forceNoShadowCasting) != SubShaderTags().trueValue;
}

// One unsupported pass rules out the whole sub-shader. A mark set by
// MarkStandInSubShaderUnsupported decides before any pass is asked, and an unmarked sub-shader
// without passes counts as supported.
bool SubShader::IsSubShaderSupported(PropertySheet* props)
{
    if (gUnsupported.count(this) != 0)
        return false;
    for (Pass* pass : m_Passes)
    {
        if (!pass->IsPassSupported(props))
            return false;
    }
    return true;
}

void SubShader::CollectChannels(PropertySheet* props)
{
    ++gCollectedChannels;
    for (Pass* pass : m_Passes)
        pass->CollectPassChannels(props);
}

// Appends to names without clearing it, so the caller can gather over several sub-shaders.
void SubShader::FindPropsAffectingStateBlocks(PropertySheet*, dynamic_array<int>& names)
{
    std::map<const SubShader*, int>::const_iterator it = gStateBlockProperty.find(this);
    if (it != gStateBlockProperty.end())
        names.push_back(it->second);
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}

bool ShaderState::IsShaderStateSupported() const { return true; }
void ShaderState::MainThreadCleanup() {}
const ChannelAssigns* ShaderState::ApplyShaderState(unsigned, const PropertySheet*, Shader*) { return nullptr; }
void ShaderState::BuildDeviceStates(unsigned, const PropertySheet*) {}

// A global sheet that already exists is left alone and not taken over, so a second call does
// nothing.
void InitLumaform()
{
    if (!g_GlobalProperties)
        g_GlobalProperties = gOwnedGlobalProperties = new PropertySheet();
}

void CleanupLumaform()
{
    // The global pointer is cleared before the release, so it is not left pointing at a released
    // sheet, and only if it still refers to the owned one. A second call finds nothing owned and
    // does nothing.
    if (gOwnedGlobalProperties && g_GlobalProperties == gOwnedGlobalProperties)
        g_GlobalProperties = nullptr;
    if (gOwnedGlobalProperties)
        gOwnedGlobalProperties->Release();
    gOwnedGlobalProperties = nullptr;
}

// The tree's sub-shaders with their passes (kind, name, tags, lighting, texture stages), fallback and
// dependencies; no programs, render states or default properties yet.
IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, ShaderDependencies& dependencies, bool baked,
                                             ShaderErrors& errors, Shader*)
{
    IntShader* shader = QUARN_NEW(IntShader, kMemShader)();
    // A shader that falls back to itself would never end; the error is recorded and the fallback
    // name stays unset, but the shader is still built.
    if (!parsed.m_FallbackName.empty() && parsed.m_FallbackName == parsed.m_Name)
        errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.m_Name.c_str()), 0, false,
                              false);
    else
        shader->m_FallbackName = parsed.m_FallbackName;
    if (!baked)
        dependencies.clear();
    shader->m_Dependencies = parsed.m_Dependencies;
    shader->SetProperties(new PropertySheet());
    for (const ParserSubShader* parsedSubShader : parsed.m_SubShaders)
    {
        SubShader* subShader = QUARN_NEW(SubShader, kMemShader)();
        subShader->m_Tags.insert(parsedSubShader->m_Tags.begin(), parsedSubShader->m_Tags.end());
        subShader->m_LOD = parsedSubShader->m_LOD;
        for (const ParserBasePass* basePass : parsedSubShader->m_Passes)
        {
            Pass* pass = nullptr;
            // The kind decides which cast is valid, so it has to be tested before the pass is read
            // as ParserPass or ParserGrabPass.
            if (basePass->m_Kind == ParserBasePass::kPass)
            {
                const ParserPass& parsedPass = static_cast<const ParserPass&>(*basePass);
                pass = QUARN_NEW(Pass, kMemShader)(Pass::kPassNormal);
                pass->m_Name = parsedPass.m_State.m_Name.c_str();
                pass->m_Tags.insert(parsedPass.m_State.m_Tags.begin(), parsedPass.m_State.m_Tags.end());
                pass->m_State.m_LightingOn = parsedPass.m_State.m_Lighting;
                pass->m_State.m_SeparateSpecular = parsedPass.m_State.m_SeparateSpecular;
                pass->m_State.m_ColorMaterial = parsedPass.m_State.m_ColorMaterial;
                for (const ParserSetTexture& stage : parsedPass.m_TextureStages)
                    pass->m_TextureBindings.push_back(TextureBinding{stage.m_TextureProperty, stage.m_MatrixProperty});
            }
            else if (basePass->m_Kind == ParserBasePass::kGrabPass)
            {
                const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*basePass);
                pass = QUARN_NEW(Pass, kMemShader)(Pass::kPassGrab);
                pass->m_Name = grab.m_Name.c_str();
                pass->m_Tags.insert(grab.m_Tags.begin(), grab.m_Tags.end());
                if (!grab.m_TextureName.empty())
                    pass->m_GrabTextureName.Init(grab.m_TextureName.c_str());
            }
            // A pass of any other kind is left out, so positions in m_Passes can differ from those
            // in the tree.
            if (pass)
                subShader->m_Passes.push_back(pass);
        }
        shader->m_SubShaders.push_back(subShader);
    }
    return shader;
}
} // namespace Lumaform

// Only a missing tree gives null; errors recorded beside a tree do not stop the build. The tree is
// stored in outParsed before that test, and the caller owns it in either case.
Lumaform::IntShader* ParseShader(const char* text, size_t length, std::vector<PPtr<Shader> >& dependencies, bool baked,
                                 Lumaform::ParserShader** outParsed, ShaderErrors& errors, int renderer, Shader* shader)
{
    Lumaform::ParserShader* parsed = PreParseShader(text, length, renderer, errors);
    *outParsed = parsed;
    if (!parsed)
        return nullptr;
    Lumaform::IntShader* result = Lumaform::IntShader::CreateFromParsedShader(*parsed, dependencies, baked, errors, shader);
    // The fallback is resolved before linking, so LinkShader works on the dependencies as they
    // stand after that step.
    result->ResolveFallback(*parsed, shader, dependencies, baked, errors);
    result->LinkShader(dependencies, baked, errors);
    return result;
}
