/*
 * Draws meshes and per-frame geometry through the current Metal encoder. A mesh keeps one buffer
 * per vertex stream plus 16-bit indices; to draw, it binds the streams, picks a vertex declaration
 * and sets up the pipeline. The dynamic object writes into rings of buffers instead: GetChunk
 * lends space, ReleaseChunk records how much was used and DrawChunk draws it, in that order and
 * within one frame, while DrawImmediateChunk does it all in one call. Draw commands are issued
 * only if pipeline setup returns 1 and there is an encoder. Indexed quads and quad chunks are
 * drawn as two triangles each.
 */
#include "Runtime/GfxDevice/metal/VBOMetal.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// For statistics only. n is the number of indices, or of vertices if there are none. Quads count
// as two triangles each and leftovers are dropped: 10 gives 10 / 4 * 2 = 4. Strips are clamped, so
// one vertex gives 0 instead of a negative count.
int PrimitiveCount(int topology, int n)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return n / 3;
    case kPrimitiveTriangleStripDeprecated: return std::max(n - 2, 0);
    case kPrimitiveQuads: return n / 4 * 2;
    case kPrimitiveLines: return n / 2;
    case kPrimitiveLineStrip: return std::max(n - 1, 0);
    case kPrimitivePoints: return n;
    default: return 0;
    }
}

// Rebuilds the buffer from its own contents, so bytes the caller does not overwrite afterwards
// keep their values. The pointer is replaced through the reference; take Contents() again after
// this call.
void ReplaceWithCopy(MTLBuffer*& buffer)
{
    size_t length = 0;
    buffer = metal::UpdateBuffer(buffer, true, buffer->Contents(), buffer->Length(), &length);
}
} // namespace

// For draws without indices, where the same count serves for the primitives and for the vertices.
void GfxDeviceMetal::AddDrawStats(int topology, int count)
{
    GetFrameStats().AddDrawCall(PrimitiveCount(topology, count), count);
}

MetalVBO::~MetalVBO()
{
    for (MTLBuffer* buffer : m_VertexBuffers)
        MTLRelease(buffer);
    MTLRelease(m_IndexBuffer);
}

// Splits the mesh data into one buffer per stream. m_PackedStrides takes one byte per stream, so a
// stride must stay below 256: strides of 32 and 12 give 0x0C20. Draws select the vertex
// declaration with this value.
void MetalVBO::UpdateVertexData(const VertexBufferData& data)
{
    m_PackedStrides = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        m_Streams[s] = data.streams[s];
        const uint32_t bytes = uint32_t(data.vertexCount) * data.streams[s].stride;
        // Outside data: a stream that does not fit the given bytes is dropped, never read past.
        if (bytes != 0 && data.buffer != nullptr && size_t(data.streams[s].offset) + bytes <= data.bufferSize)
        {
            size_t length = 0;
            m_VertexBuffers[s] =
                metal::UpdateBuffer(m_VertexBuffers[s], true, data.buffer + data.streams[s].offset, bytes, &length);
            m_PackedStrides |= uint32_t(data.streams[s].stride) << (8 * s);
        }
        else
        {
            // A dropped stream also leaves 0 in its stride byte, so binding skips it and the
            // memory size doesn't count it.
            MTLRelease(m_VertexBuffers[s]);
            m_VertexBuffers[s] = nullptr;
        }
    }
    std::copy(std::begin(data.channels), std::end(data.channels), m_Channels);
    m_VertexCount = uint32_t(std::max(data.vertexCount, 0));
}

void MetalVBO::UpdateIndexData(const IndexBufferData& data)
{
    if (data.indices != nullptr && data.count > 0)
    {
        size_t length = 0;
        // Indices are 16 bits wide, hence two bytes each. The length that comes back becomes
        // m_IndexBytes, the limit DrawVBO checks its ranges against.
        m_IndexBuffer = metal::UpdateBuffer(m_IndexBuffer, true, data.indices, size_t(data.count) * 2, &length);
        m_IndexBytes = uint32_t(length);
    }
    else
    {
        MTLRelease(m_IndexBuffer);
        m_IndexBuffer = nullptr;
        // Zero makes DrawVBO return at once, without the console message it prints for a missing
        // buffer.
        m_IndexBytes = 0;
    }
}

// The mapped pointer is good only until the stream's buffer is next replaced, by another map or by
// UpdateVertexData. On failure out is left untouched.
bool MetalVBO::MapVertexStream(VertexStreamData& out, unsigned stream)
{
    if (stream >= unsigned(kMaxVertexStreams) || m_VertexBuffers[stream] == nullptr)
    {
        printf_console("metal: attempt to map null vertex buffer\n");
        return false;
    }
    ReplaceWithCopy(m_VertexBuffers[stream]);
    out.buffer = static_cast<uint8_t*>(m_VertexBuffers[stream]->Contents());
    out.channelMask = m_Streams[stream].channelMask;
    out.stride = m_Streams[stream].stride;
    out.vertexCount = int(m_VertexCount);
    return true;
}

// Unpacks the stride bytes again. Strides of 32 and 12 with 100 vertices and 600 index bytes give
// 44 * 100 + 600 = 5000.
int MetalVBO::GetRuntimeMemorySize() const
{
    uint32_t strides = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        strides += (m_PackedStrides >> (8 * s)) & 0xFF;
    return int(strides * m_VertexCount + m_IndexBytes);
}

// Returns the pipeline setup's result; callers draw only on 1. Each stream has its own buffer, so
// it is bound at offset 0. The pipeline comes last because it needs the declaration, which depends
// on the channels, the strides and the texgen masks.
int MetalVBO::BindVertexStreams(GfxDeviceMetal& device, const ChannelAssigns& channels)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_VertexBuffers[s] != nullptr)
            device.SetupVertexStream(m_VertexBuffers[s], 0, s);
    const MetalVertexDecl& decl =
        device.GetVertexDecls().GetVertexDecl(channels, m_Channels, m_PackedStrides, device.TexGenMasks());
    if (decl.needsDummy)
        device.SetupDummyVertexStream();
    return device.SetupMetalPipeline(&decl, channels);
}

// firstIndexByte is an offset in bytes, while indexCount counts indices.
void MetalVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                       GfxPrimitiveType topology, uint32_t, uint32_t vertexCount)
{
    if (m_IndexBytes == 0)
        return;
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (m_VertexBuffers[0] == nullptr || m_IndexBuffer == nullptr)
    {
        printf_console("metal: VB or IB is null\n");
        return;
    }
    // Outside ranges: never read past the mesh's indices.
    if (device == nullptr || firstIndexByte > m_IndexBytes || indexCount > (m_IndexBytes - firstIndexByte) / 2)
        return;
    if (BindVertexStreams(*device, channels) != 1)
        return;
    MTLBuffer* indexBuffer = m_IndexBuffer;
    uint32_t offset = firstIndexByte;
    uint32_t drawn = indexCount;
    // Metal has no quad primitive, so each group of four indices is rewritten as six in the shared
    // index ring. Ten indices make two quads, and so 12 indices.
    if (topology == kPrimitiveQuads)
    {
        drawn = indexCount / 4 * 6;
        uint32_t bytes = 0;
        uint8_t* dest = metal::MapDynamicIndexBuffer(drawn, &bytes);
        metal::DynamicBuffer& slot = metal::g_CustomIndexRing.Current();
        FillIndexBufferForQuads(reinterpret_cast<uint16_t*>(dest), bytes,
                                reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(m_IndexBuffer->Contents()) +
                                                                  firstIndexByte),
                                indexCount / 4);
        // The draw now reads from the ring. The offset is taken before used moves on, because it
        // marks where these indices begin.
        indexBuffer = slot.buffer;
        offset = slot.used;
        slot.used += bytes;
    }
    if (metal::g_CurrentEncoder != nullptr)
        metal::g_CurrentEncoder->DrawIndexedPrimitives(MTLPrimitiveType(metal::TopologyMetal(topology)), drawn,
                                                       MTLIndexTypeUInt16, indexBuffer, offset);
    // Uses the caller's index count, not the expanded one: PrimitiveCount already counts a quad as
    // two triangles.
    device->GetFrameStats().AddDrawCall(PrimitiveCount(topology, int(indexCount)), int(vertexCount));
}

// Draws the mesh's vertices with indices supplied by the caller. They are copied into the ring, so
// the caller's memory is not needed once this returns.
void MetalVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                 GfxPrimitiveType topology, uint32_t, uint32_t, uint32_t drawVertexCount)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (m_VertexBuffers[0] == nullptr)
    {
        printf_console("metal: VB is null\n");
        return;
    }
    if (device == nullptr || indices == nullptr || indexCount == 0)
        return;
    uint32_t bytes = 0;
    uint8_t* dest = metal::MapDynamicIndexBuffer(indexCount, &bytes);
    std::memcpy(dest, indices, bytes);
    metal::DynamicBuffer& slot = metal::g_CustomIndexRing.Current();
    // Buffer and offset are saved before the advance, which moves used past the indices just
    // written.
    MTLBuffer* ring = slot.buffer;
    const uint32_t offset = slot.used;
    metal::AdvanceDynamicBuffer(slot, bytes);
    if (BindVertexStreams(*device, channels) != 1)
        return;
    if (metal::g_CurrentEncoder != nullptr)
        metal::g_CurrentEncoder->DrawIndexedPrimitives(MTLPrimitiveType(metal::TopologyMetal(topology)), indexCount,
                                                       MTLIndexTypeUInt16, ring, offset);
    device->GetFrameStats().AddDrawCall(PrimitiveCount(topology, int(indexCount)), int(drawVertexCount));
}

// The capacities are in bytes and apply to every slot of the two rings. NewFrame runs at the end
// so that the rings are set to the present frame before the first chunk is asked for.
DynamicMetalVBO::DynamicMetalVBO(uint32_t vertexCapacity, uint32_t indexCapacity)
{
    for (int i = 0; i < metal::DynamicBufferRing::kSlots; ++i)
    {
        m_Vertices.slots[i].buffer = metal::CreateBuffer(nullptr, vertexCapacity);
        m_Vertices.slots[i].capacity = vertexCapacity;
        m_Indices.slots[i].buffer = metal::CreateBuffer(nullptr, indexCapacity);
        m_Indices.slots[i].capacity = indexCapacity;
    }
    NewFrame(metal::buffer::g_CurFrame, metal::buffer::g_SafeFrame.load(std::memory_order_relaxed));
}

DynamicMetalVBO::~DynamicMetalVBO()
{
    m_Vertices.Release();
    m_Indices.Release();
    MTLRelease(m_QuadsIB);
}

// Both rings move with the same frame numbers. A chunk not yet drawn must not be carried across
// this call, because DrawChunk takes the buffers from the slots current at that time.
void DynamicMetalVBO::NewFrame(int frame, int safeFrame)
{
    m_Vertices.NewFrame(frame, safeFrame);
    m_Indices.NewFrame(frame, safeFrame);
}

// Lends space for one chunk and keeps its layout for ReleaseChunk and DrawChunk, so a second call
// before the draw overwrites the first chunk's state. The vertices are interleaved: the stride is
// the sum of the default sizes of the channels whose bits are set.
bool DynamicMetalVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                               void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastRenderMode = mode;
    uint32_t stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += uint32_t(VBO::GetDefaultChannelByteSize(channel));
    m_LastChunkStride = stride;
    metal::DynamicBuffer& vertices = m_Vertices.Current();
    // Comes before the offset and the write pointer are read, so that both describe the buffer
    // after any growth. A maxVertices of 0 still reserves room for 8.
    metal::EnsureDynamicBufferLength(vertices, stride * (maxVertices != 0 ? maxVertices : 8));
    m_VertexOffset = vertices.used;
    *outVertices = metal::DynamicBufferWritePointer(vertices);
    if (outIndices != nullptr)
        *outIndices = nullptr;
    // Plain strips and quads are drawn without caller indices, so they get no index space and
    // *outIndices stays null.
    if (maxIndices != 0 && mode != kChunkTriangleStrip && mode != kChunkQuads)
    {
        metal::DynamicBuffer& indices = m_Indices.Current();
        metal::EnsureDynamicBufferLength(indices, maxIndices * 2);
        m_IndexOffset = indices.used;
        if (outIndices != nullptr)
            *outIndices = metal::DynamicBufferWritePointer(indices);
    }
    return true;
}

// Ends the loan. The ring advances by what was written, not by what was reserved: 60 vertices of
// 24 bytes take 1440 bytes, even if 100 were asked for. The unused rest goes to the next chunk.
void DynamicMetalVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // These two modes are complete without indices. In other modes an index count of 0 means an
    // empty chunk, which is marked by clearing the channel mask that DrawChunk tests.
    const bool nonIndexed = m_LastRenderMode == kChunkTriangleStrip || m_LastRenderMode == kChunkQuads;
    if (actualVertices != 0 && (actualIndices != 0 || nonIndexed))
    {
        metal::AdvanceDynamicBuffer(m_Vertices.Current(), actualVertices * m_LastChunkStride);
        metal::AdvanceDynamicBuffer(m_Indices.Current(), actualIndices * 2);
    }
    else
        m_LastChunkShaderChannelMask = 0; // nothing to draw
}

// Two triangles per quad, with the vertices in the order 1, 2, 0 and 2, 3, 0. Quad 1 becomes 5, 6,
// 4, 6, 7, 4. The pattern does not depend on the vertex data, so one buffer serves all quad draws.
// Indices are 16 bits, so kQuadCount must not exceed 16384.
void DynamicMetalVBO::InitializeQuadsIB()
{
    std::vector<uint16_t> indices(size_t(kQuadCount) * 6);
    for (uint32_t q = 0; q < kQuadCount; ++q)
    {
        const uint16_t v = uint16_t(q * 4);
        uint16_t* out = &indices[q * 6];
        out[0] = uint16_t(v + 1);
        out[1] = uint16_t(v + 2);
        out[2] = v;
        out[3] = uint16_t(v + 2);
        out[4] = uint16_t(v + 3);
        out[5] = v;
    }
    m_QuadsIB = metal::CreateBuffer(indices.data(), indices.size() * 2);
}

// The caller must have bound stream 0 at offset already, since the first batch does not bind it.
// Vertices beyond a multiple of four are ignored.
void DynamicMetalVBO::DrawQuads(GfxDeviceMetal& device, MTLBuffer* vertices, uint32_t offset, uint32_t stride,
                                uint32_t vertexCount)
{
    if (m_QuadsIB == nullptr)
        InitializeQuadsIB();
    const uint32_t quads = vertexCount / 4;
    for (uint32_t first = 0; first < quads; first += kQuadCount)
    {
        // The shared indices start at vertex 0 in each batch, so later batches move the vertex
        // stream forward instead, by four vertices for each quad already drawn.
        if (first != 0)
            device.SetupVertexStream(vertices, offset + first * 4 * stride, 0);
        const uint32_t part = std::min(kQuadCount, quads - first);
        if (metal::g_CurrentEncoder != nullptr)
            metal::g_CurrentEncoder->DrawIndexedPrimitives(MTLPrimitiveTypeTriangle, part * 6, MTLIndexTypeUInt16,
                                                           m_QuadsIB, 0);
    }
}

// Uses the offsets saved by GetChunk, not the ring's present position, which ReleaseChunk has
// moved on. The chunk's state is not cleared, so it can be drawn again until the next GetChunk or
// NewFrame.
void DynamicMetalVBO::DrawChunk(const ChannelAssigns& channels)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (m_LastChunkShaderChannelMask == 0 || device == nullptr)
        return;
    MTLBuffer* vertices = m_Vertices.Current().buffer;
    device->SetupVertexStream(vertices, m_VertexOffset, 0);
    const MetalVertexDecl& decl =
        device->GetVertexDecls().GetVertexDecl(channels, m_LastChunkShaderChannelMask, device->TexGenMasks());
    if (decl.needsDummy)
        device->SetupDummyVertexStream();
    if (device->SetupMetalPipeline(&decl, channels) != 1)
        return;
    MTLRenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    MTLBuffer* indices = m_Indices.Current().buffer;
    auto indexed = [&](MTLPrimitiveType type) {
        if (encoder != nullptr)
            encoder->DrawIndexedPrimitives(type, m_LastChunkIndices, MTLIndexTypeUInt16, indices, m_IndexOffset);
    };
    const int n = int(m_LastChunkIndices);
    switch (m_LastRenderMode)
    {
    case kChunkTriangleStrip:
        if (encoder != nullptr)
            encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, m_LastChunkVertices);
        device->AddDrawStats(kPrimitiveTriangleStripDeprecated, int(m_LastChunkVertices));
        return;
    case kChunkQuads:
        DrawQuads(*device, vertices, m_VertexOffset, m_LastChunkStride, m_LastChunkVertices);
        device->GetFrameStats().AddDrawCall(PrimitiveCount(kPrimitiveQuads, int(m_LastChunkVertices)),
                                            int(m_LastChunkVertices));
        return;
    case kChunkIndexedTriangleStrip: indexed(MTLPrimitiveTypeTriangleStrip); break;
    case kChunkIndexedLines: indexed(MTLPrimitiveTypeLine); break;
    case kChunkIndexedPoints: indexed(MTLPrimitiveTypePoint); break;
    default: indexed(MTLPrimitiveTypeTriangle); break;
    }
    // Maps the render mode to a topology for counting primitives. Plain strips and quads have
    // returned above with their own statistics; a mode outside 0 to 6 counts as 0 primitives.
    static const int kTopologies[7] = {kPrimitiveTriangles, 0, 0, kPrimitiveTriangleStripDeprecated, kPrimitiveLines,
                                       kPrimitivePoints, kPrimitiveTriangles};
    const int mode = int(m_LastRenderMode);
    const int primitives = mode >= 0 && mode <= 6 ? PrimitiveCount(kTopologies[mode], n) : 0;
    device->GetFrameStats().AddDrawCall(primitives, int(m_LastChunkVertices));
}

// Copies the vertices into the ring and draws them at once. They must have the fixed immediate
// layout of kImmediateStride bytes each, whatever texCoordCount says; that count only helps to
// choose the declaration.
void DynamicMetalVBO::DrawImmediateChunk(int topology, int texCoordCount, const ChannelAssigns& channels,
                                         uint32_t vertexCount, const void* vertices)
{
    GfxDeviceMetal* device = GetGfxDeviceMetal();
    if (device == nullptr || vertexCount == 0)
        return;
    const uint32_t stride = VertexDeclarationsMetal::kImmediateStride;
    metal::DynamicBuffer& slot = m_Vertices.Current();
    metal::EnsureDynamicBufferLength(slot, vertexCount * stride);
    // Saved before the advance, because both the stream binding and the quad batches need the
    // start of this data.
    const uint32_t offset = slot.used;
    std::memcpy(metal::DynamicBufferWritePointer(slot), vertices, size_t(vertexCount) * stride);
    metal::AdvanceDynamicBuffer(slot, vertexCount * stride);
    device->SetupVertexStream(slot.buffer, offset, 0);
    const MetalVertexDecl& decl =
        device->GetVertexDecls().GetImmediateVertexDecl(texCoordCount, channels.GetSourceMap(), device->TexGenMasks());
    if (decl.needsDummy)
        device->SetupDummyVertexStream();
    if (device->SetupMetalPipeline(&decl, channels) != 1)
        return;
    MTLRenderCommandEncoder* encoder = metal::g_CurrentEncoder;
    switch (topology)
    {
    case kPrimitiveTriangles:
        if (encoder != nullptr)
            encoder->DrawPrimitives(MTLPrimitiveTypeTriangle, 0, vertexCount);
        break;
    case kPrimitiveTriangleStripDeprecated:
        if (encoder != nullptr)
            encoder->DrawPrimitives(MTLPrimitiveTypeTriangleStrip, 0, vertexCount);
        break;
    case kPrimitiveQuads: DrawQuads(*device, slot.buffer, offset, stride, vertexCount); break;
    case kPrimitiveLines:
        if (encoder != nullptr)
            encoder->DrawPrimitives(MTLPrimitiveTypeLine, 0, vertexCount);
        break;
    default: break;
    }
    device->AddDrawStats(topology, int(vertexCount));
}

VBO* GfxDeviceMetal::CreateVBO()
{
    VBO* vbo = new MetalVBO;
    OnCreateVBO(vbo);
    return vbo;
}

// The deletion hook runs first, while the object still exists. A null pointer is ignored.
void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    delete vbo;
}

// Created on first use and shared by later callers. Each ring slot starts with 1048576 bytes for
// vertices and 65536 for indices, which is room for 32768 indices.
DynamicVBO& GfxDeviceMetal::GetDynamicVBO()
{
    if (m_DynamicVBO == nullptr)
        m_DynamicVBO = new DynamicMetalVBO(1048576, 65536);
    return *m_DynamicVBO;
}
