#include "AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
bool WriteAll(int fd, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Failure(const std::string& what, const std::string& path, int err)
{
    return what + " " + path + ": " + std::strerror(err);
}
} // namespace

bool Nerova::WriteFileAtomically(const std::string& path, std::string_view bytes,
                                 std::string& error, unsigned mode)
{
    if (path.empty())
    {
        error = "no output file named";
        return false;
    }
    // Follow links to what they name: the new file replaces the link's target, and
    // the link stays a link.
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        target = fs::path(path);

    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    {
        if (S_ISDIR(st.st_mode))
        {
            error = Failure("cannot write", path, EISDIR);
            return false;
        }
        // A device or pipe: there is nothing to rename over, so write it in place.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
        {
            error = Failure("cannot open", path, errno);
            return false;
        }
        const bool wrote = WriteAll(fd, bytes);
        const int writeErr = errno;
        if (::close(fd) != 0 || !wrote)
        {
            error = Failure("cannot write", path, wrote ? errno : writeErr);
            return false;
        }
        return true;
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp creates the name exclusively (O_EXCL): it never opens an existing file
    // or follows a link planted at that name.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
    {
        error = Failure("cannot create a file beside", path, errno);
        return false;
    }
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    ok = ok && WriteAll(fd, bytes);
    ok = ok && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        err = errno;
    }
    if (!ok)
    {
        ::unlink(tmp.c_str());
        error = Failure("cannot write", path, err);
        return false;
    }
    return true;
}

bool Nerova::FillFileAtomically(
    const std::string& path,
    const std::function<bool(const std::string& file, std::string& error)>& fill,
    std::string& error, unsigned mode)
{
    if (path.empty())
    {
        error = "no output file named";
        return false;
    }
    std::error_code ec;
    fs::path target = fs::weakly_canonical(fs::path(path), ec);
    if (ec)
        target = fs::path(path);
    struct stat st
    {
    };
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    {
        error = Failure("cannot write", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
    {
        error = Failure("cannot create a file beside", path, errno);
        return false;
    }
    const bool made = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    int err = errno;
    ::close(fd);
    if (!made)
    {
        ::unlink(tmp.c_str());
        error = Failure("cannot write", path, err);
        return false;
    }
    if (!fill(tmp, error))
    {
        ::unlink(tmp.c_str());
        return false;
    }
    // What the writer wrote reaches the disk before the name points at it.
    const int again = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = again >= 0 && ::fsync(again) == 0;
    err = errno;
    if (again >= 0 && ::close(again) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0)
    {
        ok = false;
        err = errno;
    }
    if (!ok)
    {
        ::unlink(tmp.c_str());
        error = Failure("cannot write", path, err);
        return false;
    }
    return true;
}
