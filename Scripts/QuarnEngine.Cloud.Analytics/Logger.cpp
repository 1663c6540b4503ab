/*
 * Info, Warning and Error each ask Admits first and then hand the message to the installed sink
 * with the severity as a plain number. Switch, level and sink are independent static fields, so
 * they can be set in any order. Until all three allow it, messages are dropped, not queued.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

#include "Platform/Oxbind/ClassBuilder.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

bool Logger::EnableLogging = false;
LogLevelInternal Logger::s_LogLevel = LogLevelInternal::None;
Ref<ILogger> Logger::s_Logger;

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, LogLevelInternal)
{
    c.Value("None", LogLevelInternal::None);
    c.Value("Error", LogLevelInternal::Error);
    c.Value("Warning", LogLevelInternal::Warning);
    c.Value("Info", LogLevelInternal::Info);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ILogger)

void ILogger::Bind(ClassBuilder<ILogger>& c)
{
    c.Abstract("Log", &ILogger::Log);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, Logger)

void Logger::Bind(ClassBuilder<Logger>& c)
{
    c.Sealed();
    c.StaticField("EnableLogging", &Logger::EnableLogging);
    c.StaticField("s_LogLevel", &Logger::s_LogLevel, Access::Private);
    c.StaticField("s_Logger", &Logger::s_Logger, Access::Private);
    c.Method("SetLogLevel", &Logger::SetLogLevel);
    c.Property("loggerInstance", &Logger::get_loggerInstance, &Logger::set_loggerInstance);
    c.Method("Info", &Logger::Info);
    c.Method("Warning", &Logger::Warning);
    c.Method("Error", &Logger::Error);
}

void Logger::SetLogLevel(int32_t logLevelInt)
{
    s_LogLevel = static_cast<LogLevelInternal>(logLevelInt);
}

// A stored level admits its own messages and the more severe ones; one outside 1 to 3 admits none.
bool Logger::Admits(LogLevelInternal message)
{
    // This null test is what lets Info, Warning and Error call the sink without a test of their
    // own.
    if (s_Logger == nullptr || !EnableLogging)
        return false;
    // The range test keeps a stored 7 from admitting everything, since any severity is below it.
    // With level 2, Error (1) and Warning (2) pass and Info (3) does not.
    const int32_t level = static_cast<int32_t>(s_LogLevel);
    return level >= 1 && level <= 3 && static_cast<int32_t>(message) <= level;
}

void Logger::Info(Ref<String> message)
{
    // The number passed to the sink must stay equal to the LogLevelInternal value tested here, as
    // ILogger documents 3 as information.
    if (Admits(LogLevelInternal::Info))
        s_Logger->Log(3, message);
}

void Logger::Warning(Ref<String> message)
{
    if (Admits(LogLevelInternal::Warning))
        s_Logger->Log(2, message);
}

void Logger::Error(Ref<String> message)
{
    if (Admits(LogLevelInternal::Error))
        s_Logger->Log(1, message);
}

void Logger::ResetProcessState()
{
    EnableLogging = false;
    s_LogLevel = LogLevelInternal::None;
    s_Logger = nullptr;
}
