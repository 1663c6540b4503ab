// Control ids across events, ids in used events and outside OnGUI, named controls, and Tab and
// Shift-Tab between the id lists of several scripts.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/NamedKeyControlList.h"
#include "Runtime/Input/InputEvent.h"

namespace
{
// One OnGUI call of a script: the controls' hints in order, all keyboard-focusable.
std::vector<int> RunOnGUI(GUIState& state, ObjectGUIState& object, int eventType, const std::vector<int>& hints,
                          int focusType = kKeyboardFocus)
{
    state.m_CurrentEvent->type = eventType;
    state.BeginOnGUI(object);
    std::vector<int> ids;
    for (int hint : hints)
        ids.push_back(state.GetControlID(hint, focusType));
    state.EndOnGUI();
    return ids;
}

enum { A = 100, B = 200, C = 300, X = 400 };

TEST(GUIState, ControlsKeepTheirIdsWhileTheSequenceMatches)
{
    GUIState state;
    ObjectGUIState object;
    const int base = state.m_ControlRegistry->m_NextControlID;
    const int a = base, b = base + 1, c = base + 2;

    struct Step
    {
        int eventType;
        std::vector<int> hints;
        std::vector<int> expected;
    };
    const Step steps[] = {
        {InputEvent::kLayout, {A, B, C}, {a, b, c}},
        {InputEvent::kMouseDown, {A, B, C}, {a, b, c}},
        // B missing for one event: the scan skips its entry.
        {InputEvent::kRepaint, {A, C}, {a, c}},
        // A new hint before C: both get new ids, since the position moved to the end of the list...
        {InputEvent::kLayout, {A, B, X, C}, {a, b, base + 3, base + 4}},
        // ...and keep them afterwards, found by the scan.
        {InputEvent::kRepaint, {A, B, X, C}, {a, b, base + 3, base + 4}},
        {InputEvent::kUsed, {A, B, X, C}, {-1, -1, -1, -1}},
        {InputEvent::kKeyDown, {A, B, X, C}, {a, b, base + 3, base + 4}},
    };
    for (const Step& step : steps)
        EXPECT_EQ(RunOnGUI(state, object, step.eventType, step.hints), step.expected) << "event " << step.eventType;
    EXPECT_EQ(state.m_OnGUIDepth, 0);
}

TEST(GUIState, OutsideOnGUIEveryCallGetsAFreshId)
{
    GUIState state;
    const int first = state.GetControlID(A, kNativeFocus);
    EXPECT_EQ(state.GetControlID(A, kNativeFocus), first + 1);
    EXPECT_EQ(state.m_ControlRegistry->m_NextControlID, first + 2);
}

TEST(GUIState, TheNextControlNameGoesToTheNextControlThatIsNotPassive)
{
    GUIState state;
    ObjectGUIState object;
    state.m_CurrentEvent->type = InputEvent::kLayout;
    state.BeginOnGUI(object);
    state.m_OnGUIState.SetNameOfNextKeyboardControl("field");
    state.GetControlID(A, kPassiveFocus);
    const int named = state.GetControlID(B, kNativeFocus);
    state.GetControlID(C, kKeyboardFocus);
    state.EndOnGUI();

    ASSERT_NE(state.m_MultiFrameGUIState.m_NamedKeyControlList, nullptr);
    const NamedKeyControlList::NamedControl* entry = state.m_MultiFrameGUIState.m_NamedKeyControlList->GetNamedControl("field");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->ID, named);
    EXPECT_EQ(entry->windowID, -1);
    EXPECT_EQ(state.m_MultiFrameGUIState.m_NamedKeyControlList->GetCount(), 1);
    EXPECT_EQ(state.m_OnGUIState.m_NameOfNextKeyboardControl, nullptr);
}

// Two scripts: the first with a passive control and two keyboard controls, the second with two
// keyboard controls around a native one. A key-down pass records the neighbours of the focus.
class GUIStateTab : public ::testing::Test
{
protected:
    void KeyDownPass()
    {
        ids1 = RunOnGUIMixed(first, {{A, kPassiveFocus}, {B, kKeyboardFocus}, {C, kKeyboardFocus}});
        ids2 = RunOnGUIMixed(second, {{A, kKeyboardFocus}, {B, kNativeFocus}, {C, kKeyboardFocus}});
    }
    std::vector<int> RunOnGUIMixed(ObjectGUIState& object, const std::vector<std::pair<int, int> >& controls)
    {
        state.m_CurrentEvent->type = InputEvent::kKeyDown;
        state.BeginOnGUI(object);
        std::vector<int> ids;
        for (const auto& control : controls)
            ids.push_back(state.GetControlID(control.first, control.second));
        state.EndOnGUI();
        return ids;
    }
    int Cycle(bool forward)
    {
        std::vector<IDList*> lists = {&first.m_IDList, &second.m_IDList};
        state.CycleKeyboardFocus(lists, forward);
        return state.m_MultiFrameGUIState.m_KeyboardControl;
    }

    GUIState state;
    ObjectGUIState first, second;
    std::vector<int> ids1, ids2;
};

TEST_F(GUIStateTab, TabFromTheLastControlWrapsToTheFirstListsFirstKeyboardControl)
{
    KeyDownPass();
    state.m_MultiFrameGUIState.m_KeyboardControl = ids2[2];
    KeyDownPass();
    EXPECT_EQ(Cycle(true), ids1[1]);
    // Within a list Tab takes the next keyboard control, skipping native ones.
    state.m_MultiFrameGUIState.m_KeyboardControl = ids2[0];
    KeyDownPass();
    EXPECT_EQ(Cycle(true), ids2[2]);
}

TEST_F(GUIStateTab, ShiftTabFromTheFirstControlWrapsToTheLastListsLastKeyboardControl)
{
    KeyDownPass();
    state.m_MultiFrameGUIState.m_KeyboardControl = ids1[1];
    KeyDownPass();
    EXPECT_EQ(Cycle(false), ids2[2]);
    state.m_MultiFrameGUIState.m_KeyboardControl = ids2[2];
    KeyDownPass();
    EXPECT_EQ(Cycle(false), ids2[0]);
}

TEST_F(GUIStateTab, WithoutFocusTabTakesTheFirstAndShiftTabTheLastControl)
{
    KeyDownPass();
    EXPECT_EQ(Cycle(true), ids1[1]);
    state.m_MultiFrameGUIState.m_KeyboardControl = 0;
    KeyDownPass();
    EXPECT_EQ(Cycle(false), ids2[2]);
}

TEST(GUIState, TabWithNothingFocusableGivesNoControl)
{
    GUIState state;
    ObjectGUIState object;
    RunOnGUI(state, object, InputEvent::kKeyDown, {A, B}, kNativeFocus);
    std::vector<IDList*> lists = {&object.m_IDList};
    state.CycleKeyboardFocus(lists, true);
    EXPECT_EQ(state.m_MultiFrameGUIState.m_KeyboardControl, 0);
}

TEST(GUIKeyboardState, FocusAndNamedControlsTravelBetweenEventsThroughTheSavedState)
{
    GUIKeyboardState saved;
    saved.m_KeyboardControl = 7;
    saved.m_FocusVisible = 0;
    {
        GUIState state;
        saved.LoadIntoGUIState(state);
        EXPECT_EQ(state.m_MultiFrameGUIState.m_KeyboardControl, 7);
        EXPECT_EQ(state.m_OnGUIState.m_KeyboardFocusVisible, 0);
        state.m_MultiFrameGUIState.m_KeyboardControl = 9;
        state.m_MultiFrameGUIState.AddNamedControl("name", 9, nullptr);
        saved.SaveFromGUIState(state);
        EXPECT_EQ(state.m_MultiFrameGUIState.m_NamedKeyControlList, nullptr);
    }
    EXPECT_EQ(saved.m_KeyboardControl, 9);
    ASSERT_NE(saved.m_NamedControls, nullptr);
    EXPECT_EQ(saved.m_NamedControls->GetNamedControl("name")->ID, 9);
}
// Keyboard (1) and every value from 3 up take keyboard focus, Native (0) and Passive (2) do not: only
// a focusable control becomes the first keyboard control and keeps the rectangle it reports, and no
// control keeps one in a layout event.
TEST(GUIState, FocusTypesByNumberDecideWhichControlsTakeKeyboardFocusAndKeepTheirRectangle)
{
    struct Case
    {
        int focusType;
        int eventType;
        bool focusable;
        bool keepsRect;
    };
    const Case cases[] = {
        {0, InputEvent::kKeyDown, false, false}, {1, InputEvent::kKeyDown, true, true},
        {2, InputEvent::kKeyDown, false, false}, {3, InputEvent::kKeyDown, true, true},
        {7, InputEvent::kKeyDown, true, true},   {1, InputEvent::kRepaint, true, true},
        {1, InputEvent::kLayout, true, false},
    };
    for (const Case& c : cases)
    {
        GUIState state;
        ObjectGUIState object;
        state.m_CurrentEvent->type = c.eventType;
        state.BeginOnGUI(object);
        const int id = state.GetControlID(A, c.focusType, Rectf(1, 2, 3, 4));
        state.EndOnGUI();
        SCOPED_TRACE(::testing::Message() << "focus type " << c.focusType << ", event " << c.eventType);
        const IDList& list = object.m_IDList;
        ASSERT_EQ(list.GetIDs().size(), 1u);
        EXPECT_EQ(list.GetIDs()[0].isKeyboard, c.focusable);
        const Rectf kept = c.keepsRect ? Rectf(1, 2, 3, 4) : Rectf(-1, -1, -1, -1);
        const Rectf& rect = list.GetIDs()[0].rect;
        EXPECT_EQ((std::vector<float>{rect.x, rect.y, rect.width, rect.height}),
                  (std::vector<float>{kept.x, kept.y, kept.width, kept.height}));
        if (c.eventType == InputEvent::kKeyDown)
        {
            EXPECT_EQ(list.GetFirstKeyboardControl(), c.focusable ? id : -1);
        }
    }
}

// Each OnGUI call starts from white tints, enabled, unchanged and depth 1, whatever the last call left;
// the focus visibility is kept.
TEST(GUIState, EachOnGUICallStartsFromTheStartingValues)
{
    GUIState state;
    ObjectGUIState object;
    OnGUIState& s = state.m_OnGUIState;
    s.m_Color = s.m_BackgroundColor = s.m_ContentColor = ColorRGBAf(0.5f, 0.25f, 0.125f, 0.0f);
    s.m_Enabled = 0;
    s.m_Changed = 1;
    s.m_Depth = 4;
    s.m_KeyboardFocusVisible = 0;
    state.BeginOnGUI(object);
    for (const ColorRGBAf* colour : {&s.m_Color, &s.m_BackgroundColor, &s.m_ContentColor})
        EXPECT_EQ((std::vector<float>{colour->r, colour->g, colour->b, colour->a}), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(s.m_Enabled, 1);
    EXPECT_EQ(s.m_Changed, 0);
    EXPECT_EQ(s.m_Depth, 1);
    EXPECT_EQ(s.m_KeyboardFocusVisible, 0);
    EXPECT_EQ(state.m_OnGUIDepth, 1);
    state.EndOnGUI();
    EXPECT_EQ(state.m_OnGUIDepth, 0);
    EXPECT_EQ(state.m_ObjectGUIState, nullptr);
}
} // namespace
