/*
 * Resizes a component's own rect transform in two ways: to the layout sizes on its object, or to a
 * fixed ratio of width to height. The content fitter only asks for a rebuild when something
 * changes; the resizing waits until the layout pass calls its horizontal and then its vertical
 * step. The aspect fitter does its work immediately in UpdateRect and has nothing to do in the
 * pass. Both keep a cached rect transform and a tracker that holds the properties they currently
 * drive, and both clear that tracker when disabled.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/ContentSizeFitter.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::UI::AspectRatioFitter;
using QuarnEngine::UI::ContentSizeFitter;

namespace
{
// Uses the engine's own object conversion instead of comparing the reference with null, so
// CachedRect and GetParentSize go by what the engine says about the object.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// The rect transform of the object, looked up again once the cached one is gone.
Ref<RectTransform> CachedRect(Ref<RectTransform>& cached, QuarnEngine::Component& owner)
{
    // The parameter is a reference to the caller's field, so a new lookup also refreshes m_Rect
    // for later calls.
    if (!Alive(cached))
        cached = owner.GetComponent<RectTransform>();
    return cached;
}

// One flag for each axis, so that fitting a single axis claims only that part of the size and
// leaves the other free to edit.
constexpr auto kSizeDeltaX = QuarnEngine::DrivenTransformProperties::SizeDeltaX;
constexpr auto kSizeDeltaY = QuarnEngine::DrivenTransformProperties::SizeDeltaY;
} // namespace

// ---- Content size fitter --------------------------------------------------------------------------

Ref<RectTransform> ContentSizeFitter::get_rectTransform()
{
    return CachedRect(m_Rect, *this);
}

// Setting the current value again requests no rebuild. A change made while the component is
// inactive is still stored, and OnEnable requests the rebuild later.
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_HorizontalFit, value))
        SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetPropertyUtility::SetStruct(m_VerticalFit, value))
        SetDirty();
}

// Clears the tracker for both axes, even when the horizontal fit is unconstrained. It therefore
// has to run before SetLayoutVertical, or the height entry added there would be lost.
void ContentSizeFitter::SetLayoutHorizontal()
{
    m_Tracker.Clear();
    HandleSelfFittingAlongAxis(0);
}

// Does not clear the tracker, because that would drop the width entry the horizontal step has just
// added.
void ContentSizeFitter::SetLayoutVertical()
{
    HandleSelfFittingAlongAxis(1);
}

// Axis 0 is the width and 1 the height. An unconstrained axis returns before the tracker is
// touched, so its size remains under the user's control.
void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    Ref<RectTransform> rect = get_rectTransform();
    m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect, axis == 0 ? kSizeDeltaX : kSizeDeltaY);
    // Any mode that reaches this line other than MinSize takes the preferred size.
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis) : LayoutUtility::GetPreferredSize(rect, axis);
    // The cast relies on RectTransform::Axis numbering its axes the same way, with horizontal as 0
    // and vertical as 1.
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

// Releases the driven properties first, then goes to the rebuilder directly instead of through
// SetDirty, so the request does not depend on IsActive.
void ContentSizeFitter::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::OnRectTransformDimensionsChange()
{
    SetDirty();
}

// Changes no size itself; it only queues the rect transform, and the layout pass calls back into
// the two SetLayout methods.
void ContentSizeFitter::SetDirty()
{
    if (IsActive())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// ---- Aspect ratio fitter --------------------------------------------------------------------------

Ref<RectTransform> AspectRatioFitter::get_rectTransform()
{
    return CachedRect(m_Rect, *this);
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetPropertyUtility::SetStruct(m_AspectMode, value))
        SetDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetPropertyUtility::SetStruct(m_AspectRatio, value))
        SetDirty();
}

// Tests IsActive itself because OnRectTransformDimensionsChange calls it without going through
// SetDirty.
void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    // Cleared before the ratio is checked, so an unusable ratio or the None mode also releases
    // whatever an earlier mode was driving.
    m_Tracker.Clear();
    // Dividing by such a ratio would hand the rect transform an infinite or undefined size.
    if (m_AspectRatio == 0.0f || !std::isfinite(m_AspectRatio))
        return;
    Ref<RectTransform> rect = get_rectTransform();
    switch (m_AspectMode)
    {
    // With a height of 50 and a ratio of 2 the width becomes 100. The height is read and only the
    // width is written, so a repeated call gives the same result.
    case AspectMode::HeightControlsWidth:
        m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect, kSizeDeltaX);
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().get_height() * m_AspectRatio);
        break;
    // The inverse case: a width of 100 and a ratio of 2 give a height of 50.
    case AspectMode::WidthControlsHeight:
        m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect, kSizeDeltaY);
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect, static_cast<DrivenTransformProperties>(0x3F06));
        // The anchors are stretched over the whole parent before any size is worked out, since
        // GetSizeDeltaToProduceSize reads them back. Setting them later would base the delta on
        // the old anchors.
        rect->set_anchorMin(Vector2::get_zero());
        rect->set_anchorMax(Vector2::get_one());
        rect->set_anchoredPosition(Vector2::get_zero());
        // Only one component is changed below. The other stays 0, which with stretched anchors
        // means exactly the parent's size on that axis.
        Vector2 sizeDelta = Vector2::get_zero();
        const Vector2 parentSize = GetParentSize();
        // The comparison is true when the parent is wider than the ratio asks for, and the
        // exclusive or reverses the choice for FitInParent. Take a 200 by 100 parent and a ratio
        // of 1: fitting keeps the height and sets sizeDelta.x to 100 - 200 = -100, giving 100 by
        // 100. Enveloping keeps the width and sets sizeDelta.y to 200 - 100 = 100, giving 200 by
        // 200.
        if ((parentSize.y * m_AspectRatio < parentSize.x) ^ (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    case AspectMode::None:
        break;
    }
}

// A size delta is measured against the span between the anchors, so that span is subtracted from
// the wanted size. With anchors at 0 and 1 the span is the full parent side; with both anchors at
// one point it is 0 and the delta equals the size.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    Ref<RectTransform> rect = get_rectTransform();
    return size - GetParentSize().get_Item(axis) * (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
}

// Returns zero when there is no parent or the parent is not a rect transform, so callers need no
// check of their own.
Vector2 AspectRatioFitter::GetParentSize()
{
    Ref<RectTransform> parent = Oxbind::As<RectTransform>(Ref<System::Object>(get_rectTransform()->get_parent()));
    if (!Alive(parent))
        return Vector2::get_zero();
    return parent->get_rect().get_size();
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void AspectRatioFitter::OnDisable()
{
    m_Tracker.Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Refits at once, since in the modes that read the rect's own side or the parent's size a new
// dimension changes the result.
void AspectRatioFitter::OnRectTransformDimensionsChange()
{
    UpdateRect();
}

void AspectRatioFitter::SetDirty()
{
    if (IsActive())
        UpdateRect();
}

// ---- Class records --------------------------------------------------------------------------------

OXBIND_DEFINE_ENUM(QuarnEngine::UI::ContentSizeFitter, FitMode)
{
    c.Value("Unconstrained", ContentSizeFitter::FitMode::Unconstrained);
    c.Value("MinSize", ContentSizeFitter::FitMode::MinSize);
    c.Value("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
}

// The names given in Bind are how the members are known outside C++, so they must stay in step
// with the C++ members they point to.
OXBIND_DEFINE_CLASS(QuarnEngine::UI, ContentSizeFitter)

void ContentSizeFitter::Bind(ClassBuilder<ContentSizeFitter>& c)
{
    c.Implements<ILayoutController>();
    c.Implements<ILayoutSelfController>();
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Content Size Fitter"), 141);
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Attribute<ExecuteInEditMode>();
    c.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit, Access::Protected).Attribute<SerializeField>();
    c.Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit, Access::Protected).Attribute<SerializeField>();
    // Only a cache that CachedRect can refill at any time, so it is kept out of the saved data.
    c.Field("m_Rect", &ContentSizeFitter::m_Rect, Access::Private).NotSerialized();
    c.Field("m_Tracker", &ContentSizeFitter::m_Tracker, Access::Private);
    c.Property("horizontalFit", &ContentSizeFitter::get_horizontalFit, &ContentSizeFitter::set_horizontalFit);
    c.Property("verticalFit", &ContentSizeFitter::get_verticalFit, &ContentSizeFitter::set_verticalFit);
    c.Property("rectTransform", &ContentSizeFitter::get_rectTransform, Access::Private);
    c.Override("OnEnable", &ContentSizeFitter::OnEnable, Access::Protected);
    c.Override("OnDisable", &ContentSizeFitter::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &ContentSizeFitter::OnRectTransformDimensionsChange, Access::Protected);
    c.Method("HandleSelfFittingAlongAxis", &ContentSizeFitter::HandleSelfFittingAlongAxis, Access::Private);
    // The two layout steps come from the controller interface and are registered as virtual, while
    // the UIBehaviour hooks above are registered as overrides.
    c.Virtual("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal);
    c.Virtual("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical);
    c.Method("SetDirty", &ContentSizeFitter::SetDirty, Access::Protected);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::AspectRatioFitter, AspectMode)
{
    c.Value("None", AspectRatioFitter::AspectMode::None);
    c.Value("WidthControlsHeight", AspectRatioFitter::AspectMode::WidthControlsHeight);
    c.Value("HeightControlsWidth", AspectRatioFitter::AspectMode::HeightControlsWidth);
    c.Value("FitInParent", AspectRatioFitter::AspectMode::FitInParent);
    c.Value("EnvelopeParent", AspectRatioFitter::AspectMode::EnvelopeParent);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, AspectRatioFitter)

void AspectRatioFitter::Bind(ClassBuilder<AspectRatioFitter>& c)
{
    c.Implements<ILayoutController>();
    c.Implements<ILayoutSelfController>();
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Aspect Ratio Fitter"), 142);
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Attribute<ExecuteInEditMode>();
    c.Field("m_AspectMode", &AspectRatioFitter::m_AspectMode, Access::Protected).Attribute<SerializeField>();
    c.Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio, Access::Protected).Attribute<SerializeField>();
    c.Field("m_Rect", &AspectRatioFitter::m_Rect, Access::Private).NotSerialized();
    c.Field("m_Tracker", &AspectRatioFitter::m_Tracker, Access::Private);
    c.Property("aspectMode", &AspectRatioFitter::get_aspectMode, &AspectRatioFitter::set_aspectMode);
    c.Property("aspectRatio", &AspectRatioFitter::get_aspectRatio, &AspectRatioFitter::set_aspectRatio);
    c.Property("rectTransform", &AspectRatioFitter::get_rectTransform, Access::Private);
    c.Override("OnEnable", &AspectRatioFitter::OnEnable, Access::Protected);
    c.Override("OnDisable", &AspectRatioFitter::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &AspectRatioFitter::OnRectTransformDimensionsChange, Access::Protected);
    c.Method("UpdateRect", &AspectRatioFitter::UpdateRect, Access::Private);
    c.Method("GetSizeDeltaToProduceSize", &AspectRatioFitter::GetSizeDeltaToProduceSize, Access::Private);
    c.Method("GetParentSize", &AspectRatioFitter::GetParentSize, Access::Private);
    // Registered although their bodies are empty, because the controller interface requires both
    // methods.
    c.Virtual("SetLayoutHorizontal", &AspectRatioFitter::SetLayoutHorizontal);
    c.Virtual("SetLayoutVertical", &AspectRatioFitter::SetLayoutVertical);
    c.Method("SetDirty", &AspectRatioFitter::SetDirty, Access::Protected);
}
