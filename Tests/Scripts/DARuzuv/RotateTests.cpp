// The rotate family: the shortest-way end of to, by in turns and add in degrees about the axes of
// their space, local angles under a turned parent, the increments of add/by going back, the turn a
// rigid body is asked for, and RotateUpdate's damped step the short way round.

#include <gtest/gtest.h>

#include "Scripts/DARuzuv/tween/daRuzuvArgs.h"
#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Quaternion;
using QuarnEngine::Space;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using RotateTweens = TweenScene;

TEST_F(RotateTweens, TheEndComesTheShortWayOnce)
{
    struct Case
    {
        float start, end, corrected;
    };
    // The bounds stay; an end more than 540 away stays more than 180 away.
    const Case cases[] = {{350, 10, 370}, {10, 350, -10}, {0, 180, 180}, {180, 0, 0}, {0, -720, -360}, {0, -180, -180}, {90, 700, 340}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        Vector3 end(c.end, 5, c.end);
        vx::daRuzuvArgs::ShortestWay(Vector3(c.start, 5, c.start), end);
        EXPECT_EQ(end.x, c.corrected);
        EXPECT_EQ(end.y, 5.0F);
        EXPECT_EQ(end.z, c.corrected);
    }

    // The rotate-to generator corrects what it reads back from the transform.
    int index = 0;
    for (const Case& c : {Case{350, 10, 370}, Case{10, 350, -10}, Case{0, -720, -360}})
    {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end));
        // Pitched a little, away from the poles, so the read-back keeps y.
        Ref<QuarnEngine::GameObject> object =
            MakePosed(("Target" + std::to_string(index++)).c_str(), Vector3(0, 0, 0), Vector3(10, c.start, 0));
        Ref<daRuzuv> tween = Started(&daRuzuv::RotateTo, object, daRuzuv::Hash("rotation", Vector3(10, c.end, 0)));
        EXPECT_NEAR((*tween->vector3s)[1].y, c.corrected, 1e-3F);
        EXPECT_NEAR((*tween->vector3s)[1].x, 10.0F, 1e-3F);
    }
    // 350 to 10 turns 20 degrees upward through 360: halfway it heads at 0.
    Ref<QuarnEngine::GameObject> object = MakePosed("Halfway", Vector3(0, 0, 0), Vector3(0, 350, 0));
    Ref<daRuzuv> tween = Started(&daRuzuv::RotateTo, object, daRuzuv::Hash("y", 10));
    tween->SetTweenPercent(0.5F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 0, 0)), 0.01F);
}

TEST_F(RotateTweens, ByTurnsAndAddDegreesAboutTheAxesOfTheirSpace)
{
    // A quarter turn about y takes forward to +x; a full turn comes back, facing -z halfway.
    Ref<QuarnEngine::GameObject> quarter = MakePosed("Quarter", Vector3(0, 0, 0), Vector3(0, 0, 0));
    Ref<daRuzuv> by = Started(&daRuzuv::RotateBy, quarter, daRuzuv::Hash("amount", Vector3(0, 0.25F, 0)));
    EXPECT_NEAR((*by->vector3s)[1].y, 90.0F, 1e-3F);
    by->SetTweenPercent(1.0F);
    ExpectNear(quarter->get_transform()->get_forward(), Vector3(1, 0, 0));

    Ref<QuarnEngine::GameObject> full = MakePosed("Full", Vector3(0, 0, 0), Vector3(0, 0, 0));
    Ref<daRuzuv> turn = Started(&daRuzuv::RotateBy, full, daRuzuv::Hash("y", 1));
    EXPECT_NEAR((*turn->vector3s)[1].y, 360.0F, 1e-3F);
    turn->SetTweenPercent(0.5F);
    ExpectNear(full->get_transform()->get_forward(), Vector3(0, 0, -1));
    turn->SetTweenPercent(1.0F);
    ExpectNear(full->get_transform()->get_forward(), Vector3(0, 0, 1));

    // On a rolled object, Self turns about its own up (which stays), World about the world's.
    const Vector3 tilt(0, 0, 30);
    for (Space space : {Space::Self, Space::World})
    {
        SCOPED_TRACE(space == Space::Self ? "Self" : "World");
        Ref<QuarnEngine::GameObject> object = MakePosed(space == Space::Self ? "Self" : "World", Vector3(0, 0, 0), tilt);
        const Vector3 up = object->get_transform()->get_up();
        Ref<daRuzuv> add = Started(&daRuzuv::RotateAdd, object, daRuzuv::Hash("amount", Vector3(0, 90, 0), "space", space));
        add->SetTweenPercent(1.0F);
        const Quaternion expected = space == Space::Self ? Quaternion::Euler(tilt) * Quaternion::Euler(0, 90, 0)
                                                         : Quaternion::Euler(0, 90, 0) * Quaternion::Euler(tilt);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), expected), 0.01F);
        ExpectNear(object->get_transform()->get_up(), space == Space::Self ? up : Quaternion::Euler(0, 90, 0) * up);
    }

    // The increments go back as well as forward: 1 then 0.5 is the 0.5 pose. (About one axis: the
    // Euler increments of several axes do not undo each other.)
    struct Back
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
    };
    for (const Back& b : {Back{"add", &daRuzuv::RotateAdd, daRuzuv::Hash("amount", Vector3(0, 60, 0))},
                          Back{"by", &daRuzuv::RotateBy, daRuzuv::Hash("x", 0.1F, "easetype", "easeInQuad")}})
    {
        SCOPED_TRACE(b.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(b.name, Vector3(0, 0, 0), tilt);
        Ref<daRuzuv> tween = Started(b.launch, object, b.args);
        tween->SetTweenPercent(0.5F);
        const Quaternion half = object->get_transform()->get_rotation();
        tween->SetTweenPercent(1.0F);
        EXPECT_GT(AngleBetween(object->get_transform()->get_rotation(), half), 0.05F);
        tween->SetTweenPercent(0.5F);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), half), 0.01F);
    }
}

TEST_F(RotateTweens, SpeedInDegreesPerSecondSetsTheTimeForEveryMethod)
{
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
        float time;
    };
    // From (0, 0, 0) in every case.
    const Case cases[] = {
        // 270 is -90 the short way: 90 degrees at 30.
        {"to", &daRuzuv::RotateTo, daRuzuv::Hash("rotation", Vector3(0, 270, 0), "speed", 30, "time", 7), 3.0F},
        // (30, 0, 40) degrees: 50 at 10.
        {"add", &daRuzuv::RotateAdd, daRuzuv::Hash("amount", Vector3(30, 0, 40), "speed", 10, "time", 7), 5.0F},
        // A quarter turn is 90 degrees: at 45, two seconds.
        {"by", &daRuzuv::RotateBy, daRuzuv::Hash("amount", Vector3(0, 0.25F, 0), "speed", 45, "time", 7), 2.0F},
        {"by axis", &daRuzuv::RotateBy, daRuzuv::Hash("z", 0.5F, "speed", 90), 2.0F},
        {"by, no speed", &daRuzuv::RotateBy, daRuzuv::Hash("z", 0.5F, "time", 7), 7.0F},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Speed" + std::to_string(index++)).c_str(), Vector3(0, 0, 0), Vector3(0, 0, 0));
        EXPECT_NEAR(Started(c.launch, object, c.args)->time, c.time, 1e-4F);
    }
}

TEST_F(RotateTweens, LocalTweensReadAndWriteLocalAnglesUnderATurnedParent)
{
    Ref<QuarnEngine::GameObject> parent = MakePosed("Parent", Vector3(0, 0, 0), Vector3(0, 90, 0));
    Ref<QuarnEngine::GameObject> child = MakePosed("Child", Vector3(0, 0, 0), Vector3(0, 100, 0), parent->get_transform());
    Ref<daRuzuv> tween = Started(&daRuzuv::RotateTo, child, daRuzuv::Hash("rotation", Vector3(0, 40, 0), "islocal", true));
    ExpectNear((*tween->vector3s)[0], Vector3(0, 10, 0));
    tween->SetTweenPercent(1.0F);
    ExpectNear(child->get_transform()->get_localEulerAngles(), Vector3(0, 40, 0));
    ExpectNear(child->get_transform()->get_eulerAngles(), Vector3(0, 130, 0));

    // A transform gives its world angles, taken as local ones.
    Ref<QuarnEngine::GameObject> model = MakePosed("Model", Vector3(0, 0, 0), Vector3(0, 70, 0));
    Ref<QuarnEngine::GameObject> other = MakePosed("Other", Vector3(0, 0, 0), Vector3(0, 100, 0), parent->get_transform());
    Ref<daRuzuv> aimed = Started(&daRuzuv::RotateTo, other, daRuzuv::Hash("rotation", model->get_transform(), "islocal", true));
    aimed->SetTweenPercent(1.0F);
    ExpectNear(other->get_transform()->get_localEulerAngles(), Vector3(0, 70, 0));

    // RotateFrom in local mode turns the local angles at once and records them for the way back.
    Ref<QuarnEngine::GameObject> from = MakePosed("From", Vector3(0, 0, 0), Vector3(0, 100, 0), parent->get_transform());
    daRuzuv::RotateFrom(from, daRuzuv::Hash("y", 50, "islocal", true));
    ExpectNear(from->get_transform()->get_localEulerAngles(), Vector3(0, 50, 0));
    Ref<daRuzuv> back = NewestTween(from);
    back->Initialize();
    ExpectNear(Oxbind::Unbox<Vector3>(back->tweenArguments->get_Item("rotation"_s)), Vector3(0, 10, 0));
    back->SetTweenPercent(1.0F);
    ExpectNear(from->get_transform()->get_localEulerAngles(), Vector3(0, 10, 0));
}

TEST_F(RotateTweens, WithARigidBodyTheTransformStaysAndTheBodyIsAskedToTurn)
{
    const Quaternion start = Quaternion::Euler(10, 20, 0);
    Ref<QuarnEngine::GameObject> object = MakePosed("Body", Vector3(0, 0, 0), Vector3(10, 20, 0));
    Ref<QuarnEngine::Rigidbody> body = AddBody(object);
    Ref<daRuzuv> tween = Started(&daRuzuv::RotateTo, object, daRuzuv::Hash("rotation", Vector3(10, 80, 0)));
    EXPECT_TRUE(tween->physics);
    tween->SetTweenPercent(0.5F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), start), 0.01F);
    EXPECT_LT(AngleBetween(BodyRotation(body), Quaternion::Euler(10, 50, 0)), 0.01F);

    Ref<QuarnEngine::GameObject> added = MakePosed("AddedBody", Vector3(5, 0, 0), Vector3(10, 20, 0));
    Ref<QuarnEngine::Rigidbody> addedBody = AddBody(added);
    Started(&daRuzuv::RotateAdd, added, daRuzuv::Hash("y", 30, "space", Space::World))->SetTweenPercent(1.0F);
    EXPECT_LT(AngleBetween(added->get_transform()->get_rotation(), start), 0.01F);
    EXPECT_LT(AngleBetween(BodyRotation(addedBody), Quaternion::Euler(10, 50, 0)), 0.01F);

    // The immediate step asks the body too.
    daRuzuv::RotateUpdate(object, daRuzuv::Hash("rotation", Vector3(10, 80, 0)));
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), start), 0.01F);
    EXPECT_GT(AngleBetween(BodyRotation(body), start), 1.0F);
}

TEST_F(RotateTweens, RotateUpdateTakesOneDampedStepTheShortWay)
{
    ASSERT_GT(QuarnEngine::Time::get_deltaTime(), 0.0F);
    auto step = [](float from, float to, float smoothTime) {
        float velocity = 0.0F;
        return QuarnEngine::Mathf::SmoothDampAngle(from, to, velocity, smoothTime);
    };
    struct Case
    {
        const char* name;
        float startY;
        Ref<Hashtable> args;
        float goalY, smoothTime;
    };
    const Case cases[] = {
        {"no rotation heads for zero", 40, daRuzuv::Hash("time", 2), 0, 0.1F},
        {"350 to 10 goes up through 360", 350, daRuzuv::Hash("rotation", Vector3(10, 10, 0)), 10, 0.05F},
        {"islocal reads no other keys", 40, daRuzuv::Hash("y", 90, "islocal", false), 0, 0.05F},
        // The caller's own table is read: a key in capitals is not there.
        {"Time in capitals", 40, daRuzuv::Hash("Time", 2), 0, 0.05F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(c.name, Vector3(0, 0, 0), Vector3(10, c.startY, 0));
        daRuzuv::RotateUpdate(object, c.args);
        const float expected = step(c.startY, c.goalY, c.smoothTime);
        // Euler read-back lies in [0, 360).
        EXPECT_NEAR(QuarnEngine::Mathf::DeltaAngle(object->get_transform()->get_eulerAngles().y, expected), 0.0F, 1e-3F);
        if (c.startY == 350)
        {
            EXPECT_GT(expected, 350.0F);
        }
    }
}

TEST_F(RotateTweens, AValueOfTheWrongKindStopsEachFamilyBeforeItsApplyStep)
{
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
    };
    const Case cases[] = {
        {"rotate x", &daRuzuv::RotateTo, daRuzuv::Hash("x", "two")},
        {"rotate amount", &daRuzuv::RotateAdd, daRuzuv::Hash("amount", 2)},
        {"look axis", &daRuzuv::LookTo, daRuzuv::Hash("looktarget", Vector3(1, 0, 1), "axis", 3)},
        {"shake amount", &daRuzuv::ShakePosition, daRuzuv::Hash("amount", "big")},
        {"punch y", &daRuzuv::PunchScale, daRuzuv::Hash("y", "one")},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Target" + std::to_string(index++)).c_str(), Vector3(0, 0, 0), Vector3(0, 0, 0));
        c.launch(object, c.args);
        Ref<daRuzuv> tween = NewestTween(object);
        EXPECT_THROW(tween->Initialize(), Oxbind::ScriptException);
        EXPECT_EQ(tween->apply, nullptr);
    }
}
} // namespace
