// The value family: the method chosen by the kind of "from", the value handed to "onupdate", the exact
// end at percentage 1, the speed rule of three kinds, the launcher's two errors, and the immediate
// steps over the frame's delta time.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Misc/PlayerLoop.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::Rect;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using testing::ElementsAre;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using ValueTweens = TweenScene;

// Goes through the launcher, so the arguments must include "from", "to" and an "onupdate" that
// ValueTo accepts.
Ref<daRuzuv> StartedValue(const Ref<QuarnEngine::GameObject>& object, const Ref<Hashtable>& args)
{
    return Started(&daRuzuv::ValueTo, object, args);
}

// Integer ends are converted when the values are generated: floats[0] holds the start and
// floats[1] the end. With no curve named, percentage 0.5 gives 5.
TEST_F(ValueTweens, IntegersBecomeAFloatTweenThatDeliversEachValueAndTheEndExactly)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    object->AddComponent<DARuzuvTests::TweenReceiver>();
    Ref<daRuzuv> tween = StartedValue(object, daRuzuv::Hash("from", 0, "to", 10, "onupdate", "OnTweenUpdate"));
    EXPECT_EQ(tween->method->ToUTF8(), "float");
    EXPECT_EQ((*tween->floats)[0], 0.0F);
    EXPECT_EQ((*tween->floats)[1], 10.0F);
    tween->SetTweenPercent(0.5F);
    // The current value is boxed into the tween's own arguments under "onupdateparams", and the
    // callback receives it from there; the receiver's "update 5" is the same value as text.
    EXPECT_EQ(Oxbind::Unbox<float>(tween->tweenArguments->get_Item("onupdateparams"_s)), 5.0F);
    EXPECT_THAT(DARuzuvTests::TweenReceiver::Calls(), ElementsAre("update 5"));

    // easeOutBack overshoots at 0.8 and still hands over exactly 10 at 1; the caller's own
    // "onupdateparams" does not survive the first application.
    Ref<daRuzuv> back = StartedValue(MakeObject("Back", Vector3(1, 1, 1)), daRuzuv::Hash("from", 0.0F, "to", 10.0F, "onupdate", "OnTweenUpdate",
                                                                                   "easetype", "easeOutBack", "onupdateparams", "mine"));
    // The usual easeOutBack curve is at about 1.046 here, so the value is about 10.46. This object
    // has no receiver, so the value is read from the arguments.
    back->SetTweenPercent(0.8F);
    EXPECT_GT(Oxbind::Unbox<float>(back->tweenArguments->get_Item("onupdateparams"_s)), 10.0F);
    back->SetTweenPercent(1.0F);
    EXPECT_EQ(Oxbind::Unbox<float>(back->tweenArguments->get_Item("onupdateparams"_s)), 10.0F);
}

// Each case is launched with its own arguments and checked for method, time and the value at half
// way. The values are compared as text, which lets one table hold five different types.
TEST_F(ValueTweens, EachKindEasesItsComponentsAndOnlyThreeKindsReadSpeed)
{
    struct Case
    {
        const char* name;
        Ref<Hashtable> args;
        const char* method;
        float time;
        std::string half; // "onupdateparams" at 0.5
    };
    // Where speed counts, time is distance over speed: (3, 4) has length 5, and 5 / 1 = 5 s; (0,
    // 6, 8) has length 10, and 10 / 2 = 5 s; 4 to -2 is 6 long, and 6 / 3 = 2 s, so the sign of
    // the change does not matter. Color and Rect ignore "speed" and keep the given time or the
    // default of 1 s.
    const Case cases[] = {
        {"vector2 speed", daRuzuv::Hash("from", Vector2(0, 0), "to", Vector2(3, 4), "speed", 1), "vector2", 5.0F, "(1.5, 2.0)"},
        {"vector3 speed", daRuzuv::Hash("from", Vector3(0, 0, 0), "to", Vector3(0, 6, 8), "speed", 2), "vector3", 5.0F, "(0.0, 3.0, 4.0)"},
        {"float speed", daRuzuv::Hash("from", 4, "to", -2, "speed", 3), "float", 2.0F, "1"},
        {"color keeps time", daRuzuv::Hash("from", Color(0, 0, 0, 0), "to", Color(1, 0.5F, 0, 1), "speed", 9, "time", 2), "color", 2.0F,
         "RGBA(0.500, 0.250, 0.000, 0.500)"},
        {"rect keeps default time", daRuzuv::Hash("from", Rect(0, 0, 10, 20), "to", Rect(2, 4, 30, 40), "speed", 9), "rect", 1.0F,
         "(x:1.00, y:2.00, width:20.00, height:30.00)"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Added here for all cases, since the launcher refuses arguments without a callback. It
        // changes the case's own table, which the const reference does not prevent because the
        // case holds just a reference to it.
        c.args->set_Item("onupdate"_s, "OnTweenUpdate"_s);
        Ref<daRuzuv> tween = StartedValue(MakeObject(("Value" + std::to_string(index++)).c_str(), Vector3(1, 1, 1)), c.args);
        EXPECT_EQ(tween->method->ToUTF8(), c.method);
        EXPECT_EQ(tween->time, c.time);
        tween->SetTweenPercent(0.5F);
        EXPECT_EQ(tween->tweenArguments->get_Item("onupdateparams"_s)->ToString()->ToUTF8(), c.half);
    }
    // A "to" of another kind than "from" is a type error of the generation.
    daRuzuv::ValueTo(MakeObject("Mixed", Vector3(1, 1, 1)), daRuzuv::Hash("from", Vector2(0, 0), "to", 3, "onupdate", "OnTweenUpdate"));
    // The launch above stands outside the check on purpose: it accepts the mixed kinds, and the
    // exception comes from Initialize, where the values are generated.
    EXPECT_THROW(NewestTween(QuarnEngine::GameObject::Find("Mixed"_s))->Initialize(), Oxbind::ScriptException);
}

// The first call lacks only the callback, the second has everything but uses strings as its ends.
// Both are refused before a component is added, so neither the object nor the registry holds a
// tween.
TEST_F(ValueTweens, TheLauncherRefusesAMissingCallbackOrAnUnsupportedKind)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    daRuzuv::ValueTo(object, daRuzuv::Hash("from", 0, "to", 1));
    daRuzuv::ValueTo(object, daRuzuv::Hash("from", "a", "to", "b", "onupdate", "OnTweenUpdate"));
    EXPECT_EQ(object->GetComponent<daRuzuv>(), nullptr);
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 0);
    EXPECT_THAT(LogStartingWith("daRuzuv"),
                ElementsAre("daRuzuv Error: ValueTo() requires an 'onupdate' callback function and a 'from' and 'to' property.  The supplied "
                            "'onupdate' callback must accept a single argument that is the same type as the supplied 'from' and 'to' properties!",
                            "daRuzuv Error: ValueTo() only works with interpolating Vector3s, Vector2s, floats, ints, Rects and Colors!"));
}

TEST_F(ValueTweens, ImmediateStepsMoveBySpeedTimesFrameTimeWithoutClamp)
{
    RunFrames(1);
    // The clock is advanced by hand and the loop run directly, to get a frame of 0.02 s in place
    // of the one RunFrames would make.
    m_Clock.Advance(0.02);
    ASSERT_TRUE(PlayerLoop());
    const float dt = QuarnEngine::Time::get_deltaTime();
    // An assertion that ends the test, because all the numbers below follow from this frame time.
    ASSERT_NEAR(dt, 0.02F, 1e-6F);
    // The step is (to - from) * speed * delta time: 10 * 5 * 0.02 = 1.
    EXPECT_NEAR(daRuzuv::FloatUpdate(0, 10, 5), 1.0F, 1e-5F);
    // Here speed times frame time is 2, so the result is 20, twice as far as the target of 10.
    // Callers get this overshoot unchanged.
    EXPECT_NEAR(daRuzuv::FloatUpdate(0, 10, 100), 20.0F, 1e-4F);
    // Exact equality works because the product is written in the same order as the step is
    // computed and the start is 0; another order could differ in the last bit.
    EXPECT_EQ(daRuzuv::FloatUpdate(0, 10, 5), 10.0F * 5.0F * dt);

    // A speed of 5 over 0.02 s is a tenth of the way, and each axis goes in its own direction: x
    // rises from 0 to 1 while y falls from 10 to 9.
    const Vector2 v2 = daRuzuv::Vector2Update(Vector2(0, 10), Vector2(10, 0), 5);
    EXPECT_NEAR(v2.x, 1.0F, 1e-5F);
    EXPECT_NEAR(v2.y, 9.0F, 1e-5F);
    ExpectNear(daRuzuv::Vector3Update(Vector3(0, 0, 0), Vector3(10, -20, 30), 5), Vector3(1, -2, 3), 1e-5F);

    // Every field goes the same tenth of its way.
    const Rect r = daRuzuv::RectUpdate(Rect(0, 10, 100, 0), Rect(10, 0, 200, 50), 5);
    EXPECT_NEAR(r.get_x(), 1.0F, 1e-5F);
    EXPECT_NEAR(r.get_y(), 9.0F, 1e-5F);
    // The tenth is taken of the difference, not of the target: 100 + (200 - 100) / 10 = 110.
    EXPECT_NEAR(r.get_width(), 110.0F, 1e-4F);
    EXPECT_NEAR(r.get_height(), 5.0F, 1e-5F);
}
} // namespace
