// The move family: ends from "position", transforms and axes, local moves, the exact end at 1,
// MoveFrom's immediate start, move-by in its space and by the change of the eased offset, speed,
// rigid bodies, and MoveUpdate's step with the look target it hands on.

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using MoveTweens = TweenScene;

// World position; the cases that move a child under a parent read get_localPosition instead.
Vector3 PositionOf(const Ref<QuarnEngine::GameObject>& object)
{
    return object->get_transform()->get_position();
}

// Covers where the end comes from and when it is fixed, then how "speed" replaces "time" and how
// the last step lands on the end without rounding error.
TEST_F(MoveTweens, MoveToEndsWhereItsKeysSayAndExactlyThereAtOne)
{
    Ref<QuarnEngine::GameObject> model = MakePosed("Model", Vector3(4, 5, 6), Vector3(0, 30, 0));
    model->get_transform()->set_localScale(Vector3(2, 2, 2));
    Ref<QuarnEngine::GameObject> object = MakePosed("Target", Vector3(1, 1, 1), Vector3(0, 0, 0));
    Ref<daRuzuv> tween = daRuzuv::MoveTo(object, daRuzuv::Hash("position", model->get_transform(), "easetype", "easeOutBack"));
    // The model is moved between launch and Initialize. The end stays at (4, 5, 6), which shows
    // that the transform is read at launch and its values copied into the table.
    model->get_transform()->set_position(Vector3(9, 9, 9));
    tween->Initialize();
    ExpectNear(Oxbind::Unbox<Vector3>(tween->tweenArguments->get_Item("position"_s)), Vector3(4, 5, 6));
    // A transform given as "position" also fills in "rotation" and "scale" from the same model.
    ExpectNear(Oxbind::Unbox<Vector3>(tween->tweenArguments->get_Item("rotation"_s)), Vector3(0, 30, 0));
    ExpectNear(Oxbind::Unbox<Vector3>(tween->tweenArguments->get_Item("scale"_s)), Vector3(2, 2, 2));
    tween->SetTweenPercent(0.999F);
    // Just before the end the curve's own value is applied as it is, and it differs from 4. The
    // exact (4, 5, 6) at 1 therefore does not come from the curve merely being close.
    const float eased = tween->easeOutBack(1, 4, 0.999F);
    EXPECT_EQ(PositionOf(object).x, eased);
    EXPECT_NE(eased, 4.0F);
    tween->SetTweenPercent(1.0F);
    EXPECT_EQ(Components(PositionOf(object)), (std::array<float, 3>{4, 5, 6}));

    // "position" wins over "x"; "islocal" with "x" only keeps the local y and z.
    Ref<daRuzuv> both = daRuzuv::MoveTo(MakePosed("Both", Vector3(0, 0, 0), Vector3(0, 0, 0)), daRuzuv::Hash("position", Vector3(1, 2, 3), "x", 9));
    both->Initialize();
    EXPECT_EQ(Components((*both->vector3s)[1]), (std::array<float, 3>{1, 2, 3}));
    Ref<QuarnEngine::GameObject> parent = MakePosed("Parent", Vector3(10, 0, 0), Vector3(0, 0, 0));
    // World (11, 2, 3) under a parent at x 10 is local (1, 2, 3), so the local end is (5, 2, 3).
    // Filling x in from world space would not give that.
    Ref<QuarnEngine::GameObject> child = MakePosed("Child", Vector3(11, 2, 3), Vector3(0, 0, 0), parent->get_transform());
    Ref<daRuzuv> local = daRuzuv::MoveTo(child, daRuzuv::Hash("x", 5, "islocal", true));
    local->Initialize();
    local->SetTweenPercent(1.0F);
    EXPECT_EQ(Components(child->get_transform()->get_localPosition()), (std::array<float, 3>{5, 2, 3}));

    // Ten units at speed 2: five seconds, whatever "time" said.
    Ref<daRuzuv> fast = daRuzuv::MoveTo(MakePosed("Fast", Vector3(0, 0, 0), Vector3(0, 0, 0)), daRuzuv::Hash("position", Vector3(0, 10, 0), "speed", 2, "time", 9));
    fast->Initialize();
    EXPECT_EQ(fast->time, 5.0F);
    // Move-by and move-add too: (0, 6, 8) is ten units, at speed 4 two and a half seconds.
    for (const TweenLauncher launch : {TweenLauncher([](Ref<QuarnEngine::GameObject> t, Ref<Hashtable> a) { daRuzuv::MoveBy(t, a); }),
                                       TweenLauncher(&daRuzuv::MoveAdd)})
    {
        // The start is off the origin on purpose: the length that counts is that of the amount,
        // 10, giving 10 / 4 = 2.5. Measuring the end point (1, 7, 9) from the origin would give
        // about 2.86.
        Ref<daRuzuv> offset = Started(launch, MakePosed("Offset", Vector3(1, 1, 1), Vector3(0, 0, 0)),
                                      daRuzuv::Hash("amount", Vector3(0, 6, 8), "speed", 4, "time", 9));
        EXPECT_EQ(offset->time, 2.5F);
    }

    // From 0.7 to 0.1 even the linear curve misses the end in float32 at 1; the tween still lands on it.
    Ref<QuarnEngine::GameObject> near = MakePosed("Near", Vector3(0.7F, 0, 0), Vector3(0, 0, 0));
    Ref<daRuzuv> exact = daRuzuv::MoveTo(near, daRuzuv::Hash("x", 0.1F, "easetype", "linear"));
    exact->Initialize();
    // Guards the premise: if the curve gave 0.1 exactly at 1, the check below would pass without
    // showing that the end is set separately.
    ASSERT_NE(exact->linear(0.7F, 0.1F, 1.0F), 0.1F);
    exact->SetTweenPercent(1.0F);
    EXPECT_EQ(PositionOf(near).x, 0.1F);
}

// MoveFrom moves the object during the call itself and files the place it left as the end, so the
// checks on the jump come before Initialize.
TEST_F(MoveTweens, MoveFromJumpsAndGoesBack)
{
    Ref<QuarnEngine::GameObject> object = MakePosed("Target", Vector3(5, 0, 0), Vector3(0, 0, 0));
    daRuzuv::MoveFrom(object, Vector3(2, 0, 0), 1);
    EXPECT_EQ(Components(PositionOf(object)), (std::array<float, 3>{2, 0, 0}));
    Ref<daRuzuv> tween = object->GetComponent<daRuzuv>();
    tween->Initialize();
    // The object stood at x 5 and jumped to 2; the table now holds 5 as the place to return to.
    EXPECT_EQ(Components(Oxbind::Unbox<Vector3>(tween->tweenArguments->get_Item("position"_s))), (std::array<float, 3>{5, 0, 0}));

    // A path whose last point is where the object stands gets nothing appended.
    Ref<QuarnEngine::GameObject> walker = MakePosed("Walker", Vector3(3, 0, 0), Vector3(0, 0, 0));
    // The object is put on the first point, (0, 0, 0). It stood at (3, 0, 0), already the last
    // point, so the path keeps its length of 2.
    daRuzuv::MoveFrom(walker, daRuzuv::Hash("path", Oxbind::Array<Vector3>::New({Vector3(0, 0, 0), Vector3(3, 0, 0)})));
    EXPECT_EQ(Components(PositionOf(walker)), (std::array<float, 3>{0, 0, 0}));
    Ref<daRuzuv> walk = walker->GetComponent<daRuzuv>();
    walk->Initialize();
    EXPECT_EQ(Oxbind::Cast<Oxbind::Array<Vector3>>(walk->tweenArguments->get_Item("path"_s))->get_Length(), 2);

    // No path to come back along: refused, nothing moves or launches.
    Ref<QuarnEngine::GameObject> stay = MakePosed("Stay", Vector3(1, 1, 1), Vector3(0, 0, 0));
    daRuzuv::MoveFrom(stay, daRuzuv::Hash("path", Oxbind::Array<Vector3>::New(0)));
    EXPECT_EQ(Components(PositionOf(stay)), (std::array<float, 3>{1, 1, 1}));
    // The refusal comes before a component is added, so the object is left without a tween.
    EXPECT_EQ(stay->GetComponent<daRuzuv>(), nullptr);
    EXPECT_EQ(LogStartingWith("daRuzuv Error: A path needs at least two points!").size(), 1u);
}

// These tweens move by the difference between the new eased offset and the last one applied, so
// percentages may go back as well as forward. Each case is checked at 0.5, 0.25 and 1.
TEST_F(MoveTweens, MoveByMovesInItsSpaceByTheChangeOfTheEasedOffset)
{
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
        // Where an object starting at the origin and turned 90 degrees about y should finish. Its
        // own x axis then points along world -z, so an amount of (1, 0, 0) ends at (0, 0, -1) in
        // Self space and at (1, 0, 0) in World space.
        Vector3 end;
    };
    const TweenLauncher by = [](Ref<QuarnEngine::GameObject> target, Ref<Hashtable> args) { daRuzuv::MoveBy(target, args); };
    const Case cases[] = {
        {"by, Self", by, daRuzuv::Hash("amount", Vector3(1, 0, 0)), Vector3(0, 0, -1)},
        {"add, Self", &daRuzuv::MoveAdd, daRuzuv::Hash("amount", Vector3(1, 0, 0)), Vector3(0, 0, -1)},
        {"by, World", by, daRuzuv::Hash("amount", Vector3(1, 0, 0), "space", "World"), Vector3(1, 0, 0)},
        {"by x, local still world start", by, daRuzuv::Hash("x", 2, "space", "World", "islocal", true), Vector3(2, 0, 0)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Turned" + std::to_string(index++)).c_str(), Vector3(0, 0, 0), Vector3(0, 90, 0));
        Ref<daRuzuv> tween = Started(c.launch, object, c.args);
        tween->SetTweenPercent(0.5F);
        ExpectNear(PositionOf(object), c.end * 0.5F);
        // Going back from 0.5 to 0.25 must move by minus a quarter of the amount. Adding the whole
        // offset each time would leave the object at 0.75 of the way.
        tween->SetTweenPercent(0.25F);
        ExpectNear(PositionOf(object), c.end * 0.25F);
        tween->SetTweenPercent(1.0F);
        ExpectNear(PositionOf(object), c.end);
    }
}

TEST_F(MoveTweens, ARigidBodyIsAskedToMoveWhileTheTransformStays)
{
    Ref<QuarnEngine::GameObject> object = MakePosed("Body", Vector3(0, 0, 0), Vector3(0, 0, 0));
    Ref<QuarnEngine::Rigidbody> body = AddBody(object);
    Ref<daRuzuv> to = daRuzuv::MoveTo(object, daRuzuv::Hash("position", Vector3(0, 4, 0)));
    to->Initialize();
    to->SetTweenPercent(0.5F);
    // Setting the percentage leaves the transform alone; the body reaches the halfway point, 2 of
    // 4, once a frame has run.
    EXPECT_EQ(Components(PositionOf(object)), (std::array<float, 3>{0, 0, 0}));
    RunFrames(1);
    ExpectNear(BodyPosition(body), Vector3(0, 2, 0));

    // MoveUpdate too: the transform ends the call where it began, the body goes to the smoothed point.
    const Vector3 before = PositionOf(object);
    daRuzuv::MoveUpdate(object, Vector3(0, 10, 0), 1);
    EXPECT_EQ(Components(PositionOf(object)), Components(before));
    RunFrames(1);
    // Only the direction is checked, since this test does not work out the size of the smoothed
    // step.
    EXPECT_GT(BodyPosition(body).y, before.y);
}

TEST_F(MoveTweens, MoveUpdateTakesOneDampedStepAndHandsTheLookTargetOn)
{
    const float dt = QuarnEngine::Time::get_deltaTime();
    // With no time passing a damped step would cover no distance, and the comparisons below would
    // say nothing.
    ASSERT_GT(dt, 0.0F);
    for (const bool timed : {true, false})
    {
        SCOPED_TRACE(timed);
        Ref<QuarnEngine::GameObject> object = MakePosed(timed ? "Timed" : "Untimed", Vector3(0, 0, 0), Vector3(0, 0, 0));
        // A "time" of 1 becomes a smoothing time of 0.05, the same value used when no time is
        // given, so both runs expect the same step.
        daRuzuv::MoveUpdate(object, timed ? daRuzuv::Hash("x", 1, "time", 1) : daRuzuv::Hash("x", 1));
        EXPECT_EQ(Components(PositionOf(object)), (std::array<float, 3>{DampStep(0, 1, 0.05F), 0, 0}));
    }
    // "orienttopath" turns the object toward the smoothed point through LookUpdate.
    Ref<QuarnEngine::GameObject> looker = MakePosed("Looker", Vector3(0, 0, 0), Vector3(0, 0, 0));
    // Kept in a variable because MoveUpdate writes "looktarget" into the caller's own table, which
    // is read back below.
    Ref<Hashtable> args = daRuzuv::Hash("position", Vector3(10, 0, 0), "orienttopath", true);
    daRuzuv::MoveUpdate(looker, args);
    // The look target is the point reached after this one step, not the final (10, 0, 0).
    ExpectNear(Oxbind::Unbox<Vector3>(args->get_Item("looktarget"_s)), PositionOf(looker));
    // From facing along z, a turn toward positive x is a positive angle about y.
    EXPECT_GT(looker->get_transform()->get_eulerAngles().y, 0.0F);
}

TEST_F(MoveTweens, ARotationPunchDuringAMoveAddsUp)
{
    Ref<QuarnEngine::GameObject> object = MakePosed("Both", Vector3(0, 0, 0), Vector3(0, 0, 0));
    // World space keeps the direction of the move independent of the turn the punch adds, so the
    // end is a plain (2, 0, 0).
    Ref<daRuzuv> move = Started(&daRuzuv::MoveAdd, object, daRuzuv::Hash("amount", Vector3(2, 0, 0), "space", "World"));
    daRuzuv::PunchRotation(object, Vector3(0, 40, 0), 1);
    // The object carries two tweens by now, and the punch is the one launched last.
    Ref<daRuzuv> punch = NewestTween(object);
    punch->Initialize();
    move->SetTweenPercent(0.5F);
    // Taken partway through the punch, where the turn is not zero, to show that both tweens act on
    // the object at once.
    punch->SetTweenPercent(0.1F);
    ExpectNear(PositionOf(object), Vector3(1, 0, 0));
    EXPECT_NE(object->get_transform()->get_eulerAngles().y, 0.0F);
    move->SetTweenPercent(1.0F);
    punch->SetTweenPercent(1.0F);
    ExpectNear(PositionOf(object), Vector3(2, 0, 0));
}
} // namespace
