#include "AtomicFile.h"

#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
namespace sys = Nerova::sys;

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

// The process's umask. Read from /proc: setting it to read it back would change it
// for a moment for every thread of the process.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.compare(0, 6, "Umask:") == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// One output file on its way: where it goes and, for a regular file, the temporary
// file that holds its new content until the rename.
struct Pending
{
    std::string path;     // as the caller named it
    fs::path target;      // a link's target resolved
    std::string tmp;      // the temporary file, empty once renamed or removed
    std::string backup;   // a second name of the old file while the set is renamed
    bool inPlace = false; // a device or pipe, written directly
};

// Hands `content` a writer on fd. True when the whole content was made and written;
// otherwise `error` says why: the failed write, or what the content gave.
bool Fill(int fd, const Pending& p, const Nerova::FileContent& content, std::string& error)
{
    int writeErr = 0;
    const Nerova::WritePiece write = [&](std::string_view piece)
    {
        if (writeErr != 0)
            return false;
        if (WriteAll(fd, piece))
            return true;
        writeErr = errno;
        return false;
    };
    std::string made;
    const bool ok = content(write, made);
    if (writeErr != 0)
        error = Failure("cannot write", p.path, writeErr);
    else if (!ok)
        error = made.empty() ? Failure("cannot write", p.path, EIO) : made;
    return ok && writeErr == 0;
}

// Follows links to what they name: the new file replaces the link's target, and the
// link stays a link.
void ResolveTarget(Pending& p)
{
    std::error_code ec;
    p.target = fs::weakly_canonical(sys::PathOf(p.path), ec);
    if (ec)
        p.target = sys::PathOf(p.path);
}

// Makes the temporary file beside the target, with the permission bits it is to have.
// mkstemp creates the name exclusively (O_EXCL): it never opens an existing file or
// follows a link planted at that name. On success fd is open on it and p.tmp names it.
bool CreateTemporary(Pending& p, mode_t bits, int& fd, std::string& error)
{
    const fs::path folder = p.target.has_parent_path() ? p.target.parent_path() : fs::path(".");
    std::string tmp = sys::Utf8Of(folder) + "/." + sys::Utf8Of(p.target.filename()) + ".XXXXXX";
    fd = sys::MakeTemporary(tmp);
    if (fd < 0)
    {
        error = Failure("cannot create a file beside", p.path, errno);
        return false;
    }
    p.tmp = tmp;
    if (sys::ChangeModeOpen(fd, bits) == 0)
        return true;
    error = Failure("cannot write", p.path, errno);
    ::close(fd);
    sys::Unlink(sys::PathOf(p.tmp));
    p.tmp.clear();
    return false;
}

// Resolves the name, writes a device in place, or writes the new content into a new
// temporary file beside the target with the mode it is to have.
bool Stage(Pending& p, const Nerova::FileContent& content, unsigned mode, std::string& error)
{
    if (p.path.empty())
    {
        error = "no output file named";
        return false;
    }
    ResolveTarget(p);
    sys::FileStatus st{};
    const bool exists = sys::Stat(p.target, st) == 0;
    if (exists && S_ISDIR(st.st_mode))
    {
        error = Failure("cannot write", p.path, EISDIR);
        return false;
    }
    if (exists && !S_ISREG(st.st_mode))
    {
        // A device or pipe: there is nothing to rename over, so write it in place.
        p.inPlace = true;
        const int fd = sys::Open(p.target, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
        {
            error = Failure("cannot open", p.path, errno);
            return false;
        }
        const bool wrote = Fill(fd, p, content, error);
        if (::close(fd) != 0 && wrote)
        {
            error = Failure("cannot write", p.path, errno);
            return false;
        }
        return wrote;
    }

    // A file that is replaced keeps its permissions (less the read and write bits that
    // `mode` leaves out, so a secret's file never becomes readable to others); a new
    // one follows the umask.
    const mode_t bits = exists ? (st.st_mode & 07777 & (static_cast<mode_t>(mode) | ~0666u))
                               : (static_cast<mode_t>(mode) & 0777 & ~CurrentUmask());
    int fd = -1;
    if (!CreateTemporary(p, bits, fd, error))
        return false;
    if (!Fill(fd, p, content, error))
    {
        ::close(fd);
        return false;
    }
    int err = 0;
    if (sys::SyncOpen(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err != 0)
    {
        error = Failure("cannot write", p.path, err);
        return false;
    }
    return true;
}

void RemoveTemporaries(std::vector<Pending>& files)
{
    for (Pending& p : files)
    {
        if (!p.tmp.empty())
            sys::Unlink(sys::PathOf(p.tmp));
        if (!p.backup.empty())
            sys::Unlink(sys::PathOf(p.backup));
        p.tmp.clear();
        p.backup.clear();
    }
}

// A second name for the old file, so a rename that fails later can put it back.
bool KeepOld(Pending& p, std::string& error)
{
    const fs::path folder = p.target.has_parent_path() ? p.target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".old%d-%d", sys::ProcessId(), attempt);
        const std::string name =
            sys::Utf8Of(folder) + "/." + sys::Utf8Of(p.target.filename()) + suffix;
        if (sys::Link(p.target, sys::PathOf(name)) == 0)
        {
            p.backup = name;
            return true;
        }
        if (errno == ENOENT)
            return true; // no old file: nothing to put back
        if (errno == EEXIST)
            continue;
        // A file system without hard links: a copy serves as well.
        std::error_code ec;
        if (fs::copy_file(p.target, sys::PathOf(name), ec))
        {
            p.backup = name;
            return true;
        }
        errno = ec.value();
        break;
    }
    error = Failure("cannot keep the old file", p.path, errno);
    return false;
}
} // namespace

bool Nerova::WriteFileAtomically(const std::string& path, std::string_view bytes,
                                 std::string& error, unsigned mode)
{
    return WriteFilesAtomically({{path, bytes}}, error, mode);
}

bool Nerova::WriteFilesAtomically(
    const std::vector<std::pair<std::string, std::string_view>>& files, std::string& error,
    unsigned mode)
{
    std::vector<std::pair<std::string, FileContent>> contents;
    for (const auto& [path, bytes] : files)
        contents.emplace_back(path, [bytes = bytes](const WritePiece& write, std::string&)
                              { return write(bytes); });
    return StreamFilesAtomically(contents, error, mode);
}

bool Nerova::StreamFileAtomically(const std::string& path, const FileContent& content,
                                  std::string& error, unsigned mode)
{
    return StreamFilesAtomically({{path, content}}, error, mode);
}

bool Nerova::StreamFilesAtomically(const std::vector<std::pair<std::string, FileContent>>& files,
                                   std::string& error, unsigned mode)
{
    std::vector<Pending> pending(files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        pending[i].path = files[i].first;
        if (!Stage(pending[i], files[i].second, mode, error))
        {
            RemoveTemporaries(pending);
            return false;
        }
    }
    size_t toRename = 0;
    for (const Pending& p : pending)
        toRename += !p.tmp.empty();
    // With more than one file to rename, keep the old ones reachable until all are
    // renamed: a later rename that fails puts the earlier ones back.
    if (toRename > 1)
    {
        for (Pending& p : pending)
        {
            if (!p.tmp.empty() && !KeepOld(p, error))
            {
                RemoveTemporaries(pending);
                return false;
            }
        }
    }
    for (size_t i = 0; i < pending.size(); ++i)
    {
        Pending& p = pending[i];
        if (p.tmp.empty())
            continue;
        if (sys::Rename(sys::PathOf(p.tmp), p.target) != 0)
        {
            error = Failure("cannot write", p.path, errno);
            for (size_t back = 0; back < i; ++back)
            {
                Pending& done = pending[back];
                if (done.inPlace)
                    continue;
                if (!done.backup.empty())
                {
                    if (sys::Rename(sys::PathOf(done.backup), done.target) == 0)
                        done.backup.clear();
                }
                else
                    sys::Unlink(done.target); // there was no old file
            }
            RemoveTemporaries(pending);
            return false;
        }
        p.tmp.clear();
    }
    RemoveTemporaries(pending);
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
    Pending p;
    p.path = path;
    ResolveTarget(p);
    sys::FileStatus st{};
    if (sys::Stat(p.target, st) == 0 && !S_ISREG(st.st_mode))
    {
        error = Failure("cannot write", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        return false;
    }
    int fd = -1;
    if (!CreateTemporary(p, static_cast<mode_t>(mode) & 0777 & ~CurrentUmask(), fd, error))
        return false;
    ::close(fd);
    if (!fill(p.tmp, error))
    {
        sys::Unlink(sys::PathOf(p.tmp));
        return false;
    }
    // What the writer wrote reaches the disk before the name points at it.
    bool ok = sys::SyncFile(sys::PathOf(p.tmp)) == 0;
    int err = errno;
    if (ok && sys::Rename(sys::PathOf(p.tmp), p.target) != 0)
    {
        ok = false;
        err = errno;
    }
    if (!ok)
    {
        sys::Unlink(sys::PathOf(p.tmp));
        error = Failure("cannot write", path, err);
        return false;
    }
    return true;
}
