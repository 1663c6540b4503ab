// The canvas manager: the drawing order of the canvases it lists, the passes' depth-test setting
// and viewport, the script notification, and the passes a camera rendered by a script runs.

#include <gmock/gmock.h>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/UI/UITestSupport.h"
#include "Tests/Support/LogCapture.h"

using ::testing::ElementsAre;
using UI::Canvas;
using UI::CanvasManager;

namespace
{
typedef UITest CanvasManagerTest;

Canvas& NewCanvas(const char* name, int mode, int16_t order = 0, float planeDistance = 100)
{
    Canvas& canvas = UITest::AddCanvas(UITest::NewRect(name), mode);
    canvas.SetEnabled(false);
    canvas.SetSortingOrder(order);
    canvas.SetPlaneDistance(planeDistance);
    return canvas;
}

float GUIZTestMode()
{
    Lumaform::FastPropertyName name;
    name.Init("quarn_GUIZTestMode");
    return Lumaform::g_GlobalProperties->GetFloat(name);
}

void SetGUIZTestMode(float value)
{
    Lumaform::FastPropertyName name;
    name.Init("quarn_GUIZTestMode");
    Lumaform::g_GlobalProperties->SetFloat(name, value);
}

std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

template<int Slot>
void NoteSlot()
{
    Events().push_back("slot" + std::to_string(Slot) + " mode " + std::to_string(int(GUIZTestMode())));
}
} // namespace

// Overlays go in by sorting order, after those of the same order; other canvases are appended.
TEST_F(CanvasManagerTest, OverlaysAreListedBySortingOrder)
{
    Canvas& world = NewCanvas("World", UI::kWorldSpace, 3);
    Canvas& first5 = NewCanvas("First5", UI::kScreenSpaceOverlay, 5);
    Canvas& zero = NewCanvas("Zero", UI::kScreenSpaceOverlay, 0);
    Canvas& second5 = NewCanvas("Second5", UI::kScreenSpaceOverlay, 5);
    Canvas& low = NewCanvas("Low", UI::kScreenSpaceOverlay, -2);
    for (Canvas* canvas : {&world, &first5, &zero, &second5})
        canvas->SetEnabled(true);
    CanvasManager& manager = UI::GetCanvasManager();
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&zero, &world, &first5, &second5))
        << "a world canvas enabled before stays ahead of greater orders only";
    low.SetEnabled(true);
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&low, &zero, &world, &first5, &second5));
    EXPECT_EQ(manager.GetRenderOrder(&first5), 3);

    // A nested canvas draws inside its parent: it has no place of its own.
    Canvas& nested = UITest::AddCanvas(UITest::NewRect("Nested", zero.GetTransform()));
    EXPECT_EQ(nested.GetParentCanvas(), &zero);
    EXPECT_EQ(manager.GetRenderOrder(&nested), 5);
}

// The re-sort groups the canvases by what draws them (overlays by order, camera canvases farthest
// first, world canvases last) and keeps equals in their order.
TEST_F(CanvasManagerTest, SortingGroupsTheCanvasesByRenderMode)
{
    Camera& camera = NewCamera("Camera");
    Canvas& world1 = NewCanvas("World1", UI::kWorldSpace);
    Canvas& near = NewCanvas("Near", UI::kScreenSpaceCamera, 0, 50);
    Canvas& overlay5 = NewCanvas("Overlay5", UI::kScreenSpaceOverlay, 5);
    Canvas& far = NewCanvas("Far", UI::kScreenSpaceCamera, 0, 200);
    Canvas& world2 = NewCanvas("World2", UI::kWorldSpace);
    Canvas& overlay0 = NewCanvas("Overlay0", UI::kScreenSpaceOverlay, 0);
    Canvas& overlay5b = NewCanvas("Overlay5b", UI::kScreenSpaceOverlay, 5);
    near.SetCamera(&camera);
    far.SetCamera(&camera);
    for (Canvas* canvas : {&world1, &near, &overlay5, &far, &world2, &overlay0, &overlay5b})
        canvas->SetEnabled(true);
    CanvasManager& manager = UI::GetCanvasManager();
    manager.SortList();
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&overlay0, &overlay5, &overlay5b, &far, &near, &world1, &world2));
    manager.SortList();
    EXPECT_THAT(manager.GetCanvases(), ElementsAre(&overlay0, &overlay5, &overlay5b, &far, &near, &world1, &world2));
}

// Overlays draw with the depth test off (8) into the render manager's window; everything cameras
// draw tests depth (4).
TEST_F(CanvasManagerTest, PassesSetTheDepthTestAndTheOverlayViewport)
{
    CanvasManager& manager = UI::GetCanvasManager();
    GetRenderManager().SetWindowRect(Rectf(10, 20, 300, 400));
    const struct
    {
        void (CanvasManager::*pass)();
        int mode;
    } cases[] = {
        {&CanvasManager::RenderOverlays, 8},
        {&CanvasManager::EmitWorldGeometry, 4},
        {&CanvasManager::RenderOverlays, 8},
        {&CanvasManager::EmitScreenSpaceCamerasGeometry, 4},
    };
    for (const auto& c : cases)
    {
        (manager.*c.pass)();
        EXPECT_EQ(GUIZTestMode(), float(c.mode));
    }
    // This device counts rows from the top of the 960-pixel screen.
    int viewport[4];
    GetGfxDevice().GetViewport(viewport);
    EXPECT_THAT(viewport, ElementsAre(10, 960 - 20 - 400, 300, 400));
}

// Once a frame, before the canvases are drawn, the scripts hear Canvas.willRenderCanvases.
TEST_F(CanvasManagerTest, TheFrameTellsTheScripts)
{
    RunFrame(0.02);
    EXPECT_TRUE(CanvasScriptCalls().empty()) << "no scripting manager, no script to tell";
    ListenToCanvasScriptEvents();
    RunFrame(0.02);
    EXPECT_THAT(CanvasScriptCalls(), ElementsAre("Canvas.SendWillRenderCanvases"));
}

// A camera rendered by a script call runs hooks 18 and 19 and then queues the canvases it draws,
// before it culls.
TEST_F(CanvasManagerTest, AStandaloneCameraRenderRunsTheCanvasSteps)
{
    Camera& camera = NewCamera("Camera");
    Events().clear();
    gPlayerLoopCallbacks[kAlignCanvasRectTransformWithCamera] = &NoteSlot<18>;
    gPlayerLoopCallbacks[kWillRenderCanvases] = &NoteSlot<19>;
    SetGUIZTestMode(0);
    camera.StandaloneRender(0, nullptr, "");
    EXPECT_THAT(Events(), ElementsAre("slot18 mode 0", "slot19 mode 0"));
    EXPECT_EQ(GUIZTestMode(), 4.0F) << "the canvases for the camera were queued after the hooks";
}

// Removing a canvas drops the renderers it was to sync.
TEST_F(CanvasManagerTest, RemovingACanvasDropsItsDirtyRenderers)
{
    Canvas& canvas = NewCanvas("Canvas", UI::kScreenSpaceOverlay);
    canvas.SetEnabled(true);
    CanvasManager& manager = UI::GetCanvasManager();
    int renderers[2];
    UI::CanvasRenderer* a = reinterpret_cast<UI::CanvasRenderer*>(&renderers[0]);
    UI::CanvasRenderer* b = reinterpret_cast<UI::CanvasRenderer*>(&renderers[1]);
    manager.AddDirtyRenderer(&canvas, a);
    manager.AddDirtyRenderer(&canvas, b);
    manager.AddDirtyRenderer(&canvas, a);
    manager.AddDirtyRenderer(nullptr, a);
    ASSERT_NE(manager.FindDirtyRenderers(&canvas), nullptr);
    EXPECT_EQ(manager.FindDirtyRenderers(&canvas)->size(), 2u);
    manager.RemoveDirtyRenderer(&canvas, b);
    EXPECT_EQ(manager.FindDirtyRenderers(&canvas)->size(), 1u);
    canvas.SetEnabled(false);
    EXPECT_EQ(manager.FindDirtyRenderers(&canvas), nullptr);
}

// The manager lives under the renderer's memory label.
TEST_F(CanvasManagerTest, TheManagerIsAllocatedUnderTheRendererLabel)
{
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* owner = memory.GetAllocatorContainingPtr(UI::GetCanvasManagerPtr());
    EXPECT_EQ(owner, memory.GetAllocator(kMemRenderer)) << (owner != nullptr ? owner->GetName() : "no allocator");
}

// The module registers its classes in a fixed order: renderer, group, rect transform, canvas. A
// second registration reports each class in that order.
TEST_F(CanvasManagerTest, TheModuleRegistersItsClassesInOrder)
{
    LogCapture log;
    ClassRegistrationContext context;
    RegisterUIClasses(context);
    const auto reported = [](int classID) {
        return "ClassID: " + std::to_string(classID) + " is already registered. ClassID's have to be unique";
    };
    EXPECT_THAT(log.Messages(), ElementsAre(reported(ClassID_CanvasRenderer), reported(ClassID_CanvasGroup),
                                            reported(ClassID_RectTransform), reported(ClassID_Canvas)));
}
