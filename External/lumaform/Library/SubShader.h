#pragma once
// One alternative implementation of a shader: its passes, tags, level of detail, the render paths
// it serves, its shadow passes and queue.

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

class Shader;
class ShaderErrors;
template<class T> class PPtr;

namespace Lumaform
{
class Pass;
class PropertySheet;
struct ParserSubShader;

class SubShader
{
public:
    enum RenderPathBits
    {
        kRenderPathVertexLit = 1 << 0,
        kRenderPathLightmappedVertexLit = 1 << 1,
        kRenderPathForward = 1 << 2,
        kRenderPathDeferred = 1 << 3,
    };

    SubShader();
    // Shares the other's passes.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    // A copy sharing the passes (memory label Shader).
    static SubShader* CreateFromSubShader(const SubShader& other);
    // The sub-shader of a parse tree, or null when one of its use passes brought in no pass.
    static SubShader* CreateFromParsedSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader> >& dependencies,
                                                bool baked, ShaderErrors& errors, Shader* shader);
    // Classifies the passes and derives the render paths, shadow passes and queue.
    void PostLoad();
    // May drop passes the device cannot run; unsupported shadow passes move behind the valid ones.
    bool IsSubShaderSupported(PropertySheet* props);
    void CollectChannels(PropertySheet* props);
    // Adds the properties the passes' device states take values from.
    void FindPropsAffectingStateBlocks(PropertySheet* props, dynamic_array<int>& names);
    void MainThreadCleanup();
    // Appends (retained) every pass whose name is exactly `name`.
    void FindNamedPasses(const char* name, std::vector<Pass*>& out) const;
    void InsertDefaultPass(Pass* pass);

    // The value id of a tag, or -1.
    int GetTag(int tag) const
    {
        std::map<int, int>::const_iterator it = m_Tags.find(tag);
        return it != m_Tags.end() ? it->second : -1;
    }

    std::vector<Pass*> m_Passes;
    int m_ValidPassCount = 0;
    std::map<int, int> m_Tags;
    uint32_t m_ChannelMask = 0;
    dynamic_array<int> m_PassProperties;
    int m_LOD = 0;
    int m_RenderPathMask = 0;
    bool m_HasForwardAddPass = false;
    bool m_SupportsFullForwardShadows = false;
    bool m_NeedsDefaultPass = false;
    bool m_CastsShadows = true;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    int m_Queue = -1;
};

// The first of the valid passes whose light mode is `type`, or -1.
int FindLightModePass(const SubShader& subShader, int type);
} // namespace Lumaform
