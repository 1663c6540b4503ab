// The scale family: ends from "scale", "amount" and per-axis keys, transforms read at launch, the
// speed rule, ScaleFrom's immediate start, the exact end at percentage 1, and ScaleUpdate's step.

#include <cmath>

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using ScaleTweens = TweenScene;

// Runs each launcher from scale (1, 2, 3) and checks both the computed end in slot 1 and the scale
// actually applied at percentage 1.
TEST_F(ScaleTweens, EachLauncherEndsWhereItsKeysSay)
{
    using Launcher = Ref<daRuzuv> (*)(Ref<QuarnEngine::GameObject>, Ref<Hashtable>);
    // ScaleAdd returns nothing, so this wrapper fetches the tween from the object to fit the
    // common signature. That is unambiguous only because each case has a fresh object with a
    // single tween.
    const Launcher add = [](Ref<QuarnEngine::GameObject> target, Ref<Hashtable> args) {
        daRuzuv::ScaleAdd(target, args);
        return target->GetComponent<daRuzuv>();
    };
    struct Case
    {
        const char* name;
        Launcher launch;
        Ref<Hashtable> args;
        std::array<float, 3> end;
    };
    // Axes without a key keep their start value: multiplying y by 3 gives (1, 6, 3), and adding -1
    // to z gives (1, 2, 2). When "scale" is present the axis keys are not used, and a "scale" of
    // an unusable kind leaves the end at the start.
    const Case cases[] = {
        {"by amount", &daRuzuv::ScaleBy, daRuzuv::Hash("amount", Vector3(2, 0.5F, 1)), {2, 1, 3}},
        {"by axis", &daRuzuv::ScaleBy, daRuzuv::Hash("y", 3), {1, 6, 3}},
        {"add amount", add, daRuzuv::Hash("amount", Vector3(1, 1, 1)), {2, 3, 4}},
        {"add axis", add, daRuzuv::Hash("z", -1), {1, 2, 2}},
        {"to x", &daRuzuv::ScaleTo, daRuzuv::Hash("x", 4), {4, 2, 3}},
        {"to scale over x", &daRuzuv::ScaleTo, daRuzuv::Hash("scale", Vector3(5, 5, 5), "x", 4), {5, 5, 5}},
        {"to a text scale", &daRuzuv::ScaleTo, daRuzuv::Hash("scale", "big"), {1, 2, 3}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakeObject(("Target" + std::to_string(index++)).c_str(), Vector3(1, 2, 3));
        Ref<daRuzuv> tween = c.launch(object, c.args);
        ASSERT_NE(tween, nullptr);
        tween->Initialize();
        EXPECT_EQ(Components((*tween->vector3s)[0]), (std::array<float, 3>{1, 2, 3}));
        EXPECT_EQ(Components((*tween->vector3s)[1]), c.end);
        tween->SetTweenPercent(1.0F);
        EXPECT_EQ(ScaleOf(object), c.end);
    }
    // A value of the wrong kind under a float key is an error that reaches the caller.
    Ref<daRuzuv> wrong = daRuzuv::ScaleBy(MakeObject("Wrong", Vector3(1, 1, 1)), daRuzuv::Hash("x", "two"));
    // Unlike the text under "scale", which is passed over, text under an axis key throws. It does
    // so in Initialize: the launch stands outside the check, so an exception there would fail the
    // test.
    EXPECT_THROW(wrong->Initialize(), Oxbind::ScriptException);
}

TEST_F(ScaleTweens, ATransformIsReadAtLaunchAndSpeedSetsTheTime)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> model = MakeObject("Model", Vector3(5, 6, 7));
    Ref<daRuzuv> tween = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", model->get_transform(), "time", 1));
    // Changed between launch and Initialize on purpose. An end of (9, 9, 9) would mean that the
    // transform was read too late.
    model->get_transform()->set_localScale(Vector3(9, 9, 9));
    tween->Initialize();
    EXPECT_EQ(Components((*tween->vector3s)[1]), (std::array<float, 3>{5, 6, 7}));
    // The launch has swapped the transform in the table for its scale vector, and it has added the
    // model's position and rotation keys beside it.
    EXPECT_EQ(Components(Oxbind::Unbox<Vector3>(tween->tweenArguments->get_Item("scale"_s))), (std::array<float, 3>{5, 6, 7}));
    EXPECT_TRUE(tween->tweenArguments->Contains("position"_s));
    EXPECT_TRUE(tween->tweenArguments->Contains("rotation"_s));

    // Distance 4 at speed 2: two seconds, whatever "time" said.
    Ref<daRuzuv> fast = daRuzuv::ScaleTo(MakeObject("Fast", Vector3(1, 1, 1)), daRuzuv::Hash("scale", Vector3(1, 1, 5), "speed", 2, "time", 7));
    fast->Initialize();
    EXPECT_EQ(fast->time, 2.0F);
}

TEST_F(ScaleTweens, SpeedSetsTheTimeFromTheDistanceForEveryMethod)
{
    struct Case
    {
        const char* name;
        // ScaleTo and ScaleBy return a tween, and a pointer to them does not convert to one
        // returning void, so the table wraps them in lambdas without captures. ScaleAdd already
        // fits and is used directly.
        void (*launch)(Ref<QuarnEngine::GameObject>, Ref<Hashtable>);
        Ref<Hashtable> args;
        float time;
    };
    // From (1, 2, 2) in every case.
    const Case cases[] = {
        // To (1, 5, 6): distance 5 at speed 2.
        {"to", [](Ref<QuarnEngine::GameObject> t, Ref<Hashtable> a) { daRuzuv::ScaleTo(t, a); },
         daRuzuv::Hash("scale", Vector3(1, 5, 6), "speed", 2, "time", 7), 2.5F},
        // Times (1, 4, 0.5) gives (1, 8, 1): distance sqrt(36 + 1) at speed 0.5.
        {"by amount", [](Ref<QuarnEngine::GameObject> t, Ref<Hashtable> a) { daRuzuv::ScaleBy(t, a); },
         daRuzuv::Hash("amount", Vector3(1, 4, 0.5F), "speed", 0.5F, "time", 7), 2.0F * std::sqrt(37.0F)},
        // z times 3 gives (1, 2, 6): distance 4 at speed 8.
        {"by axis", [](Ref<QuarnEngine::GameObject> t, Ref<Hashtable> a) { daRuzuv::ScaleBy(t, a); },
         daRuzuv::Hash("z", 3, "speed", 8), 0.5F},
        // Plus (0, 6, 8): distance 10 at speed 4.
        {"add amount", &daRuzuv::ScaleAdd, daRuzuv::Hash("amount", Vector3(0, 6, 8), "speed", 4, "time", 7), 2.5F},
        // y plus 3: distance 3 at speed 1.5.
        {"add axis", &daRuzuv::ScaleAdd, daRuzuv::Hash("y", 3, "speed", 1.5F), 2.0F},
        // Without speed, time is what "time" said.
        {"by, no speed", [](Ref<QuarnEngine::GameObject> t, Ref<Hashtable> a) { daRuzuv::ScaleBy(t, a); },
         daRuzuv::Hash("amount", Vector3(1, 4, 0.5F), "time", 7), 7.0F},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakeObject(("Speed" + std::to_string(index++)).c_str(), Vector3(1, 2, 2));
        c.launch(object, c.args);
        Ref<daRuzuv> tween = object->GetComponent<daRuzuv>();
        ASSERT_NE(tween, nullptr);
        tween->Initialize();
        // Compared within a few float steps rather than exactly, since the sqrt(37) case can round
        // differently in the tween and in the table.
        EXPECT_FLOAT_EQ(tween->time, c.time);
    }
}

TEST_F(ScaleTweens, ScaleFromStartsAtOnceAndPercentageOneLandsExactlyOnTheEnd)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    daRuzuv::ScaleFrom(object, Vector3(0, 0, 0), 1.0F);
    // The start scale is in place before Initialize has run, so the object does not show its old
    // scale while the tween waits. The old scale becomes the end, as slot 1 shows below.
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{0, 0, 0}));
    Ref<daRuzuv> from = object->GetComponent<daRuzuv>();
    from->Initialize();
    EXPECT_EQ(Components((*from->vector3s)[1]), (std::array<float, 3>{1, 1, 1}));

    // easeOutBack overshoots on the way and lands exactly at 1.
    Ref<QuarnEngine::GameObject> back = MakeObject("Back", Vector3(1, 1, 1));
    Ref<daRuzuv> tween = daRuzuv::ScaleTo(back, daRuzuv::Hash("scale", Vector3(1.3F, 2.7F, 0.1F), "easetype", "easeOutBack"));
    tween->Initialize();
    tween->SetTweenPercent(0.5F);
    // The usual easeOutBack curve is about 1.088 at the halfway point, so y stands near 1 + 1.7 *
    // 1.088 = 2.85, beyond its end of 2.7.
    EXPECT_GT(ScaleOf(back)[1], 2.7F);
    tween->SetTweenPercent(1.0F);
    // Start plus difference can miss values such as 1.3 or 0.1 by a rounding step, so the exact
    // comparison requires the end itself to be written at percentage 1.
    EXPECT_EQ(ScaleOf(back), (std::array<float, 3>{1.3F, 2.7F, 0.1F}));
}

TEST_F(ScaleTweens, ScaleUpdateTakesOneDampedStepWithoutCarriedVelocity)
{
    const float dt = QuarnEngine::Time::get_deltaTime();
    // With no time passing a damped step would not move, and the comparisons below would prove
    // nothing.
    ASSERT_GT(dt, 0.0F);
    const auto step = &DampStep;
    struct Case
    {
        const char* name;
        bool timed;
        float smoothTime;
    };
    // A "time" of 2 becomes a smooth time of 0.1, a factor of 0.05. Without the key the result is
    // the same as for a time of 1.
    for (const Case& c : {Case{"time 2", true, 0.1F}, Case{"no time", false, 0.05F}})
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakeObject(c.name, Vector3(1, 1, 1));
        float expected = 1.0F;
        // The second call continues from the scale the first one left, but the expected step is
        // given no velocity. Speed carried over from the first call would push z further than
        // expected.
        for (int call = 0; call < 2; ++call)
        {
            // Built anew for each call because ScaleUpdate writes into the caller's table. A
            // reused one would already hold a float under "time" on the second pass, and the
            // conversion would go untested.
            Ref<Hashtable> args = c.timed ? daRuzuv::Hash("scale", Vector3(1, 1, 3), "time", 2) : daRuzuv::Hash("scale", Vector3(1, 1, 3));
            daRuzuv::ScaleUpdate(object, args);
            expected = step(expected, 3.0F, c.smoothTime);
            // x and y already match their goal and must stay at exactly 1 while z moves.
            EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{1, 1, expected}));
            if (c.timed) // the caller's number became a float
            {
                EXPECT_TRUE(Oxbind::Is<float>(args->get_Item("time"_s)));
            }
        }
    }
}
} // namespace
