// The touch button controller driven by scripted fingers through the engine's mouse simulation: its
// default start, end and cancel rules, the transfer of a touch, the swipe and hold end modes, tap
// counting; then the scheduler's order, the usage manager's exclusive touches and cancels, and the
// touch layers.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/UIKit/Touch.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Geometry/vxScreenValues.h"
#include "Scripts/VX/Input/Touch/vxTouchScheduling.h"
#include "Tests/Scripts/VX/SingletonWarnings.h"
#include "Tests/Scripts/VX/TouchScene.h"

namespace
{
using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Rect;
using vx::vxTouchButtonController;
using namespace Oxbind::Literals;

// The middle of the screen, 128 pixels square.
const Rect kZone(64.0F, 64.0F, 128.0F, 128.0F);

// Adds the started scene and the one-finger paths that the controller and scheduling tests share.
class TouchControllerScene : public TouchScene
{
protected:
    void SetUp() override
    {
        TouchScene::SetUp();
        Begin();
    }
    // A tap's path: began at the first point, moved through the rest, ended at the last. The events
    // of each frame.
    std::vector<std::string> Path(std::vector<Vector2> points)
    {
        // One frame runs per point, so the result has as many entries as the path, with an empty
        // string for a frame without events. A path needs at least two points: a single one only
        // begins, and the finger would stay down for the next path.
        std::vector<std::string> frames;
        for (size_t i = 0; i < points.size(); ++i)
        {
            const int phase = i == 0 ? UITouchPhaseBegan : i + 1 == points.size() ? UITouchPhaseEnded : UITouchPhaseMoved;
            Finger(0, phase, points[i].x, points[i].y);
            frames.push_back(Frame());
        }
        return frames;
    }
};

TEST_F(TouchControllerScene, WithTheDefaultsATapInsideClicksAndALiftOutsideCancels)
{
    Ref<vxTouchButtonController> controller = NewController("Button", kZone);
    // Lets the controller start before the first finger lands.
    Frame();
    // The zone covers 64 to 192 on both axes, so x = 220 is outside and the other two points are
    // inside.
    const Vector2 in(128.0F, 128.0F), alsoIn(150.0F, 120.0F), out(220.0F, 128.0F);
    EXPECT_THAT(Path({in, alsoIn}), ElementsAre("down", "click up")) << "pressed in the frame of the touch-down";
    // Leaving the zone only reports the swipe; whether the press clicks or cancels is decided by
    // where the finger is when it lifts.
    EXPECT_THAT(Path({in, out, out}), ElementsAre("down", "swipe(true)", "up cancel swipe(false)"));
    EXPECT_THAT(Path({in, out, alsoIn, alsoIn}), ElementsAre("down", "swipe(true)", "", "click up swipe(false)")) << "slid out and back in";
    EXPECT_THAT(Path({out, in, in}), ElementsAre("", "", "")) << "a touch that begins outside never starts";
    // The ended touch is still reported.
    EXPECT_FALSE(controller->get_IsTouched());
    // These values come from the third path. The fourth began outside and never started, so it did
    // not overwrite them, even though it was the last to run.
    EXPECT_EQ(controller->get_CurrentTouchIndex(), 0);
    EXPECT_EQ(controller->get_StartTouchPosition(), in);

    controller->touchCancelationMode = vx::ETouchCancelationMode::CancelWhenCursorOutOfZone;
    // The swipe, the cancel and the swipe's end all fall in the frame that leaves the zone. The
    // return inside does not start the touch again, so the last frame is silent.
    EXPECT_THAT(Path({in, out, in}), ElementsAre("down", "swipe(true) up cancel swipe(false)", "")) << "leaving the zone cancels at once";
}

TEST_F(TouchControllerScene, ATouchLiftedWhileAnotherIsInsideIsTakenOverWithoutAClickOrACancel)
{
    // Two fingers hold mouse buttons 0 and 1; the controller looks at button 1 first.
    Ref<vxTouchButtonController> controller = NewController("Button", kZone);
    // The order of this list is the order in which the buttons are looked at, so it is emptied and
    // refilled with 1 ahead of 0.
    controller->clickFilter->mouseButtons->Clear();
    controller->clickFilter->mouseButtons->Add(1);
    controller->clickFilter->mouseButtons->Add(0);
    Frame();
    Finger(0, UITouchPhaseBegan, 118.0F, 128.0F);
    Finger(1, UITouchPhaseBegan, 138.0F, 128.0F);
    // Two fingers land in the same frame but the controller follows a single touch, hence one
    // "down".
    EXPECT_EQ(Frame(), "down");
    EXPECT_EQ(controller->get_CurrentTouchIndex(), 1);
    Finger(1, UITouchPhaseEnded, 138.0F, 128.0F);
    // The silence is the point: a transfer changes the index while the press goes on, and the
    // click comes only with the last finger's lift.
    EXPECT_EQ(Frame(), "") << "button 0 took over";
    EXPECT_TRUE(controller->get_IsTouched());
    EXPECT_EQ(controller->get_CurrentTouchIndex(), 0);
    Finger(0, UITouchPhaseEnded, 118.0F, 128.0F);
    EXPECT_EQ(Frame(), "click up");

    // Without transfer the lift of button 1 ends the press.
    controller->touchTransfertMode = vx::ETouchTransfertMode::DontTransfertTouch;
    Finger(0, UITouchPhaseBegan, 118.0F, 128.0F);
    Finger(1, UITouchPhaseBegan, 138.0F, 128.0F);
    EXPECT_EQ(Frame(), "down");
    Finger(1, UITouchPhaseEnded, 138.0F, 128.0F);
    EXPECT_EQ(Frame(), "click up");
    // Finger 0 has been down all along, but the press already ended with button 1, so its lift
    // must add neither a click nor a cancel.
    Finger(0, UITouchPhaseEnded, 118.0F, 128.0F);
    EXPECT_EQ(Frame(), "");
}

TEST_F(TouchControllerScene, SwipeAndHoldEndTheTouchWhileTheFingerIsDown)
{
    Ref<vxTouchButtonController> controller = NewController("Button", kZone);
    controller->touchEndMode = vx::ETouchEndMode::EndOnSwipe;
    Frame();
    // 5 pixels to the right counts as a swipe, while the path below that moves only 4 does not,
    // which puts the threshold between them.
    const Vector2 start(128.0F, 128.0F), fiveRight(133.0F, 128.0F);
    Finger(0, UITouchPhaseBegan, start.x, start.y);
    EXPECT_EQ(Frame(), "down");
    Finger(0, UITouchPhaseMoved, fiveRight.x, fiveRight.y);
    EXPECT_EQ(Frame(), "swipe(true)") << "5 pixels is a swipe";
    EXPECT_EQ(Frame(), "click up swipe(false)") << "the next frame ends it with a release";
    // The press has already ended, so the real lift goes unnoticed.
    Finger(0, UITouchPhaseEnded, fiveRight.x, fiveRight.y);
    EXPECT_EQ(Frame(), "");
    EXPECT_THAT(Path({start, Vector2(132.0F, 128.0F)}), ElementsAre("down", "up cancel")) << "lifted before the swipe";

    // 1/64 s frames add up exactly: the hold reaches 0.5 s 32 frames after the touch-down's.
    controller->touchEndMode = vx::ETouchEndMode::EndOnHold;
    Finger(0, UITouchPhaseBegan, start.x, start.y);
    // Frames numbers its frames from 1 and leaves out the silent ones. The touch-down is frame 1
    // and 0.5 s is 32 frames of 1/64 s, so the release falls in frame 33.
    EXPECT_THAT(Frames(40, 1.0 / 64.0), ElementsAre("1: down", "33: click up")) << "the finger is still down";
    Finger(0, UITouchPhaseEnded, start.x, start.y);
    EXPECT_EQ(Frame(), "");
    Finger(0, UITouchPhaseBegan, start.x, start.y);
    // The finger lifts in the frame after these 20, that is 20/64 or about 0.31 s after the
    // touch-down and short of the 0.5 s hold.
    EXPECT_THAT(Frames(20, 1.0 / 64.0), ElementsAre("1: down"));
    Finger(0, UITouchPhaseEnded, start.x, start.y);
    EXPECT_EQ(Frame(1.0 / 64.0), "up cancel") << "lifted before the hold";
}

TEST_F(TouchControllerScene, TwoTapsStartTheTouchOnlyWhenTheSecondComesWithinTheRemanence)
{
    // Frames of 0.05 s; the remanence is 0.1 s.
    Ref<vxTouchButtonController> controller = NewController("Button", kZone);
    controller->clickCountRules->numberOfClickNeeded = 2;
    Frame(0.05);
    // Presses in frame 0 and again framesApart frames later, each press lifted one frame after it.
    // framesApart has to be at least 2, or the second press would take the place of the first
    // lift.
    auto taps = [&](int framesApart) {
        std::vector<std::string> frames;
        for (int frame = 0; frame <= framesApart + 1; ++frame)
        {
            if (frame == 0 || frame == framesApart)
                Finger(0, UITouchPhaseBegan, 128.0F, 128.0F);
            else if (frame == 1 || frame == framesApart + 1)
                Finger(0, UITouchPhaseEnded, 128.0F, 128.0F);
            frames.push_back(Frame(0.05));
        }
        // 0.2 s without a finger outlasts the remanence, so taps counted in this call do not carry
        // over into the next.
        Frames(4, 0.05);
        return frames;
    };
    // The second press comes 0.1 s after the first and still counts, so the touch starts on it.
    // The first tap alone gives no event at all.
    EXPECT_THAT(taps(2), ElementsAre("", "", "down", "click up")) << "two frames apart";
    // Here the presses are 0.2 s apart: the second counts as a first tap again and the touch never
    // starts.
    EXPECT_THAT(taps(4), ElementsAre("", "", "", "", "", "")) << "four frames apart";
}

// ---- Scheduling ----------------------------------------------------------------------------------

class SchedulingScene : public TouchControllerScene
{
protected:
    // A controller over the middle of the screen noting "<name> " before its afterUpdate.
    Ref<vxTouchButtonController> Scheduled(const char* name, const char* layer, int order)
    {
        // The layer must have been added before this call for its name to resolve to a number; an
        // unknown name gives -1. The recorder's prefix makes the order of the updates readable in
        // the frame's events.
        Ref<vxTouchButtonController> controller = NewController(name, kZone);
        controller->set_TouchSortingLayerName(System::String::New(layer));
        controller->set_TouchSortingOrder(order);
        Ref<VXTouchTests::TouchRecorder> recorder = Oxbind::New<VXTouchTests::TouchRecorder>();
        recorder->prefix = System::String::New(std::string(name) + " ");
        recorder->Watch(controller, true);
        return controller;
    }
    static void AddScheduler() { Oxbind::New<QuarnEngine::GameObject>("Scheduler"_s)->AddComponent<vx::vxTouchControllerScheduler>(); }
    static void AddUsageManager() { Oxbind::New<QuarnEngine::GameObject>("Usage"_s)->AddComponent<vxTouchUsageManager>(); }
};

TEST_F(SchedulingScene, ControllersUpdateByLayerThenOrderAndReSortOnlyOnANewValue)
{
    vx::vxTouchLayer::AddLayerOnTop("Low"_s);
    vx::vxTouchLayer::AddLayerOnTop("High"_s);
    AddScheduler();
    // L9 has the highest order but sits in the lower layer. That it still comes last shows that
    // the layer is compared first and the order only within a layer, higher values first.
    Ref<vxTouchButtonController> low9 = Scheduled("L9", "Low", 9);
    Ref<vxTouchButtonController> high2 = Scheduled("H2", "High", 2);
    Ref<vxTouchButtonController> high5 = Scheduled("H5", "High", 5);
    EXPECT_EQ(Frame(), "H5 after H2 after L9 after");
    EXPECT_EQ(Frame(), "H5 after H2 after L9 after");

    // 7 now exceeds H5's 5, and the new value alone is enough to have the next frame sorted again.
    high2->set_TouchSortingOrder(7);
    EXPECT_EQ(Frame(), "H2 after H5 after L9 after");

    // A layer number re-read without a new value reaches the order only with the next new value.
    vx::vxTouchLayer::AddLayerOnTop("Low"_s);
    // Adding "Low" again moved it to the top, so its number went from 0 to 1. The controller
    // stores the number and takes the new one only through this call.
    low9->AccordTouchLayerIDToName();
    high5->set_TouchSortingOrder(5);
    EXPECT_EQ(Frame(), "H2 after H5 after L9 after") << "the same order again does not re-sort";
    // The new value triggers the sort that also picks up L9's number. L9 leads even if the other
    // two still hold the number 1 they read earlier, because its order 9 exceeds 7 and 6.
    high5->set_TouchSortingOrder(6);
    EXPECT_EQ(Frame(), "L9 after H2 after H5 after");

    // An inactive object is skipped; a disabled controller on an active one still updates.
    high2->get_gameObject()->SetActive(false);
    high5->set_enabled(false);
    EXPECT_EQ(Frame(), "L9 after H5 after");
}

TEST_F(SchedulingScene, AnExclusiveTouchKeepsTheControllersBelowFromStartingOnIt)
{
    AddScheduler();
    // Neither controller is given a layer, so the sorting order alone decides which one sees the
    // touch first.
    NewController("Below", kZone)->set_TouchSortingOrder(1);
    NewController("Top", kZone)->set_TouchSortingOrder(2);
    Frame();
    // Gives the events of the press frame and of the lift frame, separated by a bar. The events
    // carry no names here, so the number of "down" entries tells how many controllers started.
    auto tap = [&] {
        Finger(0, UITouchPhaseBegan, 128.0F, 128.0F);
        std::string events = Frame();
        Finger(0, UITouchPhaseEnded, 128.0F, 128.0F);
        return events + " | " + Frame();
    };
    EXPECT_EQ(tap(), "down down | click up click up") << "without a usage manager both start";
    // Added only after the first tap has ended, so the same two controllers are compared with and
    // without it. No usage mode is set, so exclusive use is their default.
    AddUsageManager();
    EXPECT_EQ(tap(), "down | click up") << "the top one registered the touch first";
}

TEST_F(SchedulingScene, CancellingTheOtherUsersOfATouchSparesTheCallerAndWithTheFlagTheLowerOrders)
{
    AddUsageManager();
    Ref<vxTouchButtonController> caller = NewController("Caller", kZone);
    caller->set_TouchSortingOrder(1);
    Ref<System::Collections::Generic::List<vxTouchButtonController>> others = Oxbind::New<System::Collections::Generic::List<vxTouchButtonController>>();
    // One order above the caller's, one equal and one below, to show on which side the flag puts
    // an equal order.
    for (int order : {3, 1, 0})
    {
        Ref<vxTouchButtonController> other = NewController("Other", kZone);
        other->set_TouchSortingOrder(order);
        // With exclusive use only the first controller would start; this mode lets all four share
        // the finger, which gives four "down" events.
        other->touchUsageMode = vx::ETouchUsageMode::DontUseTouchExclusively;
        others->Add(other);
    }
    caller->touchUsageMode = vx::ETouchUsageMode::DontUseTouchExclusively;
    Frame();
    Finger(0, UITouchPhaseBegan, 128.0F, 128.0F);
    EXPECT_EQ(Frame(), "down down down down");
    // With the flag only orders above the caller's are cancelled: 3 goes, while the equal 1 and
    // the lower 0 stay pressed.
    vxTouchUsageManager::CancelOtherUsedTouches(0, caller, true);
    // Reads the events without running a frame, which shows that the cancel happens inside the
    // call.
    EXPECT_EQ(TakeTouchEvents(), "up cancel");
    EXPECT_FALSE((*others)[0]->get_IsTouched());
    EXPECT_TRUE((*others)[1]->get_IsTouched());
    EXPECT_TRUE((*others)[2]->get_IsTouched());
    // Without the flag the order no longer matters. Two cancels come, not three, since the one
    // cancelled before has nothing left to end.
    vxTouchUsageManager::CancelOtherUsedTouches(0, caller, false);
    EXPECT_EQ(TakeTouchEvents(), "up cancel up cancel");
    EXPECT_TRUE(caller->get_IsTouched());
    EXPECT_TRUE(caller->controlledButton->get_Pressed());
}

TEST_F(SchedulingScene, ADisabledButtonStopsTheControllerButADisabledControllerIsWokenByTheWalk)
{
    // Taken at once when it becomes active again, so the held finger shows when it does.
    AddScheduler();
    Ref<vxTouchButtonController> controller = NewController("Button", kZone);
    // In this mode a finger already held when the controller becomes active is enough. With a tap
    // required, waking up could not be seen while the finger stays down.
    controller->touchStartMode = vx::ETouchStartMode::MustTapButDontNeedToOnEnable;
    Frame();
    Finger(0, UITouchPhaseBegan, 128.0F, 128.0F);
    EXPECT_EQ(Frame(), "down");
    // The press is not ended by this call itself; the controller notices the disabled button in
    // its next update and cancels then.
    controller->controlledButton->set_enabled(false);
    EXPECT_EQ(Frame(), "up cancel");
    EXPECT_THAT(Frames(3), ElementsAre()) << "stopped while its button is disabled";
    controller->controlledButton->set_enabled(true);
    EXPECT_EQ(Frame(), "down");

    controller->set_enabled(false);
    EXPECT_EQ(TakeTouchEvents(), "up cancel") << "its OnDisable";
    // The held finger is taken again at once, so disabling the controller under a scheduler
    // cancels the press but does not keep it from starting a new one.
    EXPECT_EQ(Frame(), "down") << "the scheduler still updates it";
    Finger(0, UITouchPhaseEnded, 128.0F, 128.0F);
    EXPECT_EQ(Frame(), "click up");
}

TEST_F(SchedulingScene, LayersAreNumberedInOrderOfAdditionAndTheServiceMakesItself)
{
    EXPECT_EQ(FindGameObject("vxTouchLayer"), nullptr);
    using vx::vxTouchLayer;
    // Even a lookup that finds nothing creates the service object, as the next check shows.
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("A"_s), -1);
    EXPECT_NE(FindGameObject("vxTouchLayer"), nullptr) << "made by the first use";
    // Adding "A" a second time moves it instead of duplicating it: A, B, C becomes B, C, A,
    // numbered 0, 1, 2.
    for (const char* name : {"A", "B", "C", "A"})
        vxTouchLayer::AddLayerOnTop(System::String::New(name));
    vxTouchLayer::RemoveLayer("Absent"_s);
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("B"_s), 0);
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("C"_s), 1);
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("A"_s), 2);
    EXPECT_EQ(vxTouchLayer::TouchLayerIDToName(2)->ToUTF8(), "A");
    EXPECT_EQ(vxTouchLayer::TouchLayerIDToName(3)->ToUTF8(), "");
    EXPECT_EQ(vxTouchLayer::TouchLayerIDToName(-1)->ToUTF8(), "");
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID(""_s), -1) << "the empty name is no layer until added";
    // The layers above a removed one move down by one, so a number is valid only until the list
    // changes; the name is the stable key.
    vxTouchLayer::RemoveLayer("B"_s);
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("C"_s), 0);
    EXPECT_EQ(vxTouchLayer::TouchLayerNameToID("A"_s), 1);
}

TEST_F(SchedulingScene, ASecondSchedulerIsRejectedWithTheWarning)
{
    AddScheduler();
    Ref<QuarnEngine::GameObject> second = Oxbind::New<QuarnEngine::GameObject>("Second"_s);
    second->AddComponent<vx::vxTouchControllerScheduler>();
    // The rejected object is gone once this frame has run.
    Frame();
    EXPECT_EQ(SingletonWarningCount(LogMessages()), 1);
    // The reference itself is still held; the engine's conversion to bool tells that the object
    // behind it was destroyed.
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(second));
    Scheduled("Served", "", 0);
    EXPECT_EQ(Frame(), "Served after") << "the first scheduler serves it";
}
} // namespace

namespace
{
using Oxbind::Ref;
using vx::vxTouchButtonController;

// The script of class T on the named object of the scene being built or played.
template <class T>
Ref<T> StoredScript(const char* name)
{
    // Walks every component because the object carries several scripts and a query for
    // MonoBehaviour could not choose among them. Other components fail the first cast, scripts of
    // another class the second. The first match wins, and null means that the object has no such
    // script; the object itself must exist.
    Quarn::GameObject* object = FindGameObject(name);
    for (int i = 0; i < object->GetComponentCount(); ++i)
        if (auto* behaviour = dynamic_cast<MonoBehaviour*>(object->GetComponentPtrAtIndex(i)))
            if (Ref<T> script = Oxbind::As<T>(Ref<System::Object>::FromObject(reinterpret_cast<System::Object*>(behaviour->GetInstance()))))
                return script;
    return nullptr;
}

// The settings a scene author gives, through the written scene.
class StoredControllerScene : public FrameworkScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Stored", "", true, {"[VX.dll]vx.vxButton", "[VX.dll]vx.vxTouchZone_ScreenRectangle", "[VX.dll]vx.vxTouchButtonController"}}};
    }
    std::function<void()> ScriptFields() const override
    {
        // The values are chosen to differ from the defaults, such as a hold of 1.5 s against 0.5
        // s, so a field that was not stored would show up after loading.
        return [] {
            Ref<vxTouchButtonController> controller = StoredScript<vxTouchButtonController>("Stored");
            Ref<vx::vxTouchZone_ScreenRectangle> zone = StoredScript<vx::vxTouchZone_ScreenRectangle>("Stored");
            // The rectangle has to be created here, whereas the controller's swipe, hold, click
            // and filter records already exist and are only filled in.
            zone->screenRectangle = Oxbind::New<vx::vxScreenRectangle>();
            zone->screenRectangle->rectangle = QuarnEngine::Rect(1.0F, 2.0F, 30.0F, 40.0F);
            controller->set_TouchSortingOrder(4);
            // The button and the zone are scripts on the same object, so the scene has to store
            // references between scripts as well as plain values.
            controller->controlledButton = StoredScript<vx::vxButton>("Stored");
            controller->touchStartMode = vx::ETouchStartMode::MustTapButDontNeedToOnStart;
            controller->touchUsageMode = vx::ETouchUsageMode::CancelOtherTouchOnRelease;
            controller->touchEndMode = vx::ETouchEndMode::EndOnSwipeOrOnRelease;
            controller->touchCancelationMode = vx::ETouchCancelationMode::NeverCancel;
            controller->touchTransfertMode = vx::ETouchTransfertMode::DontTransfertTouch;
            controller->swipe->minDistance = 12.0F;
            controller->hold->minimumHoldDuration = 1.5F;
            controller->clickCountRules->numberOfClickNeeded = 3;
            controller->clickCountRules->clickRemanenceDuration = 0.25F;
            // Emptied first so that only the two values below are stored; 2 ahead of 1 also shows
            // that the list keeps its order and is not sorted.
            controller->clickFilter->mouseButtons->Clear();
            controller->clickFilter->mouseButtons->Add(2);
            controller->clickFilter->mouseButtons->Add(1);
            controller->touchZones->Add(zone);
        };
    }
};

TEST_F(StoredControllerScene, TheModesRecordsOrderAndZonesLoadWithTheScene)
{
    RunFrames(1);
    Ref<vxTouchButtonController> controller = StoredScript<vxTouchButtonController>("Stored");
    ASSERT_TRUE(controller != nullptr);
    EXPECT_EQ(controller->get_TouchSortingOrder(), 4);
    EXPECT_EQ(controller->get_TouchSortingLayerID(), -1) << "the empty name is no layer";
    // Compared with the engine's equality, against the script found on the loaded object, so the
    // stored reference has to lead to that very button.
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(controller->controlledButton, StoredScript<vx::vxButton>("Stored")));
    EXPECT_EQ(controller->touchStartMode, vx::ETouchStartMode::MustTapButDontNeedToOnStart);
    EXPECT_EQ(controller->touchUsageMode, vx::ETouchUsageMode::CancelOtherTouchOnRelease);
    EXPECT_EQ(controller->touchEndMode, vx::ETouchEndMode::EndOnSwipeOrOnRelease);
    EXPECT_EQ(controller->touchCancelationMode, vx::ETouchCancelationMode::NeverCancel);
    EXPECT_EQ(controller->touchTransfertMode, vx::ETouchTransfertMode::DontTransfertTouch);
    EXPECT_EQ(controller->swipe->minDistance, 12.0F);
    EXPECT_EQ(controller->hold->minimumHoldDuration, 1.5F);
    EXPECT_EQ(controller->clickCountRules->numberOfClickNeeded, 3);
    EXPECT_EQ(controller->clickCountRules->clickRemanenceDuration, 0.25F);
    ASSERT_EQ(controller->clickFilter->mouseButtons->get_Count(), 2);
    EXPECT_EQ(controller->clickFilter->mouseButtons->get_Item(0), 2);
    EXPECT_EQ(controller->clickFilter->mouseButtons->get_Item(1), 1);
    ASSERT_EQ(controller->touchZones->get_Count(), 1);
    // The cast succeeds only if the loaded element is the concrete zone class, with its own
    // rectangle field, and not merely some touch zone.
    Ref<vx::vxTouchZone_ScreenRectangle> zone = Oxbind::As<vx::vxTouchZone_ScreenRectangle>(controller->touchZones->get_Item(0));
    ASSERT_TRUE(zone != nullptr);
    ASSERT_TRUE(zone->screenRectangle != nullptr);
    // A width of 30 and a lower edge of 2 match the rectangle's third and second arguments; as all
    // four differ, swapped fields would be noticed.
    EXPECT_EQ(zone->screenRectangle->rectangle.get_width(), 30.0F);
    EXPECT_EQ(zone->screenRectangle->rectangle.get_yMin(), 2.0F);
    // A list that was never filled loads as an empty list, not as null, so it can be used without
    // a check.
    EXPECT_EQ(controller->touchZonesExcluded->get_Count(), 0);
}
} // namespace
