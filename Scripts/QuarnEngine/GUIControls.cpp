// QuarnEngine.GUI's controls: labels, buttons and windows go to the native controls; boxes, repeat
// buttons, scrollers and groups are composed here from control ids, the current event and the clip.
#include <time.h>

#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Mathf.h"

using System::DateTime;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace QuarnEngine
{
namespace
{
// The platform's string hash of an ASCII text: 31 * h + c with 32-bit wrap-around.
constexpr int32_t Hash(const char* text)
{
    // Unsigned, because the hash relies on wrap-around and signed overflow is undefined. "Box"
    // gives 66, then 66 * 31 + 111 = 2157, then 2157 * 31 + 120 = 66987.
    uint32_t h = 0;
    for (; *text != 0; ++text)
        h = 31u * h + static_cast<unsigned char>(*text);
    return static_cast<int32_t>(h);
}

// Time in 100-nanosecond ticks, the unit of DateTime: 2 s and 500 ns give 20000005. The monotonic
// clock does not jump when the wall clock is set, so a repeat delay is neither cut short nor
// stretched.
int64_t MonotonicTicks()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * System::TimeSpan::TicksPerSecond + now.tv_nsec / 100;
}

// Defined ahead of nextScrollStepTime, whose initializer already calls through this pointer by way
// of RepeatNow.
GUI::RepeatClock s_RepeatClock = &MonotonicTicks;

// The origin of the repeat date-times: a fixed day, far enough from both ends of the range.
constexpr int64_t kRepeatOriginTicks = DateTime::UnixEpochTicks;

// The wait after the first step of a held arrow, 2500000 ticks; the shorter interval below applies
// to the steps after it.
const int64_t kFirstRepeatDelay = 250 * System::TimeSpan::TicksPerMillisecond;
const int64_t kRepeatInterval = 30 * System::TimeSpan::TicksPerMillisecond;

// Reads the type anew on each call. Scroller depends on this: the answer changes within one pass
// once a control has used the event.
EventType CurrentType()
{
    return Event::get_current()->get_type();
}

// The style must be an object, not null, since its native pointer is read through the reference.
void* StylePtr(const Ref<GUIStyle>& style)
{
    return style->m_Ptr;
}
} // namespace

// Distance an arrow step moves the value, in the units of the scrollbar's own range, not in
// pixels.
float GUI::scrollStepSize = 10.0f;
// Id of the scroller whose arrow is repeating, 0 for none. It is shared by all scrollers, so a
// step on one ends the repeat state of another.
int32_t GUI::scrollControlID = 0;
// These hashes are the hints given to GetControlID, one per kind of control, so the kinds ask for
// ids with different hints.
const int32_t GUI::boxHash = Hash("Box");
const int32_t GUI::repeatButtonHash = Hash("repeatButton");
const int32_t GUI::sliderHash = Hash("Slider");
const int32_t GUI::beginGroupHash = Hash("BeginGroup");
const int32_t GUI::scrollviewHash = Hash("scrollView");
// Earliest time of the next step for the scroller in scrollControlID; it has no meaning for
// another scroller, which starts with a fresh delay.
DateTime GUI::nextScrollStepTime = GUI::RepeatNow();
int32_t GUI::scrollTroughSide = 0;

// Null restores the monotonic clock. A replacement has to count in 100-nanosecond ticks too,
// because its result is added to and compared with tick values.
void GUI::SetRepeatClock(RepeatClock clock)
{
    s_RepeatClock = clock != nullptr ? clock : &MonotonicTicks;
}

DateTime GUI::RepeatNow()
{
    return DateTime(kRepeatOriginTicks + s_RepeatClock(), System::DateTimeKind::Local);
}

void GUI::set_backgroundColor(Color value)
{
    INTERNAL_set_backgroundColor(value);
}

void GUI::set_contentColor(Color value)
{
    INTERNAL_set_contentColor(value);
}

void GUI::INTERNAL_set_backgroundColor(Color& value)
{
    ICalls::GUI_INTERNAL_set_backgroundColor(&value);
}

void GUI::INTERNAL_set_contentColor(Color& value)
{
    ICalls::GUI_INTERNAL_set_contentColor(&value);
}

bool GUI::get_usePageScrollbars()
{
    return ICalls::GUI_get_usePageScrollbars();
}

void GUI::InternalRepaintEditorWindow()
{
    ICalls::GUI_InternalRepaintEditorWindow();
}

// ---- Label, box, buttons --------------------------------------------------------------------------

void GUI::Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    // The position is this method's own copy, so the internal call can take its address without
    // reaching the caller's rect.
    void* const ptr = StylePtr(style);
    INTERNAL_CALL_DoLabel(position, content, ptr);
}

void GUI::INTERNAL_CALL_DoLabel(Rect& position, Ref<GUIContent> content, void* style)
{
    ICalls::GUI_INTERNAL_CALL_DoLabel(&position, content.Get(), reinterpret_cast<intptr_t>(style));
}

bool GUI::Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    void* const ptr = StylePtr(style);
    return INTERNAL_CALL_DoButton(position, content, ptr);
}

bool GUI::INTERNAL_CALL_DoButton(Rect& position, Ref<GUIContent> content, void* style)
{
    return ICalls::GUI_INTERNAL_CALL_DoButton(&position, content.Get(), reinterpret_cast<intptr_t>(style));
}

// Reads s_Skin directly, where the Window overloads go through get_skin(), so a skin has to be set
// by then.
bool GUI::Button(Rect position, Ref<String> text)
{
    return Button(position, GUIContent::Temp(text), s_Skin->get_button());
}

void GUI::Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    // The id is requested on every event, not just on Repaint: ids depend on the sequence of
    // requests, and skipping one would shift those of the controls that follow.
    const int32_t id = GUIUtility::GetControlID(boxHash, FocusType::Passive);
    if (CurrentType() == EventType::Repaint)
        style->Draw(position, content, id);
}

// Reports true on each Repaint while the button is hot and the pointer is over it, and once more
// on a release over it. The press itself returns false, so the first true of a held button comes
// with the next Repaint.
bool GUI::DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(repeatButtonHash, focusType, position);
    Ref<Event> current = Event::get_current();
    switch (current->GetTypeForControl(id))
    {
    case EventType::MouseDown:
        if (position.Contains(current->get_mousePosition()))
        {
            // Becoming the hot control ties the later release to this button, even if the pointer
            // has left it by then.
            GUIUtility::set_hotControl(id);
            current->Use();
        }
        return false;
    case EventType::MouseUp:
        // A release that belongs to another control is left unused for that control to handle.
        if (GUIUtility::get_hotControl() != id)
            return false;
        GUIUtility::set_hotControl(0);
        current->Use();
        return position.Contains(current->get_mousePosition());
    case EventType::Repaint:
        style->Draw(position, content, id);
        return id == GUIUtility::get_hotControl() && position.Contains(current->get_mousePosition());
    default:
        return false;
    }
}

// ---- Scrollbars -----------------------------------------------------------------------------------

namespace
{
// The current skin's style named after a scrollbar's style with a suffix.
Ref<GUIStyle> PartStyle(const Ref<String>& name, const char* suffix)
{
    return GUI::s_Skin->GetStyle(String::Concat(name, String::New(suffix)));
}
} // namespace

// The part styles come from the skin by name: a bar style named "bar" needs "barthumb",
// "barleftbutton" and "barrightbutton".
float GUI::HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                               Ref<GUIStyle> style)
{
    Ref<String> name = style->get_name();
    return Scroller(position, value, size, leftValue, rightValue, style, PartStyle(name, "thumb"),
                    PartStyle(name, "leftbutton"), PartStyle(name, "rightbutton"), true);
}

float GUI::VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                             Ref<GUIStyle> style)
{
    Ref<String> name = style->get_name();
    return Scroller(position, value, size, topValue, bottomValue, style, PartStyle(name, "thumb"),
                    PartStyle(name, "upbutton"), PartStyle(name, "downbutton"), false);
}

// Lays out an arrow at each end with the slider between them, lets the slider change the value
// first, applies arrow steps to that result and clamps last. The left and right names also stand
// for top and bottom when horiz is false.
float GUI::Scroller(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> slider,
                    Ref<GUIStyle> thumb, Ref<GUIStyle> leftButton, Ref<GUIStyle> rightButton, bool horiz)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(sliderHash, FocusType::Passive, position);
    Rect sliderRect, firstRect, secondRect;
    if (horiz)
    {
        // The arrows take their fixed widths off the bar. At x 0 and width 200 with two arrows of
        // 15, the slider covers 15 to 185 and the second arrow starts at 185.
        const float left = leftButton->get_fixedWidth();
        const float right = rightButton->get_fixedWidth();
        sliderRect = Rect(position.get_x() + left, position.get_y(), position.get_width() - left - right,
                          position.get_height());
        firstRect = Rect(position.get_x(), position.get_y(), left, position.get_height());
        secondRect = Rect(position.get_xMax() - right, position.get_y(), right, position.get_height());
    }
    else
    {
        const float top = leftButton->get_fixedHeight();
        const float bottom = rightButton->get_fixedHeight();
        sliderRect = Rect(position.get_x(), position.get_y() + top, position.get_width(),
                          position.get_height() - top - bottom);
        firstRect = Rect(position.get_x(), position.get_y(), position.get_width(), top);
        secondRect = Rect(position.get_x(), position.get_yMax() - bottom, position.get_width(), bottom);
    }
    // The slider works under the scroller's own id, while each arrow requests another id inside
    // DoRepeatButton.
    value = Slider(sliderRect, value, size, leftValue, rightValue, slider, thumb, horiz, id);
    // Has to be read before the arrows run, since an arrow that takes the release turns the event
    // into Used.
    const bool wasMouseUp = CurrentType() == EventType::MouseUp;
    // Keeps the first arrow moving towards leftValue in a reversed range: from 100 to 0 the sign
    // is -1, so that arrow adds 10.
    const float sign = leftValue < rightValue ? 1.0f : -1.0f;
    if (ScrollerRepeatButton(id, firstRect, leftButton))
        value -= scrollStepSize * sign;
    if (ScrollerRepeatButton(id, secondRect, rightButton))
        value += scrollStepSize * sign;
    // An arrow took the release, inside its rect or not, so the repeat ends. The next press then
    // steps at once and waits the long delay again.
    if (wasMouseUp && CurrentType() == EventType::Used)
        scrollControlID = 0;
    // The value marks the start of the visible part, so its upper limit is reduced by size: a
    // range of 0 to 100 with size 20 allows 0 to 80, in either direction.
    return leftValue < rightValue ? Mathf::Clamp(value, leftValue, rightValue - size)
                                  : Mathf::Clamp(value, rightValue, leftValue - size);
}

// ---- Arrow repeats ------------------------------------------------------------------------------

bool GUI::ScrollerRepeatButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style)
{
    if (!DoRepeatButton(rect, GUIContent::none, style, FocusType::Passive))
        return false;
    // The previous owner is saved before this scroller takes over, as it decides between a first
    // step and a repeat.
    const int32_t old = scrollControlID;
    scrollControlID = scrollerID;
    bool result;
    if (old == scrollerID)
    {
        // The next time counts from now and not from the missed due time, so a slow frame yields a
        // single step and no burst to catch up.
        const DateTime now = RepeatNow();
        result = now.get_Ticks() >= nextScrollStepTime.get_Ticks();
        if (result)
            nextScrollStepTime = now.AddTicks(kRepeatInterval);
    }
    else
    {
        nextScrollStepTime = RepeatNow().AddTicks(kFirstRepeatDelay);
        result = true;
    }
    // A held arrow is noticed just on Repaint, so the repeat needs further repaints, also when
    // this pass was too early for a step.
    if (CurrentType() == EventType::Repaint)
        InternalRepaintEditorWindow();
    return result;
}

// ---- Groups and windows ---------------------------------------------------------------------------

void GUI::BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style)
{
    GUIUtility::CheckOnGUI();
    const int32_t id = GUIUtility::GetControlID(beginGroupHash, FocusType::Passive);
    // A group with neither content nor style is a plain clip: it draws nothing and does not claim
    // the mouse.
    if (content != GUIContent::none || style != GUIStyle::get_none())
    {
        if (CurrentType() == EventType::Repaint)
            style->Draw(position, content, id);
        else if (position.Contains(Event::get_current()->get_mousePosition()))
            GUIUtility::set_mouseUsed(true);
    }
    // Pushed last, so the background above is drawn and the pointer tested in the enclosing clip's
    // coordinates.
    GUIClip::Push(position, Vector2(0, 0), Vector2(0, 0), false);
}

// Must match one BeginGroup; without it the controls that follow stay inside the group's clip.
void GUI::EndGroup()
{
    GUIClip::Pop();
}

Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<String> text)
{
    return DoWindow(id, clientRect, func, GUIContent::Temp(text), get_skin()->get_window(), get_skin(), true);
}

Rect GUI::Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title, Ref<GUIStyle> style)
{
    return DoWindow(id, clientRect, func, title, style, get_skin(), true);
}

Rect GUI::DoWindow(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title, Ref<GUIStyle> style,
                   Ref<GUISkin> skin, bool forceRectOnLayout)
{
    return INTERNAL_CALL_DoWindow(id, clientRect, func, title, style, skin, forceRectOnLayout);
}

Rect GUI::INTERNAL_CALL_DoWindow(int32_t id, Rect& clientRect, Ref<WindowFunction> func, Ref<GUIContent> title, Ref<GUIStyle> style,
                                 Ref<GUISkin> skin, bool forceRectOnLayout)
{
    // The rect passed by address is DoWindow's copy, so a moved window reaches the caller through
    // the return value alone.
    return ICalls::GUI_INTERNAL_CALL_DoWindow(id, &clientRect, func.Get(), title.Get(), style.Get(), skin.Get(),
                                              forceRectOnLayout);
}
} // namespace QuarnEngine
