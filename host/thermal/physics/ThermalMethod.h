#pragma once
// The two methods for attenuation and delay. The wall calculator is given one; the host
// setting that names it is read elsewhere (ThermalSettings.h).

#include <string>

namespace Nerova
{
enum ThermalMethod
{
    ThermalMethodGB50176 = 0, // GB 50176 harmonic formulas (default)
    ThermalMethodISO13786 = 1 // exact periodic matrix method of ISO 13786
};

// Reads a method name, "GB50176" or "ISO13786" (letter case ignored); false for an
// unknown name (method unchanged).
bool ParseThermalMethod(const std::string& text, ThermalMethod& method);
// "GB50176" or "ISO13786".
const char* ThermalMethodName(ThermalMethod method);
} // namespace Nerova
