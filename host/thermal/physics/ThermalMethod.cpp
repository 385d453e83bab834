#include "ThermalMethod.h"

#include <cctype>

namespace Nerova
{
namespace
{
bool EqualsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return i == a.size() && b[i] == '\0';
}
} // namespace

bool ParseThermalMethod(const std::string& text, ThermalMethod& method)
{
    if (EqualsNoCase(text, "GB50176"))
    {
        method = ThermalMethodGB50176;
        return true;
    }
    if (EqualsNoCase(text, "ISO13786"))
    {
        method = ThermalMethodISO13786;
        return true;
    }
    return false;
}

const char* ThermalMethodName(ThermalMethod method)
{
    return method == ThermalMethodISO13786 ? "ISO13786" : "GB50176";
}
} // namespace Nerova
