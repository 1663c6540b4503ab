// Drawing with a style: choosing the state, the background through the GUI clip texture, placing
// image and text inside the padding, the text through the GUI text material; the GUI's fonts, clip
// texture and materials.
#include "Runtime/IMGUI/GUIStyleDraw.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/IMGUI/ITextFont.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/TexEnv.h"

namespace
{
// Module-wide state, made on first use and kept for the run. Everything is held by instance id, so
// an object destroyed at an engine clean-up is made again rather than reached.
int s_DefaultFont = 0;
// Zero means not loaded yet. An id whose object has gone fails in AsTextFont in the same way, so
// GetBuiltinFont loads the font again in both cases.
int s_BuiltinFont = 0;
PPtr<Texture2D> s_ClipTexture;
PPtr<Quarn::Material> s_BlendMaterial;
PPtr<Quarn::Material> s_TextMaterial;

const float kHorizontalFactor[9] = {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f};
const float kVerticalFactor[9] = {0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};

// The text counts only on the first call for a given storage; later calls return the stored name
// and ignore it. Each storage must therefore stay paired with one property name.
const Lumaform::FastPropertyName& PropertyName(const char* text, Lumaform::FastPropertyName& storage)
{
    if (!storage.IsValid())
        storage.Init(text);
    return storage;
}
Lumaform::FastPropertyName s_ColorName, s_MainTexName;

// A null result covers both an unset reference and one whose object no longer resolves, so callers
// need a single test.
Texture2D* ResolveTexture(const PPtr<Texture2D>& reference)
{
    return reference.IsNull() ? nullptr : static_cast<Texture2D*>(reference);
}

// A state counts as usable only through its background. One that sets just a text colour is passed
// over by GetGUIStyleState, and its colour is then not used.
bool Usable(const GUIStyleState& state)
{
    return ResolveTexture(state.m_Background) != nullptr;
}

ITextFont* AsTextFont(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtr<Object>(instanceID);
    // The class test comes before the cast, so an id that now belongs to some other kind of object
    // gives null and the caller moves on to its next font.
    if (object == nullptr || !object->IsDerivedFrom(ClassID_Font))
        return nullptr;
    return dynamic_cast<ITextFont*>(object);
}

int LoadBuiltinFontID()
{
    Object* font = GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf");
    // A failed load gives id 0, which AsTextFont reads as no font.
    return font != nullptr ? font->GetInstanceID() : 0;
}

Rectf RemovePadding(const Rectf& r, const RectOffset& o)
{
    // The size is taken from the far edges minus the new origin and is not clamped. A width of 10
    // with left 6 and right 8 gives -4, so callers must cope with negative sizes.
    const float x = r.x + float(o.m_Left), y = r.y + float(o.m_Top);
    return Rectf(x, y, (r.x + r.width - float(o.m_Right)) - x, (r.y + r.height - float(o.m_Bottom)) - y);
}

// Writes a single byte per pixel, so it fits only a one-byte format such as the Alpha8 that
// InitializeGUIClipTexture asks for.
void GUIClipTexture(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    *pixel = (x != 0 && y != 0 && x != width - 1 && y != height - 1) ? 255 : 0;
}

Quarn::Material* CreateGUIMaterial(const char* shaderName)
{
    Shader* shader = static_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID_Shader, shaderName));
    // Runs before the shader test, so the global clip texture is registered even when the shader
    // is missing and no material is made.
    InitializeGUIClipTexture();
    if (shader == nullptr)
        return nullptr;
    return Quarn::Material::CreateMaterial(*shader, Object::kHideAndDontSave);
}
} // namespace

void GenerateTexture(Texture2D& texture, GUITexturePixelGenerator generator)
{
    const int width = texture.GetGLWidth(), height = texture.GetGLHeight();
    const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormat());
    // The pointer runs on from one row to the next without a stride, so the raw data must be
    // uncompressed and tightly packed. Just width × height pixels from the start of the data are
    // written.
    uint8_t* pixel = texture.GetRawImageData();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            generator(texture, pixel, x, y, width, height);
}

Texture2D* BuildTexture(int width, int height, TextureFormat format, GUITexturePixelGenerator generator, bool mipmaps)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemTexture);
    texture->SetHideFlags(Object::kHideAndDontSave);
    // The storage has to exist before GenerateTexture writes through the raw pointer, and the
    // upload has to follow the writing; otherwise the device would not get the generated pixels.
    texture->InitTexture(width, height, format, mipmaps ? Texture2D::kMipmapMask : 0, 1, 0);
    GenerateTexture(*texture, generator);
    if (mipmaps)
        texture->UpdateImageData();
    else
        texture->UpdateImageDataDontTouchMipmap();
    return texture;
}

Texture2D* InitializeGUIClipTexture()
{
    // The reference is resolved on each call. If the texture was destroyed this gives null, and
    // the code below builds a new one and registers it again under the global name.
    if (Texture2D* existing = s_ClipTexture)
        return existing;
    Texture2D* texture = BuildTexture(16, 16, kTexFormatAlpha8, &GUIClipTexture, false);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    s_ClipTexture = texture;
    Lumaform::FastPropertyName name;
    name.Init("_GUIClipTexture");
    // The GUI shaders read "_GUIClipTextureMatrix" themselves; the environment records eye-linear
    // coordinates for the fixed-function path.
    if (Lumaform::TexEnv* env = Lumaform::g_GlobalProperties->SetTexture(name, texture))
        env->SetTexGen(kTexGenEyeLinear);
    return texture;
}

Quarn::Material* GetGUIBlendMaterial()
{
    // Resolved again on each call, so a destroyed material is rebuilt. While the shader cannot be
    // found the result stays null and every call repeats the lookup.
    Quarn::Material* material = s_BlendMaterial;
    if (material == nullptr)
        s_BlendMaterial = material = CreateGUIMaterial("Internal-GUITextureClip.shader");
    return material;
}

Quarn::Material* GetGUITextMaterial()
{
    Quarn::Material* material = s_TextMaterial;
    // Same scheme as the blend material, with a shader of its own. RenderText writes its colour
    // and glyph texture into this one shared material before each draw.
    if (material == nullptr)
        s_TextMaterial = material = CreateGUIMaterial("Internal-GUITextureClipText.shader");
    return material;
}

void DrawClippedTexture(const Rectf& rect, Texture* texture, float left, float right, float top, float bottom,
                        const ColorRGBAf& color)
{
    DrawGUITexture(rect, texture, int(left), int(right), int(top), int(bottom), ColorRGBA32(color), GetGUIBlendMaterial());
}

// ---- Fonts ----------------------------------------------------------------------------------------

void GUIStyle::SetDefaultFont(Object* font)
{
    // The built-in font is looked up here, at the time of the call. If that fails the id becomes
    // 0, and GetCurrentFont falls through to GetBuiltinFont, which tries the load again.
    s_DefaultFont = font != nullptr ? font->GetInstanceID() : LoadBuiltinFontID();
}

ITextFont* GUIStyle::GetBuiltinFont()
{
    if (ITextFont* font = AsTextFont(s_BuiltinFont))
        return font;
    // Reached on first use and whenever the remembered font has gone. When loading fails, the id
    // stays 0, so each later call tries again and logs again.
    s_BuiltinFont = LoadBuiltinFontID();
    ITextFont* font = AsTextFont(s_BuiltinFont);
    if (font == nullptr)
        LogString("Couldn't load default font or font material!");
    return font;
}

ITextFont* GUIStyle::GetCurrentFont()
{
    // Each candidate is resolved afresh, so a font that was destroyed, or a reference to an object
    // of another class, drops to the next choice instead of stopping the text.
    if (ITextFont* font = AsTextFont(m_Font.GetInstanceID()))
        return font;
    if (ITextFont* font = AsTextFont(s_DefaultFont))
        return font;
    return GetBuiltinFont();
}

// ---- Clipping -------------------------------------------------------------------------------------

void GUIStyle::SetGUIClipRect(const Rectf& rect)
{
    // The rectangle maps onto the opaque inner texels 1/16 .. 15/16; everything else lands on the
    // transparent border. An empty rectangle sends every point to the border (0, 0).
    Matrix4x4f m;
    // These two entries make the third output coordinate 1 whatever the input depth, so depth has
    // no part in the clip lookup.
    m.Get(2, 2) = 0.0f;
    m.Get(2, 3) = 1.0f;
    if (rect.width > 0.0f && rect.height > 0.0f)
    {
        // 0.875 is 14/16, the span of the opaque texels. For x 100 and width 200, sx is 0.004375
        // and the offset is 0.0625 - 0.4375 = -0.375; so 100 maps to 0.0625 and 300 maps to
        // 0.9375.
        const float sx = 0.875f / rect.width, sy = 0.875f / rect.height;
        m.Get(0, 0) = sx;
        m.Get(0, 3) = 0.0625f - sx * rect.x;
        m.Get(1, 1) = sy;
        m.Get(1, 3) = 0.0625f - sy * rect.y;
    }
    else
    {
        m.Get(0, 0) = 0.0f;
        m.Get(1, 1) = 0.0f;
    }
    // The parameter index is looked up once, on the first call, and kept for the run.
    static const int index = GetBuiltinMatrixParamIndex("_GUIClipTextureMatrix");
    GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, m);
}

// The rectangle is accepted but not used; only the text reaches the GUI state.
void GUIStyle::SetMouseTooltip(GUIState& state, const UTF16String& tooltip, const Rectf&)
{
    state.m_OnGUIState.SetMouseTooltip(tooltip);
}

// ---- Drawing --------------------------------------------------------------------------------------

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on)
{
    const Vector2f mouse = state.m_CurrentEvent->mousePosition;
    // The left and top edges belong to the rectangle, the right and bottom ones do not. Of two
    // controls that share an edge at x = 50, a mouse at 50 is inside the second alone.
    const bool inside = rect.x <= mouse.x && mouse.x < rect.x + rect.width && rect.y <= mouse.y && mouse.y < rect.y + rect.height;
    const GUIControlRegistry& registry = *state.m_ControlRegistry;
    const bool hoverEligible = inside && state.m_ClipState.GetMouseInsideClip() != 0;
    bool isHover = false;
    if (hoverEligible)
    {
        // Set even when another control is hot. In that case the mouse counts as used, but this
        // control does not show hover, so dragging from one control does not light up others.
        state.m_MouseUsed = true;
        isHover = registry.m_HotControl == controlID || registry.m_HotControl == 0;
    }
    // A pressed control loses its active look while the mouse is outside it, although it stays the
    // hot control, and regains it when the mouse returns.
    const bool isActive = registry.m_HotControl == controlID && state.IsEnabled() && inside;
    const bool hasKeyboardFocus = state.m_MultiFrameGUIState.m_KeyboardControl == controlID && state.IsEnabled() &&
                                  state.m_OnGUIState.m_KeyboardFocusVisible != 0;
    Draw(state, rect, content, isHover, isActive, on, hasKeyboardFocus);

    if (content.m_Tooltip.length != 0)
    {
        // The hot control keeps its tooltip when the mouse has left its rectangle. The keyboard
        // tooltip below is separate, so one control can set both.
        if (hoverEligible || isActive || registry.m_HotControl == controlID)
            SetMouseTooltip(state, content.m_Tooltip, rect);
        if (hasKeyboardFocus)
            state.m_OnGUIState.SetKeyTooltip(content.m_Tooltip);
    }
}

// Shared by both ways of drawing: callers either pass the flags themselves or come through the
// overload that derives them. A fixed size replaces the rectangle's own, then the state is chosen,
// then background and content are drawn in that order so the content lies on top.
void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus)
{
    const float w = m_FixedWidth != 0.0f ? m_FixedWidth : rect.width;
    const float h = m_FixedHeight != 0.0f ? m_FixedHeight : rect.height;
    // Edges are rounded, not sizes, so neighbours meet without a gap. With x 10.4 and width 20.3
    // the edges become 10 and 31, a width of 21; a neighbour starting at 30.7 also rounds to 31.
    const float x0 = std::floor(rect.x + 0.5f), x1 = std::floor(rect.x + w + 0.5f);
    const float y0 = std::floor(rect.y + 0.5f), y1 = std::floor(rect.y + h + 0.5f);
    const Rectf drawn(x0, y0, x1 - x0, y1 - y0);
    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    // Skips controls wholly above or below the visible area, as in a long scrolled list.
    // Horizontal position is not tested here; the clip texture handles that.
    if (y1 < visible.y || y0 > visible.y + visible.height)
        return;
    // Because the active state below also needs hover, switching hover off here removes the
    // pressed look too.
    isHover = isHover && state.m_ControlRegistry->m_HoverAllowed;
    GUIStyleState* chosen = GetGUIStyleState(state, isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(state, drawn, chosen);
    DrawContent(state, drawn, content, chosen);
}

GUIStyleState* GUIStyle::GetGUIStyleState(GUIState& state, bool isHover, bool isActive, bool on, bool hasKeyboardFocus)
{
    GUIStyleState& hover = on ? m_OnHover : m_Hover;
    GUIStyleState& active = on ? m_OnActive : m_Active;
    GUIStyleState& focused = on ? m_OnFocused : m_Focused;

    // Later tests override earlier ones, giving the order active, focused, hover. For a focused
    // control under the mouse the focused state wins over hover, and a press wins over both.
    GUIStyleState* candidate = isHover && Usable(hover) ? &hover : nullptr;
    if (hasKeyboardFocus)
    {
        // With focus but no focused background, the hover state stands in even when the mouse is
        // elsewhere, so focus can still be seen.
        if (Usable(focused))
            candidate = &focused;
        else if (Usable(hover))
            candidate = &hover;
    }
    if (isActive && isHover && Usable(active))
        candidate = &active;
    const bool enabled = state.IsEnabled();
    // Drops whatever was chosen above. With on set, a disabled control still gets the on-normal
    // state below, because that branch also asks for enabled.
    if (!enabled)
        candidate = &m_Normal;

    if (on)
    {
        if (candidate != nullptr && Usable(*candidate) && enabled)
            return candidate;
        // The normal state is the last resort and is returned without a background test. That
        // keeps the result non-null, and DrawBackground must accept a state with no texture.
        return Usable(m_OnNormal) ? &m_OnNormal : &m_Normal;
    }
    return candidate != nullptr && Usable(*candidate) ? candidate : &m_Normal;
}

void GUIStyle::DrawBackground(GUIState& state, const Rectf& rect, GUIStyleState* chosen)
{
    // Loaded before the texture test, so the visible clip is in place even when there is no
    // background to draw.
    SetGUIClipRect(state.m_ClipState.GetVisibleRect());
    Texture2D* background = ResolveTexture(chosen->m_Background);
    if (background == nullptr)
        return;
    ColorRGBAf color = state.m_OnGUIState.m_Color * state.m_OnGUIState.m_BackgroundColor;
    if (!state.IsEnabled())
        color = color * ColorRGBAf(1.0f, 1.0f, 1.0f, 0.5f);
    // Overflow grows the background beyond the control's rectangle without moving the content: at
    // x 20 and width 100, a left of 3 and right of 5 give x 17 and width 108.
    const float x = rect.x - float(m_Overflow.m_Left), y = rect.y - float(m_Overflow.m_Top);
    const Rectf grown(x, y, (rect.x + rect.width + float(m_Overflow.m_Right)) - x,
                      (rect.y + rect.height + float(m_Overflow.m_Bottom)) - y);
    DrawClippedTexture(grown, background, float(m_Border.m_Left), float(m_Border.m_Right), float(m_Border.m_Top),
                       float(m_Border.m_Bottom), color);
}

void GUIStyle::DrawContent(GUIState& state, const Rectf& rect, const GUIContent& content, GUIStyleState* chosen)
{
    // The image takes the GUI tint alone, while the text also takes the state's text colour. Both
    // lose half their alpha when the GUI is disabled.
    ColorRGBAf tint = state.m_OnGUIState.m_Color * state.m_OnGUIState.m_ContentColor;
    ColorRGBAf textColor = chosen->m_TextColor * tint;
    if (!state.IsEnabled())
    {
        tint.a *= 0.5f;
        textColor.a *= 0.5f;
    }

    TextMeshGenerator2* generator = nullptr;
    Vector2f textSize(0.0f, 0.0f);
    if (m_ImagePosition != kImageOnly && content.m_Text.length != 0)
    {
        // The rectangle goes in with its padding, since GetGenerator removes it. Passing the
        // padded one below would take the padding off twice.
        generator = GetGenerator(rect, content, ColorRGBA32(textColor));
        if (generator != nullptr)
            textSize = Vector2f(generator->GetRect().width, generator->GetRect().height);
    }
    Texture* image = content.m_Image.IsNull() ? nullptr : static_cast<Texture*>(content.m_Image);
    Vector2f imageSize(0.0f, 0.0f);
    // A missing image keeps size zero. CalcContentRects then leaves its rectangle empty, which is
    // what keeps the null image from being drawn further down.
    if (image != nullptr && m_ImagePosition != kTextOnly)
        imageSize = Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));

    const Rectf padded = RemovePadding(rect, m_Padding);
    Rectf imageRect, textRect;
    float contentWidth = 0.0f, contentHeight = 0.0f;
    CalcContentRects(padded, imageSize, textSize, imageRect, textRect, contentWidth, contentHeight, m_ImagePosition,
                     m_Alignment, m_ContentOffset);

    const Rectf& visible = state.m_ClipState.GetVisibleRect();
    bool clipped = false;
    // The tighter clip is used only when the content is larger than the padded area. Content that
    // fits but is pushed out by the content offset is cut at the visible rectangle alone.
    if (m_TextClipping != 0 && (contentWidth > padded.width || contentHeight > padded.height))
    {
        Rectf clip(padded.x + m_ContentOffset.x + m_ClipOffset.x, padded.y + m_ContentOffset.y + m_ClipOffset.y, padded.width,
                   padded.height);
        // Limits the style's clip to the visible area, so clipping to the style cannot reveal what
        // an outer clip hides. If nothing remains, there is nothing to draw.
        clip.Clamp(visible);
        if (clip.width == 0.0f || clip.height == 0.0f)
            return;
        SetGUIClipRect(clip);
        clipped = true;
    }
    else
        SetGUIClipRect(visible);

    if (textRect.width != 0.0f && generator != nullptr)
        RenderText(textRect, *generator);
    if (imageRect.width != 0.0f)
        DrawClippedTexture(imageRect, image, 0.0f, 0.0f, 0.0f, 0.0f, tint);
    // Puts the wider clip back, because the matrix is device state and would otherwise cut
    // whatever is drawn next.
    if (clipped)
        SetGUIClipRect(visible);
}

void GUIStyle::CalcContentRects(const Rectf& contentRect, const Vector2f& imageSize, const Vector2f& textSize,
                                Rectf& imageRect, Rectf& textRect, float& contentWidth, float& contentHeight,
                                int imagePosition, int alignment, const Vector2f& contentOffset)
{
    // Example: area 100 by 20, image 32 by 32, text 40 by 16, image left, alignment 4. The scale
    // is min(60/32, 20/32) = 0.625, so the image is 20 by 20 and the content 60 by 20. It starts
    // at x 20; the text starts at 41, two pixels down.
    const Rectf& p = contentRect;
    float iw = imageSize.x, ih = imageSize.y;
    const float tw = textSize.x, th = textSize.y;
    imageRect = textRect = Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    contentWidth = contentHeight = 0.0f;

    if (iw > 0.0f && imagePosition != kTextOnly)
    {
        float s = 1.0f;
        if (imagePosition == kImageLeft || imagePosition == kImageAbove)
        {
            s = imagePosition == kImageLeft ? std::min((p.width - tw) / iw, p.height / ih)
                                            : std::min(p.width / iw, (p.height - th) / ih);
            // The image shrinks to fit beside or above the text but is not enlarged. When the text
            // alone exceeds the space the scale would be negative; it becomes 0, and the image
            // gets no rectangle.
            s = s < 0.0f ? 0.0f : std::min(s, 1.0f);
        }
        else if (imagePosition == kImageOnly)
            s = std::min(1.0f, std::min(p.width / iw, p.height / ih));
        if (imagePosition <= kImageOnly)
        {
            iw = std::floor(iw * s + 0.5f);
            ih = std::floor(ih * s + 0.5f);
        }
    }

    switch (imagePosition)
    {
    case kImageLeft: contentWidth = tw + iw; contentHeight = std::max(ih, th); break;
    case kImageAbove: contentWidth = std::max(iw, tw); contentHeight = ih + th; break;
    case kImageOnly: contentWidth = iw; contentHeight = ih; break;
    case kTextOnly: contentWidth = tw; contentHeight = th; break;
    // An unknown image position leaves both rectangles and both content sizes at zero, so the
    // caller draws nothing.
    default: return;
    }

    // An alignment outside the tables falls back to the upper left rather than reading past their
    // ends.
    const bool known = alignment >= 0 && alignment <= 8;
    const float hf = known ? kHorizontalFactor[alignment] : 0.0f;
    const float vf = known ? kVerticalFactor[alignment] : 0.0f;
    // When the content is larger than the area the free space is negative, so centred content
    // sticks out equally on both sides and right-aligned content sticks out on the left.
    const float x0 = std::floor((p.width - contentWidth) * hf + p.x + contentOffset.x + 0.5f);
    const float y0 = std::floor((p.height - contentHeight) * vf + p.y + contentOffset.y + 0.5f);

    switch (imagePosition)
    {
    case kImageLeft:
        if (iw > 0.0f)
            imageRect = Rectf(x0, y0 + (contentHeight - ih) * 0.5f, iw, ih);
        // One pixel separates the image from the text; without an image the text starts at the
        // content's left edge.
        if (tw > 0.0f)
            textRect = Rectf(iw > 0.0f ? x0 + iw + 1.0f : x0, y0 + (contentHeight - th) * 0.5f, tw, th);
        break;
    case kImageAbove:
        if (iw > 0.0f)
            imageRect = Rectf(std::floor(x0 + (contentWidth - iw) * 0.5f + 0.5f), y0, iw, ih);
        if (tw > 0.0f)
            textRect = Rectf(std::floor(x0 + (contentWidth - tw) * 0.5f + 0.5f), y0 + ih, tw, th);
        break;
    case kImageOnly:
        if (iw > 0.0f)
            imageRect = Rectf(std::floor(x0 + (contentWidth - iw) * 0.5f + 0.5f), y0, iw, ih);
        break;
    default:
        if (tw > 0.0f)
            textRect = Rectf(x0, y0, tw, th);
        break;
    }
}

void GUIStyle::RenderText(const Rectf& textRect, TextMeshGenerator2& generator)
{
    ITextFont* font = GetCurrentFont();
    Quarn::Material* material = GetGUITextMaterial();
    if (font == nullptr || material == nullptr)
        return;
    Lumaform::PropertySheet& sheet = const_cast<Lumaform::PropertySheet&>(material->GetPropertiesBuilt());
    // The next pass set-up must not reuse cached display lists of the old values.
    material->InvalidateDisplayLists();
    // White, because the text colour was already given to the generator when it laid out the text;
    // another value here would tint it a second time.
    sheet.SetVector(PropertyName("_Color", s_ColorName), 1.0f, 1.0f, 1.0f, 1.0f);
    // Set for each draw, since the material is shared by all styles and the previous text may have
    // used another font.
    sheet.SetTexture(PropertyName("_MainTex", s_MainTexName), font->GetGlyphTexture());

    GfxDevice& device = GetGfxDevice();
    // Both matrices are saved and put back at the end, because the view is replaced here and later
    // GUI drawing depends on the earlier ones.
    Matrix4x4f savedView(device.GetViewMatrix());
    Matrix4x4f savedWorld(device.GetWorldMatrix());
    // The mesh is placed through the view matrix rather than by moving its vertices, so a cached
    // layout can be drawn at different positions unchanged.
    const Vector2f offset = generator.GetTextOffset(textRect);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(offset.x, offset.y, 0.0f));
    device.SetViewMatrix(view.GetPtr());
    const int passes = material->GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0))
            generator.RenderRaw(*channels);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color)
{
    return IMGUI::GetGenerator(RemovePadding(rect, m_Padding), content, GetCurrentFont(), m_Alignment, m_WordWrap, m_RichText,
                               color, m_FontSize, m_FontStyle, m_ImagePosition);
}

TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content)
{
    // Measuring calls carry no state, so the current one is fetched. The colour is built as
    // DrawContent builds it for the normal state, so measuring and drawing then request the text
    // in the same colour.
    const OnGUIState& onGUI = GetGUIState().m_OnGUIState;
    ColorRGBAf color = m_Normal.m_TextColor * onGUI.m_Color * onGUI.m_ContentColor;
    if (onGUI.m_Enabled == 0)
        color.a *= 0.5f;
    return GetGenerator(rect, content, ColorRGBA32(color));
}
