#include "DisplayText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Nerova
{
CString DblToStr(double value, int decimals)
{
    if (!std::isfinite(value))
        return "-";
    if (decimals < 0)
        decimals = 0;
    if (decimals > 30)
        decimals = 30;
    // The largest finite double has 309 integer digits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

CString DblToFullStr(double value)
{
    if (!std::isfinite(value))
        return "-";
    char buffer[64];
    // Catalog values in fixed notation (1700, 0.0335), the rest with an exponent.
    const double size = std::fabs(value);
    const bool fixed = size == 0.0 || (size >= 1e-4 && size < 1e15);
    for (int digits = fixed ? 0 : 1; digits <= (fixed ? 24 : 17); ++digits)
    {
        std::snprintf(buffer, sizeof buffer, fixed ? "%.*f" : "%.*g", digits, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

CString IntToStr(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return buffer;
}

int SplitString(const CString& text, CQVArray<CString>& pieces, const CString& separator)
{
    pieces.RemoveAll();
    if (text.empty())
        return 0;
    if (separator.empty())
    {
        pieces.Add(text);
        return 1;
    }
    std::string::size_type start = 0;
    for (;;)
    {
        const std::string::size_type at = text.find(separator, start);
        if (at == std::string::npos)
        {
            pieces.Add(text.substr(start));
            break;
        }
        pieces.Add(text.substr(start, at - start));
        start = at + separator.size();
    }
    return pieces.GetSize();
}

int SplitString(const CString& text, CQVArray<CString>& pieces, char separator)
{
    return SplitString(text, pieces, CString(std::string(1, separator)));
}
} // namespace Nerova
