#pragma once
// The construction of the check and sheet commands: evaluated like every command's,
// with the vapour data of its layers and both moisture checks at the settings'
// conditions.

#include "CQVLocation.h"
#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionEvaluation.h"
#include "ConstructionInput.h"
#include "MoistureCheck.h"

#include <optional>
#include <string>
#include <vector>

namespace cli
{
struct CheckedConstruction
{
    CQVWallData Wall;
    Nerova::ErrorType Error = Nerova::ErrorNone; // of the thermal evaluation
    envcat::SurfaceCoefficients Surfaces;
    bool FromCatalog = false;
    std::vector<std::string> Types; // material types of a JSON document's layers
    std::vector<envcat::MoistureLayer> Layers;
    envcat::MoistureChecks Checks;
    std::string Document; // the JSON document's text, for a document's construction
    std::optional<LocationClimate> Location; // the row of --location
};

// --id/--name (a catalog construction; vapour data from the catalog's vapour table) or a
// JSON document whose layers may add "vapour_permeability" (g/(m·h·Pa), ≥ 0) and
// "max_gain" (allowed heating-period gain, %, > 0); the surface coefficients of the
// options; the thermal method given. --location NAME takes the winter figures of that
// row of the location table instead of the [Moisture] settings (a figure it lacks makes
// the check that needs it "not possible"). Throws Error on bad input or a failed read. A
// catalog construction is read in the read transaction catalog starts, which the caller
// keeps for whatever it reads after.
CheckedConstruction LoadAndCheck(const Args& args, Nerova::ThermalMethod method,
                                 std::optional<CatalogSnapshot>& catalog);

// The location of that name in the catalog's location table (the catalog open); throws
// Error (exit 1) when there is none or the table cannot be read.
LocationClimate FindLocation(const std::string& name);

// One line for a check that could not be made, or "" when both were made and judged.
std::string CheckProblem(const envcat::MoistureChecks& checks);
} // namespace cli
