#pragma once
// The thermal data of one layer inside a wall record: the inputs of the calculation and
// the per-layer values of the last calculation.

#include <limits>

namespace QVTheory
{
struct tagQVTIMBERINGCHARACTER
{
    // Inputs.
    double Thick = 0.0;  // thickness d, m
    double DrXs = 0.0;   // conductivity λ, W/(m·K)
    double DrXsXz = 1.0; // correction factor a, -
    double GMD = 0.0;    // dry density ρ, kg/m³
    double BRr = 0.0;    // specific heat c, kJ/(kg·K)

    // Results of the last summer calculation (NaN before one, or after an invalid one).
    double R = std::numeric_limits<double>::quiet_NaN(); // thermal resistance d/λc, m²·K/W
    double S = std::numeric_limits<double>::quiet_NaN(); // heat-storage coefficient, W/(m²·K)
    double D = std::numeric_limits<double>::quiet_NaN(); // thermal inertia index R·S, -

    // Effective conductivity λc = λ·a, W/(m·K).
    double EffectiveConductivity() const { return DrXs * DrXsXz; }
};
} // namespace QVTheory
