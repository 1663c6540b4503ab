// The event system in the player: scenes the builder writes with an event system, its input module,
// an overlay canvas with its graphic raycaster and images carrying recording handlers
// (EventSceneScripts). Touches come through the touch tables as the shell sends them; the mouse and
// keys are written into the input manager between frames.
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Scripts/QuarnEngine.UI/EventSceneScripts.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/TouchSceneFixture.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"

using ::testing::ElementsAre;

namespace
{
std::string S(const char* name)
{
    return std::string("[") + kEventSceneScriptsAssemblyName + "]EventSceneScripts." + name;
}
const char kEventSystem[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventSystem";
const char kTouchModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.TouchInputModule";
const char kStandaloneModule[] = "[QuarnEngine.UI.dll]QuarnEngine.EventSystems.StandaloneInputModule";
const char kRaycaster[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.GraphicRaycaster";
const char kImage[] = "[QuarnEngine.UI.dll]QuarnEngine.UI.Image";

class EventScene : public TouchSceneFixture
{
protected:
    TestAssembly SceneScripts() const override { return {kEventSceneScriptsAssemblyName, &RegisterEventSceneScripts}; }
    void Mouse(Vector2f fromCentre) { GetInputManager().GetMousePosition() = m_Centre + fromCentre; }
    static void Key(const char* name, bool down) { GetInputManager().SetKeyState(StringToKey(name), down); }
};

// A (200 × 200) behind B (100 × 100, its right part outside A), B's child C without handlers; the
// canvas records too, so the entered path shows.
class TouchRoad : public EventScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster, S("Recorder")}, {}, AddOverlayCanvas},
                {"A", "Canvas", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(200, 200), Vector2f(0, 0))},
                {"B", "Canvas", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(100, 100), Vector2f(80, 0))},
                {"C", "B", true, {kImage}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 0))},
                {"Watcher", "", true, {S("Watcher")}}};
    }
    const Vector2f kInBoth{45, 0};
    const Vector2f kOnlyA{-60, 0};
    const Vector2f kOnC{80, 0};
    const Vector2f kOnlyB{115, 0};
    const Vector2f kEmpty{0, 150};
};

// The front image gets enter then down at the press; the lift gives up, click, then exits along the
// whole entered path child first, the handlers still seeing the old enter object, which is then null.
TEST_F(TouchRoad, ATouchInsideBothImagesReachesTheFrontOne)
{
    Begin();
    Frames(2);
    Touch(0, UITouchPhaseBegan, kInBoth);
    Frame();
    Touch(0, UITouchPhaseEnded, kInBoth);
    Frames(2);
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 B enter 0", "3 Canvas enter 0", "3 B down 0", "4 B up 0", "4 B click 0 count 1",
                                           "4 B exit 0 (enter B)", "4 Canvas exit 0 (enter B)", "4 after up: enter null"));
}

// Only A under the finger: A; on C, which has no handlers, down and click go to its parent; a finger
// slid off to empty space exits as it leaves and its lift gives up without a click.
TEST_F(TouchRoad, OneFingerAtATime)
{
    Begin();
    Frames(2);
    Touch(0, UITouchPhaseBegan, kOnlyA);
    Frame();
    Touch(0, UITouchPhaseEnded, kOnlyA);
    Frame();
    Touch(0, UITouchPhaseBegan, kOnC);
    Frame();
    Touch(0, UITouchPhaseEnded, kOnC);
    Frame();
    Touch(0, UITouchPhaseBegan, kOnlyA);
    Frame();
    Touch(0, UITouchPhaseMoved, kEmpty);
    Frame();
    Touch(0, UITouchPhaseEnded, kEmpty);
    Frame();
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("3 A enter 0", "3 Canvas enter 0", "3 A down 0", "4 A up 0", "4 A click 0 count 1", "4 A exit 0 (enter A)",
                            "4 Canvas exit 0 (enter A)", "4 after up: enter null", "5 B enter 0", "5 Canvas enter 0", "5 B down 0",
                            "6 B up 0", "6 B click 0 count 1", "6 B exit 0 (enter C)", "6 Canvas exit 0 (enter C)",
                            "6 after up: enter null", "7 A enter 0", "7 Canvas enter 0", "7 A down 0", "8 A exit 0 (enter A)",
                            "8 Canvas exit 0 (enter A)", "9 A up 0", "9 after up: enter null"));
}

// Two fingers are two records: each image gets its own down, up and click, each count 1.
TEST_F(TouchRoad, TwoFingersStayIndependent)
{
    Begin();
    Frames(2);
    Touch(0, UITouchPhaseBegan, kOnlyA);
    Touch(1, UITouchPhaseBegan, kOnlyB);
    Frame();
    Touch(0, UITouchPhaseEnded, kOnlyA);
    Touch(1, UITouchPhaseEnded, kOnlyB);
    Frame();
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("3 A enter 0", "3 Canvas enter 0", "3 A down 0", "3 B enter 1", "3 Canvas enter 1", "3 B down 1", "4 A up 0",
                            "4 A click 0 count 1", "4 A exit 0 (enter A)", "4 Canvas exit 0 (enter A)", "4 B up 1",
                            "4 B click 1 count 1", "4 B exit 1 (enter B)", "4 Canvas exit 1 (enter B)", "4 after up: enter null"));
}

// Three overlay canvases, each with its raycaster and one image: Top (sorting order 1) enabled first,
// then Back and Front (both 0), so the manager draws Back, Front, Top and Front lies over Back
// although their hits tie on everything else.
class OverlayOrder : public EventScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        auto overlay = [](int16_t order) {
            return [order](Quarn::GameObject& gameObject) {
                AddOverlayCanvas(gameObject);
                gameObject.QueryComponent<UI::Canvas>()->SetSortingOrder(order);
            };
        };
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Top", "", true, {kRaycaster}, {}, overlay(1)},
                {"T", "Top", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(60, 60), Vector2f(100, 0))},
                {"Back", "", true, {kRaycaster}, {}, overlay(0)},
                {"K", "Back", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(200, 200), Vector2f(0, 0))},
                {"Front", "", true, {kRaycaster}, {}, overlay(0)},
                {"F", "Front", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(200, 200), Vector2f(50, 0))}};
    }
};

// Where Back and Front overlap the one drawn later takes the press; where Top covers both, the higher
// sorting order wins although Top was enabled (and its raycaster registered) first.
TEST_F(OverlayOrder, TheCanvasDrawnOnTopTakesTheTouch)
{
    Begin();
    Frames(2);
    Touch(0, UITouchPhaseBegan, Vector2f(0, 0));
    Frame();
    Touch(0, UITouchPhaseEnded, Vector2f(0, 0));
    Frame();
    Touch(0, UITouchPhaseBegan, Vector2f(90, 0));
    Frame();
    Touch(0, UITouchPhaseEnded, Vector2f(90, 0));
    Frame();
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 F enter 0", "3 F down 0", "4 F up 0", "4 F click 0 count 1", "4 F exit 0 (enter F)",
                                           "5 T enter 0", "5 T down 0", "6 T up 0", "6 T click 0 count 1", "6 T exit 0 (enter T)"));
}

// Of two event systems only the first is current; with a touch down from the start its module asks
// at once and becomes current in frame 1, which delivers nothing: the press arrives in frame 2.
class TwoSystems : public TouchRoad
{
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = TouchRoad::SceneObjects();
        objects.insert(objects.begin() + 1, SceneObject{"Events2", "", true, {kEventSystem, kTouchModule}});
        objects.push_back({"Systems", "", true, {S("SystemWatcher")}});
        return objects;
    }
};

TEST_F(TwoSystems, OnlyTheFirstIsCurrentAndTheChangingFrameDeliversNothing)
{
    Begin();
    Touch(0, UITouchPhaseBegan, kOnlyA);
    Frame();
    Frame();
    Touch(0, UITouchPhaseEnded, kOnlyA);
    Frame();
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("1 current Events module TouchInputModule", "2 A enter 0", "2 Canvas enter 0", "2 A down 0",
                            "2 current Events module TouchInputModule", "3 A up 0", "3 A click 0 count 1", "3 A exit 0 (enter A)",
                            "3 Canvas exit 0 (enter A)", "3 current Events module TouchInputModule", "3 after up: enter null"));
}

// With no module asking (no touches yet), the first supported one becomes current: the standalone
// module comes first but the player has no mouse, so the touch module, which then processes the
// press of the next frame.
class NoneAsking : public TouchRoad
{
    std::vector<SceneObject> SceneObjects() const override
    {
        std::vector<SceneObject> objects = TouchRoad::SceneObjects();
        objects[0] = SceneObject{"Events", "", true, {kEventSystem, kStandaloneModule, kTouchModule}};
        objects.push_back({"Systems", "", true, {S("SystemWatcher")}});
        return objects;
    }
};

TEST_F(NoneAsking, TheFirstSupportedModuleBecomesCurrentAndProcessesNextFrame)
{
    Begin();
    Frame();
    Touch(0, UITouchPhaseBegan, kOnlyA);
    Frame();
    EXPECT_THAT(ScriptNotes(), ElementsAre("1 current Events module TouchInputModule", "2 A enter 0", "2 Canvas enter 0", "2 A down 0",
                                           "2 current Events module TouchInputModule"));
}

// The mouse through the standalone module: P holds A and B side by side, A holds C.
class MouseHover : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kStandaloneModule, S("MouseEnabler")}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"P", "Canvas", true, {S("Recorder")}, {}, AddRect},
                {"A", "P", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(100, 100), Vector2f(-60, 0))},
                {"B", "P", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(100, 100), Vector2f(60, 0))},
                {"C", "A", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 0))}};
    }
};

// A to its sibling B exits A and enters B, the parent untouched and the handlers seeing the old enter
// object; A to its child C only enters C.
TEST_F(MouseHover, EnterAndExitStopAtTheCommonAncestor)
{
    Begin();
    Mouse(Vector2f(0, 150));
    Frames(2);
    for (Vector2f at : {Vector2f(-100, 0), Vector2f(60, 0), Vector2f(-100, 0), Vector2f(-60, 0)})
    {
        Mouse(at);
        Frame();
    }
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 A enter -1", "3 P enter -1", "4 A exit -1 (enter A)", "4 B enter -1",
                                           "5 B exit -1 (enter B)", "5 A enter -1", "6 C enter -1"));
}

// D drags; its child K handles the pointer; T takes drops; Loose drags without the threshold.
class MouseDrag : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kStandaloneModule, S("MouseEnabler")}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"D", "Canvas", true, {kImage, S("Dragger")}, {}, Drawn(Vector2f(100, 100), Vector2f(-60, 0))},
                {"K", "D", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(40, 40), Vector2f(0, 0))},
                {"T", "Canvas", true, {kImage, S("Dragger")}, {}, Drawn(Vector2f(100, 100), Vector2f(60, 0))},
                {"Loose", "Canvas", true, {kImage, S("Dragger")}, {}, Drawn(Vector2f(60, 60), Vector2f(0, -150))}};
    }
};

// Under 5 pixels nothing begins; past them the drag begins on D, which cancels K's press (up at
// once); the release over T drops there and ends the drag, with no click. Without the threshold the
// first move begins the drag.
TEST_F(MouseDrag, ThresholdCancelledPressDropAndEnd)
{
    Begin();
    Mouse(Vector2f(-60, 0));
    Frames(2);
    Key("mouse 0", true);
    Frame();
    for (Vector2f at : {Vector2f(-57, 0), Vector2f(-50, 0), Vector2f(60, 0)})
    {
        Mouse(at);
        Frame();
    }
    Key("mouse 0", false);
    Frame();
    Mouse(Vector2f(0, -150));
    Frame();
    Key("mouse 0", true);
    Frame();
    Mouse(Vector2f(1, -150));
    Frame();
    Key("mouse 0", false);
    Frame();
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 K down -1", "3 D potential drag", "3 K enter -1", "5 D begin drag", "5 K up -1", "5 D drag",
                                           "6 K exit -1 (enter K)", "6 D drag", "7 T drop of D", "7 D end drag", "9 Loose potential drag",
                                           "10 Loose begin drag", "10 Loose drag", "11 Loose drop of Loose", "11 Loose end drag"));
}

class MouseClicks : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kStandaloneModule, S("MouseEnabler")}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"K", "Canvas", true, {kImage, S("Recorder")}, {}, Drawn(Vector2f(100, 100), Vector2f(0, 0))}};
    }

protected:
    void Click(double framesApart)
    {
        Key("mouse 0", true);
        Frame(framesApart);
        Key("mouse 0", false);
        Frame(0.01);
    }
};

// Presses 0.25 s apart count 2, 0.35 s apart 1; down and up in one frame give down, up, click.
TEST_F(MouseClicks, ClickSeriesAndAClickWithinOneFrame)
{
    Begin();
    Mouse(Vector2f(0, 0));
    Frames(3, 0.1);
    Click(0.1);
    Click(0.24);
    Click(0.34);
    Key("mouse 0", true);
    Key("mouse 0", false);
    Frame(0.5);
    std::vector<std::string> clicks;
    for (const std::string& note : ScriptNotes())
        if (note.find(" K ") != std::string::npos && note.find("enter") == std::string::npos)
            clicks.push_back(note.substr(note.find(' ') + 1));
    EXPECT_THAT(clicks, ElementsAre("K down -1", "K up -1", "K click -1 count 1", "K down -1", "K up -1", "K click -1 count 2", "K down -1",
                                    "K up -1", "K click -1 count 1", "K down -1", "K up -1", "K click -1 count 1"));
}

// Selection and navigation through the standalone module, at time scale 0.
class Selection : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kStandaloneModule, S("MouseEnabler")}},
                {"S1", "", true, {S("Selector")}},
                {"S2", "", true, {S("Selector")}},
                {"Driver", "", true, {S("SelectionDriver")}}};
    }
};

// Selecting B over A sends A deselect then B select with A last; the same object again sends
// nothing; a select from inside a select handler is logged and dropped. A held right arrow moves at
// the press and then about every 0.1 s of unscaled time; submit and cancel in one frame: submit first.
TEST_F(Selection, SelectionChangesKeyRepeatAndSubmitBeforeCancel)
{
    Begin();
    Frames(4, 0.04);
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 S1 select, last null current S1", "3 S1 deselect", "3 S2 select, last S1 current S2",
                                           "selected S2, last S1"));
    EXPECT_THAT(LogMessages(), ::testing::Contains("Attempting to select S1 (QuarnEngine.GameObject)while already selecting an object."));
    ScriptNotes().clear();
    GetTimeManager().SetTimeScale(0.0F);
    Key("right", true);
    Frames(8, 0.04);
    Key("right", false);
    Frames(4, 0.04);
    Key("return", true);
    Key("escape", true);
    Frame(0.04);
    EXPECT_THAT(ScriptNotes(), ElementsAre("5 S2 move 2", "8 S2 move 2", "11 S2 move 2", "17 S2 submit", "17 S2 cancel"));
}
// Two unrelated hierarchies: G over P (which nests) over C; W over X over Y. Only P and G handle
// clicks (P twice: the nester, then a recorder), only X and W pointer-downs.
class NestedHierarchy : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"G", "", true, {S("Recorder")}},
                {"P", "G", true, {S("Nester"), S("Recorder")}},
                {"C", "P", true, {}},
                {"W", "", true, {S("Recorder")}},
                {"X", "W", true, {S("Recorder")}},
                {"Y", "X", true, {}},
                {"Driver", "", true, {S("Nester")}}};
    }
};

// A click walk from C stops at P, whose first handler walks from Y with a pointer-down: that walk
// stops at X; then P's second handler gets the click and the click walk ends at P, neither walk
// reaching the other's objects nor going past its own stop.
TEST_F(NestedHierarchy, ADeliveryInsideAHandlerLeavesTheOuterOneWhole)
{
    Begin();
    Frames(3);
    EXPECT_THAT(ScriptNotes(), ElementsAre("3 P nests", "3 X down -1", "inner handled X", "3 P click -1 count 0", "outer handled P"));
}

// Canvas A behind B and R, an object with two click handlers, raycasters of cameras of depth 0 and
// 1 with fixed hits, and one that throws.
class Raycasts : public EventScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        auto camera = [](float depth) {
            return [depth](Quarn::GameObject& gameObject) { static_cast<Camera&>(AddComponentOfClass(gameObject, ClassID_Camera)).SetDepth(depth); };
        };
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Canvas", "", true, {kRaycaster}, {}, AddOverlayCanvas},
                {"A", "Canvas", true, {kImage}, {}, Drawn(Vector2f(200, 200), Vector2f(0, 0))},
                {"B", "Canvas", true, {kImage}, {}, Drawn(Vector2f(100, 100), Vector2f(80, 0))},
                {"R", "Canvas", true, {kImage}, {}, Drawn(Vector2f(60, 60), Vector2f(-150, 0))},
                {"Twice", "", true, {S("Recorder"), S("Recorder")}},
                {"Cam0 1", "", true, {S("FixedRaycaster")}, {}, camera(0.0F)},
                {"Cam1 20 3", "", true, {S("FixedRaycaster")}, {}, camera(1.0F)},
                {"Thrower", "", true, {S("FixedRaycaster")}},
                {"Probe", "", true, {S("RaycastProbe")}}};
    }
};

// The event system orders by camera depth before distance and then nearest first, over a raycaster
// that throws (logged, skipped). On the overlay canvas the deeper graphic comes first with index 0,
// all at distance 0 whatever the blocking setting; a graphic turned 180 degrees about y is skipped
// until reversed graphics are allowed. The click function given a plain record logs per handler.
TEST_F(Raycasts, OrderDepthsReversedGraphicsAndAPlainRecord)
{
    Begin();
    Frames(3);
    EXPECT_THAT(ScriptNotes(), ElementsAre("all: A 0 #0, Cam1 3 #3, Cam1 20 #2, Cam0 1 #1", "canvas: deeper first B 0 #0, A 0 #1",
                                           "turned: []", "reversed allowed: [R 0 #0]", "plain click handled yes"));
    int invalid = 0;
    int thrown = 0;
    for (const std::string& message : LogMessages())
    {
        invalid += message.find("Invalid type: QuarnEngine.EventSystems.BaseEventData passed to event expecting "
                                "QuarnEngine.EventSystems.PointerEventData") != std::string::npos;
        thrown += message.find("no hits here") != std::string::npos;
    }
    EXPECT_EQ(2, invalid);
    EXPECT_EQ(1, thrown);
}

// A canvas drawn by a camera at z = -10 looking down z, 10 in front of it: one large image G at
// z = 0, a 3D wall across the view at z = -5, and a 2D box at x 20 to 30 the ray crosses farther
// than G.
class Blocking : public EventScene
{
protected:
    void SetUp() override
    {
        RegisterPhysicsInternalCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        EventScene::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        // The builder makes the objects in order: the canvas refers to the camera made before it.
        static Camera* s_Camera = nullptr;
        auto camera = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 0, -10));
            s_Camera = &static_cast<Camera&>(AddComponentOfClass(gameObject, ClassID_Camera));
        };
        auto canvas = [](Quarn::GameObject& gameObject) {
            AddComponent(gameObject, ClassID_RectTransform, nullptr);
            auto& drawn = static_cast<UI::Canvas&>(AddComponentOfClass(gameObject, ClassID_Canvas));
            drawn.SetRenderMode(UI::kScreenSpaceCamera);
            drawn.SetCamera(s_Camera);
            drawn.SetPlaneDistance(10);
        };
        auto wall = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(0, 0, -5));
            AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider).SetSize(Vector3f(200, 200, 1));
        };
        auto box2D = [](Quarn::GameObject& gameObject) {
            gameObject.GetComponentTransform().SetPosition(Vector3f(25, 0, 0));
            AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(10, 10));
        };
        return {{"Events", "", true, {kEventSystem, kTouchModule}},
                {"Camera", "", true, {}, {}, camera},
                {"Canvas", "", true, {kRaycaster}, {}, canvas},
                {"G", "Canvas", true, {kImage}, {}, Drawn(Vector2f(5000, 5000), Vector2f(0, 0))},
                {"Wall", "", true, {}, {}, wall},
                {"Box2D", "", true, {}, {}, box2D},
                {"Probe", "", true, {S("BlockingProbe")}}};
    }
};

// The wall alone hides G; the 2D box lies beyond G and hides nothing; with both, the 2D hit replaces
// the nearer 3D one, so G is hit again.
TEST_F(Blocking, ATwoDHitReplacesANearerThreeDHitOnACameraCanvas)
{
    Begin();
    Frames(3);
    EXPECT_THAT(ScriptNotes(), ElementsAre("none: [G 11 #0]", "3D: []", "2D: [G 11 #0]", "all: [G 11 #0]"));
}
} // namespace
