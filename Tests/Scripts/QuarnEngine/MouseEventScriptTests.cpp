// Mouse messages to scripts in the player loop, from synthetic touches on the game view: each
// scenario checked message by message per frame, with the cameras that count and those that never
// do, and a steady frame over four cameras that allocates nothing.

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsModule.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Scripting/ScriptMouseEvents.h"
#include "Tests/Scripts/QuarnEngine/MouseScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/DataBuilder.h"

namespace MouseEventTesting
{
namespace
{
// Finger positions in the game view's 320 x 568 points. The main camera is orthographic, 10 units
// up and down, so a finger at height y points at world y = 10 (1 - 2 y / 568); x does not matter
// to it (the boxes are wide).
constexpr float kMiddle = 160;
constexpr float kRowA = 71;       // world y 7.5: "A"
constexpr float kRowB = 213;      // 2.5: "B"
constexpr float kRowEmpty = 284;  // 0: nothing the main camera sees
constexpr float kRowGhost = 355;  // -2.5: "Ghost" and the 2D box "Ghost2D", on layer 2
constexpr float kRowBottom = 497; // -7.5: the 2D box "Flat" under the GUI element "Button"

constexpr unsigned Layer(int layer)
{
    return 1u << layer;
}

SceneObject::Setup CameraSetup(float depth, int clearFlags, unsigned cullingMask, bool enabled, Rectf rect = Rectf(0, 0, 1, 1))
{
    return [=](Quarn::GameObject& gameObject) {
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(10.0f);
        camera.SetDepth(depth);
        camera.SetClearFlags(clearFlags);
        camera.SetCullingMask(cullingMask);
        camera.SetNormalizedViewportRect(rect);
        camera.SetEnabled(enabled);
        AddComponentOfClass(gameObject, ClassID_GUILayer);
    };
}

SceneObject::Setup Box(float y, float z, int layer, float width = 1000.0f, float height = 2.0f)
{
    return [=](Quarn::GameObject& gameObject) {
        gameObject.SetLayer(layer);
        gameObject.GetComponentTransform().SetPosition(Vector3f(0, y, z));
        AddComponentOfClass<BoxCollider>(gameObject, ClassID_BoxCollider).SetSize(Vector3f(width, height, 1));
    };
}

class MouseEventScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        RegisterPhysicsInternalCalls();
        RegisterUIInternalCalls();
        AddModuleClassRegistration(&RegisterPhysicsClasses);
        AddModuleClassRegistration(&RegisterPhysics2DClasses);
        ScriptSceneFixture::SetUp();
    }

    void TearDown() override
    {
        if (m_InputStarted)
        {
            InputShutdown();
            SetAppController(nullptr);
        }
        ScriptSceneFixture::TearDown();
    }

    bool UsesMouseEvents() const override { return true; }
    DataFolderContent Content() const override
    {
        const DataFolderContent scene = ScriptSceneFixture::Content();
        const std::string folder = DataFolder();
        return [scene, folder](SerializedFileWriter& writer, const DataFolderFiles& files) {
            scene(writer, files);
            WriteBuiltinResources(folder);
        };
    }

    // "Main" sees every layer but 9, 10 and 11; "Over" (later, layer 8 only: nothing) and "Corner" (the
    // lower left quarter, layer 10 only) start disabled; "Mirror" sees layer 9 and gets a render
    // texture at the start.
    std::vector<SceneObject> SceneObjects() const override
    {
        const unsigned all = ~0u;
        return {{"Main", "", true, {}, {}, CameraSetup(0, kCameraClearSolidColor, all & ~Layer(9) & ~Layer(10) & ~Layer(11), true)},
                {"Over", "", true, {}, {}, CameraSetup(1, kCameraClearDepthOnly, Layer(8), false)},
                {"Mirror", "", true, {}, {}, CameraSetup(2, kCameraClearSolidColor, Layer(9), true)},
                {"Corner", "", true, {}, {}, CameraSetup(3, kCameraClearSolidColor, Layer(10), false, Rectf(0, 0, 0.5f, 0.5f))},
                {"A", "", true, {"MouseNotes"}, {}, Box(7.5f, 10, 0)},
                {"B", "", true, {"MouseNotes"}, {}, Box(2.5f, 10, 0)},
                {"Ghost", "", true, {"MouseNotes"}, {}, Box(-2.5f, 10, 2)},
                {"Ghost2D", "", true, {"MouseNotes"}, {},
                 [](Quarn::GameObject& gameObject) {
                     gameObject.SetLayer(2);
                     gameObject.GetComponentTransform().SetPosition(Vector3f(0, -2.5f, 10));
                     AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(1000, 2));
                 }},
                {"Flat", "", true, {"MouseNotes"}, {},
                 [](Quarn::GameObject& gameObject) {
                     gameObject.GetComponentTransform().SetPosition(Vector3f(0, -7.5f, 10));
                     AddComponentOfClass<BoxCollider2D>(gameObject, ClassID_BoxCollider2D).SetSize(Vector2f(1000, 2));
                 }},
                // The band from 5% to 15% of the screen's height.
                {"Button", "", true, {"MouseNotes"}, {},
                 [](Quarn::GameObject& gameObject) {
                     gameObject.GetComponentTransform().SetPosition(Vector3f(0.5f, 0.1f, 0));
                     gameObject.GetComponentTransform().SetLocalScale(Vector3f(1, 0.1f, 1));
                     AddComponentOfClass<GUITexture>(gameObject, ClassID_GUITexture);
                 }},
                {"Secret", "", true, {"MouseNotes"}, {}, Box(0, 20, 9, 5000, 5000)},
                {"Beyond", "", true, {"MouseNotes"}, {}, Box(0, 30, 10, 5000, 5000)},
                // Counts without the notes' own strings.
                {"Quiet", "", true, {"MouseCounter"}, {}, Box(0, 40, 11, 5000, 5000)}};
    }

    Camera& CameraOf(const char* name)
    {
        Quarn::GameObject* gameObject = FindGameObject(name);
        EXPECT_NE(gameObject, nullptr) << name;
        return *gameObject->QueryComponent<Camera>();
    }

    void StartWithInput()
    {
        ASSERT_TRUE(StartPlayer());
        m_App._quarnView = std::make_shared<QuarnView>(CGRectMake(0, 0, 320, 568));
        m_App._rootController = std::make_shared<UIViewController>();
        SetAppController(&m_App);
        InputInit();
        m_InputStarted = true;
        // The game view's 320 x 568 points at twice the pixels, as the cameras and the mouse see them.
        GetScreenManager().SetupScreenManagerEditor(640, 1136);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 1136));
        AllowEveryRenderTexture();
        // As large as the screen: the pointer is always inside the mirror's pixel rectangle.
        m_Mirror = CreateObjectFromCode<RenderTexture>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        m_Mirror->SetWidth(GetScreenManager().GetWidth());
        m_Mirror->SetHeight(GetScreenManager().GetHeight());
        CameraOf("Mirror").SetTargetTexture(m_Mirror);
    }

    // The cameras as the scene has them.
    void DefaultCameras()
    {
        CameraOf("Main").SetEventMask(~0u);
        CameraOf("Over").SetEnabled(false);
        CameraOf("Over").SetClearFlags(kCameraClearDepthOnly);
        CameraOf("Mirror").SetTargetTexture(m_Mirror);
        CameraOf("Corner").SetEnabled(false);
    }

    // One frame as the shell runs it: the finger's event, input processing, the player loop.
    // Answers the frame's messages.
    std::string Frame(int phase, float x, float y)
    {
        ScriptNotes().clear();
        ++ScriptFrame();
        m_Clock.Advance(1.0 / 60.0);
        m_Finger.phase = phase;
        m_Finger.view = m_App._quarnView.get();
        m_Finger.previousLocation = m_Finger.location;
        m_Finger.location = CGPoint{x, y};
        m_Finger.timestamp = ScriptFrame() / 60.0;
        iphone::OnProcessTouchEvents({&m_Finger}, {&m_Finger});
        InputProcess();
        EXPECT_TRUE(PlayerLoop());
        std::string messages;
        for (const std::string& note : ScriptNotes())
            messages += (messages.empty() ? "" : ", ") + note;
        return messages;
    }

    QuarnAppController m_App;
    UITouch m_Finger;
    RenderTexture* m_Mirror = nullptr;
    bool m_InputStarted = false;
};

struct Step
{
    int phase;
    float x, y;
    const char* messages; // the frame's, in order
};

struct Scenario
{
    const char* name;
    void (*setup)(Camera& main, Camera& over, Camera& mirror, Camera& corner);
    std::vector<Step> steps;
};

constexpr int kBegan = UITouchPhaseBegan;
constexpr int kMoved = UITouchPhaseMoved;
constexpr int kEnded = UITouchPhaseEnded;

TEST_F(MouseEventScripts, ScenariosMessageByMessagePerFrame)
{
    StartWithInput();
    const auto nothing = [](Camera&, Camera&, Camera&, Camera&) {};
    const std::vector<Scenario> scenarios = {
        {"press and release over one object",
         nothing,
         {{kBegan, kMiddle, kRowA, "A Down, A Enter, A Over"}, {kEnded, kMiddle, kRowA, "A UpAsButton, A Up, A Over"}}},
        {"press on A, drag to B, release there",
         nothing,
         {{kBegan, kMiddle, kRowA, "A Down, A Enter, A Over"},
          {kMoved, kMiddle + 1, kRowA, "A Drag, A Over"},
          {kMoved, kMiddle, kRowB, "A Drag, A Exit, B Enter, B Over"},
          {kMoved, kMiddle, kRowEmpty, "A Drag, B Exit"},
          {kMoved, kMiddle, kRowB, "A Drag, B Enter, B Over"},
          {kEnded, kMiddle, kRowB, "A Up, B Over"}}},
        {"press over nothing, release over an object",
         nothing,
         {{kBegan, kMiddle, kRowEmpty, ""}, {kMoved, kMiddle, kRowA, "A Enter, A Over"}, {kEnded, kMiddle, kRowA, "A Over"}}},
        {"a later camera clearing Depth that sees nothing keeps the hit",
         [](Camera&, Camera& over, Camera&, Camera&) { over.SetEnabled(true); },
         {{kBegan, kMiddle, kRowA, "A Down, A Enter, A Over"}, {kEnded, kMiddle, kRowA, "A UpAsButton, A Up, A Over"}}},
        {"the same camera clearing SolidColor empties it",
         [](Camera&, Camera& over, Camera&, Camera&) {
             over.SetEnabled(true);
             over.SetClearFlags(kCameraClearSolidColor);
         },
         {{kBegan, kMiddle, kRowA, ""}, {kEnded, kMiddle, kRowA, ""}}},
        {"layer 2 is never hit, by the 3D or the 2D query, though the camera sees and listens to it", nothing, {{kBegan, kMiddle, kRowGhost, ""}, {kEnded, kMiddle, kRowGhost, ""}}},
        {"a GUI element and a 2D box under one point: slot 0 before slot 2",
         nothing,
         {{kBegan, kMiddle, kRowBottom, "Button Down, Button Enter, Button Over, Flat Down, Flat Enter, Flat Over"},
          {kEnded, kMiddle, kRowBottom, "Button UpAsButton, Button Up, Button Over, Flat UpAsButton, Flat Up, Flat Over"}}},
        {"event mask 0 keeps only the GUI hits",
         [](Camera& main, Camera&, Camera&, Camera&) { main.SetEventMask(0); },
         {{kBegan, kMiddle, kRowBottom, "Button Down, Button Enter, Button Over"},
          {kEnded, kMiddle, kRowBottom, "Button UpAsButton, Button Up, Button Over"},
          {kBegan, kMiddle, kRowA, "Button Exit"},
          {kEnded, kMiddle, kRowA, ""}}},
        // The render-texture camera is there in every scenario; drawing to the screen it counts.
        {"the mirror drawing to the screen instead of its texture",
         [](Camera&, Camera&, Camera& mirror, Camera&) { mirror.SetTargetTexture(nullptr); },
         {{kBegan, kMiddle, kRowEmpty, "Secret Down, Secret Enter, Secret Over"},
          {kEnded, kMiddle, kRowEmpty, "Secret UpAsButton, Secret Up, Secret Over"}}},
        {"the right and top edges of a camera's rectangle are outside it",
         [](Camera&, Camera&, Camera&, Camera& corner) { corner.SetEnabled(true); },
         {{kBegan, 160, 426, ""}, // x = half the width: the corner's right edge
          {kEnded, 160, 426, ""},
          {kBegan, 159, 426, "Beyond Down, Beyond Enter, Beyond Over"},
          {kEnded, 159, 426, "Beyond UpAsButton, Beyond Up, Beyond Over"},
          {kBegan, 80, 284, "Beyond Exit"}, // y = half the height: its top edge
          {kEnded, 80, 284, ""},
          {kBegan, 80, 285, "Beyond Down, Beyond Enter, Beyond Over"}}},
    };

    for (const Scenario& scenario : scenarios)
    {
        SCOPED_TRACE(scenario.name);
        // A tap over nothing ends what the previous scenario hovered.
        DefaultCameras();
        Frame(kBegan, kMiddle, kRowEmpty);
        Frame(kEnded, kMiddle, kRowEmpty);
        scenario.setup(CameraOf("Main"), CameraOf("Over"), CameraOf("Mirror"), CameraOf("Corner"));
        for (size_t i = 0; i < scenario.steps.size(); ++i)
        {
            const Step& step = scenario.steps[i];
            EXPECT_EQ(Frame(step.phase, step.x, step.y), step.messages) << "frame " << i + 1;
        }
    }
    // The recording device makes no render surfaces: the mirror's texture says so when it draws.
    EXPECT_THAT(LogMessages(), ::testing::Each(::testing::Eq("RenderTexture.Create failed")));
}

// Four cameras: the main one finds "Quiet" (layer 11, counting what it receives), the later Depth camera and the
// corner (Depth, layer 8) see nothing and keep it, the mirror draws into its texture. While the
// finger rests, each frame drags and hovers "Quiet" without allocating.
TEST_F(MouseEventScripts, ASteadyFrameOverFourCamerasAllocatesNothing)
{
    StartWithInput();
    Camera& main = CameraOf("Main");
    main.SetCullingMask(main.GetCullingMask() | Layer(11));
    CameraOf("Over").SetEnabled(true);
    Camera& corner = CameraOf("Corner");
    corner.SetEnabled(true);
    corner.SetClearFlags(kCameraClearDepthOnly);
    corner.SetCullingMask(Layer(8));
    Frame(kBegan, 80, 426);
    for (int i = 0; i < 3; ++i)
        Frame(UITouchPhaseStationary, 80, 426);

    QuarnEngineTests::MouseCounter::drags = QuarnEngineTests::MouseCounter::overs = 0;
    const uint64_t heapBefore = GetThreadHeapAllocationCount();
    const int64_t collectedBefore = oxbind_gc_get_total_allocated_bytes();
    for (int i = 0; i < 10; ++i)
        InvokeSendMouseEvents(0, 1);
    EXPECT_EQ(GetThreadHeapAllocationCount() - heapBefore, 0u);
    EXPECT_EQ(oxbind_gc_get_total_allocated_bytes() - collectedBefore, 0);
    EXPECT_EQ(QuarnEngineTests::MouseCounter::drags, 10);
    EXPECT_EQ(QuarnEngineTests::MouseCounter::overs, 10);
}
} // namespace
} // namespace MouseEventTesting
