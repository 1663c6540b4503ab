// The clip stack outside repaints: cutting pushed rectangles to their parent, the mouse in local
// coordinates, the matrix, and the messages of unbalanced or invalid use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Input/InputEvent.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Builds an event with only the fields the clip stack tests care about. Delta defaults to zero, so
// tests about position alone can leave it out.
InputEvent MouseEvent(int type, float x, float y, float dx = 0.0f, float dy = 0.0f)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    event.delta = Vector2f(dx, dy);
    return event;
}

void ExpectRect(const Rectf& actual, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.width, w);
    EXPECT_FLOAT_EQ(actual.height, h);
}

TEST(GUIClipState, PushesAreCutToTheParentAndTheMouseReadsInLocalCoordinates)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 15.0f, 20.0f, 3.0f, 4.0f);
    clip.BeginOnGUI(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 15.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 20.0f);

    // The mouse is rebased to the clip's corner: 15 - 10 = 5 and 20 - 10 = 10. The delta stays (3,
    // 4), because moving the origin does not change a difference between two points.
    clip.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    ExpectRect(clip.GetTopClip()->m_PhysicalRect, 10.0f, 10.0f, 100.0f, 50.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 5.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 10.0f);
    EXPECT_FLOAT_EQ(event.delta.x, 3.0f);
    EXPECT_FLOAT_EQ(event.delta.y, 4.0f);
    EXPECT_EQ(clip.GetMouseInsideClip(), 1);

    // Cut on the left: the scroll offset moves so local x 0 stays at screen x -10.
    clip.Push(event, Rectf(-20.0f, 0.0f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // This reference points into the stack, so it is read only before the pops.
    const GUIClip& cut = *clip.GetTopClip();
    ExpectRect(cut.m_PhysicalRect, 10.0f, 10.0f, 80.0f, 50.0f);
    EXPECT_FLOAT_EQ(cut.m_ScrollOffset.x, -20.0f);
    EXPECT_FLOAT_EQ(cut.m_ScrollOffset.y, 0.0f);
    ExpectRect(clip.GetVisibleRect(), 20.0f, 0.0f, 80.0f, 50.0f);
    // Measured from the uncut edge: 15 - (-10) = 25. The same sum takes screen x 10 to local 20
    // below.
    EXPECT_FLOAT_EQ(event.mousePosition.x, 25.0f);
    EXPECT_FLOAT_EQ(clip.Clip(Vector2f(10.0f, 10.0f)).x, 20.0f);

    // Each push needs its own pop before EndOnGUI, which then removes the base clip and leaves the
    // stack empty.
    clip.Pop(event);
    clip.Pop(event);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 15.0f);
    clip.EndOnGUI(event);
    EXPECT_EQ(clip.GetCount(), 0);
}

TEST(GUIClipState, AClipOutsideItsParentIsEmptyAndNeverHoldsTheMouse)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(InputEvent::kMouseMove, 10.0f, 10.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(0.0f, 0.0f, 50.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // Misses the parent on both axes: x starts at 60, past the right edge at 50, and y runs from
    // -80 to -60, above the top.
    clip.Push(event, Rectf(60.0f, -80.0f, 20.0f, 20.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    const Rectf& outside = clip.GetTopClip()->m_PhysicalRect;
    EXPECT_FLOAT_EQ(outside.width, 0.0f);
    EXPECT_FLOAT_EQ(outside.height, 0.0f);
    EXPECT_EQ(clip.GetMouseInsideClip(), 0);
    // Even a mouse on the empty clip's corner is outside it.
    InputEvent corner = MouseEvent(InputEvent::kMouseMove, outside.x, outside.y);
    clip.BeginOnGUI(corner);
    clip.Push(corner, Rectf(0.0f, 0.0f, 50.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    clip.Push(corner, Rectf(60.0f, -80.0f, 20.0f, 20.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(clip.GetMouseInsideClip(), 0);
}

TEST(GUIClipState, AScrollWheelKeepsItsDeltaThroughPushesAndPops)
{
    GUIClipState clip;
    // A wheel event carries the scroll amount in its delta, so rebasing the mouse must leave that
    // value alone.
    InputEvent event = MouseEvent(InputEvent::kScrollWheel, 30.0f, 30.0f, 0.0f, -3.0f);
    clip.BeginOnGUI(event);
    clip.Push(event, Rectf(10.0f, 10.0f, 100.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(event.delta.y, -3.0f);
    clip.Pop(event);
    EXPECT_FLOAT_EQ(event.delta.y, -3.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 30.0f);
}

TEST(GUIClipState, AnInvertibleMatrixMovesTheMouseAndASingularOneIsRefused)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 40.0f, 60.0f);
    clip.BeginOnGUI(event);
    Matrix4x4f scale;
    // The mouse is taken through the inverse matrix: 40 / 2 = 20 and 60 / 2 = 30.
    scale.SetScale(Vector3f(2.0f, 2.0f, 1.0f));
    clip.SetMatrix(event, scale);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 20.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.y, 30.0f);

    LogCapture log;
    Matrix4x4f flat;
    // A zero scale on one axis makes the determinant zero, so no inverse exists to take the mouse
    // through.
    flat.SetScale(Vector3f(1.0f, 1.0f, 0.0f));
    clip.SetMatrix(event, flat);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to "
                                                       "be invertible. Did you scale by 0 on Z-axis?"});
    EXPECT_EQ(log.Entries()[0].type, LogType_Error);
    // The earlier scale of 2 and the mouse computed from it both survive the refusal.
    EXPECT_FLOAT_EQ(clip.GetMatrix().Get(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(event.mousePosition.x, 20.0f);
}

TEST(GUIClipState, InvalidAndUnbalancedUseIsReported)
{
    const std::string kPushing = "GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)";
    const std::string kPopping = "GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)";
    struct Case
    {
        int eventType;
        int pushes;  // negative: pops below the base clip, then the stack emptied
        std::vector<std::string> expected;
    };
    // Ignored and used events silence the balance messages: the same two extra pushes are reported
    // for a mouse down but not for those types.
    const Case cases[] = {
        {InputEvent::kMouseDown, 0, {}},
        {InputEvent::kMouseDown, 2, {kPushing}},
        {InputEvent::kIgnore, 2, {}},
        {InputEvent::kUsed, 2, {}},
        {InputEvent::kMouseDown, -1, {"Invalid GUIClip stack popping"}},
        {InputEvent::kKeyDown, -2, {kPopping}},
        {InputEvent::kUsed, -2, {}},
    };
    for (const Case& c : cases)
    {
        GUIClipState clip;
        InputEvent event = MouseEvent(c.eventType, 5.0f, 5.0f);
        clip.BeginOnGUI(event);
        // Created inside the loop so that each case is compared with its own messages only.
        LogCapture log;
        for (int i = 0; i < c.pushes; ++i)
            clip.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
        if (c.pushes == -1)
        {
            // Only the base clip is left, so this pop is refused with a message and the count
            // stays 1. EndOnGUI then finds a balanced stack and adds nothing.
            clip.Pop(event);
            EXPECT_EQ(clip.GetCount(), 1);
        }
        if (c.pushes == -2)
            clip.EndThroughException();
        clip.EndOnGUI(event);
        EXPECT_EQ(log.Messages(), c.expected) << "event " << c.eventType << ", pushes " << c.pushes;
        // EndOnGUI takes away one clip even when unbalanced: two pushes over the base make three,
        // and two remain.
        EXPECT_EQ(clip.GetCount(), c.pushes > 0 ? c.pushes : 0);
    }
}

TEST(GUIClipState, PushingOnAnEmptyStackIsRefused)
{
    GUIClipState clip;
    InputEvent event = MouseEvent(InputEvent::kMouseDown, 0.0f, 0.0f);
    LogCapture log;
    // BeginOnGUI was not called, so there is no base clip to cut the rectangle against.
    clip.Push(event, Rectf(0.0f, 0.0f, 10.0f, 10.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"GUIClip pushing empty stack not allowed."});
    EXPECT_EQ(clip.GetCount(), 0);
}
} // namespace
