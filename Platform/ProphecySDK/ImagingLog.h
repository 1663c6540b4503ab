#pragma once
// Where the imaging core's error messages go. The core sits below the engine, so the engine
// installs a handler that forwards them to its log; without one they are dropped.

namespace prcore
{

typedef void (*LogHandler)(const char* message);

// Returns the previous handler; null uninstalls.
LogHandler SetLogHandler(LogHandler handler);
void LogError(const char* message);

} // namespace prcore
