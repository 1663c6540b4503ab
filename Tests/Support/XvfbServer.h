#pragma once
// An X server of the test's own: Xvfb reports its display number on a pipe once it accepts
// connections, so nothing waits on a clock. Stopped when the object goes.

#include <string>
#include <sys/types.h>

namespace QuarnTest
{
class XvfbServer
{
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // ":N", empty when the server did not start.
    const std::string& Display() const { return m_Display; }

private:
    pid_t m_Pid = 0;
    std::string m_Display;
};
} // namespace QuarnTest
