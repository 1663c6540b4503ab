// QuarnEngine.GUISkin and GUISettings: a scriptable object bundling the styles of the standard
// controls, custom styles, a font and the text-editing settings; looked up by name ignoring case,
// with a red error style for names it lacks. GUI: the current skin of the pass, which every OnGUI
// pass resets to the default, the script-side controls, groups and windows, and the windows' call back.
#pragma once

#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/Dictionary.h"
#include "Scripts/QuarnEngine/QuarnEngineInternal/GenericStack.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/ScriptableObject.h"

namespace QuarnEngine
{
using Oxbind::Ref;
// Declared with its underlying type, so DoRepeatButton can take it by value without the full
// definition.
enum class FocusType : int32_t;

// Holds plain values and offers getters for them; the defaults here stay in force unless loading
// replaces the serialized fields.
class GUISettings : public System::Object
{
    OXBIND_CLASS(GUISettings, System::Object)
public:
    // Colours are red, green, blue and alpha from 0 to 1: an opaque white cursor and an opaque
    // light blue selection.
    GUISettings() : m_CursorColor(1, 1, 1, 1), m_SelectionColor(0.5f, 0.5f, 1, 1) {}

    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor;
    float m_CursorFlashSpeed = -1;
    Color m_SelectionColor;

    bool get_doubleClickSelectsWord() { return m_DoubleClickSelectsWord; }
    bool get_tripleClickSelectsLine() { return m_TripleClickSelectsLine; }
    Color get_cursorColor() { return m_CursorColor; }
    float get_cursorFlashSpeed() { return m_CursorFlashSpeed; }
    Color get_selectionColor() { return m_SelectionColor; }
};

// delegate void SkinChangedDelegate();
class SkinChangedDelegate final : public System::MulticastDelegate
{
    OXBIND_CLASS(SkinChangedDelegate, System::MulticastDelegate)
public:
    void Invoke() { InvokeTyped<void>(); }
    // Starts the call without waiting; the result it returns is what EndInvoke takes to finish
    // that same call.
    Ref<System::IAsyncResult> BeginInvoke(Ref<System::AsyncCallback> callback, Ref<System::Object> object)
    {
        return Oxbind::BeginInvoke(this, callback, object);
    }
    void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
};

// The fields are the source and the dictionary is derived from them. Code that changes which
// styles a skin holds must keep in mind that the two are brought together in BuildStyleCache.
class GUISkin : public ScriptableObject
{
    OXBIND_CLASS(GUISkin, ScriptableObject)
public:
    GUISkin();

    // May be null. It becomes the default font when the skin is made current, or at once if it is
    // set on the current skin.
    Ref<Font> m_Font;
    // A style may be null until BuildStyleCache has run, which creates an empty one in its place.
    // A new built-in style needs a field here, a row in the key table and its lines in Bind.
    Ref<GUIStyle> m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window, m_horizontalSlider,
        m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb, m_horizontalScrollbar, m_horizontalScrollbarThumb,
        m_horizontalScrollbarLeftButton, m_horizontalScrollbarRightButton, m_verticalScrollbar, m_verticalScrollbarThumb,
        m_verticalScrollbarUpButton, m_verticalScrollbarDownButton, m_ScrollView;
    // Both a null array and null entries are allowed; the look-up passes over them.
    Ref<Oxbind::Array<GUIStyle>> m_CustomStyles;
    Ref<GUISettings> m_Settings;
    // From name to style, ignoring case. It is not serialized and stays null until the first
    // build, so code that reads it directly must build it first.
    Ref<System::Collections::Generic::Dictionary<System::String, GUIStyle>> styles;

    // One style for all skins, null until get_error creates it.
    static Ref<GUIStyle> ms_Error;
    static Ref<SkinChangedDelegate> m_SkinChanged;
    // The skin last made current. GUI::set_skin keeps it in step with GUI::s_Skin.
    static Ref<GUISkin> current;

    // Needs no earlier call: it builds the look-up itself before it visits the styles.
    void OnEnable();
    void Apply();
    Ref<Font> get_font() { return m_Font; }
    void set_font(Ref<Font> value);
// Makes a getter and a setter that touch the field alone. The look-up by name follows at the next
// Apply or BuildStyleCache.
#define QUARN_GUISKIN_STYLE(Property, Field)                     \
    Ref<GUIStyle> get_##Property() { return Field; }             \
    void set_##Property(Ref<GUIStyle> value) { Field = value; }
    // Gives get_box and set_box over m_box.
    QUARN_GUISKIN_STYLE(box, m_box)
    QUARN_GUISKIN_STYLE(label, m_label)
    QUARN_GUISKIN_STYLE(textField, m_textField)
    QUARN_GUISKIN_STYLE(textArea, m_textArea)
    QUARN_GUISKIN_STYLE(button, m_button)
    QUARN_GUISKIN_STYLE(toggle, m_toggle)
    QUARN_GUISKIN_STYLE(window, m_window)
    QUARN_GUISKIN_STYLE(horizontalSlider, m_horizontalSlider)
    QUARN_GUISKIN_STYLE(horizontalSliderThumb, m_horizontalSliderThumb)
    QUARN_GUISKIN_STYLE(verticalSlider, m_verticalSlider)
    QUARN_GUISKIN_STYLE(verticalSliderThumb, m_verticalSliderThumb)
    QUARN_GUISKIN_STYLE(horizontalScrollbar, m_horizontalScrollbar)
    QUARN_GUISKIN_STYLE(horizontalScrollbarThumb, m_horizontalScrollbarThumb)
    QUARN_GUISKIN_STYLE(horizontalScrollbarLeftButton, m_horizontalScrollbarLeftButton)
    QUARN_GUISKIN_STYLE(horizontalScrollbarRightButton, m_horizontalScrollbarRightButton)
    QUARN_GUISKIN_STYLE(verticalScrollbar, m_verticalScrollbar)
    QUARN_GUISKIN_STYLE(verticalScrollbarThumb, m_verticalScrollbarThumb)
    QUARN_GUISKIN_STYLE(verticalScrollbarUpButton, m_verticalScrollbarUpButton)
    QUARN_GUISKIN_STYLE(verticalScrollbarDownButton, m_verticalScrollbarDownButton)
    QUARN_GUISKIN_STYLE(scrollView, m_ScrollView)
#undef QUARN_GUISKIN_STYLE
    Ref<Oxbind::Array<GUIStyle>> get_customStyles() { return m_CustomStyles; }
    // Stores the array itself, not a copy, and like the style setters leaves the look-up as it is.
    void set_customStyles(Ref<Oxbind::Array<GUIStyle>> value) { m_CustomStyles = value; }
    Ref<GUISettings> get_settings() { return m_Settings; }
    static Ref<GUIStyle> get_error();

    void BuildStyleCache();
    // Null means not found, so the result has to be tested before use; GetStyle spares the caller
    // that test.
    Ref<GUIStyle> FindStyle(Ref<System::String> styleName);
    Ref<GUIStyle> GetStyle(Ref<System::String> styleName);
    void MakeCurrent();
    Ref<System::Collections::IEnumerator> GetEnumerator();
};

// The state of one scroll view, kept per control id.
class ScrollViewState : public System::Object
{
    OXBIND_CLASS(ScrollViewState, System::Object)
public:
    ScrollViewState() = default;
    // The whole view with its scrollbars, in the coordinates around it. The wheel counts if the
    // mouse is inside this rectangle.
    Rect position;
    // Starts at the corner of viewRect with the size of position, before room for scrollbars is
    // taken into account. Its size sets how far the wheel can scroll.
    Rect visibleRect;
    // The content's rectangle. Its corner need not be 0, because the clip offset subtracts it.
    Rect viewRect;
    // The position the view was last begun with, or the new one after a wheel move.
    Vector2 scrollPosition;
    // True between a wheel move in EndScrollView and the next BeginScrollView of the same view,
    // which takes the position over and clears it.
    bool apply = false;
};

// All of its functions and data are static, so nested calls share one state. Whatever changes that
// state for a while, such as a window's skin or a clip group, has to put it back.
class GUI : public System::Object
{
    OXBIND_CLASS(GUI, System::Object)
public:
    // delegate void WindowFunction(int id);
    class WindowFunction final : public System::MulticastDelegate
    {
        OXBIND_CLASS(WindowFunction, System::MulticastDelegate)
    public:
        // Runs the function in the caller's thread and returns when it is done.
        void Invoke(int32_t id) { InvokeTyped<void>(id); }
        Ref<System::IAsyncResult> BeginInvoke(int32_t id, Ref<System::AsyncCallback> callback, Ref<System::Object> object)
        {
            // The id goes last, as the delegate's own arguments follow the callback and the
            // object.
            return Oxbind::BeginInvoke(this, callback, object, id);
        }
        void EndInvoke(Ref<System::IAsyncResult> result) { Oxbind::EndInvoke<void>(this, result); }
    };

    static float scrollStepSize;
    static int32_t scrollControlID;
    // Read and written through get_skin and set_skin, which also check that a GUI pass is running.
    static Ref<GUISkin> s_Skin;
    // These hashes are the hints given to GetControlID, telling the kinds of control apart when
    // ids are handed out.
    static const int32_t boxHash;
    static const int32_t repeatButtonHash;
    static const int32_t sliderHash;
    static const int32_t beginGroupHash;
    static const int32_t scrollviewHash;
    // Created by the first BeginScrollView. Its depth equals the number of views begun and not yet
    // ended.
    static Ref<QuarnEngineInternal::GenericStack> s_ScrollViewStates;
    // A point on the repeat clock, so it is to be compared with RepeatNow and not with the time of
    // day.
    static System::DateTime nextScrollStepTime;
    static int32_t scrollTroughSide;

    // The repeat clock of arrows and troughs: monotonic ticks (100 ns), replaceable by tests. The
    // repeat times are date-times counted from a fixed origin on this clock, so a change of the wall
    // clock never stalls or races a held arrow.
    using RepeatClock = int64_t (*)();
    // Takes a plain function pointer, so a test clock cannot capture variables and has to keep its
    // time in static data.
    static void SetRepeatClock(RepeatClock clock);
    // One tick is 100 ns, so a delay of 250 ms is 2,500,000 ticks.
    static System::DateTime RepeatNow();

    static Ref<GUISkin> get_skin();
    // Null or a destroyed skin selects the default skin.
    static void set_skin(Ref<GUISkin> value);
    static void set_changed(bool value);
    static void set_backgroundColor(Color value);
    static void set_contentColor(Color value);
    static bool get_usePageScrollbars();
    static System::DateTime get_nextScrollStepTime() { return nextScrollStepTime; }
    static void set_nextScrollStepTime(System::DateTime value) { nextScrollStepTime = value; }
    static int32_t get_scrollTroughSide() { return scrollTroughSide; }
    static void set_scrollTroughSide(int32_t value) { scrollTroughSide = value; }

    static void Label(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void Box(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static bool Button(Rect position, Ref<System::String> text);
    static bool Button(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static bool DoRepeatButton(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style, FocusType focusType);
    static float Slider(Rect position, float value, float size, float start, float end, Ref<GUIStyle> slider,
                        Ref<GUIStyle> thumb, bool horiz, int32_t id);
    // BeginScrollView passes the scroll position as the value, the clip's width as the size, and 0
    // and the content's width as the two ends; the vertical bar works likewise with heights.
    static float HorizontalScrollbar(Rect position, float value, float size, float leftValue, float rightValue,
                                     Ref<GUIStyle> style);
    static float VerticalScrollbar(Rect position, float value, float size, float topValue, float bottomValue,
                                   Ref<GUIStyle> style);
    static float Scroller(Rect position, float value, float size, float leftValue, float rightValue, Ref<GUIStyle> slider,
                          Ref<GUIStyle> thumb, Ref<GUIStyle> leftButton, Ref<GUIStyle> rightButton, bool horiz);
    static bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, Ref<GUIStyle> style);
    static void InternalRepaintEditorWindow();
    // The caller keeps the returned position and passes it in again next time, otherwise the view
    // does not stay scrolled. An EndScrollView has to follow, since a clip and a state have been
    // pushed.
    static Vector2 BeginScrollView(Rect position, Vector2 scrollPosition, Rect viewRect, bool alwaysShowHorizontal,
                                   bool alwaysShowVertical, Ref<GUIStyle> horizontalScrollbar,
                                   Ref<GUIStyle> verticalScrollbar, Ref<GUIStyle> background);
    // With false the wheel event is left unused for other controls; the clip and the state are
    // taken off in both cases.
    static void EndScrollView(bool handleScrollWheel);
    static void BeginGroup(Rect position, Ref<GUIContent> content, Ref<GUIStyle> style);
    static void EndGroup();
    static Rect Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<System::String> text);
    static Rect Window(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title, Ref<GUIStyle> style);
    // The skin given here is an object of its own, not read from s_Skin, so a window can differ
    // from the skin of the code around it.
    static Rect DoWindow(int32_t id, Rect clientRect, Ref<WindowFunction> func, Ref<GUIContent> title, Ref<GUIStyle> style,
                         Ref<GUISkin> skin, bool forceRectOnLayout);
    // The native window code's call for one window: its layout group and skin around the function.
    static void CallWindowDelegate(Ref<WindowFunction> func, int32_t id, Ref<GUISkin> skin, int32_t forceRect, float width,
                                   float height, Ref<GUIStyle> style);

private:
    // The internal calls, structures by reference and styles by their native record.
    static void INTERNAL_set_backgroundColor(Color& value);
    static void INTERNAL_set_contentColor(Color& value);
    static void INTERNAL_CALL_DoLabel(Rect& position, Ref<GUIContent> content, void* style);
    static bool INTERNAL_CALL_DoButton(Rect& position, Ref<GUIContent> content, void* style);
    // Takes the function, style and skin as objects, the same three that CallWindowDelegate
    // receives when the window is run.
    static Rect INTERNAL_CALL_DoWindow(int32_t id, Rect& clientRect, Ref<WindowFunction> func, Ref<GUIContent> title,
                                       Ref<GUIStyle> style, Ref<GUISkin> skin, bool forceRectOnLayout);
};
} // namespace QuarnEngine
