// An uncaught exception in a child process: the system log gets name, reason and stack, then the
// handler installed earlier runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

#include "Classes/CrashReporter.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Exception.h"
#include "Platform/UIKit/NSObject.h"

namespace
{
struct BadLevel : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void LogToStandardError(const char* text)
{
    fprintf(stderr, "[log] %s\n", text);
}

void EarlierHandler(const NSException& exception)
{
    fprintf(stderr, "[earlier] %s\n", exception.name.c_str());
}

void ThrowUncaught()
{
    SetSystemLogBackend(LogToStandardError);
    std::thread([] { throw BadLevel("level 3 is missing"); }).join();
}

TEST(CrashReporterDeathTest, LogsNameReasonAndStackThenChainsToTheEarlierHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            NSSetUncaughtExceptionHandler(EarlierHandler);
            InitCrashHandling();
            ThrowUncaught();
        },
        "\\[log\\] Uncaught exception: \\(anonymous namespace\\)::BadLevel: level 3 is missing\n\\(\n    [^\n]+\n(.|\n)*\\)\n\\[earlier\\] \\(anonymous namespace\\)::BadLevel");
    // With no earlier handler only the log line is written.
    EXPECT_DEATH(
        {
            InitCrashHandling();
            ThrowUncaught();
        },
        "Uncaught exception: \\(anonymous namespace\\)::BadLevel: level 3 is missing\n\\(\n(.|\n)*\\)\nterminate called");
}

// A failed platform assertion stops the process as an uncaught internal-inconsistency exception,
// so the crash handler logs it before the abort.
TEST(CrashReporterDeathTest, AFailedPlatformAssertionReachesTheCrashHandler)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SetSystemLogBackend(LogToStandardError);
            InitCrashHandling();
            PlatformAssertionFailure("You MUST subclass QuarnWWWConnectionDelegate", "Classes/WWWConnection.mm", 12);
        },
        "\\*\\*\\* Assertion failure: You MUST subclass QuarnWWWConnectionDelegate \\(Classes/WWWConnection.mm:12\\)\n"
        "\\[log\\] Uncaught exception: NSInternalInconsistencyException: You MUST subclass QuarnWWWConnectionDelegate\n"
        "\\(\n    [^\n]+\n");
}
} // namespace
