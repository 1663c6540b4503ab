// The punch family: the curve's points, the absolute scale punch landing exactly on its start, the
// caller's ease type replaced, the position kick along the start's axes while a look tween turns the
// object, and a rotation punch adding to a rotate-add tween.

#include <gtest/gtest.h>

#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Quaternion;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using PunchTweens = TweenScene;

// The curve is checked directly on a bare component that is never initialized, since punch needs
// only an amplitude and a percentage.
TEST_F(PunchTweens, TheCurveKicksSwingsAndRestsAtBothEnds)
{
    Ref<daRuzuv> tween = MakeObject("Curve", Vector3(1, 1, 1))->AddComponent<daRuzuv>();
    struct Case
    {
        float value, expected, tolerance;
    };
    // The values fit 2^(-10v) * sin(2 * pi * v / 0.3). At 0.05 that is 0.707 * 0.866 = 0.612, and
    // at 0.225 it is 0.210 * -1. At 1 the bare formula would leave about 0.0008, so the zero
    // tolerance there demands an exact rest.
    const Case cases[] = {{0.0F, 0.0F, 0.0F},     {1.0F, 0.0F, 0.0F},       {0.05F, 0.612F, 1e-3F}, {0.1F, 0.433F, 1e-3F},
                          {0.15F, 0.0F, 1e-5F},   {0.225F, -0.210F, 1e-3F}, {0.5F, -0.027F, 1e-3F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(tween->punch(1.0F, c.value), c.expected, c.tolerance);
        EXPECT_EQ(tween->punch(-1.0F, c.value), -tween->punch(1.0F, c.value));
    }
    EXPECT_EQ(tween->punch(1.0F, 0.0F), 0.0F);
    EXPECT_EQ(tween->punch(1.0F, 1.0F), 0.0F);
}

TEST_F(PunchTweens, AScalePunchIsAbsoluteAndTheCallersEaseTypeMakesNoDifference)
{
    std::vector<std::array<float, 3>> kicks;
    for (const char* easetype : {"", "linear"})
    {
        SCOPED_TRACE(easetype);
        Ref<QuarnEngine::GameObject> object = MakeObject(*easetype ? "Linear" : "Plain", Vector3(1, 1, 1));
        Ref<Hashtable> args = daRuzuv::Hash("amount", Vector3(0.5F, 0.5F, 0.5F));
        if (*easetype != '\0')
            args->set_Item("easetype"_s, System::String::New(easetype));
        Ref<daRuzuv> tween = Started(&daRuzuv::PunchScale, object, args);
        // The ease type is already replaced once the tween has started, whatever the table asked
        // for.
        EXPECT_EQ(tween->easeType, daRuzuv::EaseType::punch);
        tween->SetTweenPercent(0.05F);
        kicks.push_back(ScaleOf(object));
        // Start plus amount times curve: 1 + 0.5 * 0.612 = 1.306. A linear ease would give only
        // 1.025 at this percentage.
        for (float axis : kicks.back())
            EXPECT_NEAR(axis, 1.306F, 1e-3F);
        // Stepping through mid-swing first shows that the end does not depend on the scale applied
        // last.
        tween->SetTweenPercent(0.3F);
        tween->SetTweenPercent(1.0F);
        EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{1, 1, 1}));
    }
    EXPECT_EQ(kicks[0], kicks[1]);

    // A position punch swings about 0.61 up and comes back to where it started.
    Ref<QuarnEngine::GameObject> object = MakePosed("Position", Vector3(1, 2, 3), Vector3(0, 0, 0));
    Ref<daRuzuv> tween = Started(&daRuzuv::PunchPosition, object, daRuzuv::Hash("y", 1));
    tween->SetTweenPercent(0.05F);
    EXPECT_NEAR(object->get_transform()->get_position().y, 2.612F, 1e-3F);
    tween->SetTweenPercent(0.225F);
    EXPECT_NEAR(object->get_transform()->get_position().y, 1.790F, 1e-3F);
    tween->SetTweenPercent(1.0F);
    // The return is held to 1e-5 here, not to the exact match asked of the scale punch.
    EXPECT_LT(Vector3::Distance(object->get_transform()->get_position(), Vector3(1, 2, 3)), 1e-5F);
}

TEST_F(PunchTweens, WithALookTargetThePositionKickKeepsTheAxesOfTheStart)
{
    // Forward (0, 0, 1) at the start; a look tween then turns the object to face +x.
    for (bool startAxes : {true, false})
    {
        SCOPED_TRACE(startAxes ? "looktarget" : "no looktarget");
        Ref<QuarnEngine::GameObject> object = MakePosed(startAxes ? "Kept" : "Follows", Vector3(0, 0, 0), Vector3(0, 0, 0));
        Ref<Hashtable> args = daRuzuv::Hash("amount", Vector3(0, 0, 1));
        if (startAxes)
            args->set_Item("looktarget"_s, Oxbind::Box(Vector3(0, 0, 0)));
        Ref<daRuzuv> punch = Started(&daRuzuv::PunchPosition, object, args);
        // The order matters: the punch has to start while the object still faces +z, and the look
        // tween has to finish before the kick is applied. Otherwise both passes would kick along
        // the same axis and the test could not tell them apart.
        Ref<daRuzuv> look = Started(&daRuzuv::LookTo, object, daRuzuv::Hash("looktarget", Vector3(5, 0, 0)));
        look->SetTweenPercent(1.0F);
        ASSERT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 90, 0)), 0.01F);
        punch->SetTweenPercent(0.05F);
        const Vector3 kicked = object->get_transform()->get_position();
        // The amount is one unit forward. With the start's axes kept, that is +z; without them it
        // follows the turned object, whose forward is now +x.
        EXPECT_NEAR(startAxes ? kicked.z : kicked.x, 0.612F, 1e-3F);
        EXPECT_NEAR(startAxes ? kicked.x : kicked.z, 0.0F, 1e-4F);
        // The look tween's orientation is left as it was.
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 90, 0)), 0.01F);
    }
}

// Both tweens must apply only their change since the last step, because an absolute write by one
// would wipe out the other's turn. Both turn about y, so the angles simply add.
TEST_F(PunchTweens, ARotationPunchAndARotateAddOnOneObjectAddUp)
{
    Ref<QuarnEngine::GameObject> object = MakePosed("Both", Vector3(0, 0, 0), Vector3(0, 0, 0));
    Ref<daRuzuv> add = Started(&daRuzuv::RotateAdd, object, daRuzuv::Hash("y", 90));
    Ref<daRuzuv> punch = Started(&daRuzuv::PunchRotation, object, daRuzuv::Hash("amount", Vector3(0, 30, 0)));
    add->SetTweenPercent(0.5F);
    punch->SetTweenPercent(0.05F);
    // About 30 * 0.612 = 18.4 degrees, so the object should stand near 63.4 now and near 108.4
    // once the add is complete.
    const float kick = 30.0F * punch->punch(1.0F, 0.05F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 45.0F + kick, 0)), 0.01F);
    add->SetTweenPercent(1.0F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 90.0F + kick, 0)), 0.01F);
    // The curve is 0 at the end, so this step takes the 18.4 degrees back and leaves the 90 of the
    // add.
    punch->SetTweenPercent(1.0F);
    EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(0, 90, 0)), 0.01F);
}
} // namespace
