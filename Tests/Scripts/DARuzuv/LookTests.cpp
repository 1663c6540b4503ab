// The look family: the facing end of LookTo with "axis" and "speed", LookFrom's immediate turn and
// its rotate tween back, LookUpdate's smoothing times, and how each operation meets a missing or
// unusable "looktarget".

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using LookTweens = TweenScene;

// The Euler angles of an upright object at the origin facing the point.
Vector3 FacingAngles(Vector3 point)
{
    Ref<QuarnEngine::GameObject> probe = MakePosed("Probe", Vector3(0, 0, 0), Vector3(0, 0, 0));
    probe->get_transform()->LookAt(point);
    return probe->get_transform()->get_eulerAngles();
}

TEST_F(LookTweens, TheEndFacesTheTargetAndAxisKeepsOnlyItsComponent)
{
    // Straight ahead: nothing to turn, so "speed" makes no time at all.
    Ref<QuarnEngine::GameObject> ahead = MakePosed("Ahead", Vector3(0, 0, 0), Vector3(0, 0, 0));
    daRuzuv::LookTo(ahead, daRuzuv::Hash("looktarget", Vector3(0, 0, 5), "speed", 10, "time", 3));
    Ref<daRuzuv> still = NewestTween(ahead);
    still->Initialize();
    ExpectNear((*still->vector3s)[1], (*still->vector3s)[0]);
    EXPECT_NEAR(still->time, 0.0F, 1e-4F);

    // Above and to the side: "y" turns the heading only, "Y" and no axis face the point fully.
    const Vector3 point(4, 3, 4);
    const Vector3 facing = FacingAngles(point);
    ASSERT_GT(std::fabs(QuarnEngine::Mathf::DeltaAngle(facing.x, 0)), 10.0F);
    struct Case
    {
        const char* name;
        Ref<Hashtable> args;
        Vector3 end;
    };
    const Case cases[] = {
        {"axis y", daRuzuv::Hash("looktarget", point, "axis", "y"), Vector3(0, facing.y, 0)},
        {"axis Y", daRuzuv::Hash("looktarget", point, "axis", "Y"), facing},
        {"no axis", daRuzuv::Hash("looktarget", point), facing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(c.name, Vector3(0, 0, 0), Vector3(0, 0, 0));
        daRuzuv::LookTo(object, c.args);
        Ref<daRuzuv> tween = NewestTween(object);
        tween->Initialize();
        // Measured, not shown: the object has not turned yet.
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 0, 0)), 0.01F);
        EXPECT_LT(AngleBetween(Quaternion::Euler((*tween->vector3s)[1]), Quaternion::Euler(c.end)), 0.01F);
        // The pitch up reads back near 360 and comes the short way, below 0.
        EXPECT_LT((*tween->vector3s)[1].x, 0.5F);
        tween->SetTweenPercent(1.0F);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(c.end)), 0.01F);
    }
}

TEST_F(LookTweens, LookFromFacesAtOnceAndItsRotateTweenTurnsBack)
{
    // "axis" "x": the pitch follows at once, heading and roll stay, and the tween pitches back.
    const Vector3 start(0, 30, 0);
    Ref<QuarnEngine::GameObject> object = MakePosed("Pitch", Vector3(0, 0, 0), start);
    daRuzuv::LookFrom(object, daRuzuv::Hash("looktarget", Vector3(0, 5, 5), "axis", "x"));
    const Vector3 faced = object->get_transform()->get_eulerAngles();
    EXPECT_GT(std::fabs(QuarnEngine::Mathf::DeltaAngle(faced.x, 0)), 10.0F);
    EXPECT_NEAR(faced.y, 30.0F, 1e-3F);
    EXPECT_NEAR(QuarnEngine::Mathf::DeltaAngle(faced.z, 0), 0.0F, 1e-3F);
    Ref<daRuzuv> back = NewestTween(object);
    back->Initialize();
    EXPECT_TRUE(System::String::Equals(back->type, "rotate"_s));
    back->SetTweenPercent(1.0F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(start)), 0.01F);

    // "islocal" records the local angles under a turned parent and returns to them.
    Ref<QuarnEngine::GameObject> parent = MakePosed("Parent", Vector3(0, 0, 0), Vector3(0, 90, 0));
    Ref<QuarnEngine::GameObject> child = MakePosed("Child", Vector3(0, 0, 0), Vector3(0, 100, 0), parent->get_transform());
    daRuzuv::LookFrom(child, daRuzuv::Hash("looktarget", Vector3(0, 0, 5), "islocal", true));
    EXPECT_LT(AngleBetween(child->get_transform()->get_rotation(), Quaternion::Euler(0, 0, 0)), 0.01F);
    Ref<daRuzuv> local = NewestTween(child);
    local->Initialize();
    ExpectNear(Oxbind::Unbox<Vector3>(local->tweenArguments->get_Item("rotation"_s)), Vector3(0, 10, 0));
    local->SetTweenPercent(1.0F);
    ExpectNear(child->get_transform()->get_localEulerAngles(), Vector3(0, 10, 0));
}

TEST_F(LookTweens, LookUpdateSmoothsTowardTheFacingWithItsSmoothingTime)
{
    ASSERT_GT(QuarnEngine::Time::get_deltaTime(), 0.0F);
    const Vector3 point(5, 0, 5);
    const float facingY = FacingAngles(point).y;
    auto step = [&](float smoothTime) {
        float velocity = 0.0F;
        return QuarnEngine::Mathf::SmoothDampAngle(0.0F, facingY, velocity, smoothTime);
    };
    struct Case
    {
        const char* name;
        Ref<Hashtable> args;
        float smoothTime;
    };
    const Case cases[] = {
        {"looktime 1", daRuzuv::Hash("looktarget", point, "looktime", 1, "time", 1), 0.05F},
        {"time 1", daRuzuv::Hash("looktarget", point, "time", 1), 0.0075F},
        {"neither", daRuzuv::Hash("looktarget", point), 0.05F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(c.name, Vector3(0, 0, 0), Vector3(0, 0, 0));
        daRuzuv::LookUpdate(object, c.args);
        EXPECT_NEAR(object->get_transform()->get_eulerAngles().y, step(c.smoothTime), 1e-3F);
    }
    EXPECT_GT(step(0.0075F) - step(0.05F), 5.0F);

    // "axis" keeps the step to the heading.
    Ref<QuarnEngine::GameObject> heading = MakePosed("Heading", Vector3(0, 0, 0), Vector3(0, 0, 0));
    daRuzuv::LookUpdate(heading, daRuzuv::Hash("looktarget", Vector3(5, 5, 5), "axis", "y"));
    const Vector3 angles = heading->get_transform()->get_eulerAngles();
    EXPECT_GT(angles.y, 1.0F);
    EXPECT_NEAR(QuarnEngine::Mathf::DeltaAngle(angles.x, 0), 0.0F, 1e-3F);
}

TEST_F(LookTweens, AMissingLookTargetIsAnErrorOfEachOperationsOwnKindAndAnUnusableOneTurnsNothing)
{
    const Quaternion upright = Quaternion::Euler(0, 0, 0);

    // LookTo: the generator logs, disposes the tween and ends where it starts.
    Ref<QuarnEngine::GameObject> to = MakePosed("To", Vector3(0, 0, 0), Vector3(0, 0, 0));
    const int32_t filed = daRuzuv::Count();
    daRuzuv::LookTo(to, daRuzuv::Hash("time", 1));
    Ref<daRuzuv> tween = NewestTween(to);
    tween->Initialize();
    EXPECT_EQ(LogStartingWith("daRuzuv Error"), std::vector<std::string>{"daRuzuv Error: LookTo needs a 'looktarget' property!"});
    EXPECT_EQ(daRuzuv::Count(to), 1);
    EXPECT_EQ(daRuzuv::Count(), filed);
    tween->SetTweenPercent(1.0F);
    EXPECT_LT(AngleBetween(to->get_transform()->get_rotation(), upright), 0.01F);
    RunFrames(1);
    EXPECT_FALSE(Alive(tween));

    // LookUpdate: its own text, nothing changes.
    Ref<QuarnEngine::GameObject> update = MakePosed("Update", Vector3(0, 0, 0), Vector3(0, 20, 0));
    daRuzuv::LookUpdate(update, daRuzuv::Hash("time", 1));
    EXPECT_EQ(LogStartingWith("daRuzuv Error").back(), "daRuzuv Error: LookUpdate needs a 'looktarget' property!");
    EXPECT_NEAR(update->get_transform()->get_eulerAngles().y, 20.0F, 1e-3F);
    // The caller's own table is read, where a key in capitals is not "looktarget".
    const size_t before = LogStartingWith("daRuzuv Error").size();
    daRuzuv::LookUpdate(update, daRuzuv::Hash("LookTarget", Vector3(5, 0, 5)));
    EXPECT_EQ(LogStartingWith("daRuzuv Error").size(), before + 1);
    EXPECT_NEAR(update->get_transform()->get_eulerAngles().y, 20.0F, 1e-3F);

    // LookFrom: the null reference reaches the caller before the object turns or a tween exists.
    Ref<QuarnEngine::GameObject> from = MakePosed("From", Vector3(0, 0, 0), Vector3(0, 20, 0));
    EXPECT_THROW(daRuzuv::LookFrom(from, daRuzuv::Hash("time", 1)), Oxbind::ScriptException);
    EXPECT_NEAR(from->get_transform()->get_eulerAngles().y, 20.0F, 1e-3F);
    EXPECT_EQ(daRuzuv::Count(from), 0);

    // A text "looktarget" is simply not faced: no turn, no message.
    const size_t errors = LogStartingWith("daRuzuv Error").size();
    Ref<QuarnEngine::GameObject> text = MakePosed("Text", Vector3(0, 0, 0), Vector3(0, 20, 0));
    daRuzuv::LookTo(text, daRuzuv::Hash("looktarget", "there"));
    Ref<daRuzuv> textTween = NewestTween(text);
    textTween->Initialize();
    textTween->SetTweenPercent(1.0F);
    daRuzuv::LookUpdate(text, daRuzuv::Hash("looktarget", "there"));
    daRuzuv::LookFrom(text, daRuzuv::Hash("looktarget", "there"));
    EXPECT_NEAR(text->get_transform()->get_eulerAngles().y, 20.0F, 1e-3F);
    EXPECT_EQ(LogStartingWith("daRuzuv Error").size(), errors);
}
} // namespace
