#include "SqlValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace Tavrel
{
namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional sign, digits with at most one decimal point (at least one digit), optional
// exponent, and nothing else.
bool IsPlainDecimal(const std::string& v)
{
    size_t i = 0, digits = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        ++i;
    for (; i < v.size() && IsDigit(v[i]); ++i)
        ++digits;
    if (i < v.size() && v[i] == '.')
        for (++i; i < v.size() && IsDigit(v[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E'))
    {
        ++i;
        if (i < v.size() && (v[i] == '+' || v[i] == '-'))
            ++i;
        if (i >= v.size() || !IsDigit(v[i]))
            return false;
        while (i < v.size() && IsDigit(v[i]))
            ++i;
    }
    return i == v.size();
}

bool WholeInt(double d, int& out)
{
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(d);
    return true;
}
} // namespace

bool ParsePlainDecimal(const std::string& text, double& out)
{
    if (!IsPlainDecimal(text))
        return false;
    // from_chars reads the C locale's form whatever the process locale is, and takes
    // no leading "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double d = 0;
    const auto [end, error] = std::from_chars(first, last, d);
    if (error != std::errc() || end != last || !std::isfinite(d))
        return false;
    out = d;
    return true;
}

bool ToInt(const SqlValue& v, int& out)
{
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    double d = 0;
    return ToDouble(v, d) && WholeInt(d, out);
}

bool ToDouble(const SqlValue& v, double& out)
{
    if (const double* d = std::get_if<double>(&v))
    {
        // PostgreSQL stores "NaN" and "Infinity" in a double column, and SQLite turns
        // an overflowing text into infinity: neither is a value of the catalog.
        if (!std::isfinite(*d))
            return false;
        out = *d;
        return true;
    }
    if (const int* i = std::get_if<int>(&v))
    {
        out = *i;
        return true;
    }
    if (const std::string* s = std::get_if<std::string>(&v))
        return ParsePlainDecimal(*s, out);
    return false; // NULL or a blob
}

bool ToText(const SqlValue& v, std::string& out)
{
    if (const std::string* s = std::get_if<std::string>(&v))
    {
        out = *s;
        return true;
    }
    if (const SqlBlob* b = std::get_if<SqlBlob>(&v))
    {
        out = *b;
        return true;
    }
    if (const int* i = std::get_if<int>(&v))
    {
        out = std::to_string(*i);
        return true;
    }
    if (const double* d = std::get_if<double>(&v))
    {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        out = buf;
        return true;
    }
    return false;
}
} // namespace Tavrel
