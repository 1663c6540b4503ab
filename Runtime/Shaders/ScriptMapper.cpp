/*
 * Turns shader names into shaders, for general look-ups and for linking one shader to another. The
 * registry stores a map from shader to name and derives from it the name index that searches use,
 * so a change to the first must be followed by Rebuild. A name that is not registered is tried
 * once more through the table of old names. Linking can start a parse in the middle of another
 * one, so the functions that parse put the global g_LastParsedShaderName back afterwards.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

IMPLEMENT_CLASS(ScriptMapper)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ScriptMapper)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ScriptMapper)

namespace
{
// The old name is compared whole, including case and any leading blank, so " Diffuse" is an old
// name and "Diffuse" is not.
struct RenamedShader
{
    const char* oldName;
    const char* currentName;
};

// Old built-in shader names (the leading blank is part of some) and what they are called now.
const RenamedShader kBackwardsCompatShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
// Adding or removing a row means changing this number as well, or the build stops.
static_assert(sizeof(kBackwardsCompatShaderNames) / sizeof(kBackwardsCompatShaderNames[0]) == 37);

// Resolved and not in the middle of its own parse.
Shader* Usable(const PPtr<Shader>& reference)
{
    Shader* shader = reference;
    return shader && !shader->IsBeingParsed() ? shader : nullptr;
}
} // namespace

template<class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // Only the shader-to-name map is stored. The index still describes the previous contents after
    // a read, so it is rebuilt at once.
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::kIsReading)
        Rebuild();
}

// With shaders A (hidden and not saved), B (plain) and C (hidden and not saved) under one name, A
// is taken first, B replaces it and C does not, so B is returned. A further plain shader D would
// replace B. When all are hidden, the first that resolves stays.
Shader* NameToObjectMap::Find(const std::string& name) const
{
    Shader* found = nullptr;
    const auto range = m_NameToObject.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = it->second;
        if (!shader)
            continue;
        // The whole mask must be set for a shader to count as hidden; one that has just some of
        // these flags still replaces an earlier find.
        if (!found || (shader->GetHideFlags() & Object::kHideAndDontSave) != Object::kHideAndDontSave)
            found = shader;
    }
    return found;
}

void NameToObjectMap::Rebuild()
{
    m_NameToObject.clear();
    // Entries with equal names keep the order in which they are inserted, so Find meets them in
    // the key order of m_ObjectToName.
    for (const auto& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

void NameToObjectMap::Add(Shader* shader, const std::string& name)
{
    // A shader that is already registered keeps its first name, and the index is left alone.
    // Otherwise the whole index is rebuilt, which puts shaders of one name in the same order as
    // after reading, at the cost of a full pass for each new shader.
    if (m_ObjectToName.emplace(PPtr<Shader>(shader), name).second)
        Rebuild();
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ScriptMapper::~ScriptMapper() {}

template<class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Shaders, "m_Shaders");
}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The exact name goes first, so a shader registered under an old name is found before the
    // table is asked. If "Alpha/Glossy" is not registered, the second search is for
    // "Transparent/Specular".
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = GetNonLegacyShaderName(name);
    return current ? m_Shaders.Find(current) : nullptr;
}

void ScriptMapper::AddShader(Shader* shader, const std::string& name) { m_Shaders.Add(shader, name); }

ScriptMapper* GetScriptMapperPtr() { return static_cast<ScriptMapper*>(GetManagerPtrFromContext(kScriptMapper)); }

// Dereferences without a test, so the manager must already exist. Code that may run earlier should
// call GetScriptMapperPtr and check for null.
ScriptMapper& GetScriptMapper() { return *GetScriptMapperPtr(); }

Quarn::Material* BuiltinShaderMaterial(PPtr<Quarn::Material>& slot, const char* shaderName, int hideFlags)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    Quarn::Material* material = slot;
    // Replacement needs a shader to replace with. If the name does not resolve, a material already
    // in the slot is returned unchanged, and the result is null only when the slot gives none
    // either.
    if (material != nullptr && shader != nullptr && material->GetShader() != shader)
    {
        DestroySingleObject(material);
        // The pointer is dead after the destruction; clearing it also leads into the creation
        // below, which stores the new material in the slot.
        material = nullptr;
    }
    if (material == nullptr && shader != nullptr)
        slot = material = Quarn::Material::CreateMaterial(*shader, hideFlags);
    return material;
}

// Names are translated in one step, not followed from row to row: "Lightmapped/Glossy" gives
// "Legacy Shaders/Lightmapped/Specular" directly. The result points at a string literal, so it
// stays valid and needs no freeing.
const char* GetNonLegacyShaderName(const std::string& name)
{
    for (const RenamedShader& entry : kBackwardsCompatShaderNames)
    {
        if (name == entry.oldName)
            return entry.currentName;
    }
    return nullptr;
}

void ParseShaderIfNeeded(Shader* shader)
{
    if (!shader || !shader->IsParsePending())
        return;
    // Kept as a copy, since a reference to the global would follow the change made during the
    // parse. When shader A's parse brings in B, the name is A's again once B is done.
    const std::string saved = g_LastParsedShaderName;
    const std::string& script = shader->GetScript();
    shader->Parse(script.data(), script.size());
    shader->PostLoad();
    g_LastParsedShaderName = saved;
}

Shader* FindLumaformShader(const std::string& name, std::vector<PPtr<Shader> >& dependencies, bool baked)
{
    const std::string saved = g_LastParsedShaderName;
    Shader* found = nullptr;
    if (baked)
    {
        const char* current = GetNonLegacyShaderName(name);
        // The first match in list order wins, and the search ends there, so later dependencies are
        // not parsed by this loop.
        for (size_t i = 0; i < dependencies.size() && !found; ++i)
        {
            Shader* shader = Usable(dependencies[i]);
            if (!shader)
                continue;
            // Parsing comes before the name is read, so that the comparison below uses the name
            // the script declares.
            ParseShaderIfNeeded(shader);
            const std::string& declared = shader->GetScriptClassName();
            // A request for "Alpha/Glossy" accepts a dependency that declares either that name or
            // "Transparent/Specular".
            if (declared == name || (current && declared == current))
                found = shader;
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        found = mapper->FindShader(name);
    g_LastParsedShaderName = saved;

    // A shader from the registry has not passed through Usable, so the test for a running parse is
    // made here. Without it, a shader that falls back to itself would be returned half parsed.
    if (found && found->IsBeingParsed())
        found = nullptr;
    if (!found)
        return nullptr;
    ParseShaderIfNeeded(found);
    // A baked shader's list is only searched and never extended. Otherwise the shader is appended
    // unless already listed, so two links to the same fallback leave one entry.
    if (!baked && std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end())
        dependencies.push_back(PPtr<Shader>(found));
    return found;
}
