/*
 * Lays out a string with the shared text generator, draws it over a camera's image and reports the
 * pixel rectangle it covers. Drawing and measuring both resolve the font through
 * GetFontAndMaterial and get the layout and anchor offset from Generate. They then place it by the
 * same two formulas, one for pixel-correct text and one for scaled text. Those formulas must
 * change together, or hit testing will no longer match the picture.
 */
#include "Runtime/Camera/RenderLayers/GUIText.h"

#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(GUIText)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(GUIText)

namespace
{
// The built-in font, loaded on first need and kept for the process (by instance id, so a destroyed
// font is asked for again). Only a fresh load checks for the font and its material.
int gDefaultFontID = 0;

// The usable flag is separate from the returned font: a freshly loaded font without a material is
// returned with usable set to false.
Font* DefaultFont(bool& usable)
{
    usable = true;
    // A stale id resolves to null and falls through to a new load, which also replaces the stored
    // id.
    if (gDefaultFontID != 0)
        if (Font* font = dynamic_cast<Font*>(Object::IDToPointerNoThreadCheck(gDefaultFontID)))
            return font;
    Font* font = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf"));
    gDefaultFontID = font != nullptr ? font->GetInstanceID() : 0;
    if (font == nullptr)
    {
        LogString("Couldn't load default font!");
        usable = false;
    }
    else if (static_cast<Quarn::Material*>(font->GetMaterial()) == nullptr)
    {
        LogString("Couldn't load default font material!");
        usable = false;
    }
    return font;
}

float RoundHalfUp(float v)
{
    // Ties go upward on both sides of zero: 2.5 becomes 3 and -2.5 becomes -2. std::round would
    // give -3 for the latter.
    return std::floor(v + 0.5F);
}
} // namespace

GUIText::GUIText(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Alignment(0), m_Anchor(0), m_LineSpacing(1.0F), m_TabSize(4.0F), m_PixelCorrect(true),
      m_RichText(true), m_PixelOffset(0.0F, 0.0F), m_FontSize(0), m_FontStyle(0), m_Color(255, 255, 255, 255)
{
}

GUIText::~GUIText() {}

void GUIText::Reset()
{
    Super::Reset();
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0F;
    m_TabSize = 4.0F;
    m_PixelOffset = Vector2f(0.0F, 0.0F);
}

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text", kSettingsFieldMask);
    // Text length varies, so the stream is realigned here. The anchor and alignment that follow
    // are 16 bits each and together fill four bytes, which keeps the floats after them aligned.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kSettingsFieldMask);
    transfer.Transfer(m_Alignment, "m_Alignment", kSettingsFieldMask);
    transfer.Transfer(m_PixelOffset, "m_PixelOffset");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_Material, "m_Material");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
    transfer.Transfer(m_RichText, "m_RichText");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(GUIText)

std::pair<Font*, Quarn::Material*> GUIText::GetFontAndMaterial()
{
    Font* font = m_Font;
    Quarn::Material* material = m_Material;
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial();
    // Font and material fall back separately: a text with its own material but no font keeps that
    // material and borrows the built-in font. If the fallback is unusable, both results are null,
    // even when the text has a font of its own.
    if (font == nullptr || material == nullptr)
    {
        bool usable = false;
        Font* fallback = DefaultFont(usable);
        if (!usable)
            return {nullptr, nullptr};
        if (font == nullptr)
            font = fallback;
        if (material == nullptr)
            material = fallback->GetMaterial();
    }
    return {font, material};
}

void GUIText::SetMaterial(Quarn::Material* material)
{
    m_Material = material;
}

// The returned generator belongs to TextMeshGenerator2. Callers use it at once and keep no
// reference to it.
TextMeshGenerator2& GUIText::Generate(Font& font, Vector2f& offset)
{
    const UTF16String text(m_Text.c_str());
    TextMeshGenerator2& generated = TextMeshGenerator2::Get(text, &font, m_Anchor, m_Alignment, 0.0F, m_TabSize, m_LineSpacing,
                                                            m_RichText, m_PixelCorrect, m_Color, m_FontSize, m_FontStyle);
    const Rectf& bounds = generated.GetRect();
    offset = generated.GetTextOffset(Rectf(0.0F, 0.0F, -bounds.width, bounds.height * 2.0F));
    return generated;
}

void GUIText::RenderGUIElement(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return;
    const std::pair<Font*, Quarn::Material*> drawn = GetFontAndMaterial();
    // The material can be null beside a valid font, because a default font found by its stored id
    // is not checked again.
    if (drawn.first == nullptr || drawn.second == nullptr)
        return;
    Vector2f offset;
    TextMeshGenerator2& generated = Generate(*drawn.first, offset);
    const Mesh* mesh = generated.GetMesh();
    // Leaves before any device state is touched when the layout produced nothing to draw.
    if (mesh == nullptr || mesh->GetIndexBuffer().empty())
        return;
    GfxDevice& device = GetGfxDevice();
    // Must come before the projection, world and view matrices are replaced below, so that it
    // captures the earlier ones.
    DeviceMVPMatricesState saved(device);
    const float w = generated.GetRect().width;
    // Centred text moves by half its width and right-aligned text by all of it. A width of 101
    // centred gives 51 in pixel-correct mode, which keeps whole pixels, and 50.5 otherwise.
    // GetScreenRect works from the offset without this shift.
    if (m_Alignment == 1)
        offset.x += m_PixelCorrect ? RoundHalfUp(w * 0.5F) : w * 0.5F;
    else if (m_Alignment == 2)
        offset.x += w;
    const float width = cameraRect.width, height = cameraRect.height;
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f position = transform.GetPosition();
    Matrix4x4f matrix;
    if (m_PixelCorrect)
    {
        LoadPixelMatrix(Rectf(0.0F, 0.0F, width, height), device, true, false);
        // Rounding comes after the pixel offset is added: 0.5 of an 801 pixel width with no offset
        // is 400.5, which becomes 401.
        const float x = RoundHalfUp(position.x * width + m_PixelOffset.x);
        const float y = RoundHalfUp(position.y * height + m_PixelOffset.y);
        matrix.SetTranslate(Vector3f(x, y, 0.0F));
        // The layout's y runs downward and the screen's upward, hence the flip. The anchor
        // translation is applied inside it, so its y is negated to cancel out: with y 50 and
        // offset.y 10, the layout's origin lands at 60 and a point 15 further down the text at 45.
        matrix.Scale(Vector3f(1.0F, -1.0F, 1.0F));
        Matrix4x4f anchor;
        anchor.SetTranslate(Vector3f(offset.x, -offset.y, 0.0F));
        matrix *= anchor;
    }
    else
    {
        Matrix4x4f ortho;
        // The projection spans 0 to 1 on both axes, so the transform's viewport position is used
        // without a pixel size.
        ortho.SetOrtho(0.0F, 1.0F, 0.0F, 1.0F, -1.0F, 100.0F);
        device.SetProjectionMatrix(ortho);
        const Vector3f scale = transform.GetWorldScaleLossy();
        const float pixelScale = drawn.first->GetPixelScale();
        const float sx = scale.x * pixelScale * 0.05F;
        // The negative factor flips y here, which is why offset.y * sy is subtracted below: the
        // two signs cancel and a positive offset still moves the text up.
        const float sy = scale.y * pixelScale * -0.05F;
        matrix.SetTranslate(Vector3f(position.x + offset.x * sx, position.y - offset.y * sy, 0.0F));
        matrix.Scale(Vector3f(sx, sy, 1.0F));
    }
    device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    // The text's placement travels in the view matrix; the world matrix stays identity.
    device.SetViewMatrix(matrix.GetPtr());
    Quarn::Material& material = *drawn.second;
    const int passes = material.GetPassCount();
    // A pass for which SetPass returns no channels is skipped, and the remaining ones are still
    // drawn.
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass, 0))
            generated.RenderRaw(*channels);
}

Rectf GUIText::GetScreenRect(const Rectf& cameraRect)
{
    if (m_Text.empty())
        return Rectf(0, 0, 0, 0);
    Font* font = GetFontAndMaterial().first;
    if (font == nullptr)
        return Rectf(0, 0, 0, 0);
    Vector2f offset;
    TextMeshGenerator2& generated = Generate(*font, offset);
    const float w = generated.GetRect().width, h = generated.GetRect().height;
    // The camera's rectangle, which the drawing and the hit test's point use too.
    const float width = cameraRect.width, height = cameraRect.height;
    const Transform& transform = GetGameObject().GetComponentTransform();
    const Vector3f position = transform.GetPosition();
    Rectf rect;
    if (m_PixelCorrect)
    {
        const float x = RoundHalfUp(width * position.x + m_PixelOffset.x);
        const float y = RoundHalfUp(position.y * height + m_PixelOffset.y);
        // The layout extends downward from its origin, so the height is negative at this point.
        rect = Rectf(x + offset.x, y + offset.y, w, -h);
    }
    else
    {
        const Vector3f scale = transform.GetWorldScaleLossy();
        const float pixelScale = font->GetPixelScale();
        const float sx = scale.x * pixelScale * 0.05F;
        const float sy = scale.y * pixelScale * -0.05F;
        // Same placement as the drawing, turned from viewport units into pixels. With scale 1 and
        // a pixel scale of 0.1, sx is 0.005, so a layout 100 wide covers half the view, or 400
        // pixels of 800.
        rect = Rectf((position.x + offset.x * sx) * width, (position.y - offset.y * sy) * height, w * sx * width,
                     h * sy * height);
    }
    // Moves y to the bottom edge and makes the height positive, as GUIElement::HitTest needs: y 60
    // with height -15 becomes y 45 with height 15. In scaled mode a negative scale.y already gives
    // a positive height, and nothing changes.
    if (rect.height < 0.0F)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}
