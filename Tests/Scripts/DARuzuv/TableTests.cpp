// Argument tables: Hash, CleanArgs, filing by Launch with its id, and the reading of the generic keys
// by RetrieveArgs (enumerations by value or text with their fallbacks, exact kinds elsewhere).

#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Scripts/DARuzuv/TweenScene.h"

using Oxbind::Box;
using Oxbind::Ref;
using Oxbind::Unbox;
using QuarnEngine::Vector3;
using System::Collections::Hashtable;
using vx::daRuzuv;
using namespace Oxbind::Literals;

namespace
{
using TweenTables = TweenScene;

// These numbers are written out so that a changed default or a reordered enumeration fails here,
// instead of quietly altering tweens that leave a key out or pass a number.
TEST_F(TweenTables, TheDefaultsAndTheEnumerationValues)
{
    using D = daRuzuv::Defaults;
    EXPECT_EQ(D::time, 1.0F);
    EXPECT_EQ(D::delay, 0.0F);
    EXPECT_EQ(D::namedColorValue, daRuzuv::NamedValueColor::_Color);
    EXPECT_EQ(D::loopType, daRuzuv::LoopType::none);
    EXPECT_EQ(D::easeType, daRuzuv::EaseType::linear);
    EXPECT_EQ(D::lookSpeed, 3.0F);
    EXPECT_FALSE(D::isLocal);
    EXPECT_EQ(static_cast<int32_t>(D::space), 1) << "Self";
    EXPECT_FALSE(D::orientToPath);
    EXPECT_EQ(D::color.r, 1.0F);
    EXPECT_EQ(D::color.g, 1.0F);
    EXPECT_EQ(D::color.b, 1.0F);
    EXPECT_EQ(D::color.a, 1.0F);
    EXPECT_EQ(D::updateTimePercentage, 0.05F);
    EXPECT_EQ(D::updateTime, 0.05F);
    EXPECT_EQ(D::cameraFadeDepth, 999999);
    EXPECT_EQ(D::lookAhead, 0.05F);
    EXPECT_FALSE(D::useRealTime);
    EXPECT_EQ(D::up, Vector3(0, 1, 0));

    // The stored and passed numbers of the enumerations.
    const std::pair<int32_t, int32_t> values[] = {
        {static_cast<int32_t>(daRuzuv::EaseType::easeInQuad), 0},      {static_cast<int32_t>(daRuzuv::EaseType::easeInOutCirc), 20},
        {static_cast<int32_t>(daRuzuv::EaseType::linear), 21},         {static_cast<int32_t>(daRuzuv::EaseType::spring), 22},
        {static_cast<int32_t>(daRuzuv::EaseType::easeInBounce), 23},   {static_cast<int32_t>(daRuzuv::EaseType::easeInBack), 26},
        {static_cast<int32_t>(daRuzuv::EaseType::easeInElastic), 29},  {static_cast<int32_t>(daRuzuv::EaseType::punch), 32},
        {static_cast<int32_t>(daRuzuv::LoopType::loop), 1},            {static_cast<int32_t>(daRuzuv::LoopType::pingPong), 2},
        {static_cast<int32_t>(daRuzuv::NamedValueColor::_SpecColor), 1}, {static_cast<int32_t>(daRuzuv::NamedValueColor::_Emission), 2},
        {static_cast<int32_t>(daRuzuv::NamedValueColor::_ReflectColor), 3},
    };
    // The listed values pin the order of the whole list. An enumerator inserted before linear, for
    // example, would move linear from 21 to 22 and shift every later one too.
    for (const auto& [actual, expected] : values)
        EXPECT_EQ(actual, expected);
}

TEST_F(TweenTables, HashBuildsCleanArgsConvertsAndLowersAndBadTablesFileNothing)
{
    // There are three outcomes for Hash: no arguments give an empty table, a repeated key throws,
    // and an odd number of arguments gives a null table and one log line. The exact comparison of
    // the log also shows that the first two calls logged nothing.
    EXPECT_EQ(daRuzuv::Hash()->get_Count(), 0);
    EXPECT_THROW(daRuzuv::Hash("time", 1, "time", 2), Oxbind::ScriptException);
    EXPECT_EQ(daRuzuv::Hash("time"), nullptr);
    EXPECT_EQ(LogStartingWith("Tween Error"), (std::vector<std::string>{"Tween Error: Hash requires an even number of arguments!"}));

    // Integers and doubles become float32 in the caller's table too; keys are lowered only in the copy.
    Ref<Hashtable> args = daRuzuv::Hash("Time", 2, "EaseType", "easeOutExpo", "Delay", 0.1, "Scale", Vector3(1, 2, 3));
    // The result is a separate table, but converted values are also written back to the one passed
    // in. Code that keeps its table after a launch will therefore find floats where it had put
    // integers or doubles.
    Ref<Hashtable> clean = daRuzuv::CleanArgs(args);
    EXPECT_EQ(Unbox<float>(clean->get_Item("time"_s)), 2.0F);
    EXPECT_EQ(Unbox<float>(clean->get_Item("delay"_s)), 0.1F);
    EXPECT_EQ(clean->get_Item("easetype"_s)->ToString()->ToUTF8(), "easeOutExpo");
    EXPECT_EQ(Components(Unbox<Vector3>(clean->get_Item("scale"_s))), (std::array<float, 3>{1, 2, 3}));
    EXPECT_FALSE(clean->Contains("Time"_s));
    EXPECT_EQ(Unbox<float>(args->get_Item("Time"_s)), 2.0F);
    EXPECT_EQ(Unbox<float>(args->get_Item("Delay"_s)), 0.1F);
    // The caller's keys keep their own spelling, so "Time" is still there and "time" is not.
    EXPECT_FALSE(args->Contains("time"_s));
    // Insertion order is kept, so walks over a table are repeatable.
    EXPECT_EQ(clean->KeyAt(0)->ToString()->ToUTF8(), "time");
    EXPECT_EQ(clean->KeyAt(3)->ToString()->ToUTF8(), "scale");

    // Keys equal but for case, or a null value: the launch stops before anything is filed.
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    // The two keys differ for Hash, which accepts them, and collide only once lowered, so the
    // exception comes from the launch.
    EXPECT_THROW(daRuzuv::ScaleTo(object, daRuzuv::Hash("time", 1, "TIME", 2)), Oxbind::ScriptException);
    EXPECT_THROW(daRuzuv::ScaleTo(object, daRuzuv::Hash("time", 1, "onstart", nullptr)), Oxbind::ScriptException);
    // A missing target files nothing either.
    EXPECT_THROW(daRuzuv::ScaleTo(nullptr, daRuzuv::Hash("time", 1)), Oxbind::ScriptException);
    // The registry has to be empty after all three failures. A table left behind would be counted
    // as a tween that has no component to finish it.
    EXPECT_EQ(daRuzuv::Count(), 0);
    EXPECT_EQ(daRuzuv::Count(object), 0);

    // A generated id is GUID text; a given one stays.
    Ref<daRuzuv> generated = daRuzuv::ScaleTo(object, daRuzuv::Hash("time", 1));
    // Initialize is called directly so that the test need not run a frame. It is what copies the
    // id from the filed table into the field read next.
    generated->Initialize();
    const std::string id = generated->id->ToUTF8();
    // The layout is 8-4-4-4-12: 32 hexadecimal digits and four hyphens make 36 characters, with
    // the hyphens at indices 8, 13, 18 and 23.
    ASSERT_EQ(id.size(), 36U);
    for (size_t i = 0; i < id.size(); ++i)
    {
        SCOPED_TRACE(id);
        if (i == 8 || i == 13 || i == 18 || i == 23)
            EXPECT_EQ(id[i], '-');
        else
            EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(id[i])));
    }
    Ref<daRuzuv> given = daRuzuv::ScaleBy(object, daRuzuv::Hash("id", "mine", "amount", Vector3(2, 2, 2)));
    given->Initialize();
    EXPECT_EQ(given->id->ToUTF8(), "mine");
    EXPECT_NE(daRuzuv::GenerateID()->ToUTF8(), daRuzuv::GenerateID()->ToUTF8());
}

// A key can end in three ways: taken as given, replaced by the default with a warning, or parsed
// as a number outside the enumeration. In the last case "99" is kept without a warning, but no
// curve matches it and ease stays null. Box(16) would be a valid number, yet cleaning has turned
// it into a float, which is neither the enumeration nor text.
TEST_F(TweenTables, EnumerationKeysTakeValuesOrTextAndFallBackWithAWarning)
{
    struct Case
    {
        const char* name;
        Ref<System::Object> easetype; // null: no key
        daRuzuv::EaseType expected;
        bool curve;
        bool warned;
    };
    const Case cases[] = {
        {"value", Box(daRuzuv::EaseType::easeInBack), daRuzuv::EaseType::easeInBack, true, false},
        {"capitals", "EASEOUTEXPO"_s, daRuzuv::EaseType::easeOutExpo, true, false},
        {"number cleaned to a float", Box(16), daRuzuv::EaseType::linear, true, true},
        {"decimal text out of range", "99"_s, static_cast<daRuzuv::EaseType>(99), false, false},
        {"unknown text", "wobbly"_s, daRuzuv::EaseType::linear, true, true},
        {"absent", nullptr, daRuzuv::EaseType::linear, true, false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log keeps growing from case to case, so each one compares against the count taken
        // just before it.
        const size_t warningsBefore = LogStartingWith("daRuzuv: Unsupported").size();
        Ref<QuarnEngine::GameObject> object = MakeObject(("Target" + std::to_string(index++)).c_str(), Vector3(1, 1, 1));
        Ref<Hashtable> args = daRuzuv::Hash("time", 1);
        // With no value the key is left out altogether; filing it with a null would make the
        // launch throw.
        if (c.easetype)
            args->Add("easetype"_s, c.easetype);
        Ref<daRuzuv> tween = daRuzuv::ScaleTo(object, args);
        tween->Initialize();
        EXPECT_EQ(tween->easeType, c.expected);
        EXPECT_EQ(tween->ease != nullptr, c.curve);
        EXPECT_EQ(tween->loopType, daRuzuv::LoopType::none);
        EXPECT_EQ(tween->space, QuarnEngine::Space::Self);
        const std::vector<std::string> warnings = LogStartingWith("daRuzuv: Unsupported");
        // This must stop the test on a mismatch, because the check below reads the last warning
        // and would have nothing to read in an empty list.
        ASSERT_EQ(warnings.size(), warningsBefore + (c.warned ? 1 : 0));
        if (c.warned)
        {
            EXPECT_EQ(warnings.back(), "daRuzuv: Unsupported easeType supplied! Default will be used.");
        }
    }

    // The other enumeration keys by text, and their own warnings.
    Ref<daRuzuv> texts = daRuzuv::ScaleTo(MakeObject("Texts", Vector3(1, 1, 1)),
                                          daRuzuv::Hash("looptype", "PINGPONG", "space", "world", "namedcolorvalue", "_emission"));
    // All three texts differ from the enumerators' own letter case, so matching has to ignore case
    // for these keys as well.
    texts->Initialize();
    EXPECT_EQ(texts->loopType, daRuzuv::LoopType::pingPong);
    EXPECT_EQ(texts->space, QuarnEngine::Space::World);
    EXPECT_EQ(texts->namedcolorvalue, daRuzuv::NamedValueColor::_Emission);
    Ref<daRuzuv> bad = daRuzuv::ScaleTo(MakeObject("Bad", Vector3(1, 1, 1)),
                                        daRuzuv::Hash("looptype", 1, "space", true, "namedcolorvalue", "red"));
    // Three kinds of bad value: a number that cleaning has made a float, a boolean, and text that
    // names no enumerator. None of them throws; each field falls back to its default.
    bad->Initialize();
    EXPECT_EQ(bad->loopType, daRuzuv::LoopType::none);
    EXPECT_EQ(bad->space, QuarnEngine::Space::Self);
    EXPECT_EQ(bad->namedcolorvalue, daRuzuv::NamedValueColor::_Color);
    const std::vector<std::string> warnings = LogStartingWith("daRuzuv: Unsupported");
    ASSERT_GE(warnings.size(), 3U);
    // The warnings follow the order in which the keys are read, not the order of the table:
    // namedcolorvalue was put in last and is reported first.
    EXPECT_EQ(std::vector<std::string>(warnings.end() - 3, warnings.end()),
              (std::vector<std::string>{"daRuzuv: Unsupported namedcolorvalue supplied! Default will be used.",
                                        "daRuzuv: Unsupported loopType supplied! Default will be used.",
                                        "daRuzuv: Unsupported space supplied! Default will be used."}));
}

TEST_F(TweenTables, AScalarKeyOfAnotherKindAbortsInitializeKeepingWhatWasRead)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    Ref<daRuzuv> tween = daRuzuv::ScaleTo(object, daRuzuv::Hash("scale", Vector3(2, 2, 2), "time", 3, "delay", 0.5,
                                                                "easetype", "easeInQuad", "islocal", 1, "name", "n"));
    // The integer under "islocal" is a float by now, and a boolean key accepts only a boolean.
    // Unlike the enumeration keys it has no fallback, so Initialize throws.
    EXPECT_THROW(tween->Initialize(), Oxbind::ScriptException);
    EXPECT_EQ(tween->time, 3.0F);
    EXPECT_EQ(tween->delay, 0.5F);
    EXPECT_EQ(tween->easeType, daRuzuv::EaseType::easeInQuad);
    // The name comes after "islocal" in the table and is still read, so what survives the
    // exception depends on the reading order in RetrieveArgs and not on the caller's order.
    EXPECT_EQ(tween->_name->ToUTF8(), "n");
    EXPECT_FALSE(tween->isLocal);
    // Stopped before the curve and the start: nothing runs.
    EXPECT_EQ(tween->ease, nullptr);
    EXPECT_FALSE(tween->isRunning);
}

TEST_F(TweenTables, ATweenWithoutATableLogsAndGoesAndSharedIdsRemoveTheirOwnTables)
{
    Ref<QuarnEngine::GameObject> lone = MakeObject("Lone", Vector3(1, 1, 1));
    // Adding the component directly bypasses the launch, which is what files a table, so
    // Initialize finds none for this object.
    Ref<daRuzuv> orphan = lone->AddComponent<daRuzuv>();
    orphan->Initialize();
    EXPECT_EQ(LogStartingWith("daRuzuv Error"), (std::vector<std::string>{"daRuzuv Error: No tween arguments were filed for this game object!"}));
    // Destruction takes effect only when a frame has run. The reference itself stays non-null
    // afterwards, which is why the next line asks the engine's own conversion whether the object
    // still exists.
    RunFrames(1);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(orphan));

    // Two tweens under one id: each takes its own table, whichever goes first.
    Ref<QuarnEngine::GameObject> a = MakeObject("A", Vector3(1, 1, 1));
    Ref<QuarnEngine::GameObject> b = MakeObject("B", Vector3(1, 1, 1));
    Ref<daRuzuv> first = daRuzuv::ScaleTo(a, daRuzuv::Hash("id", "same", "scale", Vector3(2, 2, 2)));
    first->Initialize();
    Ref<daRuzuv> second = daRuzuv::ScaleTo(b, daRuzuv::Hash("id", "same", "scale", Vector3(2, 2, 2)));
    second->Initialize();
    first->Dispose();
    ASSERT_EQ(daRuzuv::Count(), 1);
    // Compares the table's identity, since the id cannot tell the two apart. Removal by id alone
    // could take the second tween's table and leave the first one's behind.
    EXPECT_EQ((*daRuzuv::Registry())[0], second->tweenArguments);
    second->Dispose();
    EXPECT_EQ(daRuzuv::Count(), 0);
}
} // namespace

namespace
{
TEST_F(TweenTables, InitFilesAZeroMoveInNoTime)
{
    Ref<QuarnEngine::GameObject> object = MakeObject("Target", Vector3(1, 1, 1));
    // The new tween is fetched from the object's components, and the length check makes sure there
    // is exactly one before it is indexed.
    daRuzuv::Init(object);
    Ref<Oxbind::Array<daRuzuv>> tweens = object->GetComponents<daRuzuv>();
    ASSERT_EQ(tweens->get_Length(), 1);
    Ref<daRuzuv> tween = (*tweens)[0];
    tween->Initialize();
    // The launch files an ordinary move of type "move" and method "by" whose amount and time are
    // both zero, so it goes through the normal steps without changing the position.
    EXPECT_EQ(daRuzuv::Count(object, "move"_s), 1);
    EXPECT_EQ(tween->type->ToUTF8(), "move");
    EXPECT_EQ(tween->method->ToUTF8(), "by");
    EXPECT_EQ(tween->time, 0.0F);
    EXPECT_EQ(Components(Unbox<Vector3>(tween->tweenArguments->get_Item("amount"_s))), (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(Components(object->get_transform()->get_position()), (std::array<float, 3>{0, 0, 0}));
}
} // namespace

// Type and method together select which targets a tween generates and applies, so a launcher that
// files the wrong pair would run another family's code. The From launchers file "to", just like
// their To counterparts, so the method does not tell the two apart.
TEST_F(TweenTables, EachLauncherFilesItsFamilyAndVariant)
{
    const Vector3 one(1, 1, 1);
    struct Case
    {
        const char* name;
        TweenLauncher launch;
        const char* type;
        const char* method;
        bool punchCurve;
    };
    // The lambdas discard the launcher's result, which lets launchers that return the tween, such
    // as ScaleTo and ScaleBy, fit the same function type as the rest.
    const Case cases[] = {
        {"MoveTo", [](Ref<QuarnEngine::GameObject> o, Ref<Hashtable> a) { daRuzuv::MoveTo(o, a); }, "move", "to", false},
        {"MoveFrom", &daRuzuv::MoveFrom, "move", "to", false},
        {"MoveAdd", &daRuzuv::MoveAdd, "move", "add", false},
        {"MoveBy", [](Ref<QuarnEngine::GameObject> o, Ref<Hashtable> a) { daRuzuv::MoveBy(o, a); }, "move", "by", false},
        {"ScaleTo", [](Ref<QuarnEngine::GameObject> o, Ref<Hashtable> a) { daRuzuv::ScaleTo(o, a); }, "scale", "to", false},
        {"ScaleFrom", &daRuzuv::ScaleFrom, "scale", "to", false},
        {"ScaleAdd", &daRuzuv::ScaleAdd, "scale", "add", false},
        {"ScaleBy", [](Ref<QuarnEngine::GameObject> o, Ref<Hashtable> a) { daRuzuv::ScaleBy(o, a); }, "scale", "by", false},
        {"RotateTo", &daRuzuv::RotateTo, "rotate", "to", false},
        {"RotateFrom", &daRuzuv::RotateFrom, "rotate", "to", false},
        {"RotateAdd", &daRuzuv::RotateAdd, "rotate", "add", false},
        {"RotateBy", &daRuzuv::RotateBy, "rotate", "by", false},
        {"LookTo", &daRuzuv::LookTo, "look", "to", false},
        {"ShakePosition", &daRuzuv::ShakePosition, "shake", "position", false},
        {"ShakeScale", &daRuzuv::ShakeScale, "shake", "scale", false},
        {"ShakeRotation", &daRuzuv::ShakeRotation, "shake", "rotation", false},
        {"PunchPosition", &daRuzuv::PunchPosition, "punch", "position", true},
        {"PunchRotation", &daRuzuv::PunchRotation, "punch", "rotation", true},
        {"PunchScale", &daRuzuv::PunchScale, "punch", "scale", true},
    };
    for (const Case& c : cases)
    {
        Ref<QuarnEngine::GameObject> object = MakeObject(c.name, one);
        // One table carries the keys of all the families, so every launcher can be given the same
        // arguments. A fresh one is built for each case because launching changes the values
        // inside it.
        Ref<Hashtable> args = daRuzuv::Hash("position", Vector3(3, 0, 0), "scale", Vector3(2, 2, 2), "rotation", Vector3(0, 90, 0), "amount", one,
                                            "looktarget", Vector3(0, 0, 5), "easetype", "linear");
        Ref<daRuzuv> tween = Started(c.launch, object, args);
        // Stops here if the tween is already gone, before its fields are read.
        ASSERT_TRUE(Alive(tween)) << c.name;
        EXPECT_EQ(tween->type->ToUTF8(), c.type) << c.name;
        EXPECT_EQ(tween->method->ToUTF8(), c.method) << c.name;
        // Every case asks for "linear", so the punch launchers must replace the ease type they
        // were given, and all the others must leave it alone.
        EXPECT_EQ(tween->easeType == daRuzuv::EaseType::punch, c.punchCurve) << c.name;
    }
}
