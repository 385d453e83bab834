#include "CString.h"

#include <cstdio>
#include <vector>

void CString::FormatV(const char* fmt, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0)
    {
        clear();
        return;
    }
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    assign(buf.data(), static_cast<size_t>(n));
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

static bool IsAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < size() && IsAsciiSpace((*this)[i]))
        ++i;
    erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    size_t n = size();
    while (n > 0 && IsAsciiSpace((*this)[n - 1]))
        --n;
    resize(n);
    return *this;
}

CString& CString::Trim()
{
    TrimRight();
    return TrimLeft();
}

CString FormatString(const char* fmt, ...)
{
    CString s;
    va_list args;
    va_start(args, fmt);
    s.FormatV(fmt, args);
    va_end(args);
    return s;
}
