/*
 * Turns operations on a vertex buffer into commands that name it by its holder cell, or passes
 * them straight to the real buffer when no commands are written. Sizes, stream modes and lost
 * flags are kept on this side, so questions about them need no answer from the worker. Data
 * follows its command in the stream, in the order the reader expects. The dynamic buffer lends its
 * own memory in GetChunk, sends the filled part in ReleaseChunk and then draws that chunk with
 * DrawChunk.
 */
#include "Runtime/GfxDevice/threaded/ThreadedVBO.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

ThreadedVBO::ThreadedVBO(GfxDeviceClient& client)
    : m_Client(client)
    , m_Holder(nullptr)
    , m_DirectBuffer(nullptr)
    , m_VertexBufferSize(0)
    , m_IndexBufferSize(0)
    , m_MappedFromRenderThread(false)
    , m_VertexBufferLost(false)
    , m_IndexBufferLost(false)
{
    // The cell is allocated apart from this object because queued commands name the buffer by the
    // cell's address, and they may run after the proxy is gone.
    void* cell = QUARN_MALLOC_ALIGNED(kMemGfxThread, sizeof(ThreadedVBOHolder), 16);
    m_Holder = new (cell) ThreadedVBOHolder(nullptr);
    if (m_Client.IsThreaded())
    {
        // The cell stays null until the worker has run this command. Later commands can still name
        // it at once, since they carry the cell and not the buffer.
        m_Client.WriteCommand(kGfxCmd_VBO_Constructor, m_Holder);
        m_Client.Submit();
        return;
    }
    // Filled at once, so that commands recorded later name a filled cell.
    if (GfxThreadableDevice* real = m_Client.GetRealDevice())
        m_DirectBuffer = real->CreateVBO();
    m_Holder->store(m_DirectBuffer, std::memory_order_release);
}

ThreadedVBO::~ThreadedVBO()
{
    // The cell must not be freed here: commands written earlier may still be waiting in the stream
    // and name it. The destructor command comes behind them, so they run first.
    if (m_Client.IsThreaded())
        m_Client.WriteCommand(kGfxCmd_VBO_Destructor, m_Holder);
    else
    {
        if (m_DirectBuffer)
            m_Client.GetRealDevice()->DeleteVBO(m_DirectBuffer);
        // Placement new made the cell, so its destructor is called by hand before the memory goes
        // back under the same label it was allocated with.
        m_Holder->~ThreadedVBOHolder();
        QUARN_FREE(kMemGfxThread, m_Holder);
    }
    m_Holder = nullptr;
    m_DirectBuffer = nullptr;
}

// Asked anew for each operation, because a client without a render thread also writes commands
// while it records a list.
bool ThreadedVBO::IsWritingCommands() const
{
    return m_Client.IsSerializing();
}

void ThreadedVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    // Size, lost flag and stream layout are updated before the ways part, so they are right
    // whether the data goes directly or by command.
    m_VertexBufferSize = uint32_t(buffer.bufferSize);
    m_VertexBufferLost = false;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        m_Streams[s] = buffer.streams[s];
    if (!IsWritingCommands())
    {
        RealBuffer()->UpdateVertexData(buffer);
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_UpdateVertexData, m_Holder);
    m_Client.m_CurrentStream->WriteValue<VertexBufferData>(buffer);
    // The block goes first and the bytes only if there are any; the pointer inside the block tells
    // the two cases apart.
    if (buffer.buffer)
        m_Client.WriteBufferData(buffer.buffer, int(buffer.bufferSize));
    if (m_MappedFromRenderThread)
        UnbufferVertexData();
    else
        BufferAccessibleVertexData(buffer);
}

void ThreadedVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // Indices are 16 bits wide, so 300 of them make 600 bytes. The size follows the requested
    // count even when no indices are given.
    m_IndexBufferSize = uint32_t(buffer.count) * 2;
    m_IndexBufferLost = false;
    if (!IsWritingCommands())
    {
        RealBuffer()->UpdateIndexData(buffer);
        return;
    }
    // Without indices the count goes as 0: the reader reads count x 2 bytes in every case.
    const int count = buffer.indices ? buffer.count : 0;
    m_Client.WriteCommand(kGfxCmd_VBO_UpdateIndexData, m_Holder);
    m_Client.m_CurrentStream->WriteValue<int32_t>(count);
    m_Client.m_CurrentStream->WriteValue<uint32_t>(buffer.hasTopologies);
    m_Client.WriteBufferData(buffer.indices, count * 2);
}

void ThreadedVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                          GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // Comes before the choice of path, so that the client's preparation for a draw happens ahead
    // of the draw itself, in direct calls as in the stream.
    m_Client.BeforeDrawCall(false);
    if (!IsWritingCommands())
    {
        RealBuffer()->DrawVBO(channels, firstIndexByte, indexCount, topology, firstVertex, vertexCount);
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_Draw, GfxCmdVBODraw{m_Holder, channels, firstIndexByte, indexCount,
                                                          int32_t(topology), firstVertex, vertexCount});
    m_Client.Submit();
}

void ThreadedVBO::DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                    GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                    uint32_t drawVertexCount)
{
    m_Client.BeforeDrawCall(false);
    if (!IsWritingCommands())
    {
        RealBuffer()->DrawCustomIndexed(channels, indices, indexCount, topology, vertexRangeBegin, vertexRangeEnd,
                                        drawVertexCount);
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_DrawCustomIndexed,
                          GfxCmdVBODrawCustomIndexed{m_Holder, channels, indexCount, int32_t(topology), vertexRangeBegin,
                                                     vertexRangeEnd, drawVertexCount});
    // The caller's indices are written into the stream and not passed by pointer, as the draw may
    // run after the caller has reused its memory. The reader gets the length from indexCount in
    // the block before them.
    m_Client.m_CurrentStream->WriteStreamingData(indices, indexCount * 2, 4, kGfxStreamingChunkSize);
    m_Client.Submit();
}

void ThreadedVBO::Recreate()
{
    if (!IsWritingCommands())
    {
        RealBuffer()->Recreate();
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_Recreate, m_Holder);
}

// When commands are written the caller gets main-thread memory from the buffered base class, and
// the real buffer sees nothing until UnmapVertexStream sends it. The answer is the mapped flag,
// which that path leaves to the base class.
bool ThreadedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (!IsWritingCommands())
        m_IsStreamMapped[stream] = RealBuffer()->MapVertexStream(outData, stream);
    else
        BufferedVBO::MapVertexStream(outData, stream);
    return m_IsStreamMapped[stream];
}

void ThreadedVBO::UnmapVertexStream(unsigned stream)
{
    if (!IsWritingCommands())
        RealBuffer()->UnmapVertexStream(stream);
    else
    {
        BufferedVBO::UnmapVertexStream(stream);
        // The whole stream is sent, however little of it was changed: 1000 vertices with a stride
        // of 24 make 24000 bytes. Stream index and size go ahead of the bytes, so the reader knows
        // what to take.
        const uint32_t size = uint32_t(m_VertexCount) * m_BufferedStreams[stream].stride;
        m_Client.WriteCommand(kGfxCmd_VBO_UnmapVertexStream, m_Holder);
        m_Client.m_CurrentStream->WriteValue<uint32_t>(stream);
        m_Client.m_CurrentStream->WriteValue<uint32_t>(size);
        m_Client.m_CurrentStream->WriteStreamingData(GetStreamBuffer(stream), size, 4, kGfxStreamingChunkSize);
    }
    m_IsStreamMapped[stream] = false;
}

// A direct buffer answers for itself. Otherwise this side's flag counts: MarkBuffersLost and
// ResetDynamicVB set it and the next UpdateVertexData clears it, so no wait for the worker is
// needed.
bool ThreadedVBO::IsVertexBufferLost() const
{
    return m_DirectBuffer ? m_DirectBuffer->IsVertexBufferLost() : m_VertexBufferLost;
}

bool ThreadedVBO::IsIndexBufferLost() const
{
    return m_DirectBuffer ? m_DirectBuffer->IsIndexBufferLost() : m_IndexBufferLost;
}

void ThreadedVBO::SetVertexStreamMode(unsigned stream, StreamMode mode)
{
    // An unchanged mode costs no command. The base class is told before the ways part, so that the
    // next comparison sees the new mode even while the command is still waiting.
    if (GetVertexStreamMode(stream) == mode)
        return;
    VBO::SetVertexStreamMode(stream, mode);
    if (!IsWritingCommands())
    {
        RealBuffer()->SetVertexStreamMode(stream, mode);
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_SetVertexStreamMode, m_Holder);
    m_Client.m_CurrentStream->WriteValue<uint32_t>(stream);
    m_Client.m_CurrentStream->WriteValue<int32_t>(int32_t(mode));
}

void ThreadedVBO::SetIndicesDynamic(bool dynamic)
{
    if (GetIndicesDynamic() == dynamic)
        return;
    VBO::SetIndicesDynamic(dynamic);
    if (!IsWritingCommands())
    {
        RealBuffer()->SetIndicesDynamic(dynamic);
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_SetIndicesDynamic, m_Holder);
    m_Client.m_CurrentStream->WriteValue<uint32_t>(dynamic ? 1 : 0);
}

int ThreadedVBO::GetRuntimeMemorySize() const
{
    // Reads the cell in either mode; while the worker has not filled it yet the answer is 0.
    const VBO* real = RealBuffer();
    return real ? real->GetRuntimeMemorySize() : 0;
}

void ThreadedVBO::MarkBuffersLost()
{
    m_VertexBufferLost = true;
    m_IndexBufferLost = true;
}

void ThreadedVBO::UseAsStreamOutput()
{
    if (!IsWritingCommands())
    {
        RealBuffer()->UseAsStreamOutput();
        return;
    }
    m_Client.WriteCommand(kGfxCmd_VBO_UseAsStreamOutput, m_Holder);
}

void ThreadedVBO::ResetDynamicVB()
{
    // One dynamic stream is enough to mark the whole vertex buffer lost. The index flag is left
    // alone.
    for (uint8_t mode : m_StreamModes)
        if (mode == kStreamDynamic)
            m_VertexBufferLost = true;
}

// ---- The dynamic buffer

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client)
    , m_MaxIndices(0)
    , m_ValidChunk(false)
{
}

// The lent memory belongs to this object and is reused, so pointers from an earlier chunk are no
// longer valid after this call. A caller without indices may pass null for outIndices.
bool ThreadedDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                                  void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastRenderMode = mode;
    m_LastChunkShaderChannelMask = channelMask;
    uint32_t stride = 0;
    // The stride is the sum of the default sizes of the channels in the mask. If two channels of
    // 12 and 4 bytes are set, it is 16, and 100 vertices get 1600 bytes.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += uint32_t(VBO::GetDefaultChannelByteSize(channel));
    m_LastChunkStride = stride;
    m_LastChunkVertices = maxVertices;
    m_LastChunkIndices = maxIndices;
    m_MaxIndices = maxIndices;
    m_ChunkVertices.resize_uninitialized(size_t(maxVertices) * stride);
    m_ChunkIndices.resize_uninitialized(maxIndices);
    *outVertices = m_ChunkVertices.data();
    if (outIndices)
        *outIndices = m_ChunkIndices.data();
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    // Invalid until the checks below are passed, so an early return also makes DrawChunk do
    // nothing and never draw the chunk before.
    m_ValidChunk = false;
    // Never more than was lent: the bytes are sent from the lent memory.
    if (actualVertices > m_ChunkVertices.size() / (m_LastChunkStride ? m_LastChunkStride : 1))
        actualVertices = uint32_t(m_ChunkVertices.size() / (m_LastChunkStride ? m_LastChunkStride : 1));
    // Both counts are capped at what was lent: with 1600 bytes at stride 16, a claim of 120
    // vertices becomes 100. A mask without channels gives stride 0 and no bytes; the division by 1
    // then yields 0 vertices and the chunk is dropped.
    if (actualIndices > m_MaxIndices)
        actualIndices = m_MaxIndices;
    if (actualVertices == 0)
        return;
    // A chunk lent with room for indices but filled with none has nothing to draw. One lent
    // without indices goes on with a count of 0.
    if (m_MaxIndices != 0 && actualIndices == 0)
        return;
    m_ValidChunk = true;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    ThreadedStreamBuffer& stream = *m_Client.m_CurrentStream;
    m_Client.WriteCommand(kGfxCmd_DynVBO_Chunk, GfxCmdDynVBOChunk{m_LastChunkShaderChannelMask, m_LastChunkStride,
                                                                  actualVertices, actualIndices,
                                                                  int32_t(m_LastRenderMode)});
    // Vertices first, then indices if there are any; the counts and the stride in the block tell
    // the reader both lengths.
    stream.WriteStreamingData(m_ChunkVertices.data(), actualVertices * m_LastChunkStride, 4, kGfxStreamingChunkSize);
    if (actualIndices != 0)
        stream.WriteStreamingData(m_ChunkIndices.data(), actualIndices * 2, 4, kGfxStreamingChunkSize);
    m_Client.Submit();
}

// The command carries only the channels and relies on the chunk sent before it. The valid flag is
// not cleared, so one released chunk can be drawn several times with different channels.
void ThreadedDynamicVBO::DrawChunk(const ChannelAssigns& channels)
{
    if (!m_ValidChunk)
        return;
    m_Client.BeforeDrawCall(false);
    m_Client.WriteCommand(kGfxCmd_DynVBO_DrawChunk, channels);
    m_Client.Submit();
}
