#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/BufferOffsetGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/QuadIndicesGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
const size_t kMaxClientMemoryBytes = 1024;
uint32_t s_EnabledAttributes = 0;
SharedBuffer* s_LockedSharedBuffer = nullptr;

void* GfxKey(unsigned name) { return reinterpret_cast<void*>(uintptr_t(name | 0xC0000000u)); }

void ReportAllocation(unsigned name, size_t size, const void* owner)
{
    register_external_gfx_deallocation(GfxKey(name), __FILE__, __LINE__);
    register_external_gfx_allocation(GfxKey(name), size, size_t(uintptr_t(owner)), __FILE__, __LINE__);
}

void ReportDeallocation(unsigned name) { register_external_gfx_deallocation(GfxKey(name), __FILE__, __LINE__); }

size_t RoundUp(size_t value, size_t multiple) { return (value + multiple - 1) / multiple * multiple; }

GraphicsCapsGLES& Caps() { return gGraphicsCaps.gles; }

bool IsThreaded() { return GetGfxThreadingMode() == kGfxThreadingModeThreaded; }

GfxDevice& Device() { return GetRealGfxDevice(); }

void AddStateCounters(int countIndex, size_t bytes)
{
    int* counters = Device().GetFrameStats().GetStateStats().counters;
    counters[countIndex] += 1;
    counters[countIndex + 1] += int(bytes);
}

int PrimitiveCount(GfxPrimitiveType topology, int count)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return count / 3;
    case kPrimitiveTriangleStripDeprecated: return count - 2;
    case kPrimitiveQuads: return count / 6 * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return count - 1;
    case kPrimitivePoints: return count;
    default: return 0;
    }
}

GLenum TopologyGL(GfxPrimitiveType topology)
{
    static const GLenum kTopologyGLES2[] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_TRIANGLES,
                                            GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
    return unsigned(topology) < 6 ? kTopologyGLES2[topology] : GL_TRIANGLES;
}

// Attribute i serves vertex component kAttributeComponents[i].
const int kAttributeComponents[11] = {kVertexCompVertex, kVertexCompColor, kVertexCompNormal, 5, 6, 7, 8, 9, 10, 11, 12};

void SetupVertexInput(const ChannelAssigns& channels, void* const pointers[kShaderChannelCount],
                      const uint32_t strides[kShaderChannelCount], const int components[kShaderChannelCount],
                      const GLenum types[kShaderChannelCount], uint32_t missingChannels, uint32_t availableChannels)
{
    static const int kMissingComponent[kShaderChannelCount] = {1, 3, 2, 5, 6, 7};
    uint32_t wanted = channels.GetTargetMap();
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (missingChannels & (1u << c))
            wanted &= ~(1u << kMissingComponent[c]);
    }
    uint32_t enabled = 0;
    for (int attribute = 0; attribute < 11; ++attribute)
    {
        const int component = kAttributeComponents[attribute];
        const uint32_t bit = 1u << attribute;
        if (wanted & (1u << component))
        {
            const int source = channels.GetSourceForTarget(VertexComponent(component));
            if (source < 0 || source >= kShaderChannelCount)
                continue;
            if (!(s_EnabledAttributes & bit))
                GLES_CHK(glEnableVertexAttribArray(attribute));
            const GLboolean normalize = attribute == 0 ? GL_FALSE : (attribute == 1 ? GL_TRUE : GLboolean(types[source] == GL_BYTE));
            GLES_CHK(glVertexAttribPointer(attribute, components[source], types[source], normalize,
                                           GLsizei(strides[source]), pointers[source]));
            enabled |= bit;
        }
        else if (s_EnabledAttributes & bit)
        {
            GLES_CHK(glDisableVertexAttribArray(attribute));
        }
    }
    s_EnabledAttributes = enabled;

    GfxDevice& device = Device();
    const int units = std::min(8, gGraphicsCaps.maxTexImageUnits);
    // By the channel mask: in a buffer object the position's pointer is its offset, often 0.
    const bool sourceFor[2] = {device.IsPositionRequiredForTexGen() && (availableChannels & (1u << kShaderChannelVertex)),
                               device.IsNormalRequiredForTexGen() && (availableChannels & (1u << kShaderChannelNormal))};
    for (int pass = 0; pass < 2; ++pass)
    {
        if (!sourceFor[pass])
            continue;
        const int channel = pass == 0 ? kShaderChannelVertex : kShaderChannelNormal;
        for (int unit = 0; unit < units; ++unit)
        {
            const bool needs = pass == 0 ? device.IsPositionRequiredForTexGen(unit) : device.IsNormalRequiredForTexGen(unit);
            if (!needs)
                continue;
            const int attribute = 3 + unit;
            GLES_CHK(glEnableVertexAttribArray(attribute));
            GLES_CHK(glVertexAttribPointer(attribute, components[channel], types[channel], GL_FALSE,
                                           GLsizei(strides[channel]), pointers[channel]));
            s_EnabledAttributes |= 1u << attribute;
        }
    }
}

uint32_t ChannelMaskOfStreams(const StreamInfo* streams)
{
    uint32_t mask = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        mask |= streams[s].channelMask;
    return mask;
}

void* AllocateDynamic(size_t bytes, size_t align) { return QUARN_MALLOC_ALIGNED(kMemDynamicGeometry, bytes, align); }
} // namespace

void InvalidateVertexInputCacheGLES20()
{
    for (int i = 0; i < gGraphicsCaps.gles.maxAttributes; ++i)
        GLES_CHK(glDisableVertexAttribArray(i));
    s_EnabledAttributes = 0;
}

// GLES2VBO

GLES2VBO::GLES2VBO() : m_VertexUsage(GL_STATIC_DRAW), m_IndexUsage(GL_STATIC_DRAW) {}

GLES2VBO::~GLES2VBO()
{
    Cleanup();
}

void GLES2VBO::Cleanup()
{
    for (int i = 0; i < 3; ++i)
    {
        if (m_VertexBuffers[i] != 0)
        {
            ReportDeallocation(m_VertexBuffers[i]);
            GLES_CHK(glDeleteBuffers(1, &m_VertexBuffers[i]));
            m_VertexBuffers[i] = 0;
        }
    }
    if (m_IndexBuffer != 0)
    {
        ReportDeallocation(m_IndexBuffer);
        GLES_CHK(glDeleteBuffers(1, &m_IndexBuffer));
        m_IndexBuffer = 0;
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
}

bool GLES2VBO::ShouldUseVBO() const
{
    return !(HasStreamWithMode(kStreamDynamic) && !IsThreaded() && Caps().clientMemoryDynamicGeometry &&
             !Caps().forceVBOForDynamicVertices && m_DataSize <= kMaxClientMemoryBytes);
}

bool GLES2VBO::ShouldUseIBO() const
{
    return !(m_IndicesDynamic && !IsThreaded() && Caps().clientMemoryDynamicGeometry &&
             m_Indices.size() * 2 <= kMaxClientMemoryBytes);
}

void GLES2VBO::UpdateVertexData(const VertexBufferData& buffer)
{
    const size_t oldSize = m_DataSize;
    BufferAllVertexData(buffer);
    std::copy(buffer.streams, buffer.streams + kMaxVertexStreams, m_Streams);
    std::copy(buffer.channels, buffer.channels + kShaderChannelCount, m_Channels);
    EnsureVerticesInited(oldSize < m_DataSize);
}

void GLES2VBO::EnsureVerticesInited(bool grew)
{
    const bool dynamic = HasStreamWithMode(kStreamDynamic);
    const int count = dynamic ? 3 : 1;
    int createFrom = 0, createTo = 0;
    bool specify = grew;
    if (m_VertexBuffers[0] == 0)
    {
        createFrom = 0;
        createTo = count;
        specify = true;
    }
    else if (m_VertexBuffers[1] == 0 && dynamic)
    {
        createFrom = 1;
        createTo = 3;
        specify = true;
    }
    else if (m_VertexBuffers[1] != 0 && !dynamic)
    {
        for (int i = 1; i < 3; ++i)
        {
            ReportDeallocation(m_VertexBuffers[i]);
            GLES_CHK(glDeleteBuffers(1, &m_VertexBuffers[i]));
            m_VertexBuffers[i] = 0;
        }
    }
    m_VertexUsage = dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesVBO = ShouldUseVBO();
    if (m_UsesVBO)
    {
        for (int i = createFrom; i < createTo; ++i)
            GLES_CHK(glGenBuffers(1, &m_VertexBuffers[i]));
        for (int i = 0; i < count; ++i)
        {
            GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[i]));
            const bool fresh = specify && (i >= createFrom || createTo == count);
            if (fresh || specify)
            {
                GLES_CHK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, m_VertexUsage));
                ReportAllocation(m_VertexBuffers[i], m_DataSize, this);
            }
            else if (Caps().avoidPartialBufferUpdates)
            {
                GLES_CHK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, m_VertexUsage));
            }
            else
            {
                GLES_CHK(glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), m_Data));
            }
            AddStateCounters(1, m_DataSize);
        }
        if (!HasStreamWithMode(kStreamCpuWritable) && !dynamic)
            UnbufferVertexData();
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    m_CurrentBuffer = 0;
}

void GLES2VBO::UpdateIndexData(const IndexBufferData& buffer)
{
    const int count = buffer.indices ? std::max(buffer.count, 0) : 0;
    m_Indices.resize_uninitialized(size_t(count));
    if (count > 0)
        std::memcpy(m_Indices.data(), buffer.indices, size_t(count) * sizeof(uint16_t));
    EnsureIndicesInited();
}

void GLES2VBO::EnsureIndicesInited()
{
    m_IndexUsage = m_IndicesDynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    m_UsesIBO = ShouldUseIBO();
    if (m_UsesIBO)
    {
        if (m_IndexBuffer == 0)
            GLES_CHK(glGenBuffers(1, &m_IndexBuffer));
        const size_t bytes = m_Indices.size() * sizeof(uint16_t);
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_IndexBuffer));
        GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(bytes), bytes ? m_Indices.data() : nullptr,
                              m_IndexUsage));
        ReportAllocation(m_IndexBuffer, bytes, this);
        AddStateCounters(3, bytes);
        m_IndexBufferSize = int(bytes);
        GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0));
    }
    else if (m_IndexBuffer != 0)
    {
        ReportDeallocation(m_IndexBuffer);
        GLES_CHK(glDeleteBuffers(1, &m_IndexBuffer));
        m_IndexBuffer = 0;
    }
}

bool GLES2VBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return false;
    m_CurrentBuffer = HasStreamWithMode(kStreamDynamic) ? (m_CurrentBuffer + 1) % 3 : 0;
    const StreamInfo& info = m_BufferedStreams[stream];
    const size_t bytes = size_t(info.stride) * size_t(m_VertexCount);
    const bool whole = info.offset == 0 && bytes == m_DataSize;
    const GraphicsCapsGLES& caps = Caps();
    if (m_UsesVBO && (caps.hasMapBufferRangeEXT || (whole && caps.hasMapBufferOES)))
    {
        GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]));
        uint8_t* pointer = nullptr;
        if (caps.hasMapBufferRangeEXT && gExtFuncGLES2.glMapBufferRange)
        {
            const GLbitfield access = GL_MAP_WRITE_BIT_EXT |
                                      (whole ? GL_MAP_INVALIDATE_BUFFER_BIT_EXT : GL_MAP_INVALIDATE_RANGE_BIT_EXT);
            pointer = static_cast<uint8_t*>(gExtFuncGLES2.glMapBufferRange(GL_ARRAY_BUFFER, info.offset,
                                                                          GLsizeiptr(bytes), access));
        }
        else if (gExtFuncGLES2.glMapBuffer)
        {
            uint8_t* base = static_cast<uint8_t*>(gExtFuncGLES2.glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES));
            pointer = base ? base + info.offset : nullptr;
        }
        if (pointer == nullptr)
            return false;
        outData.buffer = pointer;
        outData.channelMask = info.channelMask;
        outData.stride = info.stride;
        outData.vertexCount = m_VertexCount;
        UnbufferVertexData();
        m_IsStreamMapped[stream] = true;
        m_MappedOES = whole && caps.hasMapBufferOES;
        return true;
    }
    return BufferedVBO::MapVertexStream(outData, stream);
}

void GLES2VBO::UnmapVertexStream(unsigned stream)
{
    if (stream >= kMaxVertexStreams)
        return;
    m_IsStreamMapped[stream] = false;
    if (!m_UsesVBO)
        return;
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_VertexBuffers[m_CurrentBuffer]));
    if ((Caps().hasMapBufferRangeEXT || m_MappedOES) && gExtFuncGLES2.glUnmapBuffer)
        GLES_CHK(gExtFuncGLES2.glUnmapBuffer(GL_ARRAY_BUFFER));
    else if (Caps().avoidPartialBufferUpdates)
        GLES_CHK(glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_DataSize), m_Data, m_VertexUsage));
    else
        GLES_CHK(glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(m_DataSize), m_Data));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
    m_MappedOES = false;
}

void GLES2VBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    // Index ranges are checked against the kept copy: a range past it draws nothing.
    if (size_t(firstIndexByte) + size_t(indexCount) * 2 > m_Indices.size() * 2)
        return;
    const uint8_t* indexBase = m_IndexBuffer == 0 ? reinterpret_cast<const uint8_t*>(m_Indices.data()) : nullptr;
    const unsigned vertexBuffer = m_UsesVBO ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (topology == kPrimitiveQuads)
    {
        const uint32_t quads = indexCount / 4;
        const size_t bytes = size_t(quads) * 12;
        const uint16_t* source = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(m_Indices.data()) +
                                                                   firstIndexByte);
        if (Caps().clientMemoryDynamicGeometry)
        {
            uint16_t* temp = static_cast<uint16_t*>(AllocateDynamic(bytes ? bytes : 16, 16));
            FillIndexBufferForQuads(temp, bytes, source, quads);
            DrawInternal(vertexBuffer, 0, channels, temp, quads * 6, topology, vertexCount);
            QUARN_FREE(kMemDynamicGeometry, temp);
        }
        else
        {
            uint16_t* dest = static_cast<uint16_t*>(LockSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes, false));
            if (dest == nullptr)
                return;
            FillIndexBufferForQuads(dest, bytes, source, quads);
            const unsigned buffer = UnlockSharedBufferGLES20(bytes, false);
            DrawInternal(vertexBuffer, buffer, channels, nullptr, quads * 6, topology, vertexCount);
        }
        return;
    }
    DrawInternal(vertexBuffer, m_IndexBuffer, channels, AtOffsetGLES(indexBase, firstIndexByte), indexCount, topology, vertexCount);
}

void GLES2VBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t drawVertexCount)
{
    const unsigned vertexBuffer = m_UsesVBO ? m_VertexBuffers[m_CurrentBuffer] : 0;
    if (Caps().clientMemoryCustomIndices)
    {
        DrawInternal(vertexBuffer, 0, channels, indices, indexCount, topology, drawVertexCount);
        return;
    }
    const size_t bytes = size_t(indexCount) * 2;
    void* dest = LockSharedBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, bytes, true);
    if (dest == nullptr)
        return;
    std::memcpy(dest, indices, bytes);
    const unsigned buffer = UnlockSharedBufferGLES20(bytes, true);
    DrawInternal(vertexBuffer, buffer, channels, nullptr, indexCount, topology, drawVertexCount);
}

void GLES2VBO::DrawInternal(unsigned vertexBuffer, unsigned indexBuffer, const ChannelAssigns& channels,
                            const void* indices, uint32_t indexCount, GfxPrimitiveType topology, uint32_t vertexCount)
{
    const uint32_t available = ChannelMaskOfStreams(m_Streams);
    const uint32_t missing = channels.GetSourceMap() & ~available;
    VBOContainsColorGLES20(channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor);
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer));
    void* pointers[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
    if (vertexBuffer != 0)
        GetChannelOffsetsAndStrides(pointers, strides);
    else
        GetChannelDataAndStrides(pointers, strides);
    int components[kShaderChannelCount];
    GLenum types[kShaderChannelCount];
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels[c];
        components[c] = info.format == kChannelFormatColor ? 4 : info.dimension;
        switch (info.format)
        {
        case kChannelFormatFloat: types[c] = GL_FLOAT; break;
        case kChannelFormatFloat16: types[c] = GLenum(Caps().halfFloatType); break;
        case kChannelFormatColor: types[c] = GL_UNSIGNED_BYTE; break;
        case kChannelFormatByte: types[c] = GL_BYTE; break;
        default:
            types[c] = GL_FLOAT;
            if (info.dimension != 0)
                ErrorString("Vertex channel has invalid type for GLES");
            break;
        }
    }
    SetupVertexInput(channels, pointers, strides, components, types, missing, available);
    if (g_DeviceStateGLES)
        gles::SetDrawCallTopology(*g_DeviceStateGLES, topology);
    GfxDevice& device = Device();
    device.BeforeDrawCall(false);
    const ProfileTimeFormat start = GetProfileTicks();
    GLES_CHK(glDrawElements(TopologyGL(topology), GLsizei(indexCount), GL_UNSIGNED_SHORT, indices));
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.DrawTime() += int64_t(GetProfileTicks() - start);
    stats.AddDrawCall(PrimitiveCount(topology, int(indexCount)), int(vertexCount));
}

void GLES2VBO::Recreate()
{
    MarkBuffersLost();
    if (m_DataSize > 0)
        EnsureVerticesInited(true);
    if (!m_Indices.empty())
        EnsureIndicesInited();
}

void GLES2VBO::MarkBuffersLost()
{
    std::fill(m_VertexBuffers, m_VertexBuffers + 3, 0u);
    m_IndexBuffer = 0;
    if (!m_UsesVBO)
        UnbufferVertexData();
    m_UsesVBO = m_UsesIBO = true;
}

// SharedBuffer

SharedBuffer::SharedBuffer(unsigned target, size_t size, int count, bool orphan)
    : m_Target(target), m_Names(size_t(count), 0u), m_Sizes(size_t(count), 0u), m_Orphan(orphan)
{
    size = RoundUp(size, 8);
    if (!(orphan && Caps().hasMapBufferOES))
    {
        m_Staging = static_cast<uint8_t*>(std::calloc(1, size));
        m_StagingCapacity = size;
    }
    std::fill(m_Sizes.begin(), m_Sizes.end(), unsigned(size));
    Recreate();
}

SharedBuffer::~SharedBuffer()
{
    for (unsigned& name : m_Names)
    {
        if (name != 0)
        {
            ReportDeallocation(name);
            GLES_CHK(glDeleteBuffers(1, &name));
        }
    }
    std::free(m_Staging);
}

void SharedBuffer::Recreate()
{
    GLES_CHK(glGenBuffers(GLsizei(m_Names.size()), m_Names.data()));
    if (m_Orphan)
        return;
    for (size_t i = 0; i < m_Names.size(); ++i)
    {
        GLES_CHK(glBindBuffer(m_Target, m_Names[i]));
        GLES_CHK(glBufferData(m_Target, GLsizeiptr(m_Sizes[i]), m_Staging, GL_STREAM_DRAW));
        ReportAllocation(m_Names[i], m_Sizes[i], this);
    }
    GLES_CHK(glBindBuffer(m_Target, 0));
}

void* SharedBuffer::Lock(size_t size)
{
    m_LockedSize = size;
    if (m_Staging && m_StagingCapacity < size)
    {
        const size_t capacity = RoundUp(size, 8);
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(m_Staging, capacity));
        if (grown == nullptr)
            return nullptr;
        m_Staging = grown;
        m_StagingCapacity = capacity;
    }
    if (m_Orphan)
    {
        GLES_CHK(glBindBuffer(m_Target, m_Names[0]));
        if (Caps().hasMapBufferOES && gExtFuncGLES2.glMapBuffer)
        {
            GLES_CHK(glBufferData(m_Target, GLsizeiptr(size), nullptr, GL_STREAM_DRAW));
            return gExtFuncGLES2.glMapBuffer(m_Target, GL_WRITE_ONLY_OES);
        }
        GLES_CHK(glBufferData(m_Target, 0, nullptr, GL_STREAM_DRAW));
    }
    return m_Staging;
}

void SharedBuffer::Unlock(size_t size)
{
    if (size == 0)
        size = m_LockedSize;
    if (m_Orphan)
    {
        GLES_CHK(glBindBuffer(m_Target, m_Names[0]));
        if (Caps().hasMapBufferOES && gExtFuncGLES2.glUnmapBuffer)
            GLES_CHK(gExtFuncGLES2.glUnmapBuffer(m_Target));
        else
            GLES_CHK(glBufferData(m_Target, GLsizeiptr(size), m_Staging, GL_STREAM_DRAW));
        GLES_CHK(glBindBuffer(m_Target, 0));
        m_NextIndex = m_LastUnlocked = 0;
    }
    else
    {
        const int index = m_NextIndex;
        m_NextIndex = (m_NextIndex + 1) % int(m_Names.size());
        m_LastUnlocked = index;
        GLES_CHK(glBindBuffer(m_Target, m_Names[size_t(index)]));
        if (m_Sizes[size_t(index)] < size || Caps().avoidPartialBufferUpdates)
        {
            GLES_CHK(glBufferData(m_Target, GLsizeiptr(size), m_Staging, GL_STREAM_DRAW));
            m_Sizes[size_t(index)] = unsigned(size);
            ReportAllocation(m_Names[size_t(index)], size, this);
        }
        else
        {
            GLES_CHK(glBufferSubData(m_Target, 0, GLsizeiptr(size), m_Staging));
        }
        GLES_CHK(glBindBuffer(m_Target, 0));
    }
    m_LockedSize = 0;
}

// DynamicGLES2VBO

DynamicGLES2VBO::DynamicGLES2VBO()
{
    const GraphicsCapsGLES& caps = Caps();
    if (caps.clientMemoryDynamicGeometry)
    {
        GetVertexMemory(8096);
        GetIndexMemory(4096);
        if (caps.clientMemoryCustomIndices)
            return;
    }
    if (caps.singleOrphanedSharedBuffers)
    {
        m_SmallVB = new SharedBuffer(GL_ARRAY_BUFFER, 32768, 1, true);
        m_SmallIB = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 8096, 1, true);
        return;
    }
    m_SmallVB = new SharedBuffer(GL_ARRAY_BUFFER, 8096, 32, false);
    m_SmallIB = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 4096, 16, false);
    m_LargeVB = new SharedBuffer(GL_ARRAY_BUFFER, 32768, 32, false);
    m_LargeIB = new SharedBuffer(GL_ELEMENT_ARRAY_BUFFER, 16384, 32, false);
}

DynamicGLES2VBO::~DynamicGLES2VBO()
{
    if (m_VertexMemory)
        QUARN_FREE(kMemDynamicGeometry, m_VertexMemory);
    if (m_IndexMemory)
        QUARN_FREE(kMemDynamicGeometry, m_IndexMemory);
    delete m_SmallVB;
    delete m_LargeVB;
    delete m_SmallIB;
    delete m_LargeIB;
    if (m_QuadIndexBuffer != 0)
    {
        ReportDeallocation(m_QuadIndexBuffer);
        GLES_CHK(glDeleteBuffers(1, &m_QuadIndexBuffer));
    }
    delete[] m_QuadIndices;
}

void* DynamicGLES2VBO::GetVertexMemory(size_t bytes)
{
    if (m_VertexMemorySize < bytes)
    {
        if (m_VertexMemory)
            QUARN_FREE(kMemDynamicGeometry, m_VertexMemory);
        m_VertexMemory = static_cast<uint8_t*>(AllocateDynamic(bytes, 32));
        m_VertexMemorySize = bytes;
    }
    return m_VertexMemory;
}

void* DynamicGLES2VBO::GetIndexMemory(size_t bytes)
{
    if (m_IndexMemorySize < bytes)
    {
        if (m_IndexMemory)
            QUARN_FREE(kMemDynamicGeometry, m_IndexMemory);
        m_IndexMemory = static_cast<uint8_t*>(AllocateDynamic(bytes, 32));
        m_IndexMemorySize = bytes;
    }
    return m_IndexMemory;
}

namespace
{
SharedBuffer* PickShared(SharedBuffer* small, SharedBuffer* large, size_t bytes)
{
    if (large == nullptr)
        return small;
    if (small == nullptr)
        return large;
    const size_t s = size_t(small->GetNextBufferSize()) * 2;
    if (s < bytes)
        return large;
    if (s >= large->GetNextBufferSize() / 2)
        return large;
    return small;
}
} // namespace

SharedBuffer* DynamicGLES2VBO::GetSharedVB(size_t bytes) { return PickShared(m_SmallVB, m_LargeVB, bytes); }
SharedBuffer* DynamicGLES2VBO::GetSharedIB(size_t bytes) { return PickShared(m_SmallIB, m_LargeIB, bytes); }

bool DynamicGLES2VBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_Mode = mode;
    m_LastRenderMode = mode;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastChunkStride = uint32_t(VBO::GetDefaultVertexStride(channelMask));
    m_LockedVB = m_LockedIB = nullptr;

    const size_t vertexBytes = RoundUp(size_t(m_LastChunkStride) * (maxVertices ? maxVertices : 8), 1024);
    if (m_VertexMemory)
    {
        *outVertices = GetVertexMemory(vertexBytes);
    }
    else
    {
        m_LockedVB = GetSharedVB(vertexBytes);
        *outVertices = m_LockedVB ? m_LockedVB->Lock(vertexBytes) : nullptr;
        if (*outVertices == nullptr)
            return false;
    }
    if (outIndices)
        *outIndices = nullptr;
    if (maxIndices != 0 && mode != kChunkTriangleStrip && mode != kChunkQuads)
    {
        const size_t indexBytes = RoundUp(size_t(maxIndices) * 2, 1024);
        void* indices = nullptr;
        if (m_IndexMemory)
        {
            indices = GetIndexMemory(indexBytes);
        }
        else
        {
            m_LockedIB = GetSharedIB(indexBytes);
            indices = m_LockedIB ? m_LockedIB->Lock(indexBytes) : nullptr;
            if (indices == nullptr)
                return false;
        }
        if (outIndices)
            *outIndices = indices;
    }
    return true;
}

void DynamicGLES2VBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    if (!m_VertexMemory && m_LockedVB)
        m_LockedVB->Unlock(size_t(m_LastChunkStride) * actualVertices);
    if (!m_IndexMemory && m_LockedIB)
        m_LockedIB->Unlock(size_t(actualIndices) * 2);
    const bool indexed = m_Mode != kChunkTriangleStrip && m_Mode != kChunkQuads;
    if (actualVertices == 0 || (indexed && actualIndices == 0))
    {
        m_LastChunkShaderChannelMask = 0;
        return;
    }
    uintptr_t position = uintptr_t(m_VertexMemory);
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (m_LastChunkShaderChannelMask & (1u << c))
        {
            m_ChannelPointers[c] = reinterpret_cast<void*>(position);
            position += uintptr_t(VBO::GetDefaultChannelByteSize(c));
        }
        else
        {
            m_ChannelPointers[c] = nullptr;
        }
    }
}

void DynamicGLES2VBO::DrawChunk(const ChannelAssigns& channels)
{
    if (m_LastChunkShaderChannelMask == 0)
        return;
    const unsigned vertexBuffer = m_VertexMemory ? 0 : (m_LockedVB ? m_LockedVB->GetLastUnlockedName() : 0);
    unsigned indexBuffer = 0;
    const void* indices = m_IndexMemory;
    if (!m_IndexMemory)
    {
        indices = nullptr;
        indexBuffer = m_LockedIB ? m_LockedIB->GetLastUnlockedName() : 0;
    }
    if (m_Mode == kChunkQuads)
    {
        if (m_QuadIndexBuffer == 0)
        {
            const int quads = 16380;
            if (m_QuadIndices == nullptr)
            {
                m_QuadIndices = new uint16_t[size_t(quads) * 6];
                gles::FillQuadIndices(m_QuadIndices, quads);
            }
            GLES_CHK(glGenBuffers(1, &m_QuadIndexBuffer));
            GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_QuadIndexBuffer));
            GLES_CHK(glBufferData(GL_ELEMENT_ARRAY_BUFFER, quads * 12, m_QuadIndices, GL_STATIC_DRAW));
            ReportAllocation(m_QuadIndexBuffer, size_t(quads) * 12, this);
        }
        indexBuffer = m_QuadIndexBuffer;
        indices = nullptr;
    }
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer));
    GLES_CHK(glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer));
    static const GfxPrimitiveType kModeTopology[] = {kPrimitiveTriangles, kPrimitiveTriangleStripDeprecated,
                                                     kPrimitiveTriangles, kPrimitiveTriangleStripDeprecated,
                                                     kPrimitiveLines,     kPrimitivePoints,
                                                     kPrimitiveTriangles};
    if (g_DeviceStateGLES)
        gles::SetDrawCallTopology(*g_DeviceStateGLES, kModeTopology[m_Mode]);
    VBOContainsColorGLES20((m_LastChunkShaderChannelMask & (1u << kShaderChannelColor)) != 0);
    GfxDevice& device = Device();
    device.BeforeDrawCall(false);

    uint32_t strides[kShaderChannelCount];
    std::fill(strides, strides + kShaderChannelCount, m_LastChunkStride);
    static const int kComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
    static const GLenum kTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE,
                                                       GL_FLOAT, GL_FLOAT, GL_FLOAT};
    SetupVertexInput(channels, m_ChannelPointers, strides, kComponents, kTypes,
                     channels.GetSourceMap() & ~m_LastChunkShaderChannelMask, m_LastChunkShaderChannelMask);

    const int vertices = int(m_LastChunkVertices);
    const int indexCount = int(m_LastChunkIndices);
    int primitives = 0;
    const ProfileTimeFormat start = GetProfileTicks();
    switch (m_Mode)
    {
    case kChunkIndexedTriangles:
    case kChunkIndexedQuads:
        GLES_CHK(glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indices));
        primitives = indexCount / 3;
        break;
    case kChunkTriangleStrip:
        GLES_CHK(glDrawArrays(GL_TRIANGLE_STRIP, 0, vertices));
        primitives = vertices - 2;
        break;
    case kChunkQuads:
        GLES_CHK(glDrawElements(GL_TRIANGLES, (vertices / 2) * 3, GL_UNSIGNED_SHORT, nullptr));
        primitives = vertices / 2;
        break;
    case kChunkIndexedTriangleStrip:
        GLES_CHK(glDrawElements(GL_TRIANGLE_STRIP, indexCount, GL_UNSIGNED_SHORT, indices));
        primitives = indexCount - 2;
        break;
    case kChunkIndexedLines:
        GLES_CHK(glDrawElements(GL_LINES, indexCount, GL_UNSIGNED_SHORT, indices));
        primitives = indexCount / 2;
        break;
    case kChunkIndexedPoints:
        GLES_CHK(glDrawElements(GL_POINTS, indexCount, GL_UNSIGNED_SHORT, indices));
        primitives = indexCount;
        break;
    }
    GfxDeviceStats& stats = device.GetFrameStats();
    stats.DrawTime() += int64_t(GetProfileTicks() - start);
    stats.AddDrawCall(primitives, vertices);
}

void DynamicGLES2VBO::Recreate()
{
    m_QuadIndexBuffer = 0;
    for (SharedBuffer* buffer : {m_SmallVB, m_LargeVB, m_SmallIB, m_LargeIB})
    {
        if (buffer)
            buffer->Recreate();
    }
}

void* LockSharedBufferGLES20(unsigned target, size_t bytes, bool forceBufferObject)
{
    DynamicGLES2VBO& dynamic = static_cast<DynamicGLES2VBO&>(Device().GetDynamicVBO());
    if (!forceBufferObject && Caps().clientMemoryDynamicGeometry)
        return target == GL_ELEMENT_ARRAY_BUFFER ? dynamic.GetIndexMemory(bytes) : dynamic.GetVertexMemory(bytes);
    s_LockedSharedBuffer = target == GL_ELEMENT_ARRAY_BUFFER ? dynamic.GetSharedIB(bytes) : dynamic.GetSharedVB(bytes);
    return s_LockedSharedBuffer ? s_LockedSharedBuffer->Lock(bytes) : nullptr;
}

unsigned UnlockSharedBufferGLES20(size_t bytes, bool forceBufferObject)
{
    if (!forceBufferObject && Caps().clientMemoryDynamicGeometry)
        return 0;
    SharedBuffer* buffer = s_LockedSharedBuffer;
    s_LockedSharedBuffer = nullptr;
    if (buffer == nullptr)
        return 0;
    buffer->Unlock(bytes);
    return buffer->GetLastUnlockedName();
}
