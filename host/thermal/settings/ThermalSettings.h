#pragma once
// The host settings of the thermal values: display precisions (section "Display") and
// the method for attenuation and delay (section "Thermal", key "ThermalMethod"). The
// wall calculator itself reads no setting: callers read the method here and pass it in.

#include "ThermalMethod.h"

namespace Nerova
{
// Decimals shown for heat-transfer coefficients ("CrXsJd", default 2), attenuation
// ("CrSjJd", default 2) and delay ("CrYcJd", default 1). A value outside 0..15 gives
// the default.
int GetCrXsJd();
int GetCrSjJd();
int GetCrYcJd();

// The configured method: "GB50176" or "ISO13786" (letter case ignored); a missing
// value gives GB50176. Any other value is an error of the settings' check
// (CQVDBGlobalSetting::CheckNumberSettings: the catalog does not open, the CLI stops);
// GB50176 here serves only settings never checked.
ThermalMethod GetThermalMethod();
} // namespace Nerova
