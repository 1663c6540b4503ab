#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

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
    if (m_Sprite != nullptr)
        SpriteRenderer::DrawSprite(*m_Sprite, m_Color, m_CustomProperties, channels);
}

IntermediateRenderer* AddSpriteIntermediateRenderer(const Matrix4x4f& matrix, Sprite* sprite,
                                                    PPtr<Quarn::Material> material, int layer,
                                                    const ColorRGBAf& color, Camera* camera)
{
    const AABB bounds = sprite != nullptr ? sprite->GetBounds(Vector2f(0, 0)) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    SpriteIntermediateRenderer* renderer = new SpriteIntermediateRenderer();
    renderer->Initialize(matrix, sprite, bounds, material, layer, SpriteRenderer::VertexColorOf(color), false, false);
    AddToIntermediateRenderers(renderer, layer, camera);
    return renderer;
}
