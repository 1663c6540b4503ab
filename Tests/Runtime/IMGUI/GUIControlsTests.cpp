// The native button and label, the event filters controls read, and the wrap width of content with
// an image on the left.
#include <gtest/gtest.h>

#include <functional>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"

namespace
{
using QuarnTest::GUIDispatchTest;
using QuarnTest::KeyEvent;
using QuarnTest::MakeEvent;

// Covers x 10 to 60 and y 10 to 30. The tests press at (20, 15) for a hit and at x 200 for a miss.
const Rectf kButton(10, 10, 50, 20);

// Runs control code inside a complete pass. The object state, style and content are members, so
// they last over several passes of one test, as a press followed by a release needs.
class GUIControlsTest : public GUIDispatchTest
{
protected:
    // One OnGUI pass of a script with the event; the body runs inside the clip and GUI state.
    int Run(InputEvent event, const std::function<void(GUIState&)>& body)
    {
        GUIState& state = GetGUIState();
        // From here on the state's current event is the one that counts. The clip and the control
        // change that one, and its type is what Run returns.
        state.SetEvent(event);
        state.m_ClipState.BeginOnGUI(*state.m_CurrentEvent);
        state.BeginOnGUI(m_Object);
        // The body runs between matched begin and end calls, which are undone in reverse order:
        // the GUI state first, then the clip.
        body(state);
        state.EndOnGUI();
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
        // Used means that a control consumed the event; the type passed in means that none did.
        return state.m_CurrentEvent->type;
    }
    // The button's result and the type the event ended with.
    std::pair<bool, int> Press(int type, float x, float y, int id)
    {
        bool clicked = false;
        const int ended = Run(MakeEvent(type, x, y), [&](GUIState& state) {
            clicked = IMGUI::GUIButton(state, kButton, m_Content, m_Style, id);
        });
        return {clicked, ended};
    }

    ObjectGUIState m_Object;
    bool m_SawTooltip = false;
    GUIStyle m_Style;
    GUIContent m_Content;
};

TEST_F(GUIControlsTest, AButtonClicksOnlyWhenPressAndReleaseAreBothInside)
{
    const int id = 5;
    // A reference, so each later read sees the value the latest pass left behind.
    int& hot = GetGUIState().m_ControlRegistry->m_HotControl;
    // One event of a sequence together with what must hold right after it: the click result, the
    // event's final type and the hot control.
    struct Step
    {
        int type;
        float x, y;
        bool clicked;
        int ended;
        int hotAfter;
    };
    // A press makes the button hot (5), and the release sets it back to 0. In the drag case the
    // hot button still consumes events at x 200, but a release there does not count as a click.
    const struct Case
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"inside, inside",
         {{InputEvent::kMouseDown, 20, 15, false, InputEvent::kUsed, id}, {InputEvent::kMouseUp, 20, 15, true, InputEvent::kUsed, 0}}},
        {"press inside, drag out, release outside: the release is used, no click",
         {{InputEvent::kMouseDown, 20, 15, false, InputEvent::kUsed, id},
          {InputEvent::kMouseDrag, 200, 15, false, InputEvent::kUsed, id},
          {InputEvent::kMouseUp, 200, 15, false, InputEvent::kUsed, 0}}},
        {"press outside, release inside: nothing used",
         {{InputEvent::kMouseDown, 200, 15, false, InputEvent::kMouseDown, 0},
          {InputEvent::kMouseUp, 20, 15, false, InputEvent::kMouseUp, 0}}},
    };
    for (const Case& c : cases)
    {
        // Each sequence starts with no hot control, so a failed case cannot carry its grab into
        // the next one.
        hot = 0;
        for (const Step& step : c.steps)
        {
            const auto [clicked, ended] = Press(step.type, step.x, step.y, id);
            EXPECT_EQ(clicked, step.clicked) << c.name << " event " << step.type;
            EXPECT_EQ(ended, step.ended) << c.name << " event " << step.type;
            EXPECT_EQ(hot, step.hotAfter) << c.name << " event " << step.type;
        }
    }
}

TEST_F(GUIControlsTest, SpaceClicksOnlyTheButtonWithKeyboardFocus)
{
    const int id = 9;
    GUIState& state = GetGUIState();
    bool clicked = false;
    auto space = [&](GUIState& s) { clicked = IMGUI::GUIButton(s, kButton, m_Content, m_Style, id); };

    // Without focus the key passes through: the event is still a key down, free for another
    // control.
    EXPECT_EQ(Run(KeyEvent(' '), space), int(InputEvent::kKeyDown));
    EXPECT_FALSE(clicked);
    EXPECT_EQ(Run(KeyEvent(' '), [&](GUIState& s) {
                  // Focus is given inside the pass, before the button runs, so the button already
                  // sees itself as the keyboard control.
                  s.m_MultiFrameGUIState.m_KeyboardControl = id;
                  space(s);
              }),
              int(InputEvent::kUsed));
    EXPECT_TRUE(clicked);
    // The click also raises the changed flag, not just the return value.
    EXPECT_EQ(state.m_OnGUIState.m_Changed, 1);
}

TEST_F(GUIControlsTest, WithTheGUIDisabledAPressIsIgnoredButTheButtonStillDraws)
{
    // The tooltip serves as a trace of drawing: it can only be handed over if the button got as
    // far as painting under the mouse.
    m_Content.m_Tooltip = UTF16String("tip");
    auto disabledButton = [&](GUIState& state) {
        state.m_OnGUIState.m_Enabled = 0;
        // Repaint is the one type here that a disabled GUI lets through. The mouse down of the
        // first pass reads as ignored.
        EXPECT_EQ(IMGUI::GetEventType(state, *state.m_CurrentEvent), state.m_CurrentEvent->type == InputEvent::kRepaint
                                                                          ? int(InputEvent::kRepaint)
                                                                          : int(InputEvent::kIgnore));
        IMGUI::GUIButton(state, kButton, m_Content, m_Style, 3);
        // The drawing under the mouse hands the tooltip over; read it before the pass ends.
        m_SawTooltip = state.m_OnGUIState.m_MouseTooltip != nullptr;
    };
    // The event keeps its own type: ignoring it is only how the control reads it, not a change to
    // the event.
    EXPECT_EQ(Run(MakeEvent(InputEvent::kMouseDown, 20, 15), disabledButton), int(InputEvent::kMouseDown));
    EXPECT_EQ(GetGUIState().m_ControlRegistry->m_HotControl, 0);
    EXPECT_FALSE(m_SawTooltip);
    Run(MakeEvent(InputEvent::kRepaint, 20, 15), disabledButton);
    EXPECT_TRUE(m_SawTooltip);
}

TEST_F(GUIControlsTest, WhileAnotherControlIsHotOnlyItSeesMouseEventsOutsideTheClip)
{
    const int other = 77, button = 78;
    GetGUIState().m_ControlRegistry->m_HotControl = other;
    // The mouse lies inside the button's rectangle but outside the group the button sits in.
    Run(MakeEvent(InputEvent::kMouseUp, 20, 15), [&](GUIState& state) {
        // Inside this group the mouse reads (20 - 100, 15 - 100) = (-80, -85). The button below
        // starts at (-90, -85) and is 50 by 20, so it does contain that point; only the clip keeps
        // the event away.
        state.m_ClipState.Push(*state.m_CurrentEvent, Rectf(100, 100, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
        const InputEvent& event = *state.m_CurrentEvent;
        EXPECT_EQ(IMGUI::GetEventTypeForControl(state, event, button), int(InputEvent::kIgnore));
        EXPECT_EQ(IMGUI::GetEventTypeForControl(state, event, other), int(InputEvent::kMouseUp));
        EXPECT_FALSE(IMGUI::GUIButton(state, Rectf(-90, -85, 50, 20), m_Content, m_Style, button));
        EXPECT_EQ(event.type, int(InputEvent::kMouseUp));
        // Keys: the keyboard control sees them as well.
        state.m_CurrentEvent->type = InputEvent::kKeyDown;
        state.m_MultiFrameGUIState.m_KeyboardControl = button;
        EXPECT_EQ(IMGUI::GetEventTypeForControl(state, event, button), int(InputEvent::kKeyDown));
        // Id 1 is neither the hot nor the keyboard control, so the key is hidden from it.
        EXPECT_EQ(IMGUI::GetEventTypeForControl(state, event, 1), int(InputEvent::kIgnore));
        // The type goes back to what it was at the push, so that Pop recomputes the mouse for the
        // same kind of event.
        state.m_CurrentEvent->type = InputEvent::kMouseUp;
        state.m_ClipState.Pop(*state.m_CurrentEvent);
    });
    // The button neither took over nor cleared the other control's grab.
    EXPECT_EQ(GetGUIState().m_ControlRegistry->m_HotControl, other);
}

TEST_F(GUIControlsTest, ALabelTakesItsTooltipOnlyWithTheMouseInsideItAndTheVisibleClip)
{
    m_Content.m_Tooltip = UTF16String("hint");
    struct Case
    {
        const char* name;
        Rectf label;
        float mouseX;
        bool tooltip;
    } const cases[] = {
        {"inside both", Rectf(0, 0, 40, 20), 10, true},
        {"outside the label", Rectf(0, 0, 40, 20), 45, false},
        // The label reaches beyond the 50-wide group; the mouse is over that part.
        {"inside the label, outside the clip", Rectf(0, 0, 100, 20), 70, false},
    };
    for (const Case& c : cases)
    {
        bool tooltip = false;
        // The group starts at x 10, so adding 10 turns the group's local x into a screen x. For
        // example, 45 becomes 55 on screen and reads as 45 again in the group, just past the
        // label's edge at 40.
        Run(MakeEvent(InputEvent::kRepaint, c.mouseX + 10, 15), [&](GUIState& state) {
            state.m_ClipState.Push(*state.m_CurrentEvent, Rectf(10, 10, 50, 50), Vector2f(0, 0), Vector2f(0, 0), false);
            IMGUI::GUILabel(state, c.label, m_Content, m_Style);
            // Read inside the pass, with the null check first because a pass without a hover
            // leaves no tooltip to compare.
            tooltip = state.m_OnGUIState.m_MouseTooltip != nullptr &&
                      *state.m_OnGUIState.m_MouseTooltip == UTF16String("hint");
            state.m_ClipState.Pop(*state.m_CurrentEvent);
        });
        EXPECT_EQ(tooltip, c.tooltip) << c.name;
    }
}

TEST_F(GUIControlsTest, WrappedTextBesideA64PixelImageIn100By32WrapsAt68)
{
    Font& font = QuarnTest::BitmapFont();
    GUIContent content;
    // The square image has to fit a height of 32, so it shrinks to 32 wide and leaves 100 - 32 =
    // 68 for the text. At its full 64 only 36 would be left, and both texts would wrap.
    content.m_Image = &QuarnTest::SolidTexture(64, 64);
    // Glyphs are 10 wide: 60 pixels fit in 68, 70 do not.
    struct Case
    {
        const char* text;
        float height;
    } const cases[] = {{"a aaaa", 20}, {"aa aaaa", 40}};
    // "a aaaa" has six glyphs, 60 wide, and stays on one line of height 20. "aa aaaa" has seven,
    // 70 wide, and breaks into two lines of height 40.
    for (const Case& c : cases)
    {
        content.m_Text = UTF16String(c.text);
        TextMeshGenerator2* generator = IMGUI::GetGenerator(Rectf(0, 0, 100, 32), content, &font, 0, true, false,
                                                            ColorRGBA32(0xFFFFFFFF), 0, 0, kImageLeft);
        // Stops here on null, because the next line dereferences the generator.
        ASSERT_NE(generator, nullptr);
        EXPECT_EQ(generator->GetRect().height, c.height) << c.text;
    }
    // With only the image shown there is no text to lay out, so the answer is null even though the
    // content still holds a text.
    EXPECT_EQ(IMGUI::GetGenerator(Rectf(0, 0, 100, 32), content, &font, 0, true, false, ColorRGBA32(0xFFFFFFFF), 0, 0,
                                  kImageOnly),
              nullptr);
}
} // namespace
