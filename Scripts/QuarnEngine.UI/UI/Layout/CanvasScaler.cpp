/*
 * Every Update runs Handle, which picks one scaling rule, first by the canvas's render mode and
 * then by m_UiScaleMode. The rule works out a scale factor and a reference pixels per unit and
 * passes them to the two Set methods, which remember what was last written. OnEnable has to fetch
 * the canvas before any of this has an effect, and OnDisable puts back 1 and 100. The rest
 * registers the enums, fields, properties and methods with the binding layer.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/CanvasScaler.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Screen.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Mathf;
using QuarnEngine::UI::CanvasScaler;

void CanvasScaler::OnEnable()
{
    UIBehaviour::OnEnable();
    // Fetched before Handle, which returns at once while m_Canvas is empty.
    m_Canvas = GetComponent<Canvas>();
    Handle();
}

void CanvasScaler::OnDisable()
{
    // Going through the Set methods also returns both m_Prev fields to 1 and 100, so the next
    // enable writes whatever differs from these. If Handle never wrote anything, the fields still
    // hold those initial values and neither call reaches m_Canvas.
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
    UIBehaviour::OnDisable();
}

void CanvasScaler::Update()
{
    Handle();
}

void CanvasScaler::Handle()
{
    // The existence test comes first so that get_isRootCanvas is not called on a missing canvas.
    if (!QuarnEngine::Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    // World space is decided before m_UiScaleMode, which therefore has no influence on such a
    // canvas.
    if (m_Canvas->get_renderMode() == RenderMode::WorldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (m_UiScaleMode)
    {
    case ScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case ScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case ScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    // The dynamic pixels per unit serve directly as the scale factor; screen size and dpi play no
    // part.
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    // A ratio over such a side is infinite or undefined.
    if (!(m_ReferenceResolution.x > 0.0f) || !(m_ReferenceResolution.y > 0.0f))
    {
        // The sprite setting does not depend on the resolution, so it is still applied. The
        // negated comparisons above also send a NaN side here, which a plain <= 0 test would let
        // through.
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
        return;
    }
    const Vector2 screenSize(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    float scaleFactor = 0.0f;
    switch (m_ScreenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // Ratios are blended as logarithms so that doubling and halving cancel out. A 1600x300
        // screen against 800x600 has ratios 2 and 0.5, logs 1 and -1; halfway between is 0, giving
        // a factor of 1, where averaging the ratios would give 1.25.
        const float logWidth = Mathf::Log(screenSize.x / m_ReferenceResolution.x, kLogBase);
        const float logHeight = Mathf::Log(screenSize.y / m_ReferenceResolution.y, kLogBase);
        // Pow undoes the logarithm, so both must use the same base. A match of 0 gives the width
        // ratio, 1 the height ratio.
        scaleFactor = Mathf::Pow(kLogBase, Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight));
        break;
    }
    case ScreenMatchMode::Expand:
        // The smaller ratio keeps the whole reference area on screen: 1600x900 against 800x600
        // gives min(2, 1.5) = 1.5, so the screen spans about 1067x600 units.
        scaleFactor = Mathf::Min(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        // The larger ratio never shows more than the reference area: the same screen gives 2 and
        // spans 800x450 units.
        scaleFactor = Mathf::Max(screenSize.x / m_ReferenceResolution.x, screenSize.y / m_ReferenceResolution.y);
        break;
    }
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float currentDpi = Screen::get_dpi();
    // -1 comes from a device generation without an entry: as unknown as 0.
    const float dpi = currentDpi > 0.0f ? currentDpi : m_FallbackScreenDPI;
    // Despite its name this is the number of chosen units in one inch.
    float targetDPI = 1.0f;
    switch (m_PhysicalUnit)
    {
    case Unit::Centimeters:
        targetDPI = 2.54f;
        break;
    case Unit::Millimeters:
        targetDPI = 25.4f;
        break;
    case Unit::Inches:
        targetDPI = 1.0f;
        break;
    case Unit::Points:
        targetDPI = 72.0f;
        break;
    case Unit::Picas:
        targetDPI = 6.0f;
        break;
    }
    // Dots per inch over units per inch leaves pixels per unit: 144 dpi with Points gives 144 / 72
    // = 2.
    SetScaleFactor(dpi / targetDPI);
    // The screen's dpi does not enter here, only the settings: Points with the default values
    // gives 72 * 100 / 96 = 75.
    SetReferencePixelsPerUnit(targetDPI * m_ReferencePixelsPerUnit / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    // Exact comparison is enough, since unchanged inputs produce the same float each frame. The
    // test looks at the last value written here, not at the canvas, so a change made to the canvas
    // elsewhere stays until the computed value differs.
    if (scaleFactor == m_PrevScaleFactor)
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    // Remembered separately from the scale factor, so either value can change without rewriting
    // the other.
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::CanvasScaler, ScaleMode)
{
    c.Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize);
    c.Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize);
    c.Value("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::CanvasScaler, ScreenMatchMode)
{
    c.Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    c.Value("Expand", CanvasScaler::ScreenMatchMode::Expand);
    c.Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::CanvasScaler, Unit)
{
    c.Value("Centimeters", CanvasScaler::Unit::Centimeters);
    c.Value("Millimeters", CanvasScaler::Unit::Millimeters);
    c.Value("Inches", CanvasScaler::Unit::Inches);
    c.Value("Points", CanvasScaler::Unit::Points);
    c.Value("Picas", CanvasScaler::Unit::Picas);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, CanvasScaler)

void CanvasScaler::Bind(ClassBuilder<CanvasScaler>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Canvas Scaler"), 101);
    // OnEnable looks for this Canvas on the same object.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<Canvas>());
    c.Attribute<ExecuteInEditMode>();
    c.Field("m_UiScaleMode", &CanvasScaler::m_UiScaleMode, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode, Access::Protected).Attribute<SerializeField>();
    // The range belongs to the field's attribute; set_matchWidthOrHeight stores its value without
    // clamping.
    c.Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight, Access::Protected)
        .Attribute<RangeAttribute>(0.0f, 1.0f)
        .Attribute<SerializeField>();
    c.Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit, Access::Protected).Attribute<SerializeField>();
    c.Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI, Access::Protected).Attribute<SerializeField>();
    c.Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI, Access::Protected).Attribute<SerializeField>();
    c.Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit, Access::Protected).Attribute<SerializeField>();
    // This and the two m_Prev fields are working state, not settings: the canvas is fetched again
    // in OnEnable.
    c.Field("m_Canvas", &CanvasScaler::m_Canvas, Access::Private).NotSerialized();
    c.Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor, Access::Private).NotSerialized();
    c.Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit, Access::Private).NotSerialized();
    c.Property("uiScaleMode", &CanvasScaler::get_uiScaleMode, &CanvasScaler::set_uiScaleMode);
    c.Property("referencePixelsPerUnit", &CanvasScaler::get_referencePixelsPerUnit, &CanvasScaler::set_referencePixelsPerUnit);
    c.Property("scaleFactor", &CanvasScaler::get_scaleFactor, &CanvasScaler::set_scaleFactor);
    c.Property("referenceResolution", &CanvasScaler::get_referenceResolution, &CanvasScaler::set_referenceResolution);
    c.Property("screenMatchMode", &CanvasScaler::get_screenMatchMode, &CanvasScaler::set_screenMatchMode);
    c.Property("matchWidthOrHeight", &CanvasScaler::get_matchWidthOrHeight, &CanvasScaler::set_matchWidthOrHeight);
    c.Property("physicalUnit", &CanvasScaler::get_physicalUnit, &CanvasScaler::set_physicalUnit);
    c.Property("fallbackScreenDPI", &CanvasScaler::get_fallbackScreenDPI, &CanvasScaler::set_fallbackScreenDPI);
    c.Property("defaultSpriteDPI", &CanvasScaler::get_defaultSpriteDPI, &CanvasScaler::set_defaultSpriteDPI);
    c.Property("dynamicPixelsPerUnit", &CanvasScaler::get_dynamicPixelsPerUnit, &CanvasScaler::set_dynamicPixelsPerUnit);
    c.Override("OnEnable", &CanvasScaler::OnEnable, Access::Protected);
    c.Override("OnDisable", &CanvasScaler::OnDisable, Access::Protected);
    // Update and the Handle methods are introduced as virtual by this class, whereas the two above
    // override the base class.
    c.Virtual("Update", &CanvasScaler::Update, Access::Protected);
    c.Virtual("Handle", &CanvasScaler::Handle, Access::Protected);
    c.Virtual("HandleWorldCanvas", &CanvasScaler::HandleWorldCanvas, Access::Protected);
    c.Virtual("HandleConstantPixelSize", &CanvasScaler::HandleConstantPixelSize, Access::Protected);
    c.Virtual("HandleScaleWithScreenSize", &CanvasScaler::HandleScaleWithScreenSize, Access::Protected);
    c.Virtual("HandleConstantPhysicalSize", &CanvasScaler::HandleConstantPhysicalSize, Access::Protected);
    // Both Set methods are non-virtual, so a subclass that overrides a Handle method can still
    // call them and keep the write-on-change check.
    c.Method("SetScaleFactor", &CanvasScaler::SetScaleFactor, Access::Protected);
    c.Method("SetReferencePixelsPerUnit", &CanvasScaler::SetReferencePixelsPerUnit, Access::Protected);
}
