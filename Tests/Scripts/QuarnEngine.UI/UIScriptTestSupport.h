// The run time with the engine's and the UI library's assemblies open, and the script log recorded
// in place of the engine's: no engine is started.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Oxbind/OxbindApi.h"

namespace UIScriptTests
{
struct LoggedLine
{
    int level; // 0 log, 1 warning, 2 error
    std::string text;
};

class UIScriptTest : public ::testing::Test
{
public:
    // What the scripts logged since the test started.
    static std::vector<LoggedLine>& Logged();

protected:
    void SetUp() override;
    void TearDown() override;
    static OxbindImage* UIImage();
};
} // namespace UIScriptTests
