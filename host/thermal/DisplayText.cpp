#include "DisplayText.h"

#include <cmath>
#include <cstdio>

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
