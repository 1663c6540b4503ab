#pragma once
// The platform's system log (what the shell's log handler forwards console text to).
//
// Implements: one formatted message per call, to the host's system logger (syslog), never to
// the process's own standard streams, so a process whose console also goes to standard output
// shows each line once.
// Does not implement: log levels, categories, reading the log back.

#include <cstdarg>

void SystemLogV(const char* format, va_list args);
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where messages go. The default back end is syslog; tests put a recorder in its place.
typedef void (*SystemLogBackend)(const char* text);
SystemLogBackend SetSystemLogBackend(SystemLogBackend backend);
