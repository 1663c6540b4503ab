/*
 * Keeps a skin's styles reachable both through fixed fields and through a dictionary by name, and
 * switches the skin that GUI code draws with. BuildStyleCache derives the dictionary from the
 * fields and the custom styles; OnEnable, Apply and set_font rebuild it, while FindStyle and
 * GetEnumerator build it if it is still null. GUI::set_skin stores the skin in s_Skin and passes
 * control to MakeCurrent, which updates the shared current skin and default font and then tells
 * the listeners. CallWindowDelegate puts another skin in place around a window's function and
 * brings the former one back. The Bind functions at the end describe these classes to the binding
 * layer.
 */
#include "Scripts/QuarnEngine/GUISkin.h"

#include <string>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace QuarnEngine
{
namespace
{
using StyleField = Ref<GUIStyle> GUISkin::*;
// Pairs a pointer to member with a name, so that one table serves whichever skin it is applied to.
struct BuiltinStyle
{
    StyleField field;
    const char* key;
};
// The built-in styles in the order the look-up is built, with their keys.
const BuiltinStyle kBuiltinStyles[] = {
    {&GUISkin::m_box, "box"},
    {&GUISkin::m_button, "button"},
    {&GUISkin::m_toggle, "toggle"},
    {&GUISkin::m_label, "label"},
    {&GUISkin::m_window, "window"},
    {&GUISkin::m_textField, "textfield"},
    {&GUISkin::m_textArea, "textarea"},
    {&GUISkin::m_horizontalSlider, "horizontalslider"},
    {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"},
    {&GUISkin::m_verticalSlider, "verticalslider"},
    {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"},
    {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
    {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
    {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
    {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
    {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
    {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"},
    {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
    {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"},
    {&GUISkin::m_ScrollView, "scrollview"},
};
} // namespace

// ---- GUISkin --------------------------------------------------------------------------------------

Ref<GUIStyle> GUISkin::ms_Error;
// Stays null until a listener is set, which is why MakeCurrent tests it before the call.
Ref<SkinChangedDelegate> GUISkin::m_SkinChanged;
// Set by MakeCurrent and read by set_font to tell whether its own skin is the one in use.
Ref<GUISkin> GUISkin::current;

// The built-in styles stay null here; BuildStyleCache creates those that loading has not supplied.
GUISkin::GUISkin()
{
    m_Settings = Oxbind::New<GUISettings>();
    // The array starts with one empty slot, which BuildStyleCache passes over.
    m_CustomStyles = Oxbind::Array<GUIStyle>::New(1);
}

// The look-up has to be built first, because the loop goes through its values. A built-in style
// whose key a custom style has taken is therefore not reached by the loop.
void GUISkin::OnEnable()
{
    Apply();
    for (auto pair : *styles)
        pair.Value->CreateObjectReferences();
}

void GUISkin::Apply()
{
    // A missing array is logged but does not stop the work, since BuildStyleCache can do without
    // it.
    if (m_CustomStyles == nullptr)
        Debug::Log(String::New("custom styles is null"));
    BuildStyleCache();
}

// The default font is shared by the whole GUI, so it changes at once only if this skin is current.
// Otherwise the font waits in m_Font until MakeCurrent hands it over.
void GUISkin::set_font(Ref<Font> value)
{
    m_Font = value;
    if (current.Get() == this)
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

// Made on first use and shared by all skins, so a change to this style shows wherever a name was
// not found. Its red look comes from BuildStyleCache, not from here.
Ref<GUIStyle> GUISkin::get_error()
{
    if (ms_Error == nullptr)
        ms_Error = Oxbind::New<GUIStyle>();
    return ms_Error;
}

// Can be repeated: styles already present are kept, and the dictionary is made anew, so names that
// are no longer in use drop out of it.
void GUISkin::BuildStyleCache()
{
    // Fills the gaps first, so the loop below can name and enter the styles without testing for
    // null.
    for (const BuiltinStyle& builtin : kBuiltinStyles)
        if (this->*builtin.field == nullptr)
            this->*builtin.field = Oxbind::New<GUIStyle>();
    // The comparer ignores case, so "Button" and "BUTTON" both find the entry "button".
    styles = Oxbind::New<System::Collections::Generic::Dictionary<String, GUIStyle>>(Oxbind::kOrdinalIgnoreCase);
    for (const BuiltinStyle& builtin : kBuiltinStyles)
    {
        // The style itself takes the key as its name, whatever it was called before. If one style
        // object sits in both m_button and m_toggle, it ends up named "toggle", the later of the
        // two in the table.
        Ref<String> key = String::New(builtin.key);
        styles->set_Item(key, this->*builtin.field);
        (this->*builtin.field)->set_name(key);
    }
    if (m_CustomStyles != nullptr)
        for (int32_t i = 0; i < m_CustomStyles->get_Length(); ++i)
        {
            // Custom styles are entered after the built-in ones and replace an entry of equal
            // name. One called "Button" is what GetStyle("button") then returns, while get_button
            // still gives m_button. Among custom styles of equal name the last one wins.
            Ref<GUIStyle> custom = (*m_CustomStyles)[i];
            if (custom != nullptr)
                styles->set_Item(custom->get_name(), custom);
        }
    // Gives the shared error style its look again at each rebuild: opaque red text and stretching
    // in height.
    Ref<GUIStyle> error = get_error();
    error->set_stretchHeight(true);
    error->get_normal()->set_textColor(Color(1, 0, 0, 1));
}

// Returns null for an unknown name and logs nothing about it, so a caller can probe for a style.
// GetStyle is the variant that warns and substitutes.
Ref<GUIStyle> GUISkin::FindStyle(Ref<String> styleName)
{
    // Uses the engine's own truth test for objects instead of comparing a pointer.
    if (!QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(this)))
    {
        Debug::LogError(String::New("GUISkin is NULL"));
        return nullptr;
    }
    // A skin can be asked for a style before OnEnable or Apply has run.
    if (styles == nullptr)
        BuildStyleCache();
    Ref<GUIStyle> found;
    // A miss leaves the result null.
    styles->TryGetValue(styleName, found);
    return found;
}

// Gives back a style in either case: a miss is logged and answered with the error style, so
// drawing can go on and the wrong name shows in red.
Ref<GUIStyle> GUISkin::GetStyle(Ref<String> styleName)
{
    Ref<GUIStyle> style = FindStyle(styleName);
    if (style != nullptr)
        return style;
    // A null name is written as empty text. The name of the skin and the type of the current event
    // help to find the call that asked.
    const std::string message = "Unable to find style '" + (styleName != nullptr ? styleName->ToUTF8() : std::string()) +
                                "' in skin '" + get_name()->ToUTF8() + "' " +
                                Oxbind::Box(Event::get_current()->get_type())->ToString()->ToUTF8();
    Debug::LogWarning(String::New(message.c_str()));
    return get_error();
}

// The current skin and the default font are set before the delegate runs, so listeners already see
// the new state. The font is passed on even when the skin has none.
void GUISkin::MakeCurrent()
{
    current = this;
    GUIStyle::SetDefaultFont(m_Font);
    if (m_SkinChanged != nullptr)
        m_SkinChanged->Invoke();
}

// Yields the styles without their names. A built-in style hidden by a custom one of equal name
// does not appear.
Ref<System::Collections::IEnumerator> GUISkin::GetEnumerator()
{
    if (styles == nullptr)
        BuildStyleCache();
    for (auto pair : *styles)
        co_yield pair.Value;
}

// ---- GUI ------------------------------------------------------------------------------------------

Ref<GUISkin> GUI::s_Skin;

Ref<GUISkin> GUI::get_skin()
{
    GUIUtility::CheckOnGUI();
    return s_Skin;
}

void GUI::set_skin(Ref<GUISkin> value)
{
    GUIUtility::CheckOnGUI();
    // Passing null is the way to return to the default skin.
    if (!QuarnEngine::Object::op_Implicit(Ref<QuarnEngine::Object>(value)))
        value = GUIUtility::GetDefaultSkin();
    s_Skin = value;
    // Runs even if the skin is the same as before, so listeners are called on each assignment.
    value->MakeCurrent();
}

void GUI::set_changed(bool value)
{
    ICalls::GUI_set_changed(value);
}

void GUI::CallWindowDelegate(Ref<WindowFunction> func, int32_t id, Ref<GUISkin> skin, int32_t forceRect, float width,
                             float height, Ref<GUIStyle> style)
{
    GUILayoutUtility::SelectIDList(id, true);
    // Kept so that the window's skin does not carry over to what is drawn after it.
    Ref<GUISkin> previous = get_skin();
    // Read once, before the function runs: the function may use up the event and change its type,
    // and BeginWindow and Layout must still come as a pair.
    const bool layout = Event::get_current()->get_type() == EventType::Layout;
    if (layout)
    {
        // Without a forced rectangle the options stay null. With one, a width of 200 and a height
        // of 100 become the options Width(200) and Height(100).
        Ref<Oxbind::Array<GUILayoutOption>> options;
        if (forceRect != 0)
            options = Oxbind::Array<GUILayoutOption>::New({GUILayout::Width(width), GUILayout::Height(height)});
        GUILayoutUtility::BeginWindow(id, style, options);
    }
    // A null skin selects the default one here, through set_skin.
    set_skin(skin);
    func->Invoke(id);
    // The sizes can be worked out only after the function has added its controls to the window's
    // group.
    if (layout)
        GUILayoutUtility::Layout();
    // Going through set_skin restores the default font and GUISkin::current too, not just s_Skin.
    // The skin listeners thus run twice for one window call.
    set_skin(previous);
}
} // namespace QuarnEngine

// ---- Records --------------------------------------------------------------------------------------

using namespace QuarnEngine;

// The members are public in C++ but bound as private serialized fields; bound code reads them
// through the properties, which have no setters.
OXBIND_DEFINE_CLASS(QuarnEngine, GUISettings)
void QuarnEngine::GUISettings::Bind(ClassBuilder<GUISettings>& c)
{
    c.Serializable();
    c.Field("m_DoubleClickSelectsWord", &GUISettings::m_DoubleClickSelectsWord, Access::Private).Attribute<SerializeField>();
    c.Field("m_TripleClickSelectsLine", &GUISettings::m_TripleClickSelectsLine, Access::Private).Attribute<SerializeField>();
    c.Field("m_CursorColor", &GUISettings::m_CursorColor, Access::Private).Attribute<SerializeField>();
    c.Field("m_CursorFlashSpeed", &GUISettings::m_CursorFlashSpeed, Access::Private).Attribute<SerializeField>();
    c.Field("m_SelectionColor", &GUISettings::m_SelectionColor, Access::Private).Attribute<SerializeField>();
    c.Property("doubleClickSelectsWord", &GUISettings::get_doubleClickSelectsWord);
    c.Property("tripleClickSelectsLine", &GUISettings::get_tripleClickSelectsLine);
    c.Property("cursorColor", &GUISettings::get_cursorColor);
    c.Property("cursorFlashSpeed", &GUISettings::get_cursorFlashSpeed);
    c.Property("selectionColor", &GUISettings::get_selectionColor);
}

OXBIND_DEFINE_CLASS(QuarnEngine, SkinChangedDelegate)
void QuarnEngine::SkinChangedDelegate::Bind(ClassBuilder<SkinChangedDelegate>& c)
{
    c.Sealed();
    // The type list has to agree with Invoke, which takes no argument and returns nothing.
    c.DelegateInvoke<void>();
    c.Method("BeginInvoke", &SkinChangedDelegate::BeginInvoke);
    c.Method("EndInvoke", &SkinChangedDelegate::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine::GUI, WindowFunction)
void QuarnEngine::GUI::WindowFunction::Bind(ClassBuilder<WindowFunction>& c)
{
    c.Sealed();
    // One int32_t argument, the window id, as in WindowFunction::Invoke.
    c.DelegateInvoke<void, int32_t>();
    c.Method("BeginInvoke", &WindowFunction::BeginInvoke);
    c.Method("EndInvoke", &WindowFunction::EndInvoke);
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUI)
void QuarnEngine::GUI::Bind(ClassBuilder<GUI>& c)
{
    c.StaticField("s_Skin", &GUI::s_Skin, Access::Private);
    c.Property("skin", &GUI::get_skin, &GUI::set_skin);
    c.StaticField("scrollStepSize", &GUI::scrollStepSize, Access::Private);
    c.StaticField("scrollControlID", &GUI::scrollControlID, Access::Private);
    c.StaticField("scrollTroughSide", &GUI::scrollTroughSide, Access::Private);
    // Bound as a plain method under its accessor name, since there is no getter to form a property
    // with.
    c.Method("set_changed", &GUI::set_changed).Attribute<WrapperlessIcall>();
    c.Method("set_backgroundColor", &GUI::set_backgroundColor);
    c.Method("set_contentColor", &GUI::set_contentColor);
    c.Property("usePageScrollbars", &GUI::get_usePageScrollbars).AccessorAttribute<WrapperlessIcall>();
    c.Property("nextScrollStepTime", &GUI::get_nextScrollStepTime, &GUI::set_nextScrollStepTime);
    c.Method("Label", &GUI::Label);
    c.Method("Box", &GUI::Box);
    // Button has two forms, so the signature is spelled out to pick the function meant; Window
    // below needs the same.
    c.Method("Button", Oxbind::Overload<bool(Rect, Ref<String>)>(&GUI::Button));
    c.Method("Button", Oxbind::Overload<bool(Rect, Ref<GUIContent>, Ref<GUIStyle>)>(&GUI::Button));
    c.Method("DoRepeatButton", &GUI::DoRepeatButton, Access::Internal);
    c.Method("Slider", &GUI::Slider);
    c.Method("HorizontalScrollbar", &GUI::HorizontalScrollbar);
    c.Method("VerticalScrollbar", &GUI::VerticalScrollbar);
    c.Method("Scroller", &GUI::Scroller, Access::Internal);
    c.Method("ScrollerRepeatButton", &GUI::ScrollerRepeatButton, Access::Internal);
    c.Method("InternalRepaintEditorWindow", &GUI::InternalRepaintEditorWindow, Access::Internal).Attribute<WrapperlessIcall>();
    c.StaticField("s_ScrollViewStates", &GUI::s_ScrollViewStates, Access::Private);
    c.Method("BeginScrollView", &GUI::BeginScrollView);
    c.Method("EndScrollView", &GUI::EndScrollView);
    c.Method("BeginGroup", &GUI::BeginGroup);
    c.Method("EndGroup", &GUI::EndGroup);
    c.Method("Window", Oxbind::Overload<Rect(int32_t, Rect, Ref<GUI::WindowFunction>, Ref<String>)>(&GUI::Window));
    c.Method("Window", Oxbind::Overload<Rect(int32_t, Rect, Ref<GUI::WindowFunction>, Ref<GUIContent>, Ref<GUIStyle>)>(
                           &GUI::Window));
    c.Method("DoWindow", &GUI::DoWindow, Access::Internal);
    c.Method("CallWindowDelegate", &GUI::CallWindowDelegate, Access::Internal);
    c.Method("INTERNAL_set_backgroundColor", &GUI::INTERNAL_set_backgroundColor, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_set_contentColor", &GUI::INTERNAL_set_contentColor, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DoLabel", &GUI::INTERNAL_CALL_DoLabel, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DoButton", &GUI::INTERNAL_CALL_DoButton, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("INTERNAL_CALL_DoWindow", &GUI::INTERNAL_CALL_DoWindow, Access::Private).Attribute<WrapperlessIcall>();
}

OXBIND_DEFINE_CLASS(QuarnEngine, GUISkin)
void QuarnEngine::GUISkin::Bind(ClassBuilder<GUISkin>& c)
{
    c.Serializable();
    c.Field("m_Font", &GUISkin::m_Font, Access::Private).Attribute<SerializeField>();
// The text of the bound name comes from the member itself: m_box becomes "m_box" with
// &GUISkin::m_box. Renaming a member in C++ therefore also renames the serialized field.
#define QUARN_GUISKIN_FIELD(Name) c.Field(#Name, &GUISkin::Name, Access::Private).Attribute<SerializeField>();
    QUARN_GUISKIN_FIELD(m_box)
    QUARN_GUISKIN_FIELD(m_button)
    QUARN_GUISKIN_FIELD(m_toggle)
    QUARN_GUISKIN_FIELD(m_label)
    QUARN_GUISKIN_FIELD(m_textField)
    QUARN_GUISKIN_FIELD(m_textArea)
    QUARN_GUISKIN_FIELD(m_window)
    QUARN_GUISKIN_FIELD(m_horizontalSlider)
    QUARN_GUISKIN_FIELD(m_horizontalSliderThumb)
    QUARN_GUISKIN_FIELD(m_verticalSlider)
    QUARN_GUISKIN_FIELD(m_verticalSliderThumb)
    QUARN_GUISKIN_FIELD(m_horizontalScrollbar)
    QUARN_GUISKIN_FIELD(m_horizontalScrollbarThumb)
    QUARN_GUISKIN_FIELD(m_horizontalScrollbarLeftButton)
    QUARN_GUISKIN_FIELD(m_horizontalScrollbarRightButton)
    QUARN_GUISKIN_FIELD(m_verticalScrollbar)
    QUARN_GUISKIN_FIELD(m_verticalScrollbarThumb)
    QUARN_GUISKIN_FIELD(m_verticalScrollbarUpButton)
    QUARN_GUISKIN_FIELD(m_verticalScrollbarDownButton)
    QUARN_GUISKIN_FIELD(m_ScrollView)
    QUARN_GUISKIN_FIELD(m_CustomStyles)
    QUARN_GUISKIN_FIELD(m_Settings)
#undef QUARN_GUISKIN_FIELD
    c.Field("styles", &GUISkin::styles, Access::Private).NotSerialized();
    // These belong to the class, not to one skin, and are shared by all instances.
    c.StaticField("ms_Error", &GUISkin::ms_Error, Access::Private);
    c.StaticField("m_SkinChanged", &GUISkin::m_SkinChanged, Access::Internal);
    c.StaticField("current", &GUISkin::current, Access::Internal);
    c.Method("OnEnable", &GUISkin::OnEnable, Access::Internal);
    c.Method("Apply", &GUISkin::Apply, Access::Internal);
    c.Property("font", &GUISkin::get_font, &GUISkin::set_font);
// Pastes the accessor names together: scrollView binds get_scrollView and set_scrollView, which
// the header maps to m_ScrollView.
#define QUARN_GUISKIN_PROPERTY(Name) c.Property(#Name, &GUISkin::get_##Name, &GUISkin::set_##Name);
    QUARN_GUISKIN_PROPERTY(box)
    QUARN_GUISKIN_PROPERTY(label)
    QUARN_GUISKIN_PROPERTY(textField)
    QUARN_GUISKIN_PROPERTY(textArea)
    QUARN_GUISKIN_PROPERTY(button)
    QUARN_GUISKIN_PROPERTY(toggle)
    QUARN_GUISKIN_PROPERTY(window)
    QUARN_GUISKIN_PROPERTY(horizontalSlider)
    QUARN_GUISKIN_PROPERTY(horizontalSliderThumb)
    QUARN_GUISKIN_PROPERTY(verticalSlider)
    QUARN_GUISKIN_PROPERTY(verticalSliderThumb)
    QUARN_GUISKIN_PROPERTY(horizontalScrollbar)
    QUARN_GUISKIN_PROPERTY(horizontalScrollbarThumb)
    QUARN_GUISKIN_PROPERTY(horizontalScrollbarLeftButton)
    QUARN_GUISKIN_PROPERTY(horizontalScrollbarRightButton)
    QUARN_GUISKIN_PROPERTY(verticalScrollbar)
    QUARN_GUISKIN_PROPERTY(verticalScrollbarThumb)
    QUARN_GUISKIN_PROPERTY(verticalScrollbarUpButton)
    QUARN_GUISKIN_PROPERTY(verticalScrollbarDownButton)
    QUARN_GUISKIN_PROPERTY(scrollView)
    QUARN_GUISKIN_PROPERTY(customStyles)
#undef QUARN_GUISKIN_PROPERTY
    c.Property("settings", &GUISkin::get_settings);
    // Has a getter alone, as the style is created on demand and shared.
    c.Property("error", &GUISkin::get_error, Access::Internal);
    c.Method("FindStyle", &GUISkin::FindStyle);
    c.Method("GetStyle", &GUISkin::GetStyle);
    c.Method("MakeCurrent", &GUISkin::MakeCurrent, Access::Internal);
    c.Method("GetEnumerator", &GUISkin::GetEnumerator);
}
