#include "ThicknessCorrection.h"

#include "ThermalSettings.h"

namespace envcat
{
CString ThicknessText(double thickM)
{
    // A NaN compares false with everything; both it and a negative thickness become 0.
    if (!(thickM >= 0.0))
        thickM = 0.0;
    return FormatString("%.0f", thickM * Units::kMillimetresPerMetre);
}

ThicknessCorrection CorrectThickness(const std::vector<LayerRow>& rows,
                                     const SurfaceCoefficients& coefficients, int season,
                                     double target)
{
    CQVWallData wall;
    return CorrectThicknessOn(wall, BuildTimberingArray(rows, LayerIdentity::None), coefficients,
                              Nerova::GetThermalMethod(), season, target);
}
} // namespace envcat
