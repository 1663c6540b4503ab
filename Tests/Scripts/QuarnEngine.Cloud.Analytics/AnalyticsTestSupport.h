// The run time with the analytics assembly for its tests (no engine: the engine log is reached
// through Debug's internal call, which the fixture records), the process-wide analytics state reset
// before each case, and a typed text of parsed JSON trees for exact comparisons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Oxbind/String.h"

namespace AnalyticsTests
{
struct LoggedLine
{
    int level; // Debug's internal levels: 0 log, 1 warning, 2 error
    std::string message;
    bool operator==(const LoggedLine&) const = default;
};

class AnalyticsTest : public ::testing::Test
{
public:
    // What reached the engine log through Debug since SetUp.
    static std::vector<LoggedLine>& EngineLog();

protected:
    void SetUp() override;
    void TearDown() override;
};

// "null", "true"/"false", "i:12" (int64), "d:1.5" (double, shortest round-trip text), "s:text" (UTF-8),
// "[a,b]", "{k=v,k=v}" in enumeration order; anything else "?<class>".
std::string Describe(const Oxbind::Ref<System::Object>& value);
std::string Utf8(const Oxbind::Ref<System::String>& text);
// The script exception's class name and message of running `f`, or "" when it returns.
template <class F>
std::string Failure(F&& f);
std::string DescribeFailure(const std::exception_ptr& failure);
} // namespace AnalyticsTests

template <class F>
std::string AnalyticsTests::Failure(F&& f)
{
    try
    {
        f();
    }
    catch (...)
    {
        return DescribeFailure(std::current_exception());
    }
    return "";
}
