#include "SystemCalls.h"

#include <cstdlib>
#include <pwd.h>
#include <stdio_ext.h>
#include <sys/socket.h>
#include <vector>

namespace Nerova::sys
{
std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(utf8);
}

std::string Utf8Of(const std::filesystem::path& path)
{
    return path.string();
}

int Open(const std::filesystem::path& path, int flags, unsigned mode)
{
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

int Stat(const std::filesystem::path& path, FileStatus& st)
{
    return ::stat(path.c_str(), &st);
}

int StatOpen(int fd, FileStatus& st)
{
    return ::fstat(fd, &st);
}

int Unlink(const std::filesystem::path& path)
{
    return ::unlink(path.c_str());
}

int Rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int Link(const std::filesystem::path& from, const std::filesystem::path& to)
{
    return ::link(from.c_str(), to.c_str());
}

int SyncOpen(int fd)
{
    return ::fsync(fd);
}

int SyncFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int rc = ::fsync(fd);
    const int err = errno;
    if (::close(fd) != 0 && rc == 0)
        return -1;
    errno = err;
    return rc;
}

int ChangeModeOpen(int fd, unsigned bits)
{
    return ::fchmod(fd, static_cast<mode_t>(bits));
}

int MakeTemporary(std::string& utf8Template)
{
    return ::mkstemp(utf8Template.data());
}

void ClearNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

void DiscardBufferedOutput(std::FILE* stream)
{
    __fpurge(stream);
}

int ProcessId()
{
    return static_cast<int>(::getpid());
}

void ShutDownSocket(int socket)
{
    ::shutdown(socket, SHUT_RDWR);
}

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    return std::vector<std::string>(argv + 1, argv + argc);
}

void UseConsoleText() {}

std::string Environment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string AccountName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name)
        return found->pw_name;
    for (const char* var : {"USER", "LOGNAME"})
    {
        const std::string v = Environment(var);
        if (!v.empty())
            return v;
    }
    return "uid " + std::to_string(geteuid());
}

namespace
{
std::string Home()
{
    const std::string home = Environment("HOME");
    return home.empty() ? "/tmp" : home;
}

std::string EnvOr(const char* name, const std::string& def)
{
    const std::string v = Environment(name);
    return v.empty() ? def : v;
}
} // namespace

std::string UserConfigFolder()
{
    return EnvOr("XDG_CONFIG_HOME", Home() + "/.config");
}

std::string UserDataFolder()
{
    return EnvOr("XDG_DATA_HOME", Home() + "/.local/share");
}

std::string SystemConfigFolder()
{
    return "/etc";
}
} // namespace Nerova::sys
