// The polygon in a transform's plane, through an orthographic camera (size 5, at z -10 looking along
// +z, a 200 × 200 window): screen-point containment, projections, world vertices, the perimeter cast
// between frames, and its gizmos in order.

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/VX/Geometry/vxPolygon2DWithTransform.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/SettingsSeams.h"

namespace
{
using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using vx::vxPolygon2DWithTransform;
using ScriptCamera = QuarnEngine::Camera;
using ScriptTransform = QuarnEngine::Transform;
using namespace Oxbind::Literals;

// To four decimals: rotations leave float noise.
std::string Rounded(Vector3 v)
{
    // Adding 0.0F turns an exact -0 into +0, so it prints without a sign. A tiny negative such as
    // -0.00001 still prints as -0.0000, and the return line rewrites the text only when all three
    // components came out that way.
    char text[96];
    std::snprintf(text, sizeof(text), "(%.4f, %.4f, %.4f)", v.x + 0.0F, v.y + 0.0F, v.z + 0.0F);
    return std::string(text) == "(-0.0000, -0.0000, -0.0000)" ? "(0.0000, 0.0000, 0.0000)" : text;
}

// Each call makes a new object named "Plane", so tests keep the returned transform and don't look
// it up by name. The scale defaults to one, which leaves lengths on the plane equal to world
// lengths.
Ref<ScriptTransform> PlacedTransform(Vector3 position, Vector3 scale = Vector3(1.0F, 1.0F, 1.0F))
{
    Ref<ScriptTransform> transform = Oxbind::New<QuarnEngine::GameObject>("Plane"_s)->get_transform();
    transform->set_position(position);
    transform->set_localScale(scale);
    return transform;
}

// The square primitive runs from -0.5 to 0.5 on both local axes, so the transform's scale is the
// side length in world units.
Ref<vxPolygon2DWithTransform> SquareOn(Ref<ScriptTransform> transform)
{
    Ref<vxPolygon2DWithTransform> polygon = Oxbind::New<vxPolygon2DWithTransform>(vx::EPolygonPrimitive::Square);
    polygon->polygonXYPlaneTransform = transform;
    return polygon;
}

// Shares one scene with a single camera object. Tests that convert between world and screen begin
// with StartCamera; the others only run a frame.
class TransformedPolygonScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        GizmoRecording::Register();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        // Size 5 is half the visible height, so 200 pixels cover 10 world units, 20 pixels to the
        // unit. The point (10.9, 0.9) seen by a camera centred on x 10 therefore lands at about
        // (118, 118).
        return {{"Camera", "", true, {}, {}, [](Quarn::GameObject& gameObject) {
                     ::Camera& camera = AddComponentOfClass<::Camera>(gameObject, ClassID_Camera);
                     camera.SetOrthographic(true);
                     camera.SetOrthographicSize(5.0F);
                     gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.0F, 0.0F, -10.0F));
                 }}};
    }
    // Must run before any screen conversion, because the projection depends on the window set
    // here. The frame comes first, then the screen and window sizes, and the script camera is
    // looked up last.
    Ref<ScriptCamera> StartCamera()
    {
        RunFrames(1);
        GetRecordingScreenManager()->SetScreen(200, 200, true);
        GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 200.0F, 200.0F));
        return QuarnEngine::GameObject::Find("Camera"_s)->GetComponent<ScriptCamera>();
    }
    // Drops the depth, since the containment tests take a 2D screen point and find the plane again
    // by casting through the camera.
    static Vector2 ScreenOf(Ref<ScriptCamera> camera, Vector3 world)
    {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        return Vector2(screen.x, screen.y);
    }
};

TEST_F(TransformedPolygonScene, ScreenPointsAreTestedOnThePlaneFromEitherSide)
{
    Ref<ScriptCamera> camera = StartCamera();
    // Scale 2 at x 10 makes the square span x 9 to 11 and y -1 to 1. That puts (10.9, 0.9) just
    // inside a corner and (11.1, 0) just outside an edge.
    Ref<vxPolygon2DWithTransform> scaled = SquareOn(PlacedTransform(Vector3(10.0F, 0.0F, 0.0F), Vector3(2.0F, 2.0F, 1.0F)));
    // The camera moved to see x 10 in the middle.
    camera->get_transform()->set_position(Vector3(10.0F, 0.0F, -10.0F));
    EXPECT_TRUE(scaled->ContainsAsConvex(ScreenOf(camera, Vector3(10.0F, 0.0F, 0.0F)), camera));
    EXPECT_TRUE(scaled->ContainsAsConvex(ScreenOf(camera, Vector3(10.9F, 0.9F, 0.0F)), camera));
    EXPECT_FALSE(scaled->ContainsAsConvex(ScreenOf(camera, Vector3(11.1F, 0.0F, 0.0F)), camera));
    // No camera: no hit.
    EXPECT_FALSE(scaled->ContainsAsConvex(Vector2(100.0F, 100.0F), Ref<ScriptCamera>()));

    // Without a transform: the world plane z 0 around the origin, seen from behind.
    Ref<vxPolygon2DWithTransform> free = Oxbind::New<vxPolygon2DWithTransform>(vx::EPolygonPrimitive::Square);
    // From z 10 the camera has to turn 180 degrees about y to face the plane. Screen x is then
    // mirrored against world x, which does no harm because ScreenOf and the test go through the
    // same camera.
    camera->get_transform()->set_position(Vector3(0.0F, 0.0F, 10.0F));
    camera->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0F, 180.0F, 0.0F));
    EXPECT_TRUE(free->ContainsAsConvex(ScreenOf(camera, Vector3(0.4F, 0.4F, 0.0F)), camera));
    EXPECT_FALSE(free->ContainsAsConvex(ScreenOf(camera, Vector3(0.6F, 0.0F, 0.0F)), camera));

    // A ray along the plane: no hit, distance 0.
    float distance = 1.0F;
    // The distance starts at 1 so that the 0 checked below proves the call wrote it even though it
    // returned false.
    EXPECT_FALSE(free->RaycastPolygonPlane(QuarnEngine::Ray(Vector3(0.0F, 0.0F, 0.0F), Vector3(1.0F, 0.0F, 0.0F)), distance));
    EXPECT_EQ(distance, 0.0F);
}

TEST_F(TransformedPolygonScene, VerticesAndProjectionsFollowTheTransform)
{
    Ref<ScriptCamera> camera = StartCamera();
    Ref<ScriptTransform> turned = PlacedTransform(Vector3(1.0F, 2.0F, 3.0F));
    // A quarter turn about z maps local (x, y) to (-y, x). The first corner (-0.5, -0.5) becomes
    // (0.5, -0.5), and adding the position (1, 2, 3) gives (1.5, 1.5, 3).
    turned->set_rotation(QuarnEngine::Quaternion::Euler(0.0F, 0.0F, 90.0F));
    std::vector<std::string> vertices;
    for (const Vector3& vertex : *SquareOn(turned)->GetVertices())
        vertices.push_back(Rounded(vertex));
    EXPECT_THAT(vertices, ElementsAre("(1.5000, 1.5000, 3.0000)", "(0.5000, 1.5000, 3.0000)", "(0.5000, 2.5000, 3.0000)", "(1.5000, 2.5000, 3.0000)"));

    // A world vertex: its (x, y) without a transform, the inverse-transformed (x, y) with one.
    Ref<vxPolygon2DWithTransform> built = Oxbind::New<vxPolygon2DWithTransform>();
    built->AddVertex(Vector3(4.0F, 5.0F, 6.0F));
    // Setting the transform leaves the stored vertex (4, 5) as it is; only later world vertices
    // are converted. The next one becomes ((5 - 1) / 2, (3 - 1) / 2) = (2, 1), so the bounds run
    // from (2, 1) to (4, 5).
    built->polygonXYPlaneTransform = PlacedTransform(Vector3(1.0F, 1.0F, 1.0F), Vector3(2.0F, 2.0F, 2.0F));
    built->AddVertex(Vector3(5.0F, 3.0F, 9.0F));
    EXPECT_EQ(Rounded(built->ComputeLocalMin()), Rounded(Vector3(2.0F, 1.0F, 0.0F)));
    EXPECT_EQ(Rounded(built->ComputeLocalMax()), Rounded(Vector3(4.0F, 5.0F, 0.0F)));

    // Behind the camera the view ray misses the plane: the world origin's local coordinates.
    Ref<vxPolygon2DWithTransform> behind = SquareOn(PlacedTransform(Vector3(3.0F, 4.0F, -20.0F)));
    const Vector2 projected = behind->ProjectIntoLocalSpace(Vector3(1.0F, 1.0F, 0.0F), camera);
    EXPECT_EQ(Rounded(Vector3(projected.x, projected.y, 0.0F)), Rounded(Vector3(-3.0F, -4.0F, 0.0F)));

    // An empty list: every point contained, none contained.
    auto none = Oxbind::New<vxPolygon2DWithTransform::WorldList>();
    // A null camera made a single point miss in the test above, yet here the answer is true: with
    // no points there is nothing to fail.
    EXPECT_TRUE(behind->ContainsAsConvex(none, Ref<ScriptCamera>()));
    EXPECT_FALSE(behind->ContainsAtLeastAPointAsConvex(none, Ref<ScriptCamera>()));
}

TEST_F(TransformedPolygonScene, ThePerimeterCastNeedsBothTransforms)
{
    RunFrames(1);
    Ref<vxPolygon2DWithTransform> scaled = SquareOn(PlacedTransform(Vector3(10.0F, 0.0F, 0.0F), Vector3(2.0F, 2.0F, 1.0F)));
    Ref<ScriptTransform> referential = PlacedTransform(Vector3(10.0F, 0.0F, 0.0F));
    // The ray is given in the referential's space, as is the hit. The square covers world x 9 to
    // 11, which is -1 to 1 seen from the referential at x 10, so a ray from its centre leaves at x
    // 1 and not at world x 11.
    const QuarnEngine::Ray outwards(Vector3::get_zero(), Vector3(1.0F, 0.0F, 0.0F));
    Vector3 hit;
    ASSERT_TRUE(scaled->RaycastPerimeter(outwards, referential, hit));
    EXPECT_EQ(Rounded(hit), Rounded(Vector3(1.0F, 0.0F, 0.0F)));
    // Filled with sevens so the zero checked afterwards shows that a failed cast resets the hit
    // instead of leaving it alone.
    hit = Vector3(7.0F, 7.0F, 7.0F);
    EXPECT_FALSE(scaled->RaycastPerimeter(outwards, nullptr, hit));
    EXPECT_EQ(Rounded(hit), Rounded(Vector3::get_zero()));
    scaled->polygonXYPlaneTransform = nullptr;
    EXPECT_FALSE(scaled->RaycastPerimeter(outwards, referential, hit));
}

TEST_F(TransformedPolygonScene, GizmosDrawAxesOutlineThenVerticesAndRestoreTheColour)
{
    RunFrames(1);
    Ref<vxPolygon2DWithTransform> polygon = Oxbind::New<vxPolygon2DWithTransform>();
    polygon->polygonXYPlaneTransform = PlacedTransform(Vector3(0.0F, 0.0F, 1.0F));
    polygon->AddLocalVertex(Vector2(0.0F, 0.0F));
    polygon->AddLocalVertex(Vector2(0.0F, 1.0F));
    // The recording is shared, so it is emptied right before the call under test to compare only
    // that call's output.
    GizmoRecording::Calls().clear();
    polygon->DisplayGizmos(true, true, true, Color(1.0F, 1.0F, 0.0F, 1.0F), Color(0.0F, 1.0F, 1.0F, 1.0F), 0.25F);
    // The list is matched in order. Each of the three parts ends by setting white again, so one
    // part's colour doesn't leak into the next. Two vertices give two lines because the outline
    // closes back to its start, and every point has z 1 from the transform.
    EXPECT_THAT(GizmoRecording::Calls(),
                ElementsAre("color (1, 0, 0, 1)", "line (0, 0, 1) (1, 0, 1)", "color (0, 1, 0, 1)", "line (0, 0, 1) (0, 1, 1)", "color (0, 0, 1, 1)",
                            "line (0, 0, 1) (0, 0, 2)", "color (1, 1, 1, 1)", "color (1, 1, 0, 1)", "line (0, 0, 1) (0, 1, 1)", "line (0, 1, 1) (0, 0, 1)",
                            "color (1, 1, 1, 1)", "color (0, 1, 1, 1)", "sphere (0, 0, 1) 0.25", "sphere (0, 1, 1) 0.25", "color (1, 1, 1, 1)"));

    // A new shape: a square without a transform, drawn red.
    Ref<vx::vxPolygonShape> shape = Oxbind::New<QuarnEngine::GameObject>("Shape"_s)->AddComponent<vx::vxPolygonShape>();
    EXPECT_EQ(shape->polygon->get_VertexCount(), 4);
    EXPECT_TRUE(shape->polygon->polygonXYPlaneTransform == nullptr);
    EXPECT_EQ(GizmoRecording::Text(shape->gizmoColor), "color (1, 0, 0, 1)");
}
} // namespace
