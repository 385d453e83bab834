#include "FileCheck.h"

#include "SystemCalls.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace sys = Nerova::sys;

namespace
{
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a file";
}
} // namespace

bool Nerova::FileExists(const CString& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(sys::PathOf(path), ec);
}

int Nerova::OpenRegularFile(const std::string& path, std::string& error)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, and a
    // device's open may wait too. A socket cannot be opened at all (ENXIO).
    const int fd = sys::Open(sys::PathOf(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const int err = errno;
        sys::FileStatus st{};
        if (err == ENXIO && sys::Stat(sys::PathOf(path), st) == 0 && !S_ISREG(st.st_mode))
            error = std::string("not a regular file (") + KindOf(st.st_mode) + ")";
        else
            error = std::string("cannot open the file: ") + std::strerror(err);
        return -1;
    }
    sys::FileStatus st{};
    if (sys::StatOpen(fd, st) != 0)
    {
        error = std::string("cannot read the file: ") + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode))
    {
        error = std::string("not a regular file (") + KindOf(st.st_mode) + ")";
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never block anyway; clear the flag so they behave as
    // plain reads everywhere.
    sys::ClearNonBlocking(fd);
    return fd;
}

bool Nerova::ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes,
                             std::string& error, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    bytes.clear();
    const int fd = OpenRegularFile(path, error);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = std::string("cannot read the file: ") + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
        {
            error = "the file holds more than " + std::to_string(limit) + " bytes";
            if (tooLarge)
                *tooLarge = true;
            ::close(fd);
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}
