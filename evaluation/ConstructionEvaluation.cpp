#include "ConstructionEvaluation.h"

#include "CQVBoundingStructure.h"
#include "CQVTimbering.h"
#include "NumberText.h"
#include "ThermalSettings.h"

#include <cstdlib>

namespace envcat
{
namespace
{
CQVTimberingData MakeLayer(const CQVMateralData& material, double thickMm, double xzXs,
                           LayerIdentity identity)
{
    CQVTimberingData layer;
    FillLayer(layer, material, thickMm, xzXs, identity);
    return layer;
}
} // namespace

CQVArray<CQVTimberingData> BuildTimberingArray(const std::vector<LayerRow>& rows,
                                               LayerIdentity identity)
{
    CQVArray<CQVTimberingData> layers;
    CQVTimbering material; // one record serves every row
    for (const LayerRow& row : rows)
    {
        // Reset before each read: a failed read must not leave the previous material.
        material.Init();
        material.SetStuffID(row.MaterialId);
        material.ReadData(row.MaterialId, nullptr);
        layers.Add(MakeLayer(material, row.ThickMm, row.XzXs, identity));
    }
    return layers;
}

CQVArray<CQVTimberingData> BuildTimberingArray(const CQVBoundingStructureData& structure,
                                               LayerIdentity identity)
{
    CQVArray<CQVTimberingData> layers;
    for (int i = 0; i < structure.GetLayerCount(); ++i)
        layers.Add(MakeLayer(structure.TimberingAry[i], structure.GetLayerThick(i),
                             structure.GetLayerXzXs(i), identity));
    return layers;
}

EvaluationResults ReadResults(const CQVWallData& wall)
{
    EvaluationResults r;
    r.SummerU = wall.WallCharacter.CrXs;
    r.Attenuation = wall.WallCharacter.CrSj;
    r.DelayH = wall.WallCharacter.CrYc;
    r.WinterU = wall.DjCrXs;
    r.InnerU = wall.NCrXs;
    return r;
}

EvaluationResults EvaluateConstruction(const std::vector<LayerRow>& rows,
                                       const SurfaceCoefficients& coefficients, CQVWallData& wall)
{
    FillAndCalculate(wall, BuildTimberingArray(rows, LayerIdentity::None), coefficients,
                     Nerova::GetThermalMethod());
    return ReadResults(wall);
}

std::vector<LayerRow> LayerRowsFromGrid(const std::vector<LayerGridRow>& grid)
{
    std::vector<LayerRow> rows;
    rows.reserve(grid.size());
    for (const LayerGridRow& g : grid)
    {
        LayerRow r;
        r.MaterialId = Nerova::LeadingInteger(g.IdText);
        r.ThickMm = Nerova::LeadingNumber(g.ThickText);
        r.XzXs = Nerova::LeadingNumber(g.XzXsText);
        rows.push_back(r);
    }
    return rows;
}

bool CurrectHouDu(std::vector<LayerGridRow>& grid)
{
    bool changed = false;
    for (LayerGridRow& g : grid)
    {
        if (Nerova::LeadingNumber(g.ThickText) * Units::kMetresPerMillimetre < 0.0)
        {
            g.ThickText = "0";
            changed = true;
        }
    }
    return changed;
}
} // namespace envcat
