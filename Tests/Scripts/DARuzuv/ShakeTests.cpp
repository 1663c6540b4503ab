// The shake family with the script random generator's state set by the test: the draws of each
// application, the band narrowing to the exact start, the curve playing no part, rotation shakes
// about the axes of their space, and rigid bodies asked to make the move.

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Collider.h"
#include "Scripts/QuarnEngine/Random.h"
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
using ShakeTweens = TweenScene;

// The offset the same seed gives when drawn directly, and the generator's state after it.
Vector3 DirectDraws(uint32_t seed, Vector3 amplitude, float percentage, ScriptingRand& after)
{
    // Works out by hand what a shake should draw, so the tests need no stored random numbers. The
    // band shrinks with progress: an amplitude of 2 at percentage 0.5 gives d = 0.5 and a draw
    // from -1 to 1.
    GetScriptingRand().SetSeed(seed);
    const float d = 1.0F - percentage;
    Vector3 offset;
    // The three draws are separate statements on purpose. As arguments of a single Vector3
    // constructor call their order would be unspecified in C++, and each axis could receive
    // another's number.
    offset.x = QuarnEngine::Random::Range(-amplitude.x * d, amplitude.x * d);
    offset.y = QuarnEngine::Random::Range(-amplitude.y * d, amplitude.y * d);
    offset.z = QuarnEngine::Random::Range(-amplitude.z * d, amplitude.z * d);
    // A copy of the generator taken after exactly three draws. A tween that draws more or fewer
    // times from the same seed ends in a different state, even if its offset happens to agree.
    after = GetScriptingRand();
    return offset;
}

bool SameState(const ScriptingRand& a, const ScriptingRand& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Each case is applied at several percentages from a known seed and compared exactly with the
// direct draws, both in the offset the tween stores and in the pose it writes.
TEST_F(ShakeTweens, EachApplyDrawsXYThenZWithinABandThatClosesOnTheStart)
{
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
        Vector3 amplitude;
        bool scale;
    };
    const Case cases[] = {
        {"position amount", &daRuzuv::ShakePosition, daRuzuv::Hash("amount", Vector3(2, 0.5F, 1)), Vector3(2, 0.5F, 1), false},
        // Three draws whatever the amplitudes: y and z stay put but still draw.
        {"position only x", &daRuzuv::ShakePosition, daRuzuv::Hash("amount", Vector3(1, 0, 0)), Vector3(1, 0, 0), false},
        {"position y key", &daRuzuv::ShakePosition, daRuzuv::Hash("y", 2), Vector3(0, 2, 0), false},
        // The same band as +3, drawn from the other end.
        {"position negative", &daRuzuv::ShakePosition, daRuzuv::Hash("amount", Vector3(0, -3, 0)), Vector3(0, -3, 0), false},
        {"scale", &daRuzuv::ShakeScale, daRuzuv::Hash("amount", Vector3(0.5F, 0.25F, 1)), Vector3(0.5F, 0.25F, 1), true},
    };
    const Vector3 start(1, 2, 3);
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The vector given to MakeObject becomes the local scale, and the next line sets the
        // position to the same value. Position and scale cases can then share one expected result,
        // start plus offset.
        Ref<QuarnEngine::GameObject> object = MakeObject(("Target" + std::to_string(index++)).c_str(), start);
        object->get_transform()->set_position(start);
        Ref<daRuzuv> tween = Started(c.launch, object, c.args);
        // Slot 1 of vector3s holds the amplitude read from the table and slot 2 the offset of the
        // latest application. For the "y" key the integer 2 must arrive as (0, 2, 0), with the
        // axes not named left at zero.
        ASSERT_EQ(Components((*tween->vector3s)[1]), Components(c.amplitude));
        auto now = [&] { return c.scale ? object->get_transform()->get_localScale() : object->get_transform()->get_position(); };
        // The repeated 0.5 gets the same seed both times and must give the same pose. An offset
        // added to the previous pose instead of to the start would fail on the second pass.
        for (float percentage : {0.0F, 0.5F, 0.5F, 0.9F})
        {
            SCOPED_TRACE(percentage);
            // The index has already been advanced, so the first case at 0.5 uses 1234 + 7 + 50 =
            // 1291. The seed varies with case and percentage but is the same on every run.
            const uint32_t seed = 1234u + static_cast<uint32_t>(index) * 7u + static_cast<uint32_t>(percentage * 100.0F);
            ScriptingRand expectedAfter{};
            const Vector3 expected = DirectDraws(seed, c.amplitude, percentage, expectedAfter);
            // Seeded again because the direct draws have moved the generator on; without this the
            // tween would receive the fourth to sixth numbers instead of the first three.
            GetScriptingRand().SetSeed(seed);
            tween->SetTweenPercent(percentage);
            EXPECT_EQ(Components((*tween->vector3s)[2]), Components(expected));
            EXPECT_TRUE(SameState(GetScriptingRand(), expectedAfter));
            EXPECT_EQ(Components(now()), Components(start + expected));
            // The small addition allows for rounding in the draws. For an amplitude of 2 at 0.5
            // the limit is about 1.000002.
            const float band = (1.0F - percentage) + 1e-6F;
            EXPECT_LE(std::fabs(expected.x), std::fabs(c.amplitude.x) * band);
            EXPECT_LE(std::fabs(expected.y), std::fabs(c.amplitude.y) * band);
            EXPECT_LE(std::fabs(expected.z), std::fabs(c.amplitude.z) * band);
            if (c.amplitude.y == 0.0F)
            {
                EXPECT_EQ(now().y, start.y);
                EXPECT_EQ(now().z, start.z);
            }
        }
        // At the end d is 0, so each draw comes from a band of no width. No seed is set because
        // the result cannot depend on it, and the start must come back exactly, not just closely.
        tween->SetTweenPercent(1.0F);
        EXPECT_EQ(Components(now()), Components(start));
    }
}

TEST_F(ShakeTweens, TheEaseTypePlaysNoPart)
{
    // Even a curve that leaves the ease function unset.
    std::vector<std::array<float, 3>> poses;
    int index = 0;
    for (const char* easetype : {"", "easeInExpo", "punch"})
    {
        SCOPED_TRACE(easetype);
        Ref<QuarnEngine::GameObject> object = MakeObject(("Target" + std::to_string(index++)).c_str(), Vector3(1, 1, 1));
        Ref<Hashtable> args = daRuzuv::Hash("amount", Vector3(1, 2, 3));
        if (*easetype != '\0')
            args->set_Item("easetype"_s, System::String::New(easetype));
        Ref<daRuzuv> tween = Started(&daRuzuv::ShakePosition, object, args);
        // The same seed before each application makes the poses comparable, so any difference
        // between them could come only from the ease type. At 0.25 the bands are three quarters of
        // the amplitudes: 0.75, 1.5 and 2.25.
        GetScriptingRand().SetSeed(99);
        tween->SetTweenPercent(0.25F);
        poses.push_back(Components(object->get_transform()->get_position()));
    }
    // The object starts at the origin, so this rules out the case where the poses agree only
    // because nothing moved.
    EXPECT_NE(poses[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(poses[1], poses[0]);
    EXPECT_EQ(poses[2], poses[0]);
}

TEST_F(ShakeTweens, ARotationShakeTurnsAboutTheAxesOfItsSpace)
{
    // The object has to be tilted for the test to tell the spaces apart: from an unrotated start,
    // a turn about its own y axis and one about the world's are the same.
    const Vector3 tilt(20, 30, 10);
    for (Space space : {Space::Self, Space::World})
    {
        SCOPED_TRACE(space == Space::Self ? "Self" : "World");
        Ref<QuarnEngine::GameObject> object = MakePosed(space == Space::Self ? "Self" : "World", Vector3(0, 0, 0), tilt);
        Ref<daRuzuv> tween =
            Started(&daRuzuv::ShakeRotation, object, daRuzuv::Hash("amount", Vector3(0, 40, 0), "space", space));
        // A turn about y alone shows the space: Self keeps the object's up, World the world's.
        const Vector3 up = object->get_transform()->get_up();
        GetScriptingRand().SetSeed(5);
        tween->SetTweenPercent(0.0F);
        const float turn = (*tween->vector3s)[2].y;
        // The draw lies anywhere from -40 to 40 degrees. One close to zero would let either
        // multiplication order pass within the 0.01 tolerance, so the seed must give a turn of
        // more than a degree.
        ASSERT_GT(std::fabs(turn), 1.0F);
        // In a quaternion product the right-hand rotation applies first. The turn on the right is
        // therefore about the object's own axes, and the turn on the left about the world's.
        const Quaternion expected = space == Space::Self ? Quaternion::Euler(tilt) * Quaternion::Euler(0, turn, 0)
                                                         : Quaternion::Euler(0, turn, 0) * Quaternion::Euler(tilt);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), expected), 0.01F);
        if (space == Space::Self)
        {
            EXPECT_NEAR(Vector3::Distance(object->get_transform()->get_up(), up), 0.0F, 1e-4F);
        }
        tween->SetTweenPercent(1.0F);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), Quaternion::Euler(tilt)), 0.01F);
    }
}

TEST_F(ShakeTweens, BodiesAreAskedToMoveWhileTheTransformShowsThePoseBefore)
{
    // No expected pose is listed: the tween's own postUpdate supplies it, since this test is about
    // where the pose is sent and not how it is drawn.
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        Ref<Hashtable> args;
    };
    const Quaternion tilted = Quaternion::Euler(10, 20, 0);
    const Case cases[] = {
        {"shake position", &daRuzuv::ShakePosition, daRuzuv::Hash("amount", Vector3(1, 2, 3))},
        {"shake rotation", &daRuzuv::ShakeRotation, daRuzuv::Hash("amount", Vector3(5, 30, 5))},
        {"punch position", &daRuzuv::PunchPosition, daRuzuv::Hash("amount", Vector3(0, 1, 0), "space", Space::World)},
        {"punch rotation", &daRuzuv::PunchRotation, daRuzuv::Hash("amount", Vector3(0, 30, 0), "space", Space::World)},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Read before the index advances on the next line, so the bodies start at x = 0, 5, 10 and
        // 15, farther apart than the offsets used here can carry them.
        const Vector3 start(static_cast<float>(index) * 5.0F, 0, 0);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Body" + std::to_string(index++)).c_str(), start, Vector3(10, 20, 0));
        Ref<QuarnEngine::Rigidbody> body = AddBody(object);
        Ref<daRuzuv> tween = Started(c.launch, object, c.args);
        GetScriptingRand().SetSeed(21);
        // Slightly past the beginning, where a shake still has 95 percent of its amplitude and
        // both punches have already moved enough to pass the 0.1 thresholds below.
        tween->SetTweenPercent(0.05F);
        // The transform is where it was; the body holds the new pose.
        EXPECT_LT(Vector3::Distance(object->get_transform()->get_position(), start), 1e-5F);
        EXPECT_LT(AngleBetween(object->get_transform()->get_rotation(), tilted), 0.01F);
        const bool turns = System::String::Equals(tween->method, "rotation"_s);
        const Vector3 moved = BodyPosition(body);
        const float turned = AngleBetween(BodyRotation(body), tilted);
        // Together these two checks require exactly one kind of move: a rotation tween must leave
        // the body's position alone, and a position tween its rotation.
        EXPECT_EQ(Vector3::Distance(moved, start) > 0.1F, !turns);
        EXPECT_EQ(turned > 0.1F, turns);
        // The body is asked for exactly the pose the tween computed.
        if (turns)
        {
            // The field postUpdate has two meanings: Euler angles in degrees for rotation tweens,
            // as here, and a position for the others.
            EXPECT_LT(AngleBetween(BodyRotation(body), Quaternion::Euler(tween->postUpdate)), 0.01F);
        }
        else
        {
            EXPECT_LT(Vector3::Distance(moved, tween->postUpdate), 1e-5F);
        }
    }

    // A scale shake writes the scale whatever the body.
    Ref<QuarnEngine::GameObject> scaled = MakeObject("Scaled", Vector3(1, 1, 1));
    // The body is there only to show that it makes no difference. Unlike the poses above, the new
    // scale can be read from the transform at once.
    AddBody(scaled);
    Ref<daRuzuv> scale = Started(&daRuzuv::ShakeScale, scaled, daRuzuv::Hash("amount", Vector3(1, 1, 1)));
    GetScriptingRand().SetSeed(3);
    scale->SetTweenPercent(0.0F);
    EXPECT_EQ(Components(scaled->get_transform()->get_localScale()), Components(Vector3(1, 1, 1) + (*scale->vector3s)[2]));
}
} // namespace
