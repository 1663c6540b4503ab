// A camera's render over the recording device: the values it hands shaders, the order of its
// script messages, re-entry from those messages, stand-alone rendering and the render loop's
// temporary textures.
#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/ForwardSortExpectations.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/RenderTextureSetup.h"

namespace
{
using ::testing::ElementsAre;

// Compared whole with the logged message, so the two texts must agree character for character.
const char kRenderingWarning[] = "Attempting to render from a camera that is currently rendering. Create a copy of "
                                 "the camera (Camear.CopyFrom) if you wish to do this.";

class CameraRenderTest : public CameraEngineTest
{
protected:
    // Takes the OnRenderObject invoker out before the base class tears the engine down. The
    // invoker is set on the class rather than on a manager object, so without this it would stay
    // set for the tests that follow.
    void TearDown() override
    {
        RenderManager::SetOnRenderObjectInvoker(nullptr);
        CameraEngineTest::TearDown();
    }

    // Culls and renders with results that live for this one call, so nothing is shared between two
    // calls. Tests that need the results afterwards, or need to cull and render apart, make their
    // own CullResults.
    static void CullAndRender(Camera& camera, int flags = kCameraRenderActivateTarget)
    {
        CullResults results;
        camera.Cull(results);
        camera.Render(results, flags);
    }

    // Finds the device's current value of a built-in vector parameter by its shader name. An
    // unknown name fails the test but doesn't stop it: the index stays -1, and a default vector is
    // returned instead of reading at that index.
    Vector4f Param(const char* name)
    {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return index >= 0 ? Device().GetBuiltinParamValues().GetVectorParam(index) : Vector4f();
    }

    // The log of script messages, by reference: tests clear it between two renders, and
    // LogOnRenderObject appends to the same list, which is what puts its entry in order with the
    // others.
    static std::vector<std::string>& Events() { return GetPreCullLog().events; }
};

// The tolerance is absolute and the same for the four components, so it has to suit the largest of
// them. A tolerance of 0 asks for equal values.
void ExpectVector(const Vector4f& v, float x, float y, float z, float w, float tolerance)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

// Drives game time by a hand-set clock, renders, and reads back the built-in vectors. The camera
// is rendered again after each change of time, because the values read are those the last render
// left on the device.
TEST_F(CameraRenderTest, CameraValuesReachTheDevice)
{
    ManualClock clock(100.0);
    EnsureTestTimeManager();
    TimeManager& time = GetTimeManager();
    time.ResetTime();
    // After a reset the first frames are fixed steps; then a 1 s frame.
    time.Update();
    clock.Advance(1.0);
    time.Update();
    clock.Advance(1.0);
    time.Update();
    // The condition for the 0.2 expected in quarn_DeltaTime below: a shorter frame would not reach
    // the upper limit, and the check would fail for the wrong reason.
    ASSERT_GE(time.GetDeltaTime(), 0.2f);

    Camera& camera = NewCamera("A");
    // The numbers expected in _ZBufferParams and _ProjectionParams are worked out from these two
    // defaults, so a changed default stops the test here rather than in a row of unclear
    // mismatches.
    ASSERT_EQ(camera.GetNear(), 0.3f);
    ASSERT_EQ(camera.GetFar(), 1000.0f);
    CullAndRender(camera);

    // With near n = 0.3 and far f = 1000, f/n is 3333.33. The four values are 1 - f/n = -3332.33,
    // f/n = 3333.33, and those two divided by f: -3.33233 and 3.33333. The last two are a thousand
    // times smaller, hence their finer tolerance.
    const Vector4f z = Param("_ZBufferParams");
    EXPECT_NEAR(z.x, -3332.33f, 0.01f);
    EXPECT_NEAR(z.y, 3333.33f, 0.01f);
    EXPECT_NEAR(z.z, -3.33233f, 0.00001f);
    EXPECT_NEAR(z.w, 3.33333f, 0.00001f);
    // Delta and reciprocal, twice: 1 / 0.2 = 5. The 1 s frame is cut to 0.2 in both pairs.
    ExpectVector(Param("quarn_DeltaTime"), 0.2f, 5.0f, 0.2f, 5.0f, 1e-6f);
    // Reading the time after the render is sound because it changes in Update, which isn't called
    // in between.
    const float t = float(time.GetCurTime());
    ASSERT_GT(t, 0.0f);
    ExpectVector(Param("_Time"), t / 20.0f, t, 2.0f * t, 3.0f * t, 1e-6f);
    // The last component is 1 / far, here 1 / 1000.
    ExpectVector(Param("_ProjectionParams"), 1.0f, 0.3f, 1000.0f, 0.001f, 1e-6f);
    // The window is 800 by 600, and the last two components are one plus the reciprocal of each
    // side: 1 + 1/800 = 1.00125.
    ExpectVector(Param("_ScreenParams"), 800.0f, 600.0f, 1.0f + 1.0f / 800.0f, 1.0f + 1.0f / 600.0f, 1e-6f);
    ExpectVector(Param("quarn_ColorSpaceGrey"), 0.5f, 0.5f, 0.5f, 0.5f, 0.0f);

    // Shader time runs from the last level load: the frame after it stands, the next adds 0.02.
    time.DidFinishLoadingLevel();
    // Two updates are needed: the first frame after the load leaves shader time at 0, and the
    // second brings it to 0.02. The clock's whole second doesn't show in either.
    clock.Advance(1.0);
    time.Update();
    time.Update();
    // Shows that the small shader time below comes from the level's own starting point and not
    // from game time having been set back.
    ASSERT_GT(time.GetCurTime(), 0.3) << "game time runs on";
    CullAndRender(camera);
    // At 0.02 s the components are 0.02 / 20 = 0.001, then 0.02, 0.04 and 0.06.
    ExpectVector(Param("_Time"), 0.001f, 0.02f, 0.04f, 0.06f, 1e-5f);

    // A tiny frame: both deltas clamp to 0.005.
    clock.Advance(0.001);
    time.Update();
    CullAndRender(camera);
    // The reciprocal is 1 / 0.005 = 200. Floats of that size lie about 1.5e-5 apart, so the 1e-6
    // used above would leave no room for rounding.
    ExpectVector(Param("quarn_DeltaTime"), 0.005f, 200.0f, 0.005f, 200.0f, 1e-3f);
}

// Gives the camera a position, a turn and a scale, and checks the three matrices shaders read for
// its axes. The scale must leave no trace, and neither may the negated z of a view matrix.
TEST_F(CameraRenderTest, CameraAxesReachShadersWithoutScaleOrTheViewFlip)
{
    // The global property sheet holds _Reflection.
    Lumaform::InitLumaform();
    // Cleans up from a destructor because a failed ASSERT returns from the test at once; a plain
    // call at the end would be skipped then.
    struct LumaformScope
    {
        ~LumaformScope() { Lumaform::CleanupLumaform(); }
    } lumaform;
    Camera& camera = NewCamera("A");
    Transform& transform = camera.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(1, 2, 3));
    // The angles are in radians: half of pi is the quarter turn.
    transform.SetLocalRotationSafe(EulerToQuaternion(Vector3f(0, 3.14159265f / 2.0f, 0)));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    CullAndRender(camera);

    // A quarter turn about y: the camera's x axis points along -z, its z axis along +x.
    const float cameraToWorld[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    // The matrices are listed column by column, with the translation in elements 12 to 14. This
    // one is the inverse of the matrix above: the camera's own position (1, 2, 3) goes to z + (-3
    // + 3) = 0, 2 - 2 = 0 and 1 - 1 = 0. Its axes have length 1 although the transform is scaled
    // by 2.
    const float worldToCamera[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 3, -2, -1, 1};
    // The camera-to-world matrix with its y column negated; the other columns and the position are
    // the same.
    const float reflection[16] = {0, 0, -1, 0, 0, -1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    int index = -1;
    ASSERT_TRUE(IsMatrixBuiltinParam("_CameraToWorld", &index));
    // The name gives an index first, which then picks the matrix among the device's built-in
    // values. The same variable is reused for the second name, so each lookup must be asserted
    // before its index is used.
    const Matrix4x4f& toWorld = Device().GetBuiltinParamValues().GetMatrixParam(index);
    ASSERT_TRUE(IsMatrixBuiltinParam("_WorldToCamera", &index));
    const Matrix4x4f& toCamera = Device().GetBuiltinParamValues().GetMatrixParam(index);
    Lumaform::FastPropertyName name;
    name.Init("_Reflection");
    int count = 0;
    // _Reflection is read from the global property sheet, not from the device's built-in values.
    // The pointer and the count of 16 are both asserted before the loop below indexes through it.
    const float* reflected = Lumaform::g_GlobalProperties->GetValueProp(name, &count);
    ASSERT_NE(reflected, nullptr);
    ASSERT_EQ(count, 16);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_NEAR(toWorld[i], cameraToWorld[i], 1e-5f) << "_CameraToWorld " << i;
        EXPECT_NEAR(toCamera[i], worldToCamera[i], 1e-5f) << "_WorldToCamera " << i;
        EXPECT_NEAR(reflected[i], reflection[i], 1e-5f) << "_Reflection " << i;
    }
}

// Where LogOnRenderObject writes. The invoker is handed just the behaviour, so the list reaches it
// through this global, which must be set before anything is rendered with the invoker in place: it
// is dereferenced unchecked.
std::vector<std::string>* gOnRenderObjectEvents = nullptr;

void LogOnRenderObject(Behaviour& behaviour)
{
    gOnRenderObjectEvents->push_back("OnRenderObject " + std::string(behaviour.GetGameObject().GetName()));
}

// Registers the camera itself for OnRenderObject and renders through the manager, so that the
// script messages of the camera and the manager's callback end up in one list whose order can be
// checked.
TEST_F(CameraRenderTest, ScriptMessagesComeInOrderAndTheClearUsesTheBackgroundColour)
{
    Camera& camera = NewCamera("A");
    camera.SetClearFlags(kCameraClearSolidColor);
    // The node lives on the stack while the manager's list links to it, so it is unlinked at the
    // end of the test. The checks in between are EXPECTs, which don't return early and so can't
    // skip that step.
    ListNode<Behaviour> node(&camera);
    GetRenderManager().GetOnRenderObjectCallbacks().push_back(node);
    gOnRenderObjectEvents = &Events();
    RenderManager::SetOnRenderObjectInvoker(&LogOnRenderObject);
    // Drops what the set-up logged, so that the count of clears below covers this render alone.
    Device().ClearCalls();

    GetRenderManager().RenderCameras();
    EXPECT_THAT(Events(), ElementsAre("OnPreCull A", "OnPreRender A", "OnPostRender A", "OnRenderObject A"));
    // The clear mask is a sum of bits: 1 for colour and 6 for depth with stencil, together 7.
    // Counting exactly one match also catches a second full clear in the same render.
    const std::vector<std::string>& calls = Device().Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Clear 7"), 1) << "the first drawing clears colour, depth, stencil";
    node.RemoveFromList();
}

// Calls ClearNoSkybox directly for six settings, each with and without the colour-only argument,
// which makes twelve cases, and looks at the clears the device logged.
TEST_F(CameraRenderTest, ClearSettingsClearWhatTheyNameAndColourOnlyKeepsTheColourBit)
{
    Camera& camera = NewCamera("A");
    // The expected call for a full clear and for a colour-only one; null stands for no clear at
    // all. Colour only keeps bit 1 of the mask: 7 becomes 1, while depth-only's 6 has no such bit,
    // so nothing is left to clear. The bare values 0 and 9 clear like the skybox and solid colour
    // settings.
    struct
    {
        int clearFlags;
        const char* all;
        const char* colourOnly;
    } cases[] = {{kCameraClearSkybox, "Clear 7", "Clear 1"},
                 {kCameraClearSolidColor, "Clear 7", "Clear 1"},
                 {kCameraClearDepthOnly, "Clear 6", nullptr},
                 {kCameraClearDontClear, nullptr, nullptr},
                 {0, "Clear 7", "Clear 1"},
                 {9, "Clear 7", "Clear 1"}};
    for (const auto& c : cases)
        for (const bool colourOnly : {false, true})
        {
            camera.SetClearFlags(c.clearFlags);
            Device().ClearCalls();
            camera.ClearNoSkybox(colourOnly);
            // Picks out the clears by their prefix, so other device calls made on the way don't
            // matter. Comparing the whole list catches an extra clear as well as a missing one.
            std::vector<std::string> clears;
            for (const std::string& call : Device().Calls())
                if (call.rfind("Clear ", 0) == 0)
                    clears.push_back(call);
            const char* expected = colourOnly ? c.colourOnly : c.all;
            EXPECT_EQ(clears, expected != nullptr ? std::vector<std::string>{expected} : std::vector<std::string>{})
                << "clear setting " << c.clearFlags << (colourOnly ? ", colour only" : "");
        }
}

// Renders the camera again from inside its own OnPostRender message. The nested call has to return
// before it sends messages, since its own OnPostRender would run the same action again without
// end.
TEST_F(CameraRenderTest, RenderingTheCameraFromItsOwnPostRenderWarnsAndDrawsNothing)
{
    Camera& camera = NewCamera("A");
    CullResults results;
    camera.Cull(results);
    // Actions are keyed by message and camera name and run when that message is logged. This one
    // uses the outer call's results again, so culling can't be what refuses the nested render.
    GetPreCullLog().actions["OnPostRender A"] = [&] { camera.Render(results, kCameraRenderActivateTarget); };
    LogCapture log;
    camera.Render(results, kCameraRenderActivateTarget);

    EXPECT_THAT(Events(), ElementsAre("OnPreCull A", "OnPreRender A", "OnPostRender A"));
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, kRenderingWarning);
    // The outer render must have cleared its mark on the way out, and the refused one must not
    // have left it set; otherwise later renders of this camera would be refused too.
    EXPECT_FALSE(camera.IsRendering());
}

// The nested cull is refused with a log message, its results stay invalid, and the outer cull
// still completes with valid ones.
TEST_F(CameraRenderTest, CullingTheCameraFromItsOwnPreCullMeetsTheGuard)
{
    Camera& camera = NewCamera("A");
    int nested = 0;
    // The action for OnPreCull is keyed by the camera's name alone, unlike those of the other
    // messages.
    GetPreCullLog().actions["A"] = [&] {
        if (++nested > 3)
            return; // without the guard this would recurse without end
        CullResults inner;
        camera.Cull(inner);
        EXPECT_FALSE(inner.isValid);
    };
    LogCapture log;
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.isValid);
    // One call means the refused cull sent no OnPreCull of its own: the guard comes before the
    // message.
    EXPECT_EQ(nested, 1);
    EXPECT_THAT(log.Messages(), ElementsAre("Recursive culling with the same camera is not possible."));
    EXPECT_FALSE(camera.IsCulling());
}

// Puts recognizable values on the device, renders a second camera on its own and compares. The
// second half repeats the render with the flag that leaves the state alone, which shows that the
// first half's values were really put back and not merely untouched.
TEST_F(CameraRenderTest, StandaloneRenderRestoresTheDeviceAndTheCurrentCamera)
{
    Camera& main = NewCamera("Main");
    Camera& other = NewCamera("Other");
    // The right half of the 800 by 600 window, that is x 400, y 0, width 400, height 600.
    other.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    GetRenderManager().SetCurrentCamera(&main);
    main.StandaloneSetup();
    // The viewport and matrices are set after main's StandaloneSetup, so they are what the device
    // holds when the other camera starts. The three matrices differ from one another, so a mix-up
    // between them would show as well.
    Device().SetViewport(1, 2, 30, 40);
    Matrix4x4f world, view, projection;
    world.SetTranslate(Vector3f(1, 2, 3));
    view.SetTranslate(Vector3f(4, 5, 6));
    projection.SetScale(Vector3f(2, 2, 2));
    Device().SetWorldMatrix(world.GetPtr());
    Device().SetViewMatrix(view.GetPtr());
    Device().SetProjectionMatrix(projection);
    // Leaves the list to the messages of the render below.
    Events().clear();

    other.StandaloneRender(kCameraRenderActivateTarget, nullptr, "");
    EXPECT_THAT(Events(), ElementsAre("OnPreCull Other", "OnPreRender Other", "OnPostRender Other"));
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &main);
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_THAT(std::vector<int>(viewport, viewport + 4), ElementsAre(1, 2, 30, 40));
    // Compared for equal values, without a tolerance: the matrices have to be put back as they
    // were, not worked out anew.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(Device().GetWorldMatrix()[i], world[i]) << i;
        EXPECT_EQ(Device().GetViewMatrix()[i], view[i]) << i;
        EXPECT_EQ(Device().GetProjectionMatrix()[i], projection[i]) << i;
    }
    EXPECT_EQ(RenderTexture::GetActive(), nullptr);

    // Flag 8 keeps what the render left: the other camera's half of the window.
    other.StandaloneRender(kCameraRenderActivateTarget | kCameraRenderKeepDeviceState, nullptr, "");
    // The manager's own record of the viewport and the device's are read separately, because
    // either could be left behind without the other.
    const int* current = GetRenderManager().GetCurrentViewport();
    EXPECT_THAT(std::vector<int>(current, current + 4), ElementsAre(400, 0, 400, 600));
    Device().GetViewport(viewport);
    EXPECT_EQ(viewport[0], 400);
    EXPECT_EQ(viewport[2], 400);
    // With the state kept, the current camera is not put back to main either.
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &other);
}

// Filled in by the hook, which captures nothing and so needs a global to hand its finding to the
// test.
Camera* g_CurrentAtHook = nullptr;

// The canvas steps run before the camera takes over; on a lost device the camera culls, draws
// nothing and leaves things as they stand.
TEST_F(CameraRenderTest, StandaloneRenderRunsItsHookFirstAndStopsOnALostDevice)
{
    // Main is made current and other is rendered, so the current camera tells at each point
    // whether other has taken over yet.
    Camera& main = NewCamera("Main");
    Camera& other = NewCamera("Other");
    GetRenderManager().SetCurrentCamera(&main);
    // Cleared first, so that a hook that doesn't run can't pass on a value from an earlier run of
    // the test.
    g_CurrentAtHook = nullptr;
    SetStandaloneRenderHook([](Camera&) { g_CurrentAtHook = GetRenderManager().GetCurrentCameraPtr(); });
    other.StandaloneRender(kCameraRenderActivateTarget, nullptr, "");
    // Main was still current inside the hook, so the hook ran before the switch; the next check
    // shows that main was put back after the render.
    EXPECT_EQ(g_CurrentAtHook, &main);
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &main);

    // From here the device reports itself as lost. Culling still happens, so OnPreCull is sent,
    // but no render messages follow.
    Device().validState = false;
    Events().clear();
    other.StandaloneRender(kCameraRenderActivateTarget, nullptr, "");
    // The device and the hook are put right before the checks, so neither the rest of this test
    // nor the following ones see a lost device or a leftover hook.
    Device().validState = true;
    SetStandaloneRenderHook(nullptr);
    EXPECT_THAT(Events(), ElementsAre("OnPreCull Other"));
    // On this path the current camera is not restored: other took over and stays.
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &other);
    EXPECT_FALSE(Device().IsInsideFrame()) << "the frame it began is ended";
}

// A clear's duration goes to the device's frame statistics.
TEST_F(CameraRenderTest, ClearingAddsItsTimeToTheFrameStatistics)
{
    // Replaces the profiler's clock with a counter, so that the time a clear takes has an exact
    // value that can be checked.
    Camera& camera = NewCamera("A");
    // Static because the tick source captures nothing. Each reading adds 5, so two readings, one
    // before and one after the clear, differ by 5 whatever value the counter started from.
    static ProfileTimeFormat ticks = 0;
    SetProfileTicksSource([] { return ticks += 5; });
    // FurtherTime hands out a reference, so this sets the device's running total to zero.
    Device().GetFrameStats().FurtherTime() = 0;
    camera.ClearNoSkybox(false);
    // Copied before the second call: the total is read again later, and the two together show that
    // the second call added nothing.
    const int64_t afterClear = Device().GetFrameStats().FurtherTime();
    camera.SetClearFlags(kCameraClearDontClear);
    camera.ClearNoSkybox(false);
    SetProfileTicksSource(nullptr);
    EXPECT_EQ(afterClear, 5);
    EXPECT_EQ(Device().GetFrameStats().FurtherTime(), 5) << "nothing to clear, nothing timed";
}

// Renders in stereo and records the camera's matrices at the OnPreRender of each eye, then
// compares them with shifts worked out here from separation, convergence, field of view and
// aspect.
TEST_F(CameraRenderTest, StereoCullsAndRendersEachEyeWithItsShiftThenRestoresTheMatrices)
{
    Camera& camera = NewCamera("A");
    // Copies, taken before the render: the camera's matrices change for each eye and these are
    // what they must return to.
    const Matrix4x4f view = camera.GetWorldToCameraMatrix();
    const Matrix4x4f projection = camera.GetProjectionMatrix();
    std::vector<float> translations, shifts;
    // Element (0, 3) is the view's sideways translation and (0, 2) the projection's sideways
    // shift. OnPreRender comes when an eye's matrices are in place, so each list gets one value
    // per eye.
    GetPreCullLog().actions["OnPreRender A"] = [&] {
        translations.push_back(camera.GetWorldToCameraMatrix().Get(0, 3));
        shifts.push_back(camera.GetProjectionMatrix().Get(0, 2));
    };
    camera.RenderStereo(kCameraRenderActivateTarget);

    // Both culls come first and then the two renders, so one eye's results must survive the
    // culling of the other.
    EXPECT_THAT(Events(), ElementsAre("OnPreCull A", "OnPreCull A", "OnPreRender A", "OnPostRender A",
                                      "OnPreRender A", "OnPostRender A"));
    const float half = camera.GetStereoSeparation() / 2.0f;
    // Half the field of view, turned from degrees into radians for std::tan.
    const float fov = camera.GetFov() * 0.5f * 3.14159265358979323846f / 180.0f;
    // The eye's offset scaled down from the convergence distance to the near plane, divided by
    // half the near plane's width. The near distance cancels, leaving half / (convergence *
    // tan(fov) * aspect), so the shift depends on neither clip plane.
    const float shift = (half * camera.GetNear() / camera.GetStereoConvergence()) /
                        (camera.GetNear() * std::tan(fov) * camera.GetAspect());
    ASSERT_EQ(translations.size(), 2u);
    // The two eyes move by the same amount in opposite directions, and within one eye the view's
    // translation and the projection's shift have opposite signs: minus with plus for the first,
    // plus with minus for the second.
    EXPECT_FLOAT_EQ(translations[0], view.Get(0, 3) - half);
    EXPECT_FLOAT_EQ(translations[1], view.Get(0, 3) + half);
    EXPECT_FLOAT_EQ(shifts[0], projection.Get(0, 2) + shift);
    EXPECT_FLOAT_EQ(shifts[1], projection.Get(0, 2) - shift);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(camera.GetWorldToCameraMatrix()[i], view[i]) << i;
        EXPECT_EQ(camera.GetProjectionMatrix()[i], projection[i]) << i;
    }
    // Still implicit: a new field of view changes the projection.
    camera.SetFov(30.0f);
    // Putting the old projection back as a fixed matrix would pass the loop above, but the camera
    // would then ignore SetFov. Element (1, 1) depends on the field of view, so it shows the
    // difference.
    EXPECT_NE(camera.GetProjectionMatrix().Get(1, 1), projection.Get(1, 1));
}

// Counts how often the render loop calls it and draws nothing.
struct CountingRenderable : Renderable
{
    void RenderRenderable(const CullResults&) override { ++count; }
    int count = 0;
};

// Adds three renderables at queues 1000, 3000 and 6000 and renders twice, so a count of 2 means
// one draw per render and anything higher means that two loops drew the same one.
TEST_F(CameraRenderTest, CameraRenderablesDrawOncePerRender)
{
    Camera& camera = NewCamera("A");
    CountingRenderable opaque, transparent, outside;
    GetRenderManager().AddCameraRenderable(&opaque, 1000);
    GetRenderManager().AddCameraRenderable(&transparent, 3000);
    GetRenderManager().AddCameraRenderable(&outside, 6000);
    CullAndRender(camera);
    CullAndRender(camera);
    EXPECT_EQ(opaque.count, 2);
    EXPECT_EQ(transparent.count, 2);
    EXPECT_EQ(outside.count, 0) << "beyond the last queue range";
    // The manager was given pointers to objects on this stack, so they are taken out before the
    // test ends.
    GetRenderManager().RemoveCameraRenderable(&opaque);
    GetRenderManager().RemoveCameraRenderable(&transparent);
    GetRenderManager().RemoveCameraRenderable(&outside);
}

// Depth textures are skipped, silently and without taking a texture, when the device cannot render
// them or the depth shader is not there.
TEST_F(CameraRenderTest, DepthTexturesTheDeviceOrTheShadersCannotMakeAreSkipped)
{
    // The temporary textures need a buffer manager; this one is started for the test and ended at
    // its close, so its counts begin at zero.
    OwnedRenderBufferManager manager;
    manager.Start();
    RenderBufferManager& buffers = GetRenderBufferManager();
    // The capabilities are global, so the whole structure is copied here and put back after the
    // loop.
    const GraphicsCaps saved = gGraphicsCaps;
    Camera& camera = NewCamera("A");
    // Asks for both kinds of depth texture, so each row below has to skip two.
    camera.SetDepthTextureMode(kDepthTexDepthBit | kDepthTexDepthNormalsBit);
    const struct
    {
        // Each of the first three rows takes away one capability and leaves the others in place,
        // so each check is tried alone. The last row takes away none, and the depth shader's
        // absence is the one reason left.
        const char* what;
        bool renderToTexture, depthFormat;
        int shaderLevel;
    } cases[] = {
        {"no render textures", false, true, 30},
        {"no depth format", true, false, 30},
        {"shader level below 20", true, true, 10},
        {"no depth shaders registered", true, true, 30},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.hasRenderToTexture = c.renderToTexture;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = c.depthFormat;
        gGraphicsCaps.shaderLevel = c.shaderLevel;
        LogCapture log;
        CullAndRender(camera);
        // The count isn't reset between rows, so a texture made for one row would fail the later
        // ones too. No log entry is allowed either: skipping is an ordinary outcome, not an error.
        EXPECT_EQ(buffers.GetCreatedCount(), 0);
        EXPECT_TRUE(log.Messages().empty());
    }
    gGraphicsCaps = saved;
    manager.End();
}

// Offers a render loop nine temporary textures. The ninth must be refused with a message and
// handed back to the pool, not written past the end of the loop's array.
TEST_F(CameraRenderTest, TheRenderLoopsEightTemporaryTexturesAreNeverOverrun)
{
    OwnedRenderBufferManager manager;
    manager.Start();
    RenderBufferManager& buffers = GetRenderBufferManager();
    Camera& camera = NewCamera("A");
    RenderLoop& loop = camera.GetRenderLoop();
    LogCapture log;
    for (int i = 0; i < 9; ++i)
    {
        RenderTexture* texture = buffers.GetTempBuffer(16, 16, 0, 0);
        ASSERT_NE(texture, nullptr);
        // True for i from 0 to 7 and false for i = 8. Taking over a texture makes the loop
        // responsible for giving it back, and refusing one releases it at once, so the caller has
        // nothing to release in either case.
        EXPECT_EQ(AddRenderLoopTempBuffer(&loop, texture), i < 8) << i;
    }
    EXPECT_EQ(loop.m_TempBufferCount, 8);
    // Nine were taken from the pool and one was returned.
    EXPECT_EQ(buffers.GetTakenCount(), 8u) << "the refused texture went straight back";
    EXPECT_THAT(log.Messages(), ElementsAre("Render loop: more than 8 temporary render textures in one camera render."));

    // Cleaning up returns the eight textures and sets the count to zero, which makes the loop
    // ready for another render.
    CleanupAfterRenderLoop(loop);
    EXPECT_EQ(loop.m_TempBufferCount, 0);
    EXPECT_EQ(buffers.GetTakenCount(), 0u);
    manager.End();
}
// Runs a grab pass without a current camera, then twice with one, and follows the number of
// textures taken from the pool.
TEST_F(CameraRenderTest, AGrabPassTakesAPoolTextureUntilTheLoopCleansUp)
{
    OwnedRenderBufferManager manager;
    manager.Start();
    RenderBufferManager& buffers = GetRenderBufferManager();
    Camera& camera = NewCamera("A");
    camera.SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 0.5f));
    Lumaform::Pass grab(Lumaform::Pass::kPassGrab);

    // The grab finds its render loop through the current camera, so without one there is nobody to
    // keep a texture for and none may be taken.
    GetRenderManager().SetCurrentCamera(nullptr);
    grab.ApplyGrab();
    EXPECT_EQ(buffers.GetTakenCount(), 0u) << "no current camera: no grab";

    GetRenderManager().SetCurrentCamera(&camera);
    grab.ApplyGrab();
    grab.ApplyGrab();
    ASSERT_EQ(buffers.GetTakenCount(), 1u) << "an unnamed grab replaces the previous one";
    CleanupAfterRenderLoop(camera.GetRenderLoop());
    EXPECT_EQ(buffers.GetTakenCount(), 0u);
    // Two grabs were made but one texture was created: the first went back to the pool before the
    // second was taken, and was used again.
    EXPECT_EQ(buffers.GetCreatedCount(), 1);
    manager.End();
}

// Objects of one material drawn nearest first, differing from their predecessor in one per-object
// value each: the draw set-up (here DisableLights) is redone exactly where one of them changes,
// and equal neighbours share it.
class ForwardRunTest : public CameraRenderTest
{
protected:
    // Adds the shader and material classes to the base fixture's options. NewMaterial produces its
    // shader by class id, so these tests can't do without them.
    EngineBootstrapOptions Options() const override
    {
        RegisterClass_Shader();
        RegisterClass_Material();
        EngineBootstrapOptions options = CameraRenderTest::Options();
        options.classIDs.push_back(ClassID_Shader);
        options.classIDs.push_back(ClassID_Material);
        return options;
    }

    // A material on a new shader of the text; null where the text does not parse.
    static Quarn::Material* NewMaterial(const char* shaderText)
    {
        // The shader is made from text at run time, so no asset files are needed. Callers have to
        // check the result for null before using it.
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        return shader->SetScript(shaderText) ? Quarn::Material::CreateMaterial(*shader, 0) : nullptr;
    }
    // A half-unit box scaled and placed so, drawn with the material.
    static void InitializeBox(IntermediateRenderer& renderer, const Vector3f& scale, const Vector3f& position,
                              Quarn::Material* material)
    {
        // The box is centred on its position, so the scale changes its size but not the point it
        // is sorted by.
        Matrix4x4f matrix;
        matrix.SetScale(scale);
        matrix.SetPosition(position);
        renderer.Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), material, 0, false, false);
    }
};

// Logs each draw with the number of device calls made before it.
class LoggingRenderer : public IntermediateRenderer
{
public:
    // Keeps references to the device and the list, so both must outlive the renderer.
    LoggingRenderer(const RecordingGfxDevice& device, std::vector<std::pair<int, size_t> >& draws, int id)
        : m_Device(device), m_Draws(draws), m_ID(id)
    {
    }
    // The number of calls so far is also the index of the next call, so the calls made between two
    // draws are those from the first draw's number up to the second's.
    void Render(int, const ChannelAssigns&) override { m_Draws.push_back({m_ID, m_Device.Calls().size()}); }
    void OnAssetDeleted() override {}
    // Sets the inherited hash directly, so a renderer can seem to have custom properties without
    // any being made.
    void SetCustomPropertiesHash(uint32_t hash) { m_CustomPropertiesHash = hash; }

private:
    const RecordingGfxDevice& m_Device;
    std::vector<std::pair<int, size_t> >& m_Draws;
    int m_ID;
};

// Draws nine boxes of one material and turns the device log into a list of set-ups and draws,
// which shows where the loop broke a run.
TEST_F(ForwardRunTest, TheSetUpIsRedoneWhereAPerObjectValueChanges)
{
    Camera& camera = NewCamera("A");
    Quarn::Material* material = NewMaterial("Shader \"Test/Run\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_NE(material, nullptr);

    // The values that may differ between neighbours: custom properties hash, lightmap tiling and
    // uniform scale.
    struct Case
    {
        uint32_t hash;
        Vector4f tiling;
        float scale;
    };
    const Vector4f plain(1.0f, 1.0f, 0.0f, 0.0f), tiled(2.0f, 1.0f, 0.0f, 0.0f);
    // Rows come in equal pairs, and each pair differs from the one before in one listed value. The
    // last row goes back to the first row's values: being equal to an earlier object is not
    // enough, since the comparison is with the object drawn just before, so it needs a set-up as
    // well.
    const Case cases[] = {
        {0, plain, 1.0f}, {0, plain, 1.0f},   // the first sets up, an equal one shares it
        {7, plain, 1.0f}, {7, plain, 1.0f},   // custom properties
        {7, tiled, 1.0f}, {7, tiled, 1.0f},   // lightmap tiling
        {7, tiled, 2.0f}, {7, tiled, 2.0f},   // scaled: transform type and scale
        {0, plain, 1.0f},
    };
    std::vector<std::pair<int, size_t> > draws;
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        LoggingRenderer* renderer = new LoggingRenderer(Device(), draws, i);
        // Box i stands at z = 10 + i, so nearest first is also the order of the ids.
        InitializeBox(*renderer, Vector3f(cases[i].scale, cases[i].scale, cases[i].scale),
                      Vector3f(0.0f, 0.0f, 10.0f + float(i)), material);
        renderer->SetCustomPropertiesHash(cases[i].hash);
        renderer->SetLightmapTilingOffset(cases[i].tiling);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    }
    // The draws store positions in the call log, so the log must be emptied before the render and
    // not again until the sequence has been built.
    Device().ClearCalls();
    CullAndRender(camera);

    // The draws with the set-ups made since the previous draw.
    const std::vector<std::string>& calls = Device().Calls();
    // Walks the log from one draw to the next and writes one entry per DisableLights. A set-up
    // made twice would give two entries and fail the comparison.
    std::vector<std::string> sequence;
    size_t from = 0;
    for (const auto& [id, callCount] : draws)
    {
        for (size_t c = from; c < callCount; ++c)
            if (calls[c] == "DisableLights")
                sequence.push_back("set up");
        // The next draw's calls start here, so no call is counted for two draws.
        from = callCount;
        sequence.push_back("draw " + std::to_string(id));
    }
    EXPECT_THAT(sequence, ElementsAre("set up", "draw 0", "draw 1", "set up", "draw 2", "draw 3", "set up", "draw 4",
                                      "draw 5", "set up", "draw 6", "draw 7", "set up", "draw 8"));
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// Logs at each draw what the device holds: the world matrix, the inverse scale and the last
// normalization set.
class DeviceStateRenderer : public IntermediateRenderer
{
public:
    // A copy of the state, since the device overwrites its own with the next draw. The
    // normalization is the text of the logged call and stays empty if none was made.
    struct Draw
    {
        int id;
        Matrix4x4f world;
        float inverseScale;
        std::string normalization;
    };
    DeviceStateRenderer(RecordingGfxDevice& device, std::vector<Draw>& draws, int id)
        : m_Device(device), m_Draws(draws), m_ID(id)
    {
    }
    void Render(int, const ChannelAssigns&) override
    {
        std::string normalization;
        const std::vector<std::string>& calls = m_Device.Calls();
        // Searches from the newest call backwards and stops at the first match. A run may leave
        // out a call that would change nothing, so the one in force can lie several draws back.
        for (auto it = calls.rbegin(); it != calls.rend() && normalization.empty(); ++it)
            if (it->rfind("SetNormalizationBackface", 0) == 0)
                normalization = *it;
        // The inverse scale is read from the w component of the per-instance scale vector, as
        // shaders get it.
        m_Draws.push_back({m_ID, Matrix4x4f(m_Device.GetWorldMatrix()),
                           m_Device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale).w,
                           normalization});
    }
    void OnAssetDeleted() override {}

private:
    RecordingGfxDevice& m_Device;
    std::vector<Draw>& m_Draws;
    int m_ID;
};

// A transparent object's loop draws the camera renderables of its own queues only: one of the
// opaque queues was drawn by the opaque loop already.
TEST_F(ForwardRunTest, RenderablesOfTheOpaqueQueuesDrawOnceWhenTransparentObjectsFollow)
{
    // Puts one transparent object in the scene, so that both the opaque and the transparent loop
    // run, and one camera renderable in the queues of each.
    Camera& camera = NewCamera("A");
    Quarn::Material* material = NewMaterial("Shader \"Test/Glass\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_NE(material, nullptr);
    // Moves the object to the transparent queues; the shader text names no queue of its own.
    material->SetCustomRenderQueue(3000);
    std::vector<std::pair<int, size_t> > draws;
    LoggingRenderer* renderer = new LoggingRenderer(Device(), draws, 0);
    InitializeBox(*renderer, Vector3f(1, 1, 1), Vector3f(0, 0, 10), material);
    Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    CountingRenderable opaque, transparent;
    GetRenderManager().AddCameraRenderable(&opaque, 1000);
    GetRenderManager().AddCameraRenderable(&transparent, 3000);
    CullAndRender(camera);
    EXPECT_EQ(draws.size(), 1u);
    // A count of 2 would mean that the transparent loop went through the opaque queues again.
    EXPECT_EQ(opaque.count, 1);
    EXPECT_EQ(transparent.count, 1);
    GetRenderManager().RemoveCameraRenderable(&opaque);
    GetRenderManager().RemoveCameraRenderable(&transparent);
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// Long runs of one material drawn one by one: every draw gets its own world matrix, transform
// type and inverse scale, also where neighbours' scales differ by less than the run tolerates
// (same run, the scale set again) and past the entries the loop fetches ahead of.
TEST_F(ForwardRunTest, EveryDrawOfARunGetsItsOwnMatrixTypeAndScale)
{
    // Draws 41 boxes whose scales are chosen to try the limits of a run, and compares what the
    // device held at each draw with the renderer's own transform data.
    Camera& camera = NewCamera("A");
    Quarn::Material* material = NewMaterial("Shader \"Test/Each\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_NE(material, nullptr);

    // Uniformly scaled by 2 or by the next float up (inverse scales 0.5 and a hair less), then
    // unscaled, one of them scaled unevenly.
    const int count = 41;
    // Below 20, even boxes are scaled by 2 and odd ones by the next float up. From 20 on the scale
    // is 1, except box 30 with (2, 1, 1), which interrupts the unscaled boxes and makes them start
    // a new run at 31.
    const auto scaleOf = [](int i) {
        if (i < 20)
            return i % 2 == 0 ? Vector3f(2.0f, 2.0f, 2.0f) : Vector3f(1.0f, 1.0f, 1.0f) * std::nextafter(2.0f, 3.0f);
        return i == 30 ? Vector3f(2.0f, 1.0f, 1.0f) : Vector3f(1.0f, 1.0f, 1.0f);
    };
    std::vector<DeviceStateRenderer::Draw> draws;
    // Kept to read each renderer's transform data after the render, which has to happen before the
    // scene's list is cleared.
    std::vector<DeviceStateRenderer*> renderers;
    for (int i = 0; i < count; ++i)
    {
        DeviceStateRenderer* renderer = new DeviceStateRenderer(Device(), draws, i);
        // The sideways step makes neighbouring matrices differ in x as well as in z. It is too
        // small to change the order: seen from the origin, box 2 at (2, 0, 12) has the squared
        // distance 148 and box 3 at (0, 0, 13) has 169.
        InitializeBox(*renderer, scaleOf(i), Vector3f(float(i % 3), 0.0f, 10.0f + float(i)), material);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        renderers.push_back(renderer);
    }
    Device().ClearCalls();
    CullAndRender(camera);

    ASSERT_EQ(draws.size(), size_t(count));
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        const TransformInfo& info = renderers[size_t(i)]->GetTransformInfo();
        EXPECT_EQ(draws[size_t(i)].id, i);
        // Compares the bytes, so the matrix must be the renderer's own and not one worked out
        // again with other rounding.
        EXPECT_EQ(std::memcmp(draws[size_t(i)].world.GetPtr(), info.worldMatrix.GetPtr(), sizeof(Matrix4x4f)), 0);
        EXPECT_EQ(draws[size_t(i)].inverseScale, info.invScale);
        // The number in the call follows the kind of scale: 1 for uniform, 2 for uneven and 0 for
        // none.
        EXPECT_EQ(draws[size_t(i)].normalization,
                  std::string("SetNormalizationBackface ") + (i < 20 ? "1" : i == 30 ? "2" : "0"));
    }
    // The inverse scales of the first twenty alternate: the device got each.
    EXPECT_NE(renderers[0]->GetTransformInfo().invScale, renderers[1]->GetTransformInfo().invScale);
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// A DeviceStateRenderer whose transform type carries the bits a transform adds (odd negative
// scale, 4) on top of its scale's.
class TypedStateRenderer : public DeviceStateRenderer
{
public:
    using DeviceStateRenderer::DeviceStateRenderer;
    // Overwrites the type that Initialize derives from the matrix, so it must be called after
    // Initialize.
    void SetTransformType(int type) { m_TransformInfo.transformType = TransformType(type); }
};

// Runs of each transform type, longer than the entries the loop fetches ahead of: every draw gets
// its type's normalization and culling flip, also where a run draws it.
TEST_F(ForwardRunTest, EveryDrawOfARunGetsItsTypesNormalizationAndFlip)
{
    // Draws seven runs of six boxes and checks the normalization call in force at each draw. The
    // boxes are all unscaled, so the set type is the one thing that separates the runs.
    Camera& camera = NewCamera("A");
    Quarn::Material* material = NewMaterial("Shader \"Test/Flip\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_NE(material, nullptr);

    struct Kind
    {
        int type;
        const char* normalization;
    };
    // The low part of a type picks the normalization and the added 4 picks the flip: 5 is 4 + 1
    // and gives "1 flip", while 1 alone gives "1". Neighbouring entries differ, so a new run
    // begins every six boxes.
    const Kind kinds[] = {{4, "0 flip"}, {5, "1 flip"}, {6, "2 flip"}, {0, "0"}, {1, "1"}, {2, "2"}};
    const int runLength = 6;
    const int count = 42;
    std::vector<DeviceStateRenderer::Draw> draws;
    for (int i = 0; i < count; ++i)
    {
        TypedStateRenderer* renderer = new TypedStateRenderer(Device(), draws, i);
        InitializeBox(*renderer, Vector3f(1.0f, 1.0f, 1.0f), Vector3f(0.0f, 0.0f, 10.0f + float(i)), material);
        // Box 13 is in run 13 / 6 = 2 and gets type 6. The seventh run, boxes 36 to 41, wraps
        // around to type 4, so the flip is also tried coming after a type without it.
        renderer->SetTransformType(kinds[(i / runLength) % 6].type);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    }
    CullAndRender(camera);

    ASSERT_EQ(draws.size(), size_t(count));
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[size_t(i)].id, i);
        EXPECT_EQ(draws[size_t(i)].normalization,
                  std::string("SetNormalizationBackface ") + kinds[(i / runLength) % 6].normalization);
    }
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// A device that replaces SetWorldMatrixAndType, logging the types it gets.
class MatrixReplacingDevice : public RecordingGfxDevice
{
public:
    // Notes the type and then does what the base does, so the render itself goes on as with the
    // ordinary recording device.
    void SetWorldMatrixAndType(const float* matrix, TransformType type) override
    {
        types.push_back(int(type));
        RecordingGfxDevice::SetWorldMatrixAndType(matrix, type);
    }
    std::vector<int> types;
};

// Logs at each draw how many types the replacing device has got.
class TypeCountRenderer : public IntermediateRenderer
{
public:
    TypeCountRenderer(const MatrixReplacingDevice& device, std::vector<size_t>& counts)
        : m_Device(device), m_Counts(counts)
    {
    }
    // The count at a draw is one past the index of the last type sent before it, which lets the
    // test look that type up later.
    void Render(int, const ChannelAssigns&) override { m_Counts.push_back(m_Device.types.size()); }
    void OnAssetDeleted() override {}

private:
    const MatrixReplacingDevice& m_Device;
    std::vector<size_t>& m_Counts;
};

// Runs make the base SetWorldMatrixAndType's two calls themselves, but only on devices that keep
// it: a device that replaces it gets its own call before every draw of a long run, with the
// draw's type.
TEST_F(ForwardRunTest, ADeviceReplacingSetWorldMatrixAndTypeGetsItBeforeEveryDrawOfARun)
{
    // Installs the replacing device before the camera, material and renderers are made, draws two
    // runs, and checks that the device's own method was called before each draw.
    MatrixReplacingDevice device;
    SetGfxDevice(&device);
    Camera& camera = NewCamera("A");
    Quarn::Material* material = NewMaterial("Shader \"Test/Replaced\" { SubShader { Pass { Color (1, 0, 0, 1) } } }");
    ASSERT_NE(material, nullptr);

    // Uniformly scaled, then unscaled: two runs, each longer than the entries the loop fetches ahead of.
    const int count = 40;
    std::vector<size_t> counts;
    std::vector<TypeCountRenderer*> renderers;
    for (int i = 0; i < count; ++i)
    {
        TypeCountRenderer* renderer = new TypeCountRenderer(device, counts);
        InitializeBox(*renderer, i < 20 ? Vector3f(2.0f, 2.0f, 2.0f) : Vector3f(1.0f, 1.0f, 1.0f),
                      Vector3f(0.0f, 0.0f, 10.0f + float(i)), material);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        renderers.push_back(renderer);
    }
    CullAndRender(camera);
    // The fixture's device is put back before the checks: the local one is destroyed when the test
    // returns, and a failed ASSERT can make that happen early.
    SetGfxDevice(&Device());

    ASSERT_EQ(counts.size(), size_t(count));
    for (int i = 0; i < count; ++i)
    {
        SCOPED_TRACE(i);
        // The count must grow from one draw to the next, and be above 0 at the first, so no draw
        // may rely on the matrix call of the one before.
        ASSERT_GT(counts[size_t(i)], i == 0 ? 0u : counts[size_t(i) - 1]);
        // With a count of 3 at some draw, the last type sent before it is types[2].
        EXPECT_EQ(device.types[counts[size_t(i)] - 1], int(renderers[size_t(i)]->GetTransformInfo().transformType));
    }
    // Makes sure that the two runs really have different types; with equal ones the comparison
    // above would say little.
    EXPECT_NE(device.types[counts[0] - 1], device.types[counts[size_t(count) - 1] - 1]);
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// The keys the forward loop makes while collecting sort exactly as the comparators order the
// entries: objects of several shaders (one with two passes) and materials, with crowded layers,
// queues, lightmaps and distances, for both orders.
TEST_F(ForwardRunTest, CollectedEntriesSortAsTheComparatorsOrderThem)
{
    // Fills a render object list by hand, without culling, so that the sort inputs can be crowded
    // into a few values and ties on one key are frequent.
    std::vector<Shader*> shaders;
    for (const char* passes : {"Pass { Color (1, 0, 0, 1) }", "Pass { Color (0, 1, 0, 1) } Pass { Color (0, 0, 1, 1) }"})
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        ASSERT_TRUE(shader->SetScript(std::string("Shader \"Test/Sort\" { SubShader { ") + passes + " } }"));
        shaders.push_back(shader);
    }
    std::vector<Quarn::Material*> materials;
    // Materials 0 and 2 use the one-pass shader, 1 and 3 the two-pass one, so objects can share a
    // shader and still differ in material.
    for (int m = 0; m < 4; ++m)
        materials.push_back(Quarn::Material::CreateMaterial(*shaders[size_t(m % 2)], 0));

    // A fixed seed: mt19937 gives the same numbers on every platform, so a failure can be
    // repeated. Adding or moving a pick changes all values after it.
    std::mt19937 random(47);
    // Gives a number from 0 to count - 1; the count must be above zero. It takes the remainder
    // directly because the results of the standard distributions differ between libraries.
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const float distances[] = {-0.0f, -1.0f, -2.5f, -4.0f};
    std::vector<std::pair<int, size_t> > draws;
    std::vector<std::unique_ptr<LoggingRenderer> > renderers;
    CullResults results;
    RenderObjectDataContainer objects;
    for (int i = 0; i < 600; ++i)
        renderers.push_back(std::make_unique<LoggingRenderer>(Device(), draws, i));
    // Fills all the nodes before the next loop takes their addresses. Adding nodes afterwards
    // could move the list and leave the objects with dangling pointers.
    for (int i = 0; i < 600; ++i)
    {
        VisibleNode& node = results.visibleNodes.push_back();
        node = VisibleNode();
        node.renderer = renderers[size_t(i)].get();
        node.invScale = 1.0f;
        node.lodFade = 0.999f;
    }
    for (int i = 0; i < 600; ++i)
    {
        RenderObjectData& ro = objects.push_back();
        ro = RenderObjectData();
        ro.material = materials[size_t(pick(4))];
        ro.shader = ro.material->GetShader();
        ro.subShaderIndex = -1;
        ro.queueIndex = int16_t(2000 + pick(2));
        // pick(2) - 1 is -1 or 0. The cast to 16 bits keeps the lower half, so the stored value is
        // 0xFFFF or 0.
        ro.globalLayeringData = uint32_t(uint16_t(pick(2) - 1));
        ro.lightmapIndex = int16_t(pick(2) == 0 ? 255 : 3);
        ro.sourceMaterialIndex = uint16_t(pick(2));
        ro.distance = distances[pick(4)];
        ro.visibleNode = &results.visibleNodes[size_t(i)];
    }
    RenderLoopContext context;
    context.m_CullResults = &results;
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        ForwardShaderRenderLoop loop(context, objects);
        loop.Collect(opaque, false, false, 0, nullptr);
        // Without extra entries the order of passes within an object would not be tried.
        ASSERT_GT(loop.m_RenderPasses.size(), objects.size()) << "the two-pass shader adds entries";
        ExpectSortedAsTheComparators(loop, opaque);
    }
}

// The distance keys order every kind of float as the comparators do: both zeros alike, tiny
// (subnormal) and huge values, and both signs, with static batches of either sign.
TEST_F(ForwardRunTest, DistanceAndBatchKeysSortAsTheComparatorsOrderThem)
{
    // Sorts one object for each pairing of twelve distances and five batch indices, once by the
    // loop's keys and once by the comparators, and compares the two orders entry by entry.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    ASSERT_TRUE(shader->SetScript("Shader \"Test/Distances\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"));
    Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
    // 1e-45f becomes the smallest float above zero, and 1e-38f is still below the normal range.
    // Keys made from a float's bits have to place these correctly and give 0 and -0 the same
    // place, although their bits differ.
    const float distances[] = {0.0f, -0.0f, 1e-45f, -1e-45f, 1e-38f, -1e-38f, 2.5f, -2.5f, 3e38f, -3e38f, 1.0f, -1.0f};
    // Includes the largest and the smallest int, where a key that mishandles the sign bit would
    // put negative indices on the wrong side.
    const int batches[] = {0, 1, -1, 0x7FFFFFFF, int(0x80000000u)};
    std::vector<std::pair<int, size_t> > draws;
    std::vector<std::unique_ptr<LoggingRenderer> > renderers;
    CullResults results;
    RenderObjectDataContainer objects;
    // 12 distances times 5 batches gives 60 objects.
    const size_t count = std::size(distances) * std::size(batches);
    for (size_t i = 0; i < count; ++i)
    {
        renderers.push_back(std::make_unique<LoggingRenderer>(Device(), draws, int(i)));
        VisibleNode& node = results.visibleNodes.push_back();
        node = VisibleNode();
        node.renderer = renderers.back().get();
        node.invScale = 1.0f;
    }
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectData& ro = objects.push_back();
        ro = RenderObjectData();
        ro.material = material;
        ro.shader = shader;
        ro.subShaderIndex = -1;
        ro.queueIndex = 2000;
        // Interleaved so that neither order is the collection's.
        ro.distance = distances[(i * 7) % std::size(distances)];
        // Neither 7 and 12 nor 12 and 5 share a factor, so over 60 objects each pairing of
        // distance and batch comes up exactly once. Object 8, for example, gets distance 56 % 12 =
        // 8 and batch 8 % 5 = 3.
        ro.staticBatchIndex = batches[i % std::size(batches)];
        ro.sourceMaterialIndex = uint16_t(i % 3);
        ro.visibleNode = &results.visibleNodes[i];
    }
    RenderLoopContext context;
    context.m_CullResults = &results;
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        ForwardShaderRenderLoop loop(context, objects);
        loop.Collect(opaque, false, false, 0, nullptr);
        // Copied before the loop sorts its own list, so that both sorts start from the same
        // collected order.
        std::vector<RenderPassData> expected(loop.m_RenderPasses.begin(), loop.m_RenderPasses.end());
        ASSERT_EQ(expected.size(), count);
        // The comparators read the objects through the loop, so it must stay alive while they run.
        // The sort is stable, which keeps entries they call equal in collected order; the loop's
        // sort has to settle such ties in the same way.
        if (opaque)
            std::stable_sort(expected.begin(), expected.end(), ForwardShaderRenderLoop::RenderObjectSorter<true>{&loop});
        else
            std::stable_sort(expected.begin(), expected.end(), ForwardShaderRenderLoop::RenderObjectSorter<false>{&loop});
        loop.Sort(opaque);
        for (size_t i = 0; i < count; ++i)
            ASSERT_EQ(loop.m_RenderPasses[i].roIndex, expected[i].roIndex) << "entry " << i;
    }
}

// Collections without object lights or shadows take a lean loop once an object's pass set exists;
// with object light lists present (none reaching an object) every object takes the general one.
// Both must give the same records, entries and order: two shaders (one of two passes, so that the
// entries outgrow their first room), lightmapped and plain renderers.
TEST_F(ForwardRunTest, CollectionWithoutObjectLightsEqualsTheGeneralOne)
{
    // Collects the same objects twice, without and with object light lists, and compares the cold
    // records and the sorted entries of both ways.
    std::vector<Quarn::Material*> materials;
    for (const char* passes :
         {"Pass { Color (1, 0, 0, 1) }", "Pass { Color (0, 1, 0, 1) } Pass { Color (0, 0, 1, 1) }"})
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        ASSERT_TRUE(shader->SetScript(std::string("Shader \"Test/Lean\" { SubShader { ") + passes + " } }"));
        for (int m = 0; m < 3; ++m)
            materials.push_back(Quarn::Material::CreateMaterial(*shader, 0));
    }
    std::mt19937 random(11);
    std::vector<std::pair<int, size_t> > draws;
    std::vector<std::unique_ptr<LoggingRenderer> > renderers;
    CullResults results;
    RenderObjectDataContainer objects;
    for (int i = 0; i < 300; ++i)
    {
        renderers.push_back(std::make_unique<LoggingRenderer>(Device(), draws, i));
        // About a third of the renderers get lightmap 2 and the rest none. The object made for
        // each below takes its index from the renderer, so the two agree.
        renderers.back()->SetLightmapIndexIntNoDirty(random() % 3 == 0 ? 2 : -1);
        VisibleNode& node = results.visibleNodes.push_back();
        node = VisibleNode();
        node.renderer = renderers.back().get();
        // The scales 1, 2 and 3 take turns, so a record that picked up its neighbour's value would
        // show.
        node.invScale = 1.0f + float(i % 3);
        node.lodFade = 0.5f;
    }
    for (int i = 0; i < 300; ++i)
    {
        RenderObjectData& ro = objects.push_back();
        ro = RenderObjectData();
        ro.material = materials[random() % materials.size()];
        ro.shader = ro.material->GetShader();
        ro.subShaderIndex = -1;
        ro.queueIndex = 2000;
        ro.lightmapIndex = int16_t(renderers[size_t(i)]->GetLightmapIndex());
        ro.distance = -float(random() % 50);
        ro.visibleNode = &results.visibleNodes[size_t(i)];
    }
    RenderLoopContext context;
    context.m_CullResults = &results;
    // Makes a new loop for each call, so nothing from one collection reaches the other. The lists
    // are copied out because the loop goes away with the call.
    const auto collect = [&](bool opaque, std::vector<RenderObjectDataCold>& cold,
                             std::vector<RenderPassData>& sorted) {
        ForwardShaderRenderLoop loop(context, objects);
        loop.Collect(opaque, false, false, 0, nullptr);
        cold.assign(loop.m_ObjectsCold.begin(), loop.m_ObjectsCold.end());
        loop.Sort(opaque);
        sorted.assign(loop.m_RenderPasses.begin(), loop.m_RenderPasses.end());
    };
    for (bool opaque : {true, false})
    {
        SCOPED_TRACE(opaque ? "opaque" : "transparent");
        std::vector<RenderObjectDataCold> leanCold, generalCold;
        std::vector<RenderPassData> leanSorted, generalSorted;
        // Empties the light lists on each round: the transparent one would otherwise find those
        // the opaque one added and take the general way twice.
        results.forwardLightIndices.clear();
        results.forwardLightOffsets.clear();
        collect(opaque, leanCold, leanSorted);
        results.forwardLightIndices.push_back(0);
        // The lights of object i are those from offset i up to offset i + 1, which takes one
        // offset more than there are nodes. With all offsets 0 each range is empty, so the list
        // exists but no object gets a light.
        results.forwardLightOffsets.resize_initialized(results.visibleNodes.size() + 1, 0);
        collect(opaque, generalCold, generalSorted);

        ASSERT_EQ(leanCold.size(), generalCold.size());
        // Compares whole records as bytes, so a field that one of the two ways leaves unset shows
        // up too.
        for (size_t i = 0; i < leanCold.size(); ++i)
            ASSERT_EQ(std::memcmp(&leanCold[i], &generalCold[i], sizeof(RenderObjectDataCold)), 0) << "object " << i;
        ASSERT_GT(leanSorted.size(), objects.size());
        ASSERT_EQ(leanSorted.size(), generalSorted.size());
        for (size_t i = 0; i < leanSorted.size(); ++i)
            ASSERT_TRUE(leanSorted[i].roIndex == generalSorted[i].roIndex &&
                        leanSorted[i].data == generalSorted[i].data)
                << "entry " << i;
    }
}

// A logging renderer whose listed sort inputs vary: fudge, static batch, sorting key, subset,
// distance priority, and optionally two materials (collected through its own calls).
class SortInputsRenderer : public LoggingRenderer
{
public:
    // The defaults describe a plain renderer, so a test sets just the values it wants to vary.
    struct Inputs
    {
        float fudge = 0.0f;
        int staticBatch = 0;
        int sortingKey = 0;
        int subset = 0;
        int priority = 0;
        Quarn::Material* second = nullptr;
    };
    SortInputsRenderer(const RecordingGfxDevice& device, std::vector<std::pair<int, size_t> >& draws, int id,
                       const Inputs& inputs)
        : LoggingRenderer(device, draws, id), m_Inputs(inputs)
    {
        // The sorting key goes into the inherited member; the other inputs are answered by the
        // overrides below.
        m_SortingKey = inputs.sortingKey;
    }
    float GetSortingFudge() const override { return m_Inputs.fudge; }
    int GetStaticBatchIndex() const override { return m_Inputs.staticBatch; }
    // The chosen subset belongs to the first material; other indices get the base class's answer.
    int GetSubsetIndex(int index) const override
    {
        return index == 0 ? m_Inputs.subset : IntermediateRenderer::GetSubsetIndex(index);
    }
    int GetDistanceSortPriority() const override { return m_Inputs.priority; }
    int GetMaterialCount() const override { return m_Inputs.second != nullptr ? 2 : 1; }
    // Index 1 is the optional second material, which the count above offers just when there is
    // one.
    PPtr<Quarn::Material> GetMaterial(int index) const override
    {
        return index == 1 ? PPtr<Quarn::Material>(m_Inputs.second) : IntermediateRenderer::GetMaterial(index);
    }

private:
    Inputs m_Inputs;
};

// What one way of collecting gave: both render-object lists and the forward loop's opaque records,
// entries and sorted entries.
struct CollectedFrame
{
    // In the order of the render loop's own lists: 0 for opaque and 1 for transparent objects.
    std::vector<RenderObjectData> objects[2];
    std::vector<RenderObjectDataCold> cold;
    std::vector<RenderPassData> entries;
    std::vector<RenderPassData> sorted;
};

// Compares the lists object by object. A failed ASSERT in here leaves this function but not the
// test that called it.
void ExpectSameRenderObjects(const std::vector<RenderObjectData>& a, const std::vector<RenderObjectData>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        SCOPED_TRACE(i);
        const RenderObjectData& x = a[i];
        const RenderObjectData& y = b[i];
        ASSERT_TRUE(x.material == y.material && x.queueIndex == y.queueIndex && x.subsetIndex == y.subsetIndex &&
                    x.subShaderIndex == y.subShaderIndex && x.sourceMaterialIndex == y.sourceMaterialIndex &&
                    x.lightmapIndex == y.lightmapIndex && x.distanceSortPriority == y.distanceSortPriority &&
                    x.staticBatchIndex == y.staticBatchIndex && x.visibleNode == y.visibleNode &&
                    x.shader == y.shader && x.globalLayeringData == y.globalLayeringData);
        // The distances are compared by their bits, which tells 0 from -0; == would call them
        // equal.
        ASSERT_EQ(std::memcmp(&x.distance, &y.distance, sizeof(float)), 0);
        ASSERT_EQ(std::memcmp(&x.distanceAlongView, &y.distanceAlongView, sizeof(float)), 0);
    }
}

// The render loop's collection that makes the forward loop's opaque collection in the same visit
// gives that loop exactly what it would make itself: the same render objects, cold records (pass
// sets, light records, scales), entries and sorted order, over a scene that varies what the
// one-visit loop must match or leave to the general ones: more materials than the material cache
// holds, three shaders (one of two passes, one vertex-lit) and one without a sub-shader, opaque,
// transparent and custom queues, renderers lightmapped after listing, zero scales, fudges, static
// batches, sorting keys, subsets, distance priorities and two-material renderers; and the forward
// path draws the list with the same device calls. Other parameters drop what the collection left.
TEST_F(ForwardRunTest, OneVisitCollectionEqualsTheRenderAndForwardLoopsOwn)
{
    std::vector<Shader*> shaders;
    for (const char* passes : {"Pass { Color (1, 0, 0, 1) }", "Pass { Color (0, 1, 0, 1) } Pass { Color (0, 0, 1, 1) }",
                               "Pass { Tags { \"LightMode\" = \"Vertex\" } Color (1, 1, 0, 1) }"})
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        ASSERT_TRUE(shader->SetScript(std::string("Shader \"Test/OneVisit\" { SubShader { ") + passes + " } }"));
        shaders.push_back(shader);
    }
    // This shader is never given a script, so it has no sub-shader to collect passes from.
    shaders.push_back(static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked)));
    std::vector<Quarn::Material*> materials;
    for (int m = 0; m < 80; ++m)
    {
        // Of every seven materials one has the shader without a sub-shader and one the vertex-lit
        // shader; the others alternate between the first two. Material 13 gets shader 3, material
        // 12 shader 2 and material 3 shader 1.
        const int shader = m % 7 == 6 ? 3 : m % 7 == 5 ? 2 : m % 2;
        Quarn::Material* material = Quarn::Material::CreateMaterial(*shaders[size_t(shader)], 0);
        // Every fifth material has a queue of its own: 6 and 16 go to 3000, among the transparent
        // ones, and 1 and 11 to 2450.
        if (m % 5 == 1)
            material->SetCustomRenderQueue(m % 2 == 0 ? 3000 : 2450);
        materials.push_back(material);
    }

    std::mt19937 random(13);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    std::vector<std::pair<int, size_t> > draws;
    for (int i = 0; i < 700; ++i)
    {
        // Runs of one material, so that the one-visit loop takes long stretches.
        const int material = i % 40 < 30 ? (i / 40) % 5 : pick(int(materials.size()));
        SortInputsRenderer::Inputs inputs;
        // Each input keeps its plain value for most renderers, so there are long stretches for the
        // one-visit loop and, scattered among them, objects that differ.
        inputs.fudge = pick(4) == 0 ? 0.5f * float(pick(3)) : 0.0f;
        inputs.staticBatch = pick(6) == 0 ? pick(3) - 1 : 0;
        // The shift is done before the or: the upper half of the key is 0 to 2 and the lowest bit
        // 0 or 1, so both halves vary.
        inputs.sortingKey = pick(8) == 0 ? pick(3) << 16 | pick(2) : 0;
        inputs.subset = pick(7) == 0 ? 1 + pick(2) : 0;
        inputs.priority = pick(7) == 0 ? 1 + pick(2) : 0;
        inputs.second = pick(25) == 0 ? materials[size_t(pick(int(materials.size())))] : nullptr;
        SortInputsRenderer* renderer = new SortInputsRenderer(Device(), draws, i, inputs);
        Matrix4x4f matrix;
        // About one renderer in thirty has the scale 0, for which no ordinary inverse scale
        // exists.
        const float scale = pick(30) == 0 ? 0.0f : 1.0f;
        matrix.SetScale(Vector3f(scale, scale, scale));
        // A grid of 20 by 10 positions with a depth from 30 to 38, so that many objects share a
        // depth and the other keys have to decide.
        matrix.SetPosition(Vector3f(float(i % 20) - 10.0f, float((i / 20) % 10) - 5.0f, 30.0f + float(pick(9))));
        renderer->Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), materials[size_t(material)],
                             0, false, false);
        renderer->SetLightmapIndexIntNoDirty(pick(4) == 0 ? 1 : -1);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        // Lightmapped or not after listing: the forward loop asks the renderer.
        if (pick(5) == 0)
            renderer->SetLightmapIndexIntNoDirty(renderer->IsLightmappedForRendering() ? -1 : 2);
    }

    Camera& camera = NewCamera("A");
    // Orthographic cameras sort by depth along the view.
    camera.SetOrthographicSize(20.0f);
    for (bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        camera.SetOrthographic(orthographic);
        CullResults results;
        camera.Cull(results);
        RenderLoop& loop = camera.GetRenderLoop();
        // The loop's context points at this round's results, so they have to outlive the
        // collecting and drawing below.
        loop.m_Context.m_CullResults = &results;
        ForwardCollectParameters parameters;
        parameters.opaque = true;
        parameters.renderOptions = 0;
        parameters.activeLights = &results.activeLights;
        // Collects in one of the two ways, then lets a new forward loop collect and sort from the
        // list, and copies all of it out. The forward loop either takes over what the one-visit
        // collection left or collects for itself.
        const auto collect = [&](bool oneVisit, uint32_t renderOptions, CollectedFrame& frame) {
            if (oneVisit)
                CollectRenderLoopObjects(loop, results, parameters);
            else
                CollectRenderLoopObjects(loop, results);
            // The handover names the list it was made from, so it counts as present when it points
            // at the opaque list. The general collection must leave none, or the comparison would
            // set the one-visit result against itself.
            EXPECT_EQ(loop.m_ForwardStorage != nullptr && loop.m_ForwardStorage->handover.objects == &loop.m_Objects[0],
                      oneVisit)
                << "the one-visit collection left its forward collection";
            for (int l = 0; l < 2; ++l)
                frame.objects[l].assign(loop.m_Objects[l].begin(), loop.m_Objects[l].end());
            ForwardShaderRenderLoop forward(loop.m_Context, loop.m_Objects[0]);
            forward.Collect(true, false, false, renderOptions, &results.activeLights);
            frame.cold.assign(forward.m_ObjectsCold.begin(), forward.m_ObjectsCold.end());
            frame.entries.assign(forward.m_RenderPasses.begin(), forward.m_RenderPasses.end());
            forward.Sort(true);
            frame.sorted.assign(forward.m_RenderPasses.begin(), forward.m_RenderPasses.end());
        };
        // The one-visit collection was made with render options 0. With 0 the forward loop can
        // take it over; with 1 the options differ, so it has to drop it and collect again. Both
        // have to match the general way.
        for (uint32_t renderOptions : {0u, 1u})
        {
            SCOPED_TRACE(renderOptions == 0 ? "taken over" : "dropped: other render options");
            CollectedFrame oneVisit, general;
            collect(true, renderOptions, oneVisit);
            collect(false, renderOptions, general);
            for (int l = 0; l < 2; ++l)
                ExpectSameRenderObjects(oneVisit.objects[l], general.objects[l]);
            ASSERT_GT(general.objects[1].size(), 0u);
            ASSERT_EQ(oneVisit.cold.size(), general.cold.size());
            for (size_t i = 0; i < general.cold.size(); ++i)
                ASSERT_EQ(std::memcmp(&oneVisit.cold[i], &general.cold[i], sizeof(RenderObjectDataCold)), 0)
                    << "object " << i;
            ASSERT_GT(general.entries.size(), general.objects[0].size()) << "the two-pass shader adds entries";
            // Pairs of pointers, so that the same checks run on the collected and on the sorted
            // entries without copying them.
            for (const auto& [x, y] :
                 {std::pair(&oneVisit.entries, &general.entries), std::pair(&oneVisit.sorted, &general.sorted)})
            {
                ASSERT_EQ(x->size(), y->size());
                for (size_t i = 0; i < y->size(); ++i)
                    ASSERT_TRUE((*x)[i].roIndex == (*y)[i].roIndex && (*x)[i].data == (*y)[i].data) << "entry " << i;
            }
        }

        // The opaque list drawn by the forward path after either collection: the same device calls and
        // draws, in the same order.
        std::vector<std::string> calls[2];
        std::vector<std::pair<int, size_t> > drawn[2];
        // The general way goes first, so index 0 holds the expected calls and draws.
        for (int oneVisit = 0; oneVisit < 2; ++oneVisit)
        {
            if (oneVisit != 0)
                CollectRenderLoopObjects(loop, results, parameters);
            else
                CollectRenderLoopObjects(loop, results);
            // Emptied after the collection, so both logs start with the drawing.
            Device().ClearCalls();
            draws.clear();
            // The range covers the opaque queues, with its end one past the last of them.
            loop.m_Context.m_RenderQueueStart = kQueueIndexMin;
            loop.m_Context.m_RenderQueueEnd = kGeometryQueueIndexMax + 1;
            DoForwardShaderRenderLoop(loop.m_Context, loop.m_Objects[0], true, false, nullptr, &results.activeLights,
                                      false, false);
            EXPECT_EQ(loop.m_ForwardStorage->handover.objects, nullptr) << "the forward loop took what was left";
            calls[oneVisit] = Device().Calls();
            drawn[oneVisit] = draws;
        }
        // Two empty lists would be equal too; this makes sure that many objects were drawn.
        ASSERT_GT(drawn[0].size(), 300u);
        // Each draw carries the number of calls made before it, so this also compares where in the
        // call log the draws fall.
        EXPECT_EQ(drawn[1], drawn[0]);
        EXPECT_EQ(calls[1], calls[0]);
    }
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}

// Key bits that only objects after a material's first vary (all at one spot, so that the distance
// leaves the order to them) must still order the one-visit collection's entries as the forward
// loop's own collection orders them.
TEST_F(ForwardRunTest, OneVisitCollectionOrdersByKeyBitsOnlyItsLaterObjectsVary)
{
    // One shader, one material and one spot for 64 objects, so the first object alone can't tell
    // which key bits are going to matter.
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    ASSERT_TRUE(shader->SetScript("Shader \"Test/OneVisitBits\" { SubShader { Pass { Color (1, 0, 0, 1) } } }"));
    Quarn::Material* material = Quarn::Material::CreateMaterial(*shader, 0);
    std::mt19937 random(5);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    std::vector<std::pair<int, size_t> > draws;
    for (int i = 0; i < 64; ++i)
    {
        // Bits both set and cleared against the first object's key.
        SortInputsRenderer::Inputs inputs;
        // Priority 1 gives the first object a set bit that later ones can clear. The others keep 1
        // or take 0 or 2, in binary 01, 00 and 10, so bits change in both directions.
        inputs.priority = 1;
        if (i != 0)
        {
            inputs.staticBatch = pick(4) == 0 ? 1 + pick(2) : 0;
            inputs.sortingKey = pick(4) == 0 ? pick(2) << 16 | (1 + pick(2)) : 0;
            inputs.priority = pick(3) == 0 ? 2 * pick(2) : 1;
        }
        SortInputsRenderer* renderer = new SortInputsRenderer(Device(), draws, i, inputs);
        Matrix4x4f matrix;
        // All objects stand at the same place, so their distances tie and the varied keys decide.
        matrix.SetPosition(Vector3f(0, 0, 30));
        renderer->Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), material, 0, false, false);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    }

    Camera& camera = NewCamera("A");
    CullResults results;
    camera.Cull(results);
    RenderLoop& loop = camera.GetRenderLoop();
    loop.m_Context.m_CullResults = &results;
    ForwardCollectParameters parameters;
    parameters.opaque = true;
    parameters.activeLights = &results.activeLights;
    // Index 0 holds the order from the general collection and index 1 the one from the one-visit
    // collection.
    std::vector<int> sorted[2];
    for (int oneVisit = 0; oneVisit < 2; ++oneVisit)
    {
        if (oneVisit != 0)
            CollectRenderLoopObjects(loop, results, parameters);
        else
            CollectRenderLoopObjects(loop, results);
        ForwardShaderRenderLoop forward(loop.m_Context, loop.m_Objects[0]);
        forward.Collect(true, false, false, 0, &results.activeLights);
        forward.Sort(true);
        for (const RenderPassData& entry : forward.m_RenderPasses)
            sorted[oneVisit].push_back(entry.roIndex);
    }
    // One pass per object, so 64 objects give 64 entries.
    ASSERT_EQ(sorted[0].size(), 64u);
    // If the order were simply that of the list, ignoring the later bits would go unnoticed and
    // the comparison below would prove nothing.
    EXPECT_FALSE(std::is_sorted(sorted[0].begin(), sorted[0].end())) << "the varied bits reorder the entries";
    EXPECT_EQ(sorted[1], sorted[0]);
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}
} // namespace
