#include "TextEncoding.h"

#include <iconv.h>

namespace envcat::interchange
{
namespace
{
// The whole of `in` converted; false with `left` bytes unconverted otherwise.
bool Convert(const char* to, const char* from, const std::string& in, std::string& out,
             std::size_t& left, bool& available)
{
    available = true;
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
    {
        available = false;
        return false;
    }
    out.assign(in.size() * 2 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = ::iconv(cd, &src, &inLeft, &dst, &outLeft);
    ::iconv_close(cd);
    out.resize(out.size() - outLeft);
    left = inLeft;
    return rc != static_cast<std::size_t>(-1) && inLeft == 0;
}
} // namespace

bool Gb18030ToUtf8(const std::string& gb, std::string& utf8, std::size_t& failedAt)
{
    std::size_t left = 0;
    bool available = true;
    if (Convert("UTF-8", "GB18030", gb, utf8, left, available))
        return true;
    failedAt = available ? gb.size() - left : std::string::npos;
    return false;
}

bool Utf8ToGb18030(const std::string& utf8, std::string& gb)
{
    std::size_t left = 0;
    bool available = true;
    return Convert("GB18030", "UTF-8", utf8, gb, left, available);
}
} // namespace envcat::interchange
