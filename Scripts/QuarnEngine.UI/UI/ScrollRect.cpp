/*
 * Scrolls a content rect inside this object's own rect. Input handlers and the normalized-position
 * setters move the content at once, while LateUpdate adds springing and gliding and then reports
 * what changed. They share two boxes, m_ViewBounds and m_ContentBounds, both in the view's local
 * space, so UpdateBounds must run before CalculateOffset or a normalized position is worked out.
 * CalculateOffset decides how far the content is out of place, and the movement type decides what
 * is done about it. Scrollbars are written from UpdateScrollbars and answer through listeners that
 * end in SetNormalizedPosition.
 */
#include "Scripts/QuarnEngine.UI/UI/ScrollRect.h"

#include <cmath>
#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Matrix4x4.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

namespace
{
// False for a null reference and also for an object the engine has destroyed, so optional
// references are tested with this before use.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// The largest finite float, used to seed the minimum and maximum search in GetBounds.
constexpr float kMaxFloat = 3.40282347E+38f;
} // namespace

// The corner array is made once with the four slots GetBounds reads, so measuring the content each
// frame allocates no new array.
ScrollRect::ScrollRect() : m_OnValueChanged(Oxbind::New<ScrollRectEvent>()), m_Corners(Oxbind::Array<Vector3>::New(4))
{
}

// Axis 0 binds the horizontal setter and any other value the vertical one. A missing scrollbar is
// simply skipped, as both bars are optional.
void ScrollRect::AddScrollbarListener(Ref<Scrollbar> scrollbar, int32_t axis)
{
    if (!Alive(scrollbar))
        return;
    Ref<ScrollRect> self(this);
    scrollbar->get_onValueChanged()->AddListener(axis == 0 ? Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ScrollRect::SetHorizontalNormalizedPosition)
                                                           : Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ScrollRect::SetVerticalNormalizedPosition));
}

// Builds a new delegate instead of keeping the added one, so target and method for each axis must
// stay the same as in AddScrollbarListener for the removal to find its match.
void ScrollRect::RemoveScrollbarListener(Ref<Scrollbar> scrollbar, int32_t axis)
{
    if (!Alive(scrollbar))
        return;
    Ref<ScrollRect> self(this);
    scrollbar->get_onValueChanged()->RemoveListener(axis == 0
                                                        ? Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ScrollRect::SetHorizontalNormalizedPosition)
                                                        : Oxbind::NewDelegate<Events::QuarnAction<float>>(self, &ScrollRect::SetVerticalNormalizedPosition));
}

void ScrollRect::set_horizontalScrollbar(Ref<Scrollbar> value)
{
    // The old bar has to be released before the field is overwritten; afterwards nothing here
    // refers to it and it would go on moving this content.
    RemoveScrollbarListener(m_HorizontalScrollbar, 0);
    m_HorizontalScrollbar = value;
    AddScrollbarListener(m_HorizontalScrollbar, 0);
}

void ScrollRect::set_verticalScrollbar(Ref<Scrollbar> value)
{
    RemoveScrollbarListener(m_VerticalScrollbar, 1);
    m_VerticalScrollbar = value;
    AddScrollbarListener(m_VerticalScrollbar, 1);
}

Ref<RectTransform> ScrollRect::get_viewRect()
{
    // Looked up on first use and then kept. The view is this object's own rect transform, not a
    // separate child.
    if (QuarnEngine::Object::op_Equality(m_ViewRect, nullptr))
        m_ViewRect = Oxbind::As<RectTransform>(get_transform());
    return m_ViewRect;
}

// Acts only in the PostLayout step, when layout has settled the rects that the bounds are measured
// from.
void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::PostLayout)
        return;
    UpdateBounds();
    UpdateScrollbars(Vector2::get_zero());
    // Taking the snapshot here makes the freshly laid-out state the baseline, so LateUpdate does
    // not report it as a scroll.
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    AddScrollbarListener(m_HorizontalScrollbar, 0);
    AddScrollbarListener(m_VerticalScrollbar, 1);
    // Registration is what leads to Rebuild being called, which in turn sets m_HasRebuiltLayout.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Ref<ICanvasElement>(this));
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(this));
    RemoveScrollbarListener(m_HorizontalScrollbar, 0);
    RemoveScrollbarListener(m_VerticalScrollbar, 1);
    // Layout may change while the view is disabled, so the next use after enabling must wait for
    // or force a new rebuild.
    m_HasRebuiltLayout = false;
    // A disabled view gets no end-drag: a drag left standing would keep it from springing back.
    m_Dragging = false;
    UIBehaviour::OnDisable();
}

// Without live content the view counts as inactive. The scroll and drag handlers rely on this
// check before they use m_Content directly.
bool ScrollRect::IsActive()
{
    return UIBehaviour::IsActive() && Alive(m_Content);
}

void ScrollRect::EnsureLayoutHasRebuilt()
{
    // Forces a canvas update if the first rebuild has not happened yet, so positions are not
    // computed from unsettled rects. Inside a running layout rebuild it does nothing, which avoids
    // starting an update within an update.
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::StopMovement()
{
    m_Velocity = Vector2::get_zero();
}

void ScrollRect::OnScroll(Ref<PointerEventData> data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->get_scrollDelta();
    // The wheel's y is reversed: a positive delta lowers the content and so reveals what lies
    // above.
    delta.y *= -1.0f;
    if (m_Vertical && !m_Horizontal)
    {
        // With one free axis the stronger wheel direction drives it, so a sideways wheel can
        // scroll a vertical list. A delta of (3, -1) at this point becomes (0, 3).
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::abs(delta.y) > std::abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    Vector2 position = m_Content->get_anchoredPosition();
    position = position + delta * m_ScrollSensitivity;
    // Only Clamped corrects the move here. An Elastic view may overshoot and is pulled back by
    // LateUpdate.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - m_Content->get_anchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(Ref<PointerEventData>)
{
    // Stops a glide as soon as a drag becomes possible, before OnBeginDrag, so a press alone holds
    // the content still.
    m_Velocity = Vector2::get_zero();
}

void ScrollRect::OnBeginDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    // OnDrag works from the cursor and content positions stored here rather than from frame to
    // frame, so rounding does not build up over a long drag.
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2::get_zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(),
                                                             m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    // The velocity is left as it is, and LateUpdate carries it on as a glide. There is no IsActive
    // check, so a drag also ends when the content has gone.
    m_Dragging = false;
}

void ScrollRect::OnDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !IsActive())
        return;
    Vector2 localCursor;
    // A pointer that cannot be projected onto the view's plane leaves the content where it is for
    // this event.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(get_viewRect(), eventData->get_position(), eventData->get_pressEventCamera(),
                                                                  localCursor))
        return;
    UpdateBounds();
    const Vector2 pointerDelta = localCursor - m_PointerStartLocalCursor;
    // Content that started at 10, with the cursor moved from 5 to 25, goes to 30.
    Vector2 position = m_ContentStartPosition + pointerDelta;
    // The bounds describe the content where it is now, so the correction is asked for the step
    // from there, not for the absolute position.
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    // Adding the whole offset puts the content exactly at the edge. For Elastic, the lines below
    // then give back a damped part of the overshoot.
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.get_size();
        // An axis with no overshoot is skipped, which also keeps RubberDelta from dividing 0 by 0
        // in a view without size.
        if (offset.x != 0.0f)
            position.x = position.x - RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y = position.y - RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

// The common exit for wheel, drag and glide moves. A locked axis keeps its current coordinate
// whatever the caller computed.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 current = m_Content->get_anchoredPosition();
    // A NaN or infinite sensitivity, rate or elasticity must not reach the content: a non-finite
    // anchored position poisons every rectangle below it.
    if (!m_Horizontal || !std::isfinite(position.x))
        position.x = current.x;
    if (!m_Vertical || !std::isfinite(position.y))
        position.y = current.y;
    if (position != current)
    {
        m_Content->set_anchoredPosition(position);
        // Refreshed at once so that code later in the same frame measures the moved content.
        UpdateBounds();
    }
}

// Runs in a fixed order: measure, spring or glide if not dragging, sample the drag speed, then
// compare with the snapshot and notify. The unscaled frame time keeps scrolling alive when game
// time is slowed or paused.
void ScrollRect::LateUpdate()
{
    if (!Alive(m_Content))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float deltaTime = Time::get_unscaledDeltaTime();
    // A step of zero asks how far the content is out of place right now.
    Vector2 offset = CalculateOffset(Vector2::get_zero());
    if (!m_Dragging && (offset != Vector2::get_zero() || m_Velocity != Vector2::get_zero()))
    {
        Vector2 position = m_Content->get_anchoredPosition();
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // Springing takes precedence over inertia, separately for each axis, so one axis can
            // return to its edge while the other glides.
            if (m_MovementType == MovementType::Elastic && offset.get_Item(axis) != 0.0f)
            {
                float speed = m_Velocity.get_Item(axis);
                const float current = m_Content->get_anchoredPosition().get_Item(axis);
                // The target is the current position plus the offset, which is the edge. The
                // elasticity serves as the smoothing time, and no top speed is imposed.
                position.set_Item(axis, Mathf::SmoothDamp(current, current + offset.get_Item(axis), speed, m_Elasticity,
                                                          std::numeric_limits<float>::infinity(), deltaTime));
                // SmoothDamp updates the speed through its reference argument; storing it lets the
                // next frame continue the same curve.
                m_Velocity.set_Item(axis, speed);
            }
            else if (m_Inertia)
            {
                // Raising the rate to the frame time makes the decay independent of frame rate: at
                // 0.135, a speed of 1000 falls to 135 after one second, however many frames that
                // takes.
                m_Velocity.set_Item(axis, m_Velocity.get_Item(axis) * Mathf::Pow(m_DecelerationRate, deltaTime));
                // Exponential decay only approaches zero, so speeds under 1 unit per second are
                // cut off to let the glide end.
                if (std::abs(m_Velocity.get_Item(axis)) < 1.0f)
                    m_Velocity.set_Item(axis, 0.0f);
                position.set_Item(axis, position.get_Item(axis) + m_Velocity.get_Item(axis) * deltaTime);
            }
            else
            {
                m_Velocity.set_Item(axis, 0.0f);
            }
            // A NaN or infinite rate or elasticity would keep the content gliding forever.
            if (!std::isfinite(m_Velocity.get_Item(axis)))
                m_Velocity.set_Item(axis, 0.0f);
        }
        if (m_Velocity != Vector2::get_zero())
        {
            if (m_MovementType == MovementType::Clamped)
            {
                // The offset is recomputed for the new position, stops the glide at the edge, and
                // is also the value later handed to UpdateScrollbars.
                offset = CalculateOffset(position - m_Content->get_anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
    }
    if (m_Dragging && m_Inertia)
    {
        // Estimates the drag speed from the movement since the last snapshot, so it has to come
        // before UpdatePrevData below. Blending by ten times the frame time smooths jitter: a 0.02
        // second frame gives the new sample a weight of 0.2.
        const Vector3 newVelocity = Vector2::op_Implicit((m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime);
        m_Velocity = Vector2::op_Implicit(Vector3::Lerp(Vector2::op_Implicit(m_Velocity), newVelocity, deltaTime * 10.0f));
    }
    // Comparing with the snapshot catches changes from any source, including a resized view or
    // content moved by other code.
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds || m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        // Taken after the callbacks, so a listener that sets the normalized position does not by
        // itself cause another notification next frame.
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    // Missing content is recorded as position zero, because Rebuild can get here without any.
    m_PrevPosition = QuarnEngine::Object::op_Equality(m_Content, nullptr) ? Vector2::get_zero() : m_Content->get_anchoredPosition();
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (Alive(m_HorizontalScrollbar))
    {
        const float contentSize = m_ContentBounds.get_size().x;
        // The handle shows the visible fraction and shrinks while the content is pulled past an
        // edge: view 100 and content 400 give 0.25, but an offset of 20 gives 80 / 400 = 0.2.
        // Content without size fills the bar.
        m_HorizontalScrollbar->set_size(contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - std::abs(offset.x)) / contentSize) : 1.0f);
        // This write may return through the bar's listener to SetNormalizedPosition, where an
        // unchanged value falls under the 0.01 threshold and moves nothing.
        m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (Alive(m_VerticalScrollbar))
    {
        const float contentSize = m_ContentBounds.get_size().y;
        m_VerticalScrollbar->set_size(contentSize > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - std::abs(offset.y)) / contentSize) : 1.0f);
        m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

Vector2 ScrollRect::get_normalizedPosition()
{
    return Vector2(get_horizontalNormalizedPosition(), get_verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    UpdateBounds();
    // With nothing hidden the ratio would divide by zero or turn negative, so the answer is just
    // one end or the other.
    if (m_ContentBounds.get_size().x <= m_ViewBounds.get_size().x)
        return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
    // The hidden part on the left over the total hidden length. A view from -50 to 50 over content
    // from -150 to 250 gives 100 / 300, about 0.33. The result can leave 0 to 1 while the content
    // is pulled past an edge.
    return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (m_ContentBounds.get_size().x - m_ViewBounds.get_size().x);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    UpdateBounds();
    if (m_ContentBounds.get_size().y <= m_ViewBounds.get_size().y)
        return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
    // Measured from the bottom, so 0 shows the lower end of the content and 1 the top.
    return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (m_ContentBounds.get_size().y - m_ViewBounds.get_size().y);
}

// The inverse of the normalized getters, for axis 0 (x) or 1 (y). The value is not clamped, so one
// outside 0 to 1 places the content past its edge.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float hiddenLength = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    // Where the content's lower edge must lie. With a view from -50 to 50, content from -150 to
    // 250 and a value of 1, it is -50 - 300 = -350, so the content shifts by -200 and its right
    // edge meets the view's at 50.
    const float contentBoundsMinPosition = m_ViewBounds.get_min().get_Item(axis) - value * hiddenLength;
    Vector3 localPosition = m_Content->get_localPosition();
    const float newLocalPosition = localPosition.get_Item(axis) + contentBoundsMinPosition - m_ContentBounds.get_min().get_Item(axis);
    // Tiny differences are ignored so that scrollbar and view do not keep answering each other,
    // and a non-finite value never reaches the transform.
    if (std::abs(localPosition.get_Item(axis) - newLocalPosition) > 0.01f && std::isfinite(newLocalPosition))
    {
        localPosition.set_Item(axis, newLocalPosition);
        m_Content->set_localPosition(localPosition);
        // A position set directly ends the glide on that axis; otherwise LateUpdate would carry
        // the content on from there.
        m_Velocity.set_Item(axis, 0.0f);
        UpdateBounds();
    }
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    // Damps an overshoot so that it grows ever more slowly and does not exceed the view size,
    // keeping the sign of the stretch. Pulling 100 past the edge of a view of 200 gives (1 - 1 /
    // 1.275) * 200, about 43.
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * Mathf::Sign(overStretching);
}

// Refreshes both shared boxes from the live transforms. Afterwards the content box is at least as
// large as the view on x and y, provided there is content.
void ScrollRect::UpdateBounds()
{
    const Rect view = get_viewRect()->get_rect();
    m_ViewBounds = Bounds(Vector2::op_Implicit(view.get_center()), Vector2::op_Implicit(view.get_size()));
    m_ContentBounds = GetBounds();
    if (QuarnEngine::Object::op_Equality(m_Content, nullptr))
        return;
    // Content smaller than the view behaves as if it filled it, anchored at its pivot.
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentPos = m_ContentBounds.get_center();
    const Vector3 excess = m_ViewBounds.get_size() - contentSize;
    if (excess.x > 0.0f)
    {
        // Shifting the centre by the pivot keeps the pivot's side in place. In a view from -50 to
        // 50, content from -50 to 10 with pivot 0 has its centre moved from -20 to 0, and the box
        // becomes -50 to 50.
        contentPos.x -= excess.x * (m_Content->get_pivot().x - 0.5f);
        contentSize.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        contentPos.y -= excess.y * (m_Content->get_pivot().y - 0.5f);
        contentSize.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentPos);
}

// Measures the content as an axis-aligned box in the view's local space. Going through world
// corners takes in any scale or rotation between the two rects.
Bounds ScrollRect::GetBounds()
{
    if (QuarnEngine::Object::op_Equality(m_Content, nullptr))
        return Bounds();
    Vector3 vMin(kMaxFloat, kMaxFloat, kMaxFloat);
    Vector3 vMax(-kMaxFloat, -kMaxFloat, -kMaxFloat);
    const Matrix4x4 toLocal = get_viewRect()->get_worldToLocalMatrix();
    m_Content->GetWorldCorners(m_Corners);
    for (int32_t j = 0; j < 4; ++j)
    {
        const Vector3 v = toLocal.MultiplyPoint3x4((*m_Corners)[j]);
        vMin = Vector3::Min(v, vMin);
        vMax = Vector3::Max(v, vMax);
    }
    // Starts as a point at the minimum and is stretched to the maximum, which yields the box
    // without computing centre and size by hand.
    Bounds bounds(vMin, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(vMax);
    return bounds;
}

// Returns the correction that would close a gap between content and view after the content moved
// by delta. It is zero on a locked axis, when no gap opens, and in Unrestricted mode, which is why
// that mode neither springs nor stops.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset = Vector2::get_zero();
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min(m_ContentBounds.get_min().x, m_ContentBounds.get_min().y);
    Vector2 max(m_ContentBounds.get_max().x, m_ContentBounds.get_max().y);
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        // A view from -50 to 50 with content from -50 to 250 and a step of 30 leaves a gap of 30
        // on the left, so the offset is -30.
        if (min.x > m_ViewBounds.get_min().x)
            offset.x = m_ViewBounds.get_min().x - min.x;
        else if (max.x < m_ViewBounds.get_max().x)
            offset.x = m_ViewBounds.get_max().x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        // The top edge is tested before the bottom one. As UpdateBounds makes the content at least
        // as large as the view, normally only one of the two can show a gap.
        if (max.y < m_ViewBounds.get_max().y)
            offset.y = m_ViewBounds.get_max().y - max.y;
        else if (min.y > m_ViewBounds.get_min().y)
            offset.y = m_ViewBounds.get_min().y - min.y;
    }
    return offset;
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::ScrollRect, MovementType)
{
    c.Value("Unrestricted", ScrollRect::MovementType::Unrestricted);
    c.Value("Elastic", ScrollRect::MovementType::Elastic);
    c.Value("Clamped", ScrollRect::MovementType::Clamped);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::ScrollRect, ScrollRectEvent)

void ScrollRect::ScrollRectEvent::Bind(ClassBuilder<ScrollRectEvent>& c)
{
    // The event is held in a serialized field of ScrollRect, so its class has to be serializable
    // for listeners set in the editor to be saved.
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, ScrollRect)

void ScrollRect::Bind(ClassBuilder<ScrollRect>& c)
{
    using namespace QuarnEngine::EventSystems;
    // Repeats the handler interfaces of the C++ base list for the run-time type; the two lists
    // have to be kept in step.
    c.Implements<IBeginDragHandler>().Implements<IInitializePotentialDragHandler>().Implements<IDragHandler>();
    c.Implements<IEndDragHandler>().Implements<IScrollHandler>().Implements<ICanvasElement>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Scroll Rect"), 33);
    // Lets callbacks such as LateUpdate run in the editor too, so the layout and scrollbars follow
    // edits outside play mode.
    c.Attribute<ExecuteInEditMode>();
    c.Attribute<SelectionBaseAttribute>();
    // Guarantees the rect transform that get_viewRect casts to and UpdateBounds then uses without
    // a check.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    // Saved scenes refer to the serialized fields by these strings, so renaming one loses its
    // stored value unless the former name is declared as well.
    c.Field("m_Content", &ScrollRect::m_Content, Access::Private).Attribute<SerializeField>();
    c.Field("m_Horizontal", &ScrollRect::m_Horizontal, Access::Private).Attribute<SerializeField>();
    c.Field("m_Vertical", &ScrollRect::m_Vertical, Access::Private).Attribute<SerializeField>();
    c.Field("m_MovementType", &ScrollRect::m_MovementType, Access::Private).Attribute<SerializeField>();
    c.Field("m_Elasticity", &ScrollRect::m_Elasticity, Access::Private).Attribute<SerializeField>();
    c.Field("m_Inertia", &ScrollRect::m_Inertia, Access::Private).Attribute<SerializeField>();
    c.Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate, Access::Private).Attribute<SerializeField>();
    c.Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity, Access::Private).Attribute<SerializeField>();
    c.Field("m_HorizontalScrollbar", &ScrollRect::m_HorizontalScrollbar, Access::Private).Attribute<SerializeField>();
    c.Field("m_VerticalScrollbar", &ScrollRect::m_VerticalScrollbar, Access::Private).Attribute<SerializeField>();
    c.Field("m_OnValueChanged", &ScrollRect::m_OnValueChanged, Access::Private).Attribute<SerializeField>();
    // From here on the fields are working state of a running view and carry no SerializeField.
    c.Field("m_PointerStartLocalCursor", &ScrollRect::m_PointerStartLocalCursor, Access::Private);
    c.Field("m_ContentStartPosition", &ScrollRect::m_ContentStartPosition, Access::Private);
    c.Field("m_ViewRect", &ScrollRect::m_ViewRect, Access::Private);
    c.Field("m_ContentBounds", &ScrollRect::m_ContentBounds, Access::Private);
    c.Field("m_ViewBounds", &ScrollRect::m_ViewBounds, Access::Private);
    c.Field("m_Velocity", &ScrollRect::m_Velocity, Access::Private);
    c.Field("m_Dragging", &ScrollRect::m_Dragging, Access::Private);
    c.Field("m_PrevPosition", &ScrollRect::m_PrevPosition, Access::Private);
    c.Field("m_PrevContentBounds", &ScrollRect::m_PrevContentBounds, Access::Private);
    c.Field("m_PrevViewBounds", &ScrollRect::m_PrevViewBounds, Access::Private);
    // Explicitly kept out of serialization, so a reloaded view starts with false and has its
    // layout rebuilt before use.
    c.Field("m_HasRebuiltLayout", &ScrollRect::m_HasRebuiltLayout, Access::Private).NotSerialized();
    c.Field("m_Corners", &ScrollRect::m_Corners, Access::Private).ReadOnly();
    c.Property("content", &ScrollRect::get_content, &ScrollRect::set_content);
    c.Property("horizontal", &ScrollRect::get_horizontal, &ScrollRect::set_horizontal);
    c.Property("vertical", &ScrollRect::get_vertical, &ScrollRect::set_vertical);
    c.Property("movementType", &ScrollRect::get_movementType, &ScrollRect::set_movementType);
    c.Property("elasticity", &ScrollRect::get_elasticity, &ScrollRect::set_elasticity);
    c.Property("inertia", &ScrollRect::get_inertia, &ScrollRect::set_inertia);
    c.Property("decelerationRate", &ScrollRect::get_decelerationRate, &ScrollRect::set_decelerationRate);
    c.Property("scrollSensitivity", &ScrollRect::get_scrollSensitivity, &ScrollRect::set_scrollSensitivity);
    c.Property("horizontalScrollbar", &ScrollRect::get_horizontalScrollbar, &ScrollRect::set_horizontalScrollbar);
    c.Property("verticalScrollbar", &ScrollRect::get_verticalScrollbar, &ScrollRect::set_verticalScrollbar);
    c.Property("onValueChanged", &ScrollRect::get_onValueChanged, &ScrollRect::set_onValueChanged);
    c.Property("viewRect", &ScrollRect::get_viewRect, Access::Protected);
    c.Property("velocity", &ScrollRect::get_velocity, &ScrollRect::set_velocity);
    c.Property("normalizedPosition", &ScrollRect::get_normalizedPosition, &ScrollRect::set_normalizedPosition);
    c.Property("horizontalNormalizedPosition", &ScrollRect::get_horizontalNormalizedPosition, &ScrollRect::set_horizontalNormalizedPosition);
    c.Property("verticalNormalizedPosition", &ScrollRect::get_verticalNormalizedPosition, &ScrollRect::set_verticalNormalizedPosition);
    c.Override("OnEnable", &ScrollRect::OnEnable, Access::Protected);
    c.Override("OnDisable", &ScrollRect::OnDisable, Access::Protected);
    c.Override("IsActive", &ScrollRect::IsActive);
    c.Virtual("Rebuild", &ScrollRect::Rebuild);
    c.Virtual("StopMovement", &ScrollRect::StopMovement);
    c.Virtual("OnScroll", &ScrollRect::OnScroll);
    c.Virtual("OnInitializePotentialDrag", &ScrollRect::OnInitializePotentialDrag);
    c.Virtual("OnBeginDrag", &ScrollRect::OnBeginDrag);
    c.Virtual("OnEndDrag", &ScrollRect::OnEndDrag);
    c.Virtual("OnDrag", &ScrollRect::OnDrag);
    c.Virtual("SetContentAnchoredPosition", &ScrollRect::SetContentAnchoredPosition, Access::Protected);
    c.Virtual("LateUpdate", &ScrollRect::LateUpdate, Access::Protected);
    // The two listener targets are bound as private although public in C++; the bound properties
    // are the outward way to set a position.
    c.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition, Access::Private);
    c.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition, Access::Private);
    c.Method("EnsureLayoutHasRebuilt", &ScrollRect::EnsureLayoutHasRebuilt, Access::Private);
    c.Method("UpdateScrollbars", &ScrollRect::UpdateScrollbars, Access::Private);
    c.Method("SetNormalizedPosition", &ScrollRect::SetNormalizedPosition, Access::Private);
    c.Method("UpdatePrevData", &ScrollRect::UpdatePrevData, Access::Private);
    c.Method("UpdateBounds", &ScrollRect::UpdateBounds, Access::Private);
    c.Method("GetBounds", &ScrollRect::GetBounds, Access::Private);
    c.Method("CalculateOffset", &ScrollRect::CalculateOffset, Access::Private);
    c.Method("RubberDelta", &ScrollRect::RubberDelta, Access::Private);
}
