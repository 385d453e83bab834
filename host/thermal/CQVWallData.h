#pragma once
// A construction as the host's wall calculator sees it: the evaluated summer record
// WallCharacter, the winter and inner heat-transfer coefficients, the layers (outer face
// first) and the three surface coefficients, plus the id and name of the named bounding
// structure it stands for.
//
// Cal(1) computes the winter coefficient DjCrXs; Cal(0) the summer record (CrXs, CrSj,
// CrYc, D, Ye, Yi); both compute NCrXs. Results are NaN until calculated. Either Cal
// validates the whole wall (layers and all three surface coefficients): on invalid input
// every result is NaN, whichever season ran. When only the harmonic quantities overflow
// (ErrorHarmonicOverflow from Cal(0)), the three K values stay and only attenuation,
// delay, D, Ye and Yi are NaN. Copying copies everything.

#include "CQVArray.h"
#include "CQVObject.h"
#include "CQVTimberingData.h"
#include "CString.h"
#include "ErrorType.h"
#include "tagQVWALLCHARACTER.h"

#include <limits>

class CQVWallData : public CQVDBObject
{
public:
    CQVWallData();
    ~CQVWallData() override = default;

    QVTheory::tagQVWALLCHARACTER WallCharacter;
    int BSCId;     // id of the named bounding structure; -1 = none
    CString Name;  // name of the named bounding structure
    double DjCrXs; // winter heat-transfer coefficient, W/(m²·K)
    double NCrXs;  // heat-transfer coefficient of an inner element, W/(m²·K)

    // Stores a copy of the layers (outer face first) and gives them to WallCharacter.
    // With recalc true, runs Cal(1) and Cal(0) and gives the first error.
    Nerova::ErrorType SetTimbering(const CQVArray<CQVTimberingData>& layers, bool recalc);
    CQVArray<CQVTimberingData> GetTimbering() const { return m_timbering; }

    // Surface coefficients, W/(m²·K): outer winter, outer summer, inner. With recalc true,
    // Cal(1) and Cal(0) run.
    Nerova::ErrorType SetDjWHrXsData(double alphaEw_W_m2K, bool recalc);
    Nerova::ErrorType SetWHrXsData(double alphaEs_W_m2K, bool recalc);
    Nerova::ErrorType SetNHrXsData(double alphaI_W_m2K, bool recalc);
    double GetDjWHrXsData() const { return m_djWHrXs; }
    double GetWHrXsData() const { return WallCharacter.GetWHrXs(); }
    double GetNHrXsData() const { return WallCharacter.GetNHrXs(); }

    // Method for attenuation and delay (GB 50176 until set; copied with the wall).
    Nerova::ThermalMethod GetThermalMethod() const { return WallCharacter.GetThermalMethod(); }
    void SetThermalMethod(Nerova::ThermalMethod method) { WallCharacter.SetThermalMethod(method); }

    // season nonzero: winter (DjCrXs, NCrXs); 0: summer (WallCharacter, NCrXs).
    Nerova::ErrorType Cal(int season);

    // The layer to change (0 = outer face, −1 = none) and its new thickness in metres so
    // that the summer (CurrectThick) or winter (CurrectDjThick) coefficient becomes
    // target. The thickness may be negative when the target cannot be reached; on no
    // answer index is −1 and thick is left as it came in.
    Nerova::ErrorType CurrectThick(double target, int& index, double& thick) const;
    Nerova::ErrorType CurrectDjThick(double target, int& index, double& thick) const;

private:
    CQVArray<CQVTimberingData> m_timbering;
    double m_djWHrXs; // αe,w, W/(m²·K)

    // The validation of the inputs and their ΣR, kept for the summer calculation that
    // follows the winter one on the same inputs (WallCharacter's revision and αe,w).
    unsigned long long m_checkedRevision = 0;
    double m_checkedDjWHrXs = std::numeric_limits<double>::quiet_NaN();
    Nerova::ErrorType m_checkedError = Nerova::ErrorNone;
    double m_checkedSumR = 0.0;
};
