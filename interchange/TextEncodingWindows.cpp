#include "TextEncoding.h"

#include <windows.h>

namespace envcat::interchange
{
namespace
{
// GB 18030 where the system has it; else its two-byte part, GBK (code page 936), whose
// texts the files of Chinese Windows programs mostly are: a four-byte character is then
// refused as no text, never read as another.
UINT Gb18030CodePage()
{
    return ::IsValidCodePage(54936) ? 54936 : 936;
}

bool ToWide(UINT codePage, const char* text, std::size_t size, std::wstring& wide)
{
    wide.clear();
    if (size == 0)
        return true;
    const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text,
                                        static_cast<int>(size), nullptr, 0);
    if (n <= 0)
        return false;
    wide.resize(static_cast<std::size_t>(n));
    return ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, static_cast<int>(size),
                                 wide.data(), n) == n;
}

bool FromWide(UINT codePage, const std::wstring& wide, std::string& out)
{
    out.clear();
    if (wide.empty())
        return true;
    const int n = ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return false;
    out.resize(static_cast<std::size_t>(n));
    return ::WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                 out.data(), n, nullptr, nullptr) == n;
}
} // namespace

bool Gb18030ToUtf8(const std::string& gb, std::string& utf8, std::size_t& failedAt)
{
    std::wstring wide;
    if (ToWide(Gb18030CodePage(), gb.data(), gb.size(), wide))
        return FromWide(CP_UTF8, wide, utf8);
    // The code page gives no position: find the first line that does not convert (a
    // line feed is never part of a GB 18030 character).
    for (std::size_t start = 0; start < gb.size();)
    {
        std::size_t end = gb.find('\n', start);
        end = end == std::string::npos ? gb.size() : end + 1;
        if (!ToWide(Gb18030CodePage(), gb.data() + start, end - start, wide))
        {
            failedAt = start;
            return false;
        }
        start = end;
    }
    failedAt = std::string::npos;
    return false;
}

bool Utf8ToGb18030(const std::string& utf8, std::string& gb)
{
    std::wstring wide;
    return ToWide(CP_UTF8, utf8.data(), utf8.size(), wide) && FromWide(Gb18030CodePage(), wide, gb);
}
} // namespace envcat::interchange
