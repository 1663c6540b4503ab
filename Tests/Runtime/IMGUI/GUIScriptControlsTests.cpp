// The script side's GUI controls run from a script component's OnGUI: boxes, repeat buttons and the
// arrow repeat on an injected clock, groups, the skin around a window function; and the laid-out
// controls over them: spaces, options, groups, areas, buttons and windows.
#include <gmock/gmock.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/TextEditor.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"

namespace
{
// Carries the GUI code of each test. Its hooks are static, so a test changes what the component
// does by assigning a new onGUI before it dispatches an event.
QUARN_TEST_SCRIPT_CLASS(ControlsUser, QuarnEngine::MonoBehaviour)
QUARN_TEST_SCRIPT_CLASS(StartsFirst, QuarnEngine::MonoBehaviour)
} // namespace
// The last argument names the messages the class answers. StartsFirst adds kTestStart to the OnGUI
// one, because its tests need code to run before the first GUI call.
QUARN_DEFINE_TEST_SCRIPT_CLASS(ControlsUser, "", "ControlsUser", kTestOnGUI)
QUARN_DEFINE_TEST_SCRIPT_CLASS(StartsFirst, "", "StartsFirst", kTestOnGUI | kTestStart)

namespace
{
using Oxbind::New;
using Oxbind::Ref;
namespace QE = QuarnEngine;
using QE::GUI;
using QE::GUILayout;
using QE::GUILayoutUtility;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;

// The time the repeat clock answers, in ticks. Being static it keeps its value from one test to
// the next, so a test or its SetUp has to set it before the first press.
int64_t s_Ticks = 0;
int64_t FakeTicks()
{
    return s_Ticks;
}
// Ticks in a millisecond, which makes a tick 100 nanoseconds: 250 ms is 2,500,000 ticks.
constexpr int64_t kMs = 10000;

// A scene with one ControlsUser component. A test hands Run a body of control calls, the event
// goes through the native dispatch to the component, and the results come back through locals the
// body captured, through the event's final type and through the log.
class GUIScriptControlsTest : public GUIDispatchTest
{
protected:
    // The order matters: the base builds the GUI state, and the script manager has to exist before
    // a component of a script class is added.
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        EnsureTestScriptManager();
        QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
        m_Style = New<QE::GUIStyle>();
        AddComponent(NewGameObject("controls"), ClassID_MonoBehaviour, ControlsUser::StaticClass());
    }
    // Static state outlives the test, so it is put back here. The hook may still hold references
    // to locals of the finished test, and the clock and the GUI depth would change how later tests
    // behave.
    void TearDown() override
    {
        ControlsUser::s_Hooks = TestScriptHooks();
        GUI::SetRepeatClock(nullptr);
        // A test that calls the layout code without a dispatch raises the depth by hand; left at
        // 1, it would make later code believe it runs inside OnGUI.
        GetGUIState().m_OnGUIDepth = 0;
        GUIDispatchTest::TearDown();
    }
    // Runs one event through the component's OnGUI with the given body; answers the event's final type.
    int Run(int type, float x, float y, std::function<void()> body)
    {
        // The body is copied into the hook and replaces the one of the previous Run, so one test
        // can send different bodies one after the other.
        ControlsUser::s_Hooks.onGUI = [body](MonoBehaviour&) { body(); };
        // Cleared before every event so that Drew speaks of this event alone.
        m_Log.Clear();
        // A control that takes the event turns its type into kUsed; any other answer means that
        // the event passed through untouched.
        return Dispatch(MakeEvent(type, x, y));
    }
    // Controls here draw a null content: a style asked to draw it says so, which shows the draw
    // without a device that has the GUI shaders.
    bool Drew() const
    {
        // Compares the whole message, so a control that passes real content, or draws by another
        // way, is not noticed here.
        for (const std::string& message : m_Log.Messages())
            if (message == "Style.Draw may not be called with GUIContent that is null.")
                return true;
        return false;
    }

    Oxbind::Handle<QE::GUIStyle> m_Style;
    LogCapture m_Log;
};

TEST_F(GUIScriptControlsTest, ABoxDrawsOnRepaintAndNeverUsesAnEvent)
{
    // Spans x 10 to 60 and y 10 to 30, so the events at (20, 15) are inside it and an ignored
    // press cannot be explained by a miss.
    const QE::Rect rect(10, 10, 50, 20);
    EXPECT_EQ(Run(InputEvent::kMouseDown, 20, 15, [&] { GUI::Box(rect, nullptr, m_Style.Get()); }),
              int(InputEvent::kMouseDown));
    // A box takes no part in the mouse capture: the press over it leaves no control hot.
    EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0);
    Run(InputEvent::kRepaint, 20, 15, [&] { GUI::Box(rect, nullptr, m_Style.Get()); });
    EXPECT_TRUE(Drew());
}

// The button captures the mouse on a press inside and gives it back on the release. The press
// itself answers false; the repaints that follow answer true as long as the mouse is over the
// rectangle.
TEST_F(GUIScriptControlsTest, ARepeatButtonIsTrueWhileHeldInsideAndOnAReleaseInside)
{
    // Spans x 10 to 60: the steps at 20 are inside, those at 90 outside.
    const QE::Rect rect(10, 10, 50, 20);
    struct Step
    {
        int type;
        float x;
        bool result;
        // Whether the event should end as kUsed. A release outside is still used, as it ends the
        // hold, although the button then answers false.
        bool used;
    };
    struct Case
    {
        const char* name;
        // The steps of a case share the hot control and have to run in order. In the first case
        // the mouse leaves at 90 and comes back at 20, and the button turns true again without a
        // new press.
        std::vector<Step> steps;
    } const cases[] = {
        {"released inside",
         {{InputEvent::kMouseDown, 20, false, true},
          {InputEvent::kRepaint, 20, true, false},
          {InputEvent::kRepaint, 90, false, false},
          {InputEvent::kRepaint, 20, true, false},
          {InputEvent::kMouseUp, 20, true, true},
          {InputEvent::kRepaint, 20, false, false}}},
        {"released outside", {{InputEvent::kMouseDown, 20, false, true}, {InputEvent::kMouseUp, 90, false, true}}},
        {"pressed outside",
         {{InputEvent::kMouseDown, 90, false, false}, {InputEvent::kRepaint, 20, false, false},
          {InputEvent::kMouseUp, 20, false, false}}},
    };
    for (const Case& c : cases)
    {
        for (const Step& step : c.steps)
        {
            // Starts as the opposite of the expected answer, so a step whose body did not run
            // fails instead of passing on a leftover value.
            bool result = !step.result;
            const int after = Run(step.type, step.x, 15, [&] {
                result = GUI::DoRepeatButton(rect, nullptr, m_Style.Get(), QE::FocusType::Passive);
            });
            EXPECT_EQ(result, step.result) << c.name << " event " << step.type << " at " << step.x;
            EXPECT_EQ(after == InputEvent::kUsed, step.used) << c.name << " event " << step.type << " at " << step.x;
            if (step.type == InputEvent::kRepaint)
            {
                EXPECT_TRUE(Drew()) << c.name;
            }
        }
        // The hold has ended, so the next case starts without a hot control from this one.
        EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0) << c.name;
    }
}

// Follows one held arrow on the fake clock. The press at 1000 ms gives no step, the first repaint
// gives one, the next comes after 250 ms, and after that at least 30 ms lie between two steps.
TEST_F(GUIScriptControlsTest, AHeldArrowStepsOnceThenWaits250MsThenAtMostEvery30Ms)
{
    GUI::SetRepeatClock(&FakeTicks);
    const QE::Rect rect(0, 0, 20, 20);
    const int32_t scroller = 4242;
    // The arrow being held is remembered in a static. Without this reset an id left by another
    // test could make the first repaint look like the continuation of a hold.
    GUI::scrollControlID = 0;
    bool result = false;
    auto arrow = [&] { result = GUI::ScrollerRepeatButton(scroller, rect, m_Style.Get()); };
    s_Ticks = 1000 * kMs;
    Run(InputEvent::kMouseDown, 5, 5, arrow);
    EXPECT_FALSE(result);
    const struct
    {
        int64_t ms;
        bool step;
    } repaints[] = {{0, true}, {1, false}, {249, false}, {250, true}, {251, false}, {279, false}, {280, true},
                    {400, true}, {401, false}};
    for (const auto& r : repaints)
    {
        s_Ticks = (1000 + r.ms) * kMs;
        Run(InputEvent::kRepaint, 5, 5, arrow);
        EXPECT_EQ(result, r.step) << r.ms << " ms";
        // The id stays set on the repaints without a step too, which is how a waiting arrow still
        // counts as held.
        EXPECT_EQ(GUI::scrollControlID, scroller);
    }
    // Setting the wall clock back does not matter: the repeat reads its own clock.
    s_Ticks = (1000 + 431) * kMs;
    // 31 ms after the step at 400, so the 30 ms wait is over.
    Run(InputEvent::kRepaint, 5, 5, arrow);
    EXPECT_TRUE(result);
}

TEST_F(GUIScriptControlsTest, AGroupPushesItsClipAndOnlyAStyledOneDrawsOrUsesTheMouse)
{
    const QE::Rect rect(10, 10, 100, 50);
    int clipsInside = 0;
    bool mouseUsed = true;
    // Script references stay out of the std::function: the body picks its arguments by a flag.
    auto group = [&](bool styled) {
        // The flag is captured by value because it is a parameter of the outer lambda and is gone
        // by the time the inner one runs; the test's own locals are captured by reference.
        return [&, styled] {
            const int before = GetGUIState().m_ClipState.GetCount();
            // Reset just before the group begins, so that a true afterwards comes from BeginGroup
            // and not from an earlier control or event.
            GetGUIState().m_MouseUsed = false;
            if (styled)
                GUI::BeginGroup(rect, nullptr, m_Style.Get());
            else
                GUI::BeginGroup(rect, QE::GUIContent::none, QE::GUIStyle::get_none());
            mouseUsed = GetGUIState().m_MouseUsed;
            // Measured as a difference, since the dispatch may already have clips of its own on
            // the stack. It is read before EndGroup takes the group's clip away.
            clipsInside = GetGUIState().m_ClipState.GetCount() - before;
            GUI::EndGroup();
        };
    };
    // The group without a style lets the press through to what lies under it, even though the
    // mouse is inside its rectangle.
    Run(InputEvent::kMouseDown, 20, 20, group(false));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_FALSE(mouseUsed);
    Run(InputEvent::kRepaint, 20, 20, group(false));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_FALSE(Drew());

    Run(InputEvent::kMouseDown, 20, 20, group(true));
    EXPECT_EQ(clipsInside, 1);
    EXPECT_TRUE(mouseUsed);
    // x 200 is right of the group, which ends at 110, so even a styled group leaves this press
    // alone.
    Run(InputEvent::kMouseDown, 200, 20, group(true));
    EXPECT_FALSE(mouseUsed);
    Run(InputEvent::kRepaint, 20, 20, group(true));
    EXPECT_TRUE(Drew());
}

// The window function is a plain function without captures, so it reports the skin it saw through
// this static. The test clears it after each check, so that the second half cannot pass on the
// result of the first.
Ref<QE::GUISkin> s_SkinInWindow;
void RecordSkin(int32_t)
{
    s_SkinInWindow = GUI::get_skin();
}

TEST_F(GUIScriptControlsTest, AWindowFunctionRunsWithItsSkinAndThePreviousSkinIsCurrentAfterwards)
{
    Oxbind::Handle<QE::GUISkin> windowSkin(QE::ScriptableObject::CreateInstance<QE::GUISkin>());
    Oxbind::Handle<QE::GUI::WindowFunction> function(Oxbind::NewDelegate<QE::GUI::WindowFunction>(&RecordSkin));
    Ref<QE::GUISkin> outside;
    Ref<QE::GUISkin> after;
    Run(InputEvent::kRepaint, 0, 0, [&] {
        outside = GUI::get_skin();
        // Called directly first: the skin is read before, inside and after the call, which shows
        // both that the window's skin is set and that the old one is put back.
        GUI::CallWindowDelegate(function.Get(), 7, windowSkin.Get(), 0, 0, 0, m_Style.Get());
        after = GUI::get_skin();
    });
    EXPECT_EQ(s_SkinInWindow.Get(), windowSkin.Get().Get());
    EXPECT_EQ(after.Get(), outside.Get());
    EXPECT_NE(after.Get(), windowSkin.Get().Get());
    s_SkinInWindow = nullptr;

    // Through GUI.Window: the native window code calls the function later in the pass with the skin
    // current when the window was declared.
    Run(InputEvent::kLayout, 0, 0, [&] {
        // The skin is changed again right after the declaration. The function runs later, so it
        // can see windowSkin only if the window stored it when it was declared.
        GUI::set_skin(windowSkin.Get());
        GUI::Window(7, QE::Rect(0, 0, 100, 80), function.Get(), System::String::New("title"));
        GUI::set_skin(nullptr);
        outside = GUI::get_skin();
    });
    EXPECT_EQ(s_SkinInWindow.Get(), windowSkin.Get().Get());
    s_SkinInWindow = nullptr;
}

// No event is dispatched here, so the GUI depth is zero and every call has to raise before it
// touches the GUI state.
TEST_F(GUIScriptControlsTest, OutsideOnGUITheComposedControlsRaiseAndDoNothing)
{
    const QE::Rect rect(0, 0, 10, 10);
    EXPECT_THROW(GUI::Box(rect, nullptr, m_Style.Get()), Oxbind::ScriptException);
    EXPECT_THROW(GUI::DoRepeatButton(rect, nullptr, m_Style.Get(), QE::FocusType::Passive),
                 Oxbind::ScriptException);
    EXPECT_THROW(GUI::BeginGroup(rect, QE::GUIContent::none, QE::GUIStyle::get_none()), Oxbind::ScriptException);
    // BeginGroup raised before it pushed its clip. A clip left behind would have no EndGroup to
    // remove it.
    EXPECT_EQ(GetGUIState().m_ClipState.GetCount(), 0);
}
TEST_F(GUIScriptControlsTest, AComponentItsStartDestroysGetsNoOnGUI)
{
    // Where the components' start calls wait; the GUI pass below runs them first.
    EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
    MonoBehaviour& kept = *static_cast<MonoBehaviour*>(
        AddComponent(NewGameObject("kept"), ClassID_MonoBehaviour, StartsFirst::StaticClass()));
    MonoBehaviour& destroyed = *static_cast<MonoBehaviour*>(
        AddComponent(NewGameObject("destroyed"), ClassID_MonoBehaviour, StartsFirst::StaticClass()));
    // The ids are taken now because the pointer to the destroyed component cannot be used after
    // its start call.
    const int keptID = kept.GetInstanceID(), destroyedID = destroyed.GetInstanceID();
    // Without layout each is called once, in the walk over the GUI list that steps past a node its
    // call unlinks.
    kept.SetUseGUILayout(false);
    destroyed.SetUseGUILayout(false);
    std::vector<int> started, drawn;
    // Both components share this hook; the id decides which of them destroys itself, from inside
    // its own start call.
    StartsFirst::s_Hooks.start = [&](MonoBehaviour& self) {
        started.push_back(self.GetInstanceID());
        if (self.GetInstanceID() == destroyedID)
            DestroyObjectHighLevel(&self);
    };
    StartsFirst::s_Hooks.onGUI = [&](MonoBehaviour& self) { drawn.push_back(self.GetInstanceID()); };
    // The event exists to drive the pass: ControlsUser gets an empty body, while the two
    // StartsFirst components get their start calls and then, if they still live, their OnGUI.
    Run(InputEvent::kMouseDown, 5, 5, [] {});
    // The inherited TearDown resets the hooks of ControlsUser alone, and these lambdas refer to
    // locals of this test.
    StartsFirst::s_Hooks = TestScriptHooks();
    // Both were started, in either order, so the missing OnGUI call is due to the destruction and
    // not to a component that was skipped from the beginning.
    EXPECT_THAT(started, ::testing::UnorderedElementsAre(keptID, destroyedID));
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(drawn.empty());
    for (int id : drawn)
        EXPECT_EQ(id, keptID);
}

TEST_F(GUIScriptControlsTest, AComponentAnotherDestroysDuringTheGUIPassIsNotCalledAgain)
{
    // The first OnGUI of each event destroys the other component, in the layout pass or, without
    // layout, in the walk over the GUI list: no later pass of that event, nor the tab cycle, calls it.
    struct Case
    {
        bool layout;
        InputEvent event;
    };
    const Case cases[] = {{true, QuarnTest::MakeEvent(InputEvent::kMouseDown, 5, 5)},
                          {true, QuarnTest::MakeEvent(InputEvent::kRepaint)},
                          {true, QuarnTest::KeyEvent(9)},
                          {false, QuarnTest::MakeEvent(InputEvent::kMouseDown, 5, 5)},
                          {false, QuarnTest::KeyEvent(9)}};
    EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << ", event " << c.event.type);
        MonoBehaviour* first = static_cast<MonoBehaviour*>(
            AddComponent(NewGameObject("first"), ClassID_MonoBehaviour, StartsFirst::StaticClass()));
        MonoBehaviour* second = static_cast<MonoBehaviour*>(
            AddComponent(NewGameObject("second"), ClassID_MonoBehaviour, StartsFirst::StaticClass()));
        first->SetUseGUILayout(c.layout);
        second->SetUseGUILayout(c.layout);
        std::vector<int> drawn;
        // Zero means that no victim has been chosen yet; it also keeps later calls of the same
        // event from destroying anything more.
        int victimID = 0;
        MonoBehaviour* survivor = nullptr;
        StartsFirst::s_Hooks.onGUI = [&](MonoBehaviour& self) {
            drawn.push_back(self.GetInstanceID());
            if (victimID != 0)
                return;
            survivor = &self;
            // Whichever component is called first destroys the other one, so the test does not
            // depend on the order of the GUI list.
            MonoBehaviour* victim = &self == first ? second : first;
            // The id has to be read before the destruction, after which the pointer is dead.
            victimID = victim->GetInstanceID();
            // Destroys the whole game object here, where the test above destroys just the
            // component.
            DestroyObjectHighLevel(victim->GetGameObjectPtr());
        };
        // The cases are const, so the dispatch gets a copy it can change.
        InputEvent event = c.event;
        GetGUIManager().DoGUIEvent(event, event.type != InputEvent::kRepaint);
        StartsFirst::s_Hooks = TestScriptHooks();
        ASSERT_NE(victimID, 0);
        // The victim went before its own first turn, so its id may not appear at all. The survivor
        // may appear more than once, for layout and for the event itself.
        EXPECT_THAT(drawn, ::testing::Not(::testing::Contains(victimID)));
        // Removed so that the next case starts without components of this one on the GUI list,
        // where they would run the next hook as well.
        DestroyObjectHighLevel(survivor->GetGameObjectPtr());
    }
}

// ---- Scrollbars and sliders ----------------------------------------------------------------------

class GUISliderTest : public GUIScriptControlsTest
{
protected:
    // Fixes the numbers that the tests below calculate with: a thumb of at least 6 pixels,
    // scrollbar arrows of 10, and a clock that starts at zero. The inherited TearDown puts the
    // real clock back.
    void SetUp() override
    {
        GUIScriptControlsTest::SetUp();
        GUI::SetRepeatClock(&FakeTicks);
        s_Ticks = 0;
        m_Trough = New<QE::GUIStyle>();
        m_Thumb = New<QE::GUIStyle>();
        static_cast<::GUIStyle*>(m_Thumb.Get()->m_Ptr)->m_FixedWidth = 6;
        m_Arrow = New<QE::GUIStyle>();
        static_cast<::GUIStyle*>(m_Arrow.Get()->m_Ptr)->m_FixedWidth = 10;
    }
    // One event through a horizontal slider at (0, 0, width, 20) whose value the test keeps.
    int Slide(int type, float x, float& value, float size, float start, float end, float width = 106)
    {
        return Run(type, x, 10, [&] {
            // Asked for with the same hash and as the single control of every pass, so it is the
            // same id from event to event. A drag or a release is recognised only if its id equals
            // the hot control set by the press.
            const int32_t id = QE::GUIUtility::GetControlID(GUI::sliderHash, QE::FocusType::Passive);
            // The slider keeps no value of its own: it gets the current one and returns the next,
            // which the caller's variable carries into the following event.
            value = GUI::Slider(QE::Rect(0, 0, width, 20), value, size, start, end, m_Trough.Get(), m_Thumb.Get(), true, id);
        });
    }
    static bool Changed() { return GetGUIState().m_OnGUIState.m_Changed != 0; }
    // Called between steps, so that a flag set by the press is not taken for one set by the drag.
    static void ClearChanged() { GetGUIState().m_OnGUIState.m_Changed = 0; }

    Oxbind::Handle<QE::GUIStyle> m_Trough, m_Thumb, m_Arrow;
};

// The bar covers 10 of the 100 values, so its value can reach 90: from 85 a step up would give 95
// and stops at 90, and from 5 a step down would give -5 and stops at 0. With the ends swapped the
// first arrow raises the value instead of lowering it.
TEST_F(GUISliderTest, ScrollbarArrowsStepByTenWithinTheRangeEitherWayRound)
{
    struct Case
    {
        float left, right, value;
        float pressX; // the first arrow spans 0..10, the second 190..200
        float expected;
    } const cases[] = {
        {0, 100, 85, 195, 90}, {0, 100, 50, 195, 60}, {0, 100, 5, 5, 0},
        {100, 0, 85, 5, 90},   {100, 0, 50, 5, 60},   {100, 0, 5, 195, 0},
    };
    for (const Case& c : cases)
    {
        float value = c.value;
        auto bar = [&] {
            value = GUI::Scroller(QE::Rect(0, 0, 200, 20), value, 10, c.left, c.right, m_Trough.Get(), m_Thumb.Get(),
                                  m_Arrow.Get(), m_Arrow.Get(), true);
        };
        // The press alone does not step; the repaint at the same clock time gives the single step
        // that is checked.
        Run(InputEvent::kMouseDown, c.pressX, 10, bar);
        Run(InputEvent::kRepaint, c.pressX, 10, bar);
        EXPECT_EQ(value, c.expected) << c.left << ".." << c.right << " from " << c.value << " at " << c.pressX;
        // Moves the clock well past the 250 ms wait before the release.
        s_Ticks += 1000 * kMs;
        Run(InputEvent::kMouseUp, c.pressX, 10, bar);
        // Zero again after the release, so the next case's first repaint steps at once instead of
        // waiting as if the arrow were still held.
        EXPECT_EQ(GUI::scrollControlID, 0);
        // A release inside an arrow counts as held too, and a second has passed, so it may step
        // once more. Only the range is checked from here on, not an exact value.
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 90.0f);
    }
}

// A page is nine tenths of the size, here 1.8. From 5 it leads to 3.2 or 6.8; from 1 it would give
// -0.8 and stops at 0; from 7.5 it would give 9.3 and stops at 8, which is 10 less the size.
TEST_F(GUISliderTest, AReversedSliderPagesTowardItsEndWithinTheRange)
{
    // 10 to 0, size 2, 106 wide: pixels per value -10, the thumb of 5 spans 30..56, that of 7.5 5..31.
    // A press exactly on the thumb's right end (outside it) still pages toward the start.
    const struct
    {
        float value, x, expected;
    } cases[] = {{5, 100, 3.2f}, {1, 100, 0}, {5, 10, 6.8f}, {7.5f, 2, 8}, {5, 56, 6.8f}};
    for (const auto& c : cases)
    {
        float value = c.value;
        Slide(InputEvent::kMouseDown, c.x, value, 2, 10, 0);
        EXPECT_FLOAT_EQ(value, c.expected) << c.value << " at " << c.x;
        // Ends the hold, so that the next case begins with a new press.
        Slide(InputEvent::kMouseUp, c.x, value, 2, 10, 0);
    }
}

// The thumb can be grabbed up to 3 pixels beside it, from 47 to 59. A press there leaves the value
// at 50; one at 46.9 or 59.1 moves the value at once. Both kinds use the event and start a drag.
TEST_F(GUISliderTest, APressOnTheThumbOrNearItStartsADragThatSetsChangedOnlyWhenItMoves)
{
    // 0 to 100, no size, 106 wide: one pixel per value; the 6-px thumb of 50 spans 50..56.
    const struct
    {
        float x;
        bool onThumb;
    } cases[] = {{47, true}, {58.9f, true}, {46.9f, false}, {59.1f, false}};
    for (const auto& c : cases)
    {
        float value = 50;
        ClearChanged();
        EXPECT_EQ(Slide(InputEvent::kMouseDown, c.x, value, 0, 0, 100), int(InputEvent::kUsed)) << c.x;
        EXPECT_NE(QE::GUIUtility::get_hotControl(), 0) << c.x;
        // On the thumb the press has changed nothing yet, so scripts are not told of a change
        // until the drag moves it.
        EXPECT_EQ(Changed(), !c.onThumb) << c.x;
        EXPECT_EQ(value == 50.0f, c.onThumb) << c.x;
        ClearChanged();
        // The drag is measured from the value after the press, which differs from 50 if the thumb
        // jumped.
        const float before = value;
        Slide(InputEvent::kMouseDrag, c.x + 10, value, 0, 0, 100);
        EXPECT_TRUE(Changed()) << c.x;
        // Ten pixels are ten values here. The exact sum shows that the thumb keeps its distance to
        // the mouse instead of jumping when the drag begins.
        EXPECT_FLOAT_EQ(value, before + 10) << c.x;
        Slide(InputEvent::kMouseUp, c.x + 10, value, 0, 0, 100);
        EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0) << c.x;
    }
}

TEST_F(GUISliderTest, AThumbLargerThanTheRangeClampsToTheMaximumAndAnEmptySliderIgnoresPresses)
{
    // Size 20 over 0..10: the maximum is -10, below the minimum; the thumb covers the whole trough.
    float value = 3;
    // The thumb covers the trough, so a press in the middle starts a drag and not a page.
    Slide(InputEvent::kMouseDown, 50, value, 20, 0, 10);
    // Two drags of different length end at the same value, so the result comes from the limit and
    // not from the distance.
    for (float x : {150.0f, 250.0f})
    {
        Slide(InputEvent::kMouseDrag, x, value, 20, 0, 10);
        EXPECT_EQ(value, -10.0f) << x;
    }
    Slide(InputEvent::kMouseUp, 250, value, 20, 0, 10);

    value = 5;
    // With start and end both 5 there is nothing to slide. The press keeps its type and no control
    // becomes hot, so the event stays free for others.
    EXPECT_EQ(Slide(InputEvent::kMouseDown, 50, value, 0, 5, 5), int(InputEvent::kMouseDown));
    EXPECT_EQ(value, 5.0f);
    EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0);
    // A repaint has to cope with the empty range too and return the value unchanged.
    Slide(InputEvent::kRepaint, 50, value, 0, 5, 5);
    EXPECT_EQ(value, 5.0f);
}

TEST_F(GUISliderTest, AHeldTroughPagesAtOnceThenWaits250MsThenAtMostEvery30MsPausingAcrossTheThumb)
{
    // 0 to 100, size 10, 106 wide: 0.96 px per value; pages of 9.
    float value = 0;
    // Unlike a scrollbar arrow, the trough moves on the press itself: from 0 to 9.
    Slide(InputEvent::kMouseDown, 100, value, 10, 0, 100);
    EXPECT_FLOAT_EQ(value, 9);
    // The clock stood at 0 at the press, so these are times since then. The page at 250 gives 18
    // and the one at 280 gives 27. At 400 the wait is over but the mouse is on the other side, and
    // at 500 paging goes on to 36.
    const struct
    {
        int64_t ms;
        float x;
        float expected;
    } repaints[] = {{0, 100, 9}, {249, 100, 9}, {250, 100, 18}, {279, 100, 18}, {280, 100, 27},
                    // the mouse left of the thumb: the wrong side, no step, still held
                    {400, 2, 27}, {500, 100, 36}};
    for (const auto& r : repaints)
    {
        s_Ticks = r.ms * kMs;
        Slide(InputEvent::kRepaint, r.x, value, 10, 0, 100);
        EXPECT_FLOAT_EQ(value, r.expected) << r.ms << " ms at " << r.x;
        // The slider stays hot on the wrong side of the thumb too; only the release below ends the
        // hold. That is why paging can resume without a new press.
        EXPECT_NE(QE::GUIUtility::get_hotControl(), 0) << r.ms;
    }
    Slide(InputEvent::kMouseUp, 100, value, 10, 0, 100);
    EXPECT_EQ(QE::GUIUtility::get_hotControl(), 0);
}

// ---- Scroll views ---------------------------------------------------------------------------------

class GUIScrollViewTest : public GUISliderTest
{
protected:
    // Gives the bars a thickness of 10 in both directions, since one style serves the vertical
    // bar, which uses the width, and the horizontal bar, which uses the height.
    void SetUp() override
    {
        GUISliderTest::SetUp();
        m_Bar = New<QE::GUIStyle>();
        static_cast<::GUIStyle*>(m_Bar.Get()->m_Ptr)->m_FixedWidth = 10;
        static_cast<::GUIStyle*>(m_Bar.Get()->m_Ptr)->m_FixedHeight = 10;
    }
    // One event through a view at (0, 0, 100, 100) over the given content; records the clip's scroll
    // offset and the visible size the state keeps.
    int View(InputEvent event, QE::Vector2& scroll, QE::Rect content, bool bars = true, bool wheel = true)
    {
        ControlsUser::s_Hooks.onGUI = [&, content, bars, wheel](MonoBehaviour&) {
            // With bars off they get the empty style and take no room, so the tests of the scroll
            // position are free of bar sizes.
            Ref<QE::GUIStyle> bar = bars ? Ref<QE::GUIStyle>(m_Bar.Get()) : QE::GUIStyle::get_none();
            // The position goes in and comes out, as in a script: the view may correct what the
            // caller passes.
            scroll = GUI::BeginScrollView(QE::Rect(0, 0, 100, 100), scroll, content, false, false, bar, bar,
                                          QE::GUIStyle::get_none());
            // Read between begin and end, because EndScrollView takes both the clip and the view
            // state off their stacks.
            m_Offset = GetGUIState().m_ClipState.GetTopClip()->m_ScrollOffset;
            Ref<QE::ScrollViewState> state = Oxbind::Cast<QE::ScrollViewState>(GUI::s_ScrollViewStates->Peek());
            m_Visible = QE::Vector2(state->visibleRect.m_Width, state->visibleRect.m_Height);
            GUI::EndScrollView(wheel);
        };
        return Dispatch(event);
    }
    static InputEvent Wheel(float x, float y, float dy)
    {
        InputEvent event = MakeEvent(InputEvent::kScrollWheel, x, y);
        // Vertical movement alone; the horizontal part stays zero.
        event.delta = Vector2f(0, dy);
        return event;
    }

    Oxbind::Handle<QE::GUIStyle> m_Bar;
    Vector2f m_Offset;
    QE::Vector2 m_Visible;
};

// 80 by 100 fits into 100 by 100, an equal height included, so no bar appears. With nothing to
// scroll, the position (5, 5) is corrected to the origin.
TEST_F(GUIScrollViewTest, ContentThatFitsShowsNoScrollbarAndReturnsTheOrigin)
{
    QE::Vector2 scroll(5, 5);
    View(MakeEvent(InputEvent::kRepaint), scroll, QE::Rect(0, 0, 80, 100));
    EXPECT_EQ(scroll.x, 0.0f);
    EXPECT_EQ(scroll.y, 0.0f);
    EXPECT_EQ(m_Visible.x, 100.0f);
    EXPECT_EQ(m_Visible.y, 100.0f);
}

// For 95 by 300 the height needs a vertical bar, which leaves 90 of the width; 95 no longer fits,
// so a horizontal bar comes and leaves 90 of the height. With 50 by 300 the content still fits
// into the 90, and the height stays 100.
TEST_F(GUIScrollViewTest, OneScrollbarThatTakesRoomBringsTheOther)
{
    // 95 wide fits 100 until a vertical bar takes 10; 95 high likewise.
    QE::Vector2 scroll;
    View(MakeEvent(InputEvent::kRepaint), scroll, QE::Rect(0, 0, 95, 300));
    EXPECT_EQ(m_Visible.x, 90.0f);
    EXPECT_EQ(m_Visible.y, 90.0f);
    View(MakeEvent(InputEvent::kRepaint), scroll, QE::Rect(0, 0, 300, 95));
    EXPECT_EQ(m_Visible.x, 90.0f);
    EXPECT_EQ(m_Visible.y, 90.0f);
    View(MakeEvent(InputEvent::kRepaint), scroll, QE::Rect(0, 0, 50, 300));
    EXPECT_EQ(m_Visible.x, 90.0f);
    EXPECT_EQ(m_Visible.y, 100.0f);
}

// The wheel is handled in EndScrollView, after BeginScrollView has already returned the position
// for this event. The new position therefore waits in the view's state, and the next begin hands
// it out.
TEST_F(GUIScrollViewTest, TheWheelMovesTheViewByTwentyAndTheNextBeginTakesItOver)
{
    const QE::Rect content(0, 0, 50, 300);
    QE::Vector2 scroll;
    EXPECT_EQ(View(Wheel(50, 50, 1), scroll, content, false), int(InputEvent::kUsed));
    QE::Vector2 stale; // the script passes its old position
    View(MakeEvent(InputEvent::kRepaint), stale, content, false);
    // The state's 20 wins over the 0 that the script passed. The clip's offset has the opposite
    // sign, as the content moves up when the view moves down.
    EXPECT_EQ(stale.y, 20.0f);
    EXPECT_EQ(m_Offset.y, -20.0f);

    const struct
    {
        const char* name;
        float x;
        bool wheel;
    } ignored[] = {{"outside", 150, true}, {"wheel off", 50, false}};
    for (const auto& c : ignored)
    {
        QE::Vector2 kept(0, 20);
        // The event keeps its type, so an enclosing control could still use it.
        EXPECT_EQ(View(Wheel(c.x, 50, 1), kept, content, false, c.wheel), int(InputEvent::kScrollWheel)) << c.name;
        QE::Vector2 next(0, 20);
        View(MakeEvent(InputEvent::kRepaint), next, content, false);
        EXPECT_EQ(next.y, 20.0f) << c.name;
    }
}

// The script keeps its exact 10.5, while the clip gets a whole number of pixels: -10.5 becomes -11
// and not -10.
TEST_F(GUIScrollViewTest, AFractionalScrollPositionRoundsTheClipOffsetAwayFromZero)
{
    QE::Vector2 scroll(0, 10.5f);
    View(MakeEvent(InputEvent::kRepaint), scroll, QE::Rect(0, 0, 50, 300), false);
    EXPECT_EQ(scroll.y, 10.5f);
    EXPECT_EQ(m_Offset.y, -11.0f);
}

// ---- Laid-out controls ----------------------------------------------------------------------------

class GUILayoutFrontTest : public GUIScriptControlsTest
{
protected:
    static ::GUIStyle& Native(const Ref<QE::GUIStyle>& style) { return *static_cast<::GUIStyle*>(style->m_Ptr); }
    // A style without margins; stretching as asked.
    static Ref<QE::GUIStyle> Plain(bool stretch)
    {
        // Margins stay at zero, so the expected positions in the tests are plain sums of sizes and
        // spaces.
        Ref<QE::GUIStyle> style = New<QE::GUIStyle>();
        style->set_stretchWidth(stretch);
        style->set_stretchHeight(false);
        return style;
    }
    static GUILayout::Options Opts(std::initializer_list<Ref<QE::GUILayoutOption>> options)
    {
        return Oxbind::Array<QE::GUILayoutOption>::New(options);
    }
    // Layout, then Repaint, of the body; the rectangles the body records in the repaint.
    std::vector<QE::Rect> LayoutAndRepaint(std::function<void(std::vector<QE::Rect>&)> body)
    {
        // Filled by the repaint, since the hook empties the list at the start of each pass and so
        // drops what the layout recorded.
        std::vector<QE::Rect> rects;
        ControlsUser::s_Hooks.onGUI = [&](MonoBehaviour&) {
            rects.clear();
            body(rects);
        };
        // Layout has to come first: it collects the entries and calculates their rectangles, and
        // the repaint looks them up in the same order. A body must therefore make the same calls
        // in both passes.
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kRepaint));
        return rects;
    }
};

// Each case compares x, y, width and height. A space of 10 after an entry of 20 by 10 puts the
// next one at y 20 in a vertical group and at x 30 in a horizontal one. The flexible space takes
// 200 - 20 - 30 = 150, so the last entry starts at 170.
TEST_F(GUILayoutFrontTest, SpacesFollowTheGroupsDirectionAndFlexibleSpaceAndOptionsShareTheStretch)
{
    Oxbind::Handle<QE::GUIStyle> fixed(Plain(false));
    Oxbind::Handle<QE::GUIStyle> stretching(Plain(true));
    auto rect = [&](float w, float h, GUILayout::Options options = nullptr) {
        return GUILayoutUtility::GetRect(w, h, fixed.Get(), options);
    };
    struct Case
    {
        const char* name;
        std::function<void(std::vector<QE::Rect>&)> body;
        std::vector<std::array<float, 4>> expected;
    } const cases[] = {
        {"space in a vertical group",
         [&](std::vector<QE::Rect>& out) {
             GUILayout::BeginArea(QE::Rect(0, 0, 200, 100));
             out.push_back(rect(20, 10));
             GUILayout::Space(10);
             out.push_back(rect(20, 10));
             GUILayout::EndArea();
         },
         {{0, 0, 20, 10}, {0, 20, 20, 10}}},
        {"space in a horizontal group",
         [&](std::vector<QE::Rect>& out) {
             GUILayout::BeginArea(QE::Rect(0, 0, 200, 100));
             GUILayout::BeginHorizontal(nullptr);
             out.push_back(rect(20, 10));
             GUILayout::Space(10);
             out.push_back(rect(20, 10));
             GUILayout::EndHorizontal();
             GUILayout::EndArea();
         },
         {{0, 0, 20, 10}, {30, 0, 20, 10}}},
        {"flexible space",
         [&](std::vector<QE::Rect>& out) {
             GUILayout::BeginArea(QE::Rect(0, 0, 200, 100));
             GUILayout::BeginHorizontal(nullptr);
             out.push_back(rect(20, 10));
             GUILayout::FlexibleSpace();
             out.push_back(rect(30, 10));
             GUILayout::EndHorizontal();
             GUILayout::EndArea();
         },
         {{0, 0, 20, 10}, {170, 0, 30, 10}}},
        {"expand width",
         [&](std::vector<QE::Rect>& out) {
             GUILayout::BeginArea(QE::Rect(0, 0, 200, 100));
             // The stretching style fills the area's 200. The same style with the option falls
             // back to the requested 20, so the option overrides the style.
             out.push_back(GUILayoutUtility::GetRect(20, 10, stretching.Get(), nullptr));
             out.push_back(GUILayoutUtility::GetRect(20, 10, stretching.Get(), Opts({GUILayout::ExpandWidth(false)})));
             GUILayout::EndArea();
         },
         {{0, 0, 200, 10}, {0, 10, 20, 10}}},
    };
    for (const Case& c : cases)
    {
        const std::vector<QE::Rect> rects = LayoutAndRepaint(c.body);
        // Asserted, not just expected, because the loop below uses the index for both lists.
        ASSERT_EQ(rects.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            EXPECT_EQ(rects[i].m_XMin, c.expected[i][0]) << c.name << " " << i;
            EXPECT_EQ(rects[i].m_YMin, c.expected[i][1]) << c.name << " " << i;
            EXPECT_EQ(rects[i].m_Width, c.expected[i][2]) << c.name << " " << i;
            EXPECT_EQ(rects[i].m_Height, c.expected[i][3]) << c.name << " " << i;
        }
    }
    const Ref<QE::GUILayoutOption> narrow = GUILayout::ExpandWidth(false);
    EXPECT_EQ(narrow->type, QE::GUILayoutOptionType::stretchWidth);
    // The option has no type of its own: ExpandWidth(false) is a stretchWidth option with the
    // boxed integer 0.
    EXPECT_EQ(Oxbind::Unbox<int32_t>(narrow->value), 0);
}

// Both groups get the empty style and a null content. The vertical one looks at its style alone
// and draws nothing. The horizontal one looks at the content too, and null is not GUIContent.none,
// so it draws.
TEST_F(GUILayoutFrontTest, AVerticalGroupDrawsABoxOnlyWithAStyleAHorizontalOneWithContentToo)
{
    // A null content makes the drawing style say so (Drew); GUIStyle.none with it still draws.
    bool vertical = true;
    ControlsUser::s_Hooks.onGUI = [&](MonoBehaviour&) {
        if (vertical)
        {
            GUILayout::BeginVertical(nullptr, QE::GUIStyle::get_none(), nullptr);
            GUILayout::EndVertical();
        }
        else
        {
            GUILayout::BeginHorizontal(nullptr, QE::GUIStyle::get_none(), nullptr);
            GUILayout::EndHorizontal();
        }
    };
    for (bool v : {true, false})
    {
        vertical = v;
        Dispatch(MakeEvent(InputEvent::kLayout));
        // Cleared after the layout, so that the repaint alone decides the answer of Drew.
        m_Log.Clear();
        Dispatch(MakeEvent(InputEvent::kRepaint));
        EXPECT_EQ(Drew(), !v) << (v ? "vertical" : "horizontal");
    }
}

TEST_F(GUILayoutFrontTest, EndAreaInAUsedEventPopsNothing)
{
    // The layout calls are made straight from the test, without a dispatch, so it has to claim to
    // be inside OnGUI itself. TearDown sets the depth back to zero.
    GetGUIState().m_OnGUIDepth = 1;
    // Writes into the native event behind Event.current, which lets the test change the type
    // between two calls as a control that uses the event would.
    auto setType = [](int type) { static_cast<InputEvent*>(QE::Event::get_current()->m_Ptr)->type = type; };
    setType(InputEvent::kLayout);
    GUILayoutUtility::Begin(55);
    GUILayout::BeginArea(QE::Rect(10, 10, 50, 50));
    // Counted with the area open, so the numbers include its group and its clip.
    const int groups = GUILayoutUtility::current->layoutGroups->get_Count();
    const int clips = GetGUIState().m_ClipState.GetCount();
    // In a used event EndArea has to leave both stacks as they are.
    setType(InputEvent::kUsed);
    GUILayout::EndArea();
    EXPECT_EQ(GUILayoutUtility::current->layoutGroups->get_Count(), groups);
    EXPECT_EQ(GetGUIState().m_ClipState.GetCount(), clips);
    // Back in a layout event the same call removes one group, which shows that the area was still
    // open and that the used type alone held EndArea back.
    setType(InputEvent::kLayout);
    GUILayout::EndArea();
    EXPECT_EQ(GUILayoutUtility::current->layoutGroups->get_Count(), groups - 1);
}

// A click needs the press and the release over the button. The style stretches, so the button
// fills the area's width from x 100 to 300: a release at 150 counts, one at 350 does not.
TEST_F(GUILayoutFrontTest, AButtonInAnAreaCountsAClickReleasedOverIt)
{
    Oxbind::Handle<QE::GUISkin> skin(QE::ScriptableObject::CreateInstance<QE::GUISkin>());
    skin.Get()->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&QuarnTest::BitmapFont()));
    Ref<QE::GUIStyle> button = Plain(true);
    Native(button).m_Font = &QuarnTest::BitmapFont();
    Native(button).m_Padding = ::RectOffset{6, 6, 3, 3};
    Native(button).m_Margin = ::RectOffset{4, 4, 4, 4};
    skin.Get()->set_button(button);
    int clicks = 0;
    std::vector<QE::Rect> repainted;
    ControlsUser::s_Hooks.onGUI = [&](MonoBehaviour&) {
        // The skin is set in every pass, before the button, because GUILayout.Button takes its
        // style from the current skin.
        GUI::set_skin(skin.Get());
        GUILayout::BeginArea(QE::Rect(100, 50, 200, 300));
        if (GUILayout::Button(System::String::New("OK"), nullptr))
            ++clicks;
        GUILayout::EndArea();
    };
    const struct
    {
        float releaseX;
        int clicks;
    } cases[] = {{150, 1}, {350, 0}};
    for (const auto& c : cases)
    {
        clicks = 0;
        // Each mouse event gets a layout first, as the button's rectangle for that event comes
        // from it.
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseDown, 150, 60));
        // The press captures the mouse but does not count as a click yet.
        EXPECT_EQ(clicks, 0);
        Dispatch(MakeEvent(InputEvent::kLayout));
        Dispatch(MakeEvent(InputEvent::kMouseUp, c.releaseX, 60));
        EXPECT_EQ(clicks, c.clicks) << c.releaseX;
    }

    // The same pair from the event queue: the click comes in the MouseUp and both events leave the queue.
    GUIEventManager& queue = GetGUIEventManager();
    clicks = 0;
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 150, 60));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseUp, 150, 60));
    // No layout is dispatched by hand here: the manager has to run it for each queued event, or
    // the button would have no rectangle to hit.
    GetGUIManager().SendQueuedEvents();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(queue.GetEventCount(), 0);
}

// The content is 300 high in a view of 100, so a vertical bar takes 10 of the width. The content's
// 50 still fit into the remaining 90, so no horizontal bar comes and the height stays 100.
TEST_F(GUILayoutFrontTest, ALaidOutScrollViewPassesItsContentsHeightAndShowsAVerticalBar)
{
    Oxbind::Handle<QE::GUIStyle> fixed(Plain(false));
    Oxbind::Handle<QE::GUIStyle> bar(Plain(false));
    Native(bar.Get()).m_FixedWidth = 10;
    Native(bar.Get()).m_FixedHeight = 10;
    QE::Rect view, visible;
    LayoutAndRepaint([&](std::vector<QE::Rect>&) {
        GUILayout::BeginArea(QE::Rect(0, 0, 100, 100));
        GUILayout::BeginScrollView(QE::Vector2(0, 0), false, false, bar.Get(), bar.Get(), QE::GUIStyle::get_none(),
                                   nullptr);
        GUILayoutUtility::GetRect(50, 300, fixed.Get(), nullptr);
        Ref<QE::ScrollViewState> state = Oxbind::Cast<QE::ScrollViewState>(GUI::s_ScrollViewStates->Peek());
        // Written in both passes; the repaint comes last, so its values are the ones checked,
        // after the layout has measured the content.
        view = state->viewRect;
        visible = state->visibleRect;
        GUILayout::EndScrollView();
        GUILayout::EndArea();
    });
    EXPECT_EQ(view.m_Height, 300.0f);
    EXPECT_EQ(visible.m_Width, 90.0f);
    EXPECT_EQ(visible.m_Height, 100.0f);
}

// Read by the window body, a plain function that cannot capture the size from the test.
int32_t s_WindowContentWidth = 0;
void SizedWindowBody(int32_t)
{
    GUILayoutUtility::GetRect(float(s_WindowContentWidth), 20, QE::GUIStyle::get_none(), nullptr);
}

// The option asks for 300. Content of 50 is widened to it, while content of 400 is wider than the
// option and makes the window 400. The second size uses the same window id, so the window has to
// adapt from one loop to the next.
TEST_F(GUILayoutFrontTest, ALaidOutWindowWithAWidthOptionTakesThatWidthAndTheNativeWindowToo)
{
    Oxbind::Handle<QE::GUI::WindowFunction> body(Oxbind::NewDelegate<QE::GUI::WindowFunction>(&SizedWindowBody));
    Oxbind::Handle<QE::GUIStyle> windowStyle(Plain(false));
    Oxbind::Handle<QE::GUISkin> skin(QE::ScriptableObject::CreateInstance<QE::GUISkin>());
    skin.Get()->m_Font = Ref<QE::Font>::FromObject(Scripting::ScriptingWrapperFor(&QuarnTest::BitmapFont()));
    skin.Get()->set_window(windowStyle.Get());
    QE::Rect returned;
    ControlsUser::s_Hooks.onGUI = [&](MonoBehaviour&) {
        GUI::set_skin(skin.Get());
        returned = GUILayout::Window(9, QE::Rect(10, 20, 100, 50), body.Get(), System::String::New("w"),
                                     Opts({GUILayout::Width(300)}));
    };
    for (int32_t content : {50, 400})
    {
        s_WindowContentWidth = content;
        // Layout alone: this device has no GUI shaders for the title a repaint would draw. The
        // second pass reads the native window as the first one's layout left it.
        Dispatch(MakeEvent(InputEvent::kLayout));
        const float expected = content < 300 ? 300.0f : float(content);
        // The first pass is checked in the layout data stored for window 9; the argument true
        // selects the windows' list.
        EXPECT_EQ(GUILayoutUtility::SelectIDList(9, true)->topLevel->rect.m_Width, expected) << content;
        Dispatch(MakeEvent(InputEvent::kLayout));
        // The second pass returns the rectangle of the native window, so this shows that the
        // calculated width reached it. The left edge below stays at 10, so the window grows to the
        // right.
        EXPECT_EQ(returned.m_Width, expected) << content;
        EXPECT_EQ(returned.m_XMin, 10.0f) << content;
    }
}
// ---- Text editor ----------------------------------------------------------------------------------

using TextEditorTest = GUIScriptControlsTest;

std::string Text(const Ref<QE::TextEditor>& editor)
{
    return editor->content->get_text()->ToUTF8();
}

// An editor with a selection between the two indices, which may come in either order. Equal
// indices mean a caret without a selection.
Ref<QE::TextEditor> Editor(const char* text, int32_t pos, int32_t selectPos)
{
    Ref<QE::TextEditor> editor = New<QE::TextEditor>();
    editor->content->set_text(System::String::New(text));
    editor->pos = pos;
    editor->selectPos = selectPos;
    return editor;
}

// Deleting 2 to 7 from "hello world" removes "llo w" and leaves "heorld", whichever index is the
// larger. Indices past the end are brought back to it: 20 in "abc" counts as 3, and 9 with 9
// deletes nothing but still ends at 3.
TEST_F(TextEditorTest, DeletingASelectionLeavesBothIndicesAtItsStart)
{
    const struct
    {
        const char* text;
        int32_t pos, selectPos;
        bool deleted;
        const char* result;
        int32_t at;
    } cases[] = {
        {"hello world", 7, 2, true, "heorld", 2}, {"hello world", 2, 7, true, "heorld", 2},
        {"hello", 3, 3, false, "hello", 3},       {"abc", 20, 1, true, "a", 1},
        {"abc", 9, 9, false, "abc", 3},
    };
    for (const auto& c : cases)
    {
        Ref<QE::TextEditor> editor = Editor(c.text, c.pos, c.selectPos);
        EXPECT_EQ(editor->DeleteSelection(), c.deleted) << c.text << " " << c.pos << " " << c.selectPos;
        EXPECT_EQ(Text(editor), c.result) << c.text << " " << c.pos << " " << c.selectPos;
        EXPECT_EQ(editor->pos, c.at);
        EXPECT_EQ(editor->selectPos, c.at);
    }
}

TEST_F(TextEditorTest, PastingReplacesTheSelectionAndAnEmptyBufferPastesNothing)
{
    // The selection 1 to 3 of "hello" is "el"; replacing it with "abc" gives "habclo", with the
    // caret after the inserted text at 1 + 3 = 4.
    QE::GUIUtility::set_systemCopyBuffer(System::String::New("abc"));
    Ref<QE::TextEditor> editor = Editor("hello", 1, 3);
    // Any value but -1 will do; pasting has to clear it.
    editor->m_iAltCursorPos = 2;
    EXPECT_TRUE(editor->Paste());
    EXPECT_EQ(Text(editor), "habclo");
    EXPECT_EQ(editor->pos, 4);
    EXPECT_EQ(editor->selectPos, 4);
    EXPECT_EQ(editor->m_iAltCursorPos, -1);
    EXPECT_TRUE(editor->m_TextHeightPotentiallyChanged);

    // An empty buffer does not count as a replacement by nothing: Paste answers false, and the
    // selected text, both indices and the scroll offset stay as they were.
    QE::GUIUtility::set_systemCopyBuffer(System::String::New(""));
    editor = Editor("hello", 1, 3);
    editor->scrollOffset = QE::Vector2(5, 0);
    EXPECT_FALSE(editor->Paste());
    EXPECT_EQ(Text(editor), "hello");
    EXPECT_EQ(editor->pos, 1);
    EXPECT_EQ(editor->selectPos, 3);
    EXPECT_EQ(editor->scrollOffset.x, 5.0f);

    // Null is an error for ReplaceSelection, unlike the empty buffer above.
    EXPECT_THROW(Editor("hello", 1, 3)->ReplaceSelection(nullptr), Oxbind::ScriptException);
}

TEST_F(TextEditorTest, CopyWritesTheSelectionExceptFromAPasswordField)
{
    // A known text in the buffer, so that a copy which should do nothing can be told from one that
    // writes.
    QE::GUIUtility::set_systemCopyBuffer(System::String::New("kept"));
    Ref<QE::TextEditor> secret = Editor("hello", 4, 1);
    secret->isPasswordField = true;
    secret->Copy();
    EXPECT_EQ(QE::GUIUtility::get_systemCopyBuffer()->ToUTF8(), "kept");
    // Without a selection the buffer is left alone instead of being emptied.
    Editor("hello", 2, 2)->Copy();
    EXPECT_EQ(QE::GUIUtility::get_systemCopyBuffer()->ToUTF8(), "kept");
    Editor("hello", 4, 1)->Copy();
    EXPECT_EQ(QE::GUIUtility::get_systemCopyBuffer()->ToUTF8(), "ell");
}

// A single-line editor selects from 0 to its length, 5 for "hello". A multiline one puts both
// indices at 0, whatever they were before. Selecting all of an empty text leaves an empty
// selection.
TEST_F(TextEditorTest, FocusSelectsAllOnlyInASingleLineEditor)
{
    Ref<QE::TextEditor> single = Editor("hello", 2, 2);
    single->OnFocus();
    EXPECT_EQ(single->pos, 0);
    EXPECT_EQ(single->selectPos, 5);
    EXPECT_TRUE(single->m_HasFocus);
    Ref<QE::TextEditor> multi = Editor("hello", 2, 2);
    multi->multiline = true;
    multi->OnFocus();
    EXPECT_EQ(multi->pos, 0);
    EXPECT_EQ(multi->selectPos, 0);
    Ref<QE::TextEditor> empty = Editor("", 0, 0);
    empty->SelectAll();
    EXPECT_EQ(empty->selectPos, 0);
}

TEST_F(TextEditorTest, ATextShorterThanTheViewKeepsNoHorizontalScroll)
{
    Ref<QE::TextEditor> editor = Editor("hi", 2, 2);
    editor->style = New<QE::GUIStyle>();
    // The editor measures its text with the style's font, so the style needs one before the scroll
    // offset can be calculated.
    static_cast<::GUIStyle*>(editor->style->m_Ptr)->m_Font = &QuarnTest::BitmapFont();
    editor->position = QE::Rect(0, 0, 200, 20);
    // Both parts start at values the text cannot need: "hi" is far narrower than 200. The update
    // has to bring them back to zero instead of keeping the old scroll.
    editor->scrollOffset = QE::Vector2(50, -3);
    editor->UpdateScrollOffset();
    EXPECT_EQ(editor->scrollOffset.x, 0.0f);
    EXPECT_EQ(editor->scrollOffset.y, 0.0f);
}
} // namespace
