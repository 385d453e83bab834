// envcat evaluate: thermal evaluation of one construction, its layers given as JSON
// (outer face first, thickness in mm, specific heat in kJ/(kg·K)), with the host's wall
// calculator.

#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionInput.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
void PrintJson(const CQVWallData& wall)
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
    std::cout << cli::DumpJson(out, -1) << "\n";
}

void PrintText(const CQVWallData& wall)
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
}
} // namespace

int RunEvaluate(const std::vector<std::string>& argv)
{
    const cli::Args args(
        argv, {"outer-summer", "outer-winter", "inner", "method", "id", "name", "db"}, {"json"});
    const envcat::SurfaceCoefficients surfaces = cli::SurfacesFromArgs(args);
    const Nerova::ThermalMethod method = cli::MethodFromArgs(args);

    CQVWallData wall;
    CQVArray<CQVTimberingData> layers;
    std::optional<cli::CatalogSnapshot> catalog;
    if (args.Has("id") || args.Has("name"))
        layers = cli::LayersFromCatalog(args, wall, catalog);
    else
        layers = cli::LayersFromJson(cli::ReadDocument(args.Positional()));
    const Nerova::ErrorType error = envcat::FillAndCalculate(wall, layers, surfaces, method);

    if (args.Has("json"))
        PrintJson(wall);
    else
        PrintText(wall);
    // The results are printed either way (undefined ones as "-" or null); say why once
    // and fail, so a script never takes an undefined result for a good one.
    if (error != Nerova::ErrorNone)
    {
        std::fprintf(stderr, "envcat evaluate: results undefined: %s\n", cli::ErrorText(error));
        return 1;
    }
    return 0;
}
