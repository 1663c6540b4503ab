// Paths: control points and closed paths, spline evaluation at and beyond its ends, length, the path
// move's slots and start, its look-ahead and speed, the one-point error, transforms as positions.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using testing::ElementsAre;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using PathTweens = TweenScene;
using Points = Ref<Oxbind::Array<Vector3>>;

Points Path(std::initializer_list<Vector3> points)
{
    return Oxbind::Array<Vector3>::New(points);
}

// With two points the spline is a straight, evenly spaced line, so the expected positions follow
// from a + t * (b - a) with b - a = (3, 4, 0). At 0.5 that gives (2.5, 4, 0).
TEST_F(PathTweens, ControlPointsEvaluationAndLength)
{
    const Vector3 a(1, 2, 0), b(4, 6, 0);
    const Points controls = daRuzuv::PathControlPointGenerator(Path({a, b}));
    ASSERT_EQ(controls->get_Length(), 4);
    // Each end anchor mirrors its neighbour through the end point: 2a - b = (-2, -2, 0) and 2b - a
    // = (7, 10, 0).
    ExpectNear((*controls)[0], a * 2.0F - b);
    ExpectNear((*controls)[3], b * 2.0F - a);
    EXPECT_EQ(Components(daRuzuv::Interp(controls, 0.0F)), Components(a));
    ExpectNear(daRuzuv::Interp(controls, 1.0F), b);
    ExpectNear(daRuzuv::PointOnPath(Path({a, b}), 0.5F), Vector3(2.5F, 4, 0));
    EXPECT_NEAR(daRuzuv::PathLength(Path({a, b})), 5.0F, 1e-4F);
    // Past the end the last section's cubic goes on; below 0 the first section does.
    ExpectNear(daRuzuv::PointOnPath(Path({a, b}), 1.2F), Vector3(4.6F, 6.8F, 0));
    // The same line run backwards: (1, 2, 0) - 0.2 * (3, 4, 0) = (0.4, 1.2, 0). Clamping the
    // percentage at 0 would give a instead.
    ExpectNear(daRuzuv::PointOnPath(Path({a, b}), -0.2F), Vector3(0.4F, 1.2F, 0));

    // Closed: the anchors are the points beside the closing point.
    const Points loop = daRuzuv::PathControlPointGenerator(Path({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 0, 0)}));
    // Four input points make six controls, with the anchors at 0 and 5. The mirroring used for an
    // open path would put (-1, 0, 0) and (-1, -1, 0) there, and the curve would not join up at the
    // seam.
    EXPECT_EQ(Components((*loop)[0]), (std::array<float, 3>{1, 1, 0}));
    EXPECT_EQ(Components((*loop)[5]), (std::array<float, 3>{1, 0, 0}));

    // Transforms measure as their world positions.
    Oxbind::Ref<Oxbind::Array<QuarnEngine::Transform>> transforms = Oxbind::Array<QuarnEngine::Transform>::New(3);
    const Vector3 points[] = {Vector3(0, 0, 0), Vector3(2, 1, 0), Vector3(3, 3, 1)};
    for (int i = 0; i < 3; ++i)
        (*transforms)[i] = MakePosed(("P" + std::to_string(i)).c_str(), points[i], Vector3(0, 0, 0))->get_transform();
    EXPECT_EQ(daRuzuv::PathLength(transforms), daRuzuv::PathLength(Path({points[0], points[1], points[2]})));

    // Fewer than two points have no curve.
    EXPECT_EQ(daRuzuv::PathLength(Path({a})), 0.0F);
    EXPECT_EQ(Components(daRuzuv::PointOnPath(Path({}), 0.5F)), (std::array<float, 3>{0, 0, 0}));
    // One message comes from PathLength and one from PointOnPath. ElementsAre also fixes the
    // count, so the valid calls above must not log anything with this prefix.
    EXPECT_THAT(LogStartingWith("daRuzuv"), ElementsAre("daRuzuv Error: A path needs at least two points!", "daRuzuv Error: A path needs at least two points!"));
}

// Three path points plus two anchors fill 5 slots. An object standing elsewhere adds its own
// position in front of the path, which makes 6, unless movetopath is false. Slot 0 is an anchor,
// so the move begins at slot 1.
TEST_F(PathTweens, APathMoveStartsAtTheObjectOrJumpsToTheFirstPoint)
{
    const Points path = Path({Vector3(0, 0, 0), Vector3(0, 4, 0), Vector3(4, 4, 0)});
    struct Case
    {
        const char* name;
        Vector3 start;
        bool moveToPath;
        // Keeps the key out of the table for the first two rows, so they exercise the default
        // rather than an explicit true.
        bool givesMoveToPath;
        int slots;
    };
    const Case cases[] = {
        {"at the first point", Vector3(0, 0, 0), true, false, 5},
        {"elsewhere", Vector3(-2, 0, 0), true, false, 6},
        {"elsewhere, movetopath false", Vector3(-2, 0, 0), false, true, 5},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Walker" + std::to_string(index++)).c_str(), c.start, Vector3(0, 0, 0));
        Ref<System::Collections::Hashtable> args = daRuzuv::Hash("path", path);
        if (c.givesMoveToPath)
            args->set_Item("movetopath"_s, Oxbind::Box(c.moveToPath));
        Ref<daRuzuv> tween = daRuzuv::MoveTo(object, args);
        tween->Initialize();
        ASSERT_EQ(tween->vector3s->get_Length(), c.slots);
        EXPECT_EQ(Components((*tween->vector3s)[1]), Components(c.slots == 6 ? c.start : Vector3(0, 0, 0)));
        tween->SetTweenPercent(0.0F);
        // In the third row the object jumps from (-2, 0, 0) to (0, 0, 0) at percentage 0.
        EXPECT_EQ(Components(object->get_transform()->get_position()), Components((*tween->vector3s)[1]));
        tween->SetTweenPercent(1.0F);
        ExpectNear(object->get_transform()->get_position(), Vector3(4, 4, 0));
    }
}

TEST_F(PathTweens, LookAheadSpeedAndTheOnePointError)
{
    const Vector3 a(0, 0, 0), b(2, 0, 0);
    Ref<daRuzuv> looking = daRuzuv::MoveTo(MakePosed("Looker", a, Vector3(0, 0, 0)),
                                           daRuzuv::Hash("path", Path({a, Vector3(1, 1, 0), b}), "orienttopath", true));
    looking->Initialize();
    looking->SetTweenPercent(0.98F);
    // Evaluation past 1 runs on beyond the path, so this shows that the look-ahead from 0.98 stops
    // at the last point.
    ExpectNear(Oxbind::Unbox<Vector3>(looking->tweenArguments->get_Item("looktarget"_s)), b);

    // Measured over the control points, anchors and all: three times |AB|.
    Ref<daRuzuv> timed = daRuzuv::MoveTo(MakePosed("Timed", a, Vector3(0, 0, 0)), daRuzuv::Hash("path", Path({a, b}), "speed", 1));
    timed->Initialize();
    // The controls are x = -2, 0, 2 and 4, a length of 6 at speed 1. The path alone would give 2
    // seconds.
    EXPECT_NEAR(timed->time, 6.0F, 1e-3F);

    Ref<QuarnEngine::GameObject> lonely = MakePosed("Lonely", a, Vector3(0, 0, 0));
    Ref<daRuzuv> single = daRuzuv::MoveTo(lonely, daRuzuv::Hash("path", Path({b})));
    single->Initialize();
    EXPECT_EQ(single->vector3s, nullptr);
    // The two earlier tweens stay registered. The failed one is already off the registry after
    // Initialize, while its component is only expected to be gone once a frame has run.
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 2);
    RunFrames(1);
    EXPECT_FALSE(Alive(single));
    EXPECT_THAT(LogStartingWith("daRuzuv"), ElementsAre("daRuzuv Error: Attempting a path movement with MoveTo requires an array of more than 1 entry!"));
}
} // namespace
