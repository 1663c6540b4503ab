// The property setters' store-and-compare: what counts as a change for colours, plain values,
// structures and references, and what is left in the field.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "Scripts/QuarnEngine.UI/UI/ColorBlock.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine.UI/UI/SpriteState.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Tests/Scripts/QuarnEngine.UI/UIScriptTestSupport.h"

namespace UIScriptTests
{
namespace
{
using Oxbind::Ref;
using QuarnEngine::Color;
using QuarnEngine::UI::ColorBlock;
using QuarnEngine::UI::SetPropertyUtility;
using QuarnEngine::UI::SpriteState;
using SetPropertyUtilityTest = UIScriptTest;

// Under plain == a NaN differs even from itself, so a row storing it twice tells a setter that
// compares with == from one that treats two NaNs as equal.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Joins the answers into one string, so a single comparison checks a whole row. Callers pass a
// braced list, whose elements are evaluated left to right: a field read placed after a setter call
// sees what that call left behind.
std::string Results(std::initializer_list<bool> results)
{
    std::string text;
    // Only the first word goes in without a leading space: {true, false} becomes "true false",
    // which must match the expected text exactly.
    for (bool result : results)
        text += text.empty() ? (result ? "true" : "false") : (result ? " true" : " false");
    return text;
}

// Each row stores values into one field and answers what each call returned, then what the field
// holds where that matters.
TEST_F(SetPropertyUtilityTest, WhatCountsAsAChangeAndWhatIsStored)
{
    const struct
    {
        const char* what;
        // Each lambda builds its own field and captures nothing, so rows do not depend on one
        // another's stored values.
        std::function<std::string()> run;
        const char* expected;
    } rows[] = {
        {"the same colour twice",
         [] {
             Color field(0, 0, 0, 1);
             // The first call replaces black and reports it; the second finds the colour already
             // there.
             return Results({SetPropertyUtility::SetColor(field, Color(1, 0.5f, 0, 1)), SetPropertyUtility::SetColor(field, Color(1, 0.5f, 0, 1))});
         },
         "true false"},
        // The engine's approximate Color == would call these equal.
        {"a colour differing in the fifth digit",
         [] {
             Color field(1, 1, 1, 1);
             // 0.99999f is a different float from 1, so an exact channel comparison sees a change.
             return Results({SetPropertyUtility::SetColor(field, Color(1, 1, 1, 0.99999f))});
         },
         "true"},
        {"-0 over +0 in a colour, +0 kept",
         [] {
             Color field(0, 0, 0, 0);
             // The two zeros compare equal, so nothing is written. The sign bit is what proves it:
             // a stored -0 would make the second answer true.
             return Results({SetPropertyUtility::SetColor(field, Color(-0.0f, 0, 0, 0)), std::signbit(field.r)});
         },
         "false false"},
        {"a NaN channel every time",
         [] {
             Color field(kNaN, 0, 0, 1);
             // The field starts out holding the same NaN, and both calls still report a change,
             // because the channels are compared with float inequality.
             return Results({SetPropertyUtility::SetColor(field, Color(kNaN, 0, 0, 1)), SetPropertyUtility::SetColor(field, Color(kNaN, 0, 0, 1))});
         },
         "true true"},
        {"a float NaN over NaN",
         [] {
             float field = 0.0f;
             // Unlike a colour channel, a plain float goes by value equality: NaN over 0 is a
             // change, NaN over NaN is none.
             return Results({SetPropertyUtility::SetStruct(field, kNaN), SetPropertyUtility::SetStruct(field, kNaN)});
         },
         "true false"},
        {"a float -0 over +0, +0 kept",
         [] {
             float field = 0.0f;
             return Results({SetPropertyUtility::SetStruct(field, -0.0f), std::signbit(field)});
         },
         "false false"},
        {"an integer",
         [] {
             int32_t field = 3;
             return Results({SetPropertyUtility::SetStruct(field, 3), SetPropertyUtility::SetStruct(field, 4), field == 4});
         },
         "false true true"},
        {"a structure with one field differing, all fields stored",
         [] {
             QuarnEngine::Vector2 field(1, 2);
             // The first call offers equal values. In the second only y differs, 5 against 2,
             // which is enough to store the structure.
             return Results({SetPropertyUtility::SetStruct(field, QuarnEngine::Vector2(1, 2)),
                             SetPropertyUtility::SetStruct(field, QuarnEngine::Vector2(1, 5)), field.y == 5.0f});
         },
         "false true true"},
        {"a colour block with only the fade differing, all fields stored",
         [] {
             ColorBlock field = ColorBlock::get_defaultColorBlock();
             ColorBlock next = ColorBlock::get_defaultColorBlock();
             // Kept in a local because next is altered before the second call; the two answers
             // cannot share one list as in the other rows.
             const bool same = SetPropertyUtility::SetStruct(field, next);
             next.set_fadeDuration(0.25f);
             next.set_normalColor(Color(1, 1, 1, 1)); // equal to the default: not a difference
             const bool changed = SetPropertyUtility::SetStruct(field, next);
             // The fade alone would show that something was stored; Equals also covers the
             // remaining fields.
             return Results({same, changed, field.get_fadeDuration() == 0.25f, field.Equals(next)});
         },
         "false true true true"},
        {"a reference: none over none, an object over none, the same again, none over it",
         [] {
             Ref<System::Object> field;
             Ref<System::Object> first = Oxbind::New<System::Object>();
             return Results({SetPropertyUtility::SetClass(field, Ref<System::Object>()), SetPropertyUtility::SetClass(field, first),
                             SetPropertyUtility::SetClass(field, first), SetPropertyUtility::SetClass(field, Ref<System::Object>()),
                             field == nullptr});
         },
         "false true false true true"},
        {"none over a destroyed sprite, which stays",
         [] {
             Ref<QuarnEngine::Sprite> sprite = Oxbind::New<QuarnEngine::Sprite>();
             Ref<QuarnEngine::Sprite> field = sprite;
             // From here the sprite counts as destroyed, though the local reference still holds
             // the object. SetClass then takes it as equal to none, reports no change and leaves
             // the old reference in the field.
             UIScriptTest::Destroyed().push_back(sprite.Get());
             return Results({SetPropertyUtility::SetClass(field, Ref<QuarnEngine::Sprite>()), field == sprite});
         },
         "false true"},
        // Inside a structure an object field compares by identity.
        {"a sprite state: the same again, then none over its destroyed sprite, which goes",
         [] {
             Ref<QuarnEngine::Sprite> sprite = Oxbind::New<QuarnEngine::Sprite>();
             SpriteState field;
             field.set_pressedSprite(sprite);
             // Copied while the sprite is still live. It holds the same reference as field, so
             // storing it after the destruction is no change.
             const SpriteState same = field;
             UIScriptTest::Destroyed().push_back(sprite.Get());
             // An empty state differs by identity from one holding a destroyed sprite, so the
             // second call stores it and the reference is gone, the opposite of SetClass in the
             // row above.
             return Results({SetPropertyUtility::SetStruct(field, same), SetPropertyUtility::SetStruct(field, SpriteState()),
                             field.get_pressedSprite() == nullptr});
         },
         "false true true"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and row.what names
    // the one that failed.
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, row.run()) << row.what;
}

// A colour block compares field by field as the value types do: NaN in any field equals NaN, so a
// block equals a copy of itself and storing it again is no change; -0 over +0 is none either.
TEST_F(SetPropertyUtilityTest, AColourBlockHoldingNaNEqualsItself)
{
    const struct
    {
        const char* field;
        // Writes the value into the one member under test; for the colours it goes into a single
        // channel, red or alpha, with the others at 1.
        std::function<void(ColorBlock&, float)> set;
    } rows[] = {
        {"colorMultiplier", [](ColorBlock& block, float value) { block.set_colorMultiplier(value); }},
        {"fadeDuration", [](ColorBlock& block, float value) { block.set_fadeDuration(value); }},
        {"normalColor", [](ColorBlock& block, float value) { block.set_normalColor(Color(value, 1, 1, 1)); }},
        {"disabledColor", [](ColorBlock& block, float value) { block.set_disabledColor(Color(1, 1, 1, value)); }},
    };
    for (const auto& row : rows)
    {
        ColorBlock block = ColorBlock::get_defaultColorBlock();
        row.set(block, kNaN);
        const ColorBlock copy = block;
        EXPECT_TRUE(block.Equals(copy)) << row.field;
        // A separate copy to store into. The next call must leave its NaN in place, since the last
        // check of the loop needs a field that still holds one.
        ColorBlock field = block;
        EXPECT_FALSE(SetPropertyUtility::SetStruct(field, copy)) << row.field;

        ColorBlock positive = ColorBlock::get_defaultColorBlock();
        row.set(positive, 0.0f);
        ColorBlock negative = ColorBlock::get_defaultColorBlock();
        // Both blocks start from the defaults, so the sign of the zero in the tested member is
        // their only difference.
        row.set(negative, -0.0f);
        EXPECT_FALSE(SetPropertyUtility::SetStruct(positive, negative)) << row.field << ": -0 over +0";
        // Guards against a comparison that lets NaN equal everything: 0 over NaN must still count
        // as a change.
        EXPECT_TRUE(SetPropertyUtility::SetStruct(field, positive)) << row.field << ": a number over NaN";
    }
}
} // namespace
} // namespace UIScriptTests
