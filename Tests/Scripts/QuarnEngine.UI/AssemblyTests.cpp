// What the engine finds by name in "QuarnEngine.UI.dll" once the script manager opened it.
#include <type_traits>

#include "Scripts/QuarnEngine.UI/EventSystems/EventTrigger.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine.UI/UI/CoroutineTween/ColorTween.h"
#include "Scripts/QuarnEngine.UI/UI/InputField.h"
#include "Scripts/QuarnEngine.UI/UI/Navigation.h"
#include "Scripts/QuarnEngine.UI/UI/ScrollRect.h"
#include "Scripts/QuarnEngine.UI/UI/Scrollbar.h"
#include "Scripts/QuarnEngine.UI/UI/Slider.h"
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using UIAssemblyTest = UIScriptTest;

// Looks up each listed type by namespace and name, as the engine does. A nested type is listed
// with its outer class as the last part of the namespace: Mode inside Navigation is found under
// "QuarnEngine.UI.Navigation". A generic type carries its parameter count after a backtick, as in
// "IndexedSet`1".
TEST_F(UIAssemblyTest, ClassesAreFoundByTheirNames)
{
    const struct
    {
        const char* nameSpace;
        const char* name;
    } classes[] = {
        {"QuarnEngine.EventSystems", "UIBehaviour"},     {"QuarnEngine.EventSystems", "MoveDirection"},
        {"QuarnEngine.EventSystems", "EventHandle"},     {"QuarnEngine.UI", "CanvasUpdate"},
        {"QuarnEngine.UI", "ICanvasElement"},            {"QuarnEngine.UI", "CanvasUpdateRegistry"},
        {"QuarnEngine.UI.Collections", "IndexedSet`1"}, {"QuarnEngine.UI", "ObjectPool`1"},
        {"QuarnEngine.UI", "CanvasListPool"},            {"QuarnEngine.UI", "ComponentListPool"},
        {"QuarnEngine.UI.CoroutineTween", "ITweenValue"}, {"QuarnEngine.UI.CoroutineTween", "ColorTween"},
        {"QuarnEngine.UI.CoroutineTween", "TweenRunner`1"}, {"QuarnEngine.UI.CoroutineTween.ColorTween", "ColorTweenMode"},
        {"QuarnEngine.UI.CoroutineTween.ColorTween", "ColorTweenCallback"},
        {"QuarnEngine.UI", "ILayoutElement"},            {"QuarnEngine.UI", "ILayoutController"},
        {"QuarnEngine.UI", "ILayoutGroup"},              {"QuarnEngine.UI", "ILayoutSelfController"},
        {"QuarnEngine.UI", "ILayoutIgnorer"},            {"QuarnEngine.UI", "LayoutRebuilder"},
        {"QuarnEngine.UI", "LayoutUtility"},             {"QuarnEngine.UI", "LayoutElement"},
        {"QuarnEngine.UI", "Misc"},                      {"QuarnEngine.EventSystems", "BaseEventData"},
        {"QuarnEngine.EventSystems", "AxisEventData"},   {"QuarnEngine.EventSystems", "PointerEventData"},
        {"QuarnEngine.EventSystems", "RaycastResult"},   {"QuarnEngine.EventSystems.PointerEventData", "InputButton"},
        {"QuarnEngine.EventSystems.PointerEventData", "FramePressState"},
        {"QuarnEngine.EventSystems", "IEventSystemHandler"}, {"QuarnEngine.EventSystems", "ICancelHandler"},
        {"QuarnEngine.EventSystems", "ExecuteEvents"},   {"QuarnEngine.EventSystems.ExecuteEvents", "EventFunction`1"},
        {"QuarnEngine.EventSystems", "EventSystem"},     {"QuarnEngine.EventSystems", "RaycasterManager"},
        {"QuarnEngine.EventSystems", "BaseRaycaster"},   {"QuarnEngine.EventSystems", "BaseInputModule"},
        {"QuarnEngine.EventSystems", "PointerInputModule"}, {"QuarnEngine.EventSystems.PointerInputModule", "MouseState"},
        {"QuarnEngine.EventSystems", "StandaloneInputModule"}, {"QuarnEngine.EventSystems", "TouchInputModule"},
        {"QuarnEngine.UI", "GraphicRaycaster"},          {"QuarnEngine.UI.GraphicRaycaster", "BlockingObjects"},
        {"QuarnEngine.UI", "ColorBlock"},                {"QuarnEngine.UI", "AnimationTriggers"},
        {"QuarnEngine.UI", "Navigation"},                {"QuarnEngine.UI.Navigation", "Mode"},
        {"QuarnEngine.UI", "Selectable"},
    };
    // EXPECT rather than ASSERT, so one run reports every missing name, and the message gives the
    // full name because the loop hides which row failed.
    for (const auto& c : classes)
        EXPECT_NE(nullptr, oxbind_class_from_name(UIImage(), c.nameSpace, c.name)) << c.nameSpace << "." << c.name;
    // Members the engine and other assemblies call by name (binding the records checks the
    // interface implementations).
    EXPECT_NE(nullptr, oxbind_class_get_method_from_name(oxbind_class_from_name(UIImage(), "QuarnEngine.UI", "LayoutRebuilder"),
                                                         "MarkLayoutForRebuild", 1));
    // The last argument is the parameter count, which is part of the lookup: a TweenValue taking
    // no argument or two would not be found.
    EXPECT_NE(nullptr, oxbind_class_get_method_from_name(oxbind_class_from_name(UIImage(), "QuarnEngine.UI.CoroutineTween", "ColorTween"),
                                                         "TweenValue", 1));
}

// Every UI component derives from it; the engine sends its messages by name.
TEST_F(UIAssemblyTest, UIBehaviourIsAnAbstractScriptComponent)
{
    // Later checks all work on this one record, so a failed lookup ends the test at the ASSERT
    // below instead of passing null on.
    TypeInfo* behaviour = oxbind_class_from_name(UIImage(), "QuarnEngine.EventSystems", "UIBehaviour");
    ASSERT_NE(nullptr, behaviour);
    EXPECT_TRUE(oxbind_class_is_abstract(behaviour));
    // Compares the type records by address, so UIBehaviour must derive directly from
    // MonoBehaviour; a class put in between would fail here.
    EXPECT_EQ(QuarnEngine::MonoBehaviour::StaticClass(), oxbind_class_get_parent(behaviour));
    // The messages are looked up with no parameters. IsActive and IsDestroyed are in the list too,
    // although they are queries and not notifications, because they must be found by name in the
    // same way.
    for (const char* message : {"Awake", "OnEnable", "Start", "OnDisable", "OnDestroy", "IsActive", "OnRectTransformDimensionsChange",
                                "OnBeforeTransformParentChanged", "OnTransformParentChanged", "OnDidApplyAnimationProperties",
                                "OnCanvasGroupChanged", "IsDestroyed"})
        EXPECT_NE(nullptr, oxbind_class_get_method_from_name(behaviour, message, 0)) << message;
}

// The navigation mode is a flags enumeration: a combination reads as its members' names, as a
// script printing it sees it.
TEST_F(UIAssemblyTest, NavigationModesReadAsTheirMembersNames)
{
    using Mode = QuarnEngine::UI::Navigation::Mode;
    // The attribute is taken from the core library's image by name, since it is not part of the UI
    // assembly.
    TypeInfo* flags = oxbind_class_from_name(oxbind_get_corlib(), "System", "FlagsAttribute");
    ASSERT_NE(nullptr, flags);
    // Checked apart from the texts below, because the attribute is what makes an enumeration print
    // combinations as names instead of a bare number.
    EXPECT_TRUE(oxbind_class_has_attribute(oxbind_class_from_name(UIImage(), "QuarnEngine.UI.Navigation", "Mode"), flags));
    const struct
    {
        // Not a Mode but a plain integer, so the table can also hold combinations and values that
        // have no member of their own.
        int32_t value;
        // The expected texts follow from Horizontal 1, Vertical 2, Automatic 3 and Explicit 4. 5
        // is 4 + 1, so "Horizontal, Explicit"; 7 is 4 + 3, and the 3 reads as Automatic, not as
        // "Horizontal, Vertical". 0 has its own name, None. 8 matches no member, so the number
        // itself is printed.
        const char* text;
    } cases[] = {
        {5, "Horizontal, Explicit"}, {7, "Automatic, Explicit"}, {6, "Vertical, Explicit"},
        {3, "Automatic"},            {0, "None"},                {8, "8"},
    };
    for (const auto& c : cases)
    {
        // Boxing gives the value its enumeration type, which ToString needs to find the member
        // names; a boxed int32_t would print only digits.
        EXPECT_EQ(c.text, Oxbind::Box(Mode(c.value))->ToString()->ToUTF8()) << c.value;
        // The same value through a format string, the other way a script commonly prints it; both
        // must give the same text.
        EXPECT_EQ(c.text, System::String::Format("{0}", Oxbind::Box(Mode(c.value)))->ToUTF8()) << c.value;
    }
}

// The controls' event classes are plain nested classes over the persistent events: game code may
// derive its own from them. The validation delegate stays sealed, as every delegate is.
TEST_F(UIAssemblyTest, TheEventClassesAreNotSealed)
{
    using namespace QuarnEngine::UI;
    using QuarnEngine::EventSystems::EventTrigger;
    // Bits of a class's flags word in the type record. The test looks at these two and masks out
    // the rest, so other flags may change freely.
    constexpr uint32_t kAbstract = 0x80;
    constexpr uint32_t kSealed = 0x100;
    const struct
    {
        const char* nameSpace;
        const char* name;
        // Worked out by the compiler from the C++ class, while sealedRecord is the expectation
        // written by hand for the runtime's record.
        bool finalInCpp;
        bool sealedRecord;
    } classes[] = {
        {"QuarnEngine.UI.Button", "ButtonClickedEvent", std::is_final_v<Button::ButtonClickedEvent>, false},
        {"QuarnEngine.UI.Toggle", "ToggleEvent", std::is_final_v<Toggle::ToggleEvent>, false},
        {"QuarnEngine.UI.Slider", "SliderEvent", std::is_final_v<Slider::SliderEvent>, false},
        {"QuarnEngine.UI.Scrollbar", "ScrollEvent", std::is_final_v<Scrollbar::ScrollEvent>, false},
        {"QuarnEngine.UI.ScrollRect", "ScrollRectEvent", std::is_final_v<ScrollRect::ScrollRectEvent>, false},
        {"QuarnEngine.UI.InputField", "SubmitEvent", std::is_final_v<InputField::SubmitEvent>, false},
        {"QuarnEngine.UI.InputField", "OnChangeEvent", std::is_final_v<InputField::OnChangeEvent>, false},
        {"QuarnEngine.EventSystems.EventTrigger", "TriggerEvent", std::is_final_v<EventTrigger::TriggerEvent>, false},
        {"QuarnEngine.UI.CoroutineTween.ColorTween", "ColorTweenCallback", std::is_final_v<CoroutineTween::ColorTween::ColorTweenCallback>,
         false},
        {"QuarnEngine.UI.InputField", "OnValidateInput", std::is_final_v<InputField::OnValidateInput>, true},
    };
    // Each row is checked on both sides, since the C++ class and its runtime record are declared
    // separately and can drift apart.
    for (const auto& c : classes)
    {
        TypeInfo* klass = oxbind_class_from_name(UIImage(), c.nameSpace, c.name);
        // Stops at a missing class, because the flags are read through this pointer next.
        ASSERT_NE(nullptr, klass) << c.nameSpace << "." << c.name;
        // ButtonClickedEvent must give 0, neither abstract nor sealed; OnValidateInput must give
        // 0x100, sealed but not abstract.
        EXPECT_EQ(c.sealedRecord ? kSealed : 0u, oxbind_class_get_flags(klass) & (kAbstract | kSealed)) << c.name;
        // The other direction of the same rule: marking an event class final in C++ fails here
        // even when its record is still open, and a delegate that is not final fails as well.
        EXPECT_EQ(c.sealedRecord, c.finalInCpp) << c.name << ": a class scripts may derive from is not final";
    }
}
} // namespace
} // namespace UIScriptTests
