#include "tagQVWALLCHARACTER.h"

#include "CQVCrXs.h"
#include "WallPhysics.h"

#include <atomic>
#include <cmath>
#include <limits>

namespace QVTheory
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A revision no record has had: one counter for the whole process.
unsigned long long NextRevision()
{
    static std::atomic<unsigned long long> counter{0};
    return ++counter;
}
} // namespace

tagQVWALLCHARACTER::tagQVWALLCHARACTER()
    : CrXs(kNaN), CrSj(kNaN), CrYc(kNaN), D(kNaN), Ye(kNaN), Yi(kNaN),
      m_nhrxs(CQVCrXs::kDefaultInner), m_whrxs(CQVCrXs::kDefaultOuterSummer),
      m_method(Nerova::ThermalMethodGB50176), m_lastError(Nerova::ErrorNone),
      m_revision(NextRevision())
{
}

Nerova::ErrorType tagQVWALLCHARACTER::SetNHrXs(double alphaI_W_m2K, bool recalc)
{
    m_nhrxs = alphaI_W_m2K;
    m_revision = NextRevision();
    return recalc ? Calculate() : Nerova::ErrorNone;
}

Nerova::ErrorType tagQVWALLCHARACTER::SetWHrXs(double alphaEs_W_m2K, bool recalc)
{
    m_whrxs = alphaEs_W_m2K;
    m_revision = NextRevision();
    return recalc ? Calculate() : Nerova::ErrorNone;
}

Nerova::ErrorType tagQVWALLCHARACTER::SetTimberingData(const CQVTheroyArray& layers, bool recalc)
{
    m_layers = layers;
    m_revision = NextRevision();
    return recalc ? Calculate() : Nerova::ErrorNone;
}

void tagQVWALLCHARACTER::SetResultsNaN()
{
    CrXs = kNaN;
    for (tagQVTIMBERINGCHARACTER& layer : m_layers)
        layer.R = kNaN;
    SetHarmonicNaN();
}

void tagQVWALLCHARACTER::SetHarmonicNaN()
{
    CrSj = CrYc = D = Ye = Yi = kNaN;
    for (tagQVTIMBERINGCHARACTER& layer : m_layers)
        layer.S = layer.D = kNaN;
}

void tagQVWALLCHARACTER::SetInvalid(Nerova::ErrorType error)
{
    SetResultsNaN();
    m_lastError = error;
}

Nerova::ErrorType tagQVWALLCHARACTER::Calculate()
{
    m_lastError =
        WallPhysics::CheckInputs(m_layers.GetData(), m_layers.GetSize(), m_nhrxs, m_whrxs);
    if (m_lastError != Nerova::ErrorNone)
    {
        SetResultsNaN();
        return m_lastError;
    }
    return CalculateChecked(WallPhysics::SumResistance(m_layers.GetData(), m_layers.GetSize()));
}

Nerova::ErrorType tagQVWALLCHARACTER::CalculateChecked(double sumR_m2K_W)
{
    WallPhysics::Layer* layers = m_layers.GetData();
    const int count = m_layers.GetSize();
    m_lastError = Nerova::ErrorNone;
    if (!std::isfinite(1.0 / m_nhrxs + sumR_m2K_W + 1.0 / m_whrxs))
    {
        m_lastError = Nerova::ErrorOverflow;
        SetResultsNaN();
        return m_lastError;
    }
    CrXs = WallPhysics::SteadyCoefficient(m_nhrxs, sumR_m2K_W, m_whrxs);

    // The steady coefficient is defined from here on; an overflow of the harmonic
    // quantities makes only them NaN.
    const WallPhysics::HarmonicResult gb =
        WallPhysics::HarmonicGB50176(layers, count, m_nhrxs, m_whrxs);
    D = gb.D;
    Ye = gb.Ye;
    Yi = gb.Yi;
    CrSj = gb.attenuation;
    CrYc = gb.delay_h;
    if (m_method == Nerova::ThermalMethodISO13786)
        m_lastError = WallPhysics::PeriodicISO13786(layers, count, m_nhrxs, m_whrxs, CrSj, CrYc);

    if (m_lastError == Nerova::ErrorNone &&
        !(std::isfinite(CrSj) && std::isfinite(CrYc) && std::isfinite(D) && std::isfinite(Ye) &&
          std::isfinite(Yi)))
        m_lastError = Nerova::ErrorHarmonicOverflow;
    if (m_lastError != Nerova::ErrorNone)
        SetHarmonicNaN();
    return m_lastError;
}
} // namespace QVTheory
