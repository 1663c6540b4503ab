// The script-side Event over its native record: equality and hash, the text forms, the queue, Use
// during a dispatch, a record that is gone, and Event.current during the GUI's dispatch.
#include <gmock/gmock.h>

#include <string>

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Tests/Runtime/IMGUI/GUIDispatchFixture.h"
#include "Tests/Runtime/IMGUI/NativeGUIParticipant.h"
#include "Tests/Support/TestScripting.h"

namespace
{
using Oxbind::Ref;
using QuarnEngine::Event;
using QuarnEngine::EventType;
using QuarnTest::GUIDispatchTest;
using QuarnTest::MakeEvent;

// Checks the script-side Event by writing to the native InputEvent behind it and reading the
// result through the script methods. NewEvent makes the object and fills in type and position,
// Record reaches the native record through m_Ptr, and Text turns the script string into UTF-8 for
// comparison. The later tests leave the single object behind and go through the event queue and a
// full GUI dispatch.
class ScriptEventTest : public GUIDispatchTest
{
protected:
    void SetUp() override
    {
        GUIDispatchTest::SetUp();
        // Must come before any Oxbind::New, which needs the script run time.
        EnsureTestScriptManager();
        // As inside OnGUI: the mouse within the top clip, so presses read as themselves.
        InputEvent probe = MakeEvent(InputEvent::kLayout);
        GetGUIState().m_ClipState.BeginOnGUI(probe);
    }
    static Ref<Event> NewEvent(int type, float x = 0.0f, float y = 0.0f)
    {
        Ref<Event> event = Oxbind::New<Event>();
        InputEvent& record = Record(event);
        record.type = type;
        record.mousePosition = Vector2f(x, y);
        return event;
    }
    // The reference points into the record owned by the event, so it must not be used after
    // Finalize, which sets m_Ptr to null.
    static InputEvent& Record(const Ref<Event>& event) { return *static_cast<InputEvent*>(event->m_Ptr); }
    static std::string Text(const Ref<Event>& event) { return event->ToString()->ToUTF8(); }
};

TEST_F(ScriptEventTest, EqualityAndHashFollowTheKindOfEvent)
{
    Ref<Event> a = NewEvent(InputEvent::kKeyDown), b = NewEvent(InputEvent::kKeyDown);
    Record(a).keycode = Record(b).keycode = 13;
    Record(a).character = 'x'; // the character plays no part
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    // Key events compare by key code and modifiers: both still have key 13, and Shift on one side
    // is enough to make them differ.
    Record(b).modifiers = InputEvent::kShift;
    EXPECT_FALSE(a->Equals(b));

    // Repaint events have no content to compare, so two of them differ even with equal records and
    // each equals only itself.
    Ref<Event> repaint = NewEvent(InputEvent::kRepaint), other = NewEvent(InputEvent::kRepaint);
    EXPECT_FALSE(repaint->Equals(other));
    EXPECT_TRUE(repaint->Equals(repaint));
    EXPECT_FALSE(repaint->Equals(nullptr));

    // Mouse positions compare with a small tolerance: an offset of 0.000001 from zero still counts
    // as equal, 0.00002 does not.
    struct Case
    {
        float x;
        bool equal;
    } const cases[] = {{0.000001f, true}, {0.00002f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(NewEvent(InputEvent::kMouseDown)->Equals(NewEvent(InputEvent::kMouseDown, c.x, 0)), c.equal) << c.x;
    // Mouse hash: bits of x, xor the bits of y shifted by two, times 37, or the modifiers.
    Ref<Event> mouse = NewEvent(InputEvent::kMouseUp, 1.0f, 0.0f);
    Record(mouse).modifiers = InputEvent::kAlt;
    // 1.0f has the bits 0x3F800000 and y adds nothing. Times 37, cut to 32 bits, gives 0x2D800000,
    // and Alt sets bit 4, so the hash is 0x2D800004.
    EXPECT_EQ(mouse->GetHashCode(), int32_t(0x3F800000u * 37u) | 4);
}

TEST_F(ScriptEventTest, TheTextFormsGiveTypeCharacterModifiersKeyAndPosition)
{
    Ref<Event> key = NewEvent(InputEvent::kKeyDown);
    Record(key).keycode = 13;
    EXPECT_EQ(Text(key), "Event:KeyDown   Character:\\0   Modifiers:None   KeyCode:Return");
    // A character that is set prints as its number, 97, while one left at zero prints as \0; key
    // code 97 prints by name.
    Record(key).character = 'a';
    Record(key).keycode = 97;
    Record(key).modifiers = InputEvent::kShift | InputEvent::kControl;
    EXPECT_EQ(Text(key), "Event:KeyDown   Character:97   Modifiers:Shift, Control   KeyCode:A");

    // Positions print with one decimal, so 10.26 becomes 10.3.
    EXPECT_EQ(Text(NewEvent(InputEvent::kMouseDown, 10.26f, 3.0f)), "Event: MouseDown   Position: (10.3, 3.0) Modifiers: None");
    Ref<Event> command = NewEvent(InputEvent::kExecuteCommand);
    Record(command).SetCommandString("Copy");
    EXPECT_EQ(Text(command), "Event: ExecuteCommand  \"Copy\"");
    EXPECT_EQ(Text(NewEvent(InputEvent::kRepaint)), "Repaint");
}

TEST_F(ScriptEventTest, PopEventMovesTheOldestQueuedEventAndAnEmptyQueueAnswersFalse)
{
    // Starts as a repaint, so a failed pop that wrote to the record would show in its type.
    Ref<Event> out = NewEvent(InputEvent::kRepaint, 5, 5);
    EXPECT_FALSE(Event::PopEvent(out));
    EXPECT_EQ(Record(out).type, int(InputEvent::kRepaint));

    GetGUIEventManager().QueueEvent(MakeEvent(InputEvent::kKeyDown, 1, 2));
    GetGUIEventManager().QueueEvent(MakeEvent(InputEvent::kKeyUp));
    // The key press was queued first and is copied into the existing object, replacing its type
    // and position; the key release stays queued.
    EXPECT_TRUE(Event::PopEvent(out));
    EXPECT_EQ(out->get_rawType(), EventType::KeyDown);
    EXPECT_EQ(out->get_mousePosition().x, 1.0f);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1);
}

TEST_F(ScriptEventTest, AnEventWithoutItsRecordRaisesGetRef)
{
    Ref<Event> event = Oxbind::New<Event>();
    // Releases the native record by hand while the script object itself stays reachable.
    event->Finalize();
    EXPECT_EQ(event->m_Ptr, nullptr);
    try
    {
        event->get_type();
        ADD_FAILURE() << "no exception";
    }
    catch (const Oxbind::ScriptException& e)
    {
        // As gives null for an exception of another type, so this stops the test before the
        // message is read.
        ASSERT_NE(e.As<System::NullReferenceException>(), nullptr);
        EXPECT_EQ(e.Object()->get_Message()->ToUTF8(), "GetRef");
    }
    // A second release frees nothing.
    event->Finalize();
}

TEST_F(ScriptEventTest, EventCurrentReadsTheDispatchedEventAndUseReachesLaterControls)
{
    QuarnTest::NativeGUIParticipant first("first"), second("second");
    // The order of adding is the order of calls here, as both have the same depth.
    GetGUIManager().AddGUIScript(first.Node());
    GetGUIManager().AddGUIScript(second.Node());
    std::vector<std::string> seen;
    first.onGUI = [&seen](GUIState&) {
        Ref<Event> current = Event::get_current();
        seen.push_back("first " + current->ToString()->ToUTF8());
        // The callback also runs for the layout pass, where the event must be left alone; only the
        // press is used up.
        if (current->get_type() == EventType::MouseDown)
        {
            current->Use();
            // A later control of the same pass.
            seen.push_back("then " + Event::get_current()->ToString()->ToUTF8());
        }
    };
    // Logs the layout pass only: once the first participant has used the press, the dispatch ends
    // without calling the second, so the expected list has no "second" entry for it.
    second.onGUI = [&seen](GUIState&) { seen.push_back("second " + Event::get_current()->ToString()->ToUTF8()); };

    EXPECT_EQ(Dispatch(MakeEvent(InputEvent::kMouseDown, 4, 5)), int(InputEvent::kUsed));
    EXPECT_THAT(seen, ::testing::ElementsAre("first Layout", "second Layout",
                                             "first Event: MouseDown   Position: (4.0, 5.0) Modifiers: None", "then Used"));
}
} // namespace
