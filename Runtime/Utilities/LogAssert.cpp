/*
 * Routes log entries from the engine to the registered hooks and then to the console.
 * DebugStringToFile runs the preprocessor to obtain stack traces, then hands the entry to
 * DebugStringToFilePostprocessedStacktrace, which informs the observer and the callback and
 * formats one text. That text passes through a console function into printf_consolev, where the
 * entry handler may consume it before it is written and flushed. The hooks are process-wide
 * atomics, while the reentrancy flag is per thread, so one thread's logging does not suppress
 * another's.
 */
#include "Runtime/Utilities/LogAssert.h"

#include <atomic>
#include <cstring>
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Each hook is loaded once into a local before it is tested and called, so a concurrent reset to
// null cannot fall between the test and the call.
std::atomic<LogEntryPreprocessor> s_Preprocessor{nullptr};
std::atomic<LogEntryCallback> s_Callback{nullptr};
std::atomic<bool> s_CallbackThreaded{false};
std::atomic<LogEntryHandler> s_EntryHandler{nullptr};
std::atomic<LogEntryObserver> s_Observer{nullptr};
std::atomic<FILE*> gConsoleFile{nullptr};

// Set while this thread is inside the sink: a log call from a callback, the preprocessor or an
// entry handler is dropped instead of recursing.
thread_local bool t_InsideLogSink = false;

// The destructor clears the flag instead of restoring it, so guards must not nest: create one only
// after finding the flag clear.
class InsideLogSink
{
public:
    InsideLogSink() { t_InsideLogSink = true; }
    ~InsideLogSink() { t_InsideLogSink = false; }
};

typedef void (*ConsoleFunction)(const char* format, ...);

ConsoleFunction ConsoleFunctionFor(LogType consoleType)
{
    switch (consoleType)
    {
        case LogType_Log: return InternalLogConsole;
        case LogType_Warning: return InternalWarningConsole;
        case LogType_Assert: return InternalAssertConsole;
        default: return InternalErrorConsole;
    }
}
}

// The first matching group wins, so the order matters. kScriptingException (0x20104) also carries
// kScriptingError, which is in the error mask; testing its own bit first keeps it an exception. A
// mode that matches no group counts as a plain log.
LogType LogTypeForMode(int mode)
{
    if (mode & kScriptingExceptionBit)
        return LogType_Exception;
    if (mode & 0x102951)
        return LogType_Error;
    if (mode & kAssert)
        return LogType_Assert;
    if (mode & 0x1280)
        return LogType_Warning;
    return LogType_Log;
}

// Chosen separately from LogTypeForMode, and here the log bits win. kScriptCacheError (0x804) has
// type Error but contains kLog, so it prints through the log console. Mode 0 is the reverse: type
// Log, error console.
LogType ConsoleTypeForMode(int mode)
{
    if (mode & 0x404)
        return LogType_Log;
    if (mode & 0x280)
        return LogType_Warning;
    if (mode & kAssert)
        return LogType_Assert;
    return LogType_Error;
}

void DebugStringToFile(const char* message, int errorNum, const char* file, int line, int mode,
                       int objectInstanceID, int identifier)
{
    if (t_InsideLogSink)
        return;

    std::string strippedStacktrace;
    std::string stacktrace;
    std::string fileName(file ? file : "");
    // The guard has to end with this block: the function called below tests the same flag and
    // would drop this very entry if it were still set.
    if (LogEntryPreprocessor preprocessor = s_Preprocessor.load())
    {
        // The preprocessor counts as inside the sink: if it logs, that entry is dropped too.
        InsideLogSink inside;
        // May fill both traces and replace the file name and, through the pointer, the line; the
        // call below uses the results.
        preprocessor(message, strippedStacktrace, stacktrace, errorNum, fileName, &line, mode, objectInstanceID);
    }
    DebugStringToFilePostprocessedStacktrace(message, strippedStacktrace.c_str(), stacktrace.c_str(), errorNum,
                                             fileName.c_str(), line, mode, objectInstanceID, identifier);
}

void DebugStringToFilePostprocessedStacktrace(const char* message, const char* strippedStacktrace,
                                              const char* stacktrace, int errorNum, const char* file,
                                              int line, int mode, int objectInstanceID, int identifier)
{
    LogType type = LogTypeForMode(mode);
    if (t_InsideLogSink)
        return;
    InsideLogSink inside;

    if (message == nullptr)
        message = "";
    if (file == nullptr)
        file = "";

    if (LogEntryObserver observer = s_Observer.load())
    {
        // The entry only points at the caller's texts, so an observer that keeps it beyond the
        // call must copy them. The traces can be null when this function is called directly.
        LogEntry entry = { message, strippedStacktrace, stacktrace, errorNum, file, line, mode,
                           objectInstanceID, identifier, type };
        observer(entry);
    }

    // On other threads an unthreaded callback is skipped, not queued; the observer and the console
    // still get the entry.
    LogEntryCallback callback = s_Callback.load();
    if (callback != nullptr && (s_CallbackThreaded.load() || Thread::CurrentThreadIsMainThread()))
        callback(message, strippedStacktrace ? strippedStacktrace : "", type);

    std::string text(message);
    if (stacktrace != nullptr)
    {
        text += '\n';
        text += stacktrace;
    }

    ConsoleFunction console = ConsoleFunctionFor(ConsoleTypeForMode(mode));
    bool multiLine = text.find('\n') != std::string::npos;
    if (errorNum != 0)
    {
        if (multiLine)
            console("%s \n(Error: %li Filename: %s Line: %li)\n\n", text.c_str(), long(errorNum), file, long(line));
        else
            console("%s (Error: %li Filename: %s Line: %li)\n", text.c_str(), long(errorNum), file, long(line));
    }
    else
    {
        if (multiLine)
            console("%s \n(Filename: %s Line: %li)\n\n", text.c_str(), file, long(line));
        else
            console("%s (Filename: %s Line: %li)\n", text.c_str(), file, long(line));
    }
}

void RegisterLogPreprocessor(LogEntryPreprocessor preprocessor)
{
    s_Preprocessor = preprocessor;
}

void RegisterLogCallback(LogEntryCallback callback, bool threaded)
{
    // Stored before the callback, because the sink loads the callback first: a thread that sees
    // the new callback then also sees its threading flag.
    s_CallbackThreaded = threaded;
    s_Callback = callback;
}

void SetLogEntryHandler(LogEntryHandler handler)
{
    s_EntryHandler = handler;
}

LogEntryHandler GetLogEntryHandler()
{
    return s_EntryHandler.load();
}

// Returns the previous observer, so a temporary one can put it back afterwards.
LogEntryObserver SetLogEntryObserver(LogEntryObserver observer)
{
    return s_Observer.exchange(observer);
}

void SetConsoleFile(FILE* file)
{
    gConsoleFile = file;
}

void printf_consolev(LogType type, const char* format, va_list args)
{
    if (LogEntryHandler handler = s_EntryHandler.load())
    {
        va_list copy;
        // The handler may consume its argument list, and a consumed va_list cannot be read again;
        // the copy keeps args intact for vfprintf.
        va_copy(copy, args);
        bool goOn = handler(type, format, copy);
        va_end(copy);
        if (!goOn)
            return;
    }

    FILE* file = gConsoleFile.load();
    if (file == nullptr)
    {
        file = stdout;
        if (file == nullptr)
            return;
        gConsoleFile = file;
    }
    vfprintf(file, format, args);
    // Flushing after each write keeps text from being stuck in the stream's buffer if the process
    // dies right after.
    fflush(file);
}

#define QUARN_CONSOLE_FUNCTION(name, type) \
    void name(const char* format, ...) \
    { \
        va_list args; \
        va_start(args, format); \
        printf_consolev(type, format, args); \
        va_end(args); \
    }

// This one bypasses the sink: no mode, observer or callback is involved, only the entry handler
// and the file.
QUARN_CONSOLE_FUNCTION(printf_console, LogType_Debug)
QUARN_CONSOLE_FUNCTION(InternalLogConsole, LogType_Log)
QUARN_CONSOLE_FUNCTION(InternalWarningConsole, LogType_Warning)
QUARN_CONSOLE_FUNCTION(InternalAssertConsole, LogType_Assert)
QUARN_CONSOLE_FUNCTION(InternalErrorConsole, LogType_Error)

void DebugTextLineByLine(const char* text, int maxLineLength)
{
    if (maxLineLength == -1)
        maxLineLength = 1023;
    if (text == nullptr || maxLineLength <= 0)
        return;

    const char* p = text;
    // Skipping breaks here and after each complete line means every piece has at least one
    // character, so the loop always advances; blank lines are not printed.
    while (*p == '\n' || *p == '\r')
        ++p;
    std::string piece;
    while (*p != '\0')
    {
        size_t length = strcspn(p, "\n\r");
        bool endsAtBreak = true;
        // An overlong line is cut and its rest becomes the next piece. With a limit of 4,
        // "abcdef", two newlines and "gh" print as "abcd", "ef" and "gh".
        if (length > size_t(maxLineLength))
        {
            length = size_t(maxLineLength);
            endsAtBreak = false;
        }
        piece.assign(p, length);
        printf_console("%s\n", piece.c_str());
        p += length;
        if (endsAtBreak)
            while (*p == '\n' || *p == '\r')
                ++p;
    }
}

void ReleaseLogHandlers()
{
    // No operation of the engine adds extra log handlers, so there is no list to free.
}

// Formats the message and logs it with kAssert, then returns, so the code after a failed assertion
// still runs.
void AssertFailed(const char* file, int line, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string message = VFormat(format, args);
    va_end(args);
    DebugStringToFile(message.c_str(), 0, file, line, kAssert);
}
