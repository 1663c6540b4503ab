/*
 * Hooks the log with two static functions that find the current capture through one atomic pointer
 * and append copies of what they get under that capture's lock. Captures link through m_Previous,
 * so they must be destroyed in reverse order of creation. The readers return copies made under the
 * same lock, so a result does not change while logging goes on.
 */
#include "Tests/Support/LogCapture.h"

#include <atomic>
#include "Runtime/Utilities/Word.h"

namespace
{
std::atomic<LogCapture*> s_Active{nullptr};
}

// The observer is installed before s_Active points here, so an entry logged in between goes to the
// outer capture, or is dropped when there is none.
LogCapture::LogCapture(ConsoleMode consoleMode)
    : m_ConsoleMode(consoleMode)
    , m_Previous(s_Active.load())
    , m_PreviousObserver(SetLogEntryObserver(Observe))
    , m_PreviousHandler(GetLogEntryHandler())
{
    SetLogEntryHandler(HandleConsole);
    s_Active = this;
}

LogCapture::~LogCapture()
{
    s_Active = m_Previous;
    SetLogEntryHandler(m_PreviousHandler);
    SetLogEntryObserver(m_PreviousObserver);
}

void LogCapture::Observe(const LogEntry& entry)
{
    LogCapture* capture = s_Active.load();
    if (capture == nullptr)
        return;
    CapturedLogEntry copy;
    copy.message = entry.message;
    // A std::string cannot be built from a null pointer, so a missing trace is stored as "".
    copy.strippedStacktrace = entry.strippedStacktrace ? entry.strippedStacktrace : "";
    copy.stacktrace = entry.stacktrace ? entry.stacktrace : "";
    copy.file = entry.file;
    copy.errorNum = entry.errorNum;
    copy.line = entry.line;
    copy.mode = entry.mode;
    copy.objectInstanceID = entry.objectInstanceID;
    copy.identifier = entry.identifier;
    copy.type = entry.type;
    std::lock_guard<std::mutex> lock(capture->m_Lock);
    capture->m_Entries.push_back(copy);
}

// The result is false in suppress mode, without asking the earlier handler; otherwise it is that
// handler's answer, or true when there was none.
bool LogCapture::HandleConsole(LogType type, const char* format, va_list args)
{
    LogCapture* capture = s_Active.load();
    if (capture == nullptr)
        return true;
    CapturedConsoleWrite write{type, VFormat(format, args)};
    bool passThrough = capture->m_ConsoleMode == kPassConsoleThrough;
    {
        // Held for the append only: the earlier handler runs without the lock.
        std::lock_guard<std::mutex> lock(capture->m_Lock);
        capture->m_Console.push_back(write);
    }
    if (capture->m_PreviousHandler != nullptr && passThrough)
    {
        // Whatever handler was there before still sees the text.
        va_list copy;
        va_copy(copy, args);
        passThrough = capture->m_PreviousHandler(type, format, copy);
        va_end(copy);
    }
    return passThrough;
}

std::vector<CapturedLogEntry> LogCapture::Entries() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries;
}

std::vector<CapturedConsoleWrite> LogCapture::ConsoleWrites() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Console;
}

std::string LogCapture::ConsoleText() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::string text;
    for (const CapturedConsoleWrite& write : m_Console)
        text += write.text;
    return text;
}

size_t LogCapture::EntryCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Entries.size();
}

std::vector<std::string> LogCapture::Messages() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<std::string> messages;
    for (const CapturedLogEntry& entry : m_Entries)
        messages.push_back(entry.message);
    return messages;
}

// The mode is compared as a whole, so an entry with further bits set does not match.
bool LogCapture::HasEntry(const std::string& message, int mode) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const CapturedLogEntry& entry : m_Entries)
        if (entry.message == message && entry.mode == mode)
            return true;
    return false;
}

void LogCapture::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Entries.clear();
    m_Console.clear();
}
