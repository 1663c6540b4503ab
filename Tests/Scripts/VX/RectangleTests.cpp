// The framework's rectangle, alone and through an orthographic camera on a 200 × 200 screen (size 5,
// at z -10 looking along +z, 20 pixels per world unit), its gizmo loop, and the segment utilities.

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
#include "Scripts/VX/Geometry/vxRectangle.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/SettingsSeams.h"

namespace
{
using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using vx::vxRectangle;
using vx::vxSegment1DUtility;
using vx::vxSegment3DUtility;
using ScriptCamera = QuarnEngine::Camera;
using ScriptTransform = QuarnEngine::Transform;
using namespace Oxbind::Literals;

// Rectangles are compared as text. The height does not fit into the vector, so it follows as whole
// thousandths; adding 0.5 before the cut rounds it, so 0.0999999 and 0.1 both read 100. This
// rounding suits heights of zero or more.
std::string RectText(Rect r)
{
    return GizmoRecording::Text(Vector3(r.get_x(), r.get_y(), r.get_width())) + " h " + std::to_string(int(r.get_height() * 1000.0F + 0.5F));
}
std::string PointText(Vector2 v)
{
    return GizmoRecording::Text(Vector3(v.x, v.y, 0.0F));
}

// Every call makes a new game object, so placing one rectangle does not move another.
Ref<ScriptTransform> TransformAt(Vector3 position)
{
    Ref<ScriptTransform> transform = Oxbind::New<QuarnEngine::GameObject>("Rectangle"_s)->get_transform();
    transform->set_position(position);
    return transform;
}

class RectangleScene : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        // The recorders are registered after the player's calls, so that they stand behind the
        // Gizmos entries, and before the base starts the scene.
        GizmoRecording::Register();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Camera", "", true, {}, {}, [](Quarn::GameObject& gameObject) {
                     ::Camera& camera = AddComponentOfClass<::Camera>(gameObject, ClassID_Camera);
                     camera.SetOrthographic(true);
                     // The size is half the visible height: 5 makes 10 world units, which on 200
                     // pixels gives the 20 pixels per unit that the expected screen rectangles are
                     // built on.
                     camera.SetOrthographicSize(5.0F);
                     gameObject.GetComponentTransform().SetLocalPosition(Vector3f(0.0F, 0.0F, -10.0F));
                 }}};
    }
    // Runs a frame first, so that the scene's camera exists when it is looked up by name. Call it
    // before any projection, since it also sets the screen and window sizes the expected pixels
    // depend on.
    Ref<ScriptCamera> StartCamera()
    {
        RunFrames(1);
        // The screen the scripts read and the window the camera draws into.
        GetRecordingScreenManager()->SetScreen(200, 200, true);
        GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 200.0F, 200.0F));
        return QuarnEngine::GameObject::Find("Camera"_s)->GetComponent<ScriptCamera>();
    }
};

TEST_F(RectangleScene, LocalValuesKeepTheMaximumEdgesOutside)
{
    RunFrames(1);
    Ref<vxRectangle> unit = Oxbind::New<vxRectangle>();
    // The minimum edges belong to the rectangle and the maximum edges do not, so two rectangles
    // side by side never both contain a point on their common edge.
    EXPECT_TRUE(unit->Contains(Vector2(-0.5F, -0.5F)));
    EXPECT_FALSE(unit->Contains(Vector2(0.5F, 0.0F)));
    EXPECT_FALSE(unit->Contains(Vector2(0.0F, 0.5F)));

    // The arguments are centre, then size: centre (2, 1) and size 4 by 2 span x 0 to 4 and y 0 to
    // 2. Local y points up, so the top is at 2, and the extent is half the size.
    Ref<vxRectangle> offset = Oxbind::New<vxRectangle>(2.0F, 1.0F, 4.0F, 2.0F);
    EXPECT_EQ(RectText(offset->GetRect()), RectText(Rect(0.0F, 0.0F, 4.0F, 2.0F)));
    EXPECT_EQ(PointText(offset->get_TopLeft()), PointText(Vector2(0.0F, 2.0F)));
    EXPECT_EQ(PointText(offset->get_BottomRight()), PointText(Vector2(4.0F, 0.0F)));
    EXPECT_EQ(PointText(offset->get_Extent()), PointText(Vector2(2.0F, 1.0F)));

    std::vector<std::string> corners;
    for (const Vector3& corner : *Oxbind::New<vxRectangle>(0.0F, 0.0F, 2.0F, 2.0F)->GetLocalVertices())
        corners.push_back(GizmoRecording::Text(corner));
    // The corners start at the minimum corner and go up first, then round the outline. The gizmo
    // loop below draws its lines in the same order.
    EXPECT_THAT(corners, ElementsAre("(-1, -1, 0)", "(-1, 1, 0)", "(1, 1, 0)", "(1, -1, 0)"));
    // Without a transform the local point is returned as it is, on the plane z = 0.
    EXPECT_EQ(GizmoRecording::Text(vxRectangle::TransformLocal2DPointIntoWorldSpace(nullptr, Vector2(3.0F, 4.0F))), "(3, 4, 0)");

    // Projected along local z: far off the plane still counts.
    Ref<ScriptTransform> transform = TransformAt(Vector3(10.0F, 0.0F, 0.0F));
    // With the transform at x 10 the point is at (0.2, 0.2) locally, inside the half size of 0.5.
    // The next one is at 0.6 and falls outside.
    EXPECT_TRUE(unit->Contains(transform, Vector3(10.2F, 0.2F, 50.0F)));
    EXPECT_FALSE(unit->Contains(transform, Vector3(10.6F, 0.0F, 0.0F)));
}

TEST_F(RectangleScene, ScreenPointsAndScreenAlignedPlacementThroughTheCamera)
{
    Ref<ScriptCamera> camera = StartCamera();
    Ref<vxRectangle> rectangle = Oxbind::New<vxRectangle>(0.0F, 0.0F, 2.0F, 1.0F);
    Ref<ScriptTransform> transform = TransformAt(Vector3::get_zero());
    // Centred on the screen; the GUI rectangle counts y from the top.
    EXPECT_EQ(RectText(rectangle->GetScreenAlignedRectangle(transform, camera)), RectText(Rect(80.0F, 90.0F, 40.0F, 20.0F)));
    EXPECT_TRUE(rectangle->Contains(transform, camera, Vector2(100.0F, 100.0F)));
    // The rectangle covers x 80 to 120 and y 90 to 110 in pixels. (115, 109) is just inside, while
    // x 125 below is past the right edge.
    EXPECT_TRUE(rectangle->Contains(transform, camera, Vector2(115.0F, 109.0F)));
    EXPECT_FALSE(rectangle->Contains(transform, camera, Vector2(125.0F, 100.0F)));
    // Viewport units: 2 of 10 world units across, 1 of 10 up.
    EXPECT_EQ(RectText(rectangle->GetViewportAlignedRectangle(transform, camera)), RectText(Rect(0.4F, 0.45F, 0.2F, 0.1F)));

    // A ray along the plane, or a plane behind the camera: no hit.
    float distance = 1.0F;
    EXPECT_FALSE(rectangle->Raycast(transform, QuarnEngine::Ray(Vector3(0.0F, 0.0F, 0.0F), Vector3(1.0F, 0.0F, 0.0F)), distance));
    // The variable held 1 before the call, so the 0 shows that a miss also writes the distance.
    EXPECT_EQ(distance, 0.0F);
    // The camera stands at z -10 and looks towards +z, so a plane at z -20 cannot be reached by
    // any ray through the screen, not even one through its centre.
    Ref<ScriptTransform> behind = TransformAt(Vector3(0.0F, 0.0F, -20.0F));
    EXPECT_FALSE(rectangle->Contains(behind, camera, Vector2(100.0F, 100.0F)));

    // Without a camera, and no main camera to fall back on: no hit, an empty rectangle, no vertices.
    ASSERT_FALSE(QuarnEngine::Object::op_Implicit(ScriptCamera::get_main()));
    EXPECT_FALSE(rectangle->Contains(behind, nullptr, Vector2(100.0F, 100.0F)));
    EXPECT_EQ(RectText(rectangle->GetScreenAlignedRectangle(behind, nullptr)), RectText(Rect()));
    // The list itself exists and is empty, so a caller can loop over it without a null check.
    EXPECT_EQ(rectangle->GetScreenAlignedVertices(behind, nullptr)->get_Count(), 0);
    EXPECT_EQ(RectText(rectangle->GetViewportAlignedRectangle(behind, nullptr)), RectText(Rect()));
}

TEST_F(RectangleScene, TheGizmoLoopRestoresTheColour)
{
    RunFrames(1);
    // Drops whatever was recorded during the first frame, so that the list holds the calls of this
    // one loop.
    GizmoRecording::Calls().clear();
    Oxbind::New<vxRectangle>(0.0F, 0.0F, 2.0F, 1.0F)->DisplayLinesGizmos(TransformAt(Vector3(0.0F, 0.0F, 1.0F)), QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F));
    // Corners at x ±1 and y ±0.5, moved to z 1 by the transform. The fourth line returns to the
    // first corner and closes the loop, and the last call puts back the white that was set before.
    EXPECT_THAT(GizmoRecording::Calls(), ElementsAre("color (1, 0, 0, 1)", "line (-1, -0.5, 1) (-1, 0.5, 1)", "line (-1, 0.5, 1) (1, 0.5, 1)",
                                                     "line (1, 0.5, 1) (1, -0.5, 1)", "line (1, -0.5, 1) (-1, -0.5, 1)", "color (1, 1, 1, 1)"));
}

TEST_F(RectangleScene, SegmentsTouchContainAndClamp)
{
    RunFrames(1);
    // Segments that share only an end point intersect. With a margin of 0.1 in the next check,
    // that touch is no longer enough.
    EXPECT_TRUE(vxSegment1DUtility::SegmentIntersectsSegment_MinMax(0.0F, 1.0F, 1.0F, 2.0F));
    EXPECT_FALSE(vxSegment1DUtility::SegmentIntersectsSegment_MinMax(0.0F, 1.0F, 1.0F, 2.0F, 0.1F));
    // Here the margin works the other way and loosens the test: the second segment sticks out by
    // 0.05 at each end, which 0.1 forgives and no margin does not.
    EXPECT_TRUE(vxSegment1DUtility::SegmentContainsSegment_MinMax(0.0F, 1.0F, -0.05F, 1.05F, 0.1F));
    EXPECT_FALSE(vxSegment1DUtility::SegmentContainsSegment_MinMax(0.0F, 1.0F, -0.05F, 1.05F));
    // Both ends belong to a segment, unlike the rectangle's maximum edges.
    EXPECT_TRUE(vxSegment1DUtility::SegmentContainsPoint_MinMax(0.0F, 1.0F, 1.0F));
    float begin, end;
    // The segment 5 to 6 lies wholly beyond 0 to 2, so both of its ends are clamped to 2 and an
    // empty segment remains at the nearer end.
    vxSegment1DUtility::ClampSegmentInSegment_MinMax(5.0F, 6.0F, 0.0F, 2.0F, begin, end);
    EXPECT_EQ(std::vector<float>({begin, end}), std::vector<float>({2.0F, 2.0F}));
    float centre, width;
    // Centre 1.5 and width 2 span 0.5 to 2.5; the outer segment spans -1 to 1. What is left is 0.5
    // to 1, with centre 0.75 and width 0.5.
    vxSegment1DUtility::ClampSegmentInSegment_Center(1.5F, 2.0F, 0.0F, 2.0F, centre, width);
    EXPECT_EQ(std::vector<float>({centre, width}), std::vector<float>({0.75F, 0.5F}));

    // Both ends coincide, so there is no direction to project on. The result must be the plain
    // distance to that point and not a division by a zero length.
    EXPECT_EQ(vxSegment3DUtility::PointToSegmentDistance(Vector3(0.0F, 1.0F, 0.0F), Vector3::get_zero(), Vector3::get_zero()), 1.0F);
    // The point projects beyond the end at x 1, so the distance is taken to that end: one across
    // and one up, the root of 2.
    EXPECT_FLOAT_EQ(vxSegment3DUtility::PointToSegmentDistance(Vector3(2.0F, 1.0F, 0.0F), Vector3::get_zero(), Vector3(1.0F, 0.0F, 0.0F)), std::sqrt(2.0F));
    EXPECT_EQ(vxSegment3DUtility::PointToSegmentDistance(Vector3(0.5F, 3.0F, 0.0F), Vector3::get_zero(), Vector3(1.0F, 0.0F, 0.0F)), 3.0F);
}
} // namespace
