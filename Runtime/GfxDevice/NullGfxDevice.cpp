/*
 * Stores what later getters must return and does the bookkeeping for vertex buffers, with no
 * graphics calls. Setters copy their input, so callers may reuse their arrays at once. Dynamic
 * geometry goes through GetChunk, which lends zeroed memory, and then ReleaseChunk, which records
 * how much of it was used.
 */
#include "Runtime/GfxDevice/NullGfxDevice.h"

#include <algorithm>

#include "External/lumaform/Library/Program.h"

void NullVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        m_Streams[s] = buffer.streams[s];
    BufferAllVertexData(buffer);
}

bool NullDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                              void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = channelMask;
    m_LastChunkStride = uint32_t(VBO::GetDefaultVertexStride(channelMask));
    m_LastRenderMode = mode;
    // Four vertices of 24 bytes give 96 zeroed bytes. Assigning may move the storage, so pointers
    // from an earlier chunk end here.
    m_Vertices.assign(size_t(maxVertices) * m_LastChunkStride, 0);
    m_Indices.assign(maxIndices, 0);
    *outVertices = m_Vertices.data();
    // Callers that want no indices may pass null; those that ask for zero get a null pointer back.
    if (outIndices)
        *outIndices = maxIndices ? m_Indices.data() : nullptr;
    return true;
}

void NullDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
}

VBO* NullGfxDevice::CreateVBO()
{
    VBO* vbo = new NullVBO();
    OnCreateVBO(vbo);
    return vbo;
}

void NullGfxDevice::DeleteVBO(VBO* vbo)
{
    // The device's bookkeeping has to drop the buffer while it still exists.
    OnDeleteVBO(vbo);
    delete vbo;
}

void NullGfxDevice::DestroySubProgram(Lumaform::SubProgram* subProgram)
{
    delete subProgram;
}

void NullGfxDevice::SetWorldMatrix(const float* matrix)
{
    std::copy(matrix, matrix + 16, m_World.m_Data);
}

void NullGfxDevice::SetViewMatrix(const float* matrix)
{
    std::copy(matrix, matrix + 16, m_View.m_Data);
}

void NullGfxDevice::GetMatrix(float* outMatrix) const
{
    // The world-view matrix, as the fixed-function pipeline's model-view.
    Matrix4x4f worldView = m_View;
    // The order matters: this is view times world, built in a copy so that m_View stays as set.
    worldView *= m_World;
    std::copy(worldView.m_Data, worldView.m_Data + 16, outMatrix);
}

void NullGfxDevice::SetViewport(int x, int y, int width, int height)
{
    const int port[4] = {x, y, width, height};
    std::copy(port, port + 4, m_Viewport);
}

void NullGfxDevice::GetViewport(int* outPort) const
{
    std::copy(m_Viewport, m_Viewport + 4, outPort);
}

void NullGfxDevice::SetScissorRect(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::copy(rect, rect + 4, m_Scissor);
    // Setting a rectangle also turns scissoring on; only DisableScissor turns it off.
    m_ScissorEnabled = true;
}

void NullGfxDevice::GetScissorRect(int* outScissor) const
{
    std::copy(m_Scissor, m_Scissor + 4, outScissor);
}

void NullGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int,
                                     CubemapFace)
{
    // Only the first colour surface is remembered; with a count of 0 the array is not read and may
    // be null.
    m_ActiveColor = count > 0 ? colorSurfaces[0] : RenderSurfaceHandle();
    m_ActiveDepth = depthSurface;
}
