// The run time with the engine's and the UI library's assemblies open, and the script log recorded
// in place of the engine's: no engine is started.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"

namespace UIScriptTests
{
// Levels: 0 log, 1 warning, 2 error; exceptions logged with Debug.LogException get their own.
inline constexpr int kLoggedException = 3;
struct LoggedLine
{
    int level;
    std::string text; // an exception's "<class>: <message>"
};

class UIScriptTest : public ::testing::Test
{
public:
    // What the scripts logged since the test started.
    static std::vector<LoggedLine>& Logged();
    // Engine objects the test counts as destroyed: they compare equal to null.
    static std::vector<const void*>& Destroyed();

protected:
    void SetUp() override;
    void TearDown() override;
    static OxbindImage* UIImage();
};
} // namespace UIScriptTests
