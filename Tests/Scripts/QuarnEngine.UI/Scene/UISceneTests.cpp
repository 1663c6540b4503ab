// The UI library in the player: scenes the builder writes with the library's components and test
// scripts (UISceneScripts), run frame by frame on the manual clock.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Tests/Scripts/QuarnEngine.UI/Scene/UISceneScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
// A test script of the scene assembly.
std::string S(const char* name)
{
    return std::string("[") + kUISceneScriptsAssemblyName + "]QuarnEngineUITests." + name;
}

// A rect transform in the transform's place; the first object of a scene also gets an overlay canvas.
void Rect(Quarn::GameObject& gameObject)
{
    AddComponent(gameObject, ClassID_RectTransform, nullptr);
}
void CanvasRoot(Quarn::GameObject& gameObject)
{
    Rect(gameObject);
    static_cast<UI::Canvas&>(AddComponentOfClass(gameObject, ClassID_Canvas)).SetRenderMode(UI::kScreenSpaceOverlay);
}

class UIScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs; the player's calls
        // for Application.isPlaying.
        RegisterUIInternalCalls();
        RegisterPlayerInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, {kUISceneScriptsAssemblyName, &RegisterUISceneScripts}};
    }
    // Frames of `seconds` each after the first, counted as the fixture counts them.
    void RunFramesOf(double seconds, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ++ScriptFrame();
            m_Clock.Advance(seconds);
            ASSERT_TRUE(PlayerLoop());
        }
    }
};

class TweenScene : public UIScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Host", "", true, {S("TweenHost")}}, {"Off", "Host", false, {S("TweenSpare")}}};
    }
};

// Time scale 0, unscaled frames of 0.04 s: the tween of 0.1 s steps 0.4, 0.8, 1.0 and ends with 1.0
// once more; its start stops the long tween in flight, and the inactive host gets the end at once.
TEST_F(TweenScene, CrossFadeOnUnscaledTimeStopsThePreviousTween)
{
    RunFrames(1);
    RunFramesOf(0.04, 8);
    EXPECT_THAT(ScriptNotes(), ElementsAre("frame 4: inactive 1.00", "frame 4: A 0.00", "frame 5: B 0.40", "frame 6: B 0.80",
                                           "frame 7: B 1.00", "frame 8: B 1.00"));
}

class RegistryScene : public UIScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::vector<std::string> probe = {S("RebuildProbe")};
        return {{"Canvas", "", true, {}, {}, CanvasRoot},      {"Parent", "Canvas", true, probe, {}, Rect},
                {"Kid", "Parent", true, probe, {}, Rect},    {"Doomed", "Parent", true, probe, {}, Rect},
                {"Gone", "Canvas", true, probe, {}, Rect},     {"Driver", "", true, {S("RegistryDriver")}}};
    }
};

// Kid and parent queued in that order rebuild parent first in each layout stage; an element
// destroyed before the pass is dropped, one destroyed during it (by the parent) is skipped.
TEST_F(RegistryScene, ParentsFirstInEachStageAndDestroyedElementsLeftOut)
{
    RunFrames(3);
    EXPECT_THAT(ScriptNotes(), ElementsAre("Parent Prelayout", "Kid Prelayout", "Parent Layout", "Kid Layout", "Parent PostLayout",
                                           "Kid PostLayout"));
}

class MessageScene : public UIScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Canvas", "", true, {}, {}, CanvasRoot},
                {"Mover", "Canvas", true, {S("MessageProbe")}, {}, Rect},
                {"Other", "Canvas", true, {}, {}, Rect},
                {"Spare", "Canvas", true, {}, {}, Rect},
                {"Driver", "", true, {S("MessageDriver")}}};
    }
};

// The engine's messages reach a UIBehaviour's overrides; IsActive follows the enabled flag and
// IsDestroyed the engine object. Misc: in the player Destroy takes a game object out of its parent at
// once and both destroy at the end of the frame.
TEST_F(MessageScene, EngineMessagesReachTheOverridesAndMiscDestroysAtTheFrameEnd)
{
    RunFrames(4);
    // The first dimensions change comes as the loaded rect transform takes its size.
    EXPECT_THAT(ScriptNotes(), ElementsAre("OnRectTransformDimensionsChange", "OnEnable active yes", "resize", "OnRectTransformDimensionsChange", "re-parent",
                                           "OnBeforeTransformParentChanged under Canvas", "OnTransformParentChanged under Other", "disable",
                                           "OnDisable active no", "after disable: active no, destroyed no", "after destroy: destroyed yes",
                                           "Misc this frame: Other under null, alive yes; Spare alive yes",
                                           "Misc next frame: Other alive no, Spare alive no"));
}

class LayoutScene : public UIScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::string group = S("FakeGroup");
        const std::string text = S("FakeText");
        const std::string element = "[QuarnEngine.UI.dll]QuarnEngine.UI.LayoutElement";
        return {{"Canvas", "", true, {}, {}, CanvasRoot},
                {"V", "Canvas", true, {group}, {}, Rect},
                {"H", "V", true, {group}, {}, Rect},
                {"Text", "H", true, {text, element}, {}, Rect},
                {"Bare", "H", true, {}, {}, Rect},
                {"Deep", "Bare", true, {text, group}, {}, Rect},
                // The group before the fitter: the fitter still goes first.
                {"Fit", "V", true, {group, S("FakeFitter")}, {}, Rect},
                {"Lone", "Canvas", true, {text}, {}, Rect},
                {"Sized", "Canvas", true, {text, element}, {}, Rect},
                // Controlled by its own fitter, below an object without layout: its own root.
                {"Holder", "Canvas", true, {}, {}, Rect},
                {"Fitted", "Holder", true, {text, S("FakeFitter")}, {}, Rect},
                {"Driver", "", true, {S("LayoutDriver")}}};
    }

protected:
    // One rebuild of the vertical group's hierarchy: widths of all, then heights; the walks skip
    // Bare's subtree, Lone is never walked.
    static std::vector<std::string> OneRebuild()
    {
        std::vector<std::string> walk;
        for (const char* axis : {"H", "V"})
        {
            for (const char* calc : {"Text text calc ", "H group calc ", "Fit group calc ", "V group calc "})
                walk.push_back(calc + std::string(axis));
            for (const char* set : {"V group set ", "H group set ", "Fit fitter set ", "Fit group set "})
                walk.push_back(set + std::string(axis));
        }
        return walk;
    }
};

// Text's layout element queues the vertical group as it is enabled (frame 1) and when a value
// changes (frame 3); marking Text twice in frame 2 rebuilds once.
TEST_F(LayoutScene, PrioritiesAndOneRebuildOfTheOutermostGroupPerFrame)
{
    RunFrames(3);
    std::vector<std::string> expected = OneRebuild();
    for (const char* line : {"image 120, element 80: 80.00", "element -1: 120.00", "element disabled: 120.00",
                             "element min 200: preferred 200.00, min 200.00", "absent rect: 0.00, default 7 there 0.00",
                             "no elements, default 7: 7.00",
                             "rebuilder (Layout Rebuilder for) V (QuarnEngine.RectTransform), equals another for V yes, for H no; "
                             "without a rect destroyed yes",
                             "mark"})
        expected.push_back(line);
    for (const std::string& line : OneRebuild())
        expected.push_back(line);
    expected.push_back("set and mark");
    for (const std::string& line : OneRebuild())
        expected.push_back(line);
    for (const char* line : {"Fitted text calc H", "Fitted fitter set H", "Fitted text calc V", "Fitted fitter set V"})
        expected.push_back(line);
    EXPECT_EQ(expected, ScriptNotes());

    // A driven rect transform's native request queues its layout the same way.
    ScriptNotes().clear();
    FindGameObject("Text")->QueryComponent<UI::RectTransform>()->SendReapplyDrivenProperties();
    RunFrames(2);
    EXPECT_EQ(OneRebuild(), ScriptNotes());
}

class EventDataScene : public UIScene
{
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Events", "", true, {"[QuarnEngine.UI.dll]QuarnEngine.EventSystems.EventSystem"}},
                {"Caster", "", true, {S("ProbeRaycaster")}},
                {"A", "", true, {}},
                {"B", "", true, {}},
                {"Probe", "", true, {S("EventDataProbe")}}};
    }
};

TEST_F(EventDataScene, DefaultsPressHistoryRaycastResultsAndTexts)
{
    RunFrames(1);
    EXPECT_THAT(
        ScriptNotes(),
        ElementsAre("new: id -1, drag threshold yes, button 0, clicks 0, eligible no, dragging no, objects null null null null null, "
                    "raycast valid no, enter camera null, used no",
                    "press A, B: last A (QuarnEngine.GameObject)", "B again: last A (QuarnEngine.GameObject)",
                    "null: press null, last B (QuarnEngine.GameObject)", "moving at rest no", "moving by 0.001 yes, scrolling no",
                    "text: <b>Position</b>: (10.0, 20.5)\n<b>delta</b>: (1.0, -2.0)\n<b>eligibleForClick</b>: True\n"
                    "<b>pointerEnter</b>: A (QuarnEngine.GameObject)\n<b>pointerPress</b>: B (QuarnEngine.GameObject)\n"
                    "<b>lastPointerPress</b>: \n<b>pointerDrag</b>: \n<b>Use Drag Threshold</b>: False\n",
                    "hit valid yes, text: Name: A\nmodule: \ndistance: 2.5\nindex: 1\ndepth: 4\nmodule.sortOrderPriority: -2147483648\n"
                    "module.renderOrderPriority: -2147483648\nsortingLayer: 3\nsortingOrder: 7",
                    "cleared: null null 0.00 0.00 0, layer 3, order 7", "cleared text: System.NullReferenceException: Object reference not set to an instance of an object",
                    "selected A (QuarnEngine.GameObject) through the record: A (QuarnEngine.GameObject), module null",
                    "axis: 0.00 0.00 dir 4", "without a system: used yes, selected System.NullReferenceException: Object reference not set to an instance of an object",
                    "module destroyed: valid no, object alive yes"));
}
} // namespace
