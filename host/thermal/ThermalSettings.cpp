#include "ThermalSettings.h"

#include "CQVDBGlobalSetting.h"

#include <cctype>

namespace Nerova
{
namespace
{
int Decimals(const char* key, int def)
{
    const int n = CQVDBGlobalSetting::GetGlobalSetting()->GetSysIniInt("Display", key, def);
    return (n >= 0 && n <= 15) ? n : def;
}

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

int GetCrXsJd()
{
    return Decimals("CrXsJd", 2);
}

int GetCrSjJd()
{
    return Decimals("CrSjJd", 2);
}

int GetCrYcJd()
{
    return Decimals("CrYcJd", 1);
}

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

ThermalMethod GetThermalMethod()
{
    ThermalMethod method = ThermalMethodGB50176;
    const CString text =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("Thermal", "ThermalMethod", "GB50176");
    ParseThermalMethod(text, method);
    return method;
}

const char* ThermalMethodName(ThermalMethod method)
{
    return method == ThermalMethodISO13786 ? "ISO13786" : "GB50176";
}
} // namespace Nerova
