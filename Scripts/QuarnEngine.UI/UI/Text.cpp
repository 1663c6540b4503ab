/*
 * Turns a string and its font settings into vertices for the canvas, and reports the preferred
 * size to layout. Setters store a change in the string or the shared FontData object and mark
 * vertices, layout or both dirty. OnFillVBO later builds generation settings, runs the text
 * generator and scales its vertices back into rect units. Measuring uses the same settings but a
 * second generator. While enabled, the text is registered with FontUpdateTracker, so a rebuilt
 * font texture leads back here and forces new vertices.
 */
#include "Scripts/QuarnEngine.UI/UI/Text.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/CanvasUpdateRegistry.h"
#include "Scripts/QuarnEngine.UI/UI/FontUpdateTracker.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using QuarnEngine::Font;
using QuarnEngine::Material;
using QuarnEngine::UI::Text;

// Shared by all Text objects and fetched on first request.
Ref<Material> Text::s_DefaultText;

namespace
{
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// Dynamic generation sizes: scaled, floored and at most 1000.
int32_t GenerationSize(int32_t size, float pixelsPerUnit)
{
    // A size of 13 at 1.25 pixels per unit gives 16.25 and becomes 16; 600 at 2 gives 1200 and is
    // cut to 1000.
    return QuarnEngine::Mathf::Min(QuarnEngine::Mathf::FloorToInt(static_cast<float>(size) * pixelsPerUnit), 1000);
}
} // namespace

// The string starts empty rather than null, and set_text also turns null into empty. Code such as
// get_cachedTextGenerator relies on this when it reads the length unchecked.
Text::Text() : m_FontData(FontData::get_defaultFontData()), m_Text(String::get_Empty())
{
}

Ref<QuarnEngine::TextGenerator> Text::get_cachedTextGenerator()
{
    // The current text length only sizes the generator at creation. Longer text set later reuses
    // the same generator.
    if (m_TextCache == nullptr)
        m_TextCache = m_Text->get_Length() != 0 ? Oxbind::New<TextGenerator>(m_Text->get_Length()) : Oxbind::New<TextGenerator>();
    return m_TextCache;
}

// Kept apart from the drawing generator so that measuring for layout does not overwrite the
// vertices OnFillVBO reads.
Ref<QuarnEngine::TextGenerator> Text::get_cachedTextGeneratorForLayout()
{
    if (m_TextCacheForLayout == nullptr)
        m_TextCacheForLayout = Oxbind::New<TextGenerator>();
    return m_TextCacheForLayout;
}

Ref<Material> Text::get_defaultMaterial()
{
    // Tests for a live object rather than for null, so a material that was destroyed is fetched
    // again.
    if (!Alive(s_DefaultText))
        s_DefaultText = Canvas::GetDefaultCanvasTextMaterial();
    return s_DefaultText;
}

Ref<QuarnEngine::Texture> Text::get_mainTexture()
{
    Ref<Font> font = get_font();
    if (Alive(font))
    {
        Ref<Material> fontMaterial = font->get_material();
        if (Alive(fontMaterial))
        {
            Ref<Texture> texture = fontMaterial->get_mainTexture();
            if (Alive(texture))
                return texture;
        }
    }
    // The material's texture is returned without a check, even if it is null. The base class is
    // asked only when there is no live material.
    if (Alive(m_Material))
        return m_Material->get_mainTexture();
    return MaskableGraphic::get_mainTexture();
}

void Text::FontTextureChanged()
{
    // A destroyed text can still be called by the tracker. It takes itself off the list and
    // touches nothing else.
    if (!Alive(Ref<QuarnEngine::Object>(this)))
    {
        FontUpdateTracker::UntrackText(this);
        return;
    }
    // Set while OnFillVBO is generating. Populate can itself cause the font texture to be rebuilt,
    // and reacting then would invalidate the generator in the middle of its use.
    if (m_DisableFontTextureChangedCallback)
        return;
    // Comes before the activity check, so an inactive text also drops its old glyph positions and
    // does not reuse them later.
    get_cachedTextGenerator()->Invalidate();
    if (!IsActive())
        return;
    // Queuing is refused or too late while the registry runs its stages: rebuild at once.
    if (CanvasUpdateRegistry::IsRebuildingGraphics() || CanvasUpdateRegistry::IsRebuildingLayout())
        UpdateGeometry();
    else
        SetAllDirty();
}

Ref<Font> Text::get_font()
{
    return m_FontData->get_font();
}

void Text::set_font(Ref<Font> value)
{
    if (QuarnEngine::Object::op_Equality(m_FontData->get_font(), value))
        return;
    // The tracker is given only the text, so the text is untracked while the old font can still be
    // read from it and tracked again once the new font is stored.
    FontUpdateTracker::UntrackText(this);
    m_FontData->set_font(value);
    FontUpdateTracker::TrackText(this);
    SetAllDirty();
}

void Text::set_text(Ref<String> value)
{
    // Null and empty count as the same value, so assigning null to an empty text marks nothing.
    if (String::IsNullOrEmpty(value))
    {
        if (String::IsNullOrEmpty(m_Text))
            return;
        m_Text = String::get_Empty();
        SetVerticesDirty();
    }
    else if (!(m_Text == value))
    {
        m_Text = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }
}

// Takes a FontData getter and setter as member pointers, so every setting shares one compare,
// store and mark sequence. Assigning the current value, such as font size 14 over 14, causes no
// rebuild. T must match in all three arguments. set_font does not use this, since it also has to
// update the tracker.
template <class T>
void Text::SetFontValue(T (FontData::*get)(), void (FontData::*set)(T), T value)
{
    if (((*m_FontData).*get)() == value)
        return;
    ((*m_FontData).*set)(value);
    SetVerticesDirty();
    SetLayoutDirty();
}

bool Text::get_supportRichText() { return m_FontData->get_richText(); }
void Text::set_supportRichText(bool value) { SetFontValue(&FontData::get_richText, &FontData::set_richText, value); }
bool Text::get_resizeTextForBestFit() { return m_FontData->get_bestFit(); }
void Text::set_resizeTextForBestFit(bool value) { SetFontValue(&FontData::get_bestFit, &FontData::set_bestFit, value); }
int32_t Text::get_resizeTextMinSize() { return m_FontData->get_minSize(); }
void Text::set_resizeTextMinSize(int32_t value) { SetFontValue(&FontData::get_minSize, &FontData::set_minSize, value); }
int32_t Text::get_resizeTextMaxSize() { return m_FontData->get_maxSize(); }
void Text::set_resizeTextMaxSize(int32_t value) { SetFontValue(&FontData::get_maxSize, &FontData::set_maxSize, value); }
QuarnEngine::TextAnchor Text::get_alignment() { return m_FontData->get_alignment(); }
void Text::set_alignment(TextAnchor value) { SetFontValue(&FontData::get_alignment, &FontData::set_alignment, value); }
int32_t Text::get_fontSize() { return m_FontData->get_fontSize(); }
void Text::set_fontSize(int32_t value) { SetFontValue(&FontData::get_fontSize, &FontData::set_fontSize, value); }
QuarnEngine::HorizontalWrapMode Text::get_horizontalOverflow() { return m_FontData->get_horizontalOverflow(); }
void Text::set_horizontalOverflow(HorizontalWrapMode value)
{
    SetFontValue(&FontData::get_horizontalOverflow, &FontData::set_horizontalOverflow, value);
}
QuarnEngine::VerticalWrapMode Text::get_verticalOverflow() { return m_FontData->get_verticalOverflow(); }
void Text::set_verticalOverflow(VerticalWrapMode value)
{
    SetFontValue(&FontData::get_verticalOverflow, &FontData::set_verticalOverflow, value);
}
float Text::get_lineSpacing() { return m_FontData->get_lineSpacing(); }
void Text::set_lineSpacing(float value) { SetFontValue(&FontData::get_lineSpacing, &FontData::set_lineSpacing, value); }
QuarnEngine::FontStyle Text::get_fontStyle() { return m_FontData->get_fontStyle(); }
void Text::set_fontStyle(FontStyle value) { SetFontValue(&FontData::get_fontStyle, &FontData::set_fontStyle, value); }

float Text::get_pixelsPerUnit()
{
    Ref<Canvas> localCanvas = get_canvas();
    if (!Alive(localCanvas))
        return 1.0f;
    // A missing font takes this path too, and the order of the test keeps get_dynamic from being
    // called on it.
    Ref<Font> font = get_font();
    if (!Alive(font) || font->get_dynamic())
        return localCanvas->get_scaleFactor();
    // Guards the division below: zero or negative sizes fall back to a ratio of 1.
    if (m_FontData->get_fontSize() <= 0 || font->get_fontSize() <= 0)
        return 1.0f;
    // A font that is not dynamic has one fixed size, so scaling is done through the ratio. A font
    // of size 16 shown at 32 gives 0.5, and dividing vertices by 0.5 doubles them.
    return static_cast<float>(font->get_fontSize()) / static_cast<float>(m_FontData->get_fontSize());
}

QuarnEngine::TextGenerationSettings Text::GetGenerationSettings(Vector2 extents)
{
    TextGenerationSettings settings;
    const float pixelsPerUnit = get_pixelsPerUnit();
    // Extents go from rect units to generator units: a width of 160 at 1.5 becomes 240 plus the
    // epsilon. That small margin keeps rounding from leaving the area slightly too small for text
    // that just fits.
    settings.generationExtents = Vector2(extents.x * pixelsPerUnit + kEpsilon, extents.y * pixelsPerUnit + kEpsilon);
    Ref<Font> font = get_font();
    // Other fonts leave the three sizes at the struct's defaults, because their scaling already
    // lies in pixelsPerUnit.
    if (Alive(font) && font->get_dynamic())
    {
        settings.fontSize = GenerationSize(m_FontData->get_fontSize(), pixelsPerUnit);
        settings.resizeTextMinSize = GenerationSize(m_FontData->get_minSize(), pixelsPerUnit);
        settings.resizeTextMaxSize = GenerationSize(m_FontData->get_maxSize(), pixelsPerUnit);
    }
    settings.textAnchor = m_FontData->get_alignment();
    settings.color = get_color();
    settings.font = font;
    settings.pivot = get_rectTransform()->get_pivot();
    settings.richText = m_FontData->get_richText();
    settings.lineSpacing = m_FontData->get_lineSpacing();
    settings.fontStyle = m_FontData->get_fontStyle();
    settings.resizeTextForBestFit = m_FontData->get_bestFit();
    settings.updateBounds = false;
    settings.horizontalOverflow = m_FontData->get_horizontalOverflow();
    settings.verticalOverflow = m_FontData->get_verticalOverflow();
    return settings;
}

// Gives the anchor as fractions of the rect, with x from the left and y from the bottom, so
// UpperRight is (1, 1). Unknown values fall back to the lower left corner.
QuarnEngine::Vector2 Text::GetTextAnchorPivot(TextAnchor anchor)
{
    switch (anchor)
    {
    case TextAnchor::UpperLeft: return Vector2(0.0f, 1.0f);
    case TextAnchor::UpperCenter: return Vector2(0.5f, 1.0f);
    case TextAnchor::UpperRight: return Vector2(1.0f, 1.0f);
    case TextAnchor::MiddleLeft: return Vector2(0.0f, 0.5f);
    case TextAnchor::MiddleCenter: return Vector2(0.5f, 0.5f);
    case TextAnchor::MiddleRight: return Vector2(1.0f, 0.5f);
    case TextAnchor::LowerLeft: return Vector2(0.0f, 0.0f);
    case TextAnchor::LowerCenter: return Vector2(0.5f, 0.0f);
    case TextAnchor::LowerRight: return Vector2(1.0f, 0.0f);
    default: return Vector2(0.0f, 0.0f);
    }
}

float Text::get_preferredWidth()
{
    const TextGenerationSettings settings = GetGenerationSettings(Vector2::get_zero());
    // The generator measures in its own units, so the result is divided back: 300 at a scale of 2
    // is a preferred width of 150.
    return get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / get_pixelsPerUnit();
}

float Text::get_preferredHeight()
{
    // Height depends on where lines wrap, so the rect's current width is passed in. The width must
    // therefore be settled before this is asked, or the height belongs to the old width.
    const TextGenerationSettings settings = GetGenerationSettings(Vector2(get_rectTransform()->get_rect().get_size().x, 0.0f));
    return get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / get_pixelsPerUnit();
}

void Text::OnEnable()
{
    MaskableGraphic::OnEnable();
    // A disabled text is untracked and misses font texture rebuilds, so cached glyph positions may
    // be out of date by the time it is enabled again.
    get_cachedTextGenerator()->Invalidate();
    FontUpdateTracker::TrackText(this);
}

void Text::OnDisable()
{
    FontUpdateTracker::UntrackText(this);
    MaskableGraphic::OnDisable();
}

void Text::UpdateGeometry()
{
    if (Alive(get_font()))
        MaskableGraphic::UpdateGeometry();
}

void Text::OnFillVBO(Ref<VertexList> vbo)
{
    if (!Alive(get_font()))
        return;
    // Raised before Populate and lowered at the end. The early return above comes before it, so
    // that path cannot leave the callback disabled; any return added in between would have to
    // lower it.
    m_DisableFontTextureChangedCallback = true;
    const Rect rect = get_rectTransform()->get_rect();
    const TextGenerationSettings settings = GetGenerationSettings(rect.get_size());
    get_cachedTextGenerator()->Populate(m_Text, settings);

    const Vector2 anchorPivot = GetTextAnchorPivot(m_FontData->get_alignment());
    // Picks a corner of the rect to align to pixels. Only right anchors use xMax and only lower
    // anchors use yMin, so MiddleCenter (0.5, 0.5) uses xMin and yMax.
    const Vector2 referencePoint(anchorPivot.x == 1.0f ? rect.get_xMax() : rect.get_xMin(),
                                 anchorPivot.y == 0.0f ? rect.get_yMin() : rect.get_yMax());
    // One offset for the whole text: a reference x of 10.3 adjusted to 10 moves all vertices by
    // -0.3, which keeps the spacing between glyphs.
    const Vector2 roundingOffset = PixelAdjustPoint(referencePoint) - referencePoint;
    const bool snap = roundingOffset != Vector2::get_zero();

    Ref<VertexList> verts = get_cachedTextGenerator()->get_verts();
    // The inverse of the scale used for the extents. At 2 pixels per unit it is 0.5, so a
    // generated x of 40 lands at 20.
    const float unitsPerPixel = 1.0f / get_pixelsPerUnit();
    const int32_t count = verts->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        // Copied whole and scaled where it landed: a vertex rebuilt field by field on the stack and
        // then copied stalled on every store it was read back from.
        vbo->Add((*verts)[i]);
        // Indexed from the end because vbo may already hold vertices. The reference is taken after
        // Add and must not be kept past the next one, which may move the storage.
        Vector3& position = (*vbo)[vbo->get_Count() - 1].position;
        position = Vector3(position.x * unitsPerPixel, position.y * unitsPerPixel, position.z * unitsPerPixel);
        if (snap)
        {
            // The offset is in rect units, so it is added after scaling; added earlier it would be
            // scaled as well.
            position.x += roundingOffset.x;
            position.y += roundingOffset.y;
        }
    }
    m_DisableFontTextureChangedCallback = false;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Text)

void Text::Bind(ClassBuilder<Text>& c)
{
    c.Implements<ILayoutElement>();
    c.Attribute<AddComponentMenu>(String::New("UI/Text"), 11);
    c.Field("m_FontData", &Text::m_FontData, Access::Private).Attribute<SerializeField>();
    c.Field("m_Text", &Text::m_Text, Access::Protected).Attribute<TextAreaAttribute>(3, 10).Attribute<SerializeField>();
    c.Field("m_TextCache", &Text::m_TextCache, Access::Private);
    c.Field("m_TextCacheForLayout", &Text::m_TextCacheForLayout, Access::Private);
    c.StaticField("s_DefaultText", &Text::s_DefaultText, Access::Protected);
    c.Field("m_DisableFontTextureChangedCallback", &Text::m_DisableFontTextureChangedCallback, Access::Private);

    // Registered with a getter alone, so the generators can be read but not replaced through this
    // binding.
    c.Property("cachedTextGenerator", &Text::get_cachedTextGenerator);
    c.Property("cachedTextGeneratorForLayout", &Text::get_cachedTextGeneratorForLayout);
    c.Override("get_defaultMaterial", &Text::get_defaultMaterial);
    c.Override("get_mainTexture", &Text::get_mainTexture);
    c.Method("FontTextureChanged", &Text::FontTextureChanged);
    c.Property("font", &Text::get_font, &Text::set_font);
    // The text accessors are virtual in the class, so they are bound as a pair of virtual methods
    // instead of with Property like font.
    c.Virtual("get_text", &Text::get_text);
    c.Virtual("set_text", &Text::set_text);
    c.Property("supportRichText", &Text::get_supportRichText, &Text::set_supportRichText);
    c.Property("resizeTextForBestFit", &Text::get_resizeTextForBestFit, &Text::set_resizeTextForBestFit);
    c.Property("resizeTextMinSize", &Text::get_resizeTextMinSize, &Text::set_resizeTextMinSize);
    c.Property("resizeTextMaxSize", &Text::get_resizeTextMaxSize, &Text::set_resizeTextMaxSize);
    c.Property("alignment", &Text::get_alignment, &Text::set_alignment);
    c.Property("fontSize", &Text::get_fontSize, &Text::set_fontSize);
    c.Property("horizontalOverflow", &Text::get_horizontalOverflow, &Text::set_horizontalOverflow);
    c.Property("verticalOverflow", &Text::get_verticalOverflow, &Text::set_verticalOverflow);
    c.Property("lineSpacing", &Text::get_lineSpacing, &Text::set_lineSpacing);
    c.Property("fontStyle", &Text::get_fontStyle, &Text::set_fontStyle);
    c.Property("pixelsPerUnit", &Text::get_pixelsPerUnit);
    c.Method("GetGenerationSettings", &Text::GetGenerationSettings);
    c.Method("GetTextAnchorPivot", &Text::GetTextAnchorPivot);
    c.Override("OnEnable", &Text::OnEnable, Access::Protected);
    c.Override("OnDisable", &Text::OnDisable, Access::Protected);
    c.Override("UpdateGeometry", &Text::UpdateGeometry, Access::Protected);
    c.Override("OnFillVBO", &Text::OnFillVBO, Access::Protected);
    c.Virtual("CalculateLayoutInputHorizontal", &Text::CalculateLayoutInputHorizontal);
    c.Virtual("CalculateLayoutInputVertical", &Text::CalculateLayoutInputVertical);
    c.Virtual("get_minWidth", &Text::get_minWidth);
    c.Virtual("get_preferredWidth", &Text::get_preferredWidth);
    c.Virtual("get_flexibleWidth", &Text::get_flexibleWidth);
    c.Virtual("get_minHeight", &Text::get_minHeight);
    c.Virtual("get_preferredHeight", &Text::get_preferredHeight);
    c.Virtual("get_flexibleHeight", &Text::get_flexibleHeight);
    c.Virtual("get_layoutPriority", &Text::get_layoutPriority);
}
