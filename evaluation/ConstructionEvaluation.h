#pragma once
// How a layer list becomes the host's layer objects and an evaluated wall: the one
// place that fixes the setter order, the order the wall is filled in, which
// calculations run and which values are read back.

#include "CQVArray.h"
#include "CQVCrXs.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "CString.h"
#include "ErrorType.h"
#include "EvaluationTypes.h"
#include "ThermalMethod.h"
#include "Units.h"

#include <vector>

class CQVBoundingStructureData;

namespace envcat
{
// Which material identity the layer objects carry, per call site.
enum class LayerIdentity
{
    None,           // the editor: no material id, no name
    IdAndNameFirst, // wall data of a type: SetStuffID, SetStuffName before the others
    IdLast,         // the search's re-evaluation: SetStuffID after SetDrXsXz
};

// Fills one layer object from a material, in the fixed setter order: the identity
// setters the call site wants, then specific heat, conductivity, dry density,
// thickness (mm to m) and correction factor. A template so that tests can
// record the calls on a layer of their own.
template <class Layer>
void FillLayer(Layer& layer, const CQVMateralData& material, double thickMm, double xzXs,
               LayerIdentity identity)
{
    if (identity == LayerIdentity::IdAndNameFirst)
    {
        layer.SetStuffID(material.GetStuffID());
        layer.SetStuffName(material.GetStuffName());
    }
    layer.SetBRr(material.GetBRr());
    layer.SetDrXs(material.GetDrXs());
    layer.SetGMD(material.GetGMD());
    layer.SetThick(thickMm * Units::kMetresPerMillimetre);
    layer.SetDrXsXz(xzXs);
    if (identity == LayerIdentity::IdLast)
        layer.SetStuffID(material.GetStuffID());
}

// Layers from a layer list, each material read by id from the material table (the
// default database). A material id without a row gives a layer with zero
// properties, so the wall evaluates as invalid ("-") instead of silently taking the
// previous layer's material.
CQVArray<CQVTimberingData> BuildTimberingArray(const std::vector<LayerRow>& rows,
                                               LayerIdentity identity = LayerIdentity::None);

// Layers from a stored composition: the layer count is that of its material list; a
// missing thickness counts as 0 mm, a missing correction factor as 1.0.
CQVArray<CQVTimberingData> BuildTimberingArray(const CQVBoundingStructureData& structure,
                                               LayerIdentity identity);

// The five results of an evaluated wall.
EvaluationResults ReadResults(const CQVWallData& wall);

// Which of the wall's calculations run after filling it.
enum class Seasons
{
    WinterThenSummer, // Cal(1), then Cal(0): every evaluation of a construction
    WinterOnly,       // Cal(1): the winter thickness correction
    SummerOnly,       // Cal(0): the summer thickness correction, the search's re-evaluation
};

// The one way a wall is filled: the layers, then the coefficients outer winter, outer
// summer, inner (each without recalculation), then the method for attenuation and
// delay; then the calculations the seasons name, winter before summer. Gives the first
// error of the calculations that ran. Wall is CQVWallData or a test double with the
// same calls.
template <class Wall>
Nerova::ErrorType FillAndCalculate(Wall& wall, const CQVArray<CQVTimberingData>& layers,
                                   const SurfaceCoefficients& coefficients,
                                   Nerova::ThermalMethod method,
                                   Seasons seasons = Seasons::WinterThenSummer)
{
    wall.SetTimbering(layers, false);
    wall.SetDjWHrXsData(coefficients.OuterWinter, false);
    wall.SetWHrXsData(coefficients.OuterSummer, false);
    wall.SetNHrXsData(coefficients.Inner, false);
    wall.SetThermalMethod(method);
    Nerova::ErrorType error = Nerova::ErrorNone;
    if (seasons != Seasons::SummerOnly)
        error = wall.Cal(1);
    if (seasons != Seasons::WinterOnly)
    {
        const Nerova::ErrorType summer = wall.Cal(0);
        if (error == Nerova::ErrorNone)
            error = summer;
    }
    return error;
}

// Builds the layers (materials read by id), fills and calculates the wall with the
// host's configured method and reads the results.
EvaluationResults EvaluateConstruction(const std::vector<LayerRow>& rows,
                                       const SurfaceCoefficients& coefficients, CQVWallData& wall);

// The grid rows as a layer list (atoi for the id, atof for thickness and factor: the
// longest leading number, 0 when there is none). The top row is the outer face.
std::vector<LayerRow> LayerRowsFromGrid(const std::vector<LayerGridRow>& grid);

// Replaces every thickness text whose value in metres is below 0 by "0". Gives true
// when a text was replaced (the grid must then be refreshed once).
bool CurrectHouDu(std::vector<LayerGridRow>& grid);
} // namespace envcat
