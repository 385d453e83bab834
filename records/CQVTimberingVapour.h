#pragma once
// The vapour data of a material, kept in a table of our own keyed by the material's ID
// (the host's material table has no column for it): vapour permeability, the
// weight-humidity gain allowed over a heating period when the material is an
// insulation, and the source of the values. A catalog made before the table existed
// simply has no vapour data.

#include "ADODatabase.h"
#include "CString.h"

#include <limits>
#include <map>
#include <vector>

class CQVTimberingVapour
{
public:
    int TimberingId = 0;       // the material's ID
    double Permeability = 0.0; // μ, g/(m·h·Pa); 0 for a vapour-tight material
    // The vapour resistance of a thin sheet (felt, film) as a whole, H, m²·h·Pa/g; NaN
    // for a material judged by its permeability. A thin sheet's Permeability is 0.
    double Resistance = std::numeric_limits<double>::quiet_NaN();
    // Allowed weight-humidity gain over a heating period, %; NaN when the material is
    // not an insulation with an allowance.
    double MaxGain = std::numeric_limits<double>::quiet_NaN();
    CString Source;

    bool IsThinSheet() const { return Resistance == Resistance; }

    // Reads the vapour rows of these materials into out, keyed by material ID; a
    // material without a row is absent, and so is every material when the catalog has
    // no vapour table. Zero when the database cannot be read or a row is damaged (a
    // permeability that is not a number ≥ 0, a gain that is not a number > 0, a
    // resistance that is not a number > 0 or one beside a permeability above 0 or a
    // gain: a thin sheet is no insulation).
    static int ReadByIds(const std::vector<int>& ids, std::map<int, CQVTimberingVapour>& out,
                         Tavrel::CADODatabase* db = nullptr);
    // Writes the row of a material, replacing the one it had; a catalog without the
    // vapour table gets it first, and a thin sheet's row the resistance column when the
    // table has none. Zero on failure (also for values out of range).
    static int Store(const CQVTimberingVapour& row, Tavrel::CADODatabase* db = nullptr);
    // Removes the row of a material (no row is no failure).
    static int Remove(int timberingId, Tavrel::CADODatabase* db = nullptr);
};
