// envcat evaluate: thermal evaluation of one construction, its layers given as JSON
// (outer face first, thickness in mm, specific heat in kJ/(kg·K)), with the host's wall
// calculator.

#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionInput.h"
#include "EnvelopeInput.h"
#include "ThermalBridges.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// Km of both seasons where the construction has bridges.
struct Average
{
    envcat::AverageCoefficient Summer, Winter;
};

void PrintJson(const CQVWallData& wall, const cli::ConstructionEnvelope& envelope,
               const Average& km)
{
    const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
    nlohmann::ordered_json out; // fields in the documented order
    if (wall.BSCId != -1)
    {
        out["id"] = wall.BSCId;
        out["name"] = std::string(wall.Name);
    }
    out["summer_u"] = cli::NumberOrNull(w.CrXs);
    out["winter_u"] = cli::NumberOrNull(wall.DjCrXs);
    out["inner_u"] = cli::NumberOrNull(wall.NCrXs);
    out["attenuation"] = cli::NumberOrNull(w.CrSj);
    out["delay_h"] = cli::NumberOrNull(w.CrYc);
    out["thermal_inertia"] = cli::NumberOrNull(w.D);
    // With thermal bridges the average coefficients Km; null without bridges.
    const bool bridges = !envelope.Bridges.empty();
    out["thermal_bridges"] = envelope.Bridges.size();
    out["average_summer_u"] =
        bridges && km.Summer.Valid ? cli::NumberOrNull(km.Summer.Km) : nullptr;
    out["average_winter_u"] =
        bridges && km.Winter.Valid ? cli::NumberOrNull(km.Winter.Km) : nullptr;
    out["absorptance"] = cli::NumberOrNull(envelope.Absorptance);
    std::cout << cli::DumpJson(out, -1) << "\n";
}

void PrintText(const CQVWallData& wall, const cli::ConstructionEnvelope& envelope,
               const Average& km)
{
    const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
    const int k = Nerova::GetCrXsJd();
    if (wall.BSCId != -1)
        std::printf("construction        [%d] %s\n", wall.BSCId, cli::Printable(wall.Name).c_str());
    std::printf("method              %s\n", Nerova::ThermalMethodName(wall.GetThermalMethod()));
    std::printf("summer U            %s W/(m²·K)\n", cli::Fixed(w.CrXs, k).c_str());
    std::printf("winter U            %s W/(m²·K)\n", cli::Fixed(wall.DjCrXs, k).c_str());
    std::printf("inner U             %s W/(m²·K)\n", cli::Fixed(wall.NCrXs, k).c_str());
    std::printf("attenuation         %s\n", cli::Fixed(w.CrSj, Nerova::GetCrSjJd()).c_str());
    std::printf("delay               %s h\n", cli::Fixed(w.CrYc, Nerova::GetCrYcJd()).c_str());
    std::printf("thermal inertia D   %s\n", cli::Fixed(w.D, 2).c_str());
    if (!envelope.Bridges.empty())
    {
        std::printf("thermal bridges     %zu, sum psi*l/A %s W/(m²·K)\n", envelope.Bridges.size(),
                    cli::Fixed(km.Winter.Bridges, 3).c_str());
        std::printf("average Km summer   %s W/(m²·K) (%s)\n",
                    km.Summer.Valid ? cli::Fixed(km.Summer.Km, k).c_str() : "-",
                    envcat::kAverageCoefficientClause);
        std::printf("average Km winter   %s W/(m²·K)\n",
                    km.Winter.Valid ? cli::Fixed(km.Winter.Km, k).c_str() : "-");
    }
    if (!std::isnan(envelope.Absorptance))
        std::printf("absorptance rho_s   %s\n", cli::Fixed(envelope.Absorptance, 2).c_str());
}
} // namespace

int RunEvaluate(const std::vector<std::string>& argv)
{
    const cli::Args args(
        argv,
        {"outer-summer", "outer-winter", "inner", "method", "id", "name", "db", "absorptance"},
        {"json"});
    const envcat::SurfaceCoefficients surfaces = cli::SurfacesFromArgs(args);
    const Nerova::ThermalMethod method = cli::MethodFromArgs(args);

    CQVWallData wall;
    CQVArray<CQVTimberingData> layers;
    std::optional<cli::CatalogSnapshot> catalog;
    std::string text;
    const bool fromCatalog = args.Has("id") || args.Has("name");
    if (fromCatalog)
        layers = cli::LayersFromCatalog(args, wall, catalog);
    else
        layers = cli::LayersFromJson(text = cli::ReadDocument(args.Positional()));
    const cli::ConstructionEnvelope envelope = cli::EnvelopeFor(args, wall, fromCatalog, text);
    const Nerova::ErrorType error = envcat::FillAndCalculate(wall, layers, surfaces, method);
    const Average km = {envcat::AverageCoefficientOf(wall.WallCharacter.CrXs, envelope.Bridges),
                        envcat::AverageCoefficientOf(wall.DjCrXs, envelope.Bridges)};

    if (args.Has("json"))
        PrintJson(wall, envelope, km);
    else
        PrintText(wall, envelope, km);
    // The results are printed either way (undefined ones as "-" or null); say why once
    // and fail, so a script never takes an undefined result for a good one.
    if (error != Nerova::ErrorNone)
    {
        std::fprintf(stderr, "envcat evaluate: results undefined: %s\n", cli::ErrorText(error));
        return 1;
    }
    if (!envelope.Bridges.empty() && !km.Winter.Valid)
    {
        std::fprintf(stderr, "envcat evaluate: average coefficient undefined: %s\n",
                     km.Winter.Reason.c_str());
        return 1;
    }
    return 0;
}
