// The GUI manager's walk: layout pass and depth order, who gets input events and who is skipped,
// repaint order with the windows' place, the queue, keyboard focus, the authorisation dialog and a
// locked cursor.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/NativeGUIParticipant.h"

namespace
{
using QuarnTest::GUIDispatchTest;
using QuarnTest::KeyEvent;
using QuarnTest::MakeEvent;
using QuarnTest::NativeGUIParticipant;
using ::testing::ElementsAre;

// Puts small native participants into the GUI manager, sends events through it and checks who was
// called, in what order and with which event type. Participants given a log write their name and
// the event type to it, so one list shows the whole walk, including the Layout calls that come
// before an event. UseWhen lets a participant consume one type by turning the current event into
// kUsed, and other types pass through it untouched. The native participants are locals that the
// manager reaches through their nodes.
void UseWhen(NativeGUIParticipant& participant, int type)
{
    // The type is captured by value because the hook runs long after this function has returned.
    participant.onGUI = [type](GUIState& state) {
        if (state.m_CurrentEvent->type == type)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    };
}

// Layout 8, MouseDown 0, Repaint 7; "*" marks a call without layout.
TEST_F(GUIDispatchTest, LayoutParticipantsGetLayoutThenTheEventInOrderUntilOneUsesIt)
{
    std::vector<std::string> log;
    NativeGUIParticipant a("a"), b("b"), c("c");
    for (NativeGUIParticipant* p : {&a, &b, &c})
    {
        p->log = &log;
        GetGUIManager().AddGUIScript(p->Node());
    }
    // Only the MouseDown is consumed, so c still gets its Layout and misses just the event itself.
    UseWhen(b, InputEvent::kMouseDown);

    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown)), int(InputEvent::kUsed));
    EXPECT_THAT(log, ElementsAre("a:8", "b:8", "c:8", "a:0", "b:0"));
}

TEST_F(GUIDispatchTest, ParticipantsWithoutLayoutComeFirstAndAreSkippedOnceOneUsedTheEvent)
{
    std::vector<std::string> log;
    // The false turns layout off for a participant: it gets the event directly, without a Layout
    // call before it.
    NativeGUIParticipant layout("l"), first("n1", false), second("n2", false);
    for (NativeGUIParticipant* p : {&layout, &first, &second})
    {
        p->log = &log;
        GetGUIManager().AddGUIScript(p->Node());
    }
    // The layout participant was added first and still comes last, as those without layout are
    // walked before it.
    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown)), int(InputEvent::kMouseDown));
    EXPECT_THAT(log, ElementsAre("n1:0*", "n2:0*", "l:8", "l:0"));

    // The log only grows, so it is emptied before the second dispatch is checked.
    log.clear();
    UseWhen(first, InputEvent::kMouseDown);
    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown)), int(InputEvent::kUsed));
    // The layout participant still lays out, but no one gets the used event.
    EXPECT_THAT(log, ElementsAre("n1:0*", "l:8"));
}

TEST_F(GUIDispatchTest, DepthOrdersInputFrontToBackAndRepaintsBackToFrontWithTheWindowsAfterDepthOne)
{
    std::vector<std::string> log;
    NativeGUIParticipant back("back"), front("front"), alsoOne("one"), middle("middle");
    // Smaller depths are nearer the front: front at -2 gets input first and is painted last. The
    // two at depth 1 show what a tie does: middle was added before one, so it is first for input
    // and second for repaints.
    back.depth = 5;
    front.depth = -2;
    middle.depth = 1;
    alsoOne.depth = 1;
    for (NativeGUIParticipant* p : {&back, &front, &middle, &alsoOne})
    {
        p->log = &log;
        GetGUIManager().AddGUIScript(p->Node());
    }
    // A window from the middle participant, so the windows' drawing shows in the log.
    std::vector<std::string>* windowLog = &log;
    middle.onGUI = [](GUIState& state) {
        // The window lies far from the mouse at 0, 0, so it gets Layout and Repaint but no
        // MouseDown in the logs below.
        IMGUI::DoWindow(state, 7, Rectf(500, 500, 10, 10), nullptr, GUIContent(), nullptr, nullptr, false, false);
    };
    // The window caller is a lambda without captures, so it reaches the log through a static.
    // TearDown removes the caller, so the pointer is not used once the log is gone.
    static std::vector<std::string>* s_Log;
    s_Log = windowLog;
    SetGUIWindowFunctionCaller([](GUIWindow& window, GUIState& state) {
        s_Log->push_back("window" + std::to_string(window.m_ID) + ":" + std::to_string(state.m_CurrentEvent->type));
    });

    Dispatch(MakeEvent(InputEvent::kMouseDown));
    // Layout in registration order (the window's layout after it), then the event by depth; equal
    // depths keep their registration order.
    EXPECT_THAT(log, ElementsAre("back:8", "front:8", "middle:8", "one:8", "window7:8", "front:0", "middle:0", "one:0",
                                 "back:0"));

    log.clear();
    Dispatch(MakeEvent(InputEvent::kRepaint));
    EXPECT_THAT(log, ElementsAre("back:8", "front:8", "middle:8", "one:8", "window7:8", "back:7", "one:7", "middle:7",
                                 "window7:7", "front:7"));
}

TEST_F(GUIDispatchTest, OnlyTheUsedOfTwoQueuedMouseDownsLeavesTheQueue)
{
    NativeGUIParticipant p("p");
    GetGUIManager().AddGUIScript(p.Node());
    // Consumes only clicks right of x = 50, so of the two queued below the one at 90 is used and
    // the one at 10 is not.
    p.onGUI = [](GUIState& state) {
        if (state.m_CurrentEvent->type == InputEvent::kMouseDown && state.m_CurrentEvent->mousePosition.x > 50.0f)
            state.m_CurrentEvent->type = InputEvent::kUsed;
    };
    GUIEventManager& queue = GetGUIEventManager();
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 10, 10));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 90, 10));
    GetGUIManager().SendQueuedEvents();

    ASSERT_EQ(queue.GetEventCount(), 1);
    EXPECT_EQ(queue.GetEventAtIndex(0).mousePosition.x, 10.0f);
    // One used click among those sent is enough to set this, even though the other went unused.
    EXPECT_TRUE(GetGUIManager().GetMouseUsed());
}

TEST_F(GUIDispatchTest, KeyboardControlIsClearedByAnUnusedMouseDownAndTabFindsNothingFocusable)
{
    NativeGUIParticipant p("p");
    GetGUIManager().AddGUIScript(p.Node());
    // The control asks for native focus, which does not make it a stop for Tab.
    p.onGUI = [](GUIState& state) { state.GetControlID(1, kNativeFocus); };
    GUIKeyboardState& master = GetGUIManager().GetMasterState();

    master.m_KeyboardControl = 42;
    // An ordinary key leaves the focus alone, so the clearing below is due to the mouse.
    Dispatch(KeyEvent('x'));
    EXPECT_EQ(master.m_KeyboardControl, 42);
    Dispatch(MakeEvent(InputEvent::kMouseDown));
    EXPECT_EQ(master.m_KeyboardControl, 0);

    // Only a native control: Tab and Shift-Tab find nothing to focus.
    master.m_KeyboardControl = 42;
    Dispatch(KeyEvent(9));
    EXPECT_EQ(master.m_KeyboardControl, 0);
    master.m_KeyboardControl = 42;
    // Shift-Tab arrives as character 25 with the shift modifier, not as character 9.
    Dispatch(KeyEvent(25, InputEvent::kShift));
    EXPECT_EQ(master.m_KeyboardControl, 0);
}

TEST_F(GUIDispatchTest, TabMovesTheFocusBetweenParticipantsInDepthOrder)
{
    NativeGUIParticipant a("a"), b("b");
    a.depth = 2;
    // The ids are only known once the hooks have run, so they are stored by each pass and compared
    // after the dispatch.
    int idA = 0, idB = 0;
    a.onGUI = [&idA](GUIState& state) { idA = state.GetControlID(1, kKeyboardFocus); };
    b.onGUI = [&idB](GUIState& state) { idB = state.GetControlID(1, kKeyboardFocus); };
    GetGUIManager().AddGUIScript(a.Node());
    GetGUIManager().AddGUIScript(b.Node());
    GUIKeyboardState& master = GetGUIManager().GetMasterState();

    // With nothing focused, Tab takes the first control in depth order. That is b, although a was
    // registered first, because a lies further back at depth 2.
    Dispatch(KeyEvent(9));
    EXPECT_EQ(master.m_KeyboardControl, idB);
    Dispatch(KeyEvent(9));
    EXPECT_EQ(master.m_KeyboardControl, idA);
    // Goes backwards from a to b.
    Dispatch(KeyEvent(25, InputEvent::kShift));
    EXPECT_EQ(master.m_KeyboardControl, idB);
}

// Lets the captureless source below reach a dialog that is local to the test. TearDown removes the
// source, so the pointer is not read after the dialog is gone.
const GUIObjectWrapper* s_Dialog = nullptr;

TEST_F(GUIDispatchTest, WhileTheAuthorisationDialogShowsOnlyItGetsEvents)
{
    std::vector<std::string> log;
    NativeGUIParticipant script("script"), dialog("dialog");
    script.log = dialog.log = &log;
    GetGUIManager().AddGUIScript(script.Node());
    s_Dialog = &dialog.Wrapper();
    GUIManager::SetAuthorizationDialogSource([] { return s_Dialog; });

    Dispatch(MakeEvent(InputEvent::kMouseDown));
    Dispatch(MakeEvent(InputEvent::kRepaint));
    // The registered script does not even get the Layout calls; the dialog has the whole walk to
    // itself for both events.
    EXPECT_THAT(log, ElementsAre("dialog:8", "dialog:0", "dialog:8", "dialog:7"));
}

TEST_F(GUIDispatchTest, ALockedCursorMovesTheMouseFarAway)
{
    NativeGUIParticipant p("p");
    GetGUIManager().AddGUIScript(p.Node());
    Vector2f seen;
    // Overwritten on each call, so it ends up holding the position from the last one, the
    // MouseDown.
    p.onGUI = [&seen](GUIState& state) { seen = state.m_CurrentEvent->mousePosition; };
    GetRecordingScreenManager()->lockCursor = true;
    Dispatch(MakeEvent(InputEvent::kMouseDown, 30, 40));
    EXPECT_EQ(seen, Vector2f(-10000.0f, -10000.0f));
}

TEST_F(GUIDispatchTest, WithoutParticipantsNothingRunsAndTheMouseCountsAsUnused)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 10, 10));
    GetGUIManager().SendQueuedEvents();
    // With no one to use it, the click stays in the queue.
    EXPECT_EQ(queue.GetEventCount(), 1);
    EXPECT_FALSE(GetGUIManager().GetMouseUsed());

    // A participant that leaves its list during the walk (a script destroyed from OnGUI).
    std::vector<std::string> log;
    NativeGUIParticipant leaving("leaving", false), staying("staying", false);
    leaving.log = staying.log = &log;
    // The participant takes its own node out of the list that is being walked. The walk still has
    // to reach the one after it, and the second dispatch must no longer call the one that left.
    leaving.onGUI = [&leaving](GUIState&) { leaving.Node().RemoveFromList(); };
    GetGUIManager().AddGUIScript(leaving.Node());
    GetGUIManager().AddGUIScript(staying.Node());
    Dispatch(MakeEvent(InputEvent::kMouseDown));
    Dispatch(MakeEvent(InputEvent::kMouseDown));
    EXPECT_THAT(log, ElementsAre("leaving:0*", "staying:0*", "staying:0*"));
}
} // namespace
