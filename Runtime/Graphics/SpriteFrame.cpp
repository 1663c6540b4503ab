/*
 * Builds, loads and measures the geometry of a sprite, a rectangle of a texture drawn around a
 * pivot at a given number of pixels per unit. Initialize makes either a tight outline mesh or a
 * four-vertex quad, while a loaded sprite gets its mesh from Transfer and has it checked in
 * AwakeFromLoad. Texture coordinates are derived from vertex positions through uvTransform;
 * whatever invalidates them sets uvsDirty, and CalculateUVs must run before they are read again.
 * The render thread may still be using a sprite, so its mesh is rebuilt or destroyed only after
 * WaitOnRenderThreadUse.
 */
#include "Runtime/Graphics/SpriteFrame.h"

#include <algorithm>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/SpriteOutline.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_CLASS_HAS_INIT(Sprite)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Sprite)

// Only the position is stored; texture coordinates are recomputed after loading.
template<>
struct SerializeTraits<SpriteVertex>
{
    static const char* GetTypeString() { return "SpriteVertex"; }
    static constexpr bool kMightContainPPtr = false;
    // Three four-byte floats, 3 * 4 = 12, for the position.
    static constexpr size_t kMinStoredSize = 12;
    // The vertex in memory also holds its texture coordinates, so its bytes do not match the
    // stored form and cannot be copied as a block.
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(SpriteVertex& vertex, TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // The same code serves both directions: reading fills the temporary and the lines below
        // copy it back, while writing copies back unchanged values.
        Vector3f position(vertex.position[0], vertex.position[1], vertex.position[2]);
        transfer.Transfer(position, "pos");
        vertex.position[0] = position.x;
        vertex.position[1] = position.y;
        vertex.position[2] = position.z;
    }
};

template<class TransferFunction>
void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    // The texture is the one object reference here, so a pass that only remaps references stops
    // after it.
    transfer.Transfer(texture, "texture");
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // An odd number of 16-bit indices ends off a four-byte boundary (3 indices take 6 bytes),
        // so the stream is aligned before the rectangle.
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
        // Coordinates are not stored: whatever was read is recomputed when awake.
        if constexpr (TransferFunction::kIsReading)
            uvsDirty = true;
    }
}

// Places the corners in units relative to the pivot and sets uvTransform to turn them back into
// texels. With a rect at x 10 and width 64, offset 0 and 100 pixels per unit, left is -0.32 and
// the transform is 100 * x + 42, giving texel 10 at the left edge and 74 at the right. The offset
// cancels out in the same way. pixelsToUnits must not be zero.
void SpriteRenderData::GenerateQuadMesh(const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    const float hw = rect.width * 0.5F;
    const float hh = rect.height * 0.5F;
    const float p = pixelsToUnits;
    uvTransform = Vector4f(p, hw + rect.x + offset.x, p, hh + rect.y + offset.y);
    const float left = (-hw - offset.x) / p;
    const float right = (hw - offset.x) / p;
    const float top = (hh - offset.y) / p;
    const float bottom = (-hh - offset.y) / p;
    vertices.assign({SpriteVertex{{left, top, 0}, {0, 0}}, SpriteVertex{{right, top, 0}, {0, 0}},
                     SpriteVertex{{left, bottom, 0}, {0, 0}}, SpriteVertex{{right, bottom, 0}, {0, 0}}});
    // The two triangles share the edge between vertices 1 and 2 and wind the same way.
    indices.assign({0, 1, 2, 2, 1, 3});
}

void SpriteRenderData::CalculateUVs()
{
    if (!uvsDirty)
        return;
    // Without this flag the existing coordinates are kept and only the dirty mark is cleared.
    if ((settingsRaw & kSpriteSettingsUVsFromPositions) != 0)
    {
        Texture2D* source = texture;
        // Returns with uvsDirty still set, so a later call can try again once the texture is
        // available.
        if (source == nullptr)
            return;
        float width = float(source->GetDataWidth());
        float height = float(source->GetDataHeight());
        // Without NPOT support the device pads the texture to a power of two: address that.
        if (source->GetDimension() == kTexDim2D &&
            !(IsPowerOfTwo(source->GetDataWidth()) && IsPowerOfTwo(source->GetDataHeight())) && !source->IsNPOTAllowed())
        {
            // For a 100 pixel wide texture padded to 128, texel 50 must map to 50 / 128, about
            // 0.39, and not to 0.5.
            width = float(source->GetGLWidth());
            height = float(source->GetGLHeight());
        }
        for (SpriteVertex& vertex : vertices)
        {
            vertex.uv[0] = (uvTransform.x * vertex.position[0] + uvTransform.y) / width;
            vertex.uv[1] = (uvTransform.z * vertex.position[1] + uvTransform.w) / height;
        }
    }
    uvsDirty = false;
}

Sprite::Sprite(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

Sprite::~Sprite()
{
    // The render thread must be finished with the geometry before it is freed, and the users must
    // be notified before Detach removes them from the list.
    WaitOnRenderThreadUse();
    m_IntermediateUsers.Notify(kImNotifyAssetDeleted);
    m_IntermediateUsers.Detach();
}

void Sprite::InitializeClass()
{
    Texture::SetSpriteReload(&Sprite::ReloadAll);
}

void Sprite::CleanupClass()
{
    // Clears the hook so that Texture no longer holds a pointer to ReloadAll.
    Texture::SetSpriteReload(nullptr);
}

template<class TransferFunction>
void Sprite::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The remaining fields are plain values without references, so a remap pass needs only m_RD.
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        transfer.Transfer(m_RD, "m_RD");
    else
    {
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
    }
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Sprite)

void Sprite::AwakeFromLoad(AwakeFromLoadMode)
{
    // Stored indices that do not form triangles of the stored vertices would be read past the
    // vertex array when drawn: such a sprite keeps no geometry.
    bool valid = m_RD.indices.size() % 3 == 0;
    // Empty arrays pass, since 0 % 3 is 0 and the loop does not run. With four vertices, indices 0
    // to 3 are accepted and 4 is not.
    for (uint16_t index : m_RD.indices)
        valid = valid && index < m_RD.vertices.size();
    if (!valid)
    {
        ErrorStringObject(Format("Sprite '%s' has %u indices that are not triangles of its %u vertices; it draws nothing.",
                                 GetName(), unsigned(m_RD.indices.size()), unsigned(m_RD.vertices.size())),
                          GetInstanceID());
        m_RD.indices.clear();
        m_RD.vertices.clear();
    }
    // Reading left uvsDirty set, so the coordinates are computed here, after the arrays have been
    // checked.
    m_RD.CalculateUVs();
}

void Sprite::Initialize(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsToUnits,
                        uint32_t extrude, SpriteMeshType meshType, const Vector4f& border)
{
    // Must come first, because everything below overwrites data the render thread may be reading.
    WaitOnRenderThreadUse();
    m_Rect = rect;
    // The offset is the pivot's distance from the rect's centre in pixels: for width 64, pivot 0.5
    // gives 0 and pivot 0 gives -32.
    m_Offset.x = (rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5F);
    m_Offset.y = (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5F);
    m_PixelsToUnits = pixelsToUnits;
    m_Extrude = extrude;
    m_Border = border;
    m_RD.texture = PPtr<Texture2D>(texture);
    // A rect under 32 pixels on either side, or a texture without raw image data, takes the quad.
    bool tight = meshType == kSpriteMeshTypeTight && rect.width >= 32 && rect.height >= 32 && texture != nullptr &&
                 texture->GetRawImageData() != nullptr;
    if (tight)
    {
        Rectf bounds(0, 0, 0, 0);
        // A mesh beyond 16-bit indices keeps the rectangle.
        tight = GenerateSpriteOutline(m_RD.texture, pixelsToUnits, m_Rect, m_Offset, -1, 0, true, m_Extrude, 1, nullptr,
                                      &m_RD.vertices, &m_RD.indices, &bounds, &m_RD.uvTransform);
        if (tight)
        {
            // The bounds are relative to m_Rect: with rect.x 10 and bounds.x 4, textureRect.x is
            // 14 and textureRectOffset.x below becomes 4.
            m_RD.textureRect = Rectf(bounds.x + m_Rect.x, bounds.y + m_Rect.y, bounds.width, bounds.height);
            m_RD.settingsRaw |= kSpriteSettingsTightMesh;
        }
    }
    if (!tight)
    {
        m_RD.GenerateQuadMesh(m_Rect, m_Offset, pixelsToUnits);
        m_RD.textureRect = m_Rect;
        // A sprite can be initialized again, so the flag left by an earlier tight mesh has to be
        // cleared.
        m_RD.settingsRaw &= ~uint32_t(kSpriteSettingsTightMesh);
    }
    m_RD.settingsRaw |= kSpriteSettingsUVsFromPositions;
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    // The coordinates are not computed here; they stay out of date until CalculateUVs runs.
    m_RD.uvsDirty = true;
}

void Sprite::GenerateOutline(float detail, uint8_t alphaTolerance, bool holeDetection,
                             std::vector<dynamic_array<Vector2f>>& outline, int extrude)
{
    // A negative extrude selects the sprite's own value, while 0 really means no growth.
    const uint32_t grow = extrude < 0 ? m_Extrude : uint32_t(extrude);
    GenerateSpriteOutline(m_RD.texture, m_PixelsToUnits, m_Rect, m_Offset, detail, alphaTolerance, holeDetection, grow, 1,
                          &outline, nullptr, nullptr, nullptr, nullptr);
}

// Uses the full rect, even for a tight mesh that covers less of it. A 100 pixel wide sprite at 100
// pixels per unit with pivot 0 has offset -50, so x runs from 0 to 1.
AABB Sprite::GetBounds(const Vector2f& offset) const
{
    const float p = m_PixelsToUnits;
    const float w = m_Rect.width;
    const float h = m_Rect.height;
    const float x0 = -w / (2 * p) - m_Offset.x / p + offset.x;
    const float x1 = w / (2 * p) - m_Offset.x / p + offset.x;
    const float y0 = -h / (2 * p) - m_Offset.y / p + offset.y;
    const float y1 = h / (2 * p) - m_Offset.y / p + offset.y;
    // Sorting the ends keeps the extents non-negative when a negative scale or size swaps them.
    const float minX = std::min(x0, x1);
    const float maxX = std::max(x0, x1);
    const float minY = std::min(y0, y1);
    const float maxY = std::max(y0, y1);
    return AABB(Vector3f((minX + maxX) / 2, (minY + maxY) / 2, 0), Vector3f((maxX - minX) / 2, (maxY - minY) / 2, 0.1F));
}

// The texture's device size, or false without a texture.
bool Sprite::GetDeviceSize(float& width, float& height) const
{
    const Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return false;
    width = float(texture->GetGLWidth());
    height = float(texture->GetGLHeight());
    return true;
}

// Returns minimum x and y, then maximum x and y; without a texture the whole 0 to 1 range is
// returned.
Vector4f Sprite::GetOuterUVs(bool) const
{
    float gw, gh;
    if (!GetDeviceSize(gw, gh))
        return Vector4f(0, 0, 1, 1);
    const Rectf& tr = m_RD.textureRect;
    return Vector4f(tr.x / gw, tr.y / gh, (tr.x + tr.width) / gw, (tr.y + tr.height) / gh);
}

Vector4f Sprite::GetInnerUVs(bool) const
{
    float gw, gh;
    if (!GetDeviceSize(gw, gh))
        return Vector4f(0, 0, 1, 1);
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    const Vector4f& b = m_Border;
    const Rectf& r = m_Rect;
    // Borders are measured from m_Rect, but textureRect may be trimmed, so the trimmed margin is
    // taken off each border. With rect x 10 and width 100, borders of 10, and textureRect x 14 and
    // width 90, the left edge is 14 + 10 - 4 = 20 and the right is 104 - (10 - 6) = 100, both 10
    // pixels inside the rect.
    return Vector4f((tr.x + b.x - tro.x) / gw, (tr.y + b.y - tro.y) / gh,
                    (tr.x + tr.width - (b.z - (r.width - (tro.x + tr.width)))) / gw,
                    (tr.y + tr.height - (b.w - (r.height - (tro.y + tr.height)))) / gh);
}

// Gives the margin trimmed from each side in pixels: a width of 100 with offset 4 and trimmed
// width 90 leaves 4 on the left and 6 on the right. A quad sprite has no padding.
Vector4f Sprite::GetPadding(bool) const
{
    const Rectf& tr = m_RD.textureRect;
    const Vector2f& tro = m_RD.textureRectOffset;
    return Vector4f(tro.x, tro.y, m_Rect.width - (tro.x + tr.width), m_Rect.height - (tro.y + tr.height));
}

void Sprite::WaitOnRenderThreadUse()
{
    if (!m_WaitOnCPUFence)
        return;
    GetGfxDevice().WaitOnCPUFence(m_CurrentCPUFence);
    // Cleared after the wait, so further calls return at once until the flag is set again.
    m_WaitOnCPUFence = false;
}

void Sprite::ReloadAll()
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_Sprite, &ids, false);
    // Works from ids and skips those that no longer resolve to an object. Sprites are only marked
    // here; each is recomputed at its next CalculateUVs.
    for (int id : ids)
        if (Sprite* sprite = static_cast<Sprite*>(Object::IDToPointerNoThreadCheck(id)))
            sprite->m_RD.uvsDirty = true;
}

uint32_t CalculateSpriteChannelMask(const ChannelAssigns& channels)
{
    const uint32_t kNormalAndTangent = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);
    const uint32_t kAlways = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    // Normals and tangents are included only if the shader's source map asks for them; other
    // channels outside kAlways are dropped.
    return (channels.GetSourceMap() & kNormalAndTangent) | kAlways;
}
