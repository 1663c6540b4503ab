/*
 * Tests which log calls get past the Logger's switch and level, and what the console and engine
 * sinks then write. RunGate sets up the process-wide Logger, makes one call of each kind, and
 * merges captured stdout and the recorded engine log into one list of lines. A line in the wrong
 * sink therefore shows up as well as a missing one.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/ConsoleLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;

namespace
{
class LoggerTest : public AnalyticsTest
{
};

enum class Sink
{
    None,
    Console,
    Engine,
};

// Runs Info, Warning and Error once each and returns what reached the sink, as "<level>:<message>"
// lines: Console lines carry no level ("-"), engine lines carry Debug's (0 log, 1 warning, 2 error).
std::vector<std::string> RunGate(bool enable, int32_t level, Sink sink)
{
    // Sink::None installs no logger, so that case depends on the reset clearing the one left by
    // the run before.
    Logger::ResetProcessState();
    Logger::EnableLogging = enable;
    Logger::SetLogLevel(level);
    if (sink == Sink::Console)
        Logger::set_loggerInstance(New<ConsoleLogger>());
    else if (sink == Sink::Engine)
        Logger::set_loggerInstance(New<QuarnLogger>());

    std::vector<std::string> lines;
    // Text still buffered from earlier output would otherwise be flushed into the capture and
    // counted as log lines.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    Logger::Info("info"_s);
    Logger::Warning("warning"_s);
    Logger::Error("error"_s);
    const std::string out = testing::internal::GetCapturedStdout();
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back("-:" + out.substr(start, end - start));
    for (const LoggedLine& line : AnalyticsTest::EngineLog())
        lines.push_back(std::to_string(line.level) + ":" + line.message);
    // The engine log is shared between runs, so leaving these lines in it would add them to the
    // next result.
    AnalyticsTest::EngineLog().clear();
    return lines;
}

TEST_F(LoggerTest, TheGateWritesWhatTheSwitchLevelAndSinkAdmit)
{
    using Lines = std::vector<std::string>;
    const Lines none;
    for (bool enable : {false, true})
        for (int32_t level : {0, 1, 2, 3, 7, -1})
        {
            // Levels outside 1 to 3 close the gate and are not clamped: 7 writes nothing, although
            // 3 writes all three lines. Level 2 lets the warning and the error through.
            const bool open = enable && level >= 1 && level <= 3;
            Lines console, engine;
            if (open)
            {
                // Each operation in call order: Info, Warning, Error.
                if (level >= 3)
                    console.push_back("-:info"), engine.push_back("0:info");
                if (level >= 2)
                    console.push_back("-:warning"), engine.push_back("1:warning");
                console.push_back("-:error"), engine.push_back("2:error");
            }
            EXPECT_EQ(none, RunGate(enable, level, Sink::None)) << enable << " " << level;
            EXPECT_EQ(console, RunGate(enable, level, Sink::Console)) << enable << " " << level;
            EXPECT_EQ(engine, RunGate(enable, level, Sink::Engine)) << enable << " " << level;
        }
}

TEST_F(LoggerTest, TheEngineSinkDropsUnknownLevelsAndTheConsoleSinkWritesAnyLevel)
{
    Ref<QuarnLogger> engine = New<QuarnLogger>();
    for (int32_t level : {0, 4, -1})
        engine->Log(level, "dropped"_s);
    // The two scales run in opposite directions: 1 becomes the engine's error 2, 2 becomes its
    // warning 1, and 3 becomes its plain log 0.
    engine->Log(1, "e"_s);
    engine->Log(2, "w"_s);
    engine->Log(3, "l"_s);
    EXPECT_EQ((std::vector<LoggedLine>{{2, "e"}, {1, "w"}, {0, "l"}}), AnalyticsTest::EngineLog());

    std::fflush(stdout);
    testing::internal::CaptureStdout();
    New<ConsoleLogger>()->Log(9, "caf\u00e9 \"as is\""_s);
    EXPECT_EQ("caf\u00e9 \"as is\"\n", testing::internal::GetCapturedStdout());
}
} // namespace
