#pragma once
// The host settings the thermal objects read: display precisions (section "Display")
// and the method for attenuation and delay (section "Thermal", key "ThermalMethod").

#include <string>

namespace Nerova
{
// Decimals shown for heat-transfer coefficients ("CrXsJd", default 2), attenuation
// ("CrSjJd", default 2) and delay ("CrYcJd", default 1). A value outside 0..15 gives
// the default.
int GetCrXsJd();
int GetCrSjJd();
int GetCrYcJd();

enum ThermalMethod
{
    ThermalMethodGB50176 = 0, // GB 50176 harmonic formulas (default)
    ThermalMethodISO13786 = 1 // exact periodic matrix method of ISO 13786
};

// The configured method: "GB50176" or "ISO13786" (letter case ignored); a missing or
// unknown value gives GB50176.
ThermalMethod GetThermalMethod();
// Reads a method name; false for an unknown name (method unchanged).
bool ParseThermalMethod(const std::string& text, ThermalMethod& method);
// "GB50176" or "ISO13786".
const char* ThermalMethodName(ThermalMethod method);
} // namespace Nerova
