#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
MemoryPool* s_SpritePool = nullptr;
const int kPoolChunkSize = 65536;
} // namespace

void SpriteIntermediateRenderer::StaticInitialize()
{
    if (s_SpritePool == nullptr)
        s_SpritePool =
            new MemoryPool(true, "SpriteIntermediateRenderer", int(sizeof(SpriteIntermediateRenderer)), kPoolChunkSize);
}

void SpriteIntermediateRenderer::StaticDestroy()
{
    delete s_SpritePool;
    s_SpritePool = nullptr;
}

void* SpriteIntermediateRenderer::operator new(size_t)
{
    if (s_SpritePool == nullptr)
        StaticInitialize();
    return s_SpritePool->Allocate();
}

void SpriteIntermediateRenderer::operator delete(void* pointer)
{
    s_SpritePool->Deallocate(pointer);
}

SpriteIntermediateRenderer::~SpriteIntermediateRenderer()
{
    delete m_OwnProperties;
}

void SpriteIntermediateRenderer::Initialize(const Matrix4x4f& matrix, Sprite* sprite, const AABB& localBounds,
                                            PPtr<Quarn::Material> material, int layer, const ColorRGBA32& color,
                                            bool castShadows, bool receiveShadows)
{
    m_Sprite = sprite;
    m_Color = color;
    if (sprite != nullptr)
    {
        sprite->GetIntermediateUsers().AddUser(m_UsersNode);
        // The sprite's texture rides in the renderer's own properties, read by the list as it is added.
        m_OwnProperties = new MaterialPropertyBlock();
        SpriteRenderer::SetupMaterialPropertyBlock(*m_OwnProperties, sprite->GetRenderDataForPlayMode().texture);
        m_CustomProperties = m_OwnProperties;
        ComputeCustomPropertiesHash();
    }
    IntermediateRenderer::Initialize(matrix, localBounds, material, layer, castShadows, receiveShadows);
}

void SpriteIntermediateRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_Sprite == nullptr)
        return;
    const SpriteRenderData& data = m_Sprite->GetRenderDataForPlayMode();
    const uint32_t indexCount = uint32_t(data.indices.size());
    const uint32_t vertexCount = uint32_t(data.vertices.size());
    if (indexCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    if (!vbo.GetChunk(mask, vertexCount, indexCount, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
        return;
    TransformSprite(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, &Matrix4x4f::identity,
                    data.vertices.data(), vertexCount, data.indices.data(), indexCount, m_Color, 0);
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    vbo.DrawChunk(channels);
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite,
                                                    PPtr<Quarn::Material> material, int layer,
                                                    const ColorRGBAf& color, Camera* camera)
{
    const AABB bounds = sprite != nullptr ? sprite->GetBounds(Vector2f(0, 0)) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    renderer->Initialize(matrix, sprite, bounds, material, layer, ColorRGBA32(linear ? GammaToLinearSpace(color) : color),
                         false, false);
    IntermediateRenderers& list =
        camera != nullptr ? camera->GetIntermediateRenderers() : Quarn::GetScene().GetIntermediateRenderers();
    list.Add(renderer, layer);
    return renderer;
}
