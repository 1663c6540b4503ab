/*
 * Turns a vertex channel layout into a Metal vertex descriptor and keeps the result in one of two
 * ordered maps. A lookup packs the inputs that shape the descriptor into a byte string, returns
 * the stored entry on a match, and otherwise builds and stores one. The overload taking a channel
 * mask only lays out default channels and forwards to the full one, while immediate geometry has
 * its own fixed record and map. Both builders number buffers alike: vertex streams begin at 1 and
 * the constant dummy stream sits at 5. Returned references point into the maps and hold until
 * Clear.
 */
#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

namespace
{
void AppendWord(std::string& key, uint32_t value)
{
    // Most significant byte first, so byte order compares as the number does.
    for (int shift = 24; shift >= 0; shift -= 8)
        key.push_back(static_cast<char>((value >> shift) & 0xFF));
}

MTLVertexDescriptor* NewVertexDescriptor()
{
    // Created through the class the bundle answered; none without it.
    return MTLVertexDescriptorClass != nullptr ? new MTLVertexDescriptor : nullptr;
}

void SetAttribute(MTLVertexDescriptor* descriptor, int index, uint32_t format, uint32_t offset, uint32_t buffer)
{
    // With no descriptor the call does nothing, so the builders run unchanged when the Metal class
    // is absent. Attributes past the descriptor's limit are dropped silently.
    if (descriptor == nullptr || index >= MTLVertexDescriptor::kMaxAttributes)
        return;
    descriptor->attributes[index] = {MTLVertexFormat(format), offset, buffer};
}

void SetLayout(MTLVertexDescriptor* descriptor, uint32_t buffer, uint32_t stride, bool perVertex)
{
    if (descriptor == nullptr)
        return;
    // A constant layout feeds the same bytes to every vertex, and Metal wants a step rate of 0
    // with it.
    descriptor->layouts[buffer] = {stride, perVertex ? MTLVertexStepFunctionPerVertex : MTLVertexStepFunctionConstant,
                                   perVertex ? 1u : 0u};
}
} // namespace

uint32_t MetalVertexFormat(int channelFormat, int dimension)
{
    if (dimension < 1 || dimension > 4)
        return 0;
    // Rows are channel formats 0 to 3, columns the dimension minus 1: format 1 with dimension 3
    // gives Half3. Row 2 yields four normalized bytes whatever the dimension.
    static const uint32_t kFormats[4][4] = {
        {MTLVertexFormatFloat, MTLVertexFormatFloat2, MTLVertexFormatFloat3, MTLVertexFormatFloat4},
        {0, MTLVertexFormatHalf2, MTLVertexFormatHalf3, MTLVertexFormatHalf4},
        {MTLVertexFormatUChar4Normalized, MTLVertexFormatUChar4Normalized, MTLVertexFormatUChar4Normalized,
         MTLVertexFormatUChar4Normalized},
        {0, MTLVertexFormatUChar2, MTLVertexFormatUChar3, MTLVertexFormatUChar4},
    };
    if (channelFormat < 0 || channelFormat > 3)
        return 0;
    return kFormats[channelFormat][dimension - 1];
}

VertexDeclarationsMetal::VertexDeclarationsMetal()
{
    // Stream 4 becomes buffer 5 through the same stream + 1 step as real channels, so this value
    // and kDummyBuffer must change together.
    m_DummyChannel.stream = 4;
    m_DummyChannel.offset = 0;
    m_DummyChannel.format = kChannelFormatFloat;
    m_DummyChannel.dimension = 4;
}

VertexDeclarationsMetal::~VertexDeclarationsMetal()
{
    Clear();
}

// Releases the descriptor each entry owns before dropping the entries; references handed out
// earlier dangle afterwards.
void VertexDeclarationsMetal::Clear()
{
    for (auto* decls : {&m_Decls, &m_ImmediateDecls})
    {
        for (auto& entry : *decls)
            MTLRelease(entry.second.descriptor);
        decls->clear();
    }
}

const MetalVertexDecl& VertexDeclarationsMetal::GetVertexDecl(const ChannelAssigns& channels, const ChannelInfo* infos,
                                                              uint32_t packedStrides, const TexGenMasksMetal& texGen)
{
    // Each part has a fixed width, so keys need no separators. A new input that affects the
    // descriptor has to be appended here too, or two different layouts would share one entry.
    std::string key;
    AppendWord(key, packedStrides);
    AppendWord(key, channels.GetTargetMap());
    AppendWord(key, channels.GetSourceMap());
    for (int component = 0; component < kVertexCompCount; ++component)
        key.push_back(static_cast<char>(channels.GetSourceForTarget(VertexComponent(component))));
    for (int i = 0; i < kChannels; ++i)
        key.append({char(infos[i].stream), char(infos[i].offset), char(infos[i].format), char(infos[i].dimension)});
    AppendWord(key, texGen.position);
    AppendWord(key, texGen.normal);
    auto found = m_Decls.find(key);
    if (found != m_Decls.end())
        return found->second;

    auto bound = [&](int component) {
        return (channels.GetTargetMap() & (1u << component)) != 0;
    };
    // One bound component up to texture coordinate 7 with a real source channel is enough to
    // choose the classic path; generic attributes are then ignored.
    bool classic = false;
    for (int component = kVertexCompVertex; component <= kVertexCompTexCoord7; ++component)
    {
        const int source = channels.GetSourceForTarget(VertexComponent(component));
        if (bound(component) && source >= 0 && source < kChannels)
            classic = true;
    }

    MetalVertexDecl decl;
    decl.descriptor = NewVertexDescriptor();
    bool streamUsed[5] = {};
    const int first = classic ? kVertexCompVertex : kVertexCompAttrib0;
    const int last = classic ? kVertexCompTexCoord7 : kVertexCompAttrib15;
    int attribute = 0;
    for (int component = first; component <= last; ++component)
    {
        int source;
        // Texgen is tested before the binding: a unit in the position mask reads the vertex
        // channel even when its texture coordinate is unbound, and position wins if both masks
        // have the bit. Texture coordinate 2 tests bit value 4.
        if (classic && component >= kVertexCompTexCoord0)
        {
            const uint32_t unit = 1u << (component - kVertexCompTexCoord0);
            if (texGen.position & unit)
                source = kShaderChannelVertex;
            else if (texGen.normal & unit)
                source = kShaderChannelNormal;
            else if (bound(component))
                source = channels.GetSourceForTarget(VertexComponent(component));
            else
                continue;
        }
        else
        {
            if (!bound(component))
                continue;
            source = channels.GetSourceForTarget(VertexComponent(component));
        }
        const ChannelInfo* info = source >= 0 && source < kChannels ? &infos[source] : nullptr;
        // A bound component without usable data still gets its attribute, fed from the dummy
        // stream.
        if (info == nullptr || info->dimension == 0)
        {
            info = &m_DummyChannel;
            decl.needsDummy = true;
        }
        // Classic attributes are numbered without gaps: if only the vertex and texture coordinate
        // 1 are in use, they take 0 and 1. Generic ones keep their own number, so attribute 3
        // stays 3.
        const int index = classic ? attribute++ : component - kVertexCompAttrib0;
        SetAttribute(decl.descriptor, index, MetalVertexFormat(info->format, info->dimension), info->offset,
                     info->stream + 1u);
        streamUsed[std::min<int>(info->stream, 4)] = true;
    }
    for (uint32_t stream = 0; stream < kMaxVertexStreams; ++stream)
    {
        // With packedStrides 0x100C, stream 0 has stride 12 and stream 1 has 16, which become the
        // layouts of buffers 1 and 2.
        const uint32_t stride = (packedStrides >> (8 * stream)) & 0xFF;
        if (streamUsed[stream] && stride != 0)
            SetLayout(decl.descriptor, stream + 1, stride, true);
    }
    if (decl.needsDummy)
        SetLayout(decl.descriptor, kDummyBuffer, 16, false);
    // Map nodes do not move, so this reference survives later insertions.
    return m_Decls.emplace(key, decl).first->second;
}

const MetalVertexDecl& VertexDeclarationsMetal::GetVertexDecl(const ChannelAssigns& channels, uint32_t channelMask,
                                                              const TexGenMasksMetal& texGen)
{
    // Channels left zeroed have dimension 0, which the full overload treats as absent.
    ChannelInfo infos[kChannels] = {};
    int offset = 0;
    for (int channel = 0; channel < kChannels; ++channel)
    {
        if (!(channelMask & (1u << channel)))
            continue;
        infos[channel].stream = 0;
        infos[channel].offset = static_cast<uint8_t>(offset);
        infos[channel].format = static_cast<uint8_t>(VBO::GetDefaultChannelFormat(channel));
        infos[channel].dimension = static_cast<uint8_t>(VBO::GetDefaultChannelDimension(channel));
        // Channels are packed in index order: if the first took 12 bytes and the next present one
        // 4, the second would start at 12 and the stride be 16.
        offset += VBO::GetDefaultChannelByteSize(channel);
    }
    return GetVertexDecl(channels, infos, static_cast<uint32_t>(offset) & 0xFF, texGen);
}

const MetalVertexDecl& VertexDeclarationsMetal::GetImmediateVertexDecl(int texCoordCount, uint32_t channelMask,
                                                                       const TexGenMasksMetal& texGen)
{
    std::string key;
    AppendWord(key, static_cast<uint32_t>(texCoordCount) ^ 0x80000000u); // signed order
    AppendWord(key, channelMask);
    AppendWord(key, texGen.position);
    AppendWord(key, texGen.normal);
    auto found = m_ImmediateDecls.find(key);
    if (found != m_ImmediateDecls.end())
        return found->second;

    MetalVertexDecl decl;
    decl.descriptor = NewVertexDescriptor();
    int index = 0;
    if (channelMask & 1)
        SetAttribute(decl.descriptor, index++, MTLVertexFormatFloat3, 0, 1);
    if (channelMask & 2)
        SetAttribute(decl.descriptor, index++, MTLVertexFormatFloat3, 12, 1);
    if (channelMask & 4)
        SetAttribute(decl.descriptor, index++, MTLVertexFormatUChar4Normalized, 24, 1);
    // A positive count emits that many units unconditionally. Otherwise two units are considered,
    // and each needs texgen or its mask bit, 3 or 4.
    const int units = texCoordCount <= 0 ? 2 : texCoordCount;
    for (int unit = 0; unit < units; ++unit)
    {
        const uint32_t bit = 1u << unit;
        const bool position = (texGen.position & bit) != 0, normal = (texGen.normal & bit) != 0;
        if (texCoordCount <= 0 && !position && !normal && !(channelMask & (1u << (3 + unit))))
            continue;
        // Texture coordinates start at byte 28 and take 12 bytes each, so unit 3 begins at 64 and
        // ends at 76, exactly kImmediateStride.
        SetAttribute(decl.descriptor, index++, MTLVertexFormatFloat3, position ? 0u : normal ? 12u : 28u + 12u * unit, 1);
    }
    SetLayout(decl.descriptor, 1, kImmediateStride, true);
    if (channelMask & (1u << 5))
    {
        SetAttribute(decl.descriptor, index++, MTLVertexFormatFloat4, 0, kDummyBuffer);
        SetLayout(decl.descriptor, kDummyBuffer, 16, false);
        decl.needsDummy = true;
    }
    return m_ImmediateDecls.emplace(key, decl).first->second;
}
