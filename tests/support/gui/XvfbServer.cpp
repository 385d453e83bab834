#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace envcat::gui
{
XvfbServer::~XvfbServer()
{
    Stop();
}

bool XvfbServer::Start(int width, int height)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        m_error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    m_pid = fork();
    if (m_pid < 0)
    {
        m_error = std::string("fork: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (m_pid == 0)
    {
        close(fds[0]);
        // Keep the server's chatter out of the test output.
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
        {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    // Xvfb writes the display number and a newline once it accepts clients.
    while (number.find('\n') == std::string::npos)
    {
        const int ready = poll(&p, 1, 20000);
        char buf[32];
        const ssize_t n = ready > 0 ? read(fds[0], buf, sizeof buf) : -1;
        if (n <= 0)
            break;
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    const size_t nl = number.find('\n');
    if (nl == std::string::npos || nl == 0)
    {
        int status = 0;
        const bool exited = waitpid(m_pid, &status, WNOHANG) == m_pid;
        m_error = exited && WIFEXITED(status) && WEXITSTATUS(status) == 127
                      ? "Xvfb is not installed (package xvfb)"
                      : "Xvfb did not report a display";
        Stop();
        return false;
    }
    m_display = ":" + number.substr(0, nl);
    return true;
}

void XvfbServer::Stop()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}
} // namespace envcat::gui
