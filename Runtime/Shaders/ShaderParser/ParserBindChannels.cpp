/*
 * Records which channel feeds each vertex component and keeps two bit masks in step with that
 * table, one for bound components and one for channels read. Bind adds a single pair, optionally
 * after CheckChannelBinding accepts it, and MergeWith lays another set over this one.
 */
#include "Runtime/Shaders/ShaderParser/ParserBindChannels.h"

#include <string>

#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

namespace Lumaform
{
namespace
{
bool IsTexCoord(int component)
{
    return component >= kVertexCompTexCoord && component <= kVertexCompTexCoord7;
}

// Shifting by a negative count or by 32 and more is undefined, so such channels set no bit.
void SetSourceBit(uint32_t& mask, int channel)
{
    if (channel >= 0 && channel < 32)
        mask |= 1u << channel;
}
}

ParserBindChannels::ParserBindChannels()
{
    for (int32_t& channel : m_ChannelForComponent)
        channel = -1;
}

void ParserBindChannels::Bind(ShaderChannel channel, VertexComponent component, bool validate, ShaderErrors* errors)
{
    if (component < kVertexCompNone || component >= kVertexCompCount)
        return;
    if (validate && !CheckChannelBinding(channel, component, errors))
        return;
    if (component != kVertexCompNone)
    {
        // Binding channel 1 to component 3 stores 1 in slot 3, adds 8 to the target mask and,
        // below, 2 to the source mask.
        m_ChannelForComponent[component] = channel;
        m_TargetMask |= 1u << component;
    }
    SetSourceBit(m_SourceMask, channel);
}

void ParserBindChannels::MergeWith(const ParserBindChannels& other)
{
    for (int c = 0; c < kVertexCompCount; ++c)
    {
        const int channel = other.m_ChannelForComponent[c];
        // -1 marks an unbound component, so the binding already held here stays.
        if (channel == -1)
            continue;
        if (c != kVertexCompNone)
        {
            m_ChannelForComponent[c] = channel;
            m_TargetMask |= 1u << c;
        }
        SetSourceBit(m_SourceMask, channel);
    }
}

bool CheckChannelBinding(ShaderChannel channel, VertexComponent component, ShaderErrors* errors)
{
    // Generic attributes accept every channel, while the fixed components below take only matching
    // ones.
    if (component == kVertexCompNone || (component >= kVertexCompAttrib0 && component <= kVertexCompAttrib15))
        return true;
    if ((channel == kShaderChannelVertex && component == kVertexCompVertex) ||
        (channel == kShaderChannelNormal && component == kVertexCompNormal) ||
        (channel == kShaderChannelColor && component == kVertexCompColor))
        return true;
    if ((channel == kShaderChannelTexCoord0 || channel == kShaderChannelTexCoord1 || channel == kShaderChannelTangent) &&
        IsTexCoord(component))
        return true;
    if (errors)
        errors->AddShaderError("Invalid channel binding (" + std::to_string(int(channel)) + " to " +
                                   std::to_string(int(component)) + ")",
                               0, false, false);
    return false;
}
}
