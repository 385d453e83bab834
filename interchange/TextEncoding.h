#pragma once
// GB 18030 text (what Chinese Windows programs write) to and from UTF-8: iconv on POSIX
// (TextEncodingPosix.cpp), code page 54936 on Windows (TextEncodingWindows.cpp; GBK where
// the system lacks it).

#include <cstddef>
#include <string>

namespace envcat::interchange
{
// False when `gb` is no GB 18030 text; `failedAt` is then the offset of the line that is
// not, or std::string::npos when this system cannot convert GB 18030 at all.
bool Gb18030ToUtf8(const std::string& gb, std::string& utf8, std::size_t& failedAt);
// False when `utf8` holds what GB 18030 cannot (it holds all of Unicode, so only
// invalid UTF-8).
bool Utf8ToGb18030(const std::string& utf8, std::string& gb);
} // namespace envcat::interchange
