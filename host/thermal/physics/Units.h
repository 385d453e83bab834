#pragma once
// Unit conversions used where catalog values (thickness in mm, specific heat in
// kJ/(kg·K), period in h) meet the SI units of the formulas.

namespace Units
{
constexpr double kMetresPerMillimetre = 0.001;
constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kJoulesPerKilojoule = 1000.0;
constexpr double kSecondsPerHour = 3600.0;
} // namespace Units
