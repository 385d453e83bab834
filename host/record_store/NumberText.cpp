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
} // namespace

bool Nerova::ParsePlainDecimal(std::string_view text, double& out)
{
    if (!IsPlainDecimal(text))
        return false;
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
