/*
 * Renders frames of named cameras through the render manager and checks which were culled, in what
 * order, and which camera is current afterwards. Tests fill the camera lists, may attach an action
 * to a camera's name in the pre-cull log, then render a frame. The action runs while that camera
 * is culled, so it can change the lists from inside the running loop, and the logged names show
 * the effect. Later tests cover other state of the manager: the viewport, renderables sorted by
 * key, a callback list that changes while it is walked, and the window rectangle behind
 * pixel-correct coordinates.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"

using ::testing::ElementsAre;

namespace
{
class RenderManagerTest : public CameraEngineTest
{
protected:
    RenderManager& Manager() { return GetRenderManager(); }

    void RenderFrame()
    {
        // Offscreen cameras go first, so their names precede those of the screen cameras in the
        // log whatever their depth.
        Manager().RenderOffscreenCameras();
        Manager().RenderCameras();
    }

    // Empties the logged names but leaves the actions in place. A test that renders a second frame
    // without clearing them runs the same actions again.
    std::vector<std::string> CulledThisFrame()
    {
        GetPreCullLog().names.clear();
        RenderFrame();
        return GetPreCullLog().names;
    }

    // A camera that renders into a render texture (the recording device makes no surfaces for it:
    // nothing is drawn).
    Camera& NewTextureCamera(const char* name, float depth)
    {
        Camera& camera = NewCamera(name, depth);
        RenderTexture* texture =
            static_cast<RenderTexture*>(Object::Produce(ClassID_RenderTexture, 0, kMemBaseObject, kObjectCreateLocked));
        camera.SetTargetTexture(texture);
        return camera;
    }

    std::vector<std::string> Names(const RenderManager::CameraContainer& cameras)
    {
        std::vector<std::string> names;
        // Every entry is dereferenced unchecked, so this suits lists whose cameras are all alive.
        // The test that destroys a camera compares the list's size instead.
        for (const PPtr<Camera>& camera : cameras)
            names.push_back(camera->GetGameObject().GetName());
        return names;
    }
};

TEST_F(RenderManagerTest, TextureCamerasThenScreenCamerasByDepthInOrderOfAdding)
{
    // Depth 5 is the highest here, yet this camera is culled first, because depth orders cameras
    // only within their own list. Among the screen cameras C (-1) leads, and A and B tie at 0 and
    // keep the order of adding.
    NewTextureCamera("RT", 5);
    NewCamera("A", 0);
    NewCamera("B", 0);
    NewCamera("C", -1);
    EXPECT_THAT(Names(Manager().GetOffscreenCameras()), ElementsAre("RT"));
    EXPECT_THAT(Names(Manager().GetOnscreenCameras()), ElementsAre("C", "A", "B"));
    EXPECT_THAT(CulledThisFrame(), ElementsAre("RT", "C", "A", "B"));
    EXPECT_EQ(Manager().GetCurrentCamera().GetGameObject().GetName(), std::string("B")) << "the last one rendered";

    // Dropping the target moves the camera to the screen list by its depth.
    Camera& rt = *Manager().GetOffscreenCameras().front();
    // The reference is to the camera and not to its list entry, so it stays usable while the entry
    // moves. Depth 5 puts it behind A and B at 0.
    rt.SetTargetTexture(nullptr);
    EXPECT_THAT(Names(Manager().GetOnscreenCameras()), ElementsAre("C", "A", "B", "RT"));
    EXPECT_TRUE(Manager().GetOffscreenCameras().empty());
}

TEST_F(RenderManagerTest, ChangesDuringTheLoopsWaitForTheirEndAndRemovalsComeFirst)
{
    NewCamera("A", 0);
    Camera& b = NewCamera("B", 1);
    // Disabled cameras are in no list yet. D has the same depth as A, so once enabled it lands
    // behind A and ahead of B at depth 1.
    Camera& d = NewCamera("D", 0, false);
    Camera& z = NewCamera("Z", -10, false);

    // A enables D: D is not culled this frame but from the next one on.
    GetPreCullLog().actions["A"] = [&] { d.SetEnabled(true); };
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "B"));
    GetPreCullLog().actions.clear();
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "D", "B"));

    // B removes itself and enables Z (depth -10): B stays current for the rest of its render;
    // after the loop the removal runs first, so the first screen camera then (A) becomes current,
    // not Z.
    Camera* currentAfterRemoval = nullptr;
    GetPreCullLog().actions["B"] = [&] {
        Manager().RemoveCamera(&b);
        currentAfterRemoval = Manager().GetCurrentCameraPtr();
        z.SetEnabled(true);
    };
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "D", "B"));
    EXPECT_EQ(currentAfterRemoval, &b) << "the current camera does not switch inside the loop";
    EXPECT_EQ(Manager().GetCurrentCameraPtr()->GetGameObject().GetName(), std::string("A"));
    // Both changes have taken effect by now: B is gone, and Z at -10 sorts ahead of A and D at 0.
    EXPECT_THAT(Names(Manager().GetOnscreenCameras()), ElementsAre("Z", "A", "D"));
}

TEST_F(RenderManagerTest, ACameraDestroyedDuringTheLoopLeavesTheLists)
{
    NewCamera("A", 0);
    Camera& b = NewCamera("B", 1);
    NewCamera("C", 2);
    // B is destroyed while A is being culled, before its own turn, so the running loop meets a
    // camera that no longer exists.
    GetPreCullLog().actions["A"] = [&] { DestroyObjectHighLevel(&b.GetGameObject()); };
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "C"));
    GetPreCullLog().actions.clear();
    // The size is checked as well as the culled names, since an entry that resolves to nothing
    // could be passed over in the loop and go unnoticed.
    EXPECT_EQ(Manager().GetOnscreenCameras().size(), 2u) << "no entry of the destroyed camera is kept";
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "C"));
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstScreenCameraCurrent)
{
    Camera& a = NewCamera("A", 0);
    Camera& b = NewCamera("B", 1);
    Manager().SetCurrentCamera(&b);
    // No loop is running, so the removal takes effect at once and the manager picks a new current
    // camera before the next line.
    b.SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCameraPtr(), &a);
    Manager().SetCurrentCamera(&a);
    a.SetEnabled(false);
    EXPECT_EQ(Manager().GetCurrentCameraPtr(), nullptr) << "no screen camera left";
}

TEST_F(RenderManagerTest, CamerasThatStopBeforeTheirTurnAreSkipped)
{
    NewCamera("A", 0);
    Camera& b = NewCamera("B", 1);
    Camera& c = NewCamera("C", 2);
    // A disables B before its turn (B is skipped); C disables itself while culled (culled, not
    // rendered).
    GetPreCullLog().actions["A"] = [&] { b.SetEnabled(false); };
    // C is already being culled when it disables itself, so its name is logged. Its removal, like
    // B's, waits for the end of the loop.
    GetPreCullLog().actions["C"] = [&] { c.SetEnabled(false); };
    EXPECT_THAT(CulledThisFrame(), ElementsAre("A", "C"));
    EXPECT_EQ(Manager().GetCurrentCameraPtr()->GetGameObject().GetName(), std::string("A"))
        << "C, current at the loop's end, left it when its removal took effect";
    EXPECT_THAT(Names(Manager().GetOnscreenCameras()), ElementsAre("A"));
}

TEST_F(RenderManagerTest, OffscreenLoopRestoresTheViewport)
{
    NewTextureCamera("RT", 0);
    int* viewport = Manager().GetCurrentViewportWriteable();
    viewport[0] = 1, viewport[1] = 2, viewport[2] = 300, viewport[3] = 400;
    // The action overwrites all four values, so the old ones can come back only from a copy taken
    // before this camera was culled.
    GetPreCullLog().actions["RT"] = [&] {
        int* v = Manager().GetCurrentViewportWriteable();
        v[0] = v[1] = 0, v[2] = v[3] = 64;
    };
    Manager().RenderOffscreenCameras();
    // Without this the test could pass for the wrong reason: if the camera were not culled, the
    // action would not run and the viewport would simply be untouched.
    ASSERT_THAT(GetPreCullLog().names, ElementsAre("RT"));
    const int* after = Manager().GetCurrentViewport();
    EXPECT_THAT(std::vector<int>(after, after + 4), ElementsAre(1, 2, 300, 400));
}

struct TestRenderable : Renderable
{
    void RenderRenderable(const CullResults&) override {}
};

TEST_F(RenderManagerTest, CameraRenderablesByKeyAndRemovalUnderEveryKey)
{
    TestRenderable halo, other, late;
    Manager().AddCameraRenderable(&halo, 3000);
    Manager().AddCameraRenderable(&other, 2000);
    Manager().AddCameraRenderable(&late, 3000);
    // The same renderable now sits under two keys, 3000 and 1000. Entries come out in ascending
    // key order, and those sharing 3000 keep the order of adding, halo before late.
    Manager().AddCameraRenderable(&halo, 1000);
    std::vector<std::pair<int, Renderable*> > entries(Manager().GetRenderables().begin(), Manager().GetRenderables().end());
    EXPECT_THAT(entries, ElementsAre(std::make_pair(1000, &halo), std::make_pair(2000, &other),
                                     std::make_pair(3000, &halo), std::make_pair(3000, &late)));
    // One call takes out both entries of halo, leaving two of the four.
    Manager().RemoveCameraRenderable(&halo);
    entries.assign(Manager().GetRenderables().begin(), Manager().GetRenderables().end());
    EXPECT_THAT(entries, ElementsAre(std::make_pair(2000, &other), std::make_pair(3000, &late)));
}

// The invoker is a plain function and cannot capture anything, so it reaches the test's vector and
// hook through these globals. The pointer must be set before the first call and dropped before the
// vector goes away.
std::vector<std::string>* gInvoked = nullptr;
std::function<void(Behaviour&)> gDuringInvoke;

void RecordInvoke(Behaviour& behaviour)
{
    gInvoked->push_back(behaviour.GetGameObject().GetName());
    if (gDuringInvoke)
        gDuringInvoke(behaviour);
}

TEST_F(RenderManagerTest, OnRenderObjectSkipsBehavioursAddedOrRemovedDuringTheWalk)
{
    std::vector<std::string> invoked;
    gInvoked = &invoked;
    const char* names[] = {"one", "two", "three", "four"};
    Behaviour* behaviours[4];
    std::vector<std::unique_ptr<ListNode<Behaviour> > > nodes;
    for (int i = 0; i < 4; ++i)
    {
        behaviours[i] = &AddComponentOfClass<Behaviour>(NewGameObject(names[i]), ClassID_Camera);
        nodes.push_back(std::make_unique<ListNode<Behaviour> >(behaviours[i]));
    }
    List<Behaviour>& list = Manager().GetOnRenderObjectCallbacks();
    // Only the first three nodes are linked. The fourth is held back so that the callback can add
    // it in the middle of the walk.
    for (int i = 0; i < 3; ++i)
        list.push_back(*nodes[i]);
    RenderManager::SetOnRenderObjectInvoker(&RecordInvoke);
    // "one" adds "four" and removes "three".
    gDuringInvoke = [&](Behaviour& b) {
        if (&b == behaviours[0])
        {
            list.push_back(*nodes[3]);
            nodes[2]->RemoveFromList();
        }
    };
    // "one" runs and changes the list, "two" follows, "three" has left before its turn, and "four"
    // has to wait for the next walk.
    Manager().InvokeOnRenderObjectCallbacks();
    EXPECT_THAT(invoked, ElementsAre("one", "two"));
    std::vector<std::string> remaining;
    for (ListNode<Behaviour>* n = list.begin(); n != list.end(); n = n->GetNext())
        remaining.push_back(n->GetData()->GetGameObject().GetName());
    // Each behaviour goes back to the list just before its call, so "four" follows "one".
    EXPECT_THAT(remaining, ElementsAre("one", "four", "two"));

    gDuringInvoke = nullptr;
    invoked.clear();
    Manager().InvokeOnRenderObjectCallbacks();
    EXPECT_THAT(invoked, ElementsAre("one", "four", "two"));
    RenderManager::SetOnRenderObjectInvoker(nullptr);
    // The manager's list outlives this test while the nodes belong to a local vector, so the list
    // is emptied before the nodes are destroyed.
    list.clear();
    gInvoked = nullptr;
}
// A recording device with OpenGL's window coordinates (no flip of screen rectangles).
class GLWindowDevice : public RecordingGfxDevice
{
public:
    GLWindowDevice()
    {
        SetRenderer(kGfxRendererOpenGLES20);
        m_UsesOpenGLTextureCoords = true;
    }
};

// Pixel-correct coordinates: the viewport is the window rectangle and a point given in window
// pixels lands on the matching clip-space corner.
TEST_F(RenderManagerTest, PixelCorrectCoordinatesFollowTheWindowRectangle)
{
    GLWindowDevice device;
    SetGfxDevice(&device);
    // The rectangle is x, y, width, height, so its far corner is (10 + 400, 20 + 300) = (410,
    // 320), the second point projected below. It must be set before the coordinates are set up
    // from it.
    Manager().SetWindowRect(Rectf(10, 20, 400, 300));
    SetupPixelCorrectCoordinates();
    int viewport[4];
    device.GetViewport(viewport);
    EXPECT_THAT(std::vector<int>(viewport, viewport + 4), ElementsAre(10, 20, 400, 300));
    const Matrix4x4f projection(device.GetProjectionMatrix());
    const Vector3f lowerLeft = projection.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f upperRight = projection.MultiplyPoint3(Vector3f(410, 320, 0));
    EXPECT_NEAR(lowerLeft.x, -1.0f, 1e-5f);
    EXPECT_NEAR(lowerLeft.y, -1.0f, 1e-5f);
    EXPECT_NEAR(upperRight.x, 1.0f, 1e-5f);
    EXPECT_NEAR(upperRight.y, 1.0f, 1e-5f);
    // The device is a local object, so it is uninstalled before it goes out of scope.
    SetGfxDevice(nullptr);
}
} // namespace
