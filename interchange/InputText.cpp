#include "InputText.h"

#include "CatalogDocument.h"
#include "FileCheck.h"
#include "JsonText.h"

#include "SystemCalls.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstring>

namespace envcat::interchange
{
namespace
{
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

std::string Megabytes(std::size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}
} // namespace

std::string ReadImportFile(const std::string& path, std::size_t limit)
{
    const SourcePlace place{path, 0};
    std::string why;
    const Fd fd(Nerova::OpenRegularFile(path, why));
    if (fd.Get() < 0)
        throw InputError(place, "", why);
    Nerova::sys::FileStatus st{};
    if (Nerova::sys::StatOpen(fd.Get(), st) != 0)
        throw InputError(place, "", std::string("cannot read the file: ") + std::strerror(errno));
    if (static_cast<unsigned long long>(st.st_size) > limit)
        throw InputError(place, "",
                         "the file is " + std::to_string(st.st_size) +
                             " bytes, too large to be a catalog (at most " + Megabytes(limit) +
                             ")");
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    // Read one byte more than the size said, so a file that grew meanwhile is
    // still held to the limit.
    while (got < bytes.size())
    {
        const ssize_t n = ::read(fd.Get(), &bytes[got], bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw InputError(place, "",
                             std::string("cannot read the file: ") + std::strerror(errno));
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
        if (got > limit)
            throw InputError(place, "",
                             "the file is larger than a catalog can be (at most " +
                                 Megabytes(limit) + ")");
        if (got == bytes.size())
            bytes.resize(bytes.size() + 65536);
    }
    bytes.resize(got);
    return bytes;
}

void CheckIsText(const std::string& bytes, const std::string& file)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        throw InputError({file, LineOf(bytes, nul)}, "",
                         "the file is not text (it holds a NUL byte)");
}

std::string DecodeText(const std::string& bytes, const std::string& file, bool allowGb18030,
                       std::string& encoding)
{
    CheckIsText(bytes, file);
    if (bytes.compare(0, 3, kUtf8Bom) == 0)
    {
        const std::string text = bytes.substr(3);
        const std::size_t bad = FirstInvalidUtf8(text);
        if (bad != std::string::npos)
            throw InputError({file, LineOf(text, bad)}, "",
                             "the file starts with a UTF-8 byte-order mark but is not valid "
                             "UTF-8");
        encoding = "UTF-8 (BOM)";
        return text;
    }
    const std::size_t bad = FirstInvalidUtf8(bytes);
    if (bad == std::string::npos)
    {
        encoding = "UTF-8";
        return bytes;
    }
    if (!allowGb18030)
        throw InputError({file, LineOf(bytes, bad)}, "", "the file is not valid UTF-8 text");

    std::string out;
    std::size_t at = 0;
    if (!Gb18030ToUtf8(bytes, out, at))
    {
        if (at == std::string::npos)
            throw InputError({file, 0}, "", "GB 18030 text cannot be converted on this system");
        throw InputError({file, LineOf(bytes, at)}, "",
                         "the file is neither UTF-8 nor GB 18030 text");
    }
    encoding = "GB 18030";
    return out;
}
} // namespace envcat::interchange
