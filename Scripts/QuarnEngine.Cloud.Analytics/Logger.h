// QuarnEngine.Cloud.Analytics.Logger: the analytics client's one logging gate, a process-wide switch,
// level and sink. A message reaches the sink only when a sink is installed, the switch is on and the
// level admits it; it is passed unchanged. Main thread only; the state is not locked.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::Cloud::Analytics
{
using Oxbind::Ref;

enum class LogLevelInternal : int32_t
{
    None = 0,
    Error = 1,
    Warning = 2,
    Info = 3,
};

class ILogger : public Oxbind::Interface
{
    OXBIND_INTERFACE(ILogger)
public:
    // 1 error, 2 warning, 3 information.
    virtual void Log(int32_t logLevel, Ref<System::String> message) = 0;
};

class Logger final : public System::Object
{
    OXBIND_CLASS(Logger, System::Object)
public:
    static bool EnableLogging;

    // No range check: a level outside 0 to 3 admits nothing.
    static void SetLogLevel(int32_t logLevelInt);
    static Ref<ILogger> get_loggerInstance() { return s_Logger; }
    static void set_loggerInstance(Ref<ILogger> value) { s_Logger = value; }

    static void Info(Ref<System::String> message);
    static void Warning(Ref<System::String> message);
    static void Error(Ref<System::String> message);

    // Tests only: switch off, level None, no sink.
    static void ResetProcessState();

private:
    static LogLevelInternal s_LogLevel;
    static Ref<ILogger> s_Logger;

    static bool Admits(LogLevelInternal message);
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::LogLevelInternal)
