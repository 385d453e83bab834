#include "InputText.h"

#include "CatalogDocument.h"
#include "FileCheck.h"
#include "JsonText.h"

#include "SystemCalls.h"
#include "TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <vector>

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

// Windows-1252 appended to out as UTF-8; false at a byte the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
bool Cp1252(std::string_view in, std::string& out)
{
    // 0x80 to 0x9F; the bytes from 0xA0 up are Latin-1's, U+00A0 to U+00FF.
    static const unsigned short kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (const char ch : in)
    {
        const auto c = static_cast<unsigned char>(ch);
        const unsigned cp = c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
        if (cp == 0)
            return false;
        AppendUtf8(out, cp);
    }
    return true;
}

// The text with every byte that is not part of valid UTF-8 replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text)
{
    std::string out;
    while (!text.empty())
    {
        const std::size_t bad = FirstInvalidUtf8(text);
        if (bad == std::string_view::npos)
        {
            out += text;
            break;
        }
        out += text.substr(0, bad);
        out += "\xEF\xBF\xBD";
        text.remove_prefix(bad + 1);
    }
    return out;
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

std::string DecodeCommentedText(const std::string& bytes, const std::string& file, char commentMark,
                                std::string& encoding)
{
    CheckIsText(bytes, file);
    const bool bom = bytes.compare(0, 3, kUtf8Bom) == 0;
    const std::string_view text = std::string_view(bytes).substr(bom ? 3 : 0);
    // The text in pieces: data (names, fields, separators) and comments, each comment
    // from its mark to the end of its line. The marks and line ends are ASCII, which
    // no multi-byte character of UTF-8, Windows-1252 or GB 18030 holds.
    struct Piece
    {
        std::string_view bytes;
        bool comment;
    };
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < text.size();)
    {
        const bool comment = text[i] == commentMark;
        std::size_t end = text.find(comment ? '\n' : commentMark, i);
        end = end == std::string_view::npos ? text.size() : end;
        pieces.push_back({text.substr(i, end - i), comment});
        i = end;
    }
    // The first byte of the data that is not UTF-8, and whether every run of bytes
    // above 0x7F in the data is of even length.
    std::size_t badUtf8 = std::string::npos;
    bool evenRuns = true;
    for (const Piece& p : pieces)
    {
        if (p.comment)
            continue;
        const std::size_t bad = FirstInvalidUtf8(p.bytes);
        if (bad != std::string::npos && badUtf8 == std::string::npos)
            badUtf8 = static_cast<std::size_t>(p.bytes.data() - bytes.data()) + bad;
        std::size_t run = 0;
        for (const char c : p.bytes)
        {
            if (static_cast<unsigned char>(c) >= 0x80)
                ++run;
            else
            {
                evenRuns = evenRuns && run % 2 == 0;
                run = 0;
            }
        }
        evenRuns = evenRuns && run % 2 == 0;
    }
    if (badUtf8 != std::string::npos && bom)
        throw InputError({file, LineOf(bytes, badUtf8)}, "",
                         "the file starts with a UTF-8 byte-order mark but is not valid UTF-8");

    // The data read in one encoding; false when a piece does not read.
    const auto convert = [&](const auto& decode, std::string& out)
    {
        out.clear();
        for (const Piece& p : pieces)
        {
            if (p.comment)
                out += ReplaceInvalidUtf8(p.bytes);
            else if (!decode(p.bytes, out))
                return false;
        }
        return true;
    };
    const auto utf8 = [](std::string_view in, std::string& out)
    {
        out += in;
        return true;
    };
    const auto cp1252 = [](std::string_view in, std::string& out) { return Cp1252(in, out); };
    const auto gb18030 = [&file](std::string_view in, std::string& out)
    {
        std::string piece;
        std::size_t at = 0;
        if (!Gb18030ToUtf8(std::string(in), piece, at))
        {
            if (at == std::string::npos)
                throw InputError({file, 0}, "", "GB 18030 text cannot be converted on this system");
            return false;
        }
        out += piece;
        return true;
    };

    std::string out;
    if (badUtf8 == std::string::npos)
    {
        convert(utf8, out);
        encoding = bom ? "UTF-8 (BOM)" : "UTF-8";
        return out;
    }
    std::string asCp1252, asGb18030;
    const bool cp1252Reads = convert(cp1252, asCp1252);
    const bool gb18030Reads = convert(gb18030, asGb18030);
    if (gb18030Reads && (evenRuns || !cp1252Reads))
    {
        encoding = "GB 18030";
        return asGb18030;
    }
    if (cp1252Reads)
    {
        encoding = "Windows-1252";
        return asCp1252;
    }
    throw InputError({file, LineOf(bytes, badUtf8)}, "",
                     "the line holds bytes that are not UTF-8, and the file's names and fields "
                     "read neither as Windows-1252 nor as GB 18030 (only comments may hold "
                     "other bytes)");
}
} // namespace envcat::interchange
