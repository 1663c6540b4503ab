/*
 * Draws the cloth component of its own game object through one vertex buffer whose content is
 * rebuilt when the simulation has delivered new output. Fresh output is first converted by the
 * cloth, then its pending count is cleared and the bounds are recomputed, and only after that are
 * the vertices interleaved and uploaded with 16-bit indices. A mask of the channels last uploaded
 * tells the draw call whether the buffer still suffices, and 0 means there is nothing drawable in
 * it. Visibility changes feed the cloth's suspend count, so an unseen cloth can be paused.
 */
#include "Runtime/Dynamics/ClothRenderer.h"

#include <cstring>

#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(ClothRenderer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(ClothRenderer)

namespace
{
// These need no size check against the vertex count: positions and normals come from the cloth's
// render buffers, and colors are created on demand during the upload.
const uint32_t kAlwaysAvailableChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor);
// A 16-bit index names 0 to 65535, so exactly 65536 vertices still fit.
const size_t kMaxShortIndexedVertices = 65536;
} // namespace

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererCloth, label, mode)
    , m_PauseWhenNotVisible(true)
    , m_AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F))
    , m_ShortIndices(kMemVertexData)
{
}

ClothRenderer::~ClothRenderer()
{
    if (m_VBO != nullptr)
        GetGfxDevice().DeleteVBO(m_VBO);
}

template<class TransferFunction>
void ClothRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remap pass visits object references only, and a bool holds none, so it is skipped there.
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_PauseWhenNotVisible, "m_PauseWhenNotVisible");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(ClothRenderer)

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReloadVBOToGfxDevice();
}

// Replaces the buffer with an empty one. Zeroing the channel mask matters: any channel requested
// by the next draw then counts as missing, which forces a full refill.
void ClothRenderer::ReloadVBOToGfxDevice()
{
    GfxDevice& device = GetGfxDevice();
    if (m_VBO != nullptr)
        device.DeleteVBO(m_VBO);
    m_VBO = device.CreateVBO();
    m_VBO->SetVertexStreamMode(0, kStreamDynamic);
    m_VBO->SetIndicesDynamic(true);
    m_ChannelsInVBO = m_UnavailableChannels = 0;
}

// Looks the cloth up anew on each call instead of caching it, so callers must handle null, both
// for a renderer without a game object and for an object without a cloth.
Quarn::InteractiveCloth* ClothRenderer::GetCloth() const
{
    Quarn::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Quarn::InteractiveCloth>() : nullptr;
}

// ---- Visibility ----------------------------------------------------------------------------------

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    Quarn::InteractiveCloth* cloth = GetCloth();
    // Only a suspension this renderer added is taken back, which keeps the cloth's count balanced
    // with its other reasons. The pause option is deliberately not tested here: if it was switched
    // off while the cloth was invisible, the earlier suspension must still be released.
    if (m_IsSuspendedByVisibility && cloth != nullptr)
    {
        m_IsSuspendedByVisibility = false;
        cloth->SetSuspended(false);
    }
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    Quarn::InteractiveCloth* cloth = GetCloth();
    // Counted once: a second invisibility without a visible one in between adds nothing.
    if (m_PauseWhenNotVisible && cloth != nullptr && !m_IsSuspendedByVisibility)
    {
        m_IsSuspendedByVisibility = true;
        cloth->SetSuspended(true);
    }
}

// ---- Bounds --------------------------------------------------------------------------------------

void ClothRenderer::UpdateClothVerticesFromPhysics()
{
    Quarn::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    // The conversion must run before the pending count is cleared, and the bounds come last
    // because they read the converted render vertices.
    cloth->ProcessMeshForRenderer();
    cloth->ClearNumVerticesFromPhysics();
    UpdateAABB();
}

void ClothRenderer::UpdateAABB()
{
    Quarn::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr)
        return;
    const dynamic_array<Vector3f>& vertices = cloth->GetVerticesForRendering();
    // Every drawn vertex: with separate render buffers there are more than simulated ones.
    const size_t count = std::min(size_t(cloth->GetNumVerticesForRendering()), vertices.size());
    if (count == 0)
        m_AABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    else
    {
        // The box starts as a point at the first vertex. Starting from the origin instead would
        // stretch it there: vertices at x = 5 and x = 7 must give 5 to 7, not 0 to 7.
        m_AABB = AABB(vertices[0], Vector3f(0.0F, 0.0F, 0.0F));
        for (size_t i = 1; i < count; ++i)
            m_AABB.Encapsulate(vertices[i]);
    }
    BoundsChanged();
    m_AABBDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    // Cloth vertices are drawn as world positions, so the matrix is identity; applying the
    // object's own transform would move them twice.
    m_TransformInfo.worldMatrix.SetIdentity();
    m_TransformInfo.transformType = kNoScaleTransform;
    m_TransformInfo.invScale = 1.0F;
    // Bounds are refreshed before they are copied below. This also consumes pending simulation
    // output, since the call clears the cloth's count.
    if (m_AABBDirty)
        UpdateClothVerticesFromPhysics();
    m_TransformInfo.worldAABB = m_AABB;
    const Quarn::GameObject* gameObject = GetGameObjectPtr();
    // The box is already in world space, so the local one is derived backwards through the inverse
    // transform, without scale.
    if (gameObject != nullptr)
        TransformAABB(m_AABB, gameObject->GetComponentTransform().GetWorldToLocalMatrixNoScale(), m_TransformInfo.localAABB);
    else
        m_TransformInfo.localAABB = m_AABB;
}

// ---- Drawing -------------------------------------------------------------------------------------

void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    Quarn::InteractiveCloth* cloth = GetCloth();
    // Either count is enough to go on: output waiting from the simulation can be drawn even while
    // the regular vertex count is 0.
    if (cloth == nullptr || m_VBO == nullptr || (cloth->GetNumVertices() == 0 && cloth->GetNumVerticesFromPhysics() == 0))
        return;
    const uint32_t requested = channels.GetSourceMap();
    // Read before the update below, which resets this count to 0.
    const bool newData = cloth->GetNumVerticesFromPhysics() != 0;
    // The upload is repeated for a requested channel that the buffer lacks, for new simulation
    // output, or after the device lost the buffer's content.
    if ((requested & ~m_ChannelsInVBO) != 0 || newData || m_VBO->IsVertexBufferLost())
    {
        if (newData)
            UpdateClothVerticesFromPhysics();
        UpdateClothVBOImmediate(int(requested), m_UnavailableChannels);
    }
    // Nothing has been uploaded, for instance because the cloth had too many vertices for 16-bit
    // indices.
    if (m_ChannelsInVBO == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*GetCustomProperties());
    m_VBO->DrawVBO(channels, 0, cloth->GetNumIndicesForRendering(), kPrimitiveTriangles, 0, cloth->GetNumVerticesForRendering());
}

// Chooses the channels, interleaves them into stream 0 and uploads the indices. Requested channels
// the cloth cannot supply are reported through the reference parameter and left out of the layout.
void ClothRenderer::UpdateClothVBOImmediate(int requested, unsigned int& unavailable)
{
    Quarn::InteractiveCloth* cloth = GetCloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    // Optional channels are offered only when their array matches the render positions in length,
    // because the fill loop indexes all arrays with the same vertex number.
    const size_t n = cloth->GetVerticesForRendering().size();
    uint32_t available = kAlwaysAvailableChannels;
    if (cloth->GetUV().size() == n)
        available |= 1u << kShaderChannelTexCoord0;
    if (cloth->GetUV1().size() == n)
        available |= 1u << kShaderChannelTexCoord1;
    if (cloth->GetTangents().size() == n)
        available |= 1u << kShaderChannelTangent;
    dynamic_array<ColorRGBA32>& colors = cloth->GetColors();
    if (colors.size() != n)
    {
        // Emptying first makes the next resize write white into all entries; growing directly
        // would keep the old colors at the front.
        colors.resize_uninitialized(0);
        colors.resize_initialized(n, ColorRGBA32(255, 255, 255, 255));
    }
    unavailable = uint32_t(requested) & ~available;
    const uint32_t chosen = uint32_t(requested) & available;
    const int count = int(cloth->GetNumVerticesForRendering());

    // The device draws 16-bit indices: a cloth drawing more vertices than they name is not drawn.
    const ClothIndexArray& indices = cloth->GetIndicesForRendering();
    const uint32_t indexCount = std::min(cloth->GetNumIndicesForRendering(), uint32_t(indices.size()));
    const uint16_t* shortIndices = indices.ShortData();
    // Null means the cloth stores 32-bit indices. They can be narrowed without loss as long as the
    // drawn vertex count stays within the 16-bit range.
    if (shortIndices == nullptr)
    {
        if (size_t(count) > kMaxShortIndexedVertices)
        {
            ErrorStringObject("Cloth has too many vertices to be drawn", GetInstanceID());
            m_ChannelsInVBO = 0;
            return;
        }
        m_ShortIndices.resize_uninitialized(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i)
            m_ShortIndices[i] = uint16_t(indices[i]);
        shortIndices = m_ShortIndices.data();
    }

    VertexBufferData data;
    uint32_t offset = 0;
    // Offsets are handed out in ascending channel number, packed without gaps, and the final
    // offset becomes the stride. With positions (12 bytes), normals (12) and colors (4), a vertex
    // takes 28 bytes, so 100 vertices need 2800.
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        if ((chosen & (1u << channel)) == 0)
            continue;
        data.channels[channel].stream = 0;
        data.channels[channel].offset = uint8_t(offset);
        data.channels[channel].format = uint8_t(VBO::GetDefaultChannelFormat(channel));
        data.channels[channel].dimension = uint8_t(VBO::GetDefaultChannelDimension(channel));
        offset += uint32_t(VBO::GetDefaultChannelByteSize(channel));
    }
    data.streams[0].channelMask = chosen;
    data.streams[0].stride = uint8_t(offset);
    data.vertexCount = count;
    data.bufferSize = size_t(offset) * size_t(count);

    m_VBO->SetVertexStreamMode(0, kStreamCpuWritable);
    m_VBO->UpdateVertexData(data);
    VertexStreamData mapped;
    if (!m_VBO->MapVertexStream(mapped, 0))
        return;
    FillVBO(mapped.buffer, *cloth, count, int(chosen));
    m_VBO->UnmapVertexStream(0);
    m_ChannelsInVBO = chosen;
    IndexBufferData indexData;
    indexData.indices = shortIndices;
    indexData.count = int(indexCount);
    indexData.hasTopologies = 1u << kPrimitiveTriangles;
    m_VBO->UpdateIndexData(indexData);
}

// Writes the vertices one after another through a moving pointer, with no offsets of its own. The
// order of the writes and their sizes must therefore agree with the channel layout built by the
// caller; a channel added to one must be added to the other, or all later data shifts.
void ClothRenderer::FillVBO(unsigned char* destination, Quarn::Cloth& cloth, int count, int channels)
{
    const Vector3f* positions = cloth.GetVerticesForRendering().data();
    const Vector3f* normals = cloth.GetNormalsForRendering().data();
    const ColorRGBA32* colors = cloth.GetColors().data();
    const Vector2f* uv = cloth.GetUV().data();
    const Vector2f* uv1 = cloth.GetUV1().data();
    const Vector4f* tangents = cloth.GetTangents().data();
    const uint32_t mask = uint32_t(channels);
    const auto put = [&destination](const void* value, size_t bytes) {
        std::memcpy(destination, value, bytes);
        destination += bytes;
    };
    for (int i = 0; i < count; ++i)
    {
        if (mask & (1u << kShaderChannelVertex))
            put(&positions[i], sizeof(Vector3f));
        if (mask & (1u << kShaderChannelNormal))
            put(&normals[i], sizeof(Vector3f));
        if (mask & (1u << kShaderChannelColor))
            put(&colors[i], sizeof(ColorRGBA32));
        if (mask & (1u << kShaderChannelTexCoord0))
            put(&uv[i], sizeof(Vector2f));
        if (mask & (1u << kShaderChannelTexCoord1))
            put(&uv1[i], sizeof(Vector2f));
        if (mask & (1u << kShaderChannelTangent))
            put(&tangents[i], sizeof(Vector4f));
    }
}
