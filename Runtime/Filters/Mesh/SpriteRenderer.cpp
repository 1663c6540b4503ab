#include "Runtime/Filters/Mesh/SpriteRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
const size_t kSpritePrefetchDistance = 8;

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
        static_cast<SpriteRenderer*>(bind.target)->SetSprite(PPtr<Sprite>(instanceID));
    }
    int GetPPtrValue(const BoundCurve& bind) const override
    {
        return static_cast<SpriteRenderer*>(bind.target)->GetSprite().GetInstanceID();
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

// Tints repeat as sprites do: a tint is converted again only when its bits change (bit-equal
// tints convert to the same bytes).
class TintCache
{
public:
    explicit TintCache(bool linear) : m_Linear(linear), m_Tint(1, 1, 1, 1), m_Color(DrawColor(m_Tint, linear)) {}
    ColorRGBA32 operator()(const ColorRGBAf& tint)
    {
        if (std::memcmp(&tint, &m_Tint, sizeof(tint)) != 0)
        {
            m_Tint = tint;
            m_Color = DrawColor(tint, m_Linear);
        }
        return m_Color;
    }
    const ColorRGBAf& Tint() const { return m_Tint; }
    ColorRGBA32 Current() const { return m_Color; }

private:
    bool m_Linear;
    ColorRGBAf m_Tint;
    ColorRGBA32 m_Color;
};

// One sprite's geometry as the batches take it.
struct SpriteGeometry
{
    Sprite* sprite = nullptr;
    const SpriteVertex* vertices = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
};

// What the open batch holds and may still take.
struct BatchRoom
{
    uint32_t indexCount = 0;
    uint32_t vertexCount = 0;
    bool Fits(const SpriteGeometry& geometry) const
    {
        return indexCount + geometry.indexCount <= kSpriteBatchMaxIndices &&
               vertexCount + geometry.vertexCount <= kSpriteBatchMaxVertices;
    }
    void Take(const SpriteGeometry& geometry)
    {
        indexCount += geometry.indexCount;
        vertexCount += geometry.vertexCount;
    }
};

// The renderers lie apart in memory: their sprite and colour are asked for a few records ahead.
// Always inlined: as a call of its own, the compiler sees a function without effects and drops it.
__attribute__((always_inline)) inline void PrefetchRenderer(const BatchInstanceData* instances, size_t i, size_t count)
{
    if (i + kSpritePrefetchDistance < count)
    {
        const SpriteRenderer& ahead = RendererOf(instances[i + kSpritePrefetchDistance]);
        __builtin_prefetch(&ahead.GetSprite());
        __builtin_prefetch(&ahead.GetColor() + 1);
    }
}

// A run's sprite record kept in registers: each record of the run is its matrix and these words.
// It also holds the tint its colour came from, to see when a record's tint differs (bit for bit).
class SpriteTemplate
{
public:
    SpriteTemplate(const DynamicBatchedSprite& shape, const ColorRGBAf& tint)
    {
#if defined(__SSE2__)
        m_Geometry = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&shape.vertices));
        m_Counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&shape.vertexCount));
        m_Tint = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&tint));
#else
        m_Shape = shape;
        m_Tint = tint;
#endif
    }
    bool Holds(const ColorRGBAf& tint) const
    {
#if defined(__SSE2__)
        return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&tint)), m_Tint)) == 0xFFFF;
#else
        return std::memcmp(&tint, &m_Tint, sizeof(tint)) == 0;
#endif
    }
    void SetColor(const ColorRGBAf& tint, ColorRGBA32 color)
    {
#if defined(__SSE2__)
        m_Tint = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&tint));
        int32_t bits;
        std::memcpy(&bits, &color, sizeof(bits));
        m_Counts = _mm_insert_epi16(_mm_insert_epi16(m_Counts, bits & 0xFFFF, 4), uint32_t(bits) >> 16, 5);
#else
        m_Tint = tint;
        m_Shape.color = color;
#endif
    }
    void Store(DynamicBatchedSprite& out, const Matrix4x4f& matrix) const
    {
#if defined(__SSE2__)
        out.matrix = &matrix;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.vertices), m_Geometry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&out.vertexCount), m_Counts);
#else
        out = m_Shape;
        out.matrix = &matrix;
#endif
    }

private:
#if defined(__SSE2__)
    static_assert(offsetof(DynamicBatchedSprite, indices) == offsetof(DynamicBatchedSprite, vertices) + 8 &&
                      offsetof(DynamicBatchedSprite, vertexCount) == offsetof(DynamicBatchedSprite, vertices) + 16 &&
                      offsetof(DynamicBatchedSprite, color) == offsetof(DynamicBatchedSprite, vertexCount) + 8 &&
                      sizeof(DynamicBatchedSprite) == offsetof(DynamicBatchedSprite, vertexCount) + 16,
                  "the template's two words cover the record after its matrix");
    static_assert(sizeof(ColorRGBAf) == 16, "a tint is one 16-byte word");
    // vertices and indices; vertexCount, indexCount, color and the padding.
    __m128i m_Geometry;
    __m128i m_Counts;
    __m128i m_Tint;
#else
    DynamicBatchedSprite m_Shape;
    ColorRGBAf m_Tint;
#endif
};

// The sprites of the batches of one multi-draw as the device takes them, one call per batch, and
// the sprites that carry the open batch's fence (each run of one sprite once).
class SpriteBatches
{
public:
    explicit SpriteBatches(size_t records) { m_Sprites.resize_uninitialized(records); }

    void Add(const Matrix4x4f& matrix, const SpriteGeometry& geometry, ColorRGBA32 color)
    {
        if (m_Fenced.empty() || m_Fenced.back() != geometry.sprite)
            m_Fenced.push_back(geometry.sprite);
        Write(m_Sprites[m_End++], matrix, geometry, color);
    }

    // Adds the records from `i` on that show the sprite added last while the batch has room;
    // answers the first record not taken. Out of line: inside the caller its loop runs short of
    // registers.
    [[gnu::noinline]] size_t AddSameSprite(const BatchInstanceData* instances, size_t i, size_t count,
                                           const SpriteGeometry& geometry, BatchRoom& room, TintCache& tint)
    {
        const int spriteID = geometry.sprite->GetInstanceID();
        // How many more of this sprite the batch has room for.
        size_t more = (kSpriteBatchMaxIndices - room.indexCount) / geometry.indexCount;
        if (geometry.vertexCount != 0)
            more = std::min<size_t>(more, (kSpriteBatchMaxVertices - room.vertexCount) / geometry.vertexCount);
        const size_t end = std::min(count, i + more);
        // Locals throughout: the writes below could alias anything this code reads through a
        // reference, which would then be read again for every record. The run's sprites differ
        // only in their matrix and, now and then, their tint: each is written from one template.
        DynamicBatchedSprite* out = m_Sprites.data() + m_End;
        DynamicBatchedSprite shape = {};
        Write(shape, Matrix4x4f::identity, geometry, tint.Current());
        TintCache colors = tint;
        const BatchInstanceData* record = instances + i;
        const BatchInstanceData* const stop = instances + end;
        SpriteTemplate written(shape, colors.Tint());
        // No prefetch: a record takes few enough instructions that the processor reads renderers
        // further ahead on its own (prefetching measured slower here).
        for (; record < stop; ++record)
        {
            const SpriteRenderer& renderer = static_cast<const SpriteRenderer&>(*record->renderer);
            if (renderer.GetSprite().GetInstanceID() != spriteID)
                break;
            if (!written.Holds(renderer.GetColor()))
                written.SetColor(renderer.GetColor(), colors(renderer.GetColor()));
            written.Store(*out++, record->xform);
        }
        tint = colors;
        m_End = size_t(out - m_Sprites.data());
        const size_t first = i;
        i = size_t(record - instances);
        room.indexCount += uint32_t(i - first) * geometry.indexCount;
        room.vertexCount += uint32_t(i - first) * geometry.vertexCount;
        return i;
    }

    // The first record's custom properties stand for the batch. Without buffer space the batch is
    // skipped, as a single sprite without a chunk is.
    void Draw(const BatchInstanceData& first, const BatchRoom& room, const ChannelAssigns& channels)
    {
        GfxDevice& device = GetGfxDevice();
        if (const MaterialPropertyBlock* properties = RendererOf(first).GetCustomProperties())
            device.SetMaterialProperties(*properties);
        const uint32_t mask = CalculateSpriteChannelMask(channels);
        const uint32_t fence = device.GetNextCPUFence();
        if (device.BeginDynamicBatching(channels, mask, room.vertexCount, room.indexCount, kPrimitiveTriangles))
        {
            for (Sprite* sprite : m_Fenced)
                sprite->SetCurrentCPUFence(fence);
            device.DynamicBatchSprites(m_Sprites.data() + m_Start, m_End - m_Start);
            device.SetInverseScale(1.0F);
            device.EndDynamicBatching(kNoScaleTransform);
            device.InsertCPUFence();
        }
        m_Start = m_End;
        m_Fenced.resize_uninitialized(0);
    }

private:
    static void Write(DynamicBatchedSprite& out, const Matrix4x4f& matrix, const SpriteGeometry& geometry, ColorRGBA32 color)
    {
        out.matrix = &matrix;
        out.vertices = geometry.vertices;
        out.indices = geometry.indices;
        out.vertexCount = geometry.vertexCount;
        out.indexCount = geometry.indexCount;
        out.color = color;
    }

    dynamic_array<DynamicBatchedSprite> m_Sprites{kMemTempAlloc};
    dynamic_array<Sprite*> m_Fenced{kMemTempAlloc};
    size_t m_Start = 0;
    size_t m_End = 0;
};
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
    if (GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache())
        cache->RegisterIAnimationBinding(ClassID_SpriteRenderer, kSpriteRendererBindingType, gAnimationBinding);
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
    UpdateTransformInfoWithFullMatrix();
}

void SpriteRenderer::GetGeometrySize(uint32_t& indexCount, uint32_t& vertexCount) const
{
    GeometrySizeOf(m_Sprite, indexCount, vertexCount);
}

ColorRGBA32 SpriteRenderer::VertexColorOf(const ColorRGBAf& color)
{
    return DrawColor(color, GetActiveColorSpace() == kLinearColorSpace);
}

ColorRGBA32 SpriteRenderer::GetDrawColor() const
{
    return VertexColorOf(m_Color);
}

void SpriteRenderer::DrawSprite(const Sprite& sprite, ColorRGBA32 color, const MaterialPropertyBlock* properties,
                                const ChannelAssigns& channels)
{
    uint32_t indexCount;
    uint32_t vertexCount;
    GeometrySizeOf(&sprite, indexCount, vertexCount);
    if (indexCount == 0)
        return;
    const SpriteRenderData& data = sprite.GetRenderDataForPlayMode();
    const uint32_t mask = CalculateSpriteChannelMask(channels);
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(mask, vertexCount, indexCount, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
        return;
    TransformSprite(static_cast<uint8_t*>(vertices), static_cast<uint16_t*>(indices), mask, &Matrix4x4f::identity,
                    data.vertices.data(), vertexCount, data.indices.data(), indexCount, color, 0);
    vbo.ReleaseChunk(vertexCount, indexCount);
    if (properties != nullptr)
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels);
}

void SpriteRenderer::Render(int, const ChannelAssigns& channels)
{
    if (const Sprite* sprite = m_Sprite)
        DrawSprite(*sprite, GetDrawColor(), GetCustomProperties(), channels);
}

void SpriteRenderer::RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels)
{
    TintCache tint(GetActiveColorSpace() == kLinearColorSpace);
    SpriteBatches batches(count);
    SpriteLookup lookup;
    SpriteGeometry geometry;
    BatchRoom room;
    size_t start = 0;
    size_t i = 0;
    while (i < count)
    {
        PrefetchRenderer(instances, i, count);
        SpriteRenderer& renderer = RendererOf(instances[i]);
        Sprite* sprite = lookup(renderer.m_Sprite);
        if (sprite == nullptr)
        {
            ++i;
            continue;
        }
        if (sprite != geometry.sprite)
        {
            geometry = SpriteGeometry();
            geometry.sprite = sprite;
            GeometrySizeOf(sprite, geometry.indexCount, geometry.vertexCount);
            if (geometry.indexCount != 0)
            {
                geometry.vertices = sprite->GetRenderDataForPlayMode().vertices.data();
                geometry.indices = sprite->GetRenderDataForPlayMode().indices.data();
            }
        }
        const bool fits = room.Fits(geometry);
        if (!fits && room.indexCount != 0)
        {
            batches.Draw(instances[start], room, channels);
            start = i;
            room = BatchRoom();
            continue;
        }
        if (geometry.indexCount != 0)
            batches.Add(instances[i].xform, geometry, tint(renderer.m_Color));
        if (!fits)
        {
            // Too big for any batch: drawn alone.
            BatchRoom alone;
            alone.Take(geometry);
            batches.Draw(instances[i], alone, channels);
            start = ++i;
            continue;
        }
        room.Take(geometry);
        ++i;
        if (geometry.indexCount != 0)
            i = batches.AddSameSprite(instances, i, count, geometry, room, tint);
    }
    if (start < count && room.indexCount != 0)
        batches.Draw(instances[start], room, channels);
}
