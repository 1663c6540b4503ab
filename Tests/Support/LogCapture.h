#pragma once
// Captures what reaches the log sink while it lives: every entry (exact message, mode, log type,
// instance id, ...) and every console write (console type and formatted text). By default the
// console writes are kept from the console file so expected errors do not clutter test output.
// Restores the previous handlers on destruction; captures may nest (the innermost one records).

#include <mutex>
#include <string>
#include <vector>
#include "Runtime/Utilities/LogAssert.h"

struct CapturedLogEntry
{
    std::string message;
    std::string strippedStacktrace;
    std::string stacktrace;
    std::string file;
    int errorNum;
    int line;
    int mode;
    int objectInstanceID;
    int identifier;
    LogType type;
};

struct CapturedConsoleWrite
{
    LogType type;
    std::string text;
};

class LogCapture
{
public:
    enum ConsoleMode
    {
        kSuppressConsole, // the console file sees nothing
        kPassConsoleThrough, // the console file is written as usual
    };

    explicit LogCapture(ConsoleMode consoleMode = kSuppressConsole);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<CapturedLogEntry> Entries() const;
    std::vector<CapturedConsoleWrite> ConsoleWrites() const;
    // All console writes joined, in order.
    std::string ConsoleText() const;
    size_t EntryCount() const;
    // Messages of all entries, in order (handy with gmock's ElementsAre).
    std::vector<std::string> Messages() const;
    bool HasEntry(const std::string& message, int mode) const;
    void Clear();

private:
    static void Observe(const LogEntry& entry);
    static bool HandleConsole(LogType type, const char* format, va_list args);

    ConsoleMode m_ConsoleMode;
    LogCapture* m_Previous;
    LogEntryObserver m_PreviousObserver;
    LogEntryHandler m_PreviousHandler;
    mutable std::mutex m_Lock;
    std::vector<CapturedLogEntry> m_Entries;
    std::vector<CapturedConsoleWrite> m_Console;
};
