#include "SystemCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <share.h>
#include <thread>
#include <vector>
#include <windows.h>
#include <winsock2.h>

#include <shellapi.h> // after windows.h, whose types it uses

namespace Nerova::sys
{
namespace
{
std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty())
        return {};
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

std::string Narrow(const wchar_t* wide, size_t length)
{
    if (length == 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), out.data(), n, nullptr,
                          nullptr);
    return out;
}

// errno from the last Windows error of a file call.
int Fail()
{
    switch (::GetLastError())
    {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    default:
        errno = EIO;
    }
    return -1;
}
} // namespace

std::filesystem::path PathOf(const std::string& utf8)
{
    return std::filesystem::path(Wide(utf8));
}

std::string Utf8Of(const std::filesystem::path& path)
{
    const std::wstring& wide = path.native();
    return Narrow(wide.data(), wide.size());
}

int Open(const std::filesystem::path& path, int flags, unsigned mode)
{
    int fd = -1;
    const int pmode = (mode & 0200) ? (_S_IREAD | _S_IWRITE) : _S_IREAD;
    if (::_wsopen_s(&fd, path.c_str(), flags | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, pmode) != 0)
        return -1;
    return fd;
}

int Stat(const std::filesystem::path& path, FileStatus& st)
{
    return ::_wstat64(path.c_str(), &st);
}

int StatOpen(int fd, FileStatus& st)
{
    return ::_fstat64(fd, &st);
}

int Unlink(const std::filesystem::path& path)
{
    return ::_wunlink(path.c_str());
}

int Rename(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;
    return Fail();
}

int Link(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::CreateHardLinkW(to.c_str(), from.c_str(), nullptr))
        return 0;
    return Fail();
}

int SyncOpen(int fd)
{
    return ::_commit(fd);
}

int SyncFile(const std::filesystem::path& path)
{
    // Windows flushes only through a handle that may write.
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Fail();
    const bool flushed = ::FlushFileBuffers(file);
    const int rc = flushed ? 0 : Fail();
    ::CloseHandle(file);
    return rc;
}

int ChangeModeOpen(int, unsigned)
{
    return 0;
}

int MakeTemporary(std::string& utf8Template)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const size_t at = utf8Template.rfind("XXXXXX");
    if (at == std::string::npos)
    {
        errno = EINVAL;
        return -1;
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        for (size_t i = 0; i < 6; ++i)
            utf8Template[at + i] = kLetters[random() % (sizeof kLetters - 1)];
        const int fd = Open(PathOf(utf8Template), _O_RDWR | _O_CREAT | _O_EXCL, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void ClearNonBlocking(int) {}

void DiscardBufferedOutput(std::FILE* stream)
{
    // No purge in the C runtime: the stream goes to the null device instead.
    std::freopen("NUL", "w", stream);
}

int ProcessId()
{
    return static_cast<int>(::GetCurrentProcessId());
}

void ShutDownSocket(int socket)
{
    ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
}

std::vector<std::string> ProgramArguments(int, char**)
{
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(Narrow(wide[i], wcslen(wide[i])));
    ::LocalFree(wide);
    return args;
}

namespace
{
// A console stream's bytes: the C runtime writes into a pipe, and a thread hands what
// comes out, decoded as UTF-8 (a character cut between two reads waits for its rest),
// to WriteConsoleW.
class ConsoleRelay
{
public:
    ConsoleRelay(FILE* stream, DWORD which) : m_stream(stream)
    {
        DWORD mode = 0;
        const HANDLE standard = ::GetStdHandle(which);
        if (standard == INVALID_HANDLE_VALUE || !::GetConsoleMode(standard, &mode))
            return;
        // A handle of our own: the stream's is closed when the pipe takes its place.
        if (!::DuplicateHandle(::GetCurrentProcess(), standard, ::GetCurrentProcess(), &m_console,
                               0, FALSE, DUPLICATE_SAME_ACCESS))
            return;
        HANDLE read = nullptr, write = nullptr;
        if (!::CreatePipe(&read, &write, nullptr, 0))
            return;
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(write), _O_BINARY);
        if (fd < 0 || ::_dup2(fd, ::_fileno(stream)) != 0)
        {
            ::CloseHandle(read);
            if (fd >= 0)
                ::_close(fd);
            else
                ::CloseHandle(write);
            return;
        }
        ::_close(fd);
        m_read = read;
        m_thread = std::thread([this] { Relay(); });
    }

    ~ConsoleRelay()
    {
        if (!m_thread.joinable())
            return;
        std::fflush(m_stream);
        ::_close(::_fileno(m_stream)); // the pipe's last writer: the thread sees its end
        m_thread.join();
        ::CloseHandle(m_read);
        ::CloseHandle(m_console);
    }

private:
    void Relay()
    {
        std::string pending;
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(m_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        {
            pending.append(buffer, got);
            const size_t whole = WholeCharacters(pending);
            Show(pending.substr(0, whole));
            pending.erase(0, whole);
        }
        Show(pending);
    }

    // The length of `text` without a UTF-8 character cut off at its end.
    static size_t WholeCharacters(const std::string& text)
    {
        size_t end = text.size();
        for (size_t back = 1; back <= 3 && back <= text.size(); ++back)
        {
            const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
            if ((c & 0xC0) == 0x80)
                continue;
            const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length > back)
                end = text.size() - back;
            break;
        }
        return end;
    }

    void Show(const std::string& utf8)
    {
        const std::wstring wide = Wide(utf8);
        DWORD written = 0;
        if (!wide.empty())
            ::WriteConsoleW(m_console, wide.data(), static_cast<DWORD>(wide.size()), &written,
                            nullptr);
    }

    FILE* m_stream;
    HANDLE m_console = INVALID_HANDLE_VALUE;
    HANDLE m_read = nullptr;
    std::thread m_thread;
};
} // namespace

void UseConsoleText()
{
    // Static: they end, flushing what is left, when the program does.
    static ConsoleRelay out(stdout, STD_OUTPUT_HANDLE);
    static ConsoleRelay err(stderr, STD_ERROR_HANDLE);
}

std::string Environment(const char* name)
{
    const wchar_t* v = ::_wgetenv(Wide(name).c_str());
    return v ? Narrow(v, wcslen(v)) : std::string();
}

std::string AccountName()
{
    wchar_t name[256];
    DWORD size = 256;
    if (::GetUserNameW(name, &size) && size > 1)
        return Narrow(name, size - 1);
    const std::string v = Environment("USERNAME");
    return v.empty() ? "unknown" : v;
}

namespace
{
std::string Slashed(std::string folder)
{
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    return folder;
}
} // namespace

std::string UserConfigFolder()
{
    return Slashed(Environment("APPDATA"));
}

std::string UserDataFolder()
{
    return Slashed(Environment("APPDATA"));
}

std::string SystemConfigFolder()
{
    return Slashed(Environment("PROGRAMDATA"));
}
} // namespace Nerova::sys
