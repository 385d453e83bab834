#pragma once
// Building layers and walls for the thermal tests.

#include "CQVArray.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "Units.h"

#include <initializer_list>

namespace thermal_test
{
struct LayerSpec
{
    double thickness_mm;
    double conductivity_W_mK;
    double factor;
    double density_kg_m3;
    double specificHeat_kJ_kgK;
};

inline CQVArray<CQVTimberingData> MakeLayers(std::initializer_list<LayerSpec> specs)
{
    CQVArray<CQVTimberingData> layers;
    for (const LayerSpec& s : specs)
    {
        CQVTimberingData layer;
        layer.SetBRr(s.specificHeat_kJ_kgK);
        layer.SetDrXs(s.conductivity_W_mK);
        layer.SetGMD(s.density_kg_m3);
        layer.SetThick(s.thickness_mm * Units::kMetresPerMillimetre);
        layer.SetDrXsXz(s.factor);
        layers.Add(layer);
    }
    return layers;
}

// Fills a wall the way the catalog evaluates one: layers, then outer winter, outer
// summer and inner coefficients, then the method; no calculation yet.
inline void FillWall(CQVWallData& wall, const CQVArray<CQVTimberingData>& layers,
                     double outerSummer, double outerWinter, double inner,
                     Nerova::ThermalMethod method = Nerova::ThermalMethodGB50176)
{
    wall.SetTimbering(layers, false);
    wall.SetDjWHrXsData(outerWinter, false);
    wall.SetWHrXsData(outerSummer, false);
    wall.SetNHrXsData(inner, false);
    wall.SetThermalMethod(method);
}

// Fills and runs Cal(1) then Cal(0).
inline CQVWallData EvaluateWall(const CQVArray<CQVTimberingData>& layers, double outerSummer,
                                double outerWinter, double inner,
                                Nerova::ThermalMethod method = Nerova::ThermalMethodGB50176)
{
    CQVWallData wall;
    FillWall(wall, layers, outerSummer, outerWinter, inner, method);
    wall.Cal(1);
    wall.Cal(0);
    return wall;
}
} // namespace thermal_test
