/*
 * Checks the table that links key names and key codes in both directions. The mapping is shared
 * state outside the tests, so the fixture builds it before each test and removes it afterwards.
 * One test samples pairs both ways, another rebuilds the whole table by rule and compares every
 * code, and the rest cover unknown input, distinct names and a repeated setup. Code 0 doubles as
 * the answer for an unknown name, and an empty string as the answer for a code without one.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Runtime/Input/KeyNames.h"

namespace
{
class KeyNames : public testing::Test
{
protected:
    void SetUp() override { SetupKeyNameMapping(); }
    void TearDown() override { CleanupKeyNameMapping(); }
};

TEST_F(KeyNames, NamesAndCodesMapBothWays)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"backspace", 8},  {"return", 13},   {"space", 32},      {"\"", 34},           {"\\", 92},
        {"0", 48},         {"a", 97},        {"z", 122},         {"delete", 127},      {"world 0", 160},
        {"world 95", 255}, {"[0]", 256},     {"[+]", 270},       {"enter", 271},       {"equals", 272},
        {"up", 273},       {"page down", 281}, {"f1", 282},      {"f15", 296},         {"numlock", 300},
        {"left ctrl", 306}, {"left super", 311}, {"right super", 312}, {"undo", 322},  {"mouse 0", 323},
        {"mouse 6", 329},  {"joystick button 0", 330}, {"joystick button 19", 349},
        {"joystick 1 button 0", 350}, {"joystick 2 button 5", 375}, {"joystick 11 button 19", 569},
    };
    // Both directions are checked for each pair, since a fault in one lookup need not show in the
    // other.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringToKey(c.name), c.code);
        EXPECT_EQ(KeyToString(c.code), c.name);
    }
}

// The whole code table, row by row, and nothing else named.
TEST_F(KeyNames, EveryCodeHasTheNameOfItsRow)
{
    // Holds only the codes that have a name; a code missing here is expected to give an empty
    // string.
    std::map<int, std::string> expected;
    const std::pair<int, const char*> singles[] = {{8, "backspace"}, {9, "tab"},     {12, "clear"},  {13, "return"},
                                                   {19, "pause"},    {27, "escape"}, {32, "space"},  {127, "delete"}};
    for (const auto& [code, name] : singles)
        expected[code] = name;
    // In this range a key is named by its own character. Code 37 and the capitals 65 to 90 have no
    // name, so letters exist only in lower case: 97 is "a" and 65 is nothing.
    for (int code = 33; code <= 122; ++code)
        if (code != 37 && (code <= 64 || code >= 91))
            expected[code] = std::string(1, char(code));
    for (int code = 160; code <= 255; ++code)
        expected[code] = "world " + std::to_string(code - 160);
    for (int code = 256; code <= 265; ++code)
        expected[code] = "[" + std::to_string(code - 256) + "]";
    // Gives consecutive codes to the names, beginning at first, so the order in each list matters:
    // in the run from 266, "enter" is the sixth name and gets 271.
    auto run = [&](int first, std::initializer_list<const char*> names) {
        for (const char* name : names)
            expected[first++] = name;
    };
    run(266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals"});
    run(273, {"up", "down", "right", "left", "insert", "home", "end", "page up", "page down"});
    for (int code = 282; code <= 296; ++code)
        expected[code] = "f" + std::to_string(code - 281);
    run(300, {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl", "right alt",
              "left alt", "right cmd", "left cmd", "left super"});
    run(312, {"right super", "alt gr", "compose", "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo"});
    for (int code = 323; code <= 329; ++code)
        expected[code] = "mouse " + std::to_string(code - 323);
    for (int code = 330; code <= 349; ++code)
        expected[code] = "joystick button " + std::to_string(code - 330);
    // Each joystick has a block of 20 codes after the buttons 330 to 349 that name no joystick.
    // Joystick 2 button 5 is 330 + 40 + 5 = 375, and the last code is 330 + 220 + 19 = 569.
    for (int joystick = 1; joystick <= 11; ++joystick)
        for (int button = 0; button <= 19; ++button)
            expected[330 + 20 * joystick + button] = "joystick " + std::to_string(joystick) + " button " + std::to_string(button);
    // Checks the expectation itself first: two rules that overlapped would overwrite entries and
    // leave fewer than 478.
    ASSERT_EQ(expected.size(), 478u);
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        const auto found = expected.find(code);
        EXPECT_EQ(KeyToString(code), found != expected.end() ? found->second : std::string()) << code;
    }
}

TEST_F(KeyNames, UnknownNamesAndUnnamedCodesGiveNothing)
{
    // The numbered names go one step past their ranges: joysticks run from 1 to 11, their buttons
    // from 0 to 19, the function keys to f15 and the mouse buttons to 6.
    for (const char* name : {"Left ctrl", "LEFT CTRL", "", "joystick 0 button 1", "joystick 12 button 0",
                             "joystick 11 button 20", "A", "f16", "mouse 7"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StringToKey(name), 0);
    }
    // Codes from the gaps between the named ranges, then 570 and -1, which lie outside the table
    // and must give an empty string too.
    for (int code : {0, 7, 10, 37, 65, 90, 123, 128, 159, 297, 299, 570, -1})
    {
        SCOPED_TRACE(code);
        EXPECT_EQ(KeyToString(code), "");
    }
}

TEST_F(KeyNames, TheTableHas478DistinctNamesAndSetUpRunsOnce)
{
    EXPECT_EQ(GetKeyNameCount(), 478);
    std::set<std::string> names;
    for (int code = 0; code < kKeyCodeCount; ++code)
    {
        if (!KeyToString(code).empty())
        {
            // The insertion reports false for a name already seen; two codes with one name would
            // make the lookup by name ambiguous.
            EXPECT_TRUE(names.insert(KeyToString(code)).second) << code;
        }
    }
    EXPECT_EQ(names.size(), 478u);
    // The fixture has already run the setup once, so this second call must leave the count as it
    // is.
    SetupKeyNameMapping();
    EXPECT_EQ(GetKeyNameCount(), 478);
}
} // namespace
