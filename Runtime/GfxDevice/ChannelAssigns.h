#pragma once
// Which mesh data channel feeds which vertex input of a shader for a draw. Passes build one from
// their bind statements or their program's attributes; vertex buffers set up their streams from it.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Lumaform { struct ParserBindChannels; }

class ChannelAssigns
{
public:
    ChannelAssigns();

    // target 0 binds no component but still records the source channel.
    void Bind(ShaderChannel source, VertexComponent target);
    void Unbind(VertexComponent target);
    void RecalculateIsDirectlyWired();
    // Takes a pass's or sub-program's "Bind" statements; a component bound to no valid channel is
    // left unbound.
    void FromParsedChannels(const Lumaform::ParserBindChannels& parsed);

    uint32_t GetTargetMap() const { return m_TargetMap; }
    uint32_t GetSourceMap() const { return m_SourceMap; }
    ShaderChannel GetSourceForTarget(VertexComponent target) const { return ShaderChannel(m_Channels[target]); }
    // Every bound component takes exactly its channel's natural component.
    bool IsDirectlyWired() const { return m_DirectlyWired; }
    bool IsEmpty() const { return m_TargetMap == 0; }

private:
    uint32_t m_TargetMap;
    uint32_t m_SourceMap;
    int8_t m_Channels[kVertexCompCount];
    bool m_DirectlyWired;
};

// The channel of a "Bind" name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"),
// any case; -1 for anything else.
ShaderChannel GetShaderChannelFromName(const char* name);
