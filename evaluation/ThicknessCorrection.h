#pragma once
// The window-free step of the editor's thickness correction: prepare the wall as the
// editor's evaluation does, compare the reached coefficient with the target, ask the
// host calculator once, and turn its answer into the text of one thickness cell.

#include "CQVWallData.h"
#include "ConstructionEvaluation.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace envcat
{
// What the editor applies.
struct ThicknessCorrection
{
    // True when the target was within 0.01 of the current coefficient: nothing
    // changes, no evaluation follows.
    bool InsideDeadBand = false;
    // Grid row whose thickness changes (0 = outer face); -1: no cell changes (the
    // editor still re-evaluates).
    int Position = -1;
    // The new thickness in whole millimetres ("%.0f"); a negative or NaN answer is "0".
    CString ThickText;
};

// The millimetre text of a thickness in metres: "%.0f" of m × 1000, a negative or NaN
// thickness giving "0".
CString ThicknessText(double thickM);

// season 0: summer (Cal(0), CurrectThick); nonzero: winter (Cal(1), CurrectDjThick).
// Wall is CQVWallData or a test double with the same calls.
template <class Wall>
ThicknessCorrection CorrectThicknessOn(Wall& wall, const CQVArray<CQVTimberingData>& layers,
                                       const SurfaceCoefficients& coefficients,
                                       Nerova::ThermalMethod method, int season, double target)
{
    FillAndCalculate(wall, layers, coefficients, method,
                     season ? Seasons::WinterOnly : Seasons::SummerOnly);
    int position = -1;
    double thick = 0.0;
    ThicknessCorrection result;
    if (season)
    {
        if (std::fabs(target - wall.DjCrXs) < 0.01)
        {
            result.InsideDeadBand = true;
            return result;
        }
        wall.CurrectDjThick(target, position, thick);
    }
    else
    {
        if (std::fabs(target - wall.WallCharacter.CrXs) < 0.01)
        {
            result.InsideDeadBand = true;
            return result;
        }
        wall.CurrectThick(target, position, thick);
    }
    result.Position = position;
    if (position != -1)
        result.ThickText = ThicknessText(thick);
    return result;
}

// The editor's correction: layers from the layer list (materials read by id).
ThicknessCorrection CorrectThickness(const std::vector<LayerRow>& rows,
                                     const SurfaceCoefficients& coefficients, int season,
                                     double target);
} // namespace envcat
