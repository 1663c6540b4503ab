/*
 * Records which mesh channel feeds each vertex component, as a channel table with bit masks of the
 * targets and sources. Bindings arrive singly through Bind or all at once through
 * FromParsedChannels. A cached flag tells whether the bound components use their natural channels,
 * and is recomputed from the table after an unbind or a bulk load.
 */
#include "Runtime/GfxDevice/ChannelAssigns.h"

#include <cstring>

#include "Runtime/Shaders/ShaderParser/ParserBindChannels.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Indexed by shader channel. The last one, TANGENT, travels in the third texture coordinate.
const VertexComponent kNaturalComponent[kShaderChannelCount] = {
    kVertexCompVertex, kVertexCompNormal, kVertexCompColor, kVertexCompTexCoord0, kVertexCompTexCoord1, kVertexCompTexCoord2,
};

const char* const kShaderChannelNames[kShaderChannelCount] = {
    "VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT",
};

bool IsValidChannel(int channel) { return channel >= 0 && channel < kShaderChannelCount; }
bool IsValidComponent(int component) { return component >= 0 && component < kVertexCompCount; }
}

ChannelAssigns::ChannelAssigns() : m_TargetMap(0), m_SourceMap(0), m_DirectlyWired(true)
{
    // Filling bytes works because the elements are int8_t and the none value is -1, all bits set.
    std::memset(m_Channels, kShaderChannelNone, sizeof(m_Channels));
}

void ChannelAssigns::Bind(ShaderChannel source, VertexComponent target)
{
    AssertMsg(IsValidChannel(source) && IsValidComponent(target), "Cannot bind shader channel %d to vertex component %d", int(source), int(target));
    if (!IsValidChannel(source) || !IsValidComponent(target))
        return;
    if (target != kVertexCompNone)
    {
        m_Channels[target] = int8_t(source);
        m_TargetMap |= 1u << target;
    }
    m_SourceMap |= 1u << source;
    // The flag can only fall here: one binding to another component settles it, and later natural
    // ones do not raise it again.
    if (m_DirectlyWired)
        m_DirectlyWired = target == kNaturalComponent[source];
}

void ChannelAssigns::Unbind(VertexComponent target)
{
    AssertMsg(IsValidComponent(target), "Cannot unbind vertex component %d", int(target));
    if (!IsValidComponent(target))
        return;
    m_TargetMap &= ~(1u << target);
    // Must come before the recalculation, which reads this table and would still count the old
    // binding. The source mask is left as it was.
    m_Channels[target] = kShaderChannelNone;
    RecalculateIsDirectlyWired();
}

void ChannelAssigns::RecalculateIsDirectlyWired()
{
    m_DirectlyWired = true;
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        const int channel = m_Channels[component];
        if (channel != kShaderChannelNone && kNaturalComponent[channel] != component)
        {
            m_DirectlyWired = false;
            return;
        }
    }
}

ShaderChannel GetShaderChannelFromName(const char* name)
{
    if (name == nullptr)
        return kShaderChannelNone;
    char upper[16];
    size_t length = std::strlen(name);
    // Up to 15 characters fit with the terminator, which the loop below copies too. "texcoord1"
    // becomes "TEXCOORD1" and gives channel 4.
    if (length >= sizeof(upper))
        return kShaderChannelNone; // longer than any channel name
    for (size_t i = 0; i <= length; ++i)
        upper[i] = (name[i] >= 'a' && name[i] <= 'z') ? char(name[i] - 'a' + 'A') : name[i];
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (std::strcmp(upper, kShaderChannelNames[channel]) == 0)
            return ShaderChannel(channel);
    return kShaderChannelNone;
}

void ChannelAssigns::FromParsedChannels(const Lumaform::ParserBindChannels& parsed)
{
    m_TargetMap = parsed.m_TargetMask;
    m_SourceMap = parsed.m_SourceMask & ((1u << kShaderChannelCount) - 1);
    for (int component = 0; component < kVertexCompCount; ++component)
    {
        const int channel = parsed.m_ChannelForComponent[component];
        if (IsValidChannel(channel))
            m_Channels[component] = int8_t(channel);
        else
        {
            m_Channels[component] = kShaderChannelNone;
            // Drops the target bit as well, so the mask does not claim a component without a
            // channel.
            m_TargetMap &= ~(1u << component);
        }
    }
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for a full mask.
    m_TargetMap &= kVertexCompCount >= 32 ? ~0u : (1u << kVertexCompCount) - 1;
    RecalculateIsDirectlyWired();
}
