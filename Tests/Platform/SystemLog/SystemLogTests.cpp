#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include "Platform/SystemLog/SystemLog.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
std::vector<std::string> s_Logged;
void RecordingBackend(const char* text)
{
    s_Logged.push_back(text);
}

// Points a file descriptor at a temporary file while it lives and returns what was written.
class RedirectedDescriptor
{
public:
    explicit RedirectedDescriptor(int fd) : m_Fd(fd), m_File(tmpfile()), m_Saved(dup(fd))
    {
        fflush(nullptr);
        dup2(fileno(m_File), m_Fd);
    }
    ~RedirectedDescriptor()
    {
        Restore();
        fclose(m_File);
    }
    std::string Text()
    {
        Restore();
        std::string text;
        rewind(m_File);
        char buffer[256];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        fflush(nullptr);
        dup2(m_Saved, m_Fd);
        close(m_Saved);
        m_Saved = -1;
    }
    int m_Fd;
    FILE* m_File;
    int m_Saved;
};

// The shell's console handler: forwards every console text to the system log and lets the
// console write go on.
bool ForwardToSystemLog(LogType, const char* format, va_list args)
{
    SystemLogV(format, args);
    return true;
}
}

TEST(SystemLog, FormatsOneMessagePerCall)
{
    SystemLogBackend previous = SetSystemLogBackend(RecordingBackend);
    s_Logged.clear();
    SystemLog("-> started %d %s\n", 3, "workers");
    SystemLog("%s", std::string(20000, 'x').c_str());
    SetSystemLogBackend(previous);
    ASSERT_EQ(2u, s_Logged.size());
    EXPECT_EQ("-> started 3 workers\n", s_Logged[0]);
    EXPECT_EQ(20000u, s_Logged[1].size());
}

// With the console also forwarded to the system log, the process's own output carries each
// line exactly once.
TEST(SystemLog, ForwardedConsoleLineAppearsOnceInProcessOutput)
{
    RedirectedDescriptor out(STDOUT_FILENO);
    RedirectedDescriptor err(STDERR_FILENO);
    SetLogEntryHandler(ForwardToSystemLog);
    DebugStringToFile("only once", 0, "", 4, kError);
    SystemLog("straight to the system log\n");
    SetLogEntryHandler(nullptr);

    EXPECT_EQ("only once\n \n(Filename:  Line: 4)\n\n", out.Text());
    EXPECT_EQ("", err.Text());
}
