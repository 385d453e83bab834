#pragma once
// The envelope data of a construction for the commands: the outer surface's solar
// absorptance ρs and the thermal bridges (from the catalog's tables for a catalog
// construction, from the document's "absorptance" and "bridges" for a JSON one), and
// the summer design day and room of the summer check (--summer FILE and options).

#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQVWallData.h"
#include "CliCommon.h"
#include "SummerCheck.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace cli
{
struct ConstructionEnvelope
{
    double Absorptance = std::numeric_limits<double>::quiet_NaN(); // NaN: none given
    std::string AbsorptanceSource;
    std::vector<ThermalBridge> Bridges;
};

// The value options and flag of the envelope: --absorptance X (0…1) overrides the
// construction's ρs for this run.
inline const std::vector<std::string> kEnvelopeOptions = {"absorptance"};

// The envelope of the construction a command evaluated: a catalog construction's rows
// (wall.BSCId), or documentText's "absorptance" (a number 0…1, or {"value": x,
// "source": "…"}) and "bridges" (see BridgesFromJson); --absorptance overrides ρs.
// Throws Error on bad input (exit 2) or a failed read (exit 1).
ConstructionEnvelope EnvelopeFor(const Args& args, const CQVWallData& wall, bool fromCatalog,
                                 const std::string& documentText);

// [{"kind": "…", "psi": W/(m·K), "length_per_area": m/m², "source": "…"}, …]; where
// names the input in errors ("bridges.json: bridge 2: …").
std::vector<ThermalBridge> BridgesFromJson(const nlohmann::json& list, const std::string& where);

// The summer check's inputs: the day of --summer FILE (see docs/summer-and-bridges.md),
// else that of the chosen location (--location, read by LoadAndCheck) for --orientation
// h|n|ne|e|se|s|sw|w|nw; the room overridden by --room natural|conditioned,
// --room-temperature C, --allowance K and --allowance-source TEXT. False when neither
// day is asked for (and no room option is given). A location lacking a figure of the
// day gives notPossible, the reason, and the day is not to be used. Throws Error for a
// malformed file, naming it, and for --orientation without a location.
bool SummerFromArgs(const Args& args, const std::optional<LocationClimate>& location,
                    envcat::SummerDesignDay& day, envcat::SummerRoom& room,
                    std::string& notPossible);

// The value options of SummerFromArgs.
inline const std::vector<std::string> kSummerOptions = {
    "summer", "orientation", "room", "room-temperature", "allowance", "allowance-source"};
} // namespace cli
