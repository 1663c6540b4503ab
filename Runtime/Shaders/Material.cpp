/*
 * Turns a shader reference plus authored values into what rendering passes consume: a run-time
 * property sheet, two shadow-pass hashes and a state key. BuildProperties makes the sheet from the
 * shader's defaults and the saved values, and ends by refreshing the hashes. Setters write to both
 * stores, mark cached display lists dirty and recompute just the hashes that depend on the changed
 * name. Pass set-up turns the material's keywords on for its duration, makes sure the sheet
 * exists, then hands the state key and sheet to the shader or pass. The factory functions at the
 * end create materials from code and give an owner its private copy.
 */
#include "Runtime/Shaders/Material.h"

#include <atomic>
#include <cstring>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Lumaform::FastPropertyName;
using Lumaform::PropertySheet;

using Quarn::Material;
IMPLEMENT_CLASS(Material)

namespace Quarn
{
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Material)

namespace
{
// Counts every pass hash and state key computed, across all materials. Relaxed ordering is enough
// because the number guards no other data.
std::atomic<int> gHashComputations{0};
// Instance ids of the shared default materials, not pointers; 0 means none has been made yet.
int gDefaultMaterial = 0;
int gDefaultDiffuseMaterial = 0;

const char kEditModeInstanceMessage[] =
    "Instantiating material due to calling renderer.material during edit mode. This will leak materials into the "
    "scene. You most likely want to use renderer.sharedMaterial instead.";

// A value is converted between gamma and linear space only if the sheet tags it as a colour and
// the project runs in linear space. Plain vectors share the same setters and getters, so without
// the tag test their numbers would be altered.
bool IsLinearColorTagged(const PropertySheet& sheet, const FastPropertyName& name)
{
    return sheet.GetColorTag(name) && GetActiveColorSpace() == kLinearColorSpace;
}

// The material's keywords are on for the duration of a pass set-up, whatever way it ends.
class ScopedMaterialKeywords
{
public:
    // Adds the material's keywords to the global set instead of replacing it, so keywords that
    // were already on stay on during the pass.
    explicit ScopedMaterialKeywords(const ShaderKeywordSet& material) : m_Saved(g_ShaderKeywords)
    {
        g_ShaderKeywords |= material;
    }
    // Puts the saved set back rather than disabling the material's keywords, which would also turn
    // off one that was on before.
    ~ScopedMaterialKeywords() { g_ShaderKeywords = m_Saved; }
    // A copy would restore the global set a second time, at the wrong moment.
    ScopedMaterialKeywords(const ScopedMaterialKeywords&) = delete;
    ScopedMaterialKeywords& operator=(const ScopedMaterialKeywords&) = delete;

private:
    ShaderKeywordSet m_Saved;
};

// Stays null until SetProceduralCloneFunction is called; until then GetInstantiatedMaterial copies
// procedural materials like ordinary ones.
Material* (*gProceduralClone)(Material& source) = nullptr;

Material* NewMaterialFromCode()
{
    return CreateObjectFromCode<Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
}

// Hashes a pass for one combination of keywords, property values and shader, cut to 32 bits.
// Whoever changes one of these inputs has to call UpdateHashes or UpdateHashesOnPropertyChange, or
// the stored hash goes stale.
uint32_t PassHash(Lumaform::Pass* pass, const ShaderKeywordSet& keywords, const PropertySheet* sheet, Shader* shader)
{
    gHashComputations.fetch_add(1, std::memory_order_relaxed);
    return uint32_t(pass->ComputePassValuesHash(keywords, sheet, shader));
}
} // namespace

Material::Material(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Material::~Material()
{
    ReleaseProperties();
    InvalidateDisplayLists();
}

// Transfers only the authored state. The keyword set, run-time sheet, hashes and state key are
// derived, and AwakeFromLoad makes them again; the owner id is not transferred either.
template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Shader, "m_Shader");
    transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
    transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
    transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Material)

// ---- Life ---------------------------------------------------------------------------------------

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The keyword set has to be ready before BuildProperties, because the shadow hashes computed
    // at its end include it.
    BuildShaderKeywordSet();
    ReleaseProperties();
    m_DisplayListDirty = true;
    BuildProperties();
}

// Clears the saved values and the custom queue but keeps the shader reference and keyword names.
// The saved maps are emptied before BuildProperties, so the new sheet holds no old authored
// values.
void Material::Reset()
{
    Super::Reset();
    m_CustomRenderQueue = -1;
    ReleaseProperties();
    m_DisplayListDirty = true;
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    if (GetShader())
    {
        BuildShaderKeywordSet();
        BuildProperties();
    }
}

// Saved values are untouched, so the next call that needs the sheet builds it again from them.
void Material::ClearProperties()
{
    ReleaseProperties();
    m_DisplayListDirty = true;
}

// Adds the run-time sheet only while one is built, so the result can change between calls.
int Material::GetRuntimeMemorySize() const
{
    return Super::GetRuntimeMemorySize() + (m_Properties ? m_Properties->GetMemoryUsage() : 0);
}

void Material::ReleaseProperties()
{
    if (m_Properties)
        m_Properties->Release(kMemShader);
    // The null marks the sheet as missing, which is what EnsurePropertiesBuilt tests; it also
    // makes a second call harmless.
    m_Properties = nullptr;
}

// Can leave the sheet null when the shader has no internal shader, so callers that dereference it
// have to test it afterwards.
void Material::EnsurePropertiesBuilt()
{
    if (!m_Properties)
        BuildProperties();
}

// ---- Shader and keywords ------------------------------------------------------------------------

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader;
    return shader ? shader : Shader::GetDefault();
}

// No fallback here, unlike GetShader, so callers can tell a real reference from the default
// shader.
Shader* Material::OwnShader() const
{
    return m_Shader;
}

Shader* Material::GetOwnShaderWithInternal() const
{
    Shader* shader = m_Shader;
    return shader && shader->GetLumaformShader() ? shader : nullptr;
}

void Material::SetShader(Shader* shader)
{
    m_Shader = shader;
    if (!shader)
        return;
    // Builds from the new reference, so m_Shader has to be stored first. The saved values are not
    // cleared, which lets authored values carry over to the new shader.
    BuildProperties();
    InvalidateDisplayLists();
}

// Keywords do not change property values, so the sheet is kept. They do go into the shadow hashes,
// so the set is rebuilt before UpdateHashes reads it.
void Material::SetShaderKeywords(const std::vector<QuarnStr>& keywords)
{
    m_ShaderKeywords = keywords;
    BuildShaderKeywordSet();
    UpdateHashes();
}

// Derives the set from the stored names, starting from empty so that removed keywords do not
// linger. It does not touch the hashes; callers refresh those themselves.
void Material::BuildShaderKeywordSet()
{
    m_ShaderKeywordSet.Reset();
    for (const QuarnStr& keyword : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(keywords::Create(keyword.c_str()));
}

int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    // A queue of 0 is a real override, while the initial -1 means none. Without an internal shader
    // the geometry queue is the answer.
    Shader* shader = GetShader();
    Lumaform::IntShader* internal = shader ? shader->GetLumaformShader() : nullptr;
    return internal ? internal->GetRenderQueue() : int(Lumaform::kGeometryQueue);
}

// Counts the passes of the active sub-shader only. GetShader may supply the default shader, so a
// material with no shader of its own can still report passes.
int Material::GetPassCount() const
{
    Shader* shader = GetShader();
    Lumaform::IntShader* internal = shader ? shader->GetLumaformShader() : nullptr;
    if (!internal || internal->GetSubShaders().empty())
        return 0;
    return int(internal->GetSubShaders()[size_t(internal->GetActiveSubShaderIndex())]->m_Passes.size());
}

std::string Material::GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const
{
    Shader* shader = GetOwnShaderWithInternal();
    if (!shader)
        return defaultValue;
    const int value = shader->GetLumaformShader()->GetTag(GetShaderTagID(tag), activeSubShaderOnly);
    // A negative tag value means that the shader does not define the tag.
    return value < 0 ? defaultValue : GetShaderTagName(value);
}

// ---- Properties ---------------------------------------------------------------------------------

void Material::BuildProperties()
{
    // Releasing comes first, so a material whose shader has no internal shader ends up with no
    // sheet instead of an outdated one.
    ReleaseProperties();
    Shader* shader = GetShader();
    Lumaform::IntShader* internal = shader ? shader->GetLumaformShader() : nullptr;
    if (!internal)
        return;
    m_Properties = shader->MakeProperties();
    m_Properties->SetOwnerMaterial(this);
    // The defaults go into the saved properties before those are assigned to the sheet, so the
    // assignment below works on the completed saved set.
    if (const PropertySheet* defaults = internal->GetProperties())
        m_SavedProperties.AddNewLumaformProps(*defaults);
    m_SavedProperties.AssignDefinedPropertiesTo(*m_Properties);
    // Has to come last, since the hashes and state key are computed from the values just assigned.
    UpdateHashes();
}

// Recomputes both shadow hashes and the state key from scratch, up to three computations. The
// zeroing precedes the early return, so a material without its own usable shader or without a
// sheet holds 0 in all three.
void Material::UpdateHashes()
{
    m_ShadowCasterHash = m_ShadowCollectorHash = m_StateKey = 0;
    Shader* shader = GetOwnShaderWithInternal();
    if (!shader || !m_Properties)
        return;
    if (Lumaform::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = PassHash(caster, m_ShaderKeywordSet, m_Properties, shader);
    if (Lumaform::Pass* collector = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = PassHash(collector, m_ShaderKeywordSet, m_Properties, shader);
    Lumaform::IntShader& internal = *shader->GetLumaformShader();
    gHashComputations.fetch_add(1, std::memory_order_relaxed);
    m_StateKey = uint32_t(Lumaform::ComputeStateBlockValuesHash(internal.GetStateBlockProperties(), m_Properties));
    // Has the shader create the state blocks for the new key, which SetPass and ApplyShadowPass
    // later hand over together with the sheet.
    internal.CreateStateBlocksForKey(m_StateKey, m_Properties);
}

// The cheap variant for a single changed property: each hash is recomputed only if its pass or the
// state blocks read that name. For example, a property read by the shadow caster pass alone costs
// one computation, and one that none of them reads costs none.
void Material::UpdateHashesOnPropertyChange(FastPropertyName name)
{
    Shader* shader = GetOwnShaderWithInternal();
    if (!shader || !m_Properties)
        return;
    Lumaform::Pass* caster = shader->GetShadowCasterPass();
    if (caster && caster->m_PropertyNames.Contains(name.index))
        m_ShadowCasterHash = PassHash(caster, m_ShaderKeywordSet, m_Properties, shader);
    Lumaform::Pass* collector = shader->GetShadowCollectorPass();
    if (collector && collector->m_PropertyNames.Contains(name.index))
        m_ShadowCollectorHash = PassHash(collector, m_ShaderKeywordSet, m_Properties, shader);
    Lumaform::IntShader& internal = *shader->GetLumaformShader();
    const dynamic_array<int>& stateProperties = internal.GetStateBlockProperties();
    for (int property : stateProperties)
    {
        if (property != name.index)
            continue;
        gHashComputations.fetch_add(1, std::memory_order_relaxed);
        m_StateKey = uint32_t(Lumaform::ComputeStateBlockValuesHash(stateProperties, m_Properties));
        internal.CreateStateBlocksForKey(m_StateKey, m_Properties);
        // One match is enough, because the key covers all state properties at once.
        break;
    }
}

int Material::GetHashComputationCount() { return gHashComputations.load(std::memory_order_relaxed); }

void Material::SetFloat(FastPropertyName name, float value)
{
    // An unsaved name is not added to the saved values. Such a value lives in the run-time sheet
    // alone and is lost when BuildProperties makes a new one.
    QuarnPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    // May build the sheet from the saved values; the explicit write below then covers names that
    // are not saved.
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    // The sheet is still null if the shader has no internal shader; the saved value has been
    // updated even so.
    if (!m_Properties)
        return;
    m_Properties->SetFloat(name, value);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    // The saved colour keeps the value as given, in gamma space. Only the run-time copy below is
    // converted; converting both would apply the conversion twice at the next rebuild.
    QuarnPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    const ColorRGBAf value = IsLinearColorTagged(*m_Properties, name) ? GammaToLinearSpace(color) : color;
    m_Properties->SetVector(name, value.r, value.g, value.b, value.a);
    UpdateHashesOnPropertyChange(name);
}

// Writes one component, 0 to 3 for red, green, blue and alpha. The index is checked before
// anything is touched, because it is used directly as an array offset into the saved colour.
void Material::SetColorIndexed(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        ErrorStringObject(Format("Color component index %d is out of range (0 to 3)", index), GetInstanceID());
        return;
    }
    QuarnPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second.GetPtr()[index] = value;
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    // Alpha is never converted, as with whole colours.
    const bool convert = index < 3 && IsLinearColorTagged(*m_Properties, name);
    m_Properties->SetVectorIndexed(name, index, convert ? ConvertGammaToLinear(value) : value);
    UpdateHashesOnPropertyChange(name);
}

// Writes the 16 floats to the run-time sheet only. Nothing goes into the saved properties, so a
// matrix has to be set again after the sheet is rebuilt.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    m_Properties->SetValueProp(name, 16, matrix.GetPtr());
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    QuarnPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    // A null texture is stored as instance id 0 and so clears the saved reference. Offset and
    // scale of the entry stay as they are.
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture ? texture->GetInstanceID() : 0);
    // Only the material's own shader takes the texture into the run-time sheet.
    if (!GetOwnShaderWithInternal())
        return;
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    m_Properties->SetTexture(name, texture);
    UpdateHashesOnPropertyChange(name);
}

// Offset and scale belong to the same saved entry as the texture, but unlike SetTexture this also
// writes to a sheet built from the default shader.
void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    QuarnPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = offset;
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    m_Properties->SetTextureOffset(name, offset.x, offset.y);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    QuarnPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = scale;
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    m_Properties->SetTextureScale(name, scale.x, scale.y);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int index, float value)
{
    if (index < 0 || index > 3)
    {
        ErrorStringObject(Format("Texture scale and offset index %d is out of range (0 to 3)", index), GetInstanceID());
        return;
    }
    QuarnPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        QuarnPropertySheet::QuarnTexEnv& env = saved->second;
        // Fixes the index order as scale x, scale y, offset x, offset y. Index 2 with value 0.5
        // therefore sets the horizontal offset to 0.5 and leaves the other three alone.
        float* fields[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
        *fields[index] = value;
    }
    EnsurePropertiesBuilt();
    m_DisplayListDirty = true;
    if (!m_Properties)
        return;
    m_Properties->SetTextureScaleAndOffsetIndexed(name, index, value);
    UpdateHashesOnPropertyChange(name);
}

// Returns 0 for an unknown name as well as for a stored 0; HasProperty tells the two apart.
float Material::GetFloat(const FastPropertyName& name)
{
    EnsurePropertiesBuilt();
    const float* value = m_Properties ? m_Properties->FindFloat(name) : nullptr;
    return value ? *value : 0.0F;
}

ColorRGBAf Material::GetColor(const FastPropertyName& name)
{
    EnsurePropertiesBuilt();
    const Vector4f* value = m_Properties ? m_Properties->FindVector(name) : nullptr;
    if (!value)
        return ColorRGBAf(0, 0, 0, 0);
    const ColorRGBAf color(value->x, value->y, value->z, value->w);
    // Undoes the conversion made for the sheet, under the same test as in SetColor, so callers see
    // gamma values. An unknown name has already returned transparent black.
    return IsLinearColorTagged(*m_Properties, name) ? LinearToGammaSpace(color) : color;
}

// Reads the saved entry, not the run-time sheet, so a texture set under an unsaved name is not
// found here. The sheet is built first because that can add the shader's own texture properties to
// the saved ones.
Texture* Material::GetTexture(const FastPropertyName& name)
{
    EnsurePropertiesBuilt();
    QuarnPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved == m_SavedProperties.m_TexEnvs.end())
        return nullptr;
    return saved->second.m_Texture;
}

bool Material::HasProperty(const FastPropertyName& name)
{
    EnsurePropertiesBuilt();
    return m_Properties && m_Properties->HasProperty(name);
}

const PropertySheet& Material::GetPropertiesBuilt()
{
    EnsurePropertiesBuilt();
    // One empty sheet is shared by all materials without a sheet and is never freed, so the
    // returned reference stays valid. A reference to the material's own sheet lasts only until
    // that sheet is released.
    static const PropertySheet* const empty = new PropertySheet();
    return m_Properties ? *m_Properties : *empty;
}

void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties.m_TexEnvs = other.m_SavedProperties.m_TexEnvs;
    m_SavedProperties.m_Floats = other.m_SavedProperties.m_Floats;
    m_SavedProperties.m_Colors = other.m_SavedProperties.m_Colors;
    ReleaseProperties();
    // Builds the other material's sheet if necessary, so this call can change the other material
    // too.
    other.EnsurePropertiesBuilt();
    if (other.m_Properties)
    {
        m_Properties = QUARN_NEW_ALIGNED(PropertySheet, kMemShader, 16)(*other.m_Properties);
        // The sheet was cloned from one that belongs to the other material, so its owner has to be
        // set to this one.
        m_Properties->SetOwnerMaterial(this);
    }
    m_DisplayListDirty = true;
    // The hashes are computed anew rather than copied, because this material keeps its own shader
    // and keywords, which may differ from the other's.
    UpdateHashes();
}

// ---- Pass set-up --------------------------------------------------------------------------------

const ChannelAssigns* Material::SetPass(int pass, int subShader)
{
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    Shader* shader = GetShader();
    // Has to run before m_StateKey is read below: building the sheet also computes the key.
    EnsurePropertiesBuilt();
    // Property changes only set the flag; the cached lists are dropped here, once, however many
    // setters ran since the last pass.
    if (m_DisplayListDirty)
        InvalidateDisplayLists();
    if (!shader || !shader->GetLumaformShader())
        return nullptr;
    return shader->SetPass(subShader, pass, m_StateKey, m_Properties);
}

const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    // The null test matters: a null argument would otherwise equal a missing own shader and select
    // the default shader through SetPass. As written, a null shader yields null.
    if (shader && shader == OwnShader())
        return SetPass(pass, subShader);
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    EnsurePropertiesBuilt();
    if (!shader || !shader->GetLumaformShader())
        return nullptr;
    return shader->SetPass(subShader, pass, m_StateKey, m_Properties);
}

// Common path of the four shadow functions. A null shader or a shader with no suitable pass gives
// null, and the keyword scope restores the global set on each of these returns.
const ChannelAssigns* Material::ApplyShadowPass(Shader* shader, int subShader, bool caster)
{
    ScopedMaterialKeywords keywords(m_ShaderKeywordSet);
    if (!shader)
        return nullptr;
    Lumaform::Pass* pass =
        caster ? shader->GetShadowCasterPassToUse(subShader) : shader->GetShadowCollectorPassToUse(subShader);
    EnsurePropertiesBuilt();
    if (!pass)
        return nullptr;
    return pass->ApplyPass(m_StateKey, m_Properties, shader);
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShader) { return ApplyShadowPass(GetShader(), subShader, true); }

// Passing null applies nothing and returns null, whereas SetShadowCasterPass falls back to the
// default shader for a material without one.
const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, int subShader)
{
    return ApplyShadowPass(shader && shader == OwnShader() ? GetShader() : shader, subShader, true);
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShader)
{
    return ApplyShadowPass(GetShader(), subShader, false);
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShader)
{
    return ApplyShadowPass(shader && shader == OwnShader() ? GetShader() : shader, subShader, false);
}

// Each non-null slot holds one reference, which is given up here. Slots are nulled but not
// removed, so repeated calls, including the one from the destructor, never release a list twice.
void Material::InvalidateDisplayLists()
{
    for (CachedSubShader& entry : m_DisplayLists)
    {
        for (ThreadSharedObject*& list : entry.passes)
        {
            if (list)
                list->Release();
            list = nullptr;
        }
        ThreadSharedObject** shadows[2] = {&entry.shadowCaster, &entry.shadowCollector};
        for (ThreadSharedObject** list : shadows)
        {
            if (*list)
                (*list)->Release();
            *list = nullptr;
        }
    }
    // Clearing the flag keeps the next SetPass from doing this work again until something changes.
    m_DisplayListDirty = false;
}

// ---- Making materials ---------------------------------------------------------------------------

Material* Material::CreateMaterial(Shader& shader, int hideFlags)
{
    Material* material = NewMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(shader.GetName());
    // The shader is set before BuildProperties, which would otherwise build the sheet from the
    // default shader.
    material->m_Shader = &shader;
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterial(const Material& source, int hideFlags)
{
    Material* material = NewMaterialFromCode();
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    // Merges the source's authored values before the build, so the new sheet includes them. Custom
    // queue, keywords and owner are not taken over, unlike in GetInstantiatedMaterial, which
    // copies the first two and sets the third.
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

Material* Material::GetDefault()
{
    // Kept by id: an engine shut down and started again in one process makes a new one.
    Material* material = dynamic_pptr_cast<Material>(Object::IDToPointerNoThreadCheck(gDefaultMaterial));
    if (material)
        return material;
    // No shader is assigned here; GetShader supplies the default one whenever it is asked.
    material = NewMaterialFromCode();
    material->SetHideFlags(kHideAndDontSave);
    gDefaultMaterial = material->GetInstanceID();
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    Material* material = dynamic_pptr_cast<Material>(Object::IDToPointerNoThreadCheck(gDefaultDiffuseMaterial));
    if (material)
        return material;
    Shader* shader = nullptr;
    // Tries the "Diffuse" shader first, then the default shader, then the plain default material.
    // In the last case no id is stored, so a later call looks for the shader again.
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Diffuse");
    if (!shader)
        shader = Shader::GetDefault();
    if (!shader)
        return GetDefault();
    material = CreateMaterial(*shader, kHideAndDontSave);
    gDefaultDiffuseMaterial = material->GetInstanceID();
    return material;
}

void Material::SetProceduralCloneFunction(Material* (*clone)(Material& source))
{
    gProceduralClone = clone;
}

// Never returns null for a null material, since the default diffuse one steps in. Repeated calls
// with the returned copy and the same owner give that copy back, because its owner id matches.
Material* Material::GetInstantiatedMaterial(Material* material, Object& owner, bool allowInEditMode)
{
    if (!material)
        material = GetDefaultDiffuseMaterial();
    if (material->m_Owner == owner.GetInstanceID())
        return material;
    // Only reports the problem; the copy is still made and returned.
    if (!allowInEditMode && !IsWorldPlaying())
        ErrorStringObject(kEditModeInstanceMessage, owner.GetInstanceID());

    // Procedural materials make their own copy (package, inputs, textures); the rest is set here.
    Material* copy = material->GetClassID() == ClassID_ProceduralMaterial && gProceduralClone ? gProceduralClone(*material)
                                                                                               : NewMaterialFromCode();
    // The suffix is added at each copy: "Rock" becomes "Rock (Instance)", and handing that
    // instance to a different owner gives "Rock (Instance) (Instance)".
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = owner.GetInstanceID();
    // If the source has no sheet yet, none is copied, and a newly created plain material builds
    // its own on first use.
    if (material->m_Properties)
    {
        // A procedural clone may arrive with a sheet of its own, which would leak if the pointer
        // were simply overwritten.
        copy->ReleaseProperties();
        copy->m_Properties = QUARN_NEW_ALIGNED(PropertySheet, kMemShader, 16)(*material->m_Properties);
        copy->m_Properties->SetOwnerMaterial(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties.m_TexEnvs = material->m_SavedProperties.m_TexEnvs;
    copy->m_SavedProperties.m_Floats = material->m_SavedProperties.m_Floats;
    copy->m_SavedProperties.m_Colors = material->m_SavedProperties.m_Colors;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // Shader, keywords and values match the source, so its hashes and state key are taken over
    // without computing them again.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateKey = material->m_StateKey;
    return copy;
}
} // namespace Quarn
