/*
 * Turns a shader's list of sub-shaders into the choices a draw needs. ResolveFallback appends to
 * that list and LinkShader deletes from it, so both belong before PostLoad, which stores plain
 * indices into it. PostLoad derives the active sub-shader, the one for each render path, the queue
 * and the projector flag, and the getters read those results. The object owns its sub-shaders,
 * including those copied from a fallback, and one reference on its property sheet.
 */
#include "External/lumaform/Library/IntShader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Shaders/ShaderParser/ShaderTags.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Lumaform
{
// Read when PostLoad runs, so a new value changes no choice until PostLoad runs again.
int g_GlobalMaximumShaderLOD = INT_MAX;

namespace
{
struct QueueName
{
    const char* name;
    int queue;
};

// Names must be upper case, since the text is upper-cased before comparing. No name begins
// another, so their order does not affect the match.
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

struct TagIDs
{
    int queue = GetShaderTagID("QUEUE");
    int ignoreProjector = GetShaderTagID("IGNOREPROJECTOR");
    int trueValue = GetShaderTagID("true");
};

const TagIDs& Tags()
{
    static const TagIDs tags;
    return tags;
}
} // namespace

// "Transparent-10" becomes "TRANSPARENT-10" and matches an 11-character name; strtol reads -10
// from the rest, giving 3000 - 10 = 2990.
bool ParseQueueAndOffset(const std::string& text, int& queue)
{
    std::string upper = text;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    for (const QueueName& entry : kQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* start = upper.c_str() + length;
        char* end = nullptr;
        // strtol leaves errno alone on success, so a stale ERANGE would make a valid offset fail.
        errno = 0;
        const long offset = std::strtol(start, &end, 10);
        if (end == start)
            continue;
        // Shader text comes from bundles too: an offset the queue cannot hold fails the parse.
        if (errno == ERANGE || offset > long(INT_MAX) - entry.queue || offset < long(INT_MIN) - entry.queue)
            return false;
        queue = int(long(entry.queue) + offset);
        return true;
    }
    return false;
}

IntShader::IntShader()
{
    // -1 marks a render path that no sub-shader serves.
    for (int& slot : m_RenderPathSubShaders)
        slot = -1;
}

IntShader::~IntShader()
{
    if (m_Properties)
        m_Properties->Release();
    for (SubShader* subShader : m_SubShaders)
        QUARN_DELETE(subShader, kMemShader);
}

void IntShader::SetProperties(PropertySheet* properties)
{
    if (m_Properties)
        m_Properties->Release();
    m_Properties = properties;
}

void IntShader::MainThreadCleanup()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->MainThreadCleanup();
}

// The copies go after the shader's own sub-shaders, so PostLoad's front-to-back search reaches
// them only when none before them fits. Copying lets each shader delete its own list.
void IntShader::ResolveFallback(const ParserShader&, Shader*, ShaderDependencies& dependencies, bool baked,
                                ShaderErrors&)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindLumaformShader(m_FallbackName, dependencies, baked);
    IntShader* fallbackShader = fallback ? fallback->GetLumaformShader() : nullptr;
    if (!fallback)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                       m_FallbackName.c_str());
        return;
    }
    // A fallback without an internal shader (the error shader missing) contributes nothing.
    if (!fallbackShader)
        return;
    const std::vector<SubShader*>& theirs = fallbackShader->GetSubShaders();
    m_SubShaders.reserve(m_SubShaders.size() + theirs.size());
    for (const SubShader* subShader : theirs)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(*subShader));
}

void IntShader::LinkShader(ShaderDependencies& dependencies, bool baked, ShaderErrors&)
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        if (!FindLumaformShader(dependency.second, dependencies, baked))
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                           dependency.first.c_str(), dependency.second.c_str());
    }
    // Walking backwards keeps the indices still to visit valid after an erase. The survivors keep
    // their order, which PostLoad treats as preference.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (m_SubShaders[i]->IsSubShaderSupported(m_Properties))
            continue;
        QUARN_DELETE(m_SubShaders[i], kMemShader);
        m_SubShaders.erase(m_SubShaders.begin() + std::ptrdiff_t(i));
    }
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->CollectChannels(m_Properties);
        subShader->FindPropsAffectingStateBlocks(m_Properties, m_StateBlockProperties);
    }
}

void IntShader::CreateStateBlocksForKey(unsigned key, const PropertySheet* props)
{
    for (SubShader* subShader : m_SubShaders)
    {
        for (Pass* pass : subShader->m_Passes)
            pass->m_State.BuildDeviceStates(key, props);
    }
}

void IntShader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->PostLoad();

    // The shader's own limit, when set, replaces the global one even if it is higher.
    const int limit = m_MaximumLOD == -1 ? g_GlobalMaximumShaderLOD : m_MaximumLOD;
    m_ActiveSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path)
    {
        m_RenderPathSubShaders[path] = -1;
        // The first sub-shader within the limit becomes active whatever its path mask; each path
        // takes the first within the limit whose mask has the path's bit. With LODs 600, 300, 200
        // and a limit of 400, index 1 is active, and a path that only index 2 serves gets 2.
        for (size_t j = 0; j < m_SubShaders.size(); ++j)
        {
            const SubShader& subShader = *m_SubShaders[j];
            if (subShader.m_LOD > limit)
                continue;
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = int(j);
            if (subShader.m_RenderPathMask & (1 << path))
            {
                m_RenderPathSubShaders[path] = int(j);
                break;
            }
        }
    }
    // A forward or deferred sub-shader after one that serves an earlier path is not used for its path.
    for (int path = 2; path < kRenderPathCount; ++path)
    {
        const int slot = m_RenderPathSubShaders[path];
        if (slot == -1)
            continue;
        // Slots {0, -1, 1, 0} become {0, -1, -1, 0}: path 2 loses index 1 because path 0 uses the
        // preferred index 0, while path 3 shares index 0 and stays.
        for (int earlier = 0; earlier < path; ++earlier)
        {
            const int other = m_RenderPathSubShaders[earlier];
            if (other != -1 && other < slot)
            {
                m_RenderPathSubShaders[path] = -1;
                break;
            }
        }
    }
    // Nothing fits the limit, so the first sub-shader is used all the same. An empty list also
    // gets 0, which is why the code below and GetTag check the list before indexing.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    m_RenderQueue = kGeometryQueue;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = *m_SubShaders[size_t(m_ActiveSubShader)];
    const int queueValue = active.GetTag(Tags().queue);
    if (queueValue != -1)
    {
        const std::string text = GetShaderTagName(queueValue);
        if (!ParseQueueAndOffset(text, m_RenderQueue))
        {
            ErrorString("Undefined Queue: '" + text + "'");
            m_RenderQueue = kGeometryQueue;
        }
    }
    m_IgnoreProjector = active.GetTag(Tags().ignoreProjector) == Tags().trueValue;
}

int IntShader::GetTag(int tag, bool activeOnly) const
{
    if (activeOnly)
    {
        if (m_ActiveSubShader < 0 || size_t(m_ActiveSubShader) >= m_SubShaders.size())
            return -1;
        return m_SubShaders[size_t(m_ActiveSubShader)]->GetTag(tag);
    }
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = subShader->GetTag(tag);
        if (value != -1)
            return value;
    }
    return -1;
}

// The index must be valid, as it is not checked here. A sub-shader queue of -1 means it has none
// of its own and takes the one PostLoad read from the active sub-shader.
int IntShader::GetRenderQueue(int subShader) const
{
    const int own = m_SubShaders[size_t(subShader)]->m_Queue;
    return own != -1 ? own : m_RenderQueue;
}

// The pointer refers to the stored string, so it lasts only until that entry changes. The match is
// case-sensitive, and the first of duplicates wins.
const char* IntShader::GetDependency(const std::string& name) const
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        if (dependency.first == name)
            return dependency.second.c_str();
    }
    return nullptr;
}

PropertySheet* IntShader::MakeProperties() const
{
    return m_Properties ? QUARN_NEW_ALIGNED(PropertySheet, kMemShader, 16)(*m_Properties)
                        : QUARN_NEW_ALIGNED(PropertySheet, kMemShader, 16)();
}
} // namespace Lumaform
