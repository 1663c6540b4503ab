// The life cycle on scale tweens: percentages applied as given with the update callback, callbacks by
// name to a receiver, the bad-callback error, and conflicts between tweens on one object.

#include <gtest/gtest.h>

#include "Tests/Scripts/DARuzuv/TweenScene.h"

using DARuzuvTests::TweenReceiver;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using TweenLifeCycle = TweenScene;

// Steps tweens by hand, Initialize first and then SetTweenPercent, so each check sees a known
// percentage instead of one that depends on frame time. The receivers write to one list behind
// TweenReceiver::Calls(), so the expected entries add up from block to block until the list is
// cleared for the child case.
TEST_F(TweenLifeCycle, PercentagesApplyAsGivenAndCallBackByNameUnlessTheTweenIsAChild)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    object->AddComponent<TweenReceiver>();
    Ref<daRuzuv> tween = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(3, 3, 3), "onstart", "OnTweenStart",
                                                                "onstartparams", "go", "onupdate", "OnTweenUpdate",
                                                                "onupdateparams", 7));
    // The start callback runs inside Initialize, so "start go" is in the list before any
    // percentage has been applied.
    tween->Initialize();
    EXPECT_TRUE(tween->isRunning);
    EXPECT_EQ(TweenReceiver::Calls(), (std::vector<std::string>{"start go"}));
    tween->SetTweenPercent(0.5F);
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{2, 2, 2}));
    // The scale is worked out from start and end, not added to, so a repeat of 0.5 gives 1 + (3 -
    // 1) * 0.5 = 2 again. The update callback still runs a second time.
    tween->SetTweenPercent(0.5F);
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{2, 2, 2}));
    EXPECT_EQ(TweenReceiver::Calls(), (std::vector<std::string>{"start go", "update 7", "update 7"}));
    // Not clamped: the linear curve clamps, the percentage stays as given.
    tween->SetTweenPercent(1.5F);
    EXPECT_EQ(tween->percentage, 1.5F);
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{3, 3, 3}));

    // A receiver named by "...target"; an object without such a method is no error.
    Ref<QuarnEngine::GameObject> other = MakeObject("Other", Vector3(1, 1, 1));
    other->AddComponent<TweenReceiver>();
    // The tweened object is given no receiver of its own, so the "ping" can arrive only through
    // "onupdatetarget".
    Ref<daRuzuv> elsewhere = daRuzuv::ScaleTo(MakeObject("Silent", Vector3(1, 1, 1)),
                                              daRuzuv::Hash("scale", Vector3(2, 2, 2), "onupdate", "OnTweenPing", "onupdatetarget", other));
    elsewhere->Initialize();
    elsewhere->SetTweenPercent(1.0F);
    Ref<daRuzuv> nobody = daRuzuv::ScaleTo(MakeObject("Nobody", Vector3(1, 1, 1)),
                                           daRuzuv::Hash("scale", Vector3(2, 2, 2), "onupdate", "OnTweenPing"));
    nobody->Initialize();
    nobody->SetTweenPercent(1.0F);
    EXPECT_EQ(TweenReceiver::Calls().back(), "ping");
    // One start, three updates (0.5, 0.5 and 1.5) and one ping make five. The tween on "Nobody"
    // adds nothing; a sixth entry would mean its callback had reached a receiver elsewhere.
    EXPECT_EQ(TweenReceiver::Calls().size(), 5U);
    // The start callback's receiver is named the same way.
    Ref<daRuzuv> startsElsewhere = daRuzuv::ScaleTo(MakeObject("SilentStart", Vector3(1, 1, 1)),
                                                    daRuzuv::Hash("scale", Vector3(2, 2, 2), "onstart", "OnTweenStart", "onstartparams",
                                                                  "there", "onstarttarget", other));
    startsElsewhere->Initialize();
    EXPECT_EQ(TweenReceiver::Calls().back(), "start there");

    // "ischild" silences both callbacks.
    TweenReceiver::Calls().clear();
    Ref<QuarnEngine::GameObject> child = MakeObject("Child", Vector3(1, 1, 1));
    child->AddComponent<TweenReceiver>();
    Ref<daRuzuv> quiet = daRuzuv::ScaleTo(child, daRuzuv::Hash("scale", Vector3(2, 2, 2), "onstart", "OnTweenStart", "onupdate",
                                                               "OnTweenUpdate", "ischild", true));
    quiet->Initialize();
    quiet->SetTweenPercent(1.0F);
    // Silence concerns the callbacks alone: the child is still scaled to its end.
    EXPECT_EQ(ScaleOf(child), (std::array<float, 3>{2, 2, 2}));
    EXPECT_TRUE(TweenReceiver::Calls().empty());
    // The log has been gathering since the start of the test, so this also covers the tween on
    // "Nobody", whose method was not found.
    EXPECT_TRUE(LogStartingWith("daRuzuv Error").empty());
}

// The bad "onstart" is found during Initialize, which logs and marks the tween for destruction but
// still finishes its setup. Destruction waits for the frame, so the tween can be applied until
// then.
TEST_F(TweenLifeCycle, ANonTextCallbackLogsAndDestroysTheTweenButTheStartStillRuns)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    Ref<daRuzuv> tween = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(4, 4, 4), "onstart", 5));
    tween->Initialize();
    EXPECT_EQ(LogStartingWith("daRuzuv Error"), (std::vector<std::string>{"daRuzuv Error: Callback method references must be passed as a String!"}));
    EXPECT_TRUE(tween->isRunning);
    ASSERT_NE(tween->apply, nullptr);
    tween->SetTweenPercent(1.0F);
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{4, 4, 4}));
    // The component goes away with the frame; checking Alive before it would still find the tween.
    RunFrames(1);
    EXPECT_FALSE(Alive(tween));
    // Its table went with it.
    EXPECT_EQ(daRuzuv::Count(), 0);
}

TEST_F(TweenLifeCycle, WithoutAnApplyOrACurveAPercentageLogsOnceAndChangesNothing)
{
    struct Case
    {
        const char* name;
        Ref<System::Collections::Hashtable> args;
        const char* error;
    };
    const Case cases[] = {
        {"unknown method", daRuzuv::Hash("type", "scale", "method", "spin"),
         "daRuzuv Error: No apply operation for type 'scale' and method 'spin'!"},
        {"punch curve on a scale", daRuzuv::Hash("type", "scale", "method", "to", "scale", Vector3(2, 2, 2), "easetype", "punch"),
         "daRuzuv Error: No apply operation for type 'scale' and method 'to'!"},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakeObject(("Target" + std::to_string(index++)).c_str(), Vector3(1, 1, 1));
        // Launch takes "type" and "method" straight from the table, which lets a case name a pair
        // that has no apply operation.
        Ref<daRuzuv> tween = daRuzuv::Launch(object, daRuzuv::CleanArgs(c.args));
        tween->Initialize();
        // Counted after Initialize, because the log keeps the messages of the earlier case and of
        // the setup. The difference then shows what the single SetTweenPercent call logged.
        const size_t before = LogStartingWith("daRuzuv Error").size();
        tween->SetTweenPercent(0.5F);
        const std::vector<std::string> errors = LogStartingWith("daRuzuv Error");
        ASSERT_EQ(errors.size(), before + 1);
        EXPECT_EQ(errors.back(), c.error);
        // The percentage is still 0, not 0.5, so the call gives up before it stores the value it
        // was given.
        EXPECT_EQ(tween->percentage, 0.0F);
        EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{1, 1, 1}));
    }
}

TEST_F(TweenLifeCycle, ConflictsReplaceADifferingTweenDropAnExactRepeatAndStopAtAValueTween)
{
    struct Case
    {
        const char* name;
        // The one argument in which the two scale tweens can differ; the first is launched with a
        // time of 1.
        float secondTime;
        bool valueAhead;
        bool firstStays;
        bool secondStays;
    };
    const Case cases[] = {
        {"exact repeat leaves", 1.0F, false, true, false},
        {"another time replaces the first", 2.0F, false, false, true},
        {"a value tween ahead ends the check", 1.0F, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakeObject(c.name, Vector3(1, 1, 1));
        if (c.valueAhead)
        {
            // Added before the scale tweens, so it comes ahead of them among the object's
            // components. It is set up by hand, without a launcher, and so has no table filed for
            // it.
            Ref<daRuzuv> value = object->AddComponent<daRuzuv>();
            value->type = "value"_s;
            value->isRunning = true;
        }
        Ref<daRuzuv> first = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(2, 2, 2), "time", 1));
        first->Initialize();
        // The first tween was given the integer 1 and this one a float. 1.0F still counts as an
        // exact repeat, so the comparison does not depend on the number type the caller wrote.
        Ref<daRuzuv> second = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(2, 2, 2), "time", c.secondTime));
        second->Initialize();
        // The losing tween stays on the object until a frame has run, so survival can be judged
        // only after it.
        RunFrames(1);
        EXPECT_EQ(Alive(first), c.firstStays);
        EXPECT_EQ(Alive(second), c.secondStays);
        // Components are counted here and filed tables below. With the value tween ahead that is 1
        // + 1 + 1 = 3 components but 2 tables of type "scale".
        EXPECT_EQ(daRuzuv::Count(object), (c.valueAhead ? 1 : 0) + (c.firstStays ? 1 : 0) + (c.secondStays ? 1 : 0));
        // No table outlives its tween.
        EXPECT_EQ(daRuzuv::Count("scale"_s), (c.firstStays ? 1 : 0) + (c.secondStays ? 1 : 0));
        // The count by type is not limited to one object, so survivors of this case would add to
        // the next one's total.
        daRuzuv::Stop(object);
        RunFrames(1);
    }
    // Different methods of one family leave each other alone.
    Ref<QuarnEngine::GameObject> object = MakeObject("Methods", Vector3(1, 1, 1));
    daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(2, 2, 2)))->Initialize();
    daRuzuv::ScaleBy(object, daRuzuv::Hash("amount", Vector3(2, 2, 2)))->Initialize();
    // A tween dropped as a conflict would still be counted before this frame, and the check for 2
    // would prove nothing.
    RunFrames(1);
    EXPECT_EQ(daRuzuv::Count(object), 2);
}
} // namespace
