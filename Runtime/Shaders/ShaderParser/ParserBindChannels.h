// Which shader input channel each vertex component of a pass or sub-program is bound to.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderErrors;

namespace Lumaform
{
struct ParserBindChannels
{
    int32_t m_ChannelForComponent[kVertexCompCount];
    uint32_t m_TargetMask = 0;
    uint32_t m_SourceMask = 0;

    ParserBindChannels();
    // With validate, a pair CheckChannelBinding rejects changes nothing.
    void Bind(ShaderChannel channel, VertexComponent component, bool validate, ShaderErrors* errors);
    // Adds and overrides bindings; never removes one.
    void MergeWith(const ParserBindChannels& other);
};

// False (with "Invalid channel binding (%d to %d)" at line 0 added to errors) for a pair the device
// cannot feed.
bool CheckChannelBinding(ShaderChannel channel, VertexComponent component, ShaderErrors* errors);
}
