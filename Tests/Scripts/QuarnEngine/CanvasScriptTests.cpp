// Canvases, canvas groups, canvas renderers and rect transforms from a script in the player loop:
// rect geometry and layout helpers, the root canvas's values, the vertex limit of canvas renderers
// (counts read engine-side) and the frame's notification before the canvases render.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;

namespace
{
struct RectValues
{
    Vector2f anchorMin{0.5F, 0.5F};
    Vector2f anchorMax{0.5F, 0.5F};
    Vector2f sizeDelta{100, 100};
    Vector2f pivot{0.5F, 0.5F};
    Vector2f anchoredPosition{0, 0};
};

// A rect transform with these values, plus the listed canvas components.
SceneObject::Setup Rect(RectValues values, std::vector<int> components = {})
{
    return [=](Quarn::GameObject& gameObject) {
        // Through the engine's component adding, which puts the rect transform in the transform's place.
        auto& rect = *static_cast<UI::RectTransform*>(AddComponent(gameObject, ClassID_RectTransform, nullptr));
        rect.SetAnchorMin(values.anchorMin);
        rect.SetAnchorMax(values.anchorMax);
        rect.SetSizeDelta(values.sizeDelta);
        rect.SetPivot(values.pivot);
        rect.SetAnchoredPosition(values.anchoredPosition);
        for (int classID : components)
        {
            Quarn::Component& added = AddComponentOfClass(gameObject, classID);
            if (classID == ClassID_Canvas)
                static_cast<UI::Canvas&>(added).SetRenderMode(UI::kScreenSpaceOverlay);
        }
    };
}

class CanvasScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // As the UI module's entry does in the player and the builder programs.
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        const std::vector<int> renderer = {ClassID_CanvasRenderer};
        RectValues flip;
        flip.anchorMin = Vector2f(0.1F, 0.2F);
        flip.anchorMax = Vector2f(0.3F, 0.4F);
        flip.pivot = Vector2f(0.2F, 0.5F);
        flip.anchoredPosition = Vector2f(5, 6);
        flip.sizeDelta = Vector2f(10, 20);
        RectValues quarter;
        quarter.anchorMin = Vector2f(0.25F, 0.5F);
        quarter.anchorMax = Vector2f(0.75F, 0.5F);
        quarter.sizeDelta = Vector2f(0, 0);
        RectValues panel;
        panel.sizeDelta = Vector2f(100, 50);
        RectValues parent;
        parent.sizeDelta = Vector2f(400, 100);
        std::vector<SceneObject> objects = {
            {"Canvas", "", true, {}, {}, Rect({}, {ClassID_Canvas})},
            {"Nested", "Canvas", true, {}, {}, Rect({}, {ClassID_Canvas, ClassID_CanvasGroup})},
            {"Panel", "Canvas", true, {}, {}, Rect(panel, renderer)},
            {"Edge", "Canvas", true, {}, {}, Rect({})},
            {"Parent", "Canvas", true, {}, {}, Rect(parent)},
            {"Quarter", "Parent", true, {}, {}, Rect(quarter)},
            {"Flip", "Canvas", true, {}, {}, Rect(flip)},
            {"Loose", "", true, {}, {}, Rect({}, renderer)},
            {"Plain", "", true, {}},
        };
        for (const char* name : {"Limit", "Over", "OverArray", "Four", "Ten", "Emptied"})
            objects.push_back({name, "Canvas", true, {}, {}, Rect({}, renderer)});
        objects.push_back({"Root", "", true, {"CanvasTable"}});
        return objects;
    }
    int VertexCount(const char* name)
    {
        const UI::CanvasRenderer* renderer = FindGameObject(name)->QueryComponent<UI::CanvasRenderer>();
        return renderer != nullptr ? renderer->GetVertexCount() : -2;
    }
};

TEST_F(CanvasScripts, RectLayoutCanvasValuesVertexLimitAndTheFramesNotification)
{
    RunFrames(3);
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("rect (-50.0000, -25.0000, 100.0000, 50.0000) local corners (-50.0000, -25.0000, 0.0000) (-50.0000, 25.0000, "
                            "0.0000) (50.0000, 25.0000, 0.0000) (50.0000, -25.0000, 0.0000) (7.0000, 7.0000, 7.0000)",
                            "right edge: anchors (1.0000, 0.5000) (1.0000, 0.5000) size 100.0000 x -60.0000", "left edge: x 60.0000",
                            "sizes with current anchors: under a 400-wide parent 0.0000, without a rect parent 200.0000",
                            "bad axis: System.IndexOutOfRangeException|Invalid Vector2 index!, size still 200.0000",
                            "ray without camera: (10.0000, 20.0000, -100.0000) along (0.0000, 0.0000, 1.0000)",
                            "flip keeping positions: pivot (0.8000, 0.5000) anchors (0.1000, 0.2000) (0.3000, 0.4000) x 5.0000",
                            "flip: pivot (0.2000, 0.5000) anchors (0.7000, 0.2000) (0.9000, 0.4000) x -5.0000",
                            "axes swapped: pivot (0.5000, 0.2000) anchors (0.2000, 0.7000) (0.4000, 0.9000) size (20.0000, 10.0000)",
                            "nested scale 2: root 2.0000 root? yes/no", "scale 0 stores 0.000100",
                            "reference pixels per unit -3 stores 0.000100; mode 0, camera null yes",
                            "alpha 0.5 on red: (1.0000, 0.0000, 0.0000, 0.5000); depth without canvas -1",
                            "group: blocks yes valid anywhere yes", "over the limit: list count 0, array length 65536",
                            "update, frame 1", "will render canvases, frame 1", "update, frame 2", "will render canvases, frame 2",
                            "update, frame 3", "will render canvases, frame 3"));
    const std::string rectParent =
        "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
        "worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation and "
        "scale, which can prevent common UI scaling issues.";
    const std::string overLimit = "Number of vertices set exceeds 65535, rendering of this element will be skipped";
    // After the data folder's own complaints (no built-in resources here, so the GUI's default font
    // cannot be loaded at start-up either).
    const std::vector<std::string> log = LogMessages();
    ASSERT_GE(log.size(), 4U);
    EXPECT_EQ(log[0], MissingBuiltinResourcesMessage());
    EXPECT_EQ(log[3], "The resource Arial.ttf could not be loaded from the resource file!");
    EXPECT_THAT(std::vector<std::string>(log.begin() + 4, log.end()), ElementsAre("Calling GetLocalCorners with an array that is null or has less than 4 elements.",
                                           "Calling GetWorldCorners with an array that is null or has less than 4 elements.", overLimit,
                                           overLimit, rectParent, rectParent));
    // 65,535 vertices pass; over it nothing is drawn; an array hands over at most its length.
    EXPECT_EQ(VertexCount("Limit"), 65535);
    EXPECT_EQ(VertexCount("Over"), 0);
    EXPECT_EQ(VertexCount("OverArray"), 0);
    EXPECT_EQ(VertexCount("Four"), 4);
    EXPECT_EQ(VertexCount("Ten"), 10);
    EXPECT_EQ(VertexCount("Emptied"), 0);
}
} // namespace
