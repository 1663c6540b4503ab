/*
 * Builds the pass list of one shader alternative from a parse tree, narrows it to what the device
 * can run, and derives render paths, shadow pass indices and queue from the result. The methods
 * share m_Passes, where an entry owns one reference that the destructor gives back, and
 * m_ValidPassCount, which marks how many leading entries are usable. IsSubShaderSupported and
 * InsertDefaultPass move or drop entries, while PostLoad stores positions in the list, so those
 * positions hold only if the order stays as PostLoad saw it.
 */
#include "External/lumaform/Library/SubShader.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Lumaform
{
namespace
{
struct SubShaderTagIDs
{
    int lightMode = GetShaderTagID("LIGHTMODE");
    int shadowCaster = GetShaderTagID("SHADOWCASTER");
    int shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
    int vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
    int shadowSupport = GetShaderTagID("SHADOWSUPPORT");
    int forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
    int trueValue = GetShaderTagID("true");
    int queue = GetShaderTagID("QUEUE");
};

const SubShaderTagIDs& Tags()
{
    // The ids are looked up on the first call instead of during static initialisation, so this
    // does not depend on the order in which other globals are constructed.
    static const SubShaderTagIDs tags;
    return tags;
}

int LightModeTag(const Pass& pass)
{
    std::map<int, int>::const_iterator it = pass.m_Tags.find(Tags().lightMode);
    return it != pass.m_Tags.end() ? it->second : -1;
}

bool IsShadowPass(const Pass& pass)
{
    // A pass without a light mode gives -1, which is ruled out before the comparison so that it
    // cannot count as a shadow pass.
    const int mode = LightModeTag(pass);
    return mode != -1 && (mode == Tags().shadowCaster || mode == Tags().shadowCollector);
}

// Appends the passes a "UsePass" name brings in; false when there are none.
bool AppendUsePasses(const std::string& name, SubShader& target, std::vector<PPtr<Shader> >& dependencies, bool baked,
                     ShaderErrors& errors)
{
    // The last slash splits the name, since shader names may contain slashes themselves:
    // "A/B/BASE" gives shader "A/B" and pass "BASE". A slash at position 0 would leave no shader
    // name and is refused.
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos || slash == 0)
    {
        errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + name + "'", -1, false,
                              false);
        return false;
    }
    // The shader name is used whole, whatever its length.
    const std::string shaderName = name.substr(0, slash);
    const std::string passName = name.substr(slash + 1);
    Shader* other = FindLumaformShader(shaderName, dependencies, baked);
    const IntShader* otherShader = other ? other->GetLumaformShader() : nullptr;
    // No error is added on this path; the caller learns of it only through the false result and
    // gives up the whole sub-shader.
    if (!otherShader || otherShader->GetSubShaders().empty())
        return false;
    std::vector<Pass*> found;
    // Only the first sub-shader of the other shader is searched. The passes come back already
    // retained, so pushing them into the target hands over that reference without another Retain.
    otherShader->GetSubShaders()[0]->FindNamedPasses(passName.c_str(), found);
    for (Pass* pass : found)
        target.m_Passes.push_back(pass);
    target.m_ValidPassCount += int(found.size());
    return !found.empty();
}
} // namespace

SubShader::SubShader() : m_PassProperties(kMemShader) {}

// Shares the passes by taking a reference to each. The valid count restarts at the full list size,
// so shadow passes that were moved to the back in the source count as valid until
// IsSubShaderSupported runs on the copy. Render paths, queue and pass properties are not copied
// and start at their defaults.
SubShader::SubShader(const SubShader& other)
    : m_Passes(other.m_Passes), m_ValidPassCount(int(other.m_Passes.size())), m_Tags(other.m_Tags),
      m_ChannelMask(other.m_ChannelMask), m_PassProperties(kMemShader), m_LOD(other.m_LOD),
      m_CastsShadows(other.m_CastsShadows), m_ShadowCasterPass(other.m_ShadowCasterPass),
      m_ShadowCollectorPass(other.m_ShadowCollectorPass)
{
    for (Pass* pass : m_Passes)
        pass->Retain();
}

SubShader::~SubShader()
{
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CreateFromSubShader(const SubShader& other) { return QUARN_NEW(SubShader, kMemShader)(other); }

SubShader* SubShader::CreateFromParsedSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader> >& dependencies,
                                                bool baked, ShaderErrors& errors, Shader* shader)
{
    SubShader* subShader = QUARN_NEW(SubShader, kMemShader)();
    subShader->m_Passes.reserve(parsed.m_Passes.size());
    for (const ParserBasePass* basePass : parsed.m_Passes)
    {
        // Passes are appended in parse order, and a use pass expands in place, so it may add
        // several entries. AppendUsePasses raises m_ValidPassCount itself, which is why that case
        // has no increment here.
        switch (basePass->m_Kind)
        {
        case ParserBasePass::kPass:
            subShader->m_Passes.push_back(Pass::CreateFromParsedPass(static_cast<const ParserPass&>(*basePass), errors,
                                                                     subShader->m_PassProperties, shader));
            ++subShader->m_ValidPassCount;
            break;
        case ParserBasePass::kGrabPass:
            subShader->m_Passes.push_back(Pass::CreateFromParsedPass(static_cast<const ParserGrabPass&>(*basePass)));
            ++subShader->m_ValidPassCount;
            break;
        case ParserBasePass::kUsePass:
        {
            const ParserUsePass& use = static_cast<const ParserUsePass&>(*basePass);
            if (!AppendUsePasses(std::string(use.m_Name.c_str()), *subShader, dependencies, baked, errors))
            {
                // The destructor releases the passes gathered so far, so nothing is left over from
                // the partly built sub-shader.
                QUARN_DELETE(subShader, kMemShader);
                return nullptr;
            }
            break;
        }
        default: break;
        }
    }
    subShader->m_Tags.insert(parsed.m_Tags.begin(), parsed.m_Tags.end());
    subShader->m_LOD = parsed.m_LOD;
    return subShader;
}

void SubShader::FindNamedPasses(const char* name, std::vector<Pass*>& out) const
{
    const size_t length = std::strlen(name);
    for (Pass* pass : m_Passes)
    {
        // Comparing lengths first makes the match exact and case-sensitive: "BASE" does not match
        // "BASE2".
        if (pass->m_Name.size() == length && std::memcmp(pass->m_Name.data(), name, length) == 0)
        {
            pass->Retain();
            out.push_back(pass);
        }
    }
}

// Takes its own reference, so the caller keeps the one it had. Inserting at the front keeps the
// new pass inside the valid range, ahead of shadow passes moved to the back, but shifts every
// other index up by one.
void SubShader::InsertDefaultPass(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_ValidPassCount;
}

bool SubShader::IsSubShaderSupported(PropertySheet* props)
{
    if (m_Passes.empty())
        return true;
    bool removed = false;
    size_t end = m_Passes.size();
    size_t i = 0;
    // Entries before i are supported, those from i to end are untested, and those from end on are
    // unsupported shadow passes. With A, S, B and S an unsupported shadow pass, S moves to the
    // back, end and the valid count drop from 3 to 2, and i stays at 1 to test B next. Without
    // lowering end, S would be tested again forever.
    while (i < end)
    {
        Pass* pass = m_Passes[i];
        if (pass->IsPassSupported(props))
        {
            ++i;
            continue;
        }
        if (IsShadowPass(*pass))
        {
            // Kept, but behind the passes in use, so the first m_ValidPassCount are the valid ones.
            m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(i));
            m_Passes.push_back(pass);
            --end;
            --m_ValidPassCount;
            continue;
        }
        // Without fixed function an unsupported pass is dropped and the decision waits until the
        // loop ends. With it, such a pass rejects the sub-shader at once, unless its light mode is
        // VertexLMRGBM, which is dropped silently. After an early false the list may already be
        // changed.
        if (!gGraphicsCaps.hasFixedFunction)
        {
            printf_console("WARNING: Shader ");
            printf_console("Unsupported: '%s' - Pass '%s' removed.\n", g_LastParsedShaderName.c_str(),
                           pass->m_Name.c_str());
            removed = true;
        }
        else if (LightModeTag(*pass) != Tags().vertexLMRGBM)
            return false;
        pass->Release();
        m_Passes.erase(m_Passes.begin() + std::ptrdiff_t(i));
        --end;
        --m_ValidPassCount;
    }
    if (!removed)
        return true;
    if (m_Passes.empty())
    {
        printf_console("WARNING: Shader ");
        printf_console("Unsupported: '%s' - All passes removed\n", g_LastParsedShaderName.c_str());
        return false;
    }
    // Once a pass has been dropped, a remaining non-shadow pass means the sub-shader would draw
    // incompletely, so it is rejected.
    for (const Pass* pass : m_Passes)
    {
        if (!IsShadowPass(*pass))
        {
            printf_console("WARNING: Shader ");
            printf_console("Unsupported: '%s' - Has unsupported passes\n", g_LastParsedShaderName.c_str());
            return false;
        }
    }
    // Only shadow passes are left here, so nothing remains for ordinary drawing and the flag
    // records that a default pass is needed.
    m_NeedsDefaultPass = true;
    return true;
}

void SubShader::CollectChannels(PropertySheet* props)
{
    // The union covers the whole list, including shadow passes behind the valid range.
    uint32_t mask = 0;
    for (Pass* pass : m_Passes)
        mask |= pass->CollectPassChannels(props);
    m_ChannelMask = mask;
}

void SubShader::FindPropsAffectingStateBlocks(PropertySheet* props, dynamic_array<int>& names)
{
    for (Pass* pass : m_Passes)
    {
        if (pass->m_Type == Pass::kPassNormal)
            pass->m_State.FindPropsAffectingStateBlocks(props, names);
    }
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}

void SubShader::PostLoad()
{
    m_RenderPathMask = 0;
    m_SupportsFullForwardShadows = false;
    bool hasAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupPassOptions())
        {
        case kPassAlways: hasAlways = true; break;
        case kPassVertex: m_RenderPathMask |= kRenderPathVertexLit; break;
        case kPassVertexLM:
        case kPassVertexLMRGBM: m_RenderPathMask |= kRenderPathLightmappedVertexLit; break;
        case kPassForwardBase: m_RenderPathMask |= kRenderPathForward; break;
        case kPassForwardAdd:
            m_HasForwardAddPass = true;
            if (pass->m_State.GetSupportsFullForwardShadows() || pass->m_Tags.count(Tags().shadowSupport) != 0)
                m_SupportsFullForwardShadows = true;
            break;
        case kPassPrepassBase:
        case kPassPrepassFinal: m_RenderPathMask |= kRenderPathDeferred; break;
        default: break;
        }
    }
    // An always pass counts only when no other pass set a path. Alone it gives 1 | 4 = 5, but
    // beside a forward base pass the mask stays 4. A forward add pass sets no bit, so it does not
    // suppress this fallback.
    if (m_RenderPathMask == 0 && hasAlways)
        m_RenderPathMask = kRenderPathVertexLit | kRenderPathForward;
    // Both values are indices into m_Passes in its present order, or -1, and unsupported shadow
    // passes are not found because the search stops at the valid count.
    m_ShadowCasterPass = FindLightModePass(*this, kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(*this, kPassShadowCollector);
    if (GetTag(Tags().forceNoShadowCasting) == Tags().trueValue)
        m_CastsShadows = false;
    m_Queue = -1;
    const int queueValue = GetTag(Tags().queue);
    if (queueValue != -1)
    {
        const std::string text = GetShaderTagName(queueValue);
        // A name that does not parse leaves the queue unset.
        if (!ParseQueueAndOffset(text, m_Queue))
        {
            // The parser was given m_Queue to fill, so it is set back to -1 in case a failed parse
            // left a value in it.
            m_Queue = -1;
            ErrorString("Undefined Queue: '" + text + "'");
        }
    }
}

int FindLightModePass(const SubShader& subShader, int type)
{
    // The range check protects the lookup in kPassLightModeTypeNames.
    if (type < 0 || type >= kPassTypeCount)
        return -1;
    for (int i = 0; i < subShader.m_ValidPassCount && size_t(i) < subShader.m_Passes.size(); ++i)
    {
        const int mode = LightModeTag(*subShader.m_Passes[size_t(i)]);
        // Names are compared without regard to case, so two tags that differ only in case select
        // the same pass type; the first match in list order wins.
        if (mode != -1 && strcasecmp(GetShaderTagName(mode).c_str(), kPassLightModeTypeNames[type]) == 0)
            return i;
    }
    return -1;
}
} // namespace Lumaform
