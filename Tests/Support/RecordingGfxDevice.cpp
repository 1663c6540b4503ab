/*
 * Turns device, vertex buffer and dynamic chunk calls into lines of text that tests compare. The
 * device owns the call list, and the buffers it creates hold a reference to that same list, so
 * their entries interleave with the device's own in call order. Setters whose state the null
 * device keeps forward to it before recording; others only record. Bulk data such as vertices,
 * indices and source maps is left out of the text and kept in public members. A dynamic chunk goes
 * through get, release and draw, each step using sizes stored by the one before.
 */
#include "Tests/Support/RecordingGfxDevice.h"

#include <algorithm>
#include <typeinfo>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
GfxDevice* CreateRecordingGfxDevice()
{
    return new RecordingGfxDevice();
}
} // namespace

void RegisterRecordingGfxDevice()
{
    // Takes the null renderer's slot, so a device made for that renderer id afterwards is a
    // recording one.
    RegisterGfxDeviceCreator(kGfxRendererNull, &CreateRecordingGfxDevice);
}

void RecordingGfxDevice::DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count)
{
    // The exact dynamic type is compared, so a derived recorder fails this test and reaches the
    // loop below, where its own DynamicBatchSprite override sees each sprite.
    if (typeid(*this) == typeid(RecordingGfxDevice))
    {
        NullGfxDevice::DynamicBatchSprites(sprites, count);
        return;
    }
    for (const DynamicBatchedSprite* sprite = sprites; sprite != sprites + count; ++sprite)
        DynamicBatchSprite(sprite->matrix, sprite->vertices, sprite->vertexCount, sprite->indices, sprite->indexCount,
                           sprite->color);
}

void RecordingGfxDevice::SetWorldMatrix(const float* matrix)
{
    // The base keeps the matrix for later reads; the recorded line carries no values.
    NullGfxDevice::SetWorldMatrix(matrix);
    Record("SetWorldMatrix");
}

void RecordingGfxDevice::SetViewMatrix(const float* matrix)
{
    NullGfxDevice::SetViewMatrix(matrix);
    Record("SetViewMatrix");
}

void RecordingGfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    NullGfxDevice::SetProjectionMatrix(matrix);
    Record("SetProjectionMatrix");
}

void RecordingGfxDevice::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    // Mode 1 with backface set gives "SetNormalizationBackface 1 flip"; without it the suffix is
    // absent.
    Record("SetNormalizationBackface " + std::to_string(int(mode)) + (backface ? " flip" : ""));
}

void RecordingGfxDevice::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                    TextureDimension dim, float bias)
{
    // std::to_string prints floats with six decimals, so a bias of -0.5 is recorded as "-0.500000"
    // and expected strings must match that.
    Record("SetTexture stage " + std::to_string(int(shaderType)) + " unit " + std::to_string(unit) + " sampler " +
           std::to_string(samplerUnit) + " id " + std::to_string(texture.m_ID) + " dim " + std::to_string(int(dim)) +
           " bias " + std::to_string(bias));
}

void RecordingGfxDevice::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                             const float* matrix)
{
    // Only the first matrix element is recorded, and it is read even when identity is true, so
    // matrix must never be null.
    Record("SetTextureTransform unit " + std::to_string(unit) + " dim " + std::to_string(int(dim)) + " texgen " +
           std::to_string(int(texGen)) + (identity ? " identity" : "") + " m0 " + std::to_string(matrix[0]));
}

void RecordingGfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                          int mipLevel, CubemapFace face)
{
    // The base receives the surfaces themselves; the text holds just the count, mip and face.
    NullGfxDevice::SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
    Record("SetRenderTargets " + std::to_string(count) + " mip " + std::to_string(mipLevel) + " face " +
           std::to_string(int(face)));
}

void RecordingVBO::UpdateVertexData(const VertexBufferData& buffer)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        m_Streams[s] = buffer.streams[s];
    BufferAllVertexData(buffer);
    vertexBufferLost = false;
    // A null buffer becomes an empty range, which clears uploadedBytes. With keepUploads off the
    // bytes of an earlier upload remain, while the channels and streams below are still replaced.
    if (keepUploads)
        uploadedBytes.assign(buffer.buffer, buffer.buffer ? buffer.buffer + buffer.bufferSize : buffer.buffer);
    std::copy(buffer.channels, buffer.channels + kShaderChannelCount, uploadedChannels);
    std::copy(buffer.streams, buffer.streams + kMaxVertexStreams, uploadedStreams);
    m_Calls.push_back("VBO::UpdateVertexData");
}

void RecordingVBO::UpdateIndexData(const IndexBufferData& buffer)
{
    // The count is in indices, not bytes; null indices leave the vector empty.
    indices.assign(buffer.indices, buffer.indices ? buffer.indices + buffer.count : buffer.indices);
    indexTopologies = buffer.hasTopologies;
    m_Calls.push_back("VBO::UpdateIndexData");
}

void RecordingVBO::DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount)
{
    // Kept outside the text so that a test can check the channel mapping separately from the
    // draw's numbers.
    lastDrawSourceMap = channels.GetSourceMap();
    m_Calls.push_back("VBO::DrawVBO " + std::to_string(firstIndexByte) + " " + std::to_string(indexCount) + " " +
                      std::to_string(int(topology)) + " " + std::to_string(firstVertex) + " " +
                      std::to_string(vertexCount));
}

void RecordingVBO::DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t indexCount, GfxPrimitiveType topology,
                                     uint32_t, uint32_t, uint32_t drawVertexCount)
{
    m_Calls.push_back("VBO::DrawCustomIndexed " + std::to_string(indexCount) + " " + std::to_string(int(topology)) +
                      " " + std::to_string(drawVertexCount));
}

bool RecordingDynamicVBO::GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                                   void** outVertices, void** outIndices)
{
    m_LendedChunk = true;
    m_LastChunkShaderChannelMask = channelMask;
    // The stride follows from the channel mask and is stored because ReleaseChunk needs it to turn
    // a vertex count into bytes.
    m_LastChunkStride = uint32_t(VBO::GetDefaultVertexStride(channelMask));
    m_LastRenderMode = mode;
    // Only the growth is zeroed: callers write every byte they release.
    vertices.resize(size_t(maxVertices) * m_LastChunkStride);
    chunkIndices.resize(maxIndices);
    *outVertices = vertices.data();
    // Callers without indices may pass null for outIndices; asking for zero indices yields a null
    // pointer.
    if (outIndices)
        *outIndices = maxIndices ? chunkIndices.data() : nullptr;
    return true;
}

void RecordingDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    m_LendedChunk = false;
    m_LastChunkVertices = actualVertices;
    m_LastChunkIndices = actualIndices;
    // Trims the chunk to what was really written, keeping the leading bytes: 100 vertices lent at
    // stride 16 take 1600 bytes, and releasing 4 leaves 64.
    vertices.resize(size_t(actualVertices) * m_LastChunkStride);
    chunkIndices.resize(actualIndices);
}

void RecordingDynamicVBO::DrawChunk(const ChannelAssigns&)
{
    // An empty chunk leaves no entry, so a recorded draw always has vertices.
    if (m_LastChunkVertices == 0)
        return;
    m_Calls.push_back("DynamicVBO::DrawChunk " + std::to_string(int(m_LastRenderMode)) + " " +
                      std::to_string(m_LastChunkVertices) + " " + std::to_string(m_LastChunkIndices));
}
