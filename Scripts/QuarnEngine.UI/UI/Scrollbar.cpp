/*
 * Turns pointer drags, held track presses and axis moves into a value between 0 and 1, and draws
 * that value as the handle's anchors inside its parent rect. All three kinds of input end in Set,
 * which clamps and stores the raw value, redraws through UpdateVisuals and raises the change
 * event. Readers get the value through get_value, which applies the steps on the way out, so the
 * stored number can lie between steps. Drawing and dragging both depend on the cached container,
 * which UpdateCachedReferences must fill before either has an effect. A flag shared by the press,
 * drag, release and disable handlers tells the paging coroutine when to end.
 */
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Internal/AxisControl.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

namespace
{
// Leaves the decision to the engine's own Object conversion instead of testing the Ref, so
// whatever the engine counts as missing is treated as missing here too.
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}
} // namespace

// The event object exists from construction on, so Set can invoke it without a null test as long
// as set_onValueChanged is given a real one.
Scrollbar::Scrollbar() : m_OnValueChanged(Oxbind::New<ScrollEvent>())
{
}

// A new handle may sit under another parent, so the container is looked up again before the
// anchors are written. Assigning the current handle does nothing.
void Scrollbar::set_handleRect(Ref<RectTransform> value)
{
    if (SetPropertyUtility::SetClass(m_HandleRect, value))
    {
        UpdateCachedReferences();
        UpdateVisuals();
    }
}

// The value stays as it is; only the side it is measured from changes, so the handle is redrawn
// and no event is raised.
void Scrollbar::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

float Scrollbar::get_value()
{
    float value = m_Value;
    if (m_NumberOfSteps > 1)
        value = Mathf::Round(value * float(m_NumberOfSteps - 1)) / float(m_NumberOfSteps - 1);
    return value;
}

// The clamp comes before the comparison, so setting 1.5 on a bar whose size is already 1 counts as
// no change. Size changes raise no event.
void Scrollbar::set_size(float value)
{
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
    {
        // Goes through Set so that listeners hear of a value that the new step count moves.
        Set(m_Value);
        // Set can return early while the handle is still out of place. With 5 steps a stored 0.3
        // is drawn at 0.25; going to 0 steps makes get_value return 0.3, equal to the stored
        // value, so Set draws nothing and this call has to move the handle.
        UpdateVisuals();
    }
}

// The distance of one axis move: 5 steps lie 1 / 4 = 0.25 apart, and a bar without steps moves by
// a tenth.
float Scrollbar::get_stepSize()
{
    return m_NumberOfSteps > 1 ? 1.0f / float(m_NumberOfSteps - 1) : 0.1f;
}

// The result is also used as a number: UpdateVisuals casts it to pick the anchor component to
// write.
Scrollbar::Axis Scrollbar::get_axis()
{
    return m_Direction == Direction::BottomToTop || m_Direction == Direction::TopToBottom ? Axis::Vertical : Axis::Horizontal;
}

// True where value 0 lies at the far end of the axis, right or top, so that positions have to be
// mirrored.
bool Scrollbar::get_reverseValue()
{
    return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom;
}

// Does nothing because every change here writes the anchors at once instead of waiting for a
// canvas rebuild.
void Scrollbar::Rebuild(CanvasUpdate)
{
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // The container must be known before the calls below, since UpdateVisuals returns early
    // without one.
    UpdateCachedReferences();
    // Brings a value loaded from the scene into 0..1. The callback is off, so enabling the bar
    // does not look like user input to listeners.
    Set(m_Value, false);
    // Needed as well as Set, which skips the drawing when the loaded value is already clamped and
    // on a step.
    UpdateVisuals();
}

void Scrollbar::OnDisable()
{
    // A disabled control gets no pointer-up: a held press must not page on after it.
    isPointerDownAndNotDragging = false;
    // Gives up the hold on the handle's anchors for as long as the bar is disabled; UpdateVisuals
    // takes it again on enable.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

// Caches the handle's parent as the track. It runs on enable and when the handle is replaced, so
// the cache reflects the parent at that moment. A missing handle, a handle without a parent or a
// parent without a RectTransform leaves the cache empty, which turns off both drawing and
// dragging.
void Scrollbar::UpdateCachedReferences()
{
    if (Alive(m_HandleRect) && !QuarnEngine::Object::op_Equality(m_HandleRect->get_parent(), nullptr))
        m_ContainerRect = m_HandleRect->get_parent()->GetComponent<RectTransform>();
    else
        m_ContainerRect = nullptr;
}

void Scrollbar::Set(float input)
{
    Set(input, true);
}

// Stores the raw clamped input but reports the stepped value. With 5 steps and 0.25 stored, an
// input of 0.3 is kept as 0.3 yet still reads as 0.25, so the method returns without event or
// redraw. Setting 0.3 once more compares the stored 0.3 with 0.25 and does raise the event, with
// 0.25.
void Scrollbar::Set(float input, bool sendCallback)
{
    // The stored value against the new stepped one: with steps an input can fire although the
    // stepped value stays, which the scroll rect's echo tolerance relies on.
    const float currentValue = m_Value;
    m_Value = Mathf::Clamp01(input);
    if (currentValue == get_value())
        return;
    // The handle is moved before the event goes out, so a listener that looks at it sees the new
    // position.
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    UpdateVisuals();
}

// Writes the handle's anchors so that it covers its share of the track. Only the component along
// the axis is computed; the other one keeps 0..1, which stretches the handle across the track. It
// raises no event, so it can be called at any time.
void Scrollbar::UpdateVisuals()
{
    // Cleared before the container test, so a bar that has lost its container also stops driving
    // the old handle. Clearing first also keeps repeated calls from piling up entries.
    m_Tracker.Clear();
    if (!Alive(m_ContainerRect))
        return;
    m_Tracker.Add(Ref<QuarnEngine::Object>(this), m_HandleRect, DrivenTransformProperties::Anchors);
    Vector2 anchorMin = Vector2::get_zero();
    Vector2 anchorMax = Vector2::get_one();
    // A stored NaN or infinite size (the setter clamps, the scene's field does not) would give the
    // handle non-finite anchors, which poison every rectangle below it.
    const float size = std::isfinite(m_Size) ? m_Size : Mathf::Clamp01(m_Size);
    // The value is spread over the free part of the track, not its whole length. Value 0.5 with
    // size 0.2 gives 0.5 * 0.8 = 0.4, so the handle covers 0.4 to 0.6 and value 1 ends exactly at
    // the far edge.
    const float movement = get_value() * (1.0f - size);
    const int32_t axis = int32_t(get_axis());
    if (get_reverseValue())
    {
        // Mirrors the span: value 0.25 with size 0.2 has movement 0.2 and covers 0.6 to 0.8 here,
        // against 0.2 to 0.4 in the forward directions.
        anchorMin.set_Item(axis, 1.0f - movement - size);
        anchorMax.set_Item(axis, 1.0f - movement);
    }
    else
    {
        anchorMin.set_Item(axis, movement);
        anchorMax.set_Item(axis, movement + size);
    }
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

// Converts the pointer position to the handle's near corner, measured from the container's corner,
// and divides by the free track length. For a 200 wide track, size 0.2, a 40 wide handle and a
// pointer 120 from the left edge with no offset, the corner is at 120 - 20 = 100, the free length
// is 160 and the value is 0.625. Set clamps whatever lies beyond the ends.
void Scrollbar::UpdateDrag(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left || !Alive(m_ContainerRect))
        return;
    Vector2 localCursor;
    // When the screen point cannot be mapped into the container, the value stays as it was.
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(m_ContainerRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                  localCursor))
        return;
    const Vector2 handleCenterRelativeToContainerCorner = localCursor - m_Offset - m_ContainerRect->get_rect().get_position();
    // Size minus sizeDelta is the part of the handle that its anchors span, so fixed padding added
    // through sizeDelta does not shift the value.
    const Vector2 handleCorner =
        handleCenterRelativeToContainerCorner - (m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta()) * 0.5f;
    const float parentSize = get_axis() == Axis::Horizontal ? m_ContainerRect->get_rect().get_width() : m_ContainerRect->get_rect().get_height();
    const float remainingSize = parentSize * (1.0f - m_Size);
    // A handle that fills the track has nowhere to go, and dividing by its zero free length would
    // give no usable value.
    if (remainingSize <= 0.0f)
        return;
    switch (m_Direction)
    {
    case Direction::LeftToRight:
        Set(handleCorner.x / remainingSize);
        break;
    case Direction::RightToLeft:
        // Reversed directions count from the far end: the 0.625 worked out above becomes 0.375.
        Set(1.0f - handleCorner.x / remainingSize);
        break;
    case Direction::BottomToTop:
        Set(handleCorner.y / remainingSize);
        break;
    case Direction::TopToBottom:
        Set(1.0f - handleCorner.y / remainingSize);
        break;
    }
}

// Shared gate for press and drag. IsInteractable covers the control's own switch as well as the
// canvas groups above it.
bool Scrollbar::MayDrag(Ref<PointerEventData> eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == PointerEventData::InputButton::Left;
}

void Scrollbar::OnBeginDrag(Ref<PointerEventData> eventData)
{
    // Cleared ahead of the tests, so paging ends even when the drag itself is refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !Alive(m_ContainerRect))
        return;
    // A zero offset is kept when the drag starts on the bare track; the handle's centre then comes
    // to the pointer.
    m_Offset = Vector2::get_zero();
    Vector2 localMousePos;
    // Remembers how far from its centre the handle was grabbed. UpdateDrag subtracts this, so the
    // handle does not jump to centre itself under the pointer on the first move.
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                 localMousePos))
        m_Offset = localMousePos - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData) || !Alive(m_ContainerRect))
        return;
    UpdateDrag(eventData);
}

// A press that may not drag is dropped before the base class sees it, so it neither selects the
// bar nor shows it as pressed.
void Scrollbar::OnPointerDown(Ref<PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Must be set before the coroutine starts, since ClickRepeat ends at once if its first test
    // finds the flag false.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

// Pages by one handle length per pass until a release, a drag or a disable clears the flag. The
// event data is read again on each pass, and a pass with the pointer over the handle changes
// nothing, so paging rests once the handle has reached the pointer.
Ref<System::Collections::IEnumerator> Scrollbar::ClickRepeat(Ref<PointerEventData> eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 localMousePos;
        if (!RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->get_position(), eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->get_position(), eventData->get_pressEventCamera(),
                                                                     localMousePos))
        {
            // The point is in the handle's own space, so its sign tells on which side of the
            // handle's origin the pointer lies.
            const float axisCoordinate = get_axis() == Axis::Horizontal ? localMousePos.x : localMousePos.y;
            const float step = axisCoordinate < 0.0f ? -m_Size : m_Size;
            // The step is turned round for reversed bars so that the handle still moves towards
            // the pointer. With value 0.5, size 0.2 and the pointer to the right, a left-to-right
            // bar goes to 0.7 and a right-to-left bar to 0.3.
            set_value(get_value() + (get_reverseValue() ? -step : step));
        }
        co_yield Oxbind::New<WaitForEndOfFrame>();
    }
    StopCoroutine(m_PointerDownRepeat);
}

// The flag falls whichever button was released, while the base call acts on the left one alone.
void Scrollbar::OnPointerUp(Ref<PointerEventData> eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

// A move that StepFor accepts changes the value and leaves the selection alone. Any other move, or
// any move on an inactive or non-interactable bar, goes to the base class, which looks for a
// neighbour to select.
void Scrollbar::OnMove(Ref<AxisEventData> eventData)
{
    float target = 0.0f;
    if (IsActive() && IsInteractable() &&
        AxisControl::StepFor(*this, eventData->get_moveDir(), get_axis() == Axis::Vertical, get_reverseValue(), get_value(), get_stepSize(), target))
        Set(target);
    else
        Selectable::OnMove(eventData);
}

// When KeepsToAxis holds, no neighbour is reported and Navigate then leaves the selection where it
// is. Left and right pass false as the last argument, up and down pass true; the four overrides
// differ in nothing else but the base method they fall back on.
Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, false) ? nullptr : Selectable::FindSelectableOnLeft();
}

Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, false) ? nullptr : Selectable::FindSelectableOnRight();
}

Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, true) ? nullptr : Selectable::FindSelectableOnUp();
}

Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    return AxisControl::KeepsToAxis(*this, get_axis() == Axis::Vertical, true) ? nullptr : Selectable::FindSelectableOnDown();
}

void Scrollbar::OnInitializePotentialDrag(Ref<PointerEventData> eventData)
{
    // Without the threshold a drag begins with the first movement, so small corrections of the
    // handle are not swallowed.
    eventData->set_useDragThreshold(false);
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // The old axis and orientation are read first because set_direction overwrites what both are
    // derived from, and FlipLayout needs the old pair and the new one.
    const bool wasVertical = get_axis() == Axis::Vertical;
    const bool wasReversed = get_reverseValue();
    set_direction(direction);
    if (includeRectLayouts)
        AxisControl::FlipLayout(Oxbind::As<RectTransform>(get_transform()), wasVertical, wasReversed, get_axis() == Axis::Vertical, get_reverseValue());
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Scrollbar, Direction)
{
    c.Value("LeftToRight", Scrollbar::Direction::LeftToRight);
    c.Value("RightToLeft", Scrollbar::Direction::RightToLeft);
    c.Value("BottomToTop", Scrollbar::Direction::BottomToTop);
    c.Value("TopToBottom", Scrollbar::Direction::TopToBottom);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Scrollbar, Axis)
{
    c.Value("Horizontal", Scrollbar::Axis::Horizontal);
    c.Value("Vertical", Scrollbar::Axis::Vertical);
}

// A concrete, non-generic event type, which lets the event field below be marked for
// serialization.
OXBIND_DEFINE_CLASS(QuarnEngine::UI::Scrollbar, ScrollEvent)

void Scrollbar::ScrollEvent::Bind(ClassBuilder<ScrollEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Scrollbar)

void Scrollbar::Bind(ClassBuilder<Scrollbar>& c)
{
    using namespace QuarnEngine::EventSystems;
    // The pointer down, pointer up and move interfaces are already listed by Selectable, so only
    // the additional ones appear here.
    c.Implements<IBeginDragHandler>().Implements<IInitializePotentialDragHandler>().Implements<IDragHandler>().Implements<ICanvasElement>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Scrollbar"), 32);
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Field("m_HandleRect", &Scrollbar::m_HandleRect, Access::Private).Attribute<SerializeField>();
    c.Field("m_Direction", &Scrollbar::m_Direction, Access::Private).Attribute<SerializeField>();
    c.Field("m_Value", &Scrollbar::m_Value, Access::Private).Attribute<RangeAttribute>(0.0f, 1.0f).Attribute<SerializeField>();
    c.Field("m_Size", &Scrollbar::m_Size, Access::Private).Attribute<RangeAttribute>(0.0f, 1.0f).Attribute<SerializeField>();
    // The range limits the editor's slider only; set_numberOfSteps stores what it is given, and
    // anything below 2 reads as continuous.
    c.Field("m_NumberOfSteps", &Scrollbar::m_NumberOfSteps, Access::Private).Attribute<RangeAttribute>(0.0f, 11.0f).Attribute<SerializeField>();
    c.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged, Access::Private).Attribute<SpaceAttribute>(6.0f).Attribute<SerializeField>();
    // This field and the four after it carry no SerializeField: they are run-time state, filled
    // again by enabling and by pointer events.
    c.Field("m_ContainerRect", &Scrollbar::m_ContainerRect, Access::Private);
    c.Field("m_Offset", &Scrollbar::m_Offset, Access::Private);
    c.Field("m_Tracker", &Scrollbar::m_Tracker, Access::Private);
    c.Field("m_PointerDownRepeat", &Scrollbar::m_PointerDownRepeat, Access::Private);
    c.Field("isPointerDownAndNotDragging", &Scrollbar::isPointerDownAndNotDragging, Access::Private);
    c.Property("handleRect", &Scrollbar::get_handleRect, &Scrollbar::set_handleRect);
    c.Property("direction", &Scrollbar::get_direction, &Scrollbar::set_direction);
    c.Property("value", &Scrollbar::get_value, &Scrollbar::set_value);
    c.Property("size", &Scrollbar::get_size, &Scrollbar::set_size);
    c.Property("numberOfSteps", &Scrollbar::get_numberOfSteps, &Scrollbar::set_numberOfSteps);
    c.Property("onValueChanged", &Scrollbar::get_onValueChanged, &Scrollbar::set_onValueChanged);
    c.Property("stepSize", &Scrollbar::get_stepSize, Access::Private);
    c.Property("axis", &Scrollbar::get_axis, Access::Private);
    c.Property("reverseValue", &Scrollbar::get_reverseValue, Access::Private);
    // Override is for methods a base class already has, Virtual further down for interface methods
    // that first appear in this class.
    c.Override("OnEnable", &Scrollbar::OnEnable, Access::Protected);
    c.Override("OnDisable", &Scrollbar::OnDisable, Access::Protected);
    c.Override("OnRectTransformDimensionsChange", &Scrollbar::OnRectTransformDimensionsChange, Access::Protected);
    c.Override("OnPointerDown", &Scrollbar::OnPointerDown);
    c.Override("OnPointerUp", &Scrollbar::OnPointerUp);
    c.Override("OnMove", &Scrollbar::OnMove);
    c.Override("FindSelectableOnLeft", &Scrollbar::FindSelectableOnLeft);
    c.Override("FindSelectableOnRight", &Scrollbar::FindSelectableOnRight);
    c.Override("FindSelectableOnUp", &Scrollbar::FindSelectableOnUp);
    c.Override("FindSelectableOnDown", &Scrollbar::FindSelectableOnDown);
    c.Virtual("Rebuild", &Scrollbar::Rebuild);
    c.Virtual("OnBeginDrag", &Scrollbar::OnBeginDrag);
    c.Virtual("OnDrag", &Scrollbar::OnDrag);
    c.Virtual("OnInitializePotentialDrag", &Scrollbar::OnInitializePotentialDrag);
    // Both functions share one name, so the wanted signature has to be spelled out to pick the
    // right one.
    c.Method("Set", Oxbind::Overload<void(float)>(&Scrollbar::Set));
    c.Method("Set", Oxbind::Overload<void(float, bool)>(&Scrollbar::Set));
    c.Method("SetDirection", &Scrollbar::SetDirection);
    c.Method("UpdateCachedReferences", &Scrollbar::UpdateCachedReferences, Access::Private);
    c.Method("UpdateVisuals", &Scrollbar::UpdateVisuals, Access::Private);
    c.Method("UpdateDrag", &Scrollbar::UpdateDrag, Access::Private);
    c.Method("MayDrag", &Scrollbar::MayDrag, Access::Private);
    c.Method("ClickRepeat", &Scrollbar::ClickRepeat, Access::Protected);
}
