#include "Runtime/Filters/Mesh/SpriteRenderer.h"

#include <cstring>

#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/VBO.h"

IMPLEMENT_CLASS_HAS_INIT(SpriteRenderer)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(SpriteRenderer)

namespace
{
const uint32_t kSpriteBatchMaxIndices = 2048;
// Batched indices are moved by the vertices before them: a batch never holds more than 16 bits address.
const uint32_t kSpriteBatchMaxVertices = 65535;
const int kSpriteRendererBindingType = 23;

Quarn::Material* gDefaultSpriteMaterial = nullptr;

void FetchDefaultSpriteMaterial()
{
    gDefaultSpriteMaterial =
        static_cast<Quarn::Material*>(GetBuiltinResourceManager().GetResource(ClassID_Material, "Sprites-Default.mat"));
}

SpriteRenderer& RendererOf(const BatchInstanceData& record)
{
    return *static_cast<SpriteRenderer*>(record.renderer);
}

// Frame-by-frame sprite animation: object-reference curves on "m_Sprite".
class SpriteRendererAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0F; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bind, int instanceID) const override
    {
        static_cast<SpriteRenderer*>(bind.targetObject)->SetSprite(PPtr<Sprite>(instanceID));
    }
    int GetPPtrValue(const BoundCurve& bind) const override
    {
        return static_cast<SpriteRenderer*>(bind.targetObject)->GetSprite().GetInstanceID();
    }
    bool GenerateBinding(const QuarnStr& attribute, bool pptrCurve, GenericBinding& binding) const override
    {
        if (!pptrCurve || attribute != "m_Sprite")
            return false;
        binding.attribute = 0;
        return true;
    }
    int BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return ClassID_Sprite; }
};

SpriteRendererAnimationBinding* gAnimationBinding = nullptr;

// Records of one sprite asset usually follow each other: the object is looked up once for the run.
// Nothing is destroyed while a multi-draw runs, so the pointer stays good for the call.
class SpriteLookup
{
public:
    Sprite* operator()(const PPtr<Sprite>& sprite)
    {
        if (sprite.GetInstanceID() != m_InstanceID)
        {
            m_InstanceID = sprite.GetInstanceID();
            m_Sprite = sprite;
        }
        return m_Sprite;
    }

private:
    int m_InstanceID = 0;
    Sprite* m_Sprite = nullptr;
};

void GeometrySizeOf(const Sprite* sprite, uint32_t& indexCount, uint32_t& vertexCount)
{
    indexCount = vertexCount = 0;
    if (sprite == nullptr || sprite->GetRenderDataForPlayMode().indices.empty())
        return;
    indexCount = uint32_t(sprite->GetRenderDataForPlayMode().indices.size());
    vertexCount = uint32_t(sprite->GetRenderDataForPlayMode().vertices.size());
}

ColorRGBA32 DrawColor(const ColorRGBAf& color, bool linear)
{
    return ColorRGBA32(linear ? GammaToLinearSpace(color) : color);
}
} // namespace

SpriteRenderer::SpriteRenderer(MemLabelId label, ObjectCreationMode mode)
    : Super(kRendererSprite, label, mode), m_Color(1, 1, 1, 1)
{
    m_CastShadows = false;
    m_ReceiveShadows = false;
}

SpriteRenderer::~SpriteRenderer() {}

void SpriteRenderer::InitializeClass()
{
    GlobalCallbacks::Get().initializedEngineGraphics.Register(&FetchDefaultSpriteMaterial);
    gAnimationBinding = QUARN_NEW(SpriteRendererAnimationBinding, kMemAnimation);
    GetGenericAnimationBindingCache().RegisterIAnimationBinding(ClassID_SpriteRenderer, kSpriteRendererBindingType,
                                                                gAnimationBinding);
    SetBatchRenderMultiple(kRendererSprite, &SpriteRenderer::RenderMultiple);
}

void SpriteRenderer::CleanupClass()
{
    SetBatchRenderMultiple(kRendererSprite, nullptr);
    GlobalCallbacks::Get().initializedEngineGraphics.Unregister(&FetchDefaultSpriteMaterial);
    if (gAnimationBinding != nullptr)
        QUARN_DELETE(gAnimationBinding, kMemAnimation);
    gAnimationBinding = nullptr;
    gDefaultSpriteMaterial = nullptr;
}

Quarn::Material* SpriteRenderer::GetDefaultSpriteMaterial()
{
    return gDefaultSpriteMaterial;
}

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    if constexpr (!TransferFunction::kIsRemapPPtrTransfer)
    {
        transfer.Transfer(m_Color, "m_Color");
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(SpriteRenderer)

void SpriteRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
    SetMaterial(PPtr<Quarn::Material>(gDefaultSpriteMaterial), 0);
}

void SpriteRenderer::SetSprite(PPtr<Sprite> sprite)
{
    if (sprite.GetInstanceID() == m_Sprite.GetInstanceID())
        return;
    m_Sprite = sprite;
    BoundsChanged();
    SetupMaterialProperties();
}

void SpriteRenderer::SetupMaterialProperties()
{
    Sprite* sprite = m_Sprite;
    if (sprite == nullptr)
        return;
    MaterialPropertyBlock& block = GetPropertyBlockRememberToUpdateHash();
    const Texture2D* texture = sprite->GetRenderDataForPlayMode().texture;
    SetupMaterialPropertyBlock(block, texture);
    ComputeCustomPropertiesHash();
}

void SpriteRenderer::SetupMaterialPropertyBlock(MaterialPropertyBlock& block, const Texture2D* texture)
{
    // Interned here rather than at class initialisation: programs that never draw (the data
    // builder) then keep no name table, and each engine start gets its own numbers.
    Lumaform::FastPropertyName mainTex;
    Lumaform::FastPropertyName texelSize;
    mainTex.Init("_MainTex");
    texelSize.Init("_MainTex_TexelSize");
    if (texture == nullptr)
    {
        block.ReplacePropertyTexture(mainTex, kTexDim2D, TextureID());
        block.ReplacePropertyVector(texelSize, Vector4f(0, 0, 0, 0));
        return;
    }
    block.ReplacePropertyTexture(mainTex, kTexDim2D, texture->GetUnscaledTextureID());
    block.ReplacePropertyVector(texelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                            float(texture->GetDataWidth()), float(texture->GetDataHeight())));
}

void SpriteRenderer::UpdateLocalAABB()
{
    const Sprite* sprite = m_Sprite;
    m_TransformInfo.localAABB = sprite != nullptr ? sprite->GetBounds(Vector2f(0, 0)) : AABB(Vector3f::zero, Vector3f::zero);
}

void SpriteRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        const TransformType type = GetTransform().CalculateTransformMatrix(m_TransformInfo.worldMatrix);
        m_TransformInfo.invScale = 1.0F;
        m_TransformInfo.transformType = TransformType((type & ~3) | kNonUniformScaleTransform);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    TransformAABBSlow(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

void SpriteRenderer::GetGeometrySize(uint32_t& indexCount, uint32_t& vertexCount) const
{
    GeometrySizeOf(m_Sprite, indexCount, vertexCount);
}

ColorRGBA32 SpriteRenderer::GetDrawColor() const
{
    return DrawColor(m_Color, GetActiveColorSpace() == kLinearColorSpace);
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    uint32_t indexCount;
    uint32_t vertexCount;
    GetGeometrySize(indexCount, vertexCount);
    if (indexCount == 0)
        return;
    const SpriteRenderData& data = static_cast<Sprite*>(m_Sprite)->GetRenderDataForPlayMode();
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(mask, vertexCount, indexCount, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
        return;
    TransformSprite(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, &Matrix4x4f::identity,
                    data.vertices.data(), vertexCount, data.indices.data(), indexCount, GetDrawColor(), 0);
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*GetCustomProperties());
    vbo.DrawChunk(channels);
}

void SpriteRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    size_t start = 0;
    uint32_t indexTotal = 0;
    uint32_t vertexTotal = 0;
    size_t i = 0;
    SpriteLookup lookup;
    const Sprite* previous = nullptr;
    uint32_t ic = 0;
    uint32_t vc = 0;
    while (i < count)
    {
        const Sprite* sprite = lookup(RendererOf(instances[i]).m_Sprite);
        if (sprite == nullptr)
        {
            ++i;
            continue;
        }
        if (sprite != previous)
        {
            previous = sprite;
            GeometrySizeOf(sprite, ic, vc);
        }
        if (indexTotal + ic <= kSpriteBatchMaxIndices && vertexTotal + vc <= kSpriteBatchMaxVertices)
        {
            indexTotal += ic;
            vertexTotal += vc;
            ++i;
            continue;
        }
        if (indexTotal == 0)
        {
            // Too big for any batch: drawn alone.
            RenderBatch(instances + i, 1, ic, vc, channels);
            start = ++i;
            continue;
        }
        RenderBatch(instances + start, i - start, indexTotal, vertexTotal, channels);
        start = i;
        indexTotal = vertexTotal = 0;
    }
    if (start < count && indexTotal != 0)
        RenderBatch(instances + start, count - start, indexTotal, vertexTotal, channels);
}

void SpriteRenderer::RenderBatch(const BatchInstanceData* instances, size_t count, uint32_t indexCount,
                                 uint32_t vertexCount, const ChannelAssigns& channels)
{
    GfxDevice& device = GetGfxDevice();
    if (count != 0 && RendererOf(instances[0]).GetCustomProperties() != nullptr)
        device.SetMaterialProperties(*RendererOf(instances[0]).GetCustomProperties());
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    const uint32_t fence = device.GetNextCPUFence();
    // Without buffer space the batch is skipped, as a single sprite without a chunk is.
    if (!device.BeginDynamicBatching(channels, mask, vertexCount, indexCount, kPrimitiveTriangles))
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    SpriteLookup lookup;
    const Sprite* previous = nullptr;
    uint32_t ic = 0;
    uint32_t vc = 0;
    const SpriteRenderData* data = nullptr;
    // Tints repeat as sprites do: the colour is converted again only when it changes.
    ColorRGBAf tint(1, 1, 1, 1);
    ColorRGBA32 drawColor = DrawColor(tint, linear);
    for (size_t i = 0; i < count; ++i)
    {
        SpriteRenderer& renderer = RendererOf(instances[i]);
        Sprite* sprite = lookup(renderer.m_Sprite);
        if (sprite != previous)
        {
            previous = sprite;
            GeometrySizeOf(sprite, ic, vc);
            if (ic == 0)
                continue;
            sprite->SetCurrentCPUFence(fence);
            data = &sprite->GetRenderDataForPlayMode();
        }
        if (ic == 0)
            continue;
        if (!(renderer.m_Color == tint))
        {
            tint = renderer.m_Color;
            drawColor = DrawColor(tint, linear);
        }
        device.DynamicBatchSprite(&instances[i].xform, data->vertices.data(), vc, data->indices.data(), ic, drawColor);
    }
    device.SetInverseScale(1.0F);
    device.EndDynamicBatching(kNoScaleTransform);
    device.InsertCPUFence();
}
