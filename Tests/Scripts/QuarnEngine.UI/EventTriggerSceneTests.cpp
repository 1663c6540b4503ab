// The event trigger in the player: entries built as scene data would hold them, raised by the
// event system's calls and by fingers through the touch module.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine.UI/EventSystems/AxisEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventTrigger.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneScripts.h"
#include "Tests/Scripts/QuarnEngine.UI/InteractionSceneTest.h"
#include "Tests/Scripts/QuarnEngine.UI/ScriptOutcome.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"

using ::testing::ElementsAre;
using InteractionSceneScripts::Listener;
using Oxbind::Ref;
using QuarnEngine::EventSystems::AxisEventData;
using QuarnEngine::EventSystems::BaseEventData;
using QuarnEngine::EventSystems::EventSystem;
using QuarnEngine::EventSystems::EventTrigger;
using QuarnEngine::EventSystems::EventTriggerType;
using QuarnEngine::EventSystems::MoveDirection;
using QuarnEngine::Events::QuarnAction;
using Type = EventTriggerType;

namespace
{
using Entries = System::Collections::Generic::List<EventTrigger::Entry>;

// T: a trigger with a listener; Scroll: a drag handler over Item (a trigger without entries) and
// Plain (no handler of its own).
class Triggers : public InteractionScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"T", "Canvas", true, {kEventTrigger, S("Listener")}, {}, Drawn(Vector2f(10, 10), Vector2f(0, 300))},
                {"Scroll", "Canvas", true, {kImage, S("DragNoter")}, {}, Drawn(Vector2f(400, 200), Vector2f(0, 0))},
                {"Item", "Scroll", true, {kImage, kEventTrigger}, {}, Drawn(Vector2f(100, 100), Vector2f(-100, 0))},
                {"Plain", "Scroll", true, {kImage}, {}, Drawn(Vector2f(100, 100), Vector2f(100, 0))}};
    }
    static Ref<EventTrigger::Entry> Entry(Type type, void (Listener::*method)(Ref<BaseEventData>))
    {
        Ref<EventTrigger::Entry> entry = Oxbind::New<EventTrigger::Entry>();
        entry->eventID = type;
        entry->callback->AddListener(Oxbind::NewDelegate<QuarnAction<BaseEventData>>(ScriptOf<Listener>("T", 1), method));
        return entry;
    }
    void Drag(Vector2f from, Vector2f to)
    {
        Touch(0, UITouchPhaseBegan, from);
        Frame();
        Touch(0, UITouchPhaseMoved, to);
        Frame();
        Touch(0, UITouchPhaseEnded, to);
        Frame();
    }
};

// Both click entries run, first first, past an entry without callback and one of another type; a
// move entry gets the navigation's axis record; a callback that empties the list ends the walk.
TEST_F(Triggers, EntriesOfTheTypeRunInListOrder)
{
    Begin();
    Ref<EventTrigger> trigger = ScriptOf<EventTrigger>("T", 0);
    EXPECT_EQ("no exception", UITestSupport::Outcome([&] { trigger->OnPointerClick(Pointer()); })) << "no list: nothing to run";
    Ref<EventTrigger::Entry> noCallback = Entry(Type::PointerClick, &Listener::Saw);
    noCallback->callback = nullptr;
    Ref<Entries> entries = Oxbind::New<Entries>();
    entries->Add(Entry(Type::PointerClick, &Listener::Saw));
    entries->Add(noCallback);
    entries->Add(Entry(Type::PointerDown, &Listener::Saw));
    entries->Add(Entry(Type::Move, &Listener::Saw));
    entries->Add(Entry(Type::PointerClick, &Listener::Saw));
    trigger->delegates = entries;
    trigger->OnPointerClick(Pointer());
    Ref<AxisEventData> axis = Oxbind::New<AxisEventData>(EventSystem::get_current());
    axis->set_moveDir(MoveDirection::Left);
    axis->set_moveVector(QuarnEngine::Vector2(-1.0f, 0.0f));
    EXPECT_TRUE(QuarnEngine::EventSystems::ExecuteEvents::Execute<QuarnEngine::EventSystems::IMoveHandler>(
        trigger->get_gameObject(), axis, QuarnEngine::EventSystems::ExecuteEvents::get_moveHandler()));

    entries->Insert(0, Entry(Type::Submit, &Listener::ClearTrigger));
    entries->Add(Entry(Type::Submit, &Listener::Saw));
    EXPECT_EQ("no exception", UITestSupport::Outcome([&] { trigger->OnSubmit(Pointer()); }));
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 T saw PointerEventData", "1 T saw PointerEventData", "1 T saw AxisEventData 0 (-1.0, 0.0)",
                                           "1 T clears"));
}

// A press dragged on Item stays with its trigger, which takes every event type: the scroll handler
// above it sees no drag. The same drag on Plain reaches the scroll handler.
TEST_F(Triggers, ATriggerKeepsDragsFromTheScrollHandlerAboveIt)
{
    Begin();
    Drag(Vector2f(-100, 0), Vector2f(-100, 80));
    EXPECT_THAT(ScriptNotes(), ElementsAre());
    Drag(Vector2f(100, 0), Vector2f(100, 80));
    EXPECT_THAT(ScriptNotes(), ElementsAre("5 Scroll potential drag", "6 Scroll begin drag", "6 Scroll drag", "7 Scroll end drag"));
}
} // namespace
