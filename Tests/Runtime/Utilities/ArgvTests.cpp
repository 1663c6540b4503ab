/*
 * Checks the process-wide argument store: its state before any setup, then a table of command
 * lines read back through each query function. Every row calls SetupArgv again, which replaces the
 * arguments of the row before.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Utilities/Argv.h"

TEST(Argv, BeforeSetupEverythingIsEmpty)
{
    EXPECT_EQ(0, GetArgc());
    EXPECT_EQ(nullptr, GetArgv());
    EXPECT_FALSE(HasARGV("batchmode"));
    EXPECT_TRUE(GetValuesForARGV("x").empty());
    EXPECT_EQ("", GetFirstValueForARGV("x"));
    EXPECT_TRUE(IsHumanControllingUs());
}

TEST(Argv, FlagsAndValues)
{
    struct Case
    {
        std::vector<const char*> argv;
        const char* option;
        bool present;
        std::vector<std::string> values;
        bool human;
    };
    // Names match without regard to case, and the first of repeated options wins. Values run up to
    // the next argument that starts with a dash, so "-offset -5 6" yields none: "-5" counts as an
    // option.
    const Case cases[] = {
        {{"player", "-BatchMode"}, "batchmode", true, {}, false},
        {{"player", "-automated"}, "AUTOMATED", true, {}, false},
        {{"player", "-fmoddebuglevel", "3", "7", "-other", "9"}, "fmoddebuglevel", true, {"3", "7"}, true},
        {{"player", "-x", "1", "-x", "2"}, "x", true, {"1"}, true},
        {{"player", "-offset", "-5", "6"}, "offset", true, {}, true},
        {{"player", "-last"}, "last", true, {}, true},
        {{"player", "last"}, "last", false, {}, true},
        {{"-player", "a"}, "player", true, {"a"}, true}, // the program path is an argument too
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        SetupArgv(int(c.argv.size()), const_cast<const char**>(c.argv.data()));
        EXPECT_EQ(int(c.argv.size()), GetArgc());
        // The same pointer comes back, so the caller's array must outlive its use.
        EXPECT_EQ(c.argv.data(), GetArgv());
        EXPECT_EQ(c.present, HasARGV(c.option));
        EXPECT_EQ(c.values, GetValuesForARGV(c.option));
        EXPECT_EQ(c.values.empty() ? "" : c.values[0], GetFirstValueForARGV(c.option));
        EXPECT_EQ(c.human, IsHumanControllingUs());
    }
    // Lets go of the pointer into `cases`, which ends with this function.
    SetupArgv(0, nullptr);
}
