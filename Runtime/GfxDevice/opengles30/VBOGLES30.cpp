/*
 * Draws geometry from pooled GL buffers in two ways: meshes that keep their streams and indices,
 * with CPU copies to rebuild from, and short-lived chunks lent to a caller, filled, released and
 * drawn. Both describe their channels as ChannelSlots, which FillFromChannels turns into attribute
 * settings for SetupDefaultVertexArrayStateGLES30. Each draw then records itself on its buffers,
 * and later writes ask BufferUpdateCausesStallGLES30 whether to switch to another buffer. The set
 * of enabled attributes is shared by all draws, and the element buffer is left unbound after each
 * draw, which client-memory indices rely on.
 */
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/BufferOffsetGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/QuadIndicesGLES.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>

namespace
{
// One bit per attribute that SetupDefaultVertexArrayStateGLES30 last left enabled. Code that
// enables or disables arrays by other means makes it stale until InvalidateVertexInputCacheGLES30
// runs.
uint32_t s_EnabledArrays = 0;

// Attribute i serves vertex component kAttributeComponents[i].
const int kVertexCompTargetsGLES3[kMaxVertexAttributesGLES30] = {
    kVertexCompVertex, kVertexCompColor, kVertexCompNormal, 5, 6, 7, 8, 9, 10, 11, 12};
// Indexed by channel format. The order matters beyond the lookup: indices above 1 are the byte
// types, which get normalized.
const GLenum kVertexTypeGLES3[] = {GL_FLOAT, GL_HALF_FLOAT, GL_UNSIGNED_BYTE, GL_BYTE};
// Indexed by GfxPrimitiveType. ES has no quad primitive, so the third entry is GL_TRIANGLES, and
// DrawVBO expands quad indices before drawing.
const GLenum kTopologyGLES3[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, GL_LINE_STRIP, GL_POINTS};

// Unsynchronized mapping means GL does not wait for draws still reading the buffer, so the caller
// must first make sure none are. Invalidation drops the old contents, so whatever will be drawn
// has to be written again.
const unsigned kMapWriteDiscard = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT;
// With explicit flushing, only ranges passed to FlushMappedRange are sure to reach the buffer,
// which lets a chunk flush just the part that was filled.
const unsigned kMapWriteDiscardFlush = kMapWriteDiscard | GL_MAP_FLUSH_EXPLICIT_BIT;

// Rounds up to a multiple of 64: 0 stays 0, 1 becomes 64 and 100 becomes 128.
uint32_t RoundUp64(uint32_t bytes) { return (bytes + 63u) & ~63u; }

int PrimitiveCount(GfxPrimitiveType topology, uint32_t count)
{
    const int n = int(count);
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStripDeprecated: return n - 2;
    // Each whole quad counts as two triangles and leftover indices are dropped: 10 indices give 2
    // quads, so 4.
    case kPrimitiveQuads: return n / 4 * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return n - 1;
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// Where each channel of a draw comes from.
struct ChannelSlots
{
    // A byte offset when the matching buffer name is nonzero, otherwise an address in client
    // memory.
    const void* pointer[kShaderChannelCount] = {};
    unsigned buffer[kShaderChannelCount] = {};
    uint8_t format[kShaderChannelCount] = {};
    uint8_t components[kShaderChannelCount] = {};
    uint16_t stride[kShaderChannelCount] = {};
    uint32_t available = 0;
};

// For each attribute, finds the component it serves, then the source channel assigned to that
// component. An attribute stays off when the shader does not want it or the draw lacks the
// channel. Bits are only ever added to info, so it has to arrive empty.
void FillFromChannels(VertexArrayInfoGLES30& info, const ChannelAssigns& channels, const ChannelSlots& slots)
{
    const uint32_t wanted = channels.GetTargetMap();
    for (int a = 0; a < kMaxVertexAttributesGLES30; ++a)
    {
        const int component = kVertexCompTargetsGLES3[a];
        if (!(wanted & (1u << component)))
            continue;
        const int ch = channels.GetSourceForTarget(VertexComponent(component));
        if (ch < 0 || ch >= kShaderChannelCount || !(slots.available & (1u << ch)))
            continue;
        info.enabledArrays |= 1u << a;
        info.buffers[a] = slots.buffer[ch];
        info.pointers[a] = slots.pointer[ch];
        info.formats[a] = slots.format[ch];
        info.components[a] = slots.components[ch];
        info.strides[a] = slots.stride[ch];
    }
    // Generated texture coordinates read the position or normal channel of the draw.
    GfxDevice& device = GetRealGfxDevice();
    const int units = std::min(gGraphicsCaps.maxTexUnits, 8);
    const int sourceChannel[2] = {kShaderChannelVertex, kShaderChannelNormal};
    const bool wants[2] = {device.IsPositionRequiredForTexGen(), device.IsNormalRequiredForTexGen()};
    // Positions go first and normals second, so a unit that needs both ends up with the normal.
    // Either one replaces a texture coordinate set by the loop above.
    for (int pass = 0; pass < 2; ++pass)
    {
        const int ch = sourceChannel[pass];
        if (!wants[pass] || !(slots.available & (1u << ch)))
            continue;
        for (int unit = 0; unit < units; ++unit)
        {
            const bool needs = pass == 0 ? device.IsPositionRequiredForTexGen(unit) : device.IsNormalRequiredForTexGen(unit);
            if (!needs)
                continue;
            // Attributes 0 to 2 are position, colour and normal, so texture unit 2 lands on
            // attribute 5, and the cap of 8 units ends at attribute 10.
            const int a = 3 + unit;
            info.enabledArrays |= 1u << a;
            info.buffers[a] = slots.buffer[ch];
            info.pointers[a] = slots.pointer[ch];
            info.formats[a] = slots.format[ch];
            info.components[a] = slots.components[ch];
            info.strides[a] = slots.stride[ch];
        }
    }
}

void BeforeDraw(const ChannelAssigns& channels, GfxPrimitiveType topology)
{
    // True only when the colour component is fed by the colour channel itself; colour taken from
    // another channel counts as none.
    VBOContainsColorGLES30(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor);
    if (g_DeviceStateGLES)
        gles::SetDrawCallTopology(*g_DeviceStateGLES, topology);
    GetRealGfxDevice().BeforeDrawCall(false);
}
} // namespace

// Applies only the difference from the previous draw's enables, but sets the pointer of every
// enabled attribute again. With attributes 0 and 1 on before and 0 and 2 on now, 0 gets a new
// pointer, 1 is disabled and 2 is enabled.
void SetupDefaultVertexArrayStateGLES30(const VertexArrayInfoGLES30& info)
{
    GLuint bound = 0;
    // Puts GL in step with the local variable bound, so the comparison in the loop can skip
    // repeated binds.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    // Only attributes enabled now or before need a call: visit their bits in ascending order.
    uint32_t touched = (info.enabledArrays | s_EnabledArrays) & ((1u << kMaxVertexAttributesGLES30) - 1);
    while (touched != 0)
    {
        const int a = __builtin_ctz(touched);
        // Clears the lowest set bit, the one just taken.
        touched &= touched - 1;
        const uint32_t bit = 1u << a;
        if (info.enabledArrays & bit)
        {
            if (!(s_EnabledArrays & bit))
                GLES_CHK(glEnableVertexAttribArray(GLuint(a)));
            // glVertexAttribPointer captures the buffer bound at that moment, so the bind has to
            // come before it.
            if (info.buffers[a] != bound)
            {
                GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, info.buffers[a]));
                bound = info.buffers[a];
            }
            const uint8_t format = info.formats[a] < 4 ? info.formats[a] : 0;
            // Byte formats are scaled to 0..1 or -1..1, except in attribute 0, where positions
            // keep their raw values.
            const GLboolean normalized = format > 1 && a != 0 ? GL_TRUE : GL_FALSE;
            GLES_CHK(glVertexAttribPointer(GLuint(a), info.components[a], kVertexTypeGLES3[format], normalized,
                                           info.strides[a], info.pointers[a]));
        }
        else if (s_EnabledArrays & bit)
        {
            GLES_CHK(glDisableVertexAttribArray(GLuint(a)));
        }
    }
    s_EnabledArrays = info.enabledArrays;
}

// Disables the arrays in GL as well as clearing the cached mask, so that the two agree again. The
// calls act on whichever vertex array object is bound, so the default one should be bound here.
void InvalidateVertexInputCacheGLES30()
{
    s_EnabledArrays = 0;
    const int count = std::min(gGraphicsCaps.gles.maxAttributes, 32);
    for (int a = 0; a < count; ++a)
        GLES_CHK(glDisableVertexAttribArray(GLuint(a)));
}

// ---------------------------------------------------------------------------------------------
// GLES3VBO

GLES3VBO::~GLES3VBO()
{
    Cleanup();
}

int GLES3VBO::StreamUsage(unsigned stream) const
{
    return m_StreamModes[stream] == kStreamDynamic ? DataBufferGLES30::kBufferDynamicVertex
                                                   : DataBufferGLES30::kBufferStaticVertex;
}

// Empties all the buffer slots of each stream and frees the CPU copy. The current slot index is
// kept, and UpdateVertexData fills that slot next.
void GLES3VBO::ReleaseStreams()
{
    for (Stream& s : m_StreamData)
    {
        for (DataBufferGLES30*& buffer : s.buffers)
        {
            if (buffer != nullptr)
                buffer->Release();
            buffer = nullptr;
        }
        QUARN_FREE(kMemVertexData, s.shadow);
        s.shadow = nullptr;
    }
}

void GLES3VBO::Cleanup()
{
    // The cached input holds GL buffer names that are about to be given up.
    m_InputValid = false;
    if (m_IndexBuffer != nullptr)
        m_IndexBuffer->Release();
    m_IndexBuffer = nullptr;
    ReleaseStreams();
}

// Replaces the whole vertex content: every old buffer and CPU copy goes first, then each stream
// with channels gets a new pair. A stream without channels keeps null pointers, which the draw and
// map code check for.
void GLES3VBO::UpdateVertexData(const VertexBufferData& data)
{
    m_InputValid = false;
    ReleaseStreams();
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& info = data.streams[s];
        Stream& stream = m_StreamData[s];
        stream.channelMask = info.channelMask;
        stream.stride = info.stride;
        if (info.channelMask == 0)
            continue;
        const size_t size = size_t(data.vertexCount) * info.stride;
        DataBufferGLES30* buffer = pool.AcquireBuffer(size, StreamUsage(s));
        stream.buffers[stream.current] = buffer;
        // Each stream is one contiguous block inside the source data. Without source data the CPU
        // copy is zeroed instead.
        const uint8_t* source = data.buffer ? data.buffer + info.offset : nullptr;
        buffer->RecreateWithData(size, source);
        // Recreate uploads from this copy, and MapVertexStream lends it out when GL mapping is
        // off. At least one byte is allocated even for an empty stream.
        stream.shadow = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemVertexData, std::max<size_t>(size, 1), 16));
        if (source != nullptr)
            std::memcpy(stream.shadow, source, size);
        else
            std::memset(stream.shadow, 0, size);
    }
    m_VertexCount = data.vertexCount;
    std::memcpy(m_Channels, data.channels, sizeof(m_Channels));
    std::memcpy(m_Streams, data.streams, sizeof(m_Streams));
}

// Stores 16-bit indices in a GL buffer and in m_Indices, which DrawVBO uses for bounds and quads
// and Recreate for rebuilding. The cached vertex input stays valid because it holds nothing about
// indices.
void GLES3VBO::UpdateIndexData(const IndexBufferData& data)
{
    const size_t bytes = data.indices ? size_t(data.count) * 2 : 0;
    const int usage = m_IndicesDynamic ? DataBufferGLES30::kBufferDynamicIndex : DataBufferGLES30::kBufferStaticIndex;
    // A buffer the GPU may still be reading is swapped for another rather than overwritten.
    if (m_IndexBuffer != nullptr && BufferUpdateCausesStallGLES30(m_IndexBuffer))
    {
        m_IndexBuffer->Release();
        m_IndexBuffer = nullptr;
    }
    if (m_IndexBuffer == nullptr)
        m_IndexBuffer = GetBufferManagerGLES30().AcquireBuffer(bytes, usage);
    m_IndexBuffer->RecreateWithData(bytes, data.indices);
    // With null indices the range is empty, which clears the copy.
    m_Indices.assign(data.indices, data.indices ? data.indices + data.count : data.indices);
}

void GLES3VBO::ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const
{
    ChannelSlots slots;
    for (const Stream& s : m_StreamData)
        slots.available |= s.channelMask;
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
    {
        const ChannelInfo& c = m_Channels[ch];
        if (!(slots.available & (1u << ch)) || c.stream >= kMaxVertexStreams)
            continue;
        const Stream& s = m_StreamData[c.stream];
        const DataBufferGLES30* buffer = s.buffers[s.current];
        // With a buffer bound, GL reads the pointer argument as a byte offset into it.
        slots.pointer[ch] = reinterpret_cast<const void*>(uintptr_t(c.offset));
        slots.buffer[ch] = buffer ? buffer->GetBuffer() : 0;
        slots.format[ch] = c.format;
        // A colour is four bytes, so it counts as 4 components whatever its dimension says.
        slots.components[ch] = c.format == kChannelFormatColor ? 4 : c.dimension;
        slots.stride[ch] = uint16_t(s.stride);
    }
    FillFromChannels(info, channels, slots);
}

bool GLES3VBO::InputKey::operator==(const InputKey& other) const
{
    // Compares the arrays rather than the whole struct, so padding bytes cannot cause a false
    // mismatch.
    return targetMap == other.targetMap && std::memcmp(sources, other.sources, sizeof(sources)) == 0 &&
           std::memcmp(buffers, other.buffers, sizeof(buffers)) == 0;
}

// Returns the attribute setup for these channels, recomputing it only when the wanted components,
// their sources or the current buffers differ from last time. The reference points at a member
// that the next call may overwrite.
const VertexArrayInfoGLES30& GLES3VBO::VertexInputFor(const ChannelAssigns& channels)
{
    InputKey key;
    key.targetMap = channels.GetTargetMap();
    for (int component = 0; component <= kVertexCompTexCoord7; ++component)
        key.sources[component] = int8_t(channels.GetSourceForTarget(VertexComponent(component)));
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        const DataBufferGLES30* buffer = m_StreamData[s].buffers[m_StreamData[s].current];
        // Having buffer names in the key means that a stream moving to another slot is noticed
        // without anyone resetting m_InputValid.
        key.buffers[s] = buffer ? buffer->GetBuffer() : 0;
    }
    GfxDevice& device = GetRealGfxDevice();
    // Texture generation depends on device state that the key does not cover, so such a setup is
    // neither reused nor marked valid.
    const bool texGen = device.IsPositionRequiredForTexGen() || device.IsNormalRequiredForTexGen();
    if (m_InputValid && !texGen && key == m_InputKey)
        return m_Input;
    m_Input = VertexArrayInfoGLES30();
    ComputeVertexInputState(m_Input, channels);
    m_InputKey = key;
    m_InputValid = !texGen;
    return m_Input;
}

void GLES3VBO::Draw(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, GfxPrimitiveType topology,
                    uint32_t indexCount, size_t firstIndexByte, uint32_t vertexCount)
{
    BeforeDraw(channels, topology);
    SetupDefaultVertexArrayStateGLES30(VertexInputFor(channels));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer ? indexBuffer->GetBuffer() : 0));
    // The ticks enclose just the GL call, so the draw time is CPU time spent submitting, not GPU
    // time.
    const ProfileTimeFormat start = GetProfileTicks();
    GLES_CHK(glDrawElements(kTopologyGLES3[unsigned(topology) < 6 ? topology : 0], GLsizei(indexCount),
                            GL_UNSIGNED_SHORT, reinterpret_cast<const void*>(firstIndexByte)));
    const ProfileTimeFormat end = GetProfileTicks();
    // DrawChunk may pass indices from client memory, which GL would take for a buffer offset if an
    // element buffer were still bound.
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    stats.DrawTime() += int64_t(end - start);
    stats.AddDrawCall(PrimitiveCount(topology, indexCount), int(vertexCount));
    // Recorded on the current buffer of every stream, used by the shader or not, so that later
    // updates can tell whether the GPU may still be reading it.
    for (Stream& s : m_StreamData)
    {
        if (s.buffers[s.current] != nullptr)
            s.buffers[s.current]->RecordRender();
    }
    if (indexBuffer != nullptr)
        indexBuffer->RecordRender();
}

void GLES3VBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    // Indices past the copy draw nothing.
    if (size_t(firstIndexByte) + size_t(indexCount) * 2 > m_Indices.size() * 2)
        return;
    if (topology != kPrimitiveQuads)
    {
        Draw(m_IndexBuffer, channels, topology, indexCount, firstIndexByte, vertexCount);
        return;
    }
    // Expands into a temporary buffer, 6 triangle indices for each 4 quad indices: 10 indices give
    // 2 quads and 12 indices, and the last 2 are dropped. The source comes from m_Indices, so
    // firstIndexByte is halved to an element position.
    const uint32_t quads = indexCount / 4;
    std::vector<uint16_t> expanded(size_t(quads) * 6, 0);
    const size_t bytes = expanded.size() * 2;
    FillIndexBufferForQuads(expanded.data(), bytes, m_Indices.data() + firstIndexByte / 2, quads);
    DataBufferGLES30* buffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferDynamicIndex);
    buffer->RecreateWithData(bytes, expanded.data());
    Draw(buffer, channels, kPrimitiveTriangles, quads * 6, 0, vertexCount);
    buffer->Release();
}

// Draws the mesh's own vertices with the caller's indices, copied to a temporary buffer; the
// stored indices are untouched. The vertex range serves only the statistics.
void GLES3VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                 uint32_t)
{
    const size_t bytes = size_t(indexCount) * 2;
    DataBufferGLES30* buffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferDynamicIndex);
    buffer->RecreateWithData(bytes, indices);
    Draw(buffer, channels, topology, indexCount, 0, vertexRangeEnd - vertexRangeBegin);
    buffer->Release();
}

// Builds new GL buffers from the CPU copies, for when the old GL objects can no longer be used.
// The old ones are disowned and deleted instead of going through Release, the usual way back to
// the pool.
void GLES3VBO::Recreate()
{
    m_InputValid = false;
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    if (m_IndexBuffer != nullptr)
    {
        m_IndexBuffer->Disown();
        delete m_IndexBuffer;
        const size_t bytes = m_Indices.size() * 2;
        m_IndexBuffer = pool.AcquireBuffer(bytes, m_IndicesDynamic ? DataBufferGLES30::kBufferDynamicIndex
                                                                   : DataBufferGLES30::kBufferStaticIndex);
        m_IndexBuffer->RecreateWithData(bytes, m_Indices.empty() ? nullptr : m_Indices.data());
    }
    for (unsigned s = 0; s < kMaxVertexStreams; ++s)
    {
        Stream& stream = m_StreamData[s];
        for (DataBufferGLES30*& buffer : stream.buffers)
        {
            if (buffer != nullptr)
            {
                buffer->Disown();
                delete buffer;
                buffer = nullptr;
            }
        }
        // Only slot 0 is refilled; the others stay null until MapVertexStream or
        // GetSkinningTargetVBO needs them. A stream that was a skinning target returns to its
        // ordinary usage with the contents of the CPU copy, until the next skinning call.
        stream.current = 0;
        const size_t size = size_t(m_VertexCount) * stream.stride;
        if (size > 0 && stream.channelMask != 0)
        {
            stream.buffers[0] = pool.AcquireBuffer(size, StreamUsage(s));
            stream.buffers[0]->RecreateWithData(size, stream.shadow);
        }
    }
}

// Lends memory for rewriting a whole stream, to be ended with UnmapVertexStream. If the GPU may
// still read the current buffer, the stream moves on through its three slots, for example from 2
// to 0.
bool GLES3VBO::MapVertexStream(VertexStreamData& out, unsigned s)
{
    if (s >= kMaxVertexStreams)
        return false;
    Stream& stream = m_StreamData[s];
    const size_t size = size_t(m_VertexCount) * stream.stride;
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    DataBufferGLES30* current = stream.buffers[stream.current];
    if (current != nullptr && BufferUpdateCausesStallGLES30(current))
    {
        stream.current = (stream.current + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        // A slot the GPU may still read goes back to the pool instead of being written under it.
        if (next != nullptr && BufferUpdateCausesStallGLES30(next))
        {
            next->Release();
            next = nullptr;
        }
        if (next == nullptr)
            next = pool.AcquireBuffer(size, StreamUsage(s));
    }
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    uint8_t* pointer = stream.shadow;
    // Mapping hands out the GL buffer, whose old contents are discarded, so every vertex must be
    // written. Otherwise the caller gets the CPU copy, which is uploaded on unmap.
    if (gGraphicsCaps.gles.mapDynamicVertexStreams)
    {
        if (buffer == nullptr)
            return false;
        pointer = static_cast<uint8_t*>(buffer->Map(0, size, kMapWriteDiscard));
        if (pointer == nullptr)
            return false;
    }
    out.buffer = pointer;
    out.channelMask = stream.channelMask;
    out.stride = int(stream.stride);
    out.vertexCount = m_VertexCount;
    m_IsStreamMapped[s] = true;
    return true;
}

// Must see the same mapping capability and current slot as the map call, since both decide how the
// write is finished. Without mapping, the whole stream is uploaded again.
void GLES3VBO::UnmapVertexStream(unsigned s)
{
    if (s >= kMaxVertexStreams)
        return;
    Stream& stream = m_StreamData[s];
    DataBufferGLES30* buffer = stream.buffers[stream.current];
    if (buffer != nullptr)
    {
        if (gGraphicsCaps.gles.mapDynamicVertexStreams)
            buffer->Unmap();
        else
            buffer->RecreateWithData(size_t(m_VertexCount) * stream.stride, stream.shadow);
    }
    m_IsStreamMapped[s] = false;
}

// Counts the index buffer and all the stream slots, not only the current ones. The CPU copies are
// left out.
int GLES3VBO::GetRuntimeMemorySize() const
{
    size_t total = m_IndexBuffer ? m_IndexBuffer->GetSize() : 0;
    for (const Stream& s : m_StreamData)
    {
        for (const DataBufferGLES30* buffer : s.buffers)
            total += buffer ? buffer->GetSize() : 0;
    }
    return int(total);
}

// Returns the GL name of a stream 0 buffer for transform feedback to write into. The first call
// swaps the ordinary vertex buffer for one with feedback usage, and a later call moves to the next
// slot if the GPU may still read the current one. Later draws follow on their own, because they
// use the current slot.
unsigned GLES3VBO::GetSkinningTargetVBO()
{
    Stream& stream = m_StreamData[0];
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    const size_t size = size_t(stream.stride) * size_t(m_VertexCount);
    DataBufferGLES30*& current = stream.buffers[stream.current];
    if (current == nullptr || current->GetUsage() != DataBufferGLES30::kBufferTransformFeedback)
    {
        if (current != nullptr)
            current->Release();
        current = pool.AcquireBuffer(size, DataBufferGLES30::kBufferTransformFeedback);
        // Transform feedback writes into existing storage and nothing is uploaded here, so the
        // space must be allocated beforehand.
        current->EnsureStorage(size);
    }
    if (BufferUpdateCausesStallGLES30(stream.buffers[stream.current]))
    {
        stream.current = (stream.current + 1) % 3;
        DataBufferGLES30*& next = stream.buffers[stream.current];
        if (next != nullptr && next->GetUsage() != DataBufferGLES30::kBufferTransformFeedback)
        {
            next->Release();
            next = nullptr;
        }
        if (next == nullptr)
        {
            next = pool.AcquireBuffer(size, DataBufferGLES30::kBufferTransformFeedback);
            next->EnsureStorage(size);
        }
    }
    // Looked up again because the reference named current still points at the slot that was in use
    // before any move.
    DataBufferGLES30* target = stream.buffers[stream.current];
    // The GPU does the writing, so the update has to be recorded by hand.
    target->RecordUpdate();
    return target->GetBuffer();
}

// ---------------------------------------------------------------------------------------------
// DynamicGLES3VBO

DynamicGLES3VBO::~DynamicGLES3VBO()
{
    // Recreate only releases things in this class, so it also serves as the full teardown.
    Recreate();
}

// Gives the caller room for one half of a chunk, either a mapped pool buffer or plain memory. Null
// means a failed map in the first case and an empty request in the second, so GetChunk treats it
// as failure only for a mapped part.
void* DynamicGLES3VBO::ChunkPart::Begin(bool map, uint32_t bytes, int usage)
{
    if (map)
    {
        buffer = GetBufferManagerGLES30().AcquireBuffer(bytes, usage);
        void* pointer = buffer->Map(0, bytes, kMapWriteDiscardFlush);
        mapped = pointer != nullptr;
        return pointer;
    }
    if (bytes == 0)
        return nullptr;
    // Release clears the vector but its capacity remains, so later chunks can reuse the
    // allocation.
    if (memory.size() < bytes)
        memory.resize(bytes);
    return memory.data();
}

// Ends the filling. Mapped data is flushed and unmapped, unmapped data of 1024 bytes or more is
// uploaded to a pool buffer, and anything smaller stays in memory and is drawn from there.
void DynamicGLES3VBO::ChunkPart::Finish(uint32_t bytes, int usage)
{
    if (mapped)
    {
        // The mapped size was rounded the same way, so rounding stays inside it while the used
        // count does not exceed the requested one: 100 bytes flush 128.
        buffer->FlushMappedRange(0, RoundUp64(bytes));
        buffer->Unmap();
        mapped = false;
    }
    else if (bytes >= 1024)
    {
        const uint32_t size = RoundUp64(bytes);
        buffer = GetBufferManagerGLES30().AcquireBuffer(size, usage);
        buffer->Upload(0, std::min<size_t>(size, memory.size()), memory.data());
    }
}

void DynamicGLES3VBO::ChunkPart::Release()
{
    if (buffer != nullptr)
    {
        // Still set if a chunk was obtained but never finished; the buffer must be unmapped before
        // the pool gets it back.
        if (mapped)
            buffer->Unmap();
        buffer->Release();
    }
    buffer = nullptr;
    mapped = false;
    memory.clear();
}

void DynamicGLES3VBO::Cleanup()
{
    m_VertexPart.Release();
    m_IndexPart.Release();
    m_Mode = kChunkIndexedTriangles;
    // A vertex count of 0 makes DrawChunk do nothing until the next chunk has been released.
    m_ChannelMask = m_Stride = m_VertexCount = m_IndexCount = 0;
}

// Also drops the shared quad index table, which GetQuadArrayIndexBuffer builds again on demand.
void DynamicGLES3VBO::Recreate()
{
    Cleanup();
    if (m_QuadIndexBuffer != nullptr)
        m_QuadIndexBuffer->Release();
    m_QuadIndexBuffer = nullptr;
}

bool DynamicGLES3VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    // Only one chunk exists at a time: asking for a new one discards the previous one, which can
    // no longer be drawn.
    Cleanup();
    const uint32_t stride = uint32_t(VBO::GetDefaultVertexStride(channelMask));
    const uint32_t vertexBytes = RoundUp64(stride * maxVertices);
    const uint32_t indexBytes = RoundUp64(maxIndices * 2);
    bool mapVertices = false, mapIndices = false;
    if (gGraphicsCaps.gles.mapDynamicVertexStreams && !gGraphicsCaps.gles.neverMapDynamicGeometry)
    {
        const bool avoidPartial = gGraphicsCaps.gles.avoidPartialBufferUpdates;
        // Small parts stay in memory unless partial updates are to be avoided. At a stride of 24,
        // 40 vertices take 960 bytes and stay there, while 50 take 1200, rounded to 1216, and are
        // mapped.
        mapVertices = vertexBytes >= 1024 || avoidPartial;
        mapIndices = indexBytes != 0 && (indexBytes >= 1024 || avoidPartial);
    }
    void* vertices = m_VertexPart.Begin(mapVertices, vertexBytes, DataBufferGLES30::kBufferDynamicVertex);
    void* indices = m_IndexPart.Begin(mapIndices, indexBytes, DataBufferGLES30::kBufferDynamicIndex);
    // One part may have been mapped when the other failed, so both are released.
    if ((mapVertices && vertices == nullptr) || (mapIndices && indices == nullptr))
    {
        Cleanup();
        return false;
    }
    if (outVertices)
        *outVertices = vertices;
    if (outIndices)
        *outIndices = indices;
    m_Mode = mode;
    m_ChannelMask = channelMask;
    m_Stride = stride;
    m_LendedChunk = true;
    return true;
}

// Takes the counts really written, which must not exceed those given to GetChunk. DrawChunk can
// then be called, more than once if needed, until the next GetChunk.
void DynamicGLES3VBO::ReleaseChunk(uint32_t vertices, uint32_t indices)
{
    m_VertexPart.Finish(vertices * m_Stride, DataBufferGLES30::kBufferDynamicVertex);
    m_IndexPart.Finish(indices * 2, DataBufferGLES30::kBufferDynamicIndex);
    m_VertexCount = vertices;
    m_IndexCount = indices;
    m_LendedChunk = false;
}

void DynamicGLES3VBO::ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const
{
    ChannelSlots slots;
    slots.available = m_ChannelMask;
    const DataBufferGLES30* vertexBuffer = m_VertexPart.buffer;
    const unsigned name = vertexBuffer ? vertexBuffer->GetBuffer() : 0;
    // A null base turns the pointers into buffer offsets; otherwise they are addresses in the
    // chunk's memory. GL allows such client arrays only with the default vertex array object
    // bound.
    const uint8_t* base = vertexBuffer ? nullptr : m_VertexPart.memory.data();
    size_t offset = 0;
    for (int ch = 0; ch < kShaderChannelCount; ++ch)
    {
        if (!(m_ChannelMask & (1u << ch)))
            continue;
        slots.pointer[ch] = AtOffsetGLES(base, offset);
        slots.buffer[ch] = name;
        slots.format[ch] = uint8_t(VBO::GetDefaultChannelFormat(ch));
        slots.components[ch] = ch == kShaderChannelColor ? 4 : uint8_t(VBO::GetDefaultChannelDimension(ch));
        slots.stride[ch] = uint16_t(m_Stride);
        // Channels are interleaved in channel order and absent ones take no space: if the first
        // present channel has 12 bytes, the next starts at 12.
        offset += size_t(VBO::GetDefaultChannelByteSize(ch));
    }
    FillFromChannels(info, channels, slots);
}

// Two triangles per quad need 6 indices of 2 bytes, so 12 bytes: 8 vertices make 2 quads and 24
// bytes. The table is rebuilt only when too small, since the start of a longer table serves
// shorter draws equally well.
DataBufferGLES30* DynamicGLES3VBO::GetQuadArrayIndexBuffer(uint32_t vertexCount)
{
    const uint32_t quads = vertexCount / 4;
    const size_t bytes = size_t(quads) * 12;
    if (m_QuadIndexBuffer == nullptr || m_QuadIndexBuffer->GetSize() < bytes)
    {
        std::vector<uint16_t> table(size_t(quads) * 6);
        gles::FillQuadIndices(table.data(), int(quads));
        if (m_QuadIndexBuffer != nullptr && BufferUpdateCausesStallGLES30(m_QuadIndexBuffer))
        {
            m_QuadIndexBuffer->Release();
            m_QuadIndexBuffer = nullptr;
        }
        if (m_QuadIndexBuffer == nullptr)
            m_QuadIndexBuffer = GetBufferManagerGLES30().AcquireBuffer(bytes, DataBufferGLES30::kBufferStaticIndex);
        m_QuadIndexBuffer->RecreateWithData(bytes, table.data());
    }
    return m_QuadIndexBuffer;
}

void DynamicGLES3VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_VertexCount == 0)
        return;
    // Computed for each draw and not cached, because buffers and memory addresses change from
    // chunk to chunk.
    VertexArrayInfoGLES30 info;
    ComputeVertexInputState(info, channels);
    GfxPrimitiveType topology = kPrimitiveTriangles;
    if (m_Mode == kChunkTriangleStrip || m_Mode == kChunkIndexedTriangleStrip)
        topology = kPrimitiveTriangleStripDeprecated;
    else if (m_Mode == kChunkIndexedLines)
        topology = kPrimitiveLines;
    else if (m_Mode == kChunkIndexedPoints)
        topology = kPrimitivePoints;
    BeforeDraw(channels, topology);
    SetupDefaultVertexArrayStateGLES30(info);
    const void* indices = nullptr;
    DataBufferGLES30* indexBuffer = m_IndexPart.buffer;
    if (indexBuffer != nullptr)
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetBuffer()));
    else
        indices = m_IndexPart.memory.empty() ? nullptr : m_IndexPart.memory.data();
    const GLsizei n = GLsizei(m_IndexCount);
    int primitives = 0;
    switch (m_Mode)
    {
    case kChunkTriangleStrip:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(m_VertexCount)));
        // Each vertex after the first two adds a triangle.
        primitives = int(m_VertexCount) - 2;
        break;
    case kChunkQuads:
    {
        // Quad chunks ignore the caller's indices and use the shared table: 8 vertices draw 12
        // indices, counted as 4 triangles.
        DataBufferGLES30* quads = GetQuadArrayIndexBuffer(m_VertexCount);
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quads->GetBuffer()));
        GLES_CHK(glDrawElements(GL_TRIANGLES, GLsizei(m_VertexCount / 4 * 6), GL_UNSIGNED_SHORT, nullptr));
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        quads->RecordRender();
        primitives = int(m_VertexCount) / 2;
        break;
    }
    case kChunkIndexedTriangleStrip:
        GLES_CHK(glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_SHORT, indices));
        primitives = n >= 3 ? n - 2 : 0;
        break;
    case kChunkIndexedLines:
        GLES_CHK(glDrawElements(GL_LINES, n, GL_UNSIGNED_SHORT, indices));
        primitives = n / 2;
        break;
    case kChunkIndexedPoints:
        GLES_CHK(glDrawElements(GL_POINTS, n, GL_UNSIGNED_SHORT, indices));
        primitives = n;
        break;
    default:
        GLES_CHK(glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_SHORT, indices));
        primitives = n / 3;
        break;
    }
    if (m_VertexPart.buffer != nullptr)
        m_VertexPart.buffer->RecordRender();
    if (indexBuffer != nullptr)
    {
        // Leaves the binding empty for a later chunk whose indices lie in memory.
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
        indexBuffer->RecordRender();
    }
    GetRealGfxDevice().GetFrameStats().AddDrawCall(primitives, int(m_VertexCount));
}
