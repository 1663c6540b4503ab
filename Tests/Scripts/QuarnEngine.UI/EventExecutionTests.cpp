// The event functions and the transition settings on the run time alone: the delegates the
// deliveries share, what each function hands its handler, the default colours and the records'
// former field names, and what new event systems, modules and records hold.
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/StandaloneInputModule.h"
#include "Scripts/QuarnEngine.UI/EventSystems/TouchInputModule.h"
#include "Scripts/QuarnEngine.UI/UI/AnimationTriggers.h"
#include "Scripts/QuarnEngine.UI/UI/ColorBlock.h"
#include "Scripts/QuarnEngine.UI/UI/Navigation.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"
#include "Tests/Scripts/QuarnEngine.UI/ScriptOutcome.h"

namespace UIScriptTests
{
namespace
{
using namespace QuarnEngine::EventSystems;
using Oxbind::Ref;
using EventFunctionTest = UIScriptTest;

// The list is a function-local static, so it is built on the first call and then shared by the
// whole process. It outlives a single test, which is why a test that checks it has to clear it
// first.
std::vector<std::string>& Received()
{
    static std::vector<std::string> s_Received;
    return s_Received;
}

// Notes the class of every record a handler method receives.
class AnyHandler : public System::Object, public IPointerClickHandler, public ISelectHandler, public ISubmitHandler, public IMoveHandler
{
    // Goes with the class definition and the Bind body at the end of the file, which give the run
    // time its view of this handler. A change to the bases or handler methods here has to be
    // repeated there.
    OXBIND_CLASS(AnyHandler, System::Object)
public:
    AnyHandler() = default;
    // The overrides differ only in the word they pass to Note. The word tells which interface
    // method was reached, which the record's class alone would not show, since select and submit
    // take any BaseEventData.
    void OnPointerClick(Ref<PointerEventData> e) override { Note("click", e.Get()); }
    void OnSelect(Ref<BaseEventData> e) override { Note("select", e.Get()); }
    void OnSubmit(Ref<BaseEventData> e) override { Note("submit", e.Get()); }
    void OnMove(Ref<AxisEventData> e) override { Note("move", e.Get()); }

private:
    // Takes the record as a plain System::Object so one helper serves all the parameter types.
    // GetType gives the run-time class rather than the declared one: an AxisEventData arriving
    // through OnSubmit is logged as "submit QuarnEngine.EventSystems.AxisEventData". The record is
    // dereferenced, so it must not be null.
    static void Note(const char* what, System::Object* e) { Received().push_back(std::string(what) + " " + e->GetType()->ToString()->ToUTF8()); }
};

using UITestSupport::Outcome;

// Checks identity, not behaviour: a property must return the same object each time it is read, and
// no two properties may share one.
TEST_F(EventFunctionTest, EachPropertyHandsOutOneDelegate)
{
    // The table holds getters rather than delegates so that each property can be read twice. The
    // lambdas capture nothing and so convert to one plain function pointer type, and the cast to
    // System::Object lets delegates of different types be compared by address.
    const std::vector<std::pair<const char*, System::Object* (*)()>> properties = {
        {"pointerEnterHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_pointerEnterHandler().Get()); }},
        {"pointerExitHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_pointerExitHandler().Get()); }},
        {"pointerDownHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_pointerDownHandler().Get()); }},
        {"pointerUpHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_pointerUpHandler().Get()); }},
        {"pointerClickHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_pointerClickHandler().Get()); }},
        {"initializePotentialDrag", [] { return static_cast<System::Object*>(ExecuteEvents::get_initializePotentialDrag().Get()); }},
        {"beginDragHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_beginDragHandler().Get()); }},
        {"dragHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_dragHandler().Get()); }},
        {"endDragHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_endDragHandler().Get()); }},
        {"dropHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_dropHandler().Get()); }},
        {"scrollHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_scrollHandler().Get()); }},
        {"updateSelectedHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_updateSelectedHandler().Get()); }},
        {"selectHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_selectHandler().Get()); }},
        {"deselectHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_deselectHandler().Get()); }},
        {"moveHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_moveHandler().Get()); }},
        {"submitHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_submitHandler().Get()); }},
        {"cancelHandler", [] { return static_cast<System::Object*>(ExecuteEvents::get_cancelHandler().Get()); }},
    };
    std::vector<System::Object*> seen;
    for (const auto& [name, get] : properties)
    {
        System::Object* first = get();
        // Has to come first and stop the test: a getter that returned null twice would satisfy the
        // equality check that follows.
        ASSERT_NE(nullptr, first) << name;
        EXPECT_EQ(first, get()) << name;
        // Compares with the earlier entries only, which covers every pair once: the third entry is
        // checked against the first two, and the 17 entries make 136 comparisons.
        for (System::Object* other : seen)
            EXPECT_NE(other, first) << name;
        // Added after the inner loop, otherwise the delegate would be compared with itself and
        // fail.
        seen.push_back(first);
    }
}

// Selection and submit records pass unchanged; the pointer and move functions check the record's
// class, naming both classes.
TEST_F(EventFunctionTest, ConvertingFunctionsRefuseARecordOfAnotherClass)
{
    // Drops whatever an earlier test in the same process left behind, since the final check
    // compares the whole list.
    Received().clear();
    Ref<AnyHandler> handler = Oxbind::New<AnyHandler>();
    // The three records are made without an event system; the functions under test are judged on
    // the record's class alone. Both axis and pointer can also be passed where a BaseEventData is
    // expected.
    Ref<BaseEventData> plain = Oxbind::New<BaseEventData>(nullptr);
    Ref<AxisEventData> axis = Oxbind::New<AxisEventData>(nullptr);
    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(nullptr);
    // Outcome turns a call into text: "no exception" when the lambda returns normally, otherwise
    // the exception's class and message, so both kinds of result are checked the same way.
    EXPECT_EQ("no exception", Outcome([&] { ExecuteEvents::get_selectHandler()->Invoke(handler, plain); }));
    // Submit asks only for a BaseEventData, so the more derived axis record goes through and keeps
    // its own class, as the log shows below.
    EXPECT_EQ("no exception", Outcome([&] { ExecuteEvents::get_submitHandler()->Invoke(handler, axis); }));
    EXPECT_EQ("no exception", Outcome([&] { ExecuteEvents::get_pointerClickHandler()->Invoke(handler, pointer); }));
    EXPECT_EQ("no exception", Outcome([&] { ExecuteEvents::get_moveHandler()->Invoke(handler, axis); }));
    // The message names the class received first and the expected one second. A plain base record
    // is not enough for a pointer event.
    EXPECT_EQ("System.ArgumentException: Invalid type: QuarnEngine.EventSystems.BaseEventData passed to event expecting "
              "QuarnEngine.EventSystems.PointerEventData",
              Outcome([&] { ExecuteEvents::get_pointerClickHandler()->Invoke(handler, plain); }));
    // Both classes are event records, but neither stands in for the other, so a pointer record is
    // refused by the move function.
    EXPECT_EQ("System.ArgumentException: Invalid type: QuarnEngine.EventSystems.PointerEventData passed to event expecting "
              "QuarnEngine.EventSystems.AxisEventData",
              Outcome([&] { ExecuteEvents::get_moveHandler()->Invoke(handler, pointer); }));
    // A null record ends in a different exception from a record of the wrong class:
    // NullReferenceException, not ArgumentException.
    EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object",
              Outcome([&] { ExecuteEvents::get_pointerClickHandler()->Invoke(handler, nullptr); }));
    // The entries follow the order of the Invoke calls. Exactly four of them also proves that the
    // three refused calls threw before reaching the handler.
    EXPECT_EQ((std::vector<std::string>{"select QuarnEngine.EventSystems.BaseEventData", "submit QuarnEngine.EventSystems.AxisEventData",
                                        "click QuarnEngine.EventSystems.PointerEventData", "move QuarnEngine.EventSystems.AxisEventData"}),
              Received());
}

using EventDefaultsTest = UIScriptTest;

// What a new event system, a new input module and new event records hold before anything runs, and
// which of the systems' and modules' fields a stored scene carries.
TEST_F(EventDefaultsTest, NewSystemsModulesAndRecordsHoldTheirDefaults)
{
    // No engine here to tie a new behaviour to a native object.
    oxbind_add_internal_call("QuarnEngine.MonoBehaviour::.ctor", reinterpret_cast<const void*>(+[](void*) {}));
    // The empty MonoBehaviour constructor registered just above has to be in place before this
    // first behaviour is created.
    Ref<EventSystem> system = Oxbind::New<EventSystem>();
    EXPECT_TRUE(system->get_sendNavigationEvents());
    EXPECT_EQ(5, system->get_pixelDragThreshold());
    EXPECT_EQ(nullptr, system->get_firstSelectedGameObject());
    EXPECT_EQ(nullptr, system->get_currentInputModule());
    EXPECT_EQ(nullptr, system->get_currentSelectedGameObject());
    EXPECT_EQ(nullptr, system->get_lastSelectedGameObject());
    EXPECT_FALSE(system->get_alreadySelecting());

    Ref<StandaloneInputModule> standalone = Oxbind::New<StandaloneInputModule>();
    // The first half of each pair is both the expected text and the label printed on failure.
    const std::pair<const char*, Ref<System::String>> names[] = {{"Horizontal", standalone->get_horizontalAxis()},
                                                                 {"Vertical", standalone->get_verticalAxis()},
                                                                 {"Submit", standalone->get_submitButton()},
                                                                 {"Cancel", standalone->get_cancelButton()}};
    for (const auto& [expected, actual] : names)
    {
        // Stops the test on a null string, because the next line dereferences it.
        ASSERT_NE(nullptr, actual) << expected;
        // ToUTF8 yields a std::string, so the characters are compared and not the addresses.
        EXPECT_EQ(expected, actual->ToUTF8());
    }
    EXPECT_EQ(10.0f, standalone->get_inputActionsPerSecond());
    EXPECT_FALSE(standalone->get_allowActivationOnMobileDevice());
    EXPECT_EQ(StandaloneInputModule::InputMode::Mouse, standalone->get_inputMode());
    EXPECT_FALSE(Oxbind::New<TouchInputModule>()->get_allowActivationOnStandalone());

    Ref<PointerEventData> pointer = Oxbind::New<PointerEventData>(system);
    EXPECT_EQ(-1, pointer->get_pointerId());
    EXPECT_TRUE(pointer->get_useDragThreshold());
    EXPECT_EQ(PointerEventData::InputButton::Left, pointer->get_button());
    EXPECT_EQ(0, pointer->get_clickCount());
    EXPECT_EQ(0.0f, pointer->get_clickTime());
    EXPECT_FALSE(pointer->get_eligibleForClick());
    EXPECT_FALSE(pointer->get_dragging());
    EXPECT_FALSE(pointer->get_used());
    // The braced list holds its own copies of the references, and they live until the loop ends,
    // so binding each by reference is valid.
    for (const Ref<QuarnEngine::GameObject>& object : {pointer->get_pointerPress(), pointer->get_pointerEnter(), pointer->get_lastPress(),
                                          pointer->get_rawPointerPress(), pointer->get_pointerDrag()})
        EXPECT_EQ(nullptr, object);
    for (const QuarnEngine::Vector2& v : {pointer->get_position(), pointer->get_delta(), pointer->get_pressPosition(), pointer->get_scrollDelta()})
    {
        EXPECT_EQ(0.0f, v.x);
        EXPECT_EQ(0.0f, v.y);
    }
    Ref<AxisEventData> axis = Oxbind::New<AxisEventData>(system);
    EXPECT_EQ(MoveDirection::None, axis->get_moveDir());
    EXPECT_EQ(0.0f, axis->get_moveVector().x);
    EXPECT_EQ(0.0f, axis->get_moveVector().y);

    // The false entries count as much as the true ones: they pin run-time state, such as
    // m_CurrentSelected, that must stay out of a stored scene.
    const struct
    {
        const char* klass;
        std::vector<std::pair<const char*, bool>> fields; // field, whether a scene stores it
    } records[] = {
        {"EventSystem",
         {{"m_SystemInputModules", false}, {"m_CurrentInputModule", false}, {"m_FirstSelected", true}, {"m_sendNavigationEvents", true},
          {"m_DragThreshold", true}, {"m_CurrentSelected", false}, {"m_LastSelected", false}, {"m_SelectionGuard", false},
          {"m_DummyData", false}}},
        {"StandaloneInputModule",
         {{"m_NextAction", false}, {"m_LastMousePosition", false}, {"m_MousePosition", false}, {"m_HorizontalAxis", true},
          {"m_VerticalAxis", true}, {"m_SubmitButton", true}, {"m_CancelButton", true}, {"m_InputActionsPerSecond", true},
          {"m_AllowActivationOnMobileDevice", true}}},
        {"TouchInputModule", {{"m_LastMousePosition", false}, {"m_MousePosition", false}, {"m_AllowActivationOnStandalone", true}}},
    };
    for (const auto& r : records)
    {
        // The class is found by its name in the UI image's metadata, so renaming a class without
        // updating the table fails on the next line.
        TypeInfo* klass = oxbind_class_from_name(UIImage(), "QuarnEngine.EventSystems", r.klass);
        ASSERT_NE(nullptr, klass) << r.klass;
        for (const auto& [name, stored] : r.fields)
        {
            FieldInfo* field = oxbind_class_get_field_from_name(klass, name);
            // A field that was renamed or removed must fail here instead of handing null to the
            // attribute query. The assertion leaves the test function, so later fields and classes
            // are then not checked.
            ASSERT_NE(nullptr, field) << r.klass << "." << name;
            // Compares in both directions: the test fails when a stored field loses SerializeField
            // and also when a field listed as false gains it.
            EXPECT_EQ(stored, oxbind_field_has_attribute(field, QuarnEngine::SerializeField::StaticClass())) << r.klass << "." << name;
        }
    }
}

using TransitionSettingsTest = UIScriptTest;

TEST_F(TransitionSettingsTest, DefaultsAreTheByteColoursAndBlocksCompareFieldByField)
{
    using QuarnEngine::Color;
    using QuarnEngine::UI::ColorBlock;
    const ColorBlock block = ColorBlock::get_defaultColorBlock();
    // One rgb number is enough for each colour because all four are greys; the loop checks it
    // against red, green and blue in turn.
    const struct
    {
        Color actual;
        float rgb, a;
    } colours[] = {{block.get_normalColor(), 1.0f, 1.0f},
                   {block.get_highlightedColor(), 245.0f / 255.0f, 1.0f},
                   {block.get_pressedColor(), 200.0f / 255.0f, 1.0f},
                   {block.get_disabledColor(), 200.0f / 255.0f, 128.0f / 255.0f}};
    for (const auto& c : colours)
    {
        // The comparison is exact, with no tolerance. The expected values are float divisions of a
        // byte by 255, for example 200 / 255, about 0.78431; a rounded literal such as 0.784f
        // would not match.
        EXPECT_EQ(c.rgb, c.actual.r);
        EXPECT_EQ(c.rgb, c.actual.g);
        EXPECT_EQ(c.rgb, c.actual.b);
        EXPECT_EQ(c.a, c.actual.a);
    }
    EXPECT_EQ(1.0f, block.get_colorMultiplier());
    // The f suffix matters: 0.1 as a double is a different value and would not compare equal to
    // the stored float.
    EXPECT_EQ(0.1f, block.get_fadeDuration());

    // Sets all six values before comparing, so the result does not depend on what a new ColorBlock
    // holds.
    ColorBlock built;
    built.set_normalColor(Color(1, 1, 1, 1));
    built.set_highlightedColor(block.get_highlightedColor());
    built.set_pressedColor(block.get_pressedColor());
    built.set_disabledColor(block.get_disabledColor());
    built.set_colorMultiplier(1.0f);
    built.set_fadeDuration(0.1f);
    EXPECT_TRUE(built.Equals(block));
    built.set_colorMultiplier(2.0f); // not clamped
    EXPECT_EQ(2.0f, built.get_colorMultiplier());
    // The multiplier is the only value changed since the blocks were equal, so this shows that
    // Equals takes it into account.
    EXPECT_FALSE(built.Equals(block));

    using QuarnEngine::UI::Navigation;
    EXPECT_EQ(Navigation::Mode::Automatic, Navigation::get_defaultNavigation().get_mode());
    // The modes are bit flags, and Automatic is exactly the two directions combined. Testing an
    // automatic mode for the Horizontal or Vertical bit therefore succeeds, and changing one of
    // the three values alone breaks that.
    EXPECT_EQ(static_cast<int32_t>(Navigation::Mode::Automatic),
              static_cast<int32_t>(Navigation::Mode::Horizontal) | static_cast<int32_t>(Navigation::Mode::Vertical));
    // Two separate calls supply the operands, so equality must come from the contents.
    EXPECT_TRUE(Navigation::get_defaultNavigation().Equals(Navigation::get_defaultNavigation()));
    EXPECT_EQ("Highlighted", Oxbind::New<QuarnEngine::UI::AnimationTriggers>()->get_highlightedTrigger()->ToUTF8());
}

// Data stored under the older names is read into the fields; every serialized field is marked.
TEST_F(TransitionSettingsTest, FormerFieldNamesAreDeclared)
{
    // The namespace is part of each row because the classes come from two of them. The flag
    // concerns the former name only; SerializeField is expected on every field listed.
    const struct
    {
        const char* nameSpace;
        const char* klass;
        std::vector<std::pair<const char*, bool>> fields; // field, whether it has a former name
    } records[] = {
        {"QuarnEngine.UI", "ColorBlock",
         {{"m_NormalColor", true}, {"m_HighlightedColor", true}, {"m_PressedColor", true}, {"m_DisabledColor", true},
          {"m_ColorMultiplier", false}, {"m_FadeDuration", true}}},
        {"QuarnEngine.UI", "AnimationTriggers",
         {{"m_NormalTrigger", true}, {"m_HighlightedTrigger", true}, {"m_PressedTrigger", true}, {"m_DisabledTrigger", true}}},
        {"QuarnEngine.UI", "Navigation",
         {{"m_Mode", true}, {"m_SelectOnUp", true}, {"m_SelectOnDown", true}, {"m_SelectOnLeft", true}, {"m_SelectOnRight", true}}},
        {"QuarnEngine.UI", "GraphicRaycaster", {{"m_IgnoreReversedGraphics", true}, {"m_BlockingObjects", true}, {"m_BlockingMask", false}}},
        {"QuarnEngine.EventSystems", "EventSystem", {{"m_FirstSelected", true}, {"m_sendNavigationEvents", false}, {"m_DragThreshold", false}}},
    };
    for (const auto& r : records)
    {
        TypeInfo* klass = oxbind_class_from_name(UIImage(), r.nameSpace, r.klass);
        ASSERT_NE(nullptr, klass) << r.klass;
        for (const auto& [name, former] : r.fields)
        {
            FieldInfo* field = oxbind_class_get_field_from_name(klass, name);
            ASSERT_NE(nullptr, field) << r.klass << "." << name;
            // Checked without a flag, so a field added to the table must be serialized, whether or
            // not it has a former name.
            EXPECT_TRUE(oxbind_field_has_attribute(field, QuarnEngine::SerializeField::StaticClass())) << name;
            // Tests only that the attribute is present or absent; the older name it carries is not
            // read here.
            EXPECT_EQ(former, oxbind_field_has_attribute(field, QuarnEngine::Serialization::FormerlySerializedAsAttribute::StaticClass()))
                << r.klass << "." << name;
        }
    }
}
} // namespace
} // namespace UIScriptTests

// Stands at global scope, outside the unnamed namespace that holds the class. The qualified name
// still finds it, because members of an unnamed namespace are visible through the enclosing one.
OXBIND_DEFINE_CLASS(UIScriptTests, AnyHandler)

void UIScriptTests::AnyHandler::Bind(Oxbind::ClassBuilder<AnyHandler>& c)
{
    // Repeats the four interfaces of the C++ base list for the run time, so the two lists have to
    // be kept in step.
    c.Implements<IPointerClickHandler>().Implements<ISelectHandler>().Implements<ISubmitHandler>().Implements<IMoveHandler>();
    // Methods are registered by a text name that the compiler does not check against the member
    // pointer beside it, so a rename has to change both.
    c.Method("OnPointerClick", &AnyHandler::OnPointerClick);
    c.Method("OnSelect", &AnyHandler::OnSelect);
    c.Method("OnSubmit", &AnyHandler::OnSubmit);
    c.Method("OnMove", &AnyHandler::OnMove);
}
