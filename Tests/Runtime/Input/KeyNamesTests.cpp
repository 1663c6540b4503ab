#include <gtest/gtest.h>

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
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringToKey(c.name), c.code);
        EXPECT_EQ(KeyToString(c.code), c.name);
    }
}

TEST_F(KeyNames, UnknownNamesAndUnnamedCodesGiveNothing)
{
    for (const char* name : {"Left ctrl", "LEFT CTRL", "", "joystick 0 button 1", "joystick 12 button 0",
                             "joystick 11 button 20", "A", "f16", "mouse 7"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(StringToKey(name), 0);
    }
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
            EXPECT_TRUE(names.insert(KeyToString(code)).second) << code;
        }
    }
    EXPECT_EQ(names.size(), 478u);
    SetupKeyNameMapping();
    EXPECT_EQ(GetKeyNameCount(), 478);
}
} // namespace
