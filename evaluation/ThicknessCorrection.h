#pragma once
// The window-free step of the editor's thickness correction: prepare the wall as the
// editor's evaluation does, compare the reached coefficient with the target, ask the
// host calculator once, and turn its answer into the text of one thickness cell.

#include "CQVWallData.h"
#include "ConstructionEvaluation.h"

#include <cmath>
#include <cstdio>
#include <limits>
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
    // editor still re-evaluates). When Unreachable, the row the calculator chose.
    int Position = -1;
    // The new thickness in whole millimetres ("%.0f"); empty when no cell changes.
    CString ThickText;
    // True when no thickness of the chosen layer gives the target (the calculator
    // answered a negative or undefined thickness): no cell changes, and ReachableU is
    // the season's coefficient with that layer at 0 mm, the highest it can give.
    bool Unreachable = false;
    double ReachableU = std::numeric_limits<double>::quiet_NaN();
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
    const auto reached = [&] { return season ? wall.DjCrXs : wall.WallCharacter.CrXs; };
    ThicknessCorrection result;
    if (std::fabs(target - reached()) < 0.01)
    {
        result.InsideDeadBand = true;
        return result;
    }
    int position = -1;
    double thick = 0.0;
    if (season)
        wall.CurrectDjThick(target, position, thick);
    else
        wall.CurrectThick(target, position, thick);
    result.Position = position;
    if (position == -1)
        return result;
    // A NaN compares false with everything: it and a negative thickness mean that
    // the other layers and the surfaces alone already keep the coefficient below the
    // target. Writing "0" would show a wall that misses the target as corrected.
    if (!(thick >= 0.0))
    {
        result.Unreachable = true;
        if (position >= 0 && position < layers.GetSize())
        {
            // The wall keeps its coefficients and method: only the layers change.
            CQVArray<CQVTimberingData> thinnest = layers;
            thinnest[position].SetThick(0.0);
            wall.SetTimbering(thinnest, false);
            wall.Cal(season ? 1 : 0);
            result.ReachableU = reached();
        }
        return result;
    }
    result.ThickText = ThicknessText(thick);
    return result;
}

// The editor's correction: layers from the layer list (materials read by id).
ThicknessCorrection CorrectThickness(const std::vector<LayerRow>& rows,
                                     const SurfaceCoefficients& coefficients, int season,
                                     double target);
} // namespace envcat
