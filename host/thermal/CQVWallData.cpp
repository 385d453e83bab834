#include "CQVWallData.h"

#include "CQVCrXs.h"
#include "WallPhysics.h"

#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The calculator's copy of a layer: its five inputs.
QVTheory::tagQVTIMBERINGCHARACTER TheoryLayer(const CQVTimberingData& layer)
{
    QVTheory::tagQVTIMBERINGCHARACTER theory;
    theory.Thick = layer.GetThick();
    theory.DrXs = layer.GetDrXs();
    theory.DrXsXz = layer.GetDrXsXz();
    theory.GMD = layer.GetGMD();
    theory.BRr = layer.GetBRr();
    return theory;
}

// Winter first, then summer (the order the catalog evaluates in); the first error wins.
Nerova::ErrorType Recalculate(CQVWallData& wall)
{
    const Nerova::ErrorType winter = wall.Cal(1);
    const Nerova::ErrorType summer = wall.Cal(0);
    return winter != Nerova::ErrorNone ? winter : summer;
}
} // namespace

CQVWallData::CQVWallData()
    : BSCId(-1), DjCrXs(kNaN), NCrXs(kNaN), m_djWHrXs(CQVCrXs::kDefaultOuterWinter)
{
}

Nerova::ErrorType CQVWallData::SetTimbering(const CQVArray<CQVTimberingData>& layers, bool recalc)
{
    m_timbering = layers;
    QVTheory::CQVTheroyArray theory;
    theory.SetSize(layers.GetSize());
    for (int i = 0; i < layers.GetSize(); ++i)
        theory[i] = TheoryLayer(layers[i]);
    WallCharacter.SetTimberingData(theory, false);
    return recalc ? Recalculate(*this) : Nerova::ErrorNone;
}

Nerova::ErrorType CQVWallData::SetDjWHrXsData(double alphaEw_W_m2K, bool recalc)
{
    m_djWHrXs = alphaEw_W_m2K;
    return recalc ? Recalculate(*this) : Nerova::ErrorNone;
}

Nerova::ErrorType CQVWallData::SetWHrXsData(double alphaEs_W_m2K, bool recalc)
{
    WallCharacter.SetWHrXs(alphaEs_W_m2K, false);
    return recalc ? Recalculate(*this) : Nerova::ErrorNone;
}

Nerova::ErrorType CQVWallData::SetNHrXsData(double alphaI_W_m2K, bool recalc)
{
    WallCharacter.SetNHrXs(alphaI_W_m2K, false);
    return recalc ? Recalculate(*this) : Nerova::ErrorNone;
}

Nerova::ErrorType CQVWallData::Cal(int season)
{
    const QVTheory::CQVTheroyArray& layers = WallCharacter.GetTimberingData();
    const double alphaI_W_m2K = WallCharacter.GetNHrXs();
    Nerova::ErrorType error;
    if (season != 0)
    {
        error =
            WallPhysics::CheckInputs(layers.GetData(), layers.GetSize(), alphaI_W_m2K, m_djWHrXs);
        if (error == Nerova::ErrorNone)
        {
            const double sumR_m2K_W =
                WallPhysics::SumResistance(layers.GetData(), layers.GetSize());
            DjCrXs = WallPhysics::SteadyCoefficient(alphaI_W_m2K, sumR_m2K_W, m_djWHrXs);
            NCrXs = WallPhysics::InnerCoefficient(alphaI_W_m2K, sumR_m2K_W);
            return Nerova::ErrorNone;
        }
        DjCrXs = kNaN;
    }
    else
    {
        error = WallCharacter.Calculate();
        if (error == Nerova::ErrorNone)
        {
            NCrXs = WallPhysics::InnerCoefficient(
                alphaI_W_m2K, WallPhysics::SumResistance(layers.GetData(), layers.GetSize()));
            return Nerova::ErrorNone;
        }
    }
    NCrXs = kNaN;
    return error;
}

Nerova::ErrorType CQVWallData::CurrectThick(double target, int& index, double& thick) const
{
    const QVTheory::CQVTheroyArray& layers = WallCharacter.GetTimberingData();
    return WallPhysics::CorrectThickness(layers.GetData(), layers.GetSize(),
                                         WallCharacter.GetNHrXs(), WallCharacter.GetWHrXs(), target,
                                         index, thick);
}

Nerova::ErrorType CQVWallData::CurrectDjThick(double target, int& index, double& thick) const
{
    const QVTheory::CQVTheroyArray& layers = WallCharacter.GetTimberingData();
    return WallPhysics::CorrectThickness(layers.GetData(), layers.GetSize(),
                                         WallCharacter.GetNHrXs(), m_djWHrXs, target, index, thick);
}
