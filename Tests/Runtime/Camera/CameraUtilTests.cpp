/*
 * Checks the camera helpers that turn rectangles into viewports and matrices, move points between
 * world and screen, and hand clip planes, matrices and object scale to a graphics device. Pure
 * calculations are called directly and compared with numbers worked out by hand. Where a helper
 * depends on device state, the test first sets up a recording device, then calls the helper and
 * reads back the result. DeviceLike adds the traits on which the viewport flip and the half-pixel
 * shift depend. The last test also installs its device globally and has to take it out again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Support/RecordingGfxDevice.h"

using ::testing::ElementsAre;

namespace
{
// A recording device that answers as another kind of device would.
class DeviceLike : public RecordingGfxDevice
{
public:
    DeviceLike(GfxDeviceRenderer renderer, bool glWindowCoordinates, int targetHeight) : m_TargetHeight(targetHeight)
    {
        SetRenderer(renderer);
        // Written after SetRenderer so that the requested value stands, which allows pairs such as
        // a Metal renderer with GL window coordinates.
        m_UsesOpenGLTextureCoords = glWindowCoordinates;
    }
    int GetCurrentTargetHeight() const override { return m_TargetHeight; }
    void SetUsesHalfTexelOffset(bool uses) { m_UsesHalfTexelOffset = uses; }

private:
    int m_TargetHeight;
};

// Copies the four ints (x, y, width, height) into a vector, because matchers and == then compare
// the elements, where a bare array would compare as a pointer.
std::vector<int> Viewport(const Rectf& rect)
{
    int v[4];
    RectfToViewport(rect, v);
    return std::vector<int>(v, v + 4);
}

TEST(CameraUtil, RectfToViewportRoundsEdgesNotSizes)
{
    // The right edge 10.4 + 100.2 = 110.6 rounds to 111 and the left to 10, so the width is 101
    // although 100.2 alone would round to 100. Likewise 71.1 becomes 71, and 71 - 21 = 50.
    // Rounding edges lets neighbours that share an edge meet without a gap or overlap.
    EXPECT_THAT(Viewport(Rectf(10.4f, 20.6f, 100.2f, 50.5f)), ElementsAre(10, 21, 101, 50));
    EXPECT_THAT(Viewport(Rectf(-0.6f, 0, 10, 10)), ElementsAre(-1, 0, 10, 10));
    EXPECT_THAT(Viewport(Rectf(0, 0, 800, 600)), ElementsAre(0, 0, 800, 600));
}

// A camera rectangle that is not a number or infinite gives a viewport an int holds: NaN edges
// count as 0, infinite ones as +-2^24.
TEST(CameraUtil, RectfToViewportHoldsNaNAndInfinityToDefinedEdges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // This is 2^24, up to which a float represents each integer exactly. Even edges at opposite
    // limits differ by only 2^25, which fits an int.
    const int limit = 16777216;
    struct Case
    {
        Rectf rect;
        std::vector<int> viewport;
    };
    const Case cases[] = {
        {Rectf(nan, 0, 10, 10), {0, 0, 0, 10}},
        {Rectf(inf, 0, 10, 10), {limit, 0, 0, 10}},
        {Rectf(-inf, 0, 10, 10), {-limit, 0, limit, 10}},
        {Rectf(0, nan, 10, 10), {0, 0, 10, 0}},
        {Rectf(0, inf, 10, 10), {0, limit, 10, 0}},
        {Rectf(0, -inf, 10, 10), {0, -limit, 10, limit}},
        {Rectf(0, 0, nan, 10), {0, 0, 0, 10}},
        {Rectf(0, 0, inf, 10), {0, 0, limit, 10}},
        {Rectf(0, 0, -inf, 10), {0, 0, 0, 10}},
        {Rectf(0, 0, 10, nan), {0, 0, 10, 0}},
        {Rectf(0, 0, 10, inf), {0, 0, 10, limit}},
        {Rectf(0, 0, 10, -inf), {0, 0, 10, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Viewport(c.rect), c.viewport) << c.rect.x << " " << c.rect.y << " " << c.rect.width << " " << c.rect.height;
}

TEST(CameraUtil, ViewportsFlipOnlyWithoutGLWindowCoordinatesOnTheBackBuffer)
{
    const struct
    {
        const char* what;
        GfxDeviceRenderer renderer;
        bool glWindow;
        bool invert;
        bool renderTexture;
        std::vector<int> out;
    } cases[] = {
        {"OpenGL ES", kGfxRendererOpenGLES20, true, false, false, {0, 0, 100, 50}},
        {"Metal-like renderer with GL coordinates, inverted", kGfxRendererMetal, true, true, false, {0, 550, 100, 50}},
        {"Metal, back buffer", kGfxRendererMetal, false, false, false, {0, 550, 100, 50}},
        {"Metal, render texture", kGfxRendererMetal, false, false, true, {0, 0, 100, 50}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceLike device(c.renderer, c.glWindow, 600);
        device.SetInvertProjectionMatrix(c.invert);
        // The device's address only serves as a non-null pointer to mark a render texture as
        // active. There is no texture behind it, so nothing on this path may dereference it.
        if (c.renderTexture)
            device.SetActiveRenderTexture(reinterpret_cast<RenderTexture*>(&device));
        int v[4] = {0, 0, 100, 50};
        // The flip measures y from the other side of the target: 600 - (0 + 50) = 550. It works in
        // place, so v is built anew for each case.
        FlipScreenRectIfNeeded(device, v);
        EXPECT_EQ(std::vector<int>(v, v + 4), c.out);
    }
    // A rectangle reaching past the top edge keeps its part inside.
    DeviceLike metal(kGfxRendererMetal, false, 600);
    // The top edge is 580 + 50 = 630, so the flipped y would be 600 - 630 = -30. Cutting off those
    // 30 rows leaves y = 0 and height 20.
    int v[4] = {0, 580, 100, 50};
    FlipScreenRectIfNeeded(metal, v);
    EXPECT_THAT(std::vector<int>(v, v + 4), ElementsAre(0, 0, 100, 20));
}

TEST(CameraUtil, PixelMatrixMapsTheRectangleOntoClipSpace)
{
    Matrix4x4f m;
    CalcPixelMatrix(Rectf(10, 20, 100, 50), m);
    const Vector3f lowerLeft = m.MultiplyPoint3(Vector3f(10, 20, 0));
    const Vector3f upperRight = m.MultiplyPoint3(Vector3f(110, 70, 0));
    EXPECT_FLOAT_EQ(lowerLeft.x, -1);
    EXPECT_FLOAT_EQ(lowerLeft.y, -1);
    EXPECT_FLOAT_EQ(upperRight.x, 1);
    EXPECT_FLOAT_EQ(upperRight.y, 1);
    // Depth follows an orthographic range from -1 to 100: the scale is -2 / (100 + 1) and the
    // offset is -(100 - 1) / (100 + 1).
    EXPECT_FLOAT_EQ(m.Get(2, 2), -2.0f / 101.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), -99.0f / 101.0f);
    // With 1 here and 0 beside it, depth does not leak into w, so the mapping stays free of
    // perspective.
    EXPECT_EQ(m.Get(3, 3), 1.0f);
    EXPECT_EQ(m.Get(3, 2), 0.0f);
}

// The full-screen orthographic matrix maps the unit square onto clip space, shifted by half a pixel
// only on devices that sample at texel corners, up on the back buffer and down in a render texture.
TEST(CameraUtil, FullScreenOrthoMatrixShiftsByHalfAPixelOnlyWhereTheDeviceNeedsIt)
{
    const struct
    {
        const char* what;
        bool halfTexel;
        bool ignoreOffset;
        bool renderTexture;
        float dx, dy;
    } cases[] = {
        {"no offset on this device", false, false, false, 0.0f, 0.0f},
        {"half a pixel, back buffer", true, false, false, 0.5f / 200.0f, -0.5f / 100.0f},
        {"half a pixel, render texture", true, false, true, 0.5f / 200.0f, 0.5f / 100.0f},
        {"offset ignored", true, true, false, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        DeviceLike device(kGfxRendererOpenGLES20, true, 100);
        device.SetUsesHalfTexelOffset(c.halfTexel);
        if (c.renderTexture)
            device.SetActiveRenderTexture(reinterpret_cast<RenderTexture*>(&device));
        // Has to precede the matrix call, since the shift is half a pixel of this viewport: 0.5 /
        // 200 = 0.0025 across and 0.5 / 100 = 0.005 up or down.
        device.SetViewport(0, 0, 200, 100);
        // A view matrix other than the identity is set beforehand, so the identity check at the
        // end proves that the call resets it.
        Matrix4x4f translate;
        translate.SetTranslate(Vector3f(1, 2, 3));
        device.SetViewMatrix(translate.GetPtr());
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, c.ignoreOffset, device);
        const Matrix4x4f projection(device.GetProjectionMatrix());
        // dx and dy name the point that lands on the corner, which is opposite to the shift of the
        // picture. On the back buffer y = -0.005 maps to -1, so y = 0 maps to -0.99, which is
        // higher up.
        const Vector3f lowerLeft = projection.MultiplyPoint3(Vector3f(c.dx, c.dy, 0));
        const Vector3f upperRight = projection.MultiplyPoint3(Vector3f(c.dx + 1.0f, c.dy + 1.0f, 0));
        EXPECT_NEAR(lowerLeft.x, -1.0f, 1e-5f);
        EXPECT_NEAR(lowerLeft.y, -1.0f, 1e-5f);
        EXPECT_NEAR(upperRight.x, 1.0f, 1e-5f);
        EXPECT_NEAR(upperRight.y, 1.0f, 1e-5f);
        EXPECT_TRUE(Matrix4x4f(device.GetViewMatrix()).IsIdentity());
    }
}

TEST(CameraUtil, ProjectionPlanesAndTheClipPlaneValues)
{
    Matrix4x4f projection;
    // Half of 90 degrees has a tangent of 1, so with aspect 1 the side planes spread one unit per
    // unit of depth. That puts (-5, 0, -5) exactly on the left plane.
    projection.SetPerspective(90, 1, 2, 100);
    Plane planes[6];
    ExtractProjectionPlanes(projection, planes);
    // Near: facing down -Z through z = -2; far: facing +Z through z = -100; left: x = z.
    EXPECT_NEAR(planes[4].normal.z, -1, 1e-6f);
    EXPECT_NEAR(planes[4].GetDistanceToPoint(Vector3f(0, 0, -2)), 0, 1e-4f);
    EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3f(0, 0, -100)), 0, 1e-2f);
    EXPECT_NEAR(planes[0].GetDistanceToPoint(Vector3f(-5, 0, -5)), 0, 1e-5f);
    for (const Plane& plane : planes)
        EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0, 0, -10)), 0) << "a point inside is on every plane's positive side";

    RecordingGfxDevice device;
    device.SetProjectionMatrix(projection);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -3));
    device.SetViewMatrix(view.GetPtr());
    // Takes no matrices of its own but works from the device's projection and view, so both must
    // be set before this call.
    SetClippingPlaneShaderProps(device);
    EXPECT_STREQ(GetBuiltinVectorParamName(kShaderVecCameraWorldClipPlanes0), "quarn_CameraWorldClipPlanes0");
    // The plane vectors follow one another from the first parameter in the order of the planes
    // array, so + 4 picks the near plane, as planes[4] does above.
    const Vector4f nearPlane = device.GetBuiltinParamValues().GetVectorParam(kShaderVecCameraWorldClipPlanes0 + 4);
    // In world space the near plane lies at z = 1 (2 in front of a viewer at z = 3).
    EXPECT_NEAR(nearPlane.z * 1 + nearPlane.w, 0, 1e-4f);
}

TEST(CameraUtil, ProjectAndUnprojectThroughAViewport)
{
    Matrix4x4f projection, worldToClip, clipToWorld;
    projection.SetPerspective(60, 2, 0.5f, 50);
    const Matrix4x4f cameraToWorld; // at the origin looking down -Z
    // For a camera at the origin the view transform is the identity, so the projection alone leads
    // from world to clip space.
    worldToClip = projection;
    InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
    const int viewport[4] = {100, 50, 400, 200};
    Vector3f screen;
    // A point on the view axis lands in the middle of the viewport, at 100 + 400 / 2 = 300 and 50
    // + 200 / 2 = 150. The z result is the distance in front of the camera, not a clip-space
    // depth.
    ASSERT_TRUE(CameraProject(Vector3f(0, 0, -10), cameraToWorld, worldToClip, viewport, screen));
    EXPECT_FLOAT_EQ(screen.x, 300);
    EXPECT_FLOAT_EQ(screen.y, 150);
    EXPECT_FLOAT_EQ(screen.z, 10);
    Vector3f world;
    ASSERT_TRUE(CameraUnProject(Vector3f(300, 150, 10), cameraToWorld, clipToWorld, viewport, world));
    EXPECT_NEAR(world.z, -10, 1e-4f);

    // Orthographic: the same ray at the asked depth.
    Matrix4x4f ortho, orthoInverse;
    ortho.SetOrtho(-4, 4, -2, 2, 0.5f, 50);
    InvertMatrix4x4_Full(ortho.GetPtr(), orthoInverse.GetPtr());
    // (500, 250) is the upper right corner of the viewport, 100 + 400 and 50 + 200, so it maps to
    // the ortho limits x = 4 and y = 2. Depth 7 becomes z = -7 because the camera looks down -Z.
    ASSERT_TRUE(CameraUnProject(Vector3f(500, 250, 7), cameraToWorld, orthoInverse, viewport, world));
    EXPECT_NEAR(world.x, 4, 1e-4f);
    EXPECT_NEAR(world.y, 2, 1e-4f);
    EXPECT_NEAR(world.z, -7, 1e-4f);

    // An all-zero matrix cannot yield a point. The call must report failure and also overwrite the
    // result, as world still holds the previous answer.
    Matrix4x4f degenerate;
    for (float& e : degenerate.m_Data)
        e = 0;
    EXPECT_FALSE(CameraUnProject(Vector3f(1, 1, 1), cameraToWorld, degenerate, viewport, world));
    EXPECT_EQ(world, Vector3f(0, 0, 0));
}

TEST(CameraUtil, MatrixSaversRestoreAndObjectScaleCarriesTheFade)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Matrix4x4f a, b;
    a.SetTranslate(Vector3f(1, 2, 3));
    b.SetScale(Vector3f(2, 2, 2));
    device.SetViewMatrix(a.GetPtr());
    device.SetWorldMatrix(a.GetPtr());
    device.SetProjectionMatrix(a);
    {
        // Captures the three matrices on construction and puts them back when the block ends, so
        // the changes below must stay inside its scope.
        DeviceMVPMatricesState saved(device);
        device.SetViewMatrix(b.GetPtr());
        device.SetWorldMatrix(b.GetPtr());
        LoadPixelMatrix(Rectf(0, 0, 32, 32), device, true, false);
        EXPECT_TRUE(Matrix4x4f(device.GetViewMatrix()).IsIdentity());
    }
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetViewMatrix()), a));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetWorldMatrix()), a));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetProjectionMatrix()), a));

    const int fade = keywords::Create("ENABLE_LOD_FADE");
    SetObjectScale(device, 0.5f, 0.25f);
    const Vector4f& scale = device.GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
    EXPECT_EQ(scale.z, 0.5f);
    EXPECT_EQ(scale.w, 0.25f);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(fade));
    // 0.999 is close enough to 1 to count as no fade. This call comes second because the keyword
    // must be on first to show that it is switched off.
    SetObjectScale(device, 0.999f, 1);
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(fade));
    // The global pointer must not outlive the local device. The checks above use EXPECT, which
    // carries on after a failure, whereas a failing ASSERT would return before this line.
    SetGfxDevice(nullptr);
}
} // namespace
