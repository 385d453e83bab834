#include "NumberText.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace
{
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Optional sign, digits with at most one decimal point (at least one digit), optional
// exponent, and nothing else.
bool IsPlainDecimal(std::string_view v)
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
// The length of the longest prefix of v that has the form of a plain decimal (or, with
// integer, of a whole number).
size_t LeadingLength(std::string_view v, bool integer)
{
    size_t i = 0, digits = 0;
    if (i < v.size() && (v[i] == '+' || v[i] == '-'))
        ++i;
    for (; i < v.size() && IsDigit(v[i]); ++i)
        ++digits;
    if (!integer && i < v.size() && v[i] == '.')
        for (++i; i < v.size() && IsDigit(v[i]); ++i)
            ++digits;
    if (digits == 0)
        return 0;
    if (!integer && i < v.size() && (v[i] == 'e' || v[i] == 'E'))
    {
        size_t e = i + 1;
        if (e < v.size() && (v[e] == '+' || v[e] == '-'))
            ++e;
        if (e < v.size() && IsDigit(v[e]))
        {
            while (e < v.size() && IsDigit(v[e]))
                ++e;
            i = e;
        }
    }
    return i;
}

std::string_view SkipBlanks(std::string_view v)
{
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' ||
                          v.front() == '\r' || v.front() == '\f' || v.front() == '\v'))
        v.remove_prefix(1);
    return v;
}

// A plain decimal of at most 15 digits and no exponent ("120.00", "-0.042") as the
// exact quotient of two doubles: its digits as a whole number (below 2^53, so exact)
// over a power of ten (exact up to 1e22). One rounded division gives the nearest double
// to the decimal, the value from_chars gives, at a fraction of its cost: the stored
// layer lists are millions of such numbers. False for any other form.
bool ShortDecimal(std::string_view v, double& out)
{
    static const double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = v[0] == '-' || v[0] == '+' ? 1 : 0;
    long long digits = 0;
    int count = 0, decimals = -1;
    for (; i < v.size(); ++i)
    {
        const char c = v[i];
        if (c == '.' && decimals < 0)
            decimals = 0;
        else if (IsDigit(c) && count < 15)
        {
            digits = digits * 10 + (c - '0');
            ++count;
            decimals += decimals >= 0;
        }
        else
            return false;
    }
    const double d = static_cast<double>(digits) / kTens[decimals < 0 ? 0 : decimals];
    out = v[0] == '-' ? -d : d;
    return true;
}
} // namespace

bool Nerova::ParsePlainDecimal(std::string_view text, double& out)
{
    if (!IsPlainDecimal(text))
        return false;
    if (double d = 0; ShortDecimal(text, d))
    {
        out = d == 0.0 ? 0.0 : d; // no negative zero, as below
        return true;
    }
    // from_chars reads the C form whatever the process locale is, and takes no "+".
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double d = 0;
    const auto [end, error] = std::from_chars(first, last, d);
    if (error != std::errc() || end != last || !std::isfinite(d))
        return false;
    out = d == 0.0 ? 0.0 : d; // no negative zero: "-0" would be written back as "-0"
    return true;
}

bool Nerova::ParsePlainInteger(std::string_view text, long long& out)
{
    const size_t start = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (text.size() == start)
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!IsDigit(text[i]))
            return false;
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    long long v = 0;
    const auto [end, error] = std::from_chars(first, last, v);
    if (error != std::errc() || end != last)
        return false;
    out = v;
    return true;
}

bool Nerova::ParsePlainInteger(std::string_view text, int& out)
{
    long long v = 0;
    if (!ParsePlainInteger(text, v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool Nerova::ParseWholeNumber(const CString& text, double& value)
{
    CString t = text;
    t.Trim();
    return ParsePlainDecimal(t, value);
}

double Nerova::LeadingNumber(std::string_view text)
{
    text = SkipBlanks(text);
    double v = 0.0;
    return ParsePlainDecimal(text.substr(0, LeadingLength(text, false)), v) ? v : 0.0;
}

int Nerova::LeadingInteger(std::string_view text)
{
    text = SkipBlanks(text);
    int v = 0;
    return ParsePlainInteger(text.substr(0, LeadingLength(text, true)), v) ? v : 0;
}
