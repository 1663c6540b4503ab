#pragma once
// One alternative implementation of a shader: its passes, tags, level of detail, render-path bits
// and queue. The record and its operations come with the shader language (issue 41); the internal
// shader reads the fields below and calls the operations.

#include <map>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

namespace Lumaform
{
class Pass;
class PropertySheet;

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
    ~SubShader();
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // A copy sharing the passes.
    static SubShader* CreateFromSubShader(const SubShader& other);
    // Classifies the passes and derives the render-path bits, shadow passes and queue.
    void PostLoad();
    bool IsSubShaderSupported(PropertySheet* props);
    void CollectChannels(PropertySheet* props);
    // Adds the properties the passes' render states take values from.
    void FindPropsAffectingStateBlocks(PropertySheet* props, dynamic_array<int>& names);
    void MainThreadCleanup();

    // The value id of a tag, or -1.
    int GetTag(int tag) const
    {
        std::map<int, int>::const_iterator it = m_Tags.find(tag);
        return it != m_Tags.end() ? it->second : -1;
    }

    std::vector<Pass*> m_Passes;
    std::map<int, int> m_Tags;
    int m_LOD = 0;
    int m_RenderPathBits = 0;
    int m_Queue = -1;
    int m_ShadowCasterPass = -1;
    int m_ShadowCollectorPass = -1;
    bool m_CastsShadows = true;
};
} // namespace Lumaform
