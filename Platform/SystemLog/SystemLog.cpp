#include "Platform/SystemLog/SystemLog.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <syslog.h>

namespace
{
void SyslogBackend(const char* text)
{
    // No LOG_CONS and no LOG_PERROR: without a system logger the text is dropped rather than
    // echoed onto a console the process already writes to.
    syslog(LOG_USER | LOG_NOTICE, "%s", text);
}

std::atomic<SystemLogBackend> s_Backend{SyslogBackend};
}

SystemLogBackend SetSystemLogBackend(SystemLogBackend backend)
{
    return s_Backend.exchange(backend ? backend : SyslogBackend);
}

void SystemLogV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    std::string text(size_t(length) + 1, '\0');
    vsnprintf(&text[0], text.size(), format, args);
    text.resize(size_t(length));
    s_Backend.load()(text.c_str());
}

void SystemLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    SystemLogV(format, args);
    va_end(args);
}
