// The engine-log sink through the real Debug binding: what reaches the engine's log, at which type.
#include <gtest/gtest.h>

#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScripting.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;

namespace
{
TEST(QuarnLoggerEngineLog, LevelsOneToThreeBecomeAnErrorAWarningAndALogLine)
{
    StartTestScripting();
    // The logger's settings are static and outlive a test, so they are reset before use and again
    // after the last call.
    Logger::ResetProcessState();
    Logger::EnableLogging = true;
    Logger::SetLogLevel(static_cast<int32_t>(LogLevelInternal::Info));
    Logger::set_loggerInstance(New<QuarnLogger>());

    // Starts after the setup, so that the lines counted below come from the four calls that
    // follow.
    LogCapture capture;
    Logger::Error("analytics error"_s);
    Logger::Warning("analytics warning"_s);
    Logger::Info("analytics info"_s);
    // Goes straight to the sink, past the Logger's own level, so it is the sink that drops level
    // 4.
    New<QuarnLogger>()->Log(4, "dropped"_s);
    Logger::ResetProcessState();

    const std::vector<CapturedLogEntry> entries = capture.Entries();
    // Has to stop the test on failure: the loop below indexes the three expected entries by the
    // number captured.
    ASSERT_EQ(3u, entries.size()) << ::testing::PrintToString(capture.Messages());
    const struct
    {
        const char* message;
        LogType type;
    } expected[] = {{"analytics error", LogType_Error}, {"analytics warning", LogType_Warning}, {"analytics info", LogType_Log}};
    for (size_t i = 0; i < entries.size(); ++i)
    {
        EXPECT_EQ(expected[i].message, entries[i].message);
        EXPECT_EQ(expected[i].type, entries[i].type) << expected[i].message;
    }
}
} // namespace
