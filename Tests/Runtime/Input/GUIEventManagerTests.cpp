/*
 * Checks the input event type and the queue that holds events until they are popped. The first
 * test covers an event alone; the other two take the queue from GetGUIEventManager(), and their
 * expected counts and order depend on it being empty at the start. Within a test the checks build
 * on what was queued, removed or popped before them, so the steps can't be reordered.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Input/GUIEventManager.h"
#include "Tests/Support/EngineFixture.h"

namespace
{
class GUIEventManagerTest : public EngineFixture
{
};

InputEvent MakeEvent(int type, float x, const char* command = nullptr)
{
    // Init comes before the assignments because it resets the event; called last, it would wipe
    // the type, position and command name again.
    InputEvent e;
    e.Init();
    e.type = type;
    e.mousePosition = Vector2f(x, 0.0f);
    e.SetCommandString(command);
    return e;
}

TEST_F(GUIEventManagerTest, InitGivesAnIgnoreEventWithEverythingZero)
{
    InputEvent e = MakeEvent(InputEvent::kKeyDown, 5.0f, "Copy");
    e.pressure = 1.0f;
    e.keycode = 97;
    e.Init();
    EXPECT_EQ(e.type, InputEvent::kIgnore);
    EXPECT_EQ(e.mousePosition.x, 0.0f);
    EXPECT_EQ(e.pressure, 0.0f);
    EXPECT_EQ(e.keycode, 0);
    EXPECT_EQ(e.commandString, nullptr);
}

TEST_F(GUIEventManagerTest, QueuesInArrivalOrderDropsIgnoreAndPopsOldestFirst)
{
    GUIEventManager& queue = GetGUIEventManager();
    queue.QueueEvent(MakeEvent(InputEvent::kMouseMove, 1.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kIgnore, 2.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseDown, 3.0f));
    queue.QueueEvent(MakeEvent(InputEvent::kMouseUp, 4.0f));
    // Four events went in and three remain: the ignore event at x = 2 was dropped, so index 1 is
    // the mouse-down at x = 3.
    ASSERT_EQ(queue.GetEventCount(), 3);
    EXPECT_EQ(queue.GetEventAtIndex(1).type, InputEvent::kMouseDown);

    queue.RemoveEventAtIndex(1);
    ASSERT_EQ(queue.GetEventCount(), 2);
    EXPECT_EQ(queue.GetEventAtIndex(1).mousePosition.x, 4.0f) << "later events move forward";

    InputEvent out;
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEvent::kMouseMove);
    ASSERT_TRUE(queue.PopEvent(out));
    EXPECT_EQ(out.type, InputEvent::kMouseUp);

    // A marker value: a failed pop that wrote to its target would overwrite the 42.
    out.keycode = 42;
    EXPECT_FALSE(queue.PopEvent(out));
    EXPECT_EQ(out.keycode, 42) << "an empty queue leaves the target untouched";
    EXPECT_EQ(out.type, InputEvent::kMouseUp);

    queue.QueueEvent(MakeEvent(InputEvent::kRepaint, 0.0f));
    queue.ClearEvents();
    EXPECT_EQ(queue.GetEventCount(), 0);
}

TEST_F(GUIEventManagerTest, ACommandNameIsOwnedByEveryCopy)
{
    GUIEventManager& queue = GetGUIEventManager();
    {
        InputEvent source = MakeEvent(InputEvent::kExecuteCommand, 0.0f, "SelectAll");
        queue.QueueEvent(source);
    } // the queued copy outlives its source

    // The target already holds a name, so popping has to replace a string and not just fill an
    // empty field.
    InputEvent popped = MakeEvent(InputEvent::kKeyDown, 0.0f, "Held before");
    ASSERT_TRUE(queue.PopEvent(popped));
    queue.QueueEvent(popped);
    queue.ClearEvents(); // destroys the queue's copy
    ASSERT_NE(popped.commandString, nullptr);
    EXPECT_STREQ(popped.commandString, "SelectAll");

    InputEvent copy(popped);
    // Different pointers show that the copy has its own string, so destroying one event can't
    // leave the other dangling.
    EXPECT_NE(copy.commandString, popped.commandString);
    InputEvent none = MakeEvent(InputEvent::kUsed, 0.0f);
    copy = none;
    EXPECT_EQ(copy.commandString, nullptr) << "none stays none";
    copy = popped;
    // Source and target are one object here; an assignment that released the old name before
    // copying it would lose the text.
    copy = *&copy;
    EXPECT_STREQ(copy.commandString, "SelectAll") << "self-assignment keeps the name";
}
} // namespace
