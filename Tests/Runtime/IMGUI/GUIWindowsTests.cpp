// Windows declared by a participant: focus and z-order from clicks, windows that stop being
// declared, events for the focused window while a control is hot, modal windows, rectangles moved
// by the layout and the script objects a window holds.
#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/NativeGUIParticipant.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;
using QuarnTest::NativeGUIParticipant;
using ::testing::ElementsAre;

// Drives windows through whole event dispatches and checks their order, focus, modality and hold
// on script objects. The fixture adds one native participant that declares the entries of
// `windows` again through IMGUI::DoWindow on each pass, so a test changes the GUI by editing that
// vector and dispatching. The window function is replaced by a recorder that logs "id:type" and
// then runs an optional body. An event is preceded by a layout pass (type 8), so one dispatch
// leaves entries for both.
struct DeclaredWindow
{
    int id;
    Rectf rect;
    bool modal;
};

// "id:type" of every window function call; the body runs inside the window.
std::vector<std::string> s_WindowCalls;
// The ids the script-side window function was called with.
std::vector<int32_t> s_WindowFunctionIDs;
// Reports through a file-level vector because the delegate is made from a plain function address,
// which can carry no captured state.
void RecordWindowFunction(int32_t id)
{
    s_WindowFunctionIDs.push_back(id);
}
// Run by the recorder after it has logged the call; empty means the window has no content. Tests
// store lambdas here that capture their locals by reference, so it must not run once the test body
// has returned.
std::function<void(GUIWindow&, GUIState&)> s_WindowBody;

class GUIWindowsTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        // File-level state outlives a fixture object, so entries from an earlier test would
        // otherwise show up in this one.
        s_WindowCalls.clear();
        s_WindowBody = nullptr;
        SetGUIWindowFunctionCaller([](GUIWindow& window, GUIState& state) {
            s_WindowCalls.push_back(std::to_string(window.m_ID) + ":" + std::to_string(state.m_CurrentEvent->type));
            if (s_WindowBody)
                s_WindowBody(window, state);
        });
        // The participant's own logging stays off because the callback below writes "script:type"
        // itself; with both on, each pass would be logged twice.
        m_Script.recording = false;
        m_Script.log = &m_Log;
        m_Script.onGUI = [this](GUIState& state) {
            m_Log.push_back("script:" + std::to_string(state.m_CurrentEvent->type));
            // The declared rectangle is passed unchanged on each pass, so a move made by the GUI
            // shows only in m_Returned.
            for (const DeclaredWindow& w : windows)
                m_Returned[w.id] =
                    IMGUI::DoWindow(state, w.id, w.rect, m_Delegate, GUIContent(), m_Style, nullptr, false, w.modal);
            // The hook is emptied before it is called, so within a dispatch it fires in the layout
            // pass and the pass for the event itself finds it null.
            if (afterDeclaring)
                std::exchange(afterDeclaring, nullptr)(state);
        };
        GetGUIManager().AddGUIScript(m_Script.Node());
    }
    void TearDown() override
    {
        s_WindowBody = nullptr;
        GUIDispatchTest::TearDown();
    }
    GUIWindowState& Windows() { return *GetGUIManager().GetMasterState().m_Windows; }
    // Ids in list order, front window first. A modal window is held in m_ModalWindow and does not
    // appear here.
    std::vector<int> ListedIDs()
    {
        std::vector<int> ids;
        for (GUIWindow* w : Windows().m_WindowList)
            ids.push_back(w->m_ID);
        return ids;
    }

    std::vector<DeclaredWindow> windows;
    // Runs once, after the next declarations.
    std::function<void(GUIState&)> afterDeclaring;
    NativeGUIParticipant m_Script{"script"};
    std::vector<std::string> m_Log;
    // The last rectangle DoWindow gave back per id; the event's own pass overwrites the value from
    // the layout pass.
    std::map<int, Rectf> m_Returned;
    // Null unless a test needs real script objects; the recorder itself reads neither the delegate
    // nor the style.
    ScriptingObject* m_Delegate = nullptr;
    ScriptingObject* m_Style = nullptr;
};

TEST_F(GUIWindowsTest, AClickBringsTheWindowUnderTheMouseToTheFrontAndFocusesIt)
{
    // 1 is declared first, so it is at the front; 2 lies partly behind it.
    windows = {{1, Rectf(0, 0, 100, 100), false}, {2, Rectf(50, 50, 100, 100), false}};
    Dispatch(MakeEvent(InputEvent::kLayout));
    EXPECT_THAT(ListedIDs(), ElementsAre(1, 2));

    s_WindowCalls.clear();
    // Window 2 spans 50 to 150 on both axes and window 1 ends at 100, so (120, 120) hits only the
    // one at the back.
    Dispatch(MakeEvent(InputEvent::kMouseDown, 120, 120));
    EXPECT_THAT(ListedIDs(), ElementsAre(2, 1));
    EXPECT_EQ(Windows().m_FocusedWindow, 2);
    // Only the clicked window's function sees the press (after the layout pass of both).
    EXPECT_THAT(s_WindowCalls, ElementsAre("1:8", "2:8", "2:0"));

    Dispatch(MakeEvent(InputEvent::kMouseDown, 25, 25));
    EXPECT_THAT(ListedIDs(), ElementsAre(1, 2));
    EXPECT_EQ(Windows().m_FocusedWindow, 1);

    // Outside both windows: the focus is dropped to -1, but the order stays as the last click left
    // it.
    Dispatch(MakeEvent(InputEvent::kMouseDown, 300, 300));
    EXPECT_EQ(Windows().m_FocusedWindow, -1);
    EXPECT_THAT(ListedIDs(), ElementsAre(1, 2));
}

TEST_F(GUIWindowsTest, AWindowNoLongerDeclaredGoesAtTheNextLayoutWithItsFocus)
{
    windows = {{1, Rectf(0, 0, 100, 100), false}, {2, Rectf(200, 0, 100, 100), false}};
    Dispatch(MakeEvent(InputEvent::kMouseDown, 250, 50));
    ASSERT_EQ(Windows().m_FocusedWindow, 2);

    windows = {{1, Rectf(0, 0, 100, 100), false}};
    // The layout pass ahead of the repaint sees only window 1 declared, which removes window 2 and
    // resets the focus that pointed at it.
    Dispatch(MakeEvent(InputEvent::kRepaint));
    EXPECT_THAT(ListedIDs(), ElementsAre(1));
    EXPECT_EQ(Windows().m_FocusedWindow, -1);
}

TEST_F(GUIWindowsTest, WithAHotControlDragsAndTheReleaseReachTheFocusedWindowOutsideIt)
{
    windows = {{1, Rectf(0, 0, 100, 100), false}};
    GUIStyle style;
    bool clicked = false;
    s_WindowBody = [&](GUIWindow&, GUIState& state) {
        // The "or" keeps a true result from any pass, since a later call returning false would
        // otherwise hide a click.
        clicked = IMGUI::GUIButton(state, Rectf(10, 10, 50, 20), GUIContent(), style, 99) || clicked;
    };
    // The button covers x 10 to 60 and y 10 to 30, so this press lands on it and makes its id, 99,
    // the hot control.
    Dispatch(MakeEvent(InputEvent::kMouseDown, 20, 20));
    ASSERT_EQ(GetGUIState().m_ControlRegistry->m_HotControl, 99);

    s_WindowCalls.clear();
    // (400, 400) is far outside the 100 by 100 window; the events still go to it because it has
    // the focus and a control is hot.
    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDrag, 400, 400)), int(InputEvent::kUsed));
    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseUp, 400, 400)), int(InputEvent::kUsed));
    EXPECT_THAT(s_WindowCalls, ElementsAre("1:8", "1:3", "1:8", "1:1"));
    // The release frees the hot control even away from the button, but counts as no click.
    EXPECT_EQ(GetGUIState().m_ControlRegistry->m_HotControl, 0);
    EXPECT_FALSE(clicked);
}

TEST_F(GUIWindowsTest, AModalWindowTakesEveryPressAndTheScriptsSeeIgnore)
{
    windows = {{1, Rectf(0, 0, 100, 100), false}, {5, Rectf(200, 200, 50, 50), true}};
    Dispatch(MakeEvent(InputEvent::kLayout));
    ASSERT_NE(Windows().m_ModalWindow, nullptr);
    EXPECT_THAT(ListedIDs(), ElementsAre(1));

    s_WindowCalls.clear();
    m_Log.clear();
    // The point lies inside window 1 and outside the modal window (200 to 250), yet the press goes
    // to window 5 and window 1 gets only its layout call.
    Dispatch(MakeEvent(InputEvent::kMouseDown, 20, 20));
    EXPECT_THAT(s_WindowCalls, ElementsAre("5:8", "1:8", "5:0"));
    EXPECT_THAT(m_Log, ElementsAre("script:8", "script:11"));
    EXPECT_EQ(Windows().m_FocusedWindow, 5);

    // The modal window paints last, after the listed ones.
    s_WindowCalls.clear();
    Dispatch(MakeEvent(InputEvent::kRepaint, 20, 20));
    EXPECT_THAT(s_WindowCalls, ElementsAre("5:8", "1:8", "1:7", "5:7"));
}

TEST_F(GUIWindowsTest, ASecondModalWindowIsRefusedWithAnError)
{
    LogCapture log;
    windows = {{5, Rectf(0, 0, 50, 50), true}, {6, Rectf(100, 0, 50, 50), true}};
    Dispatch(MakeEvent(InputEvent::kLayout));
    // Declared in the layout pass and again for the event itself.
    EXPECT_THAT(log.Messages(), ElementsAre("You cannot show two modal windows at once",
                                            "You cannot show two modal windows at once"));
    // The first modal window declared keeps the place. The refused one is not listed as an
    // ordinary window either, and its rectangle comes back as declared.
    EXPECT_EQ(Windows().m_ModalWindow->m_ID, 5);
    EXPECT_TRUE(ListedIDs().empty());
    EXPECT_EQ(m_Returned[6], Rectf(100, 0, 50, 50));
}

TEST_F(GUIWindowsTest, ARectangleMovedByTheLayoutHoldsForOneDeclaration)
{
    windows = {{1, Rectf(0, 0, 100, 100), false}};
    Dispatch(MakeEvent(InputEvent::kLayout));
    // Moved in the layout pass; the script's declaration for the event itself keeps the move.
    afterDeclaring = [](GUIState& state) {
        IMGUI::MoveWindowFromLayout(state, 1, Rectf(30, 40, 100, 100));
        EXPECT_EQ(IMGUI::GetWindowRect(state, 1), Rectf(30, 40, 100, 100));
        // An id that was not declared gives an empty rectangle.
        EXPECT_EQ(IMGUI::GetWindowRect(state, 2), Rectf(0, 0, 0, 0));
    };
    // The first declaration of this dispatch returns the old rectangle, then the hook moves the
    // window, and the second declaration returns (30, 40).
    Dispatch(MakeEvent(InputEvent::kMouseMove));
    EXPECT_EQ(m_Returned[1], Rectf(30, 40, 100, 100));
    // The move has been used up, so the rectangle the script declares wins again.
    Dispatch(MakeEvent(InputEvent::kMouseMove));
    EXPECT_EQ(m_Returned[1], Rectf(0, 0, 100, 100));
}

TEST_F(GUIWindowsTest, TheWindowsLetGoOfTheirScriptObjectsAtTheEndOfEveryEvent)
{
    // The script run time has to be up before the string below can be created.
    EnsureTestScriptManager();
    // Any script object serves as the window function here.
    m_Delegate = reinterpret_cast<ScriptingObject*>(scripting_string_new("window function"));
    // Zero stands for no handle, so a non-zero value shows the window held the object while its
    // function ran.
    uint32_t seenDuringEvent = 0;
    s_WindowBody = [&](GUIWindow& window, GUIState&) { seenDuringEvent = window.m_Delegate; };
    windows = {{1, Rectf(0, 0, 100, 100), false}};

    Dispatch(MakeEvent(InputEvent::kMouseDown, 20, 20));
    EXPECT_NE(seenDuringEvent, 0u);
    EXPECT_EQ(Windows().m_WindowList[0]->m_Delegate, 0u);

    ScriptingObject* target = nullptr;
    // The handle is resolved inside the window function, because after the event it is zero again
    // and there is nothing left to look up.
    s_WindowBody = [&](GUIWindow& window, GUIState&) { target = scripting_gchandle_get_target(window.m_Delegate); };
    Dispatch(MakeEvent(InputEvent::kRepaint));
    EXPECT_EQ(target, m_Delegate);
    EXPECT_EQ(Windows().m_WindowList[0]->m_Delegate, 0u);
}
TEST_F(GUIWindowsTest, WithoutACallerOfItsOwnAWindowRunsTheScriptSidesWindowDelegate)
{
    EnsureTestScriptManager();
    QuarnTest::InstallBuiltinSkin();
    // Takes out the recorder set by SetUp, so the window goes through its delegate instead.
    SetGUIWindowFunctionCaller(nullptr);
    s_WindowFunctionIDs.clear();
    // The handles hold the delegate and the style for the whole test, as the fixture members are
    // bare pointers.
    Oxbind::Handle<QuarnEngine::GUI::WindowFunction> function(
        Oxbind::NewDelegate<QuarnEngine::GUI::WindowFunction>(&RecordWindowFunction));
    m_Delegate = reinterpret_cast<ScriptingObject*>(function.Get().Get());
    Oxbind::Handle<QuarnEngine::GUIStyle> style(Oxbind::New<QuarnEngine::GUIStyle>());
    m_Style = reinterpret_cast<ScriptingObject*>(style.Get().Get());
    windows = {{3, Rectf(0, 0, 120, 80), false}};
    Dispatch(MakeEvent(InputEvent::kLayout));
    // Each() also matches an empty vector, so without this check the test would pass if the
    // delegate had not run at all.
    ASSERT_FALSE(s_WindowFunctionIDs.empty());
    EXPECT_THAT(s_WindowFunctionIDs, ::testing::Each(3));
}
} // namespace
