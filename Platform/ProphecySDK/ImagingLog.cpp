/*
 * Forwards error text to one process-wide handler held in an atomic, so installing and logging may
 * race.
 */
#include "Platform/ProphecySDK/ImagingLog.h"

#include <atomic>

namespace prcore
{

static std::atomic<LogHandler> s_LogHandler{nullptr};

LogHandler SetLogHandler(LogHandler handler)
{
    return s_LogHandler.exchange(handler);
}

void LogError(const char* message)
{
    if (LogHandler handler = s_LogHandler.load())
        handler(message);
}

} // namespace prcore
