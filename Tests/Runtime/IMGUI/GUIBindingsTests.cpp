// The GUI's internal calls as scripts reach them: a new event and what the GUI state lets a control
// see of it, the calls on the GUI state (skin, copy buffer, windows, null contents, flags, hot
// control, clip stack), a new style and its parts, rect offsets, backgrounds that go away, and who
// frees which record.
#include <gmock/gmock.h>

#include <set>
#include <string>

#include "Classes/Native/GUIRecords.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
namespace ICalls = QuarnEngine::ICalls;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;

// Fixture for calls that need a live GUI state and script classes. The wrappers under test hold an
// untyped m_Ptr to a native record, so the helpers let a test write through one side and read
// through the other.
class GUIBindingsTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        // Runs after the base SetUp, so the dispatch fixture is in place before the script manager
        // is asked for.
        EnsureTestScriptManager();
    }
    void TearDown() override
    {
        // Put back here and not at the end of the test that clears it, because TearDown also runs
        // after a failed assertion. The state is still reachable at this point, ahead of the base
        // TearDown.
        GetGUIState().m_OnGUIState.m_Enabled = 1;
        GUIDispatchTest::TearDown();
    }
    // The cast is unchecked and relies on m_Ptr pointing at a native style. The reference is to
    // the wrapper's own record, not a copy, so it must not be used after the wrapper is finalised.
    static ::GUIStyle& Native(const Ref<QE::GUIStyle>& style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
    // Gives tests direct write access to the fields of a script event, so a type or command can be
    // set up without going through a scripting call.
    static InputEvent& Record(const Ref<QE::Event>& event) { return *static_cast<InputEvent*>(event->m_Ptr); }
    // A null string becomes "(null)", so a comparison with "" fails when the call answered null
    // instead of an empty string.
    static std::string Text(System::String* text) { return text != nullptr ? text->ToUTF8() : "(null)"; }
    // The current event as the given type, with the top clip begun over the screen.
    static InputEvent& BeginPass(int type, float x = 0.0f, float y = 0.0f)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = *state.m_CurrentEvent;
        // Assigns into the event the state already points at. The pointer itself stays the same,
        // so a reference taken from BeginPass keeps seeing what later calls do to the event.
        event = MakeEvent(type, x, y);
        // Has to follow the assignment, since the clip state works from the mouse position the
        // event holds at this moment.
        state.m_ClipState.BeginOnGUI(event);
        return event;
    }
};

// Compares exactly, without a tolerance. That works because the tests pass small whole numbers,
// which floats hold and add without rounding.
void ExpectRect(const QE::Rect& r, float x, float y, float width, float height)
{
    EXPECT_EQ(r.m_XMin, x);
    EXPECT_EQ(r.m_YMin, y);
    EXPECT_EQ(r.m_Width, width);
    EXPECT_EQ(r.m_Height, height);
}

// ---- Events ---------------------------------------------------------------------------------------

TEST_F(GUIBindingsTest, ANewEventIsIgnoredAndEmptyAndUseMarksItUsed)
{
    Ref<QE::Event> event = New<QE::Event>();
    EXPECT_EQ(event->get_rawType(), QE::EventType::Ignore);
    const QE::Vector2 position = event->get_mousePosition(), delta = event->get_delta();
    EXPECT_EQ(position.x + position.y + delta.x + delta.y, 0.0f);
    EXPECT_EQ(event->get_modifiers(), QE::EventModifiers::None);
    EXPECT_EQ(event->get_character(), 0);
    EXPECT_EQ(int32_t(event->get_keyCode()), 0);
    EXPECT_EQ(event->get_commandName()->ToUTF8(), "");
    event->Use();
    EXPECT_EQ(event->get_rawType(), QE::EventType::Used);
}

TEST_F(GUIBindingsTest, ADisabledGUISeesAPressAsIgnoredWhileTheRawTypeStays)
{
    // Starts a pass so that the clip state has a base clip before the type is asked for through
    // the GUI state.
    BeginPass(InputEvent::kLayout);
    Ref<QE::Event> event = New<QE::Event>();
    Record(event).type = InputEvent::kMouseDown;
    EXPECT_EQ(event->get_type(), QE::EventType::MouseDown);
    GetGUIState().m_OnGUIState.m_Enabled = 0;
    // The record still says mouse down. Only the enabled flag changed between this read and the
    // one before it.
    EXPECT_EQ(event->get_type(), QE::EventType::Ignore);
    EXPECT_EQ(event->GetTypeForControl(7), QE::EventType::Ignore);
    // Shows that the filtered reads did not rewrite the record: the raw type answers from the
    // event alone, whatever the enabled flag says.
    EXPECT_EQ(event->get_rawType(), QE::EventType::MouseDown);
}

TEST_F(GUIBindingsTest, PopEventTakesTheOneQueuedEventThenAnswersFalse)
{
    Ref<QE::Event> out = New<QE::Event>();
    GetGUIEventManager().QueueEvent(MakeEvent(InputEvent::kMouseUp, 3, 4));
    EXPECT_TRUE(QE::Event::PopEvent(out));
    EXPECT_EQ(out->get_rawType(), QE::EventType::MouseUp);
    EXPECT_FALSE(QE::Event::PopEvent(out));
    // The failed pop left the target as it was: y is still the 4 copied in by the first pop.
    EXPECT_EQ(out->get_mousePosition().y, 4.0f);
}

TEST_F(GUIBindingsTest, EveryReadOfTheCommandNameIsANewString)
{
    Ref<QE::Event> event = New<QE::Event>();
    Record(event).type = InputEvent::kValidateCommand;
    Record(event).SetCommandString("Copy");
    // Both strings are held at the same time, so the collector cannot free the first and hand its
    // address to the second. Only then does comparing the addresses prove two objects.
    Ref<System::String> first = event->get_commandName(), second = event->get_commandName();
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(first->ToUTF8(), "Copy");
    EXPECT_EQ(second->ToUTF8(), "Copy");
}

TEST_F(GUIBindingsTest, TheMasterEventPointerIsCheckedBeforeTheStateKeepsIt)
{
    Ref<QE::Event> master = New<QE::Event>();
    QE::Event::Internal_SetNativeEvent(master->m_Ptr);
    // The state keeps the pointer it is given, not a copy of the event, which is why the event's
    // release has to be noticed further down.
    EXPECT_EQ(GetGUIState().m_CurrentEvent, master->m_Ptr);
    EXPECT_THROW(QE::Event::Internal_SetNativeEvent(nullptr), Oxbind::ScriptException);
    // The refused null must leave the earlier event in place, not a half-made change.
    EXPECT_EQ(GetGUIState().m_CurrentEvent, master->m_Ptr);
    // The event's release takes it back from the state.
    master->Finalize();
    // A current event must exist even after the release, as code such as BeginPass dereferences
    // the pointer without a check.
    EXPECT_NE(GetGUIState().m_CurrentEvent, nullptr);
    EXPECT_NE(GetGUIState().m_CurrentEvent, master->m_Ptr);
}

// ---- The GUI state --------------------------------------------------------------------------------

TEST_F(GUIBindingsTest, EverySkinModeAnswersTheOneBuiltinSkinObject)
{
    // Stops the test at once if there is no id for the skin, since the later comparisons would
    // mean nothing without it.
    ASSERT_NE(QuarnTest::BuiltinSkinID(), 0);
    MonoBehaviour& skin = QuarnTest::InstallBuiltinSkin();
    ASSERT_NE(skin.GetInstance(), nullptr);
    for (int32_t mode : {0, 1, 2})
        EXPECT_EQ(reinterpret_cast<ScriptingObject*>(ICalls::GUIUtility_Internal_GetDefaultSkin(mode)), skin.GetInstance()) << mode;
}

TEST_F(GUIBindingsTest, TheCopyBufferRoundTripsAndNullClearsIt)
{
    ICalls::GUIUtility_set_systemCopyBuffer(System::String::New("abc").Get());
    EXPECT_EQ(Text(ICalls::GUIUtility_get_systemCopyBuffer()), "abc");
    // The buffer holds "abc" at this point, so the empty answer below can only come from this
    // call.
    ICalls::GUIUtility_set_systemCopyBuffer(nullptr);
    EXPECT_EQ(Text(ICalls::GUIUtility_get_systemCopyBuffer()), "");
}

// Made in a frame of its own, so that only the window holds the function.
__attribute__((noinline)) uint32_t ShowWindowWithForgottenFunction(int32_t id, QE::Rect rect)
{
    Ref<System::Object> function = New<System::Object>();
    // A weak handle does not keep its target alive. It lets the caller ask later whether anything
    // else did.
    const uint32_t weak = oxbind_gchandle_new_weakref(reinterpret_cast<OxbindObject*>(function.Get()), false);
    const QE::Rect shown = ICalls::GUI_INTERNAL_CALL_DoWindow(id, &rect, function.Get(), QE::GUIContent::Temp(System::String::New("T")).Get(),
                                                           nullptr, nullptr, false);
    // A window shown for the first time answers the rectangle it was given, unmoved.
    ExpectRect(shown, rect.m_XMin, rect.m_YMin, rect.m_Width, rect.m_Height);
    return weak;
}

TEST_F(GUIBindingsTest, WindowRectsAreZeroForUnknownIdsAndAWindowHoldsItsFunction)
{
    ExpectRect(ICalls::GUILayoutUtility_Internal_GetWindowRect(5), 0, 0, 0, 0);
    BeginPass(InputEvent::kLayout);
    const uint32_t weak = ShowWindowWithForgottenFunction(5, QE::Rect(10, 20, 100, 50));
    // Several rounds of collection and finalisers give an unreferenced function ample chance to go
    // away, so its survival below says something.
    for (int i = 0; i < 3; ++i)
    {
        oxbind_gc_collect(0);
        scripting_gc_invoke_finalizers();
    }
    // The local reference ended with the helper, so a live target means that the window is holding
    // the function.
    EXPECT_NE(oxbind_gchandle_get_target(weak), nullptr);
    oxbind_gchandle_free(weak);

    // The rectangle is found again by id alone. Id 6 was never shown, so it gets the same zero
    // rectangle as id 5 did at the start.
    ExpectRect(ICalls::GUILayoutUtility_Internal_GetWindowRect(5), 10, 20, 100, 50);
    ExpectRect(ICalls::GUILayoutUtility_Internal_GetWindowRect(6), 0, 0, 0, 0);
    QE::Rect moved(1, 2, 3, 4);
    ICalls::GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow(5, &moved);
    ExpectRect(ICalls::GUILayoutUtility_Internal_GetWindowRect(5), 1, 2, 3, 4);
    // The title "T" has length 1 and is still there after the move, which replaced only the
    // rectangle.
    EXPECT_EQ(GetGUIState().m_MultiFrameGUIState.m_Windows->FindWindowWithID(5)->m_Title.m_Text.length, 1);
}

TEST_F(GUIBindingsTest, ALabelWithANullContentWarnsOnEveryCallAndPassesEmptyText)
{
    BeginPass(InputEvent::kLayout);
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    QE::Rect where(0, 0, 100, 30);
    const intptr_t native = reinterpret_cast<intptr_t>(style->m_Ptr);
    // The shared scratch content the label is handed, filled with a text and a tooltip first.
    Ref<QE::GUIContent> full = QE::GUIContent::Temp(System::String::New("abc"));
    // Text and tooltip are both set so that the null calls below have something to clear; on an
    // already empty scratch the zero checks would prove nothing.
    full->m_Tooltip = System::String::New("tip");
    ::GUIContent& scratch = MonoGUIContentToTempNative(reinterpret_cast<ScriptingObject*>(full.Get()));
    ICalls::GUI_INTERNAL_CALL_DoLabel(&where, full.Get(), native);
    EXPECT_EQ(scratch.m_Text.length, 3);

    // Capture starts after the valid call, so the list below holds what the null calls logged and
    // nothing earlier.
    LogCapture log;
    ICalls::GUI_INTERNAL_CALL_DoLabel(&where, nullptr, native);
    ICalls::GUI_INTERNAL_CALL_DoLabel(&where, nullptr, native);
    // Two identical entries show that the warning is not limited to the first occurrence.
    EXPECT_THAT(log.Messages(), ::testing::ElementsAre("GUIContent is null. Use GUIContent.none.",
                                                       "GUIContent is null. Use GUIContent.none."));
    EXPECT_EQ(scratch.m_Text.length, 0);
    EXPECT_EQ(scratch.m_Tooltip.length, 0);
    EXPECT_EQ(scratch.m_Image.GetInstanceID(), 0);
    // A missing style is refused before the content is looked at.
    EXPECT_THROW(ICalls::GUI_INTERNAL_CALL_DoButton(&where, nullptr, 0), Oxbind::ScriptException);
    // The count is the evidence for that order: looking at the null content first would have
    // logged a third warning.
    EXPECT_EQ(log.EntryCount(), 2u);
}

TEST_F(GUIBindingsTest, FlagsStoreZeroOrOneAndColoursAndTheHotControlRoundTrip)
{
    GUIState& state = GetGUIState();
    // The bindings as the slots call them, with raw bytes.
    auto setChanged = reinterpret_cast<void (*)(unsigned char)>(const_cast<void*>(oxbind_lookup_internal_call("QuarnEngine.GUI::set_changed")));
    auto setMouseUsed = reinterpret_cast<void (*)(unsigned char)>(const_cast<void*>(oxbind_lookup_internal_call("QuarnEngine.GUIUtility::set_mouseUsed")));
    // The 0 sits between two non-zero bytes so that each pass has to change the stored value: 2
    // gives 1, 0 gives 0, 255 gives 1. A plain copy of the byte would fail at 2.
    for (unsigned char byte : {2, 0, 255})
    {
        Oxbind::CallInternal(setChanged, byte);
        Oxbind::CallInternal(setMouseUsed, byte);
        EXPECT_EQ(state.m_OnGUIState.m_Changed, byte != 0 ? 1 : 0) << int(byte);
        EXPECT_EQ(state.m_MouseUsed, byte != 0) << int(byte);
    }
    // The two colours differ in every channel but green's neighbour values are unmixed, so storing
    // one in the other's field would show.
    QE::Color background(0.5f, 0.25f, 1, 1), content(0, 1, 0, 0.5f);
    ICalls::GUI_INTERNAL_set_backgroundColor(&background);
    ICalls::GUI_INTERNAL_set_contentColor(&content);
    EXPECT_EQ(state.m_OnGUIState.m_BackgroundColor, ColorRGBAf(0.5f, 0.25f, 1, 1));
    EXPECT_EQ(state.m_OnGUIState.m_ContentColor, ColorRGBAf(0, 1, 0, 0.5f));

    ICalls::GUIUtility_Internal_SetHotControl(42);
    EXPECT_EQ(ICalls::GUIUtility_Internal_GetHotControl(), 42);
    EXPECT_EQ(state.m_ControlRegistry->m_HotControl, 42);
    EXPECT_TRUE(ICalls::GUI_get_usePageScrollbars());
    EXPECT_EQ(ICalls::GUIUtility_Internal_GetGUIDepth(), state.m_OnGUIDepth);
    // Outside a pass ids come from the counter kept across frames.
    const int32_t first = ICalls::GUIUtility_GetControlID(1, QE::FocusType(2));
    EXPECT_EQ(ICalls::GUIUtility_GetControlID(1, QE::FocusType(2)), first + 1);
}

TEST_F(GUIBindingsTest, ClipPushAndPopMoveTheCurrentEventsMouse)
{
    InputEvent& event = BeginPass(InputEvent::kMouseDown, 30, 40);
    QE::Rect rect(10, 20, 100, 100);
    QE::Vector2 scroll(0, 0), render(0, 0);
    // The mouse becomes local to the pushed rectangle: 30 - 10 = 20 and 40 - 20 = 20. The pop must
    // bring back exactly (30, 40).
    ICalls::GUIClip_INTERNAL_CALL_Push(&rect, &scroll, &render, false);
    EXPECT_EQ(event.mousePosition, Vector2f(20, 20));
    ICalls::GUIClip_Pop();
    EXPECT_EQ(event.mousePosition, Vector2f(30, 40));
}

// ---- Styles, states and offsets --------------------------------------------------------------------

TEST_F(GUIBindingsTest, ANewStyleReadsItsDefaultsAndSettersChangeOnlyTheirField)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    EXPECT_EQ(style->get_name()->ToUTF8(), "");
    EXPECT_FALSE(style->get_wordWrap());
    EXPECT_TRUE(style->get_stretchWidth());
    EXPECT_FALSE(style->get_stretchHeight());
    EXPECT_EQ(style->get_fixedWidth(), 0.0f);
    EXPECT_EQ(style->get_imagePosition(), QE::ImagePosition::ImageLeft);
    EXPECT_EQ(ICalls::GUIStyle_GetFontInternal(style.Get()), nullptr);

    style->set_name(System::String::New("box"));
    // The name is "box" by now, so an empty result shows that null clears the name and is not
    // simply ignored.
    style->set_name(nullptr);
    EXPECT_EQ(style->get_name()->ToUTF8(), "");
    // The name comes back whole, a zero character included.
    const std::string withZero("a\0b", 3);
    style->set_name(System::String::New(withZero));
    EXPECT_EQ(style->get_name()->ToUTF8(), withZero);
    style->set_fixedHeight(12.5f);
    EXPECT_EQ(style->get_fixedHeight(), 12.5f);
    // The width is the neighbour most easily hit by mistake; it keeps its default while the height
    // is 12.5.
    EXPECT_EQ(style->get_fixedWidth(), 0.0f);
}

TEST_F(GUIBindingsTest, TheEightStatesAreDistinctAndBorrowedPartsWriteTheStyle)
{
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    // A set drops duplicates, so a size of 8 means that no two indices answered the same pointer.
    std::set<intptr_t> states;
    for (int32_t k = 0; k < 8; ++k)
        states.insert(ICalls::GUIStyle_GetStyleStatePtr(style.Get(), k));
    EXPECT_EQ(states.size(), 8u);

    // The hover wrapper writes straight into the style. Index 1 turns red, and the other seven
    // keep the default opaque black.
    style->get_hover()->set_textColor(QE::Color(1, 0, 0, 1));
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(Native(style).GetState(k).m_TextColor, k == 1 ? ColorRGBAf(1, 0, 0, 1) : ColorRGBAf(0, 0, 0, 1)) << k;

    style->get_border()->set_left(5);
    EXPECT_EQ(Native(style).m_Border.m_Left, 5);

    // Assigning copies: the source's later changes stay its own.
    Ref<QE::RectOffset> source = New<QE::RectOffset>(1, 2, 3, 4);
    // Index 1 is used for both the assignment and the read below, so the test sees the same offset
    // from both sides.
    ICalls::GUIStyle_AssignRectOffset(style.Get(), 1, reinterpret_cast<intptr_t>(source->m_Ptr));
    source->set_left(99);
    const ::RectOffset& margin = *reinterpret_cast<::RectOffset*>(ICalls::GUIStyle_GetRectOffsetPtr(style.Get(), 1));
    // Still 1 although the source now says 99: the values were copied, not the pointer.
    EXPECT_EQ(margin.m_Left, 1);
    EXPECT_EQ(margin.m_Right, 2);
    EXPECT_EQ(margin.m_Top, 3);
    EXPECT_EQ(margin.m_Bottom, 4);
}

TEST_F(GUIBindingsTest, RemoveShrinksByTheSidesWithoutClamping)
{
    struct Case
    {
        int32_t left, right, top, bottom;
        float x, y, width, height;
    } const cases[] = {{1, 2, 3, 4, 11, 23, 97, 43}, {60, 60, 30, 30, 70, 50, -20, -10}};
    // First case: x 10 + 1 = 11, y 20 + 3 = 23, width 100 - 3 = 97, height 50 - 7 = 43. Second
    // case: the sides exceed the rectangle, giving width 100 - 120 = -20 and height 50 - 60 = -10,
    // and the negative sizes are kept.
    Ref<QE::RectOffset> offset = New<QE::RectOffset>();
    // The bitwise or is zero only if all four sides are zero.
    EXPECT_EQ(offset->get_left() | offset->get_right() | offset->get_top() | offset->get_bottom(), 0);
    for (const Case& c : cases)
    {
        offset->set_left(c.left);
        offset->set_right(c.right);
        offset->set_top(c.top);
        offset->set_bottom(c.bottom);
        EXPECT_EQ(offset->get_horizontal(), c.left + c.right);
        ExpectRect(offset->Remove(QE::Rect(10, 20, 100, 50)), c.x, c.y, c.width, c.height);
    }
}

TEST_F(GUIBindingsTest, ANewStateIsBlackWithoutBackgroundAndADestroyedTextureClearsIt)
{
    Ref<QE::GUIStyleState> state = New<QE::GUIStyleState>();
    auto& record = *static_cast<::GUIStyleState*>(state->m_Ptr);
    EXPECT_EQ(ICalls::GUIStyleState_GetBackgroundInternal(state.Get()), nullptr);
    EXPECT_EQ(record.m_TextColor, ColorRGBAf(0, 0, 0, 1));

    Texture2D& texture = QuarnTest::SolidTexture(2, 2);
    Ref<QE::Texture2D> wrapper = Ref<QE::Texture2D>::FromObject(Scripting::ScriptingWrapperFor(&texture));
    state->set_background(wrapper);
    // The state refers to its background by instance id, which is how it can outlive the texture
    // without holding a dangling pointer.
    EXPECT_EQ(record.m_Background.GetInstanceID(), texture.GetInstanceID());
    DestroySingleObject(&texture);
    // Asking for the background after the texture is destroyed answers null, although nobody
    // cleared the state by hand.
    EXPECT_EQ(ICalls::GUIStyleState_GetBackgroundInternal(state.Get()), nullptr);
    // The gone texture's wrapper still names its id: nothing is kept.
    state->set_background(wrapper);
    EXPECT_EQ(record.m_Background.GetInstanceID(), 0);
}

TEST_F(GUIBindingsTest, AStyleFinalisedAfterItsPartsFreesOnlyItsOwnRecordAndOwnersFreeTheirs)
{
    // Taken as a baseline because records held elsewhere may be counted too; the checks below look
    // only at the difference.
    const size_t before = GUIRecords::HeldCount();
    Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
    Ref<QE::GUIStyleState> ownState = New<QE::GUIStyleState>();
    Ref<QE::RectOffset> ownOffset = New<QE::RectOffset>();
    EXPECT_EQ(GUIRecords::HeldCount(), before + 3);

    // These eleven wrappers borrow records inside the style. Making them must not add to the
    // count, and finalising them must not free anything.
    Ref<QE::GUIStyleState> parts[] = {style->get_normal(), style->get_hover(), style->get_active(), style->get_focused(),
                                      style->get_onNormal(), style->get_onHover(), style->get_onActive(), style->get_onFocused()};
    Ref<QE::RectOffset> offsets[] = {style->get_border(), style->get_margin(), style->get_padding()};
    for (auto& part : parts)
        part->Finalize();
    for (auto& part : offsets)
        part->Finalize();
    EXPECT_EQ(GUIRecords::HeldCount(), before + 3);
    style->Finalize();
    // A second Finalize has to be harmless. If it released again, the count would not stay at two
    // above the baseline.
    style->Finalize();
    EXPECT_EQ(GUIRecords::HeldCount(), before + 2);
    ownState->Finalize();
    ownOffset->Finalize();
    ownOffset->Finalize();
    EXPECT_EQ(GUIRecords::HeldCount(), before);
    // The wrapper drops its pointer on release, so it no longer names a record that is gone.
    EXPECT_EQ(ownState->m_Ptr, nullptr);
}
} // namespace
