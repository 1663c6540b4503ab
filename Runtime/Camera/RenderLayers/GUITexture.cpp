/*
 * Draws textures as pixel-aligned quads and nine-slices through one built-in material, made on
 * demand and shared by the element and the free functions. The element owns a property sheet built
 * from its texture and a cached data size; rendering compares the cache with the live texture,
 * rebuilds the sheet on a difference, then fills a vertex chunk and draws it per pass. The free
 * functions have no sheet of their own and write the texture into the drawn material's sheet just
 * before setting its passes. Element rectangles have y upward, the free functions y downward, so
 * the two fill their rows in opposite screen order.
 */
#include "Runtime/Camera/RenderLayers/GUITexture.h"

#include <algorithm>
#include <cmath>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(GUITexture)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(GUITexture)

namespace
{
// Position, colour and first texture coordinates: 24 bytes a vertex.
constexpr uint32_t kGUIChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
// A 4 x 4 grid of vertices makes 3 x 3 cells; at two triangles of three indices a cell that is 9 *
// 6 = 54. FillGrid and FillNineSliceIndices write exactly these counts, so all of them change
// together.
constexpr int kNineSliceVertices = 16;
constexpr int kNineSliceIndices = 54;
// Textures of this usage mode keep their coordinates as they are.
constexpr TextureUsageMode kUsageModeKeepCoordinates = 6;

// Written straight into the memory GetChunk hands out, so the member order has to follow the
// channels in kGUIChannels.
struct GUIVertex
{
    float x, y, z;
    ColorRGBA32 color;
    float u, v;
};
// 12 bytes of position, 4 of colour and 8 of coordinates. Padding or a wider colour would shift
// every vertex after the first.
static_assert(sizeof(GUIVertex) == 24, "the chunk's vertex layout");

// Set together by InitializeGUIShaders and cleared together by CleanupClass. The shader is the one
// the material holds, so a null material goes with a null shader.
Quarn::Material* gGUITextureMaterial = nullptr;
Shader* gGUITextureShader = nullptr;

// The name is set up on the first call rather than during static initialisation, and later calls
// reuse it.
const Lumaform::FastPropertyName& MainTex()
{
    static Lumaform::FastPropertyName name = [] {
        Lumaform::FastPropertyName n;
        n.Init("_MainTex");
        return n;
    }();
    return name;
}

// Halves go up, also below zero.
float RoundEdge(float v)
{
    // 2.5 gives 3 and -2.5 gives -2, where std::round would give -3. Moving a rectangle by whole
    // pixels therefore keeps its rounded size, also across zero.
    return std::floor(v + 0.5F);
}

bool PowerOfTwoOrZero(int v)
{
    // Subtracting one flips the lowest set bit and those below it: 64 & 63 is 0, while 96 & 95
    // leaves 64. Zero passes too, so a texture size not yet known keeps the plain scale.
    return (v & (v - 1)) == 0;
}

// A texture whose data does not fill its device texture has 0..1 scaled to cover the data only; the
// rest keep `plainScale`. Width and height are the data size the decision rests on.
void ApplyCoordinateScale(Lumaform::PropertySheet::TextureProperty& property, Texture& texture, int width, int height,
                          float plainScaleX, float plainScaleY)
{
    // One side that is not a power of two is enough; the other conditions then all have to hold as
    // well.
    const bool scaled = texture.GetDimension() == kTexDim2D && (!PowerOfTwoOrZero(width) || !PowerOfTwoOrZero(height)) &&
                        !texture.IsNPOTAllowed() && texture.GetUsageMode() != kUsageModeKeepCoordinates;
    if (!scaled)
    {
        *property.scaleOffsetValue = Vector4f(plainScaleX, plainScaleY, 0.0F, 0.0F);
        return;
    }
    // With a mip limit both sizes are shifted before dividing, so the ratio is that of the level
    // in use. Data 75 wide in a device texture of 128 with limit 1 gives 37 / 64 = 0.578, not 75 /
    // 128 = 0.586, because the shift drops the odd pixel.
    const int limit = texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
    const int glWidth = texture.GetGLWidth() >> limit;
    const int glHeight = texture.GetGLHeight() >> limit;
    // The shift can bring a small device size down to 0; the factor is then 1 instead of a
    // division by zero.
    const float fx = glWidth >= 1 ? float(width >> limit) / float(glWidth) : 1.0F;
    const float fy = glHeight >= 1 ? float(height >> limit) / float(glHeight) : 1.0F;
    const float sx = fx * texture.GetUVScaleX();
    const float sy = fy * texture.GetUVScaleY();
    // The texture environment and the sheet's vector receive the same scale, so both must be
    // updated together.
    if (property.texEnv != nullptr)
        property.texEnv->OverrideTextureInfo(texture.GetUnscaledTextureID(), sx, sy);
    *property.scaleOffsetValue = Vector4f(sx, sy, 0.0F, 0.0F);
}

int CurrentMipLimit(const Texture& texture)
{
    // A texture without mip maps reports 0, so a change of the global limit does not make
    // RenderGUIElement rebuild its sheet.
    return texture.HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
}

// Cells of the 4 x 4 grid, rows outer: two triangles each.
void FillNineSliceIndices(uint16_t* indices)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // The cell's first corner: a + 1 is the next column and a + 4 the next row. The middle
            // cell (r = 1, c = 1) has a = 5 and gives 5, 9, 6, 6, 9, 10. Both loops stop at 2, as
            // the last row and column start no cell.
            const uint16_t a = uint16_t(4 * r + c);
            const uint16_t cell[6] = {a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4), uint16_t(a + 5)};
            for (uint16_t index : cell)
                *indices++ = index;
        }
}

// Vertex 4 * r + c takes column c and row r, the numbering FillNineSliceIndices relies on.
// Position and coordinate arrays are paired by index, so ys[0] must be the edge that shows vs[0],
// whichever way y runs.
void FillGrid(GUIVertex* vertices, const float xs[4], const float us[4], const float ys[4], const float vs[4], ColorRGBA32 color)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            vertices[4 * r + c] = GUIVertex{xs[c], ys[r], 0.0F, color, us[c], vs[r]};
}
} // namespace

// ---- The GUI texture material ----------------------------------------------------------------------

void InitializeGUIShaders()
{
    // Only success is remembered: when the shader was not found the material stays null and the
    // next call looks it up again.
    if (gGUITextureMaterial != nullptr)
        return;
    Shader* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID_Shader, "Internal-GUITexture.shader"));
    if (shader == nullptr)
        return;
    gGUITextureMaterial = Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
    // Read back from the material, so that the sheets and passes made from this pointer belong to
    // the shader the material holds.
    gGUITextureShader = gGUITextureMaterial->GetShader();
}

Quarn::Material* GetGUITextureMaterial()
{
    // Makes nothing itself; a caller that needs the material calls InitializeGUIShaders first.
    return gGUITextureMaterial;
}

void HandleGUITextureProps(Lumaform::PropertySheet* sheet, Texture* texture)
{
    // The texture goes in before its property is fetched, and a null one is set too; the return
    // below then leaves the scale alone.
    sheet->SetTexture(MainTex(), texture);
    Lumaform::PropertySheet::TextureProperty* property = sheet->GetTextureProperty(MainTex());
    if (property == nullptr || property->scaleOffsetValue == nullptr || texture == nullptr)
        return;
    // Sizes are read live here and an unscaled texture keeps its own UV scale, whereas BuildSheet
    // passes the cached sizes and a plain scale of 1.
    ApplyCoordinateScale(*property, *texture, texture->GetDataWidth(), texture->GetDataHeight(), texture->GetUVScaleX(),
                         texture->GetUVScaleY());
}

// ---- The element -----------------------------------------------------------------------------------

GUITexture::GUITexture(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_LeftBorder(0), m_RightBorder(0), m_TopBorder(0), m_BottomBorder(0), m_Color(0.5F, 0.5F, 0.5F, 0.5F),
      m_PixelInset(0, 0, 0, 0), m_Sheet(nullptr), m_TextureWidth(0), m_TextureHeight(0),
      m_TextureMipLimit(Texture::GetMasterTextureLimit())
{
}

GUITexture::~GUITexture()
{
    // The sheet is the one thing the element releases itself; the material is shared with other
    // users.
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    m_Sheet = nullptr;
}

void GUITexture::CleanupClass()
{
    // The material is an object of its own: engine clean-up destroys it with the others.
    gGUITextureMaterial = nullptr;
    // Cleared along with the material, so BuildSheet cannot use a stale shader and a later
    // InitializeGUIShaders makes both anew.
    gGUITextureShader = nullptr;
}

void GUITexture::Reset()
{
    Super::Reset();
    // The same defaults as the constructor's. The texture reference and the sheet are left as they
    // are.
    m_Color = ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F);
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
    m_PixelInset = Rectf(0, 0, 0, 0);
}

// The sheet and the cached texture size are not transferred; they are derived again from the
// texture after loading.
template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Texture, "m_Texture", kSettingsFieldMask);
    transfer.Transfer(m_Color, "m_Color", kSettingsFieldMask);
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(GUITexture)

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // On a freshly loaded element the cached size is still 0 x 0, which counts as a power of two,
    // so this sheet gets the plain scale of 1. The first RenderGUIElement sees the real size and
    // rebuilds it.
    BuildSheet();
}

Texture* GUITexture::GetTexture() const
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // The cache is filled before BuildSheet, which takes the size from it. For a null texture
    // BuildSheet returns early and the former sheet stays, but nothing draws it since both drawing
    // methods stop without a texture.
    if (texture != nullptr)
    {
        m_TextureWidth = texture->GetDataWidth();
        m_TextureHeight = texture->GetDataHeight();
        m_TextureMipLimit = CurrentMipLimit(*texture);
    }
    else
        m_TextureMipLimit = Texture::GetMasterTextureLimit();
    BuildSheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    // The colour reaches the screen through the vertices: DrawGUITexture converts m_Color at every
    // draw.
    m_Color = color;
    BuildSheet();
}

void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    // No rebuild is needed, because the borders are read when the grid is filled and are not part
    // of the sheet.
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::BuildSheet()
{
    InitializeGUIShaders();
    Texture* texture = m_Texture;
    // Returning here keeps the sheet from before, if there was one.
    if (texture == nullptr || gGUITextureShader == nullptr)
        return;
    if (m_Sheet != nullptr)
        m_Sheet->Release(kMemShader);
    // The old sheet was released above, so a null result leaves m_Sheet null and DrawGUITexture
    // draws nothing.
    m_Sheet = gGUITextureShader->MakeProperties();
    if (m_Sheet == nullptr)
        return;
    m_Sheet->SetTexture(MainTex(), texture);
    Lumaform::PropertySheet::TextureProperty* property = m_Sheet->GetTextureProperty(MainTex());
    if (property == nullptr || property->scaleOffsetValue == nullptr)
        return;
    ApplyCoordinateScale(*property, *texture, m_TextureWidth, m_TextureHeight, 1.0F, 1.0F);
}

Rectf GUITexture::CalculateDrawBox(const Rectf& cameraRect) const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f p = transform.GetPosition();
    const Vector3f s = transform.GetWorldScaleLossy();
    const float w = cameraRect.width, h = cameraRect.height;
    // The camera rectangle's own x and y play no part: the box is relative to its corner, as is
    // the pixel matrix in RenderGUIElement. For 800 x 600, position (0.5, 0.5), scale 0 and inset
    // (-64, -32, 128, 64), left is 400 - 64 = 336 and right 464, bottom 268 and top 332: a box of
    // 128 x 64.
    const float left = w * (p.x - s.x * 0.5F) + m_PixelInset.x;
    // The inset's x moves both edges, and its width moves the right one alone.
    const float right = w * (p.x + s.x * 0.5F) + m_PixelInset.x + m_PixelInset.width;
    const float bottom = h * (p.y - s.y * 0.5F) + m_PixelInset.y;
    const float top = h * (p.y + s.y * 0.5F) + m_PixelInset.y + m_PixelInset.height;
    return Rectf(left, bottom, right - left, top - bottom);
}

void GUITexture::RenderGUIElement(const Rectf& cameraRect)
{
    Texture* texture = m_Texture;
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    const int limit = CurrentMipLimit(*texture);
    // The texture's size or the mip limit can change without a call to SetTexture, so they are
    // compared at every draw and the sheet is rebuilt just when one differs.
    if (width != m_TextureWidth || height != m_TextureHeight || limit != m_TextureMipLimit)
    {
        m_TextureWidth = width;
        m_TextureHeight = height;
        m_TextureMipLimit = limit;
        BuildSheet();
    }
    GfxDevice& device = GetGfxDevice();
    // Constructed before the matrices are replaced, so it captures those of the camera.
    DeviceMVPMatricesState saved(device);
    LoadPixelMatrix(Rectf(0, 0, cameraRect.width, cameraRect.height), device, true, false);
    // Identity, because CalculateDrawBox has already applied the object's position and scale; its
    // world matrix would apply them twice.
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    DrawGUITexture(CalculateDrawBox(cameraRect));
}

void GUITexture::DrawGUITexture(const Rectf& rect)
{
    InitializeGUIShaders();
    Texture* texture = m_Texture;
    if (texture == nullptr || m_Sheet == nullptr || gGUITextureMaterial == nullptr)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const ColorRGBA32 color(m_Color);
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    // Edges are rounded, not the width: x = 10.4 with width 5.2 covers 10 to 16, and a neighbour
    // starting at 15.6 also starts at 16, without gap or overlap.
    const float x0 = RoundEdge(rect.x), x1 = RoundEdge(rect.x + rect.width);
    const float y0 = RoundEdge(rect.y), y1 = RoundEdge(rect.y + rect.height);
    void* vertices = nullptr;
    void* indices = nullptr;
    if (!vbo.GetChunk(kGUIChannels, kNineSliceVertices, kNineSliceIndices, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
        return;
    const float l = float(m_LeftBorder), r = float(m_RightBorder), t = float(m_TopBorder), b = float(m_BottomBorder);
    // Corners keep their pixel size while the middle takes the rest: 100 to 300 with borders of 10
    // gives 100, 110, 290, 300, and for a 64 wide texture u is 0, 0.156, 0.844, 1. With zero
    // borders the outer cells have no area and the middle one is the whole quad.
    const float xs[4] = {x0, x0 + l, x1 - r, x1};
    const float us[4] = {0.0F, l / tw, 1.0F - r / tw, 1.0F};
    // With y upward the first row is the bottom edge, so the bottom border comes first and pairs
    // with v = 0.
    const float ys[4] = {y0, y0 + b, y1 - t, y1};
    const float vs[4] = {0.0F, b / th, 1.0F - t / th, 1.0F};
    FillGrid(static_cast<GUIVertex*>(vertices), xs, us, ys, vs, color);
    FillNineSliceIndices(static_cast<uint16_t*>(indices));
    // The chunk is filled and handed back before any pass draws it; the passes then share the same
    // vertices.
    vbo.ReleaseChunk(kNineSliceVertices, kNineSliceIndices);
    const int passes = gGUITextureMaterial->GetPassCount();
    // A pass for which SetPass returns null is skipped and the rest are still drawn.
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = gGUITextureShader->SetPass(0, pass, gGUITextureMaterial->GetStateKey(), m_Sheet))
            vbo.DrawChunk(*channels);
}

// ---- The free drawing functions --------------------------------------------------------------------

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int leftBorder, int rightBorder,
                    int topBorder, int bottomBorder, ColorRGBA32 color, Quarn::Material* material)
{
    InitializeGUIShaders();
    // Reported as an error here, whereas the element silently draws nothing without a texture.
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    const float tw = float(texture->GetDataWidth()), th = float(texture->GetDataHeight());
    const float x0 = RoundEdge(screenRect.x), x1 = RoundEdge(screenRect.x + screenRect.width);
    const float y0 = RoundEdge(screenRect.y), y1 = RoundEdge(screenRect.y + screenRect.height);
    const float umin = sourceRect.x, vmin = sourceRect.y;
    const float umax = sourceRect.x + sourceRect.width, vmax = sourceRect.y + sourceRect.height;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // Without borders a single quad of 4 vertices and 6 indices replaces the grid of 16 and 54.
    if (leftBorder == 0 && rightBorder == 0 && topBorder == 0 && bottomBorder == 0)
    {
        if (!vbo.GetChunk(kGUIChannels, 4, 6, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
            return;
        GUIVertex* v = static_cast<GUIVertex*>(vertices);
        // y1 is the lower screen edge, as y runs downward, and shows the lowest v, so the picture
        // stands upright.
        v[0] = GUIVertex{x0, y1, 0.0F, color, umin, vmin};
        v[1] = GUIVertex{x1, y1, 0.0F, color, umax, vmin};
        v[2] = GUIVertex{x0, y0, 0.0F, color, umin, vmax};
        v[3] = GUIVertex{x1, y0, 0.0F, color, umax, vmax};
        // The same corner order as a grid cell, with 0, 1, 2, 3 for a, a + 1, a + 4, a + 5, so
        // both branches wind their triangles alike.
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        std::copy(quad, quad + 6, static_cast<uint16_t*>(indices));
        vbo.ReleaseChunk(4, 6);
    }
    else
    {
        if (!vbo.GetChunk(kGUIChannels, kNineSliceVertices, kNineSliceIndices, DynamicVBO::kChunkIndexedTriangles, &vertices,
                          &indices))
            return;
        const float l = float(leftBorder), r = float(rightBorder), t = float(topBorder), b = float(bottomBorder);
        const float xs[4] = {x0, x0 + l, x1 - r, x1};
        // Borders are divided by the full texture width, not by the source part: a source from
        // 0.25 to 0.75 of a 128 wide texture with a left border of 16 has its second column at
        // 0.25 + 0.125 = 0.375.
        const float us[4] = {umin, umin + l / tw, umax - r / tw, umax};
        // The lower screen edge (largest y) shows the source's lowest v.
        const float ys[4] = {y1, y1 - b, y0 + t, y0};
        const float vs[4] = {vmin, vmin + b / th, vmax - t / th, vmax};
        FillGrid(static_cast<GUIVertex*>(vertices), xs, us, ys, vs, color);
        FillNineSliceIndices(static_cast<uint16_t*>(indices));
        vbo.ReleaseChunk(kNineSliceVertices, kNineSliceIndices);
    }
    Quarn::Material* drawn = material != nullptr ? material : gGUITextureMaterial;
    // Reached when no material was passed and the built-in one could not be made; the filled chunk
    // is then left undrawn.
    if (drawn == nullptr)
        return;
    // The material's own run-time sheet takes the texture, as each draw binds its own.
    HandleGUITextureProps(const_cast<Lumaform::PropertySheet*>(&drawn->GetPropertiesBuilt()), texture);
    // Comes after the sheet has changed and before the first SetPass, so that no state recorded
    // with the former texture is used.
    drawn->InvalidateDisplayLists();
    const int passes = drawn->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = drawn->SetPass(pass, 0))
            vbo.DrawChunk(*channels);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, ColorRGBA32 color, Quarn::Material* material)
{
    // The whole texture with zero borders, which takes the single-quad branch.
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int leftBorder, int rightBorder, int topBorder,
                    int bottomBorder, ColorRGBA32 color, Quarn::Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), leftBorder, rightBorder, topBorder, bottomBorder, color, material);
}
