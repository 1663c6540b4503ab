/*
 * Sends hand-made touches into the player's input code and checks what the game can read back.
 * Events change a live table at once, but GetTouch and GetTouchCount read a snapshot that is
 * replaced only by InputProcess, so a check has to follow a frame step to see the events before
 * it. The folding cases are small scripts of events, frame steps and checks that one runner
 * replays. The remaining tests drive the fixture directly for stale touches, the slot limit,
 * per-view policies, shutdown and the neighbouring key, joystick and motion calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/UIKit/View.h"
#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The game view is 320 × 568 points on a 640 × 1136 pixel screen: x doubles, y flips.
float PixelX(float x)
{
    // For example, x = 110 points becomes pixel 220.
    return 2.0f * x;
}
float PixelY(float y)
{
    // The top edge, y = 0, becomes 1136 and the bottom edge, y = 568, becomes 0. A downward move
    // in points is therefore a negative pixel delta.
    return 1136.0f - 2.0f * y;
}

// One step of a folding script: an event of touch `touch` ('E'), a frame step ('F'), or a check
// of the snapshot's touch `touch` ('X', by query index) or of the touch count ('C').
struct Step
{
    // Has no default, so every step names its kind. Run treats any letter other than E, F and C as
    // an X check.
    char kind;
    int touch = 0;
    int phase = 0;
    float x = 0, y = 0, px = 0, py = 0;
    double time = 0;
    int taps = 1;
    // For 'X': the expected record; for 'C': `touch` is the expected count.
    int id = 0;
    // Expected sums over the frame: dx and dy in pixels with y pointing up, dt in seconds.
    float dx = 0, dy = 0, dt = 0;
};

// px and py are the touch's previous location. The expected deltas come from the distance between
// it and (x, y), not from the location of the last event sent.
Step E(int touch, int phase, float x, float y, float px, float py, double time, int taps = 1)
{
    Step s{'E'};
    s.touch = touch;
    s.phase = phase;
    s.x = x, s.y = y, s.px = px, s.py = py;
    s.time = time;
    s.taps = taps;
    return s;
}
Step F()
{
    return Step{'F'};
}
// The count travels in the `touch` field, so a C step needs no field of its own.
Step C(int count)
{
    Step s{'C'};
    s.touch = count;
    return s;
}
// Expect query index `index`: slot id, phase, position in points (converted), delta in pixels.
Step X(int index, int id, int phase, float x, float y, float dx, float dy, float dt, int taps)
{
    Step s{'X'};
    s.touch = index;
    s.id = id;
    s.phase = phase;
    s.x = x, s.y = y;
    s.dx = dx, s.dy = dy, s.dt = dt;
    s.taps = taps;
    return s;
}

struct FoldCase
{
    const char* name;
    std::vector<Step> steps;
};

class TouchInput : public PlatformInputFixture
{
protected:
    // Replays one script against the live input code. A failed ASSERT returns from this function
    // only, so the rest of that script is skipped while the caller goes on to the next case.
    void Run(const FoldCase& c)
    {
        SCOPED_TRACE(c.name);
        // Scripts name touches 0 to 3. The objects are kept from case to case, and only the input
        // tables are reset between cases.
        while (m_Touches.size() < 4)
            NewTouch();
        int line = 0;
        for (const Step& s : c.steps)
        {
            // Step numbers in failure messages count from 0 and include the F, C and X steps.
            SCOPED_TRACE("step " + std::to_string(line++));
            if (s.kind == 'E')
                Send(m_Touches[s.touch].get(), s.phase, s.x, s.y, s.px, s.py, s.time, s.taps);
            else if (s.kind == 'F')
                InputProcess();
            else if (s.kind == 'C')
                EXPECT_EQ(GetTouchCount(), static_cast<unsigned>(s.touch));
            else
            {
                Touch t;
                ASSERT_TRUE(GetTouch(static_cast<unsigned>(s.touch), t));
                EXPECT_EQ(t.id, s.id);
                EXPECT_EQ(t.phase, s.phase);
                // pos is in flipped pixels, while rawPos keeps the view's points with y down. The
                // script gives points for both.
                EXPECT_FLOAT_EQ(t.pos.x, PixelX(s.x));
                EXPECT_FLOAT_EQ(t.pos.y, PixelY(s.y));
                EXPECT_FLOAT_EQ(t.rawPos.x, s.x);
                EXPECT_FLOAT_EQ(t.rawPos.y, s.y);
                EXPECT_FLOAT_EQ(t.deltaPos.x, s.dx);
                EXPECT_FLOAT_EQ(t.deltaPos.y, s.dy);
                // The expected value is a float and the event times are doubles, so the comparison
                // needs a tolerance.
                EXPECT_NEAR(t.deltaTime, s.dt, 1e-4);
                EXPECT_EQ(t.tapCount, s.taps);
            }
        }
    }
};

TEST_F(TouchInput, FoldsTheEventsBetweenTwoFramesIntoOnePhasePerTouch)
{
    // In the first case both events fall in one frame, so the end is held back: the first snapshot
    // shows Began at x = 110 with delta 2 * (110 - 100) = 20, the second shows Ended with no
    // delta. The slot is freed by the next event batch, which is why touch 1 gets id 0. In the
    // second case the moves add up to 2 * (10 + 5) = 30 in x, -2 * 2 = -4 in y and 0.5 + 0.25 =
    // 0.75 seconds.
    const FoldCase cases[] = {
        {"a touch that begins and ends between frames is Began, then Ended with no delta; its slot is free after the next batch",
         {E(0, kTouchBegan, 100, 200, 100, 200, 1.0), E(0, kTouchEnded, 110, 200, 100, 200, 1.25), F(), C(1),
          X(0, 0, kTouchBegan, 110, 200, 20, 0, 0.25f, 1), F(), C(1), X(0, 0, kTouchEnded, 110, 200, 0, 0, 0.25f, 1),
          E(1, kTouchBegan, 5, 6, 5, 6, 2.0), F(), C(1), X(0, 0, kTouchBegan, 5, 6, 0, 0, 0, 1)}},
        {"two moves in one frame sum their deltas and times",
         {E(0, kTouchBegan, 10, 10, 10, 10, 1.0), F(), E(0, kTouchMoved, 20, 10, 10, 10, 1.5), E(0, kTouchMoved, 25, 12, 20, 10, 1.75), F(),
          X(0, 0, kTouchMoved, 25, 12, 30, -4, 0.75f, 1)}},
        {"a touch without events is Stationary and keeps its time delta and tap count",
         {E(0, kTouchBegan, 10, 10, 10, 10, 1.0, 2), F(), E(0, kTouchMoved, 12, 10, 10, 10, 1.25, 2), F(),
          X(0, 0, kTouchMoved, 12, 10, 4, 0, 0.25f, 2), F(), X(0, 0, kTouchStationary, 12, 10, 0, 0, 0.25f, 2)}},
        {"a Moved as the first event of a frame restarts the sums",
         {E(0, kTouchBegan, 10, 10, 10, 10, 1.0), E(0, kTouchMoved, 20, 10, 10, 10, 1.5), F(), X(0, 0, kTouchBegan, 20, 10, 20, 0, 0.5f, 1),
          E(0, kTouchMoved, 30, 10, 20, 10, 2.0), F(), X(0, 0, kTouchMoved, 30, 10, 20, 0, 0.5f, 1)}},
        {"the same touch object beginning again after it ended takes the lowest free slot",
         {E(0, kTouchBegan, 1, 1, 1, 1, 1.0), E(1, kTouchBegan, 2, 2, 2, 2, 1.0), F(), E(0, kTouchEnded, 1, 1, 1, 1, 1.1), F(),
          E(0, kTouchBegan, 3, 3, 3, 3, 1.2), F(), C(2), X(0, 0, kTouchBegan, 3, 3, 0, 0, 0, 1), X(1, 1, kTouchStationary, 2, 2, 0, 0, 0, 1)}},
        {"a Moved after a Stationary event of the same frame makes the touch Moved; a Stationary after a Moved keeps it Moved",
         {E(0, kTouchBegan, 10, 10, 10, 10, 1.0), F(), E(0, kTouchStationary, 10, 10, 10, 10, 1.25), E(0, kTouchMoved, 14, 10, 10, 10, 1.5),
          F(), X(0, 0, kTouchMoved, 14, 10, 8, 0, 0.5f, 1), E(0, kTouchMoved, 16, 10, 14, 10, 1.75),
          E(0, kTouchStationary, 16, 10, 16, 10, 2.0), F(), X(0, 0, kTouchMoved, 16, 10, 4, 0, 0.5f, 1)}},
        {"the top edge of the view is the screen height, the bottom edge 0",
         {E(0, kTouchBegan, 0, 0, 0, 0, 1.0), E(1, kTouchBegan, 320, 568, 320, 568, 1.0), F(), X(0, 0, kTouchBegan, 0, 0, 0, 0, 0, 1),
          X(1, 1, kTouchBegan, 320, 568, 0, 0, 0, 1)}},
    };
    for (const FoldCase& c : cases)
    {
        Run(c);
        InputInit(); // every case starts from empty tables
    }
}

TEST_F(TouchInput, ATouchMissingFromItsEventIsCanceledAsStale)
{
    UITouch* a = NewTouch();
    UITouch* b = NewTouch();
    Send(a, kTouchBegan, 1, 1, 1, 1, 1.0);
    Send(b, kTouchBegan, 2, 2, 2, 2, 1.0);
    InputProcess();
    ASSERT_EQ(GetActiveTouchCount(), 2);

    LogCapture log;
    // The list of touches in the event leaves out a, although a still holds slot 0 and never sent
    // an end.
    const std::vector<UITouch*> onlyB{b};
    Send(b, kTouchMoved, 3, 2, 2, 2, 1.1, 1, &onlyB);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Stale touch detected!"});
    InputProcess();
    EXPECT_EQ(GetActiveTouchCount(), 1);
    ASSERT_EQ(GetTouchCount(), 1u);
    Touch t;
    ASSERT_TRUE(GetTouch(0, t));
    // Query index and slot id differ here: a is no longer published, so index 0 yields b, which
    // keeps id 1.
    EXPECT_EQ(t.id, 1);

    // Released by the next batch: a new touch takes slot 0 again.
    UITouch* c = NewTouch();
    Send(c, kTouchBegan, 4, 4, 4, 4, 1.2);
    InputProcess();
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.id, 0);
    EXPECT_EQ(log.EntryCount(), 1u);
}

TEST_F(TouchInput, The129thTouchIsDroppedWithoutAMessage)
{
    std::vector<UITouch*> batch;
    // One touch more than the table holds: 129 touches for 128 slots.
    for (int i = 0; i < kMaxTouchCount + 1; ++i)
    {
        UITouch* t = NewTouch();
        // Each touch has its own x, so the check of the last slot shows which touch was kept
        // there.
        t->location = t->previousLocation = CGPoint{float(i), 1};
        batch.push_back(t);
    }
    LogCapture log;
    iphone::OnProcessTouchEvents(batch, batch);
    InputProcess();
    EXPECT_EQ(GetTouchCount(), 128u);
    Touch last;
    ASSERT_TRUE(GetTouch(127, last));
    EXPECT_EQ(last.id, 127);
    EXPECT_FLOAT_EQ(last.rawPos.x, 127.0f);
    EXPECT_FALSE(GetTouch(128, last));
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(TouchInput, PoliciesIgnoreAViewOrMeasureItInTheGameView)
{
    // The banner starts at y = 100, so its own point (10, 10) is (10, 110) in the game view.
    auto banner = std::make_shared<UIView>(CGRectMake(0, 100, 160, 50));
    auto toolbar = std::make_shared<UIView>(CGRectMake(0, 500, 320, 44));
    m_App._quarnView->AddSubview(banner);
    m_App._quarnView->AddSubview(toolbar);
    iphone::SetTouchPolicy(toolbar.get(), 0);
    iphone::SetTouchPolicy(banner.get(), 1);

    Send(NewTouch(toolbar.get()), kTouchBegan, 10, 10, 10, 10, 1.0);
    InputProcess();
    EXPECT_EQ(GetTouchCount(), 0u) << "an ignored view takes no slot";

    Send(NewTouch(banner.get()), kTouchBegan, 10, 10, 10, 10, 1.1);
    InputProcess();
    Touch t;
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.id, 0);
    EXPECT_FLOAT_EQ(t.rawPos.y, 110.0f) << "measured in the game view";
    EXPECT_FLOAT_EQ(t.pos.x, 20.0f);
    EXPECT_FLOAT_EQ(t.pos.y, 1136.0f - 220.0f);

    // Dropped: measured in its own 160 × 50 point bounds.
    iphone::DropTouchPolicy(banner.get());
    // The point is the middle of the banner: 80 / 160 and 25 / 50 are both one half, giving 320 of
    // 640 and 568 of 1136 pixels. The earlier touch never ended and still holds index 0, so this
    // one is read at index 1.
    Send(NewTouch(banner.get()), kTouchBegan, 80, 25, 80, 25, 1.2);
    InputProcess();
    ASSERT_TRUE(GetTouch(1, t));
    EXPECT_FLOAT_EQ(t.pos.x, 320.0f);
    EXPECT_FLOAT_EQ(t.pos.y, 568.0f);
}

// A view without extent has no positions to scale: its touches sit at the origin instead of at
// infinite or NaN positions.
TEST_F(TouchInput, AViewWithoutExtentPutsItsTouchesAtTheOrigin)
{
    auto flat = std::make_shared<UIView>(CGRectMake(0, 100, 0, 0));
    m_App._quarnView->AddSubview(flat);
    // Current and previous locations differ, so a zero delta can't come from an unmoved touch.
    Send(NewTouch(flat.get()), kTouchBegan, 10, 10, 5, 5, 1.0);
    InputProcess();
    Touch t;
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.pos.x, 0.0f);
    EXPECT_EQ(t.pos.y, 0.0f);
    EXPECT_EQ(t.deltaPos.x, 0.0f);
    EXPECT_EQ(t.deltaPos.y, 0.0f);
    // The raw position is not scaled and survives as sent.
    EXPECT_FLOAT_EQ(t.rawPos.x, 10.0f);
}

TEST_F(TouchInput, QueriesSeeOnlyTheSnapshotAndNothingAfterInitOrShutdown)
{
    UITouch* a = NewTouch();
    Send(a, kTouchBegan, 1, 1, 1, 1, 1.0);
    EXPECT_EQ(GetTouchCount(), 0u) << "not published before the frame step";
    InputProcess();
    Send(a, kTouchMoved, 50, 1, 1, 1, 1.1);
    Touch t;
    ASSERT_TRUE(GetTouch(0, t));
    EXPECT_EQ(t.phase, kTouchBegan) << "the live table changed, the snapshot did not";
    EXPECT_FLOAT_EQ(t.rawPos.x, 1.0f);

    // Shutdown has to clear both the live table and the snapshot: the first is seen through
    // GetActiveTouchCount, the second through GetTouchCount and GetTouch.
    InputShutdown();
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_EQ(GetActiveTouchCount(), 0);
    EXPECT_FALSE(GetTouch(0, t));
    InputInit();
    EXPECT_EQ(iphone::GetEventFrame(), 1u);
    EXPECT_EQ(GetTouchCount(), 0u);
    EXPECT_FALSE(GetTouch(0, t));
}

TEST_F(TouchInput, MultiTouchFollowsTheGameViewAndKeysAndJoysticksReachTheInputManager)
{
    // The query follows the view's current setting in both directions, so a value cached at
    // startup would fail here.
    m_App._quarnView->SetMultipleTouchEnabled(false);
    EXPECT_FALSE(IsMultiTouchEnabled());
    m_App._quarnView->SetMultipleTouchEnabled(true);
    EXPECT_TRUE(IsMultiTouchEnabled());

    SetKeyState(330, true);
    EXPECT_TRUE(m_Input->GetKey(330));
    SetJoystickPosition(1, 2, 0.5f);
    EXPECT_FLOAT_EQ(m_Input->GetJoystickPosition(1, 2), 0.5f);

    SetAttitude(0, 0.1f, 0.2f, 0.3f, 0.9f);
    // The first argument is not a component: x, y and z follow it, so the -1 lands in gravity.y.
    SetGravity(3, 0, -1, 0);
    EXPECT_FLOAT_EQ(GetMotionState().attitude.w, 0.9f);
    EXPECT_FLOAT_EQ(GetMotionState().gravity.y, -1.0f);
}
} // namespace
