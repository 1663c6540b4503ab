/*
 * Processes one GUI event for a slider and returns the value the slider should now have, which is
 * the given value whenever the event does not concern it. Handle dispatches on the event type for
 * the control id, and a press makes that id the hot control, which is how later drag, release and
 * repaint events recognise their owner. The handler itself keeps nothing between events: the drag
 * anchor lives in the SliderState fetched by id, and the page-repeat side and time live in GUI
 * statics shared by every slider. All geometry derives from ThumbRect and ValuesPerPixel.
 */
#include "Scripts/QuarnEngine/SliderHandler.h"

#include <cmath>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::ClassBuilder;

namespace QuarnEngine
{
namespace
{
// In ticks: a held trough press waits 250 ms before its first repeat, then pages at most once
// every 30 ms.
const int64_t kFirstPageDelay = 250 * System::TimeSpan::TicksPerMillisecond;
const int64_t kPageInterval = 30 * System::TimeSpan::TicksPerMillisecond;
} // namespace

SliderHandler::SliderHandler(Rect position, float currentValue, float size, float start, float end,
                             Ref<GUIStyle> slider, Ref<GUIStyle> thumb, bool horiz, int32_t id)
    : position(position), currentValue(currentValue), size(size), start(start), end(end), slider(slider), thumb(thumb),
      horiz(horiz), id(id)
{
}

float SliderHandler::Handle()
{
    // The handlers below dereference both styles without testing them again.
    if (slider == nullptr || thumb == nullptr)
        return currentValue;
    switch (Event::get_current()->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        return OnMouseDown();
    case EventType::MouseDrag:
        return OnMouseDrag();
    case EventType::MouseUp:
        return OnMouseUp();
    case EventType::Repaint:
        return OnRepaint();
    default:
        return currentValue;
    }
}

float SliderHandler::OnMouseDown()
{
    Ref<Event> current = Event::get_current();
    if (!position.Contains(current->get_mousePosition()) || IsEmptySlider())
        return currentValue;
    // Zero marks a press that is not paging; OnRepaint then leaves the hot control alone while the
    // thumb is under the mouse.
    GUI::scrollTroughSide = 0;
    GUIUtility::set_hotControl(id);
    current->Use();
    if (ThumbSelectionRect().Contains(current->get_mousePosition()))
    {
        // Grabbing the thumb does not change the value, so GUI.changed stays as it was. The anchor
        // is the clamped value, which is where the thumb is drawn.
        StartDraggingWithValue(ClampedCurrentValue());
        return currentValue;
    }
    GUI::set_changed(true);
    if (SupportsPageMovements())
    {
        // The state object outlives earlier drags, so the flag must be cleared or OnMouseDrag
        // would move the thumb during a page press.
        State()->isDragging = false;
        GUI::nextScrollStepTime = GUI::RepeatNow().AddTicks(kFirstPageDelay);
        GUI::scrollTroughSide = CurrentScrollTroughSide();
        return PageMovementValue();
    }
    // The anchor keeps the unclamped value while the caller gets the clamped one, so a later drag
    // still measures from the point pressed.
    const float value = ValueForCurrentMousePosition();
    StartDraggingWithValue(value);
    return Clamp(value);
}

float SliderHandler::OnMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    Ref<SliderState> state = State();
    if (!state->isDragging)
        return currentValue;
    GUI::set_changed(true);
    Event::get_current()->Use();
    // Computed from the anchor rather than the last value, so overshooting an end and coming back
    // loses nothing. With anchor value 20 at pixel 50 and 2 pixels per value, a mouse at 80 gives
    // 20 + 30 / 2 = 35.
    return Clamp(state->dragStartValue + (MousePosition() - state->dragStartPos) / ValuesPerPixel());
}

float SliderHandler::OnMouseUp()
{
    if (GUIUtility::get_hotControl() == id)
    {
        Event::get_current()->Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::OnRepaint()
{
    slider->Draw(position, GUIContent::none, id);
    // An empty slider has no finite thumb (its pixels per value divide by zero): it draws none.
    if (!IsEmptySlider())
        thumb->Draw(ThumbRect(), GUIContent::none, id);
    // The rest is the auto-repeat of a held trough press, driven by repaints because a still mouse
    // sends no drag events.
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    if (!position.Contains(mouse) || IsEmptySlider())
        return currentValue;
    if (ThumbRect().Contains(mouse))
    {
        // Paging has brought the thumb under the mouse: giving up the hot control ends the repeat.
        // A thumb drag has side 0 and keeps it.
        if (GUI::scrollTroughSide != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    GUI::InternalRepaintEditorWindow();
    const System::DateTime now = GUI::RepeatNow();
    if (now.get_Ticks() < GUI::nextScrollStepTime.get_Ticks())
        return currentValue;
    // The thumb has jumped past the mouse, and paging on would make it swing back and forth.
    if (CurrentScrollTroughSide() != GUI::scrollTroughSide)
        return currentValue;
    GUI::nextScrollStepTime = now.AddTicks(kPageInterval);
    if (SupportsPageMovements())
    {
        State()->isDragging = false;
        GUI::set_changed(true);
        return PageMovementValue();
    }
    return ClampedCurrentValue();
}

float SliderHandler::MinValue() const
{
    return std::fmin(start, end);
}

// The value is the low edge of a span of `size`, so it stops short of the end: a range of 0 to 100
// with size 10 gives 90.
float SliderHandler::MaxValue() const
{
    return std::fmax(start, end) - size;
}

float SliderHandler::Clamp(float value) const
{
    return Mathf::Clamp(value, MinValue(), MaxValue());
}

float SliderHandler::ThumbSize()
{
    if (horiz)
        return thumb->get_fixedWidth() != 0.0f ? thumb->get_fixedWidth() : float(thumb->get_padding()->get_horizontal());
    return thumb->get_fixedHeight() != 0.0f ? thumb->get_fixedHeight() : float(thumb->get_padding()->get_vertical());
}

// Returns pixels per unit of value, the inverse of what the name says, and negative when start >
// end. A width of 220 with padding 10 and thumb 10 over 0 to 100 gives 200 / 100 = 2.
float SliderHandler::ValuesPerPixel()
{
    Ref<RectOffset> pad = slider->get_padding();
    if (horiz)
        return (position.get_width() - float(pad->get_horizontal()) - ThumbSize()) / (end - start);
    return (position.get_height() - float(pad->get_vertical()) - ThumbSize()) / (end - start);
}

float SliderHandler::MousePosition()
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    return horiz ? mouse.x - position.get_x() : mouse.y - position.get_y();
}

// For a reversed range p is negative, so the edge comes from c + size and the length is t - size *
// p. With start 100, end 0, size 10, c 20, p -2 and t 10, the offset is 140 and the length 30.
Rect SliderHandler::ThumbRect()
{
    Ref<RectOffset> pad = slider->get_padding();
    const float p = ValuesPerPixel();
    const float c = ClampedCurrentValue();
    const float t = ThumbSize();
    if (horiz)
    {
        if (start < end)
            return Rect((c - start) * p + position.get_x() + float(pad->get_left()), position.get_y() + float(pad->get_top()),
                        size * p + t, position.get_height() - float(pad->get_vertical()));
        return Rect((c + size - start) * p + position.get_x() + float(pad->get_left()), position.get_y(), t - size * p,
                    position.get_height());
    }
    if (start < end)
        return Rect(position.get_x() + float(pad->get_left()), (c - start) * p + position.get_y() + float(pad->get_top()),
                    position.get_width() - float(pad->get_horizontal()), size * p + t);
    return Rect(position.get_x() + float(pad->get_left()), (c + size - start) * p + position.get_y() + float(pad->get_top()),
                position.get_width() - float(pad->get_horizontal()), t - size * p);
}

// Widens the grab area to at least 12 pixels around the same centre: a thumb 6 wide starts 3
// pixels earlier. Drawing still uses ThumbRect.
Rect SliderHandler::ThumbSelectionRect()
{
    Rect r = ThumbRect();
    if (r.get_width() < 12.0f)
    {
        r.set_x(r.get_x() - (12.0f - r.get_width()) * 0.5f);
        r.set_width(12.0f);
    }
    if (r.get_height() < 12.0f)
    {
        r.set_y(r.get_y() - (12.0f - r.get_height()) * 0.5f);
        r.set_height(12.0f);
    }
    return r;
}

float SliderHandler::ValueForCurrentMousePosition()
{
    const Rect thumbRect = ThumbRect();
    const float extent = horiz ? thumbRect.get_width() : thumbRect.get_height();
    return (MousePosition() - extent * 0.5f) / ValuesPerPixel() + start - size * 0.5f;
}

// Compares with the thumb's near edge only, so a point on the thumb also counts as side 1.
int32_t SliderHandler::CurrentScrollTroughSide()
{
    const Vector2 mouse = Event::get_current()->get_mousePosition();
    const Rect thumbRect = ThumbRect();
    return (horiz ? mouse.x > thumbRect.get_x() : mouse.y > thumbRect.get_y()) ? 1 : -1;
}

float SliderHandler::PageUpMovementBound()
{
    const Rect thumbRect = ThumbRect();
    return horiz ? thumbRect.get_xMax() - position.get_x() : thumbRect.get_yMax() - position.get_y();
}

// A page is 90 percent of the span, so neighbouring pages overlap by a tenth: size 10 at value 40
// goes to 49 or 31. A reversed range flips the sign.
float SliderHandler::PageMovementValue()
{
    const float d = size * (start > end ? -1.0f : 1.0f) * 0.9f;
    return Clamp(MousePosition() > PageUpMovementBound() ? currentValue + d : currentValue - d);
}

bool SliderHandler::SupportsPageMovements()
{
    return size != 0.0f && GUI::get_usePageScrollbars();
}

Ref<SliderState> SliderHandler::State()
{
    return Oxbind::Cast<SliderState>(GUIUtility::GetStateObject(Oxbind::TypeOf<SliderState>(), id));
}

void SliderHandler::StartDraggingWithValue(float dragStartValue)
{
    Ref<SliderState> state = State();
    state->dragStartPos = MousePosition();
    state->dragStartValue = dragStartValue;
    state->isDragging = true;
}

// ---- GUI.Slider -----------------------------------------------------------------------------------

float GUI::Slider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider,
                  Ref<GUIStyle> thumb, bool horiz, int32_t id)
{
    GUIUtility::CheckOnGUI();
    return SliderHandler(position, value, size, start, end, slider, thumb, horiz, id).Handle();
}
} // namespace QuarnEngine

OXBIND_DEFINE_CLASS(QuarnEngine, SliderState)
void QuarnEngine::SliderState::Bind(ClassBuilder<SliderState>& c)
{
    c.Field("dragStartPos", &SliderState::dragStartPos);
    c.Field("dragStartValue", &SliderState::dragStartValue);
    c.Field("isDragging", &SliderState::isDragging);
}
