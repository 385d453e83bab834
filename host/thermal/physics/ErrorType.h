#pragma once
// Result codes of the thermal objects: setters, the wall calculation and the thickness
// correction. Every code other than ErrorNone comes with NaN for every result
// (calculation) or no change (thickness correction) — except ErrorHarmonicOverflow,
// which keeps the steady heat-transfer coefficients.

namespace Nerova
{
enum ErrorType
{
    ErrorNone = 0,
    // A layer with a thickness above 0 whose effective conductivity (λ·a) is ≤ 0.
    ErrorNoConductivity = 1,
    // An input (thickness, conductivity, factor, density, specific heat, coefficient or
    // target) that is NaN or infinite.
    ErrorNotFinite = 2,
    // A surface heat-transfer coefficient ≤ 0.
    ErrorSurfaceCoefficient = 3,
    // A layer with a negative thickness.
    ErrorNegativeThickness = 4,
    // A layer with a negative density or specific heat.
    ErrorNegativeMaterial = 5,
    // Thickness correction: no layer has an effective conductivity above 0.
    ErrorNoLayerToCorrect = 6,
    // Thickness correction: the wanted coefficient is ≤ 0 or not finite.
    ErrorInvalidTarget = 7,
    // The inputs are valid but the total resistance is out of the range of a double:
    // every result is NaN.
    ErrorOverflow = 8,
    // The inputs are valid and the steady coefficients (summer, winter, inner K) are
    // finite, but the harmonic quantities (attenuation, delay, D, Ye, Yi, the layers'
    // S and D) are out of the range of a double (absurdly thick or heavy layers): only
    // they are NaN.
    ErrorHarmonicOverflow = 9,
};
} // namespace Nerova
