#pragma once
// The evaluated summer data of a wall: its first three doubles are the summer
// heat-transfer coefficient CrXs (W/(m²·K)), the attenuation CrSj (-) and the delay CrYc
// (h); then the thermal inertia index D and the surface heat-storage coefficients Ye, Yi
// of the last calculation. It holds its own layer data and the inner and outer summer
// surface coefficients, and computes the summer values from them.
//
// Results are NaN before the first calculation and after an invalid one.

#include "CQVArray.h"
#include "ErrorType.h"
#include "ThermalMethod.h"
#include "tagQVTIMBERINGCHARACTER.h"

namespace QVTheory
{
// The wall record's layer list, outer face first.
using CQVTheroyArray = CQVArray<tagQVTIMBERINGCHARACTER>;

struct tagQVWALLCHARACTER
{
    double CrXs; // summer heat-transfer coefficient K, W/(m²·K)
    double CrSj; // attenuation ν0, -
    double CrYc; // delay ξ0, h
    double D;    // thermal inertia index, - (GB 50176; also kept in ISO 13786 mode)
    double Ye;   // outer-surface heat-storage coefficient, W/(m²·K) (GB 50176)
    double Yi;   // inner-surface heat-storage coefficient, W/(m²·K) (GB 50176)

    tagQVWALLCHARACTER();

    // Inner surface coefficient αi, W/(m²·K). With recalc true the summer values are
    // computed at once.
    Nerova::ErrorType SetNHrXs(double alphaI_W_m2K, bool recalc);
    double GetNHrXs() const { return m_nhrxs; }
    // Outer summer surface coefficient αe,s, W/(m²·K). With recalc true, CrXs, CrSj and
    // CrYc are current afterwards.
    Nerova::ErrorType SetWHrXs(double alphaEs_W_m2K, bool recalc);
    double GetWHrXs() const { return m_whrxs; }

    // The layers, outer face first.
    const CQVTheroyArray& GetTimberingData() const { return m_layers; }
    // Replaces the layers; with recalc true the summer values are computed at once.
    Nerova::ErrorType SetTimberingData(const CQVTheroyArray& layers, bool recalc);

    // Method for attenuation and delay (GB 50176 until set); the caller passes the
    // host's choice in, the record reads no setting.
    Nerova::ThermalMethod GetThermalMethod() const { return m_method; }
    void SetThermalMethod(Nerova::ThermalMethod method) { m_method = method; }

    // Computes CrXs, CrSj, CrYc, D, Ye, Yi and the layers' R, S, D from the layers and
    // the two coefficients. On invalid input all of them are NaN and the code says why.
    // When only the harmonic quantities overflow (ErrorHarmonicOverflow), CrXs and the
    // layers' R stay; CrSj, CrYc, D, Ye, Yi and the layers' S and D are NaN.
    Nerova::ErrorType Calculate();
    // Calculate for inputs the caller has already validated (layers, αi and αe,s) and
    // whose layer resistances it has summed, m²·K/W: the wall does both for all three of
    // its coefficients before the summer calculation, so they are not done twice.
    Nerova::ErrorType CalculateChecked(double sumR_m2K_W);

    // Makes every result NaN and records the error (the wall does so when an input the
    // record does not hold, the winter coefficient, is invalid).
    void SetInvalid(Nerova::ErrorType error);

    // The last result of Calculate (ErrorNone before the first).
    Nerova::ErrorType GetLastError() const { return m_lastError; }

    // Changes whenever an input changes (a surface coefficient or the layers), to a
    // value no record has had before: two records with the same revision have the same
    // inputs (a copy keeps its original's). The wall keys its validation on it.
    unsigned long long GetInputRevision() const { return m_revision; }

private:
    void SetResultsNaN();
    void SetHarmonicNaN();

    double m_nhrxs; // αi, W/(m²·K)
    double m_whrxs; // αe,s, W/(m²·K)
    Nerova::ThermalMethod m_method;
    Nerova::ErrorType m_lastError;
    CQVTheroyArray m_layers;
    unsigned long long m_revision;
};
} // namespace QVTheory
