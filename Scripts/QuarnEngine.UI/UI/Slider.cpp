/*
 * Maps a number between two limits onto the anchors of a fill and a handle rectangle, and turns
 * pointer drags and directional moves back into that number. Both kinds of input end in a setter
 * that limits the value, and the two-argument Set stores it, redraws and then notifies listeners.
 * Drawing and dragging work on cached parent rectangles, so UpdateCachedReferences has to run
 * before either after a rectangle is assigned. The direction decides which axis is used and
 * whether positions are mirrored, both when drawing and when reading the pointer. The binding at
 * the end registers the members with the run time.
 */
#include "Scripts/QuarnEngine.UI/UI/Slider.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Internal/AxisControl.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

namespace
{
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}

// Goes through the engine's equality, under which a destroyed object equals none, rather than
// comparing the reference itself.
bool IsNone(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr);
}
} // namespace

// Set invokes the event without a null test, so the object has to exist from construction on.
Slider::Slider() : m_OnValueChanged(Oxbind::New<SliderEvent>())
{
}

void Slider::set_fillRect(Ref<RectTransform> value)
{
    if (SetPropertyUtility::SetClass(m_FillRect, value))
    {
        // The parent container and the image belong to the old rectangle until this runs; drawing
        // first would use stale ones.
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

void Slider::set_handleRect(Ref<RectTransform> value)
{
    if (SetPropertyUtility::SetClass(m_HandleRect, value))
    {
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

void Slider::set_direction(Direction value)
{
    // The value stays as it is, so no listener is called; only the anchors are worked out again.
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinValue, value))
    {
        // Brings the value inside the new limits and notifies if that moved it: raising the
        // minimum from 0 to 3 with a value of 2 stores 3.
        Set(m_Value);
        // Set returns early when the value still fits, yet its relative position has changed: 5 in
        // 0..10 sits at 0.5, in 0..20 at 0.25.
        UpdateVisuals();
    }
}

void Slider::set_maxValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MaxValue, value))
    {
        Set(m_Value);
        UpdateVisuals();
    }
}

void Slider::set_wholeNumbers(bool value)
{
    if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
    {
        // Turning the option on rounds the stored value, so 2.6 becomes 3 and listeners hear of
        // it; turning it off leaves the number alone.
        Set(m_Value);
        UpdateVisuals();
    }
}

float Slider::get_value()
{
    // Rounds on reading too, since m_Value is a serialized field and can hold a fraction that
    // never passed through Set.
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_normalizedValue()
{
    // Limits that are equal or nearly so leave no range to divide by, so the position is defined
    // as 0.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value)
{
    // Converts a fraction to a value before storing: 0.25 over 0..8 becomes 2.
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::get_stepSize()
{
    // One directional move covers a tenth of the range, so limits of -5 and 5 give 1; whole-number
    // sliders move by 1 whatever the range.
    return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f;
}

Slider::Axis Slider::get_axis()
{
    // UpdateVisuals and UpdateDrag cast the result to a Vector2 index, so the enum's numeric
    // values must stay 0 for x and 1 for y.
    return m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom ? Axis::Vertical : Axis::Horizontal;
}

bool Slider::get_reverseValue()
{
    return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
}

// Empty because changes are drawn directly through UpdateVisuals instead of being left to a canvas
// update; the method is there for ICanvasElement.
void Slider::Rebuild(CanvasUpdate)
{
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Corrects a loaded value that lies outside the limits without notifying listeners, as
    // enabling is not a user change. Set draws only on a change, hence the explicit redraw after
    // it.
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable()
{
    // Gives up the claim on the driven anchors while the slider is disabled; OnEnable takes it
    // again through UpdateVisuals.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

// Looks up the parents because anchors are fractions of the parent rectangle, which makes the
// parent the track that drawing and dragging measure against. Clearing a container reference also
// switches off the matching branch in UpdateVisuals.
void Slider::UpdateCachedReferences()
{
    if (Alive(m_FillRect))
    {
        m_FillTransform = m_FillRect->get_transform();
        m_FillImage = m_FillRect->GetComponent<Image>();
        if (!IsNone(m_FillTransform->get_parent()))
            m_FillContainerRect = m_FillTransform->get_parent()->GetComponent<RectTransform>();
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Alive(m_HandleRect))
    {
        m_HandleTransform = m_HandleRect->get_transform();
        if (!IsNone(m_HandleTransform->get_parent()))
            m_HandleContainerRect = m_HandleTransform->get_parent()->GetComponent<RectTransform>();
    }
    else
    {
        m_HandleContainerRect = nullptr;
    }
}

void Slider::Set(float input)
{
    Set(input, true);
}

void Slider::Set(float input, bool sendCallback)
{
    float newValue = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    if (m_WholeNumbers)
        newValue = Mathf::Round(newValue);
    // An unchanged value ends here without redraw or callback, which also stops the recursion when
    // a listener writes the same value back.
    if (m_Value == newValue)
        return;
    // Storing and drawing come before the callback, so a listener that reads the slider sees the
    // new state.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(newValue);
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    UpdateVisuals();
}

void Slider::UpdateVisuals()
{
    // Drops the earlier claims first, so a rectangle that is no longer used is released and the
    // current ones are not added twice.
    m_Tracker.Clear();
    const int32_t axis = int32_t(get_axis());
    // An infinite limit can make the position inf / inf; a non-finite anchor would poison every
    // rectangle below the fill or the handle, so such a position draws as 0.
    float normalized = get_normalizedValue();
    if (!std::isfinite(normalized))
        normalized = 0.0f;
    if (Alive(m_FillContainerRect))
    {
        m_Tracker.Add(Ref<QuarnEngine::Object>(this), m_FillRect, DrivenTransformProperties::Anchors);
        // Starting from the full 0..1 span on both axes resets the axis that is not in use, which
        // matters after a switch between horizontal and vertical.
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        // A filled image shows the value by its fill amount and keeps its rectangle stretched over
        // the container. Otherwise one edge moves: at 0.3 the fill spans 0 to 0.3, or 0.7 to 1
        // when reversed.
        if (Alive(m_FillImage) && m_FillImage->get_type() == Image::Type::Filled)
            m_FillImage->set_fillAmount(normalized);
        else if (get_reverseValue())
            anchorMin.set_Item(axis, 1.0f - normalized);
        else
            anchorMax.set_Item(axis, normalized);
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (Alive(m_HandleContainerRect))
    {
        m_Tracker.Add(Ref<QuarnEngine::Object>(this), m_HandleRect, DrivenTransformProperties::Anchors);
        Vector2 anchorMin = Vector2::get_zero();
        Vector2 anchorMax = Vector2::get_one();
        const float position = get_reverseValue() ? 1.0f - normalized : normalized;
        // Equal minimum and maximum anchors pin the handle to one point along the axis, while it
        // still stretches across the other: 0.3 reversed puts both at 0.7.
        anchorMin.set_Item(axis, position);
        anchorMax.set_Item(axis, position);
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

void Slider::UpdateDrag(Ref<PointerEventData> eventData, Ref<Camera> cam)
{
    // The handle's track takes precedence; the fill's container serves a slider that has no
    // handle.
    Ref<RectTransform> clickRect = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    const int32_t axis = int32_t(get_axis());
    // A track with no length would make the division below meaningless, so the value is left
    // alone.
    if (!Alive(clickRect) || clickRect->get_rect().get_size().get_Item(axis) <= 0.0f)
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->get_position(), cam, localCursor))
        return;
    // Moves the origin from the pivot to the rectangle's minimum corner. On a track 200 wide with
    // a centred pivot the corner is at -100, so a local x of 50 becomes 150.
    localCursor = localCursor - clickRect->get_rect().get_position();
    // Subtracting the grab offset keeps the handle from jumping under the pointer: 150 with an
    // offset of 10 gives 140 / 200 = 0.7. Positions beyond the ends are held at 0 or 1.
    const float val = Mathf::Clamp01((localCursor - m_Offset).get_Item(axis) / clickRect->get_rect().get_size().get_Item(axis));
    set_normalizedValue(get_reverseValue() ? 1.0f - val : val);
}

bool Slider::MayDrag(Ref<PointerEventData> eventData)
{
    // Shared by press and drag, so a slider that is disabled or made non-interactable in the
    // middle of a drag stops following the pointer.
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

void Slider::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // The offset lasts for the whole drag, so one left from an earlier grab must not shift this
    // press.
    m_Offset = Vector2::get_zero();
    // A press on the handle records where it was grabbed and leaves the value unchanged; a press
    // elsewhere on the slider moves the value to that point at once.
    if (Alive(m_HandleContainerRect) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()))
    {
        Vector2 localMousePos;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                     localMousePos))
            m_Offset = localMousePos;
    }
    else
    {
        UpdateDrag(eventData, eventData->get_pressEventCamera());
    }
}

void Slider::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnMove(Ref<AxisEventData> eventData)
{
    float target = 0.0f;
    // When StepFor reports a step, Set applies it and clamps the result, so 1.05 in a 0..1 range
    // ends at 1. In the other cases the move goes to the base class for navigation.
    if (IsActive() && IsInteractable() &&
        AxisControl::StepFor(*this, eventData->get_moveDir(), get_axis() == Axis::Vertical, get_reverseValue(), get_value(), get_stepSize(), target))
        Set(target);
    else
        Selectable::OnMove(eventData);
}

Ref<Selectable> Slider::FindSelectableOnLeft()
{
    // A null answer means no neighbour on this side. The last argument is false for the left and
    // right pair and true for up and down.
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, false) ? nullptr : Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Slider::FindSelectableOnRight()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, false) ? nullptr : Selectable::FindSelectableOnRight();
}

Ref<Selectable> Slider::FindSelectableOnUp()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, true) ? nullptr : Selectable::FindSelectableOnUp();
}

Ref<Selectable> Slider::FindSelectableOnDown()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, true) ? nullptr : Selectable::FindSelectableOnDown();
}

void Slider::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    // Without the threshold a drag begins with the first small pointer movement, which fine
    // adjustment needs.
    eventData->set_useDragThreshold(false);
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both getters answer from m_Direction, so the old state has to be read before set_direction
    // overwrites it. LeftToRight to TopToBottom passes false, false as the old pair and true, true
    // as the new one.
    const bool wasVertical = get_axis() == Axis::Vertical;
    const bool wasReversed = get_reverseValue();
    set_direction(direction);
    if (includeRectLayouts)
        AxisControl::FlipLayout(Oxbind::As<RectTransform>(get_transform()), wasVertical, wasReversed, get_axis() == Axis::Vertical, get_reverseValue());
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Slider, Direction)
{
    c.Value("LeftToRight", Slider::Direction::LeftToRight);
    c.Value("RightToLeft", Slider::Direction::RightToLeft);
    c.Value("BottomToTop", Slider::Direction::BottomToTop);
    c.Value("TopToBottom", Slider::Direction::TopToBottom);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Slider, Axis)
{
    c.Value("Horizontal", Slider::Axis::Horizontal);
    c.Value("Vertical", Slider::Axis::Vertical);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::Slider, SliderEvent)

void Slider::SliderEvent::Bind(ClassBuilder<SliderEvent>& c)
{
    // Lets the event object be saved as part of the slider's m_OnValueChanged field.
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Slider)

void Slider::Bind(ClassBuilder<Slider>& c)
{
    using namespace QuarnEngine::EventSystems;
    c.Implements<IInitializePotentialDragHandler>().Implements<IDragHandler>().Implements<ICanvasElement>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Slider"), 34);
    // SetDirection casts the transform to RectTransform, which this requirement backs up.
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Field("m_FillRect", &Slider::m_FillRect, Access::Private).Attribute<SerializeField>();
    c.Field("m_HandleRect", &Slider::m_HandleRect, Access::Private).Attribute<SerializeField>();
    c.Field("m_Direction", &Slider::m_Direction, Access::Private).Attribute<SpaceAttribute>(6.0f).Attribute<SerializeField>();
    c.Field("m_MinValue", &Slider::m_MinValue, Access::Private).Attribute<SerializeField>();
    c.Field("m_MaxValue", &Slider::m_MaxValue, Access::Private).Attribute<SerializeField>();
    c.Field("m_WholeNumbers", &Slider::m_WholeNumbers, Access::Private).Attribute<SerializeField>();
    c.Field("m_Value", &Slider::m_Value, Access::Private).Attribute<SerializeField>();
    c.Field("m_OnValueChanged", &Slider::m_OnValueChanged, Access::Private).Attribute<SpaceAttribute>(6.0f).Attribute<SerializeField>();
    // From here on the fields carry no SerializeField: the references are looked up again in
    // OnEnable, and the offset is reset on a press.
    c.Field("m_FillImage", &Slider::m_FillImage, Access::Private);
    c.Field("m_FillTransform", &Slider::m_FillTransform, Access::Private);
    c.Field("m_FillContainerRect", &Slider::m_FillContainerRect, Access::Private);
    c.Field("m_HandleTransform", &Slider::m_HandleTransform, Access::Private);
    c.Field("m_HandleContainerRect", &Slider::m_HandleContainerRect, Access::Private);
    c.Field("m_Offset", &Slider::m_Offset, Access::Private);
    c.Field("m_Tracker", &Slider::m_Tracker, Access::Private);
    c.Property("fillRect", &Slider::get_fillRect, &Slider::set_fillRect);
    c.Property("handleRect", &Slider::get_handleRect, &Slider::set_handleRect);
    c.Property("direction", &Slider::get_direction, &Slider::set_direction);
    c.Property("minValue", &Slider::get_minValue, &Slider::set_minValue);
    c.Property("maxValue", &Slider::get_maxValue, &Slider::set_maxValue);
    c.Property("wholeNumbers", &Slider::get_wholeNumbers, &Slider::set_wholeNumbers);
    c.Property("value", &Slider::get_value, &Slider::set_value);
    c.Property("normalizedValue", &Slider::get_normalizedValue, &Slider::set_normalizedValue);
    c.Property("onValueChanged", &Slider::get_onValueChanged, &Slider::set_onValueChanged);
    c.Property("stepSize", &Slider::get_stepSize, Access::Private);
    c.Property("axis", &Slider::get_axis, Access::Private);
    c.Property("reverseValue", &Slider::get_reverseValue, Access::Private);
    // Override is used for methods that Selectable or its bases already have, Virtual for those
    // the slider introduces.
    c.Override("OnEnable", &Slider::OnEnable, Access::Protected);
    c.Override("OnDisable", &Slider::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &Slider::OnRectTransformDimensionsChange, Access::Protected);
    c.Override("OnPointerDown", &Slider::OnPointerDown);
    c.Override("OnMove", &Slider::OnMove);
    c.Override("FindSelectableOnLeft", &Slider::FindSelectableOnLeft);
    c.Override("FindSelectableOnRight", &Slider::FindSelectableOnRight);
    c.Override("FindSelectableOnUp", &Slider::FindSelectableOnUp);
    c.Override("FindSelectableOnDown", &Slider::FindSelectableOnDown);
    c.Virtual("Rebuild", &Slider::Rebuild);
    c.Virtual("OnDrag", &Slider::OnDrag);
    c.Virtual("OnInitializePotentialDrag", &Slider::OnInitializePotentialDrag);
    // Set has two signatures, so each address must be picked by its parameter types.
    c.Method("Set", Oxbind::Overload<void(float)>(&Slider::Set));
    c.Method("Set", Oxbind::Overload<void(float, bool)>(&Slider::Set));
    c.Method("SetDirection", &Slider::SetDirection);
    c.Method("UpdateCachedReferences", &Slider::UpdateCachedReferences, Access::Private);
    c.Method("UpdateVisuals", &Slider::UpdateVisuals, Access::Private);
    c.Method("UpdateDrag", &Slider::UpdateDrag, Access::Private);
    c.Method("MayDrag", &Slider::MayDrag, Access::Private);
}
