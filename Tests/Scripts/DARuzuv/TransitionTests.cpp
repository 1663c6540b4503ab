// The tween transition: its duration from the first tween, time turned into percentages, the play
// through the framework's own update on the manual clock, lists of targets, re-initialisation and
// destruction, and the kinds and lists it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Scripts/DARuzuv/tween/daRuzuvTransition.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;
using testing::ElementsAre;
using vx::daRuzuv;
using vx::daRuzuvTransition;
using vx::ETweenTransition;
using namespace Oxbind::Literals;

namespace
{
using TweenTransitions = TweenScene;

// Reads the world position, the same space in which MakePosed places its objects, so the two can
// be compared directly.
Vector3 PositionOf(const Ref<QuarnEngine::GameObject>& object)
{
    return object->get_transform()->get_position();
}

TEST_F(TweenTransitions, TimeOverTheFirstTweensDurationDrivesItsTweens)
{
    Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(nullptr);
    Ref<QuarnEngine::GameObject> object = transition->get_gameObject();
    EXPECT_EQ(object->get_name()->ToUTF8(), "daRuzuvTransition");
    // The first argument is the percentage to start at. At 0 the tween is set up but the object
    // has not moved, which the position check below relies on.
    transition->InitializeTransition_MoveBy(0, Vector3(0, 2, 0), 0.5F);
    EXPECT_EQ(transition->transitionDuration, 0.5F);
    EXPECT_EQ(Components(PositionOf(object)), (std::array<float, 3>{0, 0, 0}));
    transition->set_TransitionTime(0.25F);
    ExpectNear(PositionOf(object), Vector3(0, 1, 0), 1e-6F);

    // Started at 1: at the end at once.
    Ref<daRuzuvTransition> scale = daRuzuvTransition::CreateTransition(MakePosed("Scaled", Vector3(0, 0, 0), Vector3(0, 0, 0)));
    // Percentage 1 applies the end scale during initialisation, without a call to
    // set_TransitionTime. The arguments are percentage, scale and time.
    scale->InitializeTransition_ScaleTo2D(1, 2, 1);
    EXPECT_EQ(ScaleOf(scale->get_gameObject()), (std::array<float, 3>{2, 2, 1}));

    // A tween of no time: any time past 0 is the end, 0 the start.
    Ref<daRuzuvTransition> instant = daRuzuvTransition::CreateTransition(MakePosed("Instant", Vector3(0, 0, 0), Vector3(0, 0, 0)));
    // Dividing by this duration would give infinity for 0.01 and NaN for 0, so the two checks
    // below pin the result for a duration of zero. Going back to 0 also shows that the end is not
    // final: time may run backwards.
    instant->InitializeTransition_MoveBy(0, Vector3(3, 0, 0), 0);
    instant->set_TransitionTime(0.01F);
    ExpectNear(PositionOf(instant->get_gameObject()), Vector3(3, 0, 0));
    instant->set_TransitionTime(0);
    ExpectNear(PositionOf(instant->get_gameObject()), Vector3(0, 0, 0));
}

// Every shortcut starts at percentage 1, so the end scale can be read straight after the call. The
// start scale has three different components, so a mixed-up axis shows in the result.
TEST_F(TweenTransitions, TheScaleShortcutsFillTheAxesTheyName)
{
    using Shortcut = void (*)(daRuzuvTransition&);
    struct Case
    {
        const char* name;
        Shortcut initialize;
        std::array<float, 3> end; // from (2, 3, 4)
    };
    // "By" multiplies the start scale: (2, 3, 4) by (0.5, 2, 3) is (1, 6, 12). The 2D forms differ
    // in z: "by" leaves it at the object's 4, while "to" sets it to 1 whatever it was before.
    const Case cases[] = {
        {"by vector", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleBy(1, Vector3(0.5F, 2, 3), 1); }, {1, 6, 12}},
        {"by number", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleBy(1, 0.5F, 1); }, {1, 1.5F, 2}},
        {"by 2D number", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleBy2D(1, 0.5F, 1); }, {1, 1.5F, 4}},
        {"by 2D vector", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleBy2D(1, QuarnEngine::Vector2(2, 0.5F), 1); }, {4, 1.5F, 4}},
        {"to vector", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleTo(1, Vector3(5, 6, 7), 1); }, {5, 6, 7}},
        {"to number", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleTo(1, 3, 1); }, {3, 3, 3}},
        {"to 2D number", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleTo2D(1, 3, 1); }, {3, 3, 1}},
        {"to 2D vector", [](daRuzuvTransition& t) { t.InitializeTransition_ScaleTo2D(1, QuarnEngine::Vector2(5, 6), 1); }, {5, 6, 1}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh object, since a scale left by the case before would change what
        // "by" multiplies.
        Ref<QuarnEngine::GameObject> object = MakeObject(("Shortcut" + std::to_string(index++)).c_str(), Vector3(2, 3, 4));
        Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(object);
        c.initialize(*transition);
        EXPECT_EQ(ScaleOf(object), c.end);
    }
}

// Each kind by its number launches its own family's tween, and the move shortcuts fill their keys; a
// quarter of the way in, where the transition's own linear curve puts a quarter of the change.
TEST_F(TweenTransitions, EachKindByNumberAndEachMoveShortcutLaunchesItsTween)
{
    using Initialize = void (*)(daRuzuvTransition&);
    struct Case
    {
        const char* name;
        Initialize initialize;
        std::array<float, 3> position; // from (1, 2, 3)
        std::array<float, 3> scale;    // from (1, 1, 1)
    };
    // The kinds are cast from bare numbers so that a renumbered enum fails here. Each end is
    // chosen so that a quarter of the change is a whole number: a move to (5, 6, 7) from (1, 2, 3)
    // changes each axis by 4 and gives (2, 3, 4), and a scale to (9, 13, 17) from 1 changes by (8,
    // 12, 16) and gives (3, 4, 5).
    const Case cases[] = {
        {"0 move by", [](daRuzuvTransition& t) { t.InitializeTransition(ETweenTransition(0), 0.25F, daRuzuv::Hash("amount", Vector3(4, 4, 4), "time", 1.0F)); },
         {2, 3, 4}, {1, 1, 1}},
        {"1 move to", [](daRuzuvTransition& t) { t.InitializeTransition(ETweenTransition(1), 0.25F, daRuzuv::Hash("position", Vector3(5, 6, 7), "time", 1.0F)); },
         {2, 3, 4}, {1, 1, 1}},
        {"2 scale by", [](daRuzuvTransition& t) { t.InitializeTransition(ETweenTransition(2), 0.25F, daRuzuv::Hash("amount", Vector3(5, 9, 13), "time", 1.0F)); },
         {1, 2, 3}, {2, 3, 4}},
        {"3 scale to", [](daRuzuvTransition& t) { t.InitializeTransition(ETweenTransition(3), 0.25F, daRuzuv::Hash("scale", Vector3(9, 13, 17), "time", 1.0F)); },
         {1, 2, 3}, {3, 4, 5}},
        {"move to shortcut", [](daRuzuvTransition& t) { t.InitializeTransition_MoveTo(0.25F, Vector3(5, 6, 7), 1); }, {2, 3, 4}, {1, 1, 1}},
        {"move between shortcut", [](daRuzuvTransition& t) { t.InitializeTransition_MoveBetween(0.25F, Vector3(1, 2, 3), Vector3(5, 6, 7), 1); },
         {2, 3, 4}, {1, 1, 1}},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<QuarnEngine::GameObject> object = MakePosed(("Kind" + std::to_string(index++)).c_str(), Vector3(1, 2, 3), Vector3(0, 0, 0));
        Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(object);
        // The expected values hold only for the linear curve; a quadratic ease-in, for one, would
        // have covered a sixteenth of the way at 0.25.
        EXPECT_EQ(transition->easeType, daRuzuv::EaseType::linear);
        c.initialize(*transition);
        EXPECT_EQ(transition->transitionDuration, 1.0F);
        ExpectNear(PositionOf(object), Vector3(c.position[0], c.position[1], c.position[2]), 1e-5F);
        // Position and scale are both checked in each case, so a kind that launched the wrong
        // family's tween would fail on both.
        EXPECT_EQ(ScaleOf(object), c.scale);
    }
}

TEST_F(TweenTransitions, APlayOvershootsInItsLastFrameThenLandsOnTheTarget)
{
    Ref<QuarnEngine::GameObject> object = MakePosed("Mover", Vector3(0, 0, 0), Vector3(0, 0, 0));
    // The receiver has to sit on the moved object, because OnTweenPercent reads the newest tween
    // of its own object.
    object->AddComponent<DARuzuvTests::TweenReceiver>();
    Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(object);
    // 0.11 s: the seventh frame of 1/60 s passes the end.
    transition->InitializeTransition(ETweenTransition::MoveBy, 0, daRuzuv::Hash("amount", Vector3(1, 0, 0), "time", 0.11F, "onupdate", "OnTweenPercent"));
    // Initialisation has already applied a percentage, so the list is emptied to count just the
    // calls of the play.
    DARuzuvTests::TweenReceiver::Calls().clear();
    transition->PlayTransition();
    // Ten frames are more than the play needs; the extra ones would add calls if the transition
    // kept driving its tween after the end.
    RunFrames(10);
    const std::vector<std::string>& calls = DARuzuvTests::TweenReceiver::Calls();
    ASSERT_EQ(calls.size(), 9u); // the play's own step, six frames under the end, the overshoot and the end
    EXPECT_EQ(calls.front(), "percent 0");
    // Covers calls 1 to 6, the last of them at 0.1 / 0.11, about 0.909. The bound is written as i
    // + 2 because size() is unsigned and a subtraction could wrap. substr(8) skips "percent ".
    for (size_t i = 1; i + 2 < calls.size(); ++i)
        EXPECT_LT(std::stof(calls[i].substr(8)), 1.0F) << calls[i];
    // The seventh frame is at about 0.1167 s, which is percentage 1.06. It is applied unclamped
    // before the closing call at exactly 1 brings the object back to its target.
    EXPECT_GT(std::stof(calls[7].substr(8)), 1.0F);
    EXPECT_EQ(calls[8], "percent 1");
    EXPECT_FALSE(transition->get_IsPlaying());
    ExpectNear(PositionOf(object), Vector3(1, 0, 0));
}

TEST_F(TweenTransitions, ListsShareEaseAndPercentAndOnlyTheLatestSetIsDrivenAndDestroyed)
{
    Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(nullptr);
    // The transition's own curve wins over the "easetype" in the arguments below. Half the time is
    // then a quarter of the way, 0.25 * 4 = 1, where linear would give 2.
    transition->easeType = daRuzuv::EaseType::easeInQuad;
    Ref<daRuzuvTransition::GameObjectList> first = Oxbind::New<daRuzuvTransition::GameObjectList>();
    first->Add(MakePosed("A", Vector3(0, 0, 0), Vector3(0, 0, 0)));
    first->Add(MakePosed("B", Vector3(5, 0, 0), Vector3(0, 0, 0)));
    transition->InitializeTransition(ETweenTransition::MoveBy, 0, daRuzuv::Hash("amount", Vector3(0, 4, 0), "easetype", "linear"), first);
    transition->set_TransitionTime(0.5F);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ((*transition->GetTweens())[i]->easeType, daRuzuv::EaseType::easeInQuad);
        EXPECT_EQ(PositionOf((*first)[i]).y, 1.0F);
    }
    // The tweens are copied out now, because the next initialisation replaces what GetTweens
    // returns and the old ones must still be checked at the end.
    Ref<Oxbind::Array<daRuzuv>> firstTweens = Oxbind::Array<daRuzuv>::New({(*transition->GetTweens())[0], (*transition->GetTweens())[1]});

    Ref<QuarnEngine::GameObject> later = MakePosed("C", Vector3(0, 0, 0), Vector3(0, 0, 0));
    transition->InitializeTransition(ETweenTransition::MoveTo, 0, daRuzuv::Hash("position", Vector3(0, 0, 8)), later);
    transition->set_TransitionTime(1);
    // The first set keeps the pose of its last percentage: it is no longer driven, nor is it taken
    // back to its start.
    EXPECT_EQ(PositionOf((*first)[0]).y, 1.0F);
    ExpectNear(PositionOf(later), Vector3(0, 0, 8));
    Ref<daRuzuv> second = (*transition->GetTweens())[0];
    // Two tweens of the first set and one of the second: a new initialisation does not remove the
    // older tweens from the registry.
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 3);

    QuarnEngine::Object::Destroy(transition);
    // The frame lets the destruction take effect before the tweens are checked. The references
    // held here stay non-null afterwards, which is why the checks go through Alive.
    RunFrames(1);
    EXPECT_FALSE(Alive(second));
    EXPECT_TRUE(Alive((*firstTweens)[0]) && Alive((*firstTweens)[1]));
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 2);
}

// A refused initialisation logs one error and leaves an empty list of tweens, not a null one.
TEST_F(TweenTransitions, AnUnknownKindOrAnEmptyListDrivesNothing)
{
    Ref<daRuzuvTransition> transition = daRuzuvTransition::CreateTransition(nullptr);
    transition->InitializeTransition(static_cast<ETweenTransition>(7), 0, daRuzuv::Hash("amount", Vector3(1, 0, 0)));
    EXPECT_EQ(transition->GetTweens()->get_Count(), 0);
    transition->InitializeTransition(ETweenTransition::MoveBy, 0, daRuzuv::Hash("amount", Vector3(1, 0, 0)),
                                     Oxbind::New<daRuzuvTransition::GameObjectList>());
    EXPECT_EQ(transition->GetTweens()->get_Count(), 0);
    // With no tweens there is no first one to take a duration from, yet setting the time must
    // neither throw nor log: the expected log below holds just the two errors of the
    // initialisations.
    transition->set_TransitionTime(1);
    EXPECT_EQ(daRuzuv::Registry()->get_Count(), 0);
    EXPECT_THAT(LogStartingWith("daRuzuv"),
                ElementsAre("daRuzuv Error: Unsupported tween transition kind!", "daRuzuv Error: A tween transition needs at least one target!"));
}
} // namespace
