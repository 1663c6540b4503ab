// The mesh's device vertex buffer: layouts, filling and refilling, and the upload after loading
// that drops the main-memory copies of a mesh that is not readable.
#include "Runtime/Filters/Mesh/LodMesh.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"

VertexStreamsLayout Mesh::GetStreamsLayout() const
{
    // Skinning rewrites positions, normals and tangents: they get a stream of their own.
    if (!m_Skin.empty() || !m_Shapes.channels.empty())
        return kVertexStreamsSkinnedHotColdSplit;
    return kVertexStreamsDefault;
}

VertexChannelsLayout Mesh::GetChannelsLayout() const
{
    if (gGraphicsCaps.hasCompressedVertexChannels)
    {
        if (m_StreamCompression == 2)
            return kVertexChannelsCompressedAggressive;
        if (m_StreamCompression == 1)
            return kVertexChannelsCompressed;
    }
    return kVertexChannelsDefault;
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    m_CachedSkin2.clear();
    m_CachedSkin1.clear();
    m_MaxBoneIndex = -1;
    // A main-memory copy already dropped by an earlier upload is not brought back.
    if (m_VertexData.GetDataPtr() != nullptr)
        ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask());
    SwizzleVertexColorsIfNeeded();
    // The skinned mesh renderer fills buffers of its own from the main-memory data.
    if (!m_Skin.empty())
        return;
    const uint32_t channels = m_VertexData.GetChannelMask();
    if (m_IsReadable)
    {
        CreateSharedVBO(channels);
        return;
    }
    CreateSharedVBO(channels | (m_KeepVertices ? 0u : (1u << kShaderChannelColor)));
    if (!m_KeepVertices && m_VBO != nullptr && !m_VBO->IsUsingSourceVertices())
    {
        m_VertexData.Deallocate();
        m_VBO->UnloadSourceVertices();
    }
    if (!m_KeepIndices && m_VBO != nullptr && !m_VBO->IsUsingSourceIndices())
        m_IndexBuffer.clear();
}

VBO* Mesh::GetSharedVBO(uint32_t wantedChannels)
{
    if (wantedChannels == 0)
        wantedChannels = 1u << kShaderChannelVertex;
    // The data is gone from main memory: the buffer cannot be filled again.
    if (!m_IsReadable && !m_KeepVertices && m_VBO != nullptr)
        return m_VBO;
    if (m_IsDynamic && m_VBO != nullptr && m_VBO->IsVertexBufferLost())
        m_VerticesDirty = true;
    if ((wantedChannels & ~m_ChannelsInVBO) != 0 || m_VerticesDirty || m_IndicesDirty)
        CreateSharedVBO(wantedChannels);
    return m_VBO;
}

void Mesh::CreateSharedVBO(uint32_t wantedChannels)
{
    if (m_IndexBuffer.empty())
    {
        if (m_VBO != nullptr)
        {
            GetGfxDevice().DeleteVBO(m_VBO);
            m_VBO = nullptr;
            m_VerticesDirty = m_IndicesDirty = true;
        }
        return;
    }
    // Programs without a device (the data builder) keep the data in main memory only.
    if (!IsGfxDevice())
        return;
    if (m_VBO == nullptr)
        m_VBO = GetGfxDevice().CreateVBO();
    const uint32_t channels = m_ChannelsInVBO | wantedChannels;
    if (m_VerticesDirty || channels != m_ChannelsInVBO)
    {
        if (m_IsDynamic)
            m_VBO->SetVertexStreamMode(0, kStreamDynamic);
        VertexBufferData vertices;
        GetVertexBufferData(vertices, channels);
        m_VBO->UpdateVertexData(vertices);
    }
    if (m_IndicesDirty)
    {
        if (m_IsDynamic)
            m_VBO->SetIndicesDynamic(true);
        IndexBufferData indices;
        GetIndexBufferData(indices);
        m_VBO->UpdateIndexData(indices);
    }
    m_VerticesDirty = m_IndicesDirty = false;
    m_ChannelsInVBO = channels;
}

bool Mesh::CopyToVBO(uint32_t wantedChannels, VBO& vbo)
{
    if (m_IndexBuffer.empty())
        return false;
    VertexBufferData vertices;
    GetVertexBufferData(vertices, wantedChannels);
    vbo.UpdateVertexData(vertices);
    IndexBufferData indices;
    GetIndexBufferData(indices);
    vbo.UpdateIndexData(indices);
    return true;
}

void Mesh::GetVertexBufferData(VertexBufferData& buffer, uint32_t wantedChannels)
{
    InitVertexBufferData(wantedChannels);
    for (int c = 0; c < kShaderChannelCount; ++c)
        buffer.channels[c] = m_VertexData.GetChannel(c);
    for (int s = 0; s < kMaxVertexStreams; ++s)
        buffer.streams[s] = m_VertexData.GetStream(s);
    // A missing texture-coordinate set reads the one before it.
    for (int set = kShaderChannelTexCoord0; set <= kShaderChannelTexCoord1; ++set)
    {
        if (buffer.channels[set].dimension != 0)
            continue;
        for (int earlier = set - 1; earlier >= kShaderChannelTexCoord0; --earlier)
            if (buffer.channels[earlier].dimension != 0)
            {
                buffer.channels[set] = buffer.channels[earlier];
                buffer.streams[buffer.channels[earlier].stream].channelMask |= 1u << set;
                break;
            }
    }
    buffer.buffer = m_VertexData.GetDataPtr();
    buffer.bufferSize = m_VertexData.GetDataSize();
    buffer.vertexCount = int(m_VertexData.GetVertexCount());
}

void Mesh::GetIndexBufferData(IndexBufferData& buffer) const
{
    buffer.indices = m_IndexBuffer.empty() ? nullptr : reinterpret_cast<const uint16_t*>(m_IndexBuffer.data());
    buffer.count = int(m_IndexBuffer.size() / 2);
    buffer.hasTopologies = 0;
    for (const SubMesh& sub : m_SubMeshes)
        buffer.hasTopologies |= 1u << (uint32_t(sub.topology) & 31);
}

void Mesh::InitVertexBufferData(uint32_t wantedChannels)
{
    const uint32_t color = 1u << kShaderChannelColor;
    if (m_VertexData.GetDataPtr() == nullptr || (wantedChannels & color) == 0 || m_VertexData.HasChannel(kShaderChannelColor))
        return;
    ResizeVertices(m_VertexData.GetVertexCount(), m_VertexData.GetChannelMask() | color);
    InitChannelsToDefault(0, m_VertexData.GetVertexCount(), color);
}

void Mesh::SwizzleVertexColorsIfNeeded()
{
    // Both directions of this platform's colour-order conversion leave the bytes as they are.
    m_VertexColorsSwizzled = gGraphicsCaps.needsBGRAVertexColors;
}
