// Tween control: counting by type filter, stopping across the registry, by name and by object,
// pausing with a pending delay and resuming into a restart, and reaching descendants.

#include <gtest/gtest.h>

#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using DARuzuvTests::TweenReceiver;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using System::String;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using TweenControl = TweenScene;

// Builds scale tweens on small objects, then counts, pauses, resumes and stops them by object,
// type filter or name. Started() initialises a tween at once, so a test needs no frame before it
// can control it, and hands it back for use in the same expression. Two kinds of state are
// checked: the static registry, which is empty as soon as Stop() returns, and the components on
// the objects, which the tests look at only after a further frame.
Ref<daRuzuv> Started(Ref<daRuzuv> tween)
{
    tween->Initialize();
    return tween;
}

TEST_F(TweenControl, CountFiltersByTypeAndMethodPrefixIgnoringCase)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    Started(daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    Started(daRuzuv::ScaleBy(object, daRuzuv::Hash("amount", Vector3(2, 2, 2))));
    Started(daRuzuv::ScaleTo(MakeObject("Other", Vector3(1, 1, 1)), daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    struct Case
    {
        const char* filter;
        int onObject;
        int inRegistry;
    };
    // A filter matches when type and method joined, such as "scaleto", begin with it in any case.
    // "scale" therefore finds both tweens on the object and all three in the registry, the empty
    // filter finds the same, and "scaletox" is longer than the text it is compared with and finds
    // none.
    const Case cases[] = {{"scale", 2, 3}, {"ScaleBy", 1, 1}, {"SCALETO", 1, 2}, {"", 2, 3}, {"scaletox", 0, 0}, {"move", 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(daRuzuv::Count(object, String::New(c.filter)), c.onObject);
        EXPECT_EQ(daRuzuv::Count(String::New(c.filter)), c.inRegistry);
    }
    EXPECT_EQ(daRuzuv::Count(object), 2);
    EXPECT_EQ(daRuzuv::Count(), 3);
    // A null filter is an error, unlike the empty one, which matches everything.
    EXPECT_THROW(daRuzuv::Count(object, Ref<String>()), Oxbind::ScriptException);
}

TEST_F(TweenControl, StopEndsEveryTweenOfTheRegistryOnceAndStopByNameIsExact)
{
    Ref<QuarnEngine::GameObject> a = MakeObject("A", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> b = MakeObject("B", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> c = MakeObject("C", Vector3(1, 1, 1));
    // Registry, front to back: A, B, A, C.
    Started(daRuzuv::ScaleTo(c, daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    // A gets two tweens with B's between them, so a stop that goes from target to target meets A a
    // second time.
    Started(daRuzuv::ScaleTo(a, daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    Started(daRuzuv::ScaleTo(b, daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    Started(daRuzuv::ScaleBy(a, daRuzuv::Hash("amount", Vector3(2, 2, 2))));
    ASSERT_EQ(daRuzuv::Count(), 4);
    daRuzuv::Stop();
    EXPECT_EQ(daRuzuv::Count(), 0);
    RunFrames(1);
    for (const auto& object : {a, b, c})
        EXPECT_EQ(daRuzuv::Count(object), 0);

    // A table naming a target that is gone is passed over by the registry-wide forms.
    Ref<daRuzuv> by = Started(daRuzuv::ScaleBy(b, daRuzuv::Hash("amount", Vector3(2, 2, 2))));
    Ref<daRuzuv> to = Started(daRuzuv::ScaleTo(b, daRuzuv::Hash("scale", Vector3(2, 2, 2))));
    Ref<QuarnEngine::GameObject> gone = MakeObject("Gone", Vector3(1, 1, 1));
    daRuzuv::Launch(MakeObject("Holder", Vector3(1, 1, 1)), daRuzuv::Hash("target", gone, "type", "scale", "method", "to"));
    // The table stays in the registry while its target no longer exists, which is the state the
    // next three calls have to get past.
    QuarnEngine::Object::DestroyImmediate(gone);
    EXPECT_NO_THROW(daRuzuv::Pause());
    EXPECT_NO_THROW(daRuzuv::Resume());
    EXPECT_NO_THROW(daRuzuv::Stop("scaleby"_s));
    RunFrames(1);
    EXPECT_FALSE(Alive(by));
    EXPECT_TRUE(Alive(to));
    // Left are the ScaleTo on B and the entry whose target is gone; the filter removed only the
    // ScaleBy.
    EXPECT_EQ(daRuzuv::Count(), 2);
    daRuzuv::Stop();
    EXPECT_EQ(daRuzuv::Count(), 0);

    struct Case
    {
        const char* name; // null: stop the unnamed
        std::vector<bool> alive; // "a", "A", unnamed
    };
    // Names are compared exactly, so "a" and "A" are different tweens. Null stops just the unnamed
    // one, and "b" belongs to none of them.
    const Case cases[] = {{"a", {false, true, true}}, {"A", {true, false, true}}, {nullptr, {true, true, false}}, {"b", {true, true, true}}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name != nullptr ? k.name : "null");
        Ref<QuarnEngine::GameObject> object = MakeObject("Named", Vector3(1, 1, 1));
        Ref<Oxbind::Array<daRuzuv>> tweens = Oxbind::Array<daRuzuv>::New(3);
        (*tweens)[0] = Started(daRuzuv::ScaleTo(object, daRuzuv::Hash("name", "a", "scale", Vector3(2, 2, 2))));
        (*tweens)[1] = Started(daRuzuv::ScaleBy(object, daRuzuv::Hash("name", "A", "amount", Vector3(2, 2, 2))));
        (*tweens)[2] = Started(daRuzuv::Launch(object, daRuzuv::Hash("type", "scale", "method", "add", "amount", Vector3(1, 1, 1))));
        daRuzuv::StopByName(k.name != nullptr ? String::New(k.name) : Ref<String>());
        RunFrames(1);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Alive((*tweens)[i]), k.alive[static_cast<size_t>(i)]) << i;
        // Clears what survived, so the next case does not begin with tweens from this one.
        daRuzuv::Stop();
        RunFrames(1);
    }
}

TEST_F(TweenControl, PauseKeepsTheRestOfADelayAndResumeRestartsAfterIt)
{
    RunFrames(10);
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    object->AddComponent<TweenReceiver>();
    Ref<daRuzuv> tween = Started(daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(3, 3, 3), "delay", 3, "onstart", "OnTweenPing")));
    // Initialize() has already reported the start once; a restart later shows as a second call.
    ASSERT_EQ(TweenReceiver::Calls().size(), 1U);
    // Its delay wait begins now; a second later it is paused.
    tween->delayStarted = QuarnEngine::Time::get_time();
    RunFrames(60);
    ASSERT_NEAR(QuarnEngine::Time::get_time() - tween->delayStarted, 1.0F, 1e-4F);
    daRuzuv::Pause(object);
    // One second of the 3 second delay has passed, so pausing stores the remaining 2 in the
    // tween's delay.
    EXPECT_NEAR(tween->delay, 2.0F, 1e-4F);
    EXPECT_TRUE(tween->isPaused);
    EXPECT_FALSE(tween->get_enabled());

    // A paused tween still follows its percentage.
    tween->SetTweenPercent(0.5F);
    // Halfway from scale 1 to 3 is 2, applied although the component is disabled.
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{2, 2, 2}));

    daRuzuv::Resume(object);
    EXPECT_FALSE(tween->isPaused);
    EXPECT_TRUE(tween->wasPaused);
    const float resumed = QuarnEngine::Time::get_time();
    // Stops just short of the remaining 2 seconds, when the start must not have run again; the
    // next loop goes just past them. The guard ends the loop after 1000 frames should time not
    // advance.
    for (int guard = 0; guard < 1000 && QuarnEngine::Time::get_time() < resumed + 1.95F; ++guard)
        RunFrames(1);
    EXPECT_EQ(TweenReceiver::Calls().size(), 1U);
    for (int guard = 0; guard < 1000 && QuarnEngine::Time::get_time() < resumed + 2.05F; ++guard)
        RunFrames(1);
    // Restarted: the start ran again and the tween kept itself instead of leaving as its own repeat.
    EXPECT_EQ(TweenReceiver::Calls().size(), 2U);
    EXPECT_FALSE(tween->wasPaused);
    RunFrames(1);
    EXPECT_TRUE(Alive(tween));
    EXPECT_EQ(daRuzuv::Count(), 1);
    tween->SetTweenPercent(1.0F);
    // The end is still the scale first asked for, although the restart found the object at 2.
    EXPECT_EQ(ScaleOf(object), (std::array<float, 3>{3, 3, 3}));
}

TEST_F(TweenControl, PauseResumeAndStopReachDescendantsWhenAsked)
{
    Ref<QuarnEngine::GameObject> parent = MakeObject("Parent", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> child = MakeObject("Child", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> grandchild = MakeObject("Grandchild", Vector3(1, 1, 1));
    child->get_transform()->set_parent(parent->get_transform());
    grandchild->get_transform()->set_parent(child->get_transform());
    Ref<daRuzuv> deep = Started(daRuzuv::ScaleTo(grandchild, daRuzuv::Hash("scale", Vector3(2, 2, 2))));

    daRuzuv::Pause(parent);
    EXPECT_FALSE(deep->isPaused);
    // Reaching descendants is not enough: the filter "move" doesn't match a scale tween, so
    // nothing is paused.
    daRuzuv::Pause(parent, "move"_s, true);
    EXPECT_FALSE(deep->isPaused);
    daRuzuv::Pause(parent, true);
    EXPECT_TRUE(deep->isPaused);
    // The filter and the descendants flag work together here, and resuming enables the component
    // again.
    daRuzuv::Resume(parent, "scaleto"_s, true);
    EXPECT_FALSE(deep->isPaused);
    EXPECT_TRUE(deep->get_enabled());
    daRuzuv::Stop(parent, true);
    RunFrames(1);
    EXPECT_FALSE(Alive(deep));
    EXPECT_EQ(daRuzuv::Count(), 0);
}
} // namespace
