#pragma once
// A private X server for one GUI test process: Xvfb picks a free display number and
// reports it through -displayfd, so parallel test processes never share a screen.

#include <string>
#include <sys/types.h>

namespace envcat::gui
{
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with one screen of width × height × 24. On failure error() says why.
    bool Start(int width = 1280, int height = 1024);
    void Stop();
    // ":N" once started.
    const std::string& display() const { return m_display; }
    const std::string& error() const { return m_error; }

private:
    pid_t m_pid = -1;
    std::string m_display;
    std::string m_error;
};
} // namespace envcat::gui
