/*
 * Holds the settings of a sprite graphic and turns them into vertices, layout sizes and hit tests.
 * Setters mark the graphic dirty when a value really changes; on the rebuild OnFillVBO gathers the
 * settings into one input struct and passes it, with shared scratch arrays, to ImageGeometry,
 * which does the vertex work. Most paths start from get_overrideSprite, so an override replaces
 * the image's own sprite without overwriting it, while the pixel density and the hit mapping look
 * at the own sprite first.
 */
#include "Scripts/QuarnEngine.UI/UI/Image.h"

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/QuarnException.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Sprites/DataUtility.h"
#include "Scripts/QuarnEngine/Texture.h"

using Oxbind::Access;
using Oxbind::Array;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using QuarnEngine::Sprite;
using QuarnEngine::Vector2;
using QuarnEngine::Vector4;
using QuarnEngine::Sprites::DataUtility;
using QuarnEngine::UI::Image;
namespace ImageGeometry = QuarnEngine::UI::ImageGeometry;

// Four-corner work arrays shared by the Image instances and lent to ImageGeometry for a single
// Generate call. Their contents mean nothing between calls.
Ref<Array<Vector2>> Image::s_VertScratch;
Ref<Array<Vector2>> Image::s_UVScratch;
Ref<Array<Vector2>> Image::s_Xy;
Ref<Array<Vector2>> Image::s_Uv;

namespace
{
// Asks the engine's own conversion instead of comparing the reference with null, so an object the
// engine regards as gone counts as missing too.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// Takes the slot by reference so that the array made on first use stays in the static field and
// later calls reuse it.
Ref<Array<Vector2>> Corners(Ref<Array<Vector2>>& array)
{
    if (array == nullptr)
        array = Array<Vector2>::New(4);
    return array;
}

// A corner array of a script caller must hold the four corners the cut reads.
Vector2* FourCorners(Ref<Array<Vector2>> corners)
{
    // Null and too short are told apart by the exception raised. An array longer than four is
    // accepted.
    if (corners == nullptr)
        Oxbind::ThrowNew<System::NullReferenceException>();
    if (corners->get_Length() < 4)
        Oxbind::ThrowNew<System::IndexOutOfRangeException>();
    // The raw pointer carries no length, so the checks above are the last point at which a short
    // array can be caught.
    return corners->Data();
}
} // namespace

// The sprite also supplies the texture, so a change marks everything dirty, not the vertices
// alone.
void Image::set_sprite(Ref<Sprite> value)
{
    if (SetPropertyUtility::SetClass(m_Sprite, value))
        SetAllDirty();
}

// Falls back to the image's own sprite, which may be missing as well, so callers must still test
// the result with Alive.
Ref<Sprite> Image::get_overrideSprite()
{
    return Alive(m_OverrideSprite) ? m_OverrideSprite : m_Sprite;
}

void Image::set_overrideSprite(Ref<Sprite> value)
{
    // Compares with the stored field, not with what the getter returns, so clearing an override is
    // seen as a change although the getter then yields the own sprite.
    if (SetPropertyUtility::SetClass(m_OverrideSprite, value))
        SetAllDirty();
}

void Image::set_type(Type value)
{
    if (SetPropertyUtility::SetStruct(m_Type, value))
        SetVerticesDirty();
}

void Image::set_preserveAspect(bool value)
{
    if (SetPropertyUtility::SetStruct(m_PreserveAspect, value))
        SetVerticesDirty();
}

void Image::set_fillCenter(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillCenter, value))
        SetVerticesDirty();
}

// The meaning and range of the origin depend on the method: horizontal and vertical fills allow 0
// and 1, the others go up to 3. A real change of method therefore resets the origin to 0, so a
// caller that sets both must set the method first.
void Image::set_fillMethod(FillMethod value)
{
    if (SetPropertyUtility::SetStruct(m_FillMethod, value))
    {
        SetVerticesDirty();
        m_FillOrigin = 0;
    }
}

void Image::set_fillAmount(float value)
{
    // Clamped before the comparison: assigning 1.5 to a full image equals the stored 1 and causes
    // no rebuild.
    if (SetPropertyUtility::SetStruct(m_FillAmount, Mathf::Clamp01(value)))
        SetVerticesDirty();
}

void Image::set_fillClockwise(bool value)
{
    if (SetPropertyUtility::SetStruct(m_FillClockwise, value))
        SetVerticesDirty();
}

void Image::set_fillOrigin(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_FillOrigin, value))
        SetVerticesDirty();
}

Ref<QuarnEngine::Texture> Image::get_mainTexture()
{
    Ref<Sprite> shown = get_overrideSprite();
    // Goes with OnFillVBO, which leaves an image without a sprite to the base class; the white
    // texture gives those vertices something to sample.
    if (!Alive(shown))
        return s_WhiteTexture;
    return shown->get_texture();
}

bool Image::get_hasBorder()
{
    Ref<Sprite> shown = get_overrideSprite();
    // The squared length is positive as soon as one side is nonzero: a border of (0, 0, 4, 0)
    // gives 16.
    return Alive(shown) && shown->get_border().get_sqrMagnitude() > 0.0f;
}

// Sprite pixels per canvas unit, the divisor that turns sprite sizes into layout sizes. A sprite
// at 200 on a canvas with reference 100 gives 2, so 64 pixels become 32 units. The density is read
// from the image's own sprite even while an override is shown, and a missing sprite or canvas
// counts as 100.
float Image::get_pixelsPerUnit()
{
    float spritePixelsPerUnit = 100.0f;
    if (Alive(m_Sprite))
        spritePixelsPerUnit = m_Sprite->get_pixelsPerUnit();
    float referencePixelsPerUnit = 100.0f;
    if (Alive(get_canvas()))
        referencePixelsPerUnit = get_canvas()->get_referencePixelsPerUnit();
    return spritePixelsPerUnit / referencePixelsPerUnit;
}

void Image::SetNativeSize()
{
    Ref<Sprite> shown = get_overrideSprite();
    if (!Alive(shown))
        return;
    const Rect rect = shown->get_rect();
    const float w = rect.get_width() / get_pixelsPerUnit();
    const float h = rect.get_height() / get_pixelsPerUnit();
    // The anchors are brought together first because sizeDelta is relative to the span between
    // them; it equals the size just when that span is zero.
    get_rectTransform()->set_anchorMax(get_rectTransform()->get_anchorMin());
    get_rectTransform()->set_sizeDelta(Vector2(w, h));
    SetAllDirty();
}

// Loading writes the fields directly and bypasses the setters, so their ranges are restored here.
// A horizontal fill with origin 2 goes back to 0; a radial fill keeps 3, while 4 becomes 0.
void Image::OnAfterDeserialize()
{
    if (m_FillOrigin < 0)
        m_FillOrigin = 0;
    else if (m_FillMethod == FillMethod::Horizontal && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillMethod == FillMethod::Vertical && m_FillOrigin > 1)
        m_FillOrigin = 0;
    else if (m_FillOrigin > 3)
        m_FillOrigin = 0;
    m_FillAmount = Mathf::Clamp(m_FillAmount, 0.0f, 1.0f);
}

// Without a sprite the image asks for no width. Sliced and tiled images can stretch or repeat
// their middle, so they ask for the sprite's minimum size; the other types ask for its full width,
// where 64 pixels at a ratio of 2 give 32.
float Image::get_preferredWidth()
{
    Ref<Sprite> shown = get_overrideSprite();
    if (!Alive(shown))
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return DataUtility::GetMinSize(shown).x / get_pixelsPerUnit();
    return shown->get_rect().get_size().x / get_pixelsPerUnit();
}

// Follows the same rules as the width, with the y components.
float Image::get_preferredHeight()
{
    Ref<Sprite> shown = get_overrideSprite();
    if (!Alive(shown))
        return 0.0f;
    if (m_Type == Type::Sliced || m_Type == Type::Tiled)
        return DataUtility::GetMinSize(shown).y / get_pixelsPerUnit();
    return shown->get_rect().get_size().y / get_pixelsPerUnit();
}

Vector2 Image::MapCoordinate(Vector2 local, Rect rect)
{
    // The image's own sprite gives the mapping; an override shown without one maps by itself.
    Ref<Sprite> sprite = Alive(m_Sprite) ? m_Sprite : get_overrideSprite();
    // Borders and pixel density matter to the mapping of sliced and tiled images alone; other
    // types pass a zero border and a neutral ratio of 1. One of the two sprites must be alive
    // here, which IsRaycastLocationValid has checked before calling.
    const bool bordered = m_Type == Type::Sliced || m_Type == Type::Tiled;
    return ImageGeometry::MapCoordinate(local, rect, m_Type, sprite->get_rect(), bordered ? sprite->get_border() : Vector4(),
                                        bordered ? get_pixelsPerUnit() : 1.0f);
}

// Decides whether the pixel under the pointer is opaque enough to be hit. A threshold of 1 or more
// skips the texture lookup, and without a sprite there is no alpha to read, so the image counts as
// hit in both cases.
bool Image::IsRaycastLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    if (m_EventAlphaThreshold >= 1.0f)
        return true;
    Ref<Sprite> sprite = get_overrideSprite();
    if (!Alive(sprite))
        return true;
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_rectTransform(), screenPoint, eventCamera, local);
    const Rect rect = GetPixelAdjustedRect();
    const Vector2 pivot = get_rectTransform()->get_pivot();
    // The local point is measured from the pivot; this moves the origin to the lower left corner.
    // For a 100 by 40 rectangle with its pivot in the centre, (-50, -20) becomes (0, 0).
    local.x += pivot.x * rect.get_width();
    local.y += pivot.y * rect.get_height();
    local = MapCoordinate(local, rect);
    try
    {
        // A tightly packed sprite raises here as an unreadable texture does below: both are hits.
        const Rect textureRect = sprite->get_textureRect();
        // The point is taken as a share of the sprite's area, then placed within the whole
        // texture. With an area starting at x 128 and 64 wide in a 256 wide texture, a local x of
        // 16 is 0.25, which lands on pixel 144 and gives u = 0.5625.
        const Vector2 normalized(local.x / textureRect.get_width(), local.y / textureRect.get_height());
        Ref<Texture2D> texture = sprite->get_texture();
        const float u = Mathf::Lerp(textureRect.get_x(), textureRect.get_xMax(), normalized.x) / static_cast<float>(texture->get_width());
        const float v = Mathf::Lerp(textureRect.get_y(), textureRect.get_yMax(), normalized.y) / static_cast<float>(texture->get_height());
        // An alpha equal to the threshold is a hit.
        return texture->GetPixelBilinear(u, v).a >= m_EventAlphaThreshold;
    }
    catch (const Oxbind::ScriptException& exception)
    {
        // Engine exceptions alone are handled; other script exceptions go on to the caller
        // unchanged through the bare throw.
        Ref<QuarnException> raised = exception.As<QuarnException>();
        if (raised == nullptr)
            throw;
        Debug::LogError(String::New("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. ") +
                            raised->get_Message() + " Also make sure to disable sprite packing for this sprite.",
                        this);
        // The image stays clickable over its full area when its pixels cannot be read.
        return true;
    }
}

// Pointers into the four shared arrays, made on demand. A second call returns the same memory, so
// two scratch sets cannot be in use at once.
ImageGeometry::Scratch Image::ScratchCorners()
{
    return ImageGeometry::Scratch{Corners(s_VertScratch)->Data(), Corners(s_UVScratch)->Data(), Corners(s_Xy)->Data(),
                                  Corners(s_Uv)->Data()};
}

// Copies what the geometry code needs out of the sprite, the transform and the fields, so Generate
// works from plain values. The caller must pass a living sprite, since it is read without a test
// and marked as shown.
ImageGeometry::DrawingInput Image::Drawing(Ref<Sprite> shown)
{
    ImageGeometry::DrawingInput in;
    in.sprite.shown = true;
    in.sprite.rect = shown->get_rect();
    in.sprite.border = shown->get_border();
    in.sprite.padding = DataUtility::GetPadding(shown);
    in.sprite.outerUV = DataUtility::GetOuterUV(shown);
    in.sprite.innerUV = DataUtility::GetInnerUV(shown);
    in.rect = GetPixelAdjustedRect();
    in.pivot = get_rectTransform()->get_pivot();
    in.pixelsPerUnit = get_pixelsPerUnit();
    in.color = Color32::op_Implicit(get_color());
    in.type = m_Type;
    in.preserveAspect = m_PreserveAspect;
    in.fillCenter = m_FillCenter;
    in.fillMethod = m_FillMethod;
    in.fillAmount = m_FillAmount;
    in.fillClockwise = m_FillClockwise;
    in.fillOrigin = m_FillOrigin;
    return in;
}

void Image::OnFillVBO(Ref<VertexList> vbo)
{
    Ref<Sprite> shown = get_overrideSprite();
    if (!Alive(shown))
    {
        // Without a sprite the base class fills the list, and the image type and fill settings
        // have no effect.
        MaskableGraphic::OnFillVBO(vbo);
        return;
    }
    // Generate receives the list itself, so a null must become a script exception before it is
    // dereferenced.
    if (vbo == nullptr)
        Oxbind::ThrowNew<System::NullReferenceException>();
    ImageGeometry::Generate(*vbo, Drawing(shown), ScratchCorners());
}

// Entry point for script callers: the array checks run first, then the cut works directly on the
// arrays' memory instead of on copies.
bool Image::RadialCut(Ref<Array<Vector2>> xy, Ref<Array<Vector2>> uv, float fill, bool invert, int32_t corner)
{
    return ImageGeometry::RadialCut(FourCorners(xy), FourCorners(uv), fill, invert, corner);
}

// Takes the cosine and sine ready-made and a single corner array, so positions and texture
// coordinates can be cut in separate calls.
void Image::RadialCut(Ref<Array<Vector2>> xy, float cos, float sin, bool invert, int32_t corner)
{
    ImageGeometry::RadialCut(FourCorners(xy), cos, sin, invert, corner);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, Type)
{
    c.Value("Simple", Image::Type::Simple);
    c.Value("Sliced", Image::Type::Sliced);
    c.Value("Tiled", Image::Type::Tiled);
    c.Value("Filled", Image::Type::Filled);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, FillMethod)
{
    c.Value("Horizontal", Image::FillMethod::Horizontal);
    c.Value("Vertical", Image::FillMethod::Vertical);
    c.Value("Radial90", Image::FillMethod::Radial90);
    c.Value("Radial180", Image::FillMethod::Radial180);
    c.Value("Radial360", Image::FillMethod::Radial360);
}

// fillOrigin is a plain integer; this enum and the four origin enums after it name its values, and
// which one applies depends on the fill method.
OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, OriginHorizontal)
{
    c.Value("Left", Image::OriginHorizontal::Left);
    c.Value("Right", Image::OriginHorizontal::Right);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, OriginVertical)
{
    c.Value("Bottom", Image::OriginVertical::Bottom);
    c.Value("Top", Image::OriginVertical::Top);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, Origin90)
{
    c.Value("BottomLeft", Image::Origin90::BottomLeft);
    c.Value("TopLeft", Image::Origin90::TopLeft);
    c.Value("TopRight", Image::Origin90::TopRight);
    c.Value("BottomRight", Image::Origin90::BottomRight);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, Origin180)
{
    c.Value("Bottom", Image::Origin180::Bottom);
    c.Value("Left", Image::Origin180::Left);
    c.Value("Top", Image::Origin180::Top);
    c.Value("Right", Image::Origin180::Right);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Image, Origin360)
{
    c.Value("Bottom", Image::Origin360::Bottom);
    c.Value("Right", Image::Origin360::Right);
    c.Value("Top", Image::Origin360::Top);
    c.Value("Left", Image::Origin360::Left);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Image)

void Image::Bind(ClassBuilder<Image>& c)
{
    // The methods of these three interfaces are bound with Virtual further down, while members
    // that the base class already has are bound with Override.
    c.Implements<ISerializationCallbackReceiver>();
    c.Implements<ILayoutElement>();
    c.Implements<ICanvasRaycastFilter>();
    c.Attribute<AddComponentMenu>(String::New("UI/Image"), 10);
    c.Field("m_Sprite", &Image::m_Sprite, Access::Private)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_Frame")
        .Attribute<SerializeField>();
    // Bound without SerializeField, so the private override is not saved with the component and
    // must be set again at run time. The alpha threshold below is bound the same way.
    c.Field("m_OverrideSprite", &Image::m_OverrideSprite, Access::Private);
    c.Field("m_Type", &Image::m_Type, Access::Private).Attribute<SerializeField>();
    c.Field("m_PreserveAspect", &Image::m_PreserveAspect, Access::Private).Attribute<SerializeField>();
    c.Field("m_FillCenter", &Image::m_FillCenter, Access::Private).Attribute<SerializeField>();
    c.Field("m_FillMethod", &Image::m_FillMethod, Access::Private).Attribute<SerializeField>();
    // The range matches the clamps in set_fillAmount and OnAfterDeserialize; a change to one must
    // be made in the others.
    c.Field("m_FillAmount", &Image::m_FillAmount, Access::Private).Attribute<RangeAttribute>(0.0f, 1.0f).Attribute<SerializeField>();
    c.Field("m_FillClockwise", &Image::m_FillClockwise, Access::Private).Attribute<SerializeField>();
    c.Field("m_FillOrigin", &Image::m_FillOrigin, Access::Private).Attribute<SerializeField>();
    c.Field("m_EventAlphaThreshold", &Image::m_EventAlphaThreshold, Access::Private);
    c.StaticField("s_VertScratch", &Image::s_VertScratch, Access::Private);
    c.StaticField("s_UVScratch", &Image::s_UVScratch, Access::Private);
    c.StaticField("s_Xy", &Image::s_Xy, Access::Private);
    c.StaticField("s_Uv", &Image::s_Uv, Access::Private);

    c.Property("sprite", &Image::get_sprite, &Image::set_sprite);
    c.Property("overrideSprite", &Image::get_overrideSprite, &Image::set_overrideSprite);
    c.Property("type", &Image::get_type, &Image::set_type);
    c.Property("preserveAspect", &Image::get_preserveAspect, &Image::set_preserveAspect);
    c.Property("fillCenter", &Image::get_fillCenter, &Image::set_fillCenter);
    c.Property("fillMethod", &Image::get_fillMethod, &Image::set_fillMethod);
    c.Property("fillAmount", &Image::get_fillAmount, &Image::set_fillAmount);
    c.Property("fillClockwise", &Image::get_fillClockwise, &Image::set_fillClockwise);
    c.Property("fillOrigin", &Image::get_fillOrigin, &Image::set_fillOrigin);
    c.Property("eventAlphaThreshold", &Image::get_eventAlphaThreshold, &Image::set_eventAlphaThreshold);
    c.Property("hasBorder", &Image::get_hasBorder);
    c.Property("pixelsPerUnit", &Image::get_pixelsPerUnit);
    c.Override("get_mainTexture", &Image::get_mainTexture);
    c.Override("OnFillVBO", &Image::OnFillVBO, Access::Protected);
    c.Override("SetNativeSize", &Image::SetNativeSize);
    c.Virtual("OnBeforeSerialize", &Image::OnBeforeSerialize);
    c.Virtual("OnAfterDeserialize", &Image::OnAfterDeserialize);
    c.Virtual("CalculateLayoutInputHorizontal", &Image::CalculateLayoutInputHorizontal);
    c.Virtual("CalculateLayoutInputVertical", &Image::CalculateLayoutInputVertical);
    c.Virtual("get_minWidth", &Image::get_minWidth);
    c.Virtual("get_preferredWidth", &Image::get_preferredWidth);
    c.Virtual("get_flexibleWidth", &Image::get_flexibleWidth);
    c.Virtual("get_minHeight", &Image::get_minHeight);
    c.Virtual("get_preferredHeight", &Image::get_preferredHeight);
    c.Virtual("get_flexibleHeight", &Image::get_flexibleHeight);
    c.Virtual("get_layoutPriority", &Image::get_layoutPriority);
    c.Virtual("IsRaycastLocationValid", &Image::IsRaycastLocationValid);
    c.Method("GetAdjustedBorders", &Image::GetAdjustedBorders, Access::Private);
    c.Method("MapCoordinate", &Image::MapCoordinate, Access::Private);
    // The two RadialCut functions differ just in their signatures, so Overload names the wanted
    // one; a bare member address would be ambiguous.
    c.Method("RadialCut", Oxbind::Overload<bool(Ref<Array<Vector2>>, Ref<Array<Vector2>>, float, bool, int32_t)>(&Image::RadialCut),
             Access::Private);
    c.Method("RadialCut", Oxbind::Overload<void(Ref<Array<Vector2>>, float, float, bool, int32_t)>(&Image::RadialCut),
             Access::Private);
}
