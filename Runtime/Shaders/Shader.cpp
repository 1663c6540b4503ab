/*
 * Turns a shader asset's source text into an internal shader and keeps that pointer usable through
 * loading, device loss and shut-down. Loading and SetScript both run Parse, which replaces
 * m_Shader, and then PostLoad, which caches the first shadow passes; the order matters because the
 * old pass pointers belonged to the dropped shader. Shaders that fail to parse share
 * gDefaultLumaformShader, which GetDefault takes from the error shader, so DropInternalShader
 * leaves that one alone. A device reload frees every other internal shader first and then parses
 * again by instance id. Shaders marked with errors are only collected, and HandleShadersWithErrors
 * drops them together later.
 */
#include "Runtime/Shaders/Shader.h"

#include <strings.h>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Shader)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Shader)
QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Shader)

using Lumaform::IntShader;
using Lumaform::Pass;
using Lumaform::SubShader;

namespace
{
// The error shader's internal shader: every shader that cannot run points at it, none owns it.
IntShader* gDefaultLumaformShader = nullptr;
Shader* gErrorShader = nullptr;
Shader* gScreenClearShader = nullptr;
dynamic_array<int>* gShadersWithErrors = nullptr;

const char kErrorShaderName[] = "Internal-ErrorShader.shader";
const char kClearShaderName[] = "Internal-Clear.shader";
// The log line's text is cut here.
const size_t kMaxErrorLength = 254;

dynamic_array<int>& ShadersWithErrors()
{
    if (!gShadersWithErrors)
        gShadersWithErrors = QUARN_NEW(dynamic_array<int>, kMemShader)(kMemShader);
    return *gShadersWithErrors;
}

void FreeShadersWithErrors()
{
    QUARN_DELETE(gShadersWithErrors, kMemShader);
    gShadersWithErrors = nullptr;
}

RegisterRuntimeInitializeAndCleanup gShadersWithErrorsCleanup(nullptr, FreeShadersWithErrors, 0);

Shader* BuiltinShader(const char* name)
{
    return dynamic_pptr_cast<Shader>(GetBuiltinResourceManager().GetResource(ClassID_Shader, name));
}

template<class Call>
void ForEachMaterial(Call call)
{
    std::vector<Object*> materials;
    Object::FindObjectsOfType(ClassID_Material, &materials, false);
    for (Object* material : materials)
        call(static_cast<Quarn::Material&>(*material));
}
} // namespace

void Shader::InitializeClass()
{
    // The whole service table is read, changed in one entry and written back, so the other entries
    // survive.
    GfxReloadServices services = GetGfxReloadServices();
    services.reloadAllShaders = &Shader::ReloadAllShaders;
    SetGfxReloadServices(services);
}

void Shader::CleanupClass()
{
    GfxReloadServices services = GetGfxReloadServices();
    services.reloadAllShaders = nullptr;
    SetGfxReloadServices(services);
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    if (!gDefaultLumaformShader)
        Lumaform::InitLumaform();
    // Only GetDefault stores a shader in this global, so the pointer can still be null here, which
    // PostLoad accepts.
    m_Shader = gDefaultLumaformShader;
    if (mode != kObjectCreateOnLoadingThread)
        PostLoad();
}

Shader::~Shader()
{
    // When the error shader dies, its internal shader survives this call because it is the shared
    // default; UnloadDefaultLumaformShader frees it.
    DropInternalShader();
    if (gErrorShader == this)
        gErrorShader = nullptr;
    if (gScreenClearShader == this)
        gScreenClearShader = nullptr;
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    // Every written shader looks its dependencies up only in its own list.
    if constexpr (TransferFunction::kIsWriting)
    {
        // The constant goes through a local, so the written data says true while the live object's
        // m_ShaderIsBaked keeps its value.
        bool baked = true;
        transfer.Transfer(baked, "m_ShaderIsBaked");
    }
    else
        transfer.Transfer(m_ShaderIsBaked, "m_ShaderIsBaked");
    transfer.Align();
}

// Leaves m_Shader at the shared default, or null if there is none. The cached shadow passes may
// point into the deleted shader, so callers that keep the object reset them.
void Shader::DropInternalShader()
{
    if (m_Shader && m_Shader != gDefaultLumaformShader)
    {
        IntShader* shader = m_Shader;
        // Its passes hold device objects (texture combiners) that deleting the shader alone would leak.
        if (IsGfxDevice())
            shader->MainThreadCleanup();
        QUARN_DELETE(shader, kMemShader);
    }
    m_Shader = gDefaultLumaformShader;
}

void Shader::MainThreadCleanup()
{
    // The default is left out because other shaders may still use its passes;
    // ReleaseAllDeviceObjects covers it.
    if (m_Shader && m_Shader != gDefaultLumaformShader)
        m_Shader->MainThreadCleanup();
}

void Shader::Parse(const char* text, size_t length)
{
    DropInternalShader();
    // Passes link against the device (texture combiners, programs): a process without one (the data
    // builder, tools) keeps the shader unsupported and parses it once a device reloads the shaders.
    if (!IsGfxDevice())
    {
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        m_ParsePending = true;
        return;
    }
    m_ParsePending = false;
    // A fallback or dependency chain that comes back here finds nothing instead of this shader's
    // half-built state.
    m_BeingParsed = true;
    ShaderErrors errors;
    // The parser's tree comes back through this pointer and is freed right after the parse,
    // whether or not an internal shader resulted.
    Lumaform::ParserShader* parsed = nullptr;
    const int renderer = IsGfxDevice() ? int(GetGfxDevice().GetRenderer()) : int(kGfxRendererNull);
    IntShader* shader = ParseShader(text, length, m_Dependencies, m_ShaderIsBaked, &parsed, errors, renderer, this);
    DestroyParserShader(parsed);
    m_BeingParsed = false;

    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_ShaderName = g_LastParsedShaderName;
    if (!shader)
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str());
        m_Shader = gDefaultLumaformShader;
        return;
    }
    // Without sub-shaders, index lookups such as the one in SetPass would read past an empty list,
    // so this result is deleted and counts as a failure.
    if (shader->GetSubShaders().empty())
    {
        printf_console("ERROR: Shader ");
        printf_console("%s - Has No SubShaders - Setting to default shader.\n", m_ShaderName.c_str());
        std::string message = Format("No valid subshaders in '%s'.shader", m_ShaderName.c_str());
        if (message.size() > kMaxErrorLength)
            message.resize(kMaxErrorLength);
        ErrorStringObject(message, GetInstanceID());
        QUARN_DELETE(shader, kMemShader);
        m_Shader = gDefaultLumaformShader;
        return;
    }
    m_Shader = shader;
}

void Shader::PostLoad()
{
    // Null is a normal state: AwakeFromLoadThreaded and UnloadDefaultLumaformShader both leave it
    // behind.
    if (!m_Shader)
    {
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        return;
    }
    m_Shader->PostLoad();
    m_ShadowCasterPass = FindLightModePass(m_Shader, Lumaform::kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(m_Shader, Lumaform::kPassShadowCollector);
}

// Walks sub-shaders and their passes in order, so the earliest match wins. Tag values are compared
// as names, and a value in other letter case still matches.
Pass* FindLightModePass(IntShader* shader, int type)
{
    static const int lightModeTag = GetShaderTagID("LIGHTMODE");
    // The range test comes first because type indexes the name table below.
    if (!shader || type < 0 || type >= Lumaform::kPassTypeCount)
        return nullptr;
    for (SubShader* subShader : shader->GetSubShaders())
    {
        for (Pass* pass : subShader->m_Passes)
        {
            std::map<int, int>::const_iterator it = pass->m_Tags.find(lightModeTag);
            if (it != pass->m_Tags.end() &&
                strcasecmp(GetShaderTagName(it->second).c_str(), Lumaform::kPassLightModeTypeNames[type]) == 0)
                return pass;
        }
    }
    return nullptr;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Parse(m_Script.data(), m_Script.size());
    PostLoad();
}

void Shader::AwakeFromLoadThreaded()
{
    // A shader that already has its own internal shader keeps it. The others go to null with a
    // parse pending, until AwakeFromLoad parses the text.
    if (m_Shader != gDefaultLumaformShader)
        return;
    m_Shader = nullptr;
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    m_ParsePending = true;
}

bool Shader::SetScript(const std::string& text)
{
    SetScriptDontDirty(text);
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    Parse(m_Script.data(), m_Script.size());
    PostLoad();
    return IsSupported();
}

// Neither index is checked: both must exist in the current internal shader, and m_Shader must not
// be null.
const ChannelAssigns* Shader::SetPass(int subShader, int pass, unsigned stateKey, const Lumaform::PropertySheet* props)
{
    return m_Shader->GetSubShaders()[size_t(subShader)]->m_Passes[size_t(pass)]->ApplyPass(stateKey, props, this);
}

// A sub-shader that casts no shadows gives null even when another one has a caster pass. Otherwise
// its own index decides: 2 returns m_Passes[2], while -1 falls back to the pass PostLoad cached
// for the whole shader.
Pass* Shader::GetShadowCasterPassToUse(int subShader) const
{
    if (!m_Shader)
        return nullptr;
    const SubShader& own = *m_Shader->GetSubShaders()[size_t(subShader)];
    if (!own.m_CastsShadows)
        return nullptr;
    if (own.m_ShadowCasterPass != -1)
        return own.m_Passes[size_t(own.m_ShadowCasterPass)];
    return m_ShadowCasterPass;
}

Pass* Shader::GetShadowCollectorPassToUse(int subShader) const
{
    if (!m_Shader)
        return nullptr;
    const SubShader& own = *m_Shader->GetSubShaders()[size_t(subShader)];
    if (own.m_ShadowCollectorPass != -1)
        return own.m_Passes[size_t(own.m_ShadowCollectorPass)];
    return m_ShadowCollectorPass;
}

int Shader::GetActiveSubShaderIndex() const { return m_Shader ? m_Shader->GetActiveSubShaderIndex() : 0; }

// Returns the first match in order; -1 stands for both no match and no internal shader.
int Shader::GetSubShaderWithTagValue(int tag, int value) const
{
    if (!m_Shader)
        return -1;
    const std::vector<SubShader*>& subShaders = m_Shader->GetSubShaders();
    for (size_t i = 0; i < subShaders.size(); ++i)
    {
        if (subShaders[i]->GetTag(tag) == value)
            return int(i);
    }
    return -1;
}

bool Shader::IsSupported() const { return m_Shader != gDefaultLumaformShader; }

Lumaform::PropertySheet* Shader::MakeProperties() const { return m_Shader ? m_Shader->MakeProperties() : nullptr; }

Shader* Shader::GetDependency(const std::string& name)
{
    const char* shaderName = m_Shader ? m_Shader->GetDependency(name) : nullptr;
    if (!shaderName || !*shaderName)
        return nullptr;
    return FindLumaformShader(shaderName, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::GetDefault()
{
    if (!gErrorShader)
    {
        gErrorShader = BuiltinShader(kErrorShaderName);
        // The pointer is shared, not copied: from here on the error shader and the default are one
        // internal shader, which must be deleted once.
        if (gErrorShader)
            gDefaultLumaformShader = gErrorShader->m_Shader;
    }
    return gErrorShader;
}

Shader* Shader::GetScreenClearShader()
{
    if (!gScreenClearShader)
        gScreenClearShader = BuiltinShader(kClearShaderName);
    return gScreenClearShader;
}

void Shader::LoadDefaultShaders() { GetDefault(); }

void Shader::UnloadDefaultLumaformShader()
{
    IntShader* shader = gDefaultLumaformShader;
    if (!shader)
        return;
    // Shaders still pointing at it (the error shader among them) have none from now on.
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID_Shader, &shaders, false);
    for (Object* object : shaders)
    {
        // Pointers are cleared before the delete below, so no live shader keeps the freed address
        // in m_Shader.
        Shader& other = static_cast<Shader&>(*object);
        if (other.m_Shader == shader)
            other.m_Shader = nullptr;
    }
    gDefaultLumaformShader = nullptr;
    QUARN_DELETE(shader, kMemShader);
}

void Shader::ReleaseAllDeviceObjects()
{
    std::vector<Object*> shaders;
    Object::FindObjectsOfType(ClassID_Shader, &shaders, false);
    // Many shaders share the default internal shader: its passes are released once.
    bool defaultReleased = false;
    for (Object* object : shaders)
    {
        IntShader* shader = static_cast<Shader&>(*object).m_Shader;
        if (!shader || (shader == gDefaultLumaformShader && defaultReleased))
            continue;
        // With three shaders of which two share the default, the clean-up runs twice: once for the
        // default and once for the third.
        defaultReleased = defaultReleased || shader == gDefaultLumaformShader;
        shader->MainThreadCleanup();
    }
    // Covers a default that no live shader points at, for example after the error shader was
    // destroyed.
    if (gDefaultLumaformShader && !defaultReleased)
        gDefaultLumaformShader->MainThreadCleanup();
}

void CleanupShaders()
{
    Shader::UnloadDefaultLumaformShader();
    Lumaform::CleanupLumaform();
}

void Shader::InvalidateAllDisplayLists()
{
    ForEachMaterial([](Quarn::Material& material) { material.InvalidateDisplayLists(); });
}

// The list keeps the ids of skipped shaders too, so RecreateAllShaders also retries those that sit
// on the default, such as one whose parse had to wait for a device.
void Shader::DeleteAllShaders(std::vector<int>& ids)
{
    ids.clear();
    Object::FindAllDerivedObjects(ClassID_Shader, &ids, false);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointerNoThreadCheck(id));
        if (!shader || shader->m_Shader == gDefaultLumaformShader)
            continue;
        shader->DropInternalShader();
        shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
        shader->m_ParsePending = true;
    }
    InvalidateAllDisplayLists();
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    // Ids are resolved afresh, so a shader destroyed since DeleteAllShaders is skipped.
    for (int id : ids)
    {
        Shader* shader = dynamic_pptr_cast<Shader>(Object::IDToPointerNoThreadCheck(id));
        // Parsing the error shader again would give it an internal shader of its own, apart from
        // the default that the others point at.
        if (!shader || shader == gErrorShader)
            continue;
        shader->Parse(shader->m_Script.data(), shader->m_Script.size());
        shader->PostLoad();
    }
    ForEachMaterial([](Quarn::Material& material) { material.UpdateHashes(); });
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

// Only an id is stored, so the mark itself frees no passes; a null shader is stored as 0.
void Shader::MarkShaderHasErrors(Shader* shader) { ShadersWithErrors().push_back(shader ? shader->GetInstanceID() : 0); }

void Shader::HandleShadersWithErrors()
{
    if (!gShadersWithErrors || gShadersWithErrors->empty())
        return;
    for (int id : *gShadersWithErrors)
    {
        Shader* shader = dynamic_pptr_cast<Shader>(Object::IDToPointerNoThreadCheck(id));
        // An id may be listed twice; the second time its shader is already on the default and is
        // skipped.
        if (!shader || shader->m_Shader == gDefaultLumaformShader)
            continue;
        // Unlike DeleteAllShaders, this leaves m_ParsePending as it was, so the shader stays on
        // the default until something parses it again.
        shader->DropInternalShader();
        shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
    }
    FreeShadersWithErrors();
    InvalidateAllDisplayLists();
}

