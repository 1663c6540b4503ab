#pragma once
// The log sink. Every error, warning, log line, assertion and exception of the engine goes
// through DebugStringToFile: the mode bits classify it, an optional preprocessor attaches stack
// traces, an optional callback (the scripts' log handler) sees it, and one formatted text is
// written to the console. The sink never stops the process.

#include <cstdarg>
#include <cstdio>
#include <string>
#include "QuarnConfig.h"

// Type of an entry as the log callback and the console entry handler see it.
enum LogType
{
    LogType_Error = 0,
    LogType_Assert = 1,
    LogType_Warning = 2,
    LogType_Log = 3,
    LogType_Exception = 4,
    LogType_Debug = 5, // plain console text from printf_console, not a log entry
};

// Mode bits of an entry.
enum LogMode
{
    kError = 0x1,
    kAssert = 0x2,
    kLog = 0x4,
    kFatal = 0x10,
    kAssetImportError = 0x40,
    kAssetImportWarning = 0x80,
    kScriptingError = 0x100,
    kWarning = 0x200,
    kScriptingLog = 0x400,
    kScriptCompileError = 0x800,
    kScriptCompileWarning = 0x1000,
    kStickyError = 0x2000,
    kReportBug = 0x8000,
    kScriptingExceptionBit = 0x20000,
    kGraphCompileError = 0x100000,

    kScriptingException = kScriptingExceptionBit | kScriptingError | kLog, // 0x20104
    kOutOfMemoryError = kError | kFatal | kReportBug, // 0x8011
    kScriptCacheError = kScriptCompileError | kLog, // 0x804
};

LogType LogTypeForMode(int mode);
// The console an entry is printed through (LogType_Log, _Warning, _Assert or _Error).
LogType ConsoleTypeForMode(int mode);

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int objectInstanceID = 0, int identifier = 0);
void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace,
                                              const char* stacktrace, int errorNum, const char* file,
                                              int line, int mode, int objectInstanceID = 0, int identifier = 0);

typedef void (*LogEntryPreprocessor)(const std::string& message, std::string& strippedStacktrace,
                                     std::string& stacktrace, int errorNum, std::string& file,
                                     int* line, int mode, int objectInstanceID);
typedef void (*LogEntryCallback)(const std::string& message, const std::string& strippedStacktrace, int type);
typedef bool (*LogEntryHandler)(LogType type, const char* format, va_list args);

void RegisterLogPreprocessor(LogEntryPreprocessor preprocessor);
// threaded: the callback may be called on any thread; otherwise only on the main thread.
void RegisterLogCallback(LogEntryCallback callback, bool threaded);
// The handler sees every console write first; returning false consumes the text.
void SetLogEntryHandler(LogEntryHandler handler);
LogEntryHandler GetLogEntryHandler();

// Every entry that passes the reentrancy check, with its full classification. Used by the test
// support's log capture; the engine itself installs none.
struct LogEntry
{
    const char* message;
    const char* strippedStacktrace;
    const char* stacktrace;
    int errorNum;
    const char* file;
    int line;
    int mode;
    int objectInstanceID;
    int identifier;
    LogType type;
};
typedef void (*LogEntryObserver)(const LogEntry& entry);
LogEntryObserver SetLogEntryObserver(LogEntryObserver observer);

// Console. gConsoleFile is standard output when unset at the first write.
void SetConsoleFile(FILE* file);
void printf_consolev(LogType type, const char* format, va_list args);
void printf_console(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalLogConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalWarningConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalAssertConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void InternalErrorConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints a long text as console lines of at most maxLineLength characters (-1: 1023).
void DebugTextLineByLine(const char* text, int maxLineLength = -1);
void ReleaseLogHandlers();

// Invariant failures: the message says what went wrong.
void AssertFailed(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

inline const char* LogMessageCString(const char* message) { return message; }
template<class Alloc>
inline const char* LogMessageCString(const std::basic_string<char, std::char_traits<char>, Alloc>& message)
{
    return message.c_str();
}

#define ErrorString(msg) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kError)
#define WarningString(msg) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kWarning)
#define LogString(msg) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kLog)
#define AssertString(msg) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kAssert)
#define ErrorStringObject(msg, instanceID) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kError, instanceID)
#define WarningStringObject(msg, instanceID) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kWarning, instanceID)
#define LogStringObject(msg, instanceID) DebugStringToFile(LogMessageCString(msg), 0, "", __LINE__, kLog, instanceID)

#if QUARN_ENABLE_ASSERTS
#define Assert(cond) do { if (!(cond)) AssertFailed(__FILE__, __LINE__, "Assertion failed on expression: '%s'", #cond); } while (0)
#define AssertIf(cond) do { if (cond) AssertFailed(__FILE__, __LINE__, "Assertion failed on expression: '!(%s)'", #cond); } while (0)
#define AssertMsg(cond, ...) do { if (!(cond)) AssertFailed(__FILE__, __LINE__, __VA_ARGS__); } while (0)
#else
#define Assert(cond) do { } while (0)
#define AssertIf(cond) do { } while (0)
#define AssertMsg(cond, ...) do { } while (0)
#endif
