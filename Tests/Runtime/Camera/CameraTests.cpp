/*
 * Checks a camera's defaults, validity rules, stored bytes, matrices, point conversions, target
 * buffers and display choice, and also the storage of the graphics settings and the sky's vertex
 * table. Tests that need only the camera's own values use LooseCamera; those that depend on a
 * transform, the window or the render manager use NewCamera. CameraMatrixTest starts from one
 * camera at a fixed position, and its expected numbers rest on that position and the 800 x 600
 * window. Tests that change process-wide state, such as the graphics caps or the display
 * callbacks, put it back at their end.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class CameraTest : public CameraEngineTest
{
protected:
    // A camera made from code and reset, on no game object.
    Camera& LooseCamera()
    {
        // With no game object there is no transform to read, so this camera suits tests of its own
        // values, not of positions or world matrices.
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked));
        camera->Reset();
        return *camera;
    }
};

// Copies the engine's array into a standard vector, which gtest can compare by value and print
// when a test fails.
std::vector<uint8_t> Vec(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TEST_F(CameraTest, NewCameraHasTheDefaultsAndTheConsistencyCheckRaisesNearThenFar)
{
    Camera& camera = LooseCamera();
    EXPECT_EQ(camera.GetClearFlags(), kCameraClearSkybox);
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetDepth(), 0.0f);
    EXPECT_EQ(camera.GetOrthographicSize(), 5.0f);
    EXPECT_FALSE(camera.GetOrthographic());
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetEventMask(), 0xFFFFFFFFu);
    EXPECT_EQ(camera.GetRenderingPath(), -1);
    EXPECT_TRUE(camera.GetOcclusionCulling());
    EXPECT_FALSE(camera.GetHDR());
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 1, 1));
    EXPECT_EQ(camera.GetStereoSeparation(), 0.022f);
    EXPECT_EQ(camera.GetStereoConvergence(), 10.0f);
    // An alpha of 5 / 255, the same value DefaultCameraBytes writes as the fourth colour
    // component.
    EXPECT_FLOAT_EQ(camera.GetBackgroundColor().a, 0.019607844f);
    EXPECT_TRUE(camera.GetEnabled());

    camera.SetNear(0.0f);
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetNear(), 0.01f);
    // This step builds on the one before: near is now 0.01, so a far plane of 0.005 lies in front
    // of it and is raised to 0.02.
    camera.SetFar(0.005f);
    camera.CheckConsistency();
    EXPECT_FLOAT_EQ(camera.GetFar(), 0.02f);

    // An orthographic camera may keep a near plane at or behind it.
    camera.SetOrthographic(true);
    camera.SetNear(-5.0f);
    camera.SetFar(5.0f);
    // The rendering path is held to the range -1 to 2: 7 comes down to 2, and -4 below comes up to
    // -1.
    camera.SetRenderingPath(7);
    camera.CheckConsistency();
    EXPECT_EQ(camera.GetNear(), -5.0f);
    EXPECT_EQ(camera.GetRenderingPath(), 2);
    camera.SetRenderingPath(-4);
    camera.CheckConsistency();
    EXPECT_EQ(camera.GetRenderingPath(), -1);
}

TEST_F(CameraTest, EveryLayerWithoutItsOwnDistanceEndsAtTheFarPlane)
{
    Camera& camera = NewCamera("A");
    Transform& transform = camera.GetGameObject().GetComponentTransform();
    // The expected number is the far plane's distance term in world space, not its distance from
    // the camera. Looking along +Z from z = 100 the plane lies at z = 1100, which gives 1100.
    // Turned by 180 degrees it lies at z = 100 - 1000 = -900, and with the normal facing back to
    // the camera the term is 900. The x and y offsets of the second case run along the plane and
    // change nothing.
    struct
    {
        Vector3f position;
        float turn;
        float farPlaneDistance;
    } cases[] = {{Vector3f(0, 0, 0), 0.0f, 1000.0f},
                 {Vector3f(3, 4, 100), 0.0f, 1100.0f},
                 {Vector3f(0, 0, 100), 180.0f, 900.0f}};
    for (const auto& c : cases)
    {
        transform.SetPosition(c.position);
        // The table holds degrees while EulerToQuaternion takes radians, hence the factor of pi /
        // 180.
        transform.SetLocalRotationSafe(EulerToQuaternion(Vector3f(0, c.turn * 3.14159265f / 180.0f, 0)));
        CullingParameters parameters;
        camera.CalculateCullingParameters(parameters);
        SCOPED_TRACE(c.farPlaneDistance);
        EXPECT_NEAR(parameters.cullingPlanes[5].distance, c.farPlaneDistance, 1e-3f);
        EXPECT_EQ(parameters.layerCull, kLayerCullFarPlane);
        // Samples the first layer, one in between and the last of the 32.
        for (int layer : {0, 5, 31})
            EXPECT_NEAR(parameters.layerFarCullDistances[layer], c.farPlaneDistance, 1e-3f) << "layer " << layer;
    }
}

TEST_F(CameraTest, IsValidToRender)
{
    // The two shifted viewports only touch the target's edge: x = 1 starts where the target ends,
    // and y = -1 with height 1 ends where it starts, so no area is left to draw. A near plane of 0
    // is refused for perspective but accepted for orthographic, and an orthographic size is
    // refused at 0, not below it.
    const struct
    {
        const char* what;
        std::function<void(Camera&)> change;
        bool valid;
    } cases[] = {
        {"defaults", [](Camera&) {}, true},
        {"viewport height 0", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, 0, 1, 0)); }, false},
        {"viewport right of the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(1, 0, 1, 1)); }, false},
        {"viewport below the target", [](Camera& c) { c.SetNormalizedViewportRect(Rectf(0, -1, 1, 1)); }, false},
        {"near = far", [](Camera& c) { c.SetNear(5); c.SetFar(5); }, false},
        {"perspective near 0", [](Camera& c) { c.SetNear(0); }, false},
        {"field of view 0", [](Camera& c) { c.SetFov(0); }, false},
        {"orthographic size 0", [](Camera& c) { c.SetOrthographic(true); c.SetOrthographicSize(0); }, false},
        {"orthographic with near 0", [](Camera& c) { c.SetOrthographic(true); c.SetNear(0); }, true},
        {"negative orthographic size", [](Camera& c) { c.SetOrthographic(true); c.SetOrthographicSize(-2); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new camera for each case keeps one change from leaking into the next.
        Camera& camera = LooseCamera();
        c.change(camera);
        EXPECT_EQ(camera.IsValidToRender(), c.valid);
    }
}

// The stored form of a camera on no game object, by hand in transfer order.
dynamic_array<uint8_t> DefaultCameraBytes()
{
    // Align pads to the next multiple of four, so a lone bool takes four bytes, while m_HDR and
    // m_OcclusionCulling share one group of four. The HDR test pokes a byte at a fixed offset into
    // this layout, so a field added or removed before m_HDR moves that offset too.
    StoredBytes b;
    b.Int32(0).Int32(0);                                 // m_GameObject
    b.Byte(1).Align();                                   // m_Enabled
    b.UInt32(1);                                         // m_ClearFlags
    b.Float(49.0f / 255.0f).Float(77.0f / 255.0f).Float(121.0f / 255.0f).Float(5.0f / 255.0f);
    b.Float(0).Float(0).Float(1).Float(1);               // m_NormalizedViewPortRect
    b.Float(0.3f).Float(1000.0f).Float(60.0f);           // near, far, field of view
    b.Byte(0).Align();                                   // orthographic
    b.Float(5.0f).Float(0.0f);                           // orthographic size, m_Depth
    b.UInt32(0xFFFFFFFFu).Int32(-1);                     // m_CullingMask, m_RenderingPath
    b.Int32(0).Int32(0);                                 // m_TargetTexture
    b.UInt32(0);                                         // m_TargetDisplay
    b.Byte(0).Byte(1).Align();                           // m_HDR, m_OcclusionCulling
    b.Float(10.0f).Float(0.022f);                        // stereo convergence, separation
    return b.Bytes();
}

TEST_F(CameraTest, StoredFormIsExactAndReadsBackByteIdentical)
{
    Camera& camera = LooseCamera();
    // Comparing with bytes built by hand catches a change of order, size or padding that a mere
    // write and read back would let through.
    EXPECT_EQ(Vec(WrittenBytes(camera)), Vec(DefaultCameraBytes()));

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(7.5f);
    camera.SetDepth(-3);
    camera.SetCullingMask(0x5);
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.5f, 0.5f, 0.25f));
    camera.SetTargetDisplay(1);
    const dynamic_array<uint8_t> written = WrittenBytes(camera);
    // The copy starts from defaults, so the values checked below can only have come from the
    // bytes. Comparing the second writing with the first also covers fields that have no getter
    // check here, such as the depth and the viewport.
    Camera& copy = LooseCamera();
    ReadObjectFromVector(&copy, written);
    EXPECT_TRUE(copy.GetOrthographic());
    EXPECT_EQ(copy.GetOrthographicSize(), 7.5f);
    EXPECT_EQ(copy.GetCullingMask(), 0x5u);
    EXPECT_EQ(copy.GetTargetDisplay(), 1u);
    EXPECT_EQ(Vec(WrittenBytes(copy)), Vec(written));

    // The bools align after "orthographic" and after "m_OcclusionCulling".
    TypeTree tree;
    GenerateTypeTree(camera, &tree);
    EXPECT_EQ(tree.m_Version, 2);
    // m_HDR is missing from the expected list because the next bool follows it directly, without
    // padding.
    std::vector<std::string> aligned;
    for (const TypeTree& child : tree.m_Children)
        if ((child.m_MetaFlag & kAlignBytesFlag) != 0)
            aligned.push_back(std::string(child.m_Name.c_str()));
    EXPECT_EQ(aligned, (std::vector<std::string>{"m_Enabled", "orthographic", "m_OcclusionCulling"}));
}

TEST_F(CameraTest, HDRIsWarnedAboutAtLoadAndUsedOnlyWhereTheDeviceHasItsFormat)
{
    dynamic_array<uint8_t> bytes = DefaultCameraBytes();
    // The fields before it add up as 8 + 4 + 4 + 16 + 16 + 12 + 4 + 8 + 8 + 8 + 4 = 92 bytes: game
    // object, enabled, clear flags, colour, viewport, the three plane and angle floats,
    // orthographic, size and depth, mask and path, target texture, target display.
    const size_t hdrOffset = 92; // after m_TargetDisplay
    ASSERT_EQ(bytes[hdrOffset], 0);
    bytes[hdrOffset] = 1;
    // The caps are global, so the whole struct is saved here and restored after the loop for the
    // tests that follow.
    const GraphicsCaps saved = gGraphicsCaps;
    const int hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
    const char kNoFormat[] =
        "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
    for (bool supported : {false, true})
    {
        SCOPED_TRACE(supported);
        gGraphicsCaps.supportsRenderTextureFormat[hdrFormat] = supported;
        LogCapture log;
        Camera& camera = LooseCamera();
        ReadObjectFromVector(&camera, bytes);
        // Reading the bytes only fills the fields; the warning is expected once the awake step has
        // run as well, so the capture has to be open before both.
        camera.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_TRUE(camera.GetHDR());
        if (supported)
            EXPECT_TRUE(log.Messages().empty());
        else
            EXPECT_THAT(log.Messages(), ::testing::ElementsAre(kNoFormat));
        // The stored flag stays true in both passes, as asserted above; what follows the device's
        // support is the computed answer.
        EXPECT_EQ(camera.CalculateUsingHDR(), supported) << "no quality anti-aliasing here";
    }
    gGraphicsCaps = saved;
}

TEST_F(CameraTest, OldOrthographicFieldNameIsAllowed)
{
    // Data written before the field's rename names it "is ortho graphic".
    ASSERT_NE(GetAllowNameConversions(), nullptr);
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("Camera", "is ortho graphic", "orthographic"));
}

TEST_F(CameraTest, GraphicsSettingsStoreVersionTwoAndResetKeepsTheList)
{
    GraphicsSettings* settings =
        static_cast<GraphicsSettings*>(Object::Produce(ClassID_GraphicsSettings, 0, kMemBaseObject, kObjectCreateLocked));
    settings->Reset();
    EXPECT_EQ(Vec(WrittenBytes(*settings)), Vec(StoredBytes().Int32(0).Bytes()));

    // The negative id shows that the sign survives storage. The list is written as a count and
    // then two Int32 per pointer, the id and a 0, so three pointers take 4 + 3 * 8 = 28 bytes.
    settings->m_AlwaysIncludedShaders = {PPtr<Object>(11), PPtr<Object>(-12), PPtr<Object>(13)};
    const dynamic_array<uint8_t> written = WrittenBytes(*settings);
    EXPECT_EQ(Vec(written), Vec(StoredBytes().Int32(3).Int32(11).Int32(0).Int32(-12).Int32(0).Int32(13).Int32(0).Bytes()));
    GraphicsSettings* copy =
        static_cast<GraphicsSettings*>(Object::Produce(ClassID_GraphicsSettings, 0, kMemBaseObject, kObjectCreateLocked));
    // Starting with five entries makes the read prove that it shrinks the list to the stored three
    // instead of overwriting the front and leaving two behind.
    copy->m_AlwaysIncludedShaders.resize(5);
    ReadObjectFromVector(copy, written);
    EXPECT_EQ(copy->m_AlwaysIncludedShaders.size(), 3u);
    EXPECT_EQ(Vec(WrittenBytes(*copy)), Vec(written));

    copy->Reset();
    EXPECT_EQ(copy->m_AlwaysIncludedShaders.size(), 3u) << "Reset keeps the list";

    TypeTree tree;
    GenerateTypeTree(*settings, &tree);
    EXPECT_EQ(tree.m_Version, 2);
}

// One camera, looking along +Z from (1, 2, -10), window 800 x 600.
class CameraMatrixTest : public CameraTest
{
protected:
    // The base SetUp has to come first, because NewCamera needs the running engine and the aspect
    // needs the window rectangle set there.
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Camera = &NewCamera("Main");
        m_Camera->GetGameObject().GetComponentTransform().SetPosition(Vector3f(1, 2, -10));
    }
    Camera* m_Camera = nullptr;
};

void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    // The matrix is stored by columns, so flat index i is row i % 4 and column i / 4; index 14,
    // for example, is element (2, 3).
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element (" << i % 4 << ", " << i / 4 << ")";
}

TEST_F(CameraMatrixTest, ProjectionsAndConversions)
{
    Camera& camera = *m_Camera;
    const float aspect = 800.0f / 600.0f;
    EXPECT_FLOAT_EQ(camera.GetAspect(), aspect) << "the aspect follows the window";

    // Perspective: c = cot(30 degrees).
    const float c = 1.7320508f;
    Matrix4x4f expected;
    for (float& e : expected.m_Data)
        e = 0;
    // With an aspect of 4 / 3 this is about 1.299. The depth terms below come to -1000.3 / 999.7,
    // about -1.0006, and -600 / 999.7, about -0.6002, and the -1 in the last row puts the distance
    // in front of the camera into clip w.
    expected.Get(0, 0) = c / aspect;
    expected.Get(1, 1) = c;
    expected.Get(2, 2) = (1000.0f + 0.3f) / (0.3f - 1000.0f);
    expected.Get(2, 3) = 2.0f * 0.3f * 1000.0f / (0.3f - 1000.0f);
    expected.Get(3, 2) = -1;
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected, 1e-5f);

    // Orthographic with size 5.
    camera.SetOrthographic(true);
    for (float& e : expected.m_Data)
        e = 0;
    // The size is half the visible height, so the half width is 5 * 4 / 3 = 6.667 and the scales
    // are 0.15 across and 0.2 up.
    expected.Get(0, 0) = 1.0f / (5.0f * aspect);
    expected.Get(1, 1) = 0.2f;
    expected.Get(2, 2) = -2.0f / (1000.0f - 0.3f);
    expected.Get(2, 3) = -(1000.0f + 0.3f) / (1000.0f - 0.3f);
    expected.Get(3, 3) = 1;
    ExpectMatrixNear(camera.GetProjectionMatrix(), expected, 1e-6f);
    camera.SetOrthographic(false);

    // Near and far come from an explicit matrix, unless it is skewed.
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(45, 1.5f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);
    Matrix4x4f skewed = explicitProjection;
    skewed.Get(0, 1) = 0.25f;
    camera.SetProjectionMatrix(skewed);
    // The skewed matrix still encodes 2 and 50, so getting 0.3 and 1000 shows that the camera fell
    // back to its own near and far values.
    EXPECT_EQ(camera.GetProjectionNear(), 0.3f);
    EXPECT_EQ(camera.GetProjectionFar(), 1000.0f);

    // The skybox keeps the last straight projection through an oblique one.
    Matrix4x4f straight;
    straight.SetPerspective(50, 1.25f, 0.3f, 1000.0f);
    camera.SetProjectionMatrix(straight);
    // Either element of the third row off zero makes the near plane oblique; the oblique matrices
    // have another field of view, so a skybox that took one would show it.
    Matrix4x4f wider;
    wider.SetPerspective(70, 1.25f, 0.3f, 1000.0f);
    const float tilts[][2] = {{0.4f, -0.2f}, {0.4f, 0.0f}, {0.0f, -0.2f}};
    for (const auto& tilt : tilts)
    {
        Matrix4x4f oblique = wider;
        oblique.Get(2, 0) = tilt[0];
        oblique.Get(2, 1) = tilt[1];
        camera.SetProjectionMatrix(oblique);
        // Confirms that the oblique matrix really became the projection; had it been ignored, the
        // sky check below would pass for the wrong reason.
        EXPECT_EQ(camera.GetProjectionMatrix().Get(2, 1), tilt[1]);
        Matrix4x4f sky;
        camera.GetSkyboxProjectionMatrix(0.3f, sky);
        SCOPED_TRACE(testing::Message() << "tilt " << tilt[0] << ", " << tilt[1]);
        ExpectMatrixNear(sky, straight, 1e-4f);
    }
}

TEST_F(CameraMatrixTest, ScreenPointsRoundTripAndPointsInTheCameraPlaneFail)
{
    Camera& camera = *m_Camera;
    // Turning about all three axes keeps a swapped or dropped axis from cancelling out in the
    // round trip.
    camera.GetGameObject().GetComponentTransform().SetLocalRotationSafe(EulerToQuaternion(Vector3f(0.2f, 0.5f, 0.1f)));
    const Vector3f world(0.5f, 1.0f, 5.0f);
    bool ok = false;
    const Vector3f screen = camera.WorldToScreenPoint(world, &ok);
    ASSERT_TRUE(ok);
    // The z of the screen point carries the depth, which is what lets the way back land on the
    // same world point and not just on the same ray.
    const Vector3f back = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, world.x, 1e-3f);
    EXPECT_NEAR(back.y, world.y, 1e-3f);
    EXPECT_NEAR(back.z, world.z, 1e-3f);
    const Vector3f viewport = camera.WorldToViewportPoint(world);
    const Vector3f again = camera.ViewportToWorldPoint(viewport);
    EXPECT_NEAR(again.x, world.x, 1e-3f);

    // A point beside the camera, in its plane: clip w is 0.
    camera.GetGameObject().GetComponentTransform().SetLocalRotationSafe(Quaternionf::identity());
    // The camera stands at (1, 2, -10) looking along +Z, so this point is 3 units to its right and
    // 0 in front. The projection would divide by 0; the call reports failure and returns the zero
    // vector instead.
    const Vector3f beside = camera.WorldToScreenPoint(Vector3f(4, 2, -10), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(beside, Vector3f(0, 0, 0));

    // The viewport centre at depth 10 is 10 units in front.
    const Vector3f ahead = camera.ViewportToWorldPoint(Vector3f(0.5f, 0.5f, 10));
    EXPECT_NEAR(ahead.x, 1, 1e-3f);
    EXPECT_NEAR(ahead.y, 2, 1e-3f);
    EXPECT_NEAR(ahead.z, 0, 1e-3f);
    // The far plane spans 2 far tan(30 degrees) aspect across; a camera-space point keeps its depth.
    EXPECT_NEAR(camera.CalculateFarPlaneWorldSpaceLength(), 2000.0f * 0.57735027f * 800.0f / 600.0f, 0.05f);
    // The right edge of the viewport at depth 10 lies 10 * 0.577 * 4 / 3, about 7.7 units, to the
    // right, and the middle height gives y = 0.
    const Vector3f cameraPoint = camera.ViewportToCameraPoint(Vector3f(1, 0.5f, 10));
    EXPECT_GT(cameraPoint.x, 0.0f);
    EXPECT_NEAR(cameraPoint.y, 0.0f, 1e-4f);
    EXPECT_EQ(cameraPoint.z, 10.0f);
    // The pixel is the centre of the 800 x 600 window, so the ray runs straight along +Z. It
    // starts on the near plane, at z = -10 + 0.3 = -9.7.
    const Ray ray = camera.ScreenPointToRay(Vector2f(400, 300));
    EXPECT_NEAR(ray.direction.z, 1, 1e-4f);
    EXPECT_NEAR(ray.origin.z, -9.7f, 1e-3f);
}

TEST_F(CameraMatrixTest, ViewportRectangleIsClampedToTheTarget)
{
    Camera& camera = *m_Camera;
    // The rectangle would reach 0.5 + 0.75 = 1.25, past the right edge, so its width is cut to
    // 0.5: 400 of the 800 pixels.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0, 0.75f, 1));
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(400, 0, 400, 600));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 400.0f / 600.0f);
    GetRenderManager().SetWindowRect(Rectf(10, 20, 200, 100));
    // With false the window's origin is included, x = 10 + 0.5 * 200 = 110 and y = 20; with true,
    // on the next line, the rectangle is relative to the window and starts at (100, 0).
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(110, 20, 100, 100));
    EXPECT_EQ(camera.GetCameraRect(true), Rectf(100, 0, 100, 100));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f) << "a window change resets the automatic aspect";
    camera.SetAspect(2.0f);
    // The automatic aspect would be 150 / 100 = 1.5 in this window, so a result of 2 can only be
    // the explicit one.
    GetRenderManager().SetWindowRect(Rectf(0, 0, 300, 100));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f) << "an explicit aspect stays";
}

TEST_F(CameraMatrixTest, MovingTheTransformDirtiesOnlyWorldToCameraAndWorldToClip)
{
    Camera& camera = *m_Camera;
    // Reading the combined matrix brings the two it is built from up to date as well, which gives
    // the clean start asserted next.
    const Matrix4x4f before = camera.GetWorldToClipMatrix();
    ASSERT_FALSE(camera.IsWorldToCameraMatrixDirty() || camera.IsProjectionMatrixDirty() || camera.IsWorldToClipMatrixDirty());
    camera.GetGameObject().GetComponentTransform().SetPosition(Vector3f(3, 2, -10));
    EXPECT_TRUE(camera.IsWorldToCameraMatrixDirty());
    EXPECT_TRUE(camera.IsWorldToClipMatrixDirty());
    EXPECT_FALSE(camera.IsProjectionMatrixDirty());
    // This read recomputes the dirty matrices, which the last check of the test relies on: world
    // to camera must be clean again before the projection changes.
    EXPECT_NE(camera.GetWorldToClipMatrix().Get(0, 3), before.Get(0, 3));
    EXPECT_NEAR(camera.GetWorldToCameraMatrix().Get(2, 3), -10.0f, 1e-5f) << "camera space looks down -Z";

    // The camera is in perspective mode, where this size does not shape the projection, yet
    // setting it still marks the projection and the combined matrix dirty.
    camera.SetOrthographicSize(3);
    EXPECT_TRUE(camera.IsProjectionMatrixDirty());
    EXPECT_TRUE(camera.IsWorldToClipMatrixDirty());
    EXPECT_FALSE(camera.IsWorldToCameraMatrixDirty());
}

TEST_F(CameraTest, TargetBuffersKeepFourColourSurfacesAndRefuseMore)
{
    Camera& camera = NewCamera("Main");
    // The camera reads the first one's size.
    RenderSurfaceBase records[6];
    RenderSurfaceHandle surfaces[5];
    for (int i = 0; i < 5; ++i)
    {
        records[i].width = 64;
        records[i].height = 32;
        records[i].colorSurface = true;
        surfaces[i] = RenderSurfaceHandle(&records[i]);
    }
    const RenderSurfaceHandle depth(&records[5]);

    EXPECT_TRUE(camera.SetTargetTextureBuffers(nullptr, 4, surfaces, depth, nullptr));
    EXPECT_EQ(camera.GetTargetColorBufferCount(), 4);
    EXPECT_EQ(camera.GetTargetColorBuffer(3), surfaces[3]);

    LogCapture log;
    // Passes an empty depth handle on purpose: finding the old depth surface afterwards shows that
    // the count is checked before anything is stored.
    EXPECT_FALSE(camera.SetTargetTextureBuffers(nullptr, 5, surfaces, RenderSurfaceHandle(), nullptr));
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "Camera target: 5 colour surfaces asked for, at most 4 are kept.");
    EXPECT_EQ(log.Entries()[0].objectInstanceID, camera.GetInstanceID());
    EXPECT_EQ(camera.GetTargetColorBufferCount(), 4) << "the refused call changes nothing";
    EXPECT_EQ(camera.GetTargetDepthBuffer(), depth);

    // Going from four surfaces down to one would leave a stale handle in entry 1 if the rest were
    // not cleared.
    EXPECT_TRUE(camera.SetTargetTextureBuffers(nullptr, 1, surfaces, depth, nullptr));
    EXPECT_EQ(camera.GetTargetColorBuffer(1), RenderSurfaceHandle()) << "the unused entries are cleared";
}

TEST_F(CameraTest, CameraTargetingAMissingDisplayDisablesItselfWhenEnabled)
{
    // Created disabled so that the target display is already set when the camera first tries to
    // join the render manager.
    Camera& camera = NewCamera("Second", 0, false);
    camera.SetTargetDisplay(1);
    camera.SetEnabled(true);
    EXPECT_FALSE(camera.GetEnabled());
    EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());

    // Replaces the display callbacks with ones that report two displays of 1024 x 768, so display
    // 1 now exists and the same camera can be enabled. The replacement is process-wide, hence the
    // reset to a default CameraDisplays on the last line.
    CameraDisplays two;
    two.count = [] { return 2u; };
    two.size = [](unsigned, int& w, int& h) { w = 1024; h = 768; return true; };
    SetCameraDisplays(two);
    camera.SetEnabled(true);
    EXPECT_TRUE(camera.GetEnabled());
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(0, 0, 1024, 768)) << "a secondary display's camera covers that display";

    // Activating its target points the device at that display; a main-display camera never does.
    Camera& main = NewCamera("Main");
    // Drops the calls recorded so far, leaving just those of the two setups below.
    Device().ClearCalls();
    main.StandaloneSetup();
    camera.StandaloneSetup();
    std::vector<std::string> targets;
    // rfind with position 0 can match only at the start, so it works as a prefix test on the
    // recorded call text.
    for (const std::string& call : Device().Calls())
        if (call.rfind("SetDisplayTarget", 0) == 0)
            targets.push_back(call);
    EXPECT_THAT(targets, ::testing::ElementsAre("SetDisplayTarget 1"));
    SetCameraDisplays(CameraDisplays());
}
} // namespace

// The six-sided sky's vertices: each face's four corners, and the same texture coordinates
// (0, 1), (1, 1), (1, 0), (0, 0) on every face, so each face's image stands upright.
TEST(SkyboxVertices, EachFaceHasItsCornersAndTheUprightCoordinates)
{
    // The faces come in the order +Z, -Z, +X, -X, +Y, -Y; in each row one coordinate stays fixed
    // at 1 or -1 for all four corners.
    const float corners[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},     {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},     {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},     {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int face = 0; face < 6; ++face)
        for (int k = 0; k < 4; ++k)
        {
            // The table is flat, four vertices for each face, and each vertex is x, y, z, u, v.
            // Face 2, corner 1 is entry 9, expected to hold (1, 1, -1) with coordinates (1, 1).
            const float* vertex = kSkyboxVB[face * 4 + k];
            EXPECT_EQ(std::vector<float>(vertex, vertex + 5),
                      (std::vector<float>{corners[face][k][0], corners[face][k][1], corners[face][k][2], uv[k][0], uv[k][1]}))
                << "face " << face << " vertex " << k;
        }
}
