#include "ThermalSettings.h"

#include "CQVDBGlobalSetting.h"

namespace Nerova
{
namespace
{
// The catalog does not open with a precision that is no whole number from 0 to 15 (the
// settings' own check): the default here serves only settings never checked.
int Decimals(const char* key, int def)
{
    const int n = CQVDBGlobalSetting::GetGlobalSetting()->GetSysIniInt("Display", key, def);
    return (n >= 0 && n <= 15) ? n : def;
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

ThermalMethod GetThermalMethod()
{
    ThermalMethod method = ThermalMethodGB50176;
    const CString text =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("Thermal", "ThermalMethod", "GB50176");
    ParseThermalMethod(text, method);
    return method;
}
} // namespace Nerova
