#include <gtest/gtest.h>

#include <cfloat>

#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"

namespace
{
// The frame as the player runs it: the input step (which simulates the mouse), then the end of
// the frame, which clears the per-frame input state and the GUI events. Answers the frame's events.
class MouseSimulation : public PlatformInputFixture
{
protected:
    std::vector<InputEvent> Frame()
    {
        InputProcess();
        std::vector<InputEvent> events;
        GUIEventManager& queue = GetGUIEventManager();
        for (int i = 0; i < queue.GetEventCount(); ++i)
            events.push_back(queue.GetEventAtIndex(i));
        m_Input->InputEndFrame();
        queue.ClearEvents();
        return events;
    }
    bool Held(int key) const { return m_Input->GetKey(key); }
};

void ExpectEvent(const InputEvent& e, int type, int button, float x, float y, float dx, float dy)
{
    EXPECT_EQ(e.type, type);
    EXPECT_EQ(e.button, button);
    EXPECT_FLOAT_EQ(e.mousePosition.x, x);
    EXPECT_FLOAT_EQ(e.mousePosition.y, y);
    EXPECT_FLOAT_EQ(e.delta.x, dx);
    EXPECT_FLOAT_EQ(e.delta.y, dy);
}

// Positions below are screen pixels; points are half of them. The event y counts from the top:
// a touch at point y lies at manager y = 1136 - 2y, event y = 2y.
TEST_F(MouseSimulation, OneFingerMovesDragsAndReleasesTheFirstButton)
{
    UITouch* finger = NewTouch();
    Send(finger, kTouchBegan, 50, 100, 50, 100, 1.0);
    std::vector<InputEvent> events = Frame();
    ASSERT_EQ(events.size(), 2u);
    ExpectEvent(events[0], InputEvent::kMouseMove, 0, 100, 200, 100, 936); // the jump from the last position (0, 0)
    ExpectEvent(events[1], InputEvent::kMouseDown, 0, 100, 200, 100, 936);
    EXPECT_FLOAT_EQ(events[1].pressure, 1.0f);
    EXPECT_EQ(events[1].clickCount, 1);
    EXPECT_TRUE(Held(323));
    EXPECT_FALSE(Held(324));

    Send(finger, kTouchMoved, 60, 100, 50, 100, 1.1);
    events = Frame();
    ASSERT_EQ(events.size(), 1u);
    ExpectEvent(events[0], InputEvent::kMouseDrag, 0, 120, 200, 20, 0);
    EXPECT_TRUE(Held(323));

    EXPECT_TRUE(Frame().empty()) << "a resting finger makes no event";
    EXPECT_TRUE(Held(323));

    Send(finger, kTouchEnded, 60, 100, 60, 100, 1.3);
    events = Frame();
    ASSERT_EQ(events.size(), 2u);
    ExpectEvent(events[0], InputEvent::kMouseUp, 0, 120, 200, 0, 0);
    EXPECT_EQ(events[1].type, InputEvent::kMouseUp);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].mousePosition.x, FLT_MAX);
    EXPECT_EQ(events[1].mousePosition.y, FLT_MAX);
    EXPECT_FALSE(Held(323));

    // The next touch away from the last position: a move by the jump, then a press.
    Send(finger, kTouchBegan, 10, 100, 10, 100, 2.0, 2);
    events = Frame();
    ASSERT_EQ(events.size(), 2u);
    ExpectEvent(events[0], InputEvent::kMouseMove, 0, 20, 200, -100, 0);
    EXPECT_EQ(events[1].type, InputEvent::kMouseDown);
    EXPECT_EQ(events[1].clickCount, 2) << "the tap count of the touch";
}

TEST_F(MouseSimulation, TwoFingersAverageAndDragWithTheSecondButtonThreeHoldAThirdKey)
{
    UITouch* a = NewTouch();
    UITouch* b = NewTouch();
    UITouch* c = NewTouch();
    Send(a, kTouchBegan, 0, 100, 0, 100, 1.0);
    Send(b, kTouchBegan, 100, 200, 100, 200, 1.0);
    std::vector<InputEvent> events = Frame();
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().x, 100.0f);
    EXPECT_FLOAT_EQ(m_Input->GetMousePosition().y, 1136.0f - 300.0f);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseMove);
    ExpectEvent(events[1], InputEvent::kMouseDown, 0, 100, 300, 100, 836);
    ExpectEvent(events[2], InputEvent::kMouseDown, 1, 100, 300, 100, 836);
    EXPECT_TRUE(Held(323));
    EXPECT_TRUE(Held(324));

    Send(a, kTouchMoved, 10, 100, 0, 100, 1.1);
    events = Frame();
    ASSERT_EQ(events.size(), 1u);
    ExpectEvent(events[0], InputEvent::kMouseDrag, 1, 110, 300, 10, 0);

    Send(c, kTouchBegan, 10, 100, 10, 100, 1.2);
    events = Frame();
    EXPECT_TRUE(Held(325));
    for (const InputEvent& e : events)
        EXPECT_NE(e.button, 2) << "the third button makes no events";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, InputEvent::kMouseDrag);

    Send(c, kTouchEnded, 10, 100, 10, 100, 1.3);
    Frame();
    EXPECT_FALSE(Held(325));
    EXPECT_TRUE(Held(324));
}
} // namespace
