#pragma once
// Narrow text of the host: UTF-8 bytes (the ANSI code page of this platform).
// A std::string with the few conveniences the catalog code uses.

#include <cstdarg>
#include <string>

// CString is a std::string, whose layout differs between libstdc++'s two ABIs: a
// program built with the other one than envcat's libraries would link, load and then
// corrupt memory. envcat is built with the C++11 ABI, the compiler's default.
#if defined(__GLIBCXX__) && (!defined(_GLIBCXX_USE_CXX11_ABI) || _GLIBCXX_USE_CXX11_ABI != 1)
#error                                                                                             \
    "envcat's libraries use the C++11 ABI of libstdc++: build with _GLIBCXX_USE_CXX11_ABI=1 (the default)"
#endif

// Format strings are checked as the C99 printf that formats them (MinGW's own with
// __USE_MINGW_ANSI_STDIO, not the Windows runtime's).
#ifdef __MINGW32__
#define ENVCAT_PRINTF gnu_printf
#else
#define ENVCAT_PRINTF printf
#endif

class CString : public std::string
{
public:
    CString() = default;
    CString(const std::string& s) : std::string(s) {}
    CString(std::string&& s) : std::string(std::move(s)) {}
    CString(const char* s) : std::string(s ? s : "") {}
    CString(const char* s, size_t n) : std::string(s, n) {}

    bool IsEmpty() const { return empty(); }
    int GetLength() const { return static_cast<int>(size()); }
    const char* GetString() const { return c_str(); }
    operator const char*() const { return c_str(); }
    void Empty() { clear(); }

    // printf-style formatting into this string.
    void Format(const char* fmt, ...) __attribute__((format(ENVCAT_PRINTF, 2, 3)));
    void FormatV(const char* fmt, va_list args);

    // Removes ASCII white space (space, tab, CR, LF) from both ends.
    CString& Trim();
    CString& TrimLeft();
    CString& TrimRight();
};

// printf-style formatting into a new string.
CString FormatString(const char* fmt, ...) __attribute__((format(ENVCAT_PRINTF, 1, 2)));
