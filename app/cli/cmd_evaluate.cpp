// envcat evaluate: thermal evaluation of one construction, its layers given as JSON
// (outer face first, thickness in mm, specific heat in kJ/(kg·K)), with the host's wall
// calculator.

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVCrXs.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionEvaluation.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct SurfaceInput
{
    double outerSummer; // W/(m²·K)
    double outerWinter; // W/(m²·K)
    double inner;       // W/(m²·K)
};

// The whole text of FILE, or of stdin for none or "-".
std::string ReadDocument(const std::vector<std::string>& positional)
{
    if (positional.size() > 1)
        throw cli::Error("unexpected argument " + positional[1]);
    if (positional.empty() || positional[0] == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), {});
    std::error_code ec;
    if (std::filesystem::is_directory(positional[0], ec))
        throw cli::Error("cannot read " + positional[0] + ": is a directory");
    std::ifstream in(positional[0], std::ios::binary);
    if (!in)
        throw cli::Error("cannot read " + positional[0] + ": " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw cli::Error("cannot read " + positional[0] + ": " + std::strerror(errno));
    return text.str();
}

// One number of a layer: present, a JSON number, finite and not negative.
double LayerNumber(const nlohmann::json& layer, std::size_t index, const char* name)
{
    const std::string where = "layer " + std::to_string(index + 1) + ": ";
    const auto it = layer.find(name);
    if (it == layer.end())
        throw cli::Error(where + "missing \"" + name + "\"");
    if (!it->is_number())
        throw cli::Error(where + "\"" + name + "\" must be a number");
    const double value = it->get<double>();
    if (!std::isfinite(value))
        throw cli::Error(where + "\"" + name + "\" is out of range");
    if (value < 0.0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        throw cli::Error(where + "negative " + name + " " + text);
    }
    return value;
}

// {"layers":[{"thickness":mm,"factor":a,"density":kg/m³,"conductivity":W/(m·K),
// "specific_heat":kJ/(kg·K)}, …]} → host layers, outer face first.
CQVArray<CQVTimberingData> LayersFromJson(const std::string& text)
{
    nlohmann::json document;
    try
    {
        document = nlohmann::json::parse(text);
    }
    catch (const nlohmann::json::exception& e) // syntax errors and number overflow
    {
        // Drop the library's "[json.exception.parse_error.101] " prefix.
        std::string what = e.what();
        const std::size_t close = what.find("] ");
        if (!what.empty() && what[0] == '[' && close != std::string::npos)
            what.erase(0, close + 2);
        throw cli::Error("malformed JSON: " + what);
    }
    if (!document.is_object())
        throw cli::Error("the input must be a JSON object with \"layers\"");
    const auto layersIt = document.find("layers");
    if (layersIt == document.end())
        throw cli::Error("missing \"layers\"");
    if (!layersIt->is_array())
        throw cli::Error("\"layers\" must be an array");

    CQVArray<CQVTimberingData> layers;
    for (std::size_t i = 0; i < layersIt->size(); ++i)
    {
        const nlohmann::json& item = (*layersIt)[i];
        if (!item.is_object())
            throw cli::Error("layer " + std::to_string(i + 1) + " must be an object");
        const double thickness_mm = LayerNumber(item, i, "thickness");
        const double factor = LayerNumber(item, i, "factor");
        const double density = LayerNumber(item, i, "density");
        const double conductivity = LayerNumber(item, i, "conductivity");
        const double specificHeat = LayerNumber(item, i, "specific_heat");
        // The same setters, in the same order, as the catalog's evaluation.
        CQVMateralData material;
        material.SetBRr(specificHeat);
        material.SetDrXs(conductivity);
        material.SetGMD(density);
        CQVTimberingData layer;
        envcat::FillLayer(layer, material, thickness_mm, factor, envcat::LayerIdentity::None);
        layers.Add(layer);
    }
    return layers;
}

// A catalog construction chosen by --id or --name: its stored layers, each carrying
// its material's id and name, as the catalog's own evaluation builds them.
CQVArray<CQVTimberingData> LayersFromCatalog(const cli::Args& args, CQVBSCode& code)
{
    if (!args.Positional().empty())
        throw cli::Error("give either a JSON file or --id/--name, not both");
    if (args.Has("id") && args.Has("name"))
        throw cli::Error("give --id or --name, not both");
    int id = args.GetInt("id", 0); // a malformed id is a usage error, before any database
    cli::OpenCatalog(args.Get("db"));
    if (!args.Has("id"))
    {
        id = CQVBSCode::HasBSCode(args.Get("name").c_str(), nullptr);
        if (id < 0)
            throw cli::Error("cannot read the construction table", 1);
        if (id == 0)
            throw cli::Error("no construction is named '" + args.Get("name") + "'", 1);
    }
    if (!code.ReadData(id, nullptr))
        throw cli::Error("no construction has id " + std::to_string(id), 1);
    CQVBSDataAdmin admin;
    CQVBoundingStructure structure;
    long bscId = code.ID;
    admin.GetBS(structure, bscId);
    return envcat::BuildTimberingArray(structure, envcat::LayerIdentity::IdAndNameFirst);
}

SurfaceInput SurfacesFromArgs(const cli::Args& args)
{
    const CQVCrXs defaults;
    return {args.GetPositive("outer-summer", defaults.GetWHrXs()),
            args.GetPositive("outer-winter", defaults.GetDjWHrXs()),
            args.GetPositive("inner", defaults.GetNHrXs())};
}

// Fills the wall and runs winter, then summer — the order of the catalog's evaluation.
Nerova::ErrorType EvaluateWall(CQVWallData& wall, const CQVArray<CQVTimberingData>& layers,
                               const SurfaceInput& surfaces, Nerova::ThermalMethod method)
{
    envcat::SurfaceCoefficients coefficients;
    coefficients.OuterSummer = surfaces.outerSummer;
    coefficients.OuterWinter = surfaces.outerWinter;
    coefficients.Inner = surfaces.inner;
    return envcat::FillAndCalculate(wall, layers, coefficients, method);
}

const char* ErrorText(Nerova::ErrorType error)
{
    switch (error)
    {
    case Nerova::ErrorNone:
        return "";
    case Nerova::ErrorNoConductivity:
        return "a layer with a thickness has no conductivity (conductivity x factor <= 0)";
    case Nerova::ErrorNotFinite:
        return "an input is not a finite number";
    case Nerova::ErrorSurfaceCoefficient:
        return "a surface heat-transfer coefficient is <= 0";
    case Nerova::ErrorNegativeThickness:
        return "a layer has a negative thickness";
    case Nerova::ErrorNegativeMaterial:
        return "a layer has a negative density or specific heat";
    case Nerova::ErrorOverflow:
        return "the construction is too thick or heavy to evaluate";
    case Nerova::ErrorHarmonicOverflow:
        return "attenuation and delay are out of range (the construction is too thick or heavy)";
    default:
        return "invalid input";
    }
}

nlohmann::ordered_json NumberOrNull(double v)
{
    return std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json(nullptr);
}

void PrintJson(const CQVWallData& wall)
{
    const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
    nlohmann::ordered_json out; // fields in the documented order
    if (wall.BSCId != -1)
    {
        out["id"] = wall.BSCId;
        out["name"] = std::string(wall.Name);
    }
    out["summer_u"] = NumberOrNull(w.CrXs);
    out["winter_u"] = NumberOrNull(wall.DjCrXs);
    out["inner_u"] = NumberOrNull(wall.NCrXs);
    out["attenuation"] = NumberOrNull(w.CrSj);
    out["delay_h"] = NumberOrNull(w.CrYc);
    out["thermal_inertia"] = NumberOrNull(w.D);
    std::cout << cli::DumpJson(out, -1) << "\n";
}

void PrintText(const CQVWallData& wall)
{
    const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
    const int k = Nerova::GetCrXsJd();
    if (wall.BSCId != -1)
        std::printf("construction        [%d] %s\n", wall.BSCId, wall.Name.c_str());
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
    const SurfaceInput surfaces = SurfacesFromArgs(args);
    Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    if (args.Has("method") && !Nerova::ParseThermalMethod(args.Get("method"), method))
        throw cli::Error("unknown method '" + args.Get("method") + "' (GB50176 or ISO13786)");

    CQVWallData wall;
    CQVArray<CQVTimberingData> layers;
    if (args.Has("id") || args.Has("name"))
    {
        CQVBSCode code;
        layers = LayersFromCatalog(args, code);
        wall.Name = code.Name;
        wall.BSCId = code.ID;
    }
    else
    {
        layers = LayersFromJson(ReadDocument(args.Positional()));
    }
    const Nerova::ErrorType error = EvaluateWall(wall, layers, surfaces, method);

    if (args.Has("json"))
        PrintJson(wall);
    else
        PrintText(wall);
    // The results are printed either way (undefined ones as "-" or null); say why once
    // and fail, so a script never takes an undefined result for a good one.
    if (error != Nerova::ErrorNone)
    {
        std::fprintf(stderr, "envcat evaluate: results undefined: %s\n", ErrorText(error));
        return 1;
    }
    return 0;
}
