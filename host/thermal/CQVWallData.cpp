#include "CQVWallData.h"

#include "CQVCrXs.h"
#include "WallPhysics.h"

#include <cmath>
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
    // Either season checks every input of the wall, all three surface coefficients
    // included: an invalid one makes every result NaN, not only its season's. The
    // check of the winter calculation serves the summer one on the same inputs.
    if (m_checkedRevision != WallCharacter.GetInputRevision() || !(m_checkedDjWHrXs == m_djWHrXs))
    {
        m_checkedError =
            WallPhysics::CheckInputs(layers.GetData(), layers.GetSize(), alphaI_W_m2K,
                                     WallCharacter.GetWHrXs(), m_djWHrXs, m_checkedSumR);
        if (m_checkedError == Nerova::ErrorNone)
        {
            if (!std::isfinite(1.0 / alphaI_W_m2K + m_checkedSumR + 1.0 / m_djWHrXs) ||
                !std::isfinite(2.0 / alphaI_W_m2K + m_checkedSumR))
                m_checkedError = Nerova::ErrorOverflow;
        }
        m_checkedRevision = WallCharacter.GetInputRevision();
        m_checkedDjWHrXs = m_djWHrXs;
    }
    Nerova::ErrorType error = m_checkedError;
    const double sumR_m2K_W = m_checkedSumR;
    if (error == Nerova::ErrorNone)
    {
        if (season != 0)
        {
            DjCrXs = WallPhysics::SteadyCoefficient(alphaI_W_m2K, sumR_m2K_W, m_djWHrXs);
            NCrXs = WallPhysics::InnerCoefficient(alphaI_W_m2K, sumR_m2K_W);
            return Nerova::ErrorNone;
        }
        // An overflow of the harmonic quantities leaves the steady coefficients defined.
        error = WallCharacter.CalculateChecked(sumR_m2K_W);
        if (error == Nerova::ErrorNone || error == Nerova::ErrorHarmonicOverflow)
        {
            NCrXs = WallPhysics::InnerCoefficient(alphaI_W_m2K, sumR_m2K_W);
            return error;
        }
    }
    DjCrXs = kNaN;
    NCrXs = kNaN;
    WallCharacter.SetInvalid(error);
    return error;
}

Nerova::ErrorType CQVWallData::CurrectThick(double target, int& index, double& thick) const
{
    const QVTheory::CQVTheroyArray& layers = WallCharacter.GetTimberingData();
    return WallPhysics::CorrectThickness(layers.GetData(), layers.GetSize(),
                                         WallCharacter.GetNHrXs(), WallCharacter.GetWHrXs(),
                                         m_djWHrXs, target, index, thick);
}

Nerova::ErrorType CQVWallData::CurrectDjThick(double target, int& index, double& thick) const
{
    const QVTheory::CQVTheroyArray& layers = WallCharacter.GetTimberingData();
    return WallPhysics::CorrectThickness(layers.GetData(), layers.GetSize(),
                                         WallCharacter.GetNHrXs(), m_djWHrXs,
                                         WallCharacter.GetWHrXs(), target, index, thick);
}
