// Path and line drawing: the gizmo colour and lines, recorded at their internal calls (which draw
// nothing in the player), and the handles forms' errors.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Vector3;
using testing::ElementsAre;
using vx::daRuzuv;

namespace
{
struct GizmoLine
{
    Vector3 from, to;
};
std::vector<Color> gGizmoColors;
std::vector<GizmoLine> gGizmoLines;

void RecordGizmoColor(const Color* color)
{
    gGizmoColors.push_back(*color);
}

void RecordGizmoLine(const Vector3* from, const Vector3* to)
{
    gGizmoLines.push_back({*from, *to});
}

class PathDrawing : public TweenScene
{
protected:
    void SetUp() override
    {
        TweenScene::SetUp();
        oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_set_color(QuarnEngine.Color&)", reinterpret_cast<const void*>(&RecordGizmoColor));
        oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawLine(QuarnEngine.Vector3&,QuarnEngine.Vector3&)",
                                 reinterpret_cast<const void*>(&RecordGizmoLine));
        gGizmoColors.clear();
        gGizmoLines.clear();
    }
};

TEST_F(PathDrawing, LinesAndPathsDrawTheirSegmentsInTheirColour)
{
    daRuzuv::DrawLine(Oxbind::Array<Vector3>::New({Vector3(1, 2, 3)}));
    ASSERT_EQ(gGizmoColors.size(), 1u);
    EXPECT_EQ(gGizmoColors[0].r + gGizmoColors[0].g + gGizmoColors[0].b + gGizmoColors[0].a, 4.0F);
    EXPECT_TRUE(gGizmoLines.empty());

    // Three transforms' positions, in red: 60 segments from the first point to the last, each
    // drawn from the new point back to the previous one.
    Ref<Oxbind::Array<QuarnEngine::Transform>> path = Oxbind::Array<QuarnEngine::Transform>::New(3);
    const Vector3 points[] = {Vector3(0, 0, 0), Vector3(1, 2, 0), Vector3(3, 2, 0)};
    for (int i = 0; i < 3; ++i)
        (*path)[i] = MakePosed(("P" + std::to_string(i)).c_str(), points[i], Vector3(0, 0, 0))->get_transform();
    daRuzuv::DrawPath(path, Color(1, 0, 0, 1));
    EXPECT_EQ(gGizmoColors.back().g, 0.0F);
    ASSERT_EQ(gGizmoLines.size(), 60u);
    EXPECT_EQ(Components(gGizmoLines.front().to), Components(points[0]));
    ExpectNear(gGizmoLines.back().from, points[2]);
    for (size_t i = 1; i < gGizmoLines.size(); ++i)
        EXPECT_EQ(Components(gGizmoLines[i].to), Components(gGizmoLines[i - 1].from)) << i;

    // An empty array draws nothing at all.
    gGizmoColors.clear();
    daRuzuv::DrawLineGizmos(Oxbind::Array<Vector3>::New(0));
    EXPECT_TRUE(gGizmoColors.empty());
}

TEST_F(PathDrawing, HandlesLogOncePerSegmentAndDrawNothing)
{
    daRuzuv::DrawLineHandles(Oxbind::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), Vector3(3, 0, 0)}));
    EXPECT_TRUE(gGizmoLines.empty());
    const std::string line = "daRuzuv Error: Drawing a line with Handles is temporarily disabled because of compatability issues with Quarn 2.6!";
    EXPECT_THAT(LogStartingWith("daRuzuv"), ElementsAre(line, line, line));
    // A path of one point has no curve to draw.
    daRuzuv::DrawPathGizmos(Oxbind::Array<Vector3>::New({Vector3(0, 0, 0)}));
    EXPECT_TRUE(gGizmoLines.empty());
    EXPECT_EQ(LogStartingWith("daRuzuv").back(), "daRuzuv Error: A path needs at least two points!");
}
} // namespace
