#include "ConstructionInput.h"

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVCrXs.h"
#include "FileCheck.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace cli
{
namespace
{
// One number of a layer: present, a JSON number, finite and not negative.
double LayerNumber(const nlohmann::json& layer, std::size_t index, const char* name)
{
    const std::string where = "layer " + std::to_string(index + 1) + ": ";
    const auto it = layer.find(name);
    if (it == layer.end())
        throw Error(where + "missing \"" + name + "\"");
    if (!it->is_number())
        throw Error(where + "\"" + name + "\" must be a number");
    const double value = it->get<double>();
    if (!std::isfinite(value))
        throw Error(where + "\"" + name + "\" is out of range");
    if (value < 0.0)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        throw Error(where + "negative " + name + " " + text);
    }
    return value;
}

// An optional text of a layer: absent gives "", anything but a string is an error.
std::string LayerText(const nlohmann::json& layer, std::size_t index, const char* name)
{
    const auto it = layer.find(name);
    if (it == layer.end())
        return "";
    if (!it->is_string())
        throw Error("layer " + std::to_string(index + 1) + ": \"" + name + "\" must be a text");
    return it->get<std::string>();
}
} // namespace

namespace
{
// At least as many as the JSON values of the text: every value but the first starts
// a container or follows a ',' or ':' outside a string.
std::size_t MostValues(const std::string& text)
{
    std::size_t n = 1;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (inString)
        {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        }
        else if (c == '"')
            inString = true;
        else if (c == '{' || c == '[' || c == ',' || c == ':')
            ++n;
    }
    return n;
}

std::string TooLarge(const std::string& name)
{
    return name + " is larger than the input limit of " +
           std::to_string(kMaxInputBytes / (1024 * 1024)) + " MiB";
}

// Reads at most the input limit from the stream; more is an error, found before any
// of it is parsed.
std::string ReadLimited(std::istream& in, const std::string& name)
{
    std::string text;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        if (text.size() + static_cast<std::size_t>(in.gcount()) > kMaxInputBytes)
            throw Error(TooLarge(name));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad())
        throw Error("cannot read " + name + ": " + std::strerror(errno));
    return text;
}
} // namespace

std::string ReadDocument(const std::vector<std::string>& positional)
{
    if (positional.size() > 1)
        throw Error("unexpected argument " + positional[1]);
    if (positional.empty() || positional[0] == "-")
        return ReadLimited(std::cin, "standard input");
    const std::string& path = positional[0];
    // Only a regular file: a FIFO or device would wait for a writer (give - to read
    // from a pipe).
    std::string text, why;
    bool tooLarge = false;
    if (!Nerova::ReadRegularFile(path, kMaxInputBytes, text, why, &tooLarge))
        throw Error(tooLarge ? TooLarge(path) : "cannot read " + path + ": " + why);
    return text;
}

CQVArray<CQVTimberingData> LayersFromJson(const std::string& text, std::vector<std::string>* types)
{
    // A bound on the values as well as the bytes, counted before parsing: 16 MiB of
    // "{}," is five million objects, hundreds of megabytes, and a parse that runs out
    // of memory cannot even clean up after itself.
    if (MostValues(text) > kMaxInputValues)
        throw Error("the input has more than " + std::to_string(kMaxInputValues) + " JSON values");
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
        throw Error("malformed JSON: " + what);
    }
    if (!document.is_object())
        throw Error("the input must be a JSON object with \"layers\"");
    const auto layersIt = document.find("layers");
    if (layersIt == document.end())
        throw Error("missing \"layers\"");
    if (!layersIt->is_array())
        throw Error("\"layers\" must be an array");

    CQVArray<CQVTimberingData> layers;
    for (std::size_t i = 0; i < layersIt->size(); ++i)
    {
        const nlohmann::json& item = (*layersIt)[i];
        if (!item.is_object())
            throw Error("layer " + std::to_string(i + 1) + " must be an object");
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
        layer.SetStuffName(LayerText(item, i, "material").c_str());
        if (types)
            types->push_back(LayerText(item, i, "type"));
        layers.Add(layer);
    }
    return layers;
}

CQVArray<CQVTimberingData> LayersFromCatalog(const Args& args, CQVWallData& wall,
                                             std::optional<CatalogSnapshot>& catalog)
{
    if (!args.Positional().empty())
        throw Error("give either a JSON file or --id/--name, not both");
    if (args.Has("id") && args.Has("name"))
        throw Error("give --id or --name, not both");
    int id = args.GetInt("id", 0); // a malformed id is a usage error, before any database
    catalog.emplace(args.Get("db"));
    if (!args.Has("id"))
    {
        id = CQVBSCode::HasBSCode(args.Get("name").c_str(), nullptr);
        catalog->ThrowIfReadFailed("cannot read the construction table");
        if (id <= 0)
            throw Error("no construction is named '" + args.Get("name") + "'", 1);
    }
    CQVBSCode code;
    const bool found = code.ReadData(id, nullptr) != 0;
    catalog->ThrowIfReadFailed("cannot read construction " + std::to_string(id));
    if (!found)
        throw Error("no construction has id " + std::to_string(id), 1);
    CQVBSDataAdmin admin;
    CQVBoundingStructure structure;
    long bscId = code.ID;
    const bool read = admin.GetBS(structure, bscId) != 0;
    catalog->ThrowIfReadFailed("cannot read the composition of construction " + std::to_string(id));
    if (!read)
        throw Error("cannot read the composition of construction " + std::to_string(id), 1);
    // Without a composition row the construction is damaged data, not a wall.
    if (structure.ID == 0)
        throw Error("construction " + std::to_string(id) + " has no composition", 1);
    if (!structure.GetDamage().empty())
        throw Error(
            "construction " + std::to_string(id) +
                " has a damaged composition, its results are undefined: " + structure.GetDamage(),
            1);
    wall.Name = code.Name;
    wall.BSCId = code.ID;
    return envcat::BuildTimberingArray(structure, envcat::LayerIdentity::IdAndNameFirst);
}

envcat::SurfaceCoefficients SurfacesFromArgs(const Args& args)
{
    const CQVCrXs defaults;
    envcat::SurfaceCoefficients c;
    c.OuterSummer = args.GetPositive("outer-summer", defaults.GetWHrXs());
    c.OuterWinter = args.GetPositive("outer-winter", defaults.GetDjWHrXs());
    c.Inner = args.GetPositive("inner", defaults.GetNHrXs());
    return c;
}

Nerova::ThermalMethod MethodFromArgs(const Args& args)
{
    Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    if (args.Has("method") && !Nerova::ParseThermalMethod(args.Get("method"), method))
        throw Error("unknown method '" + args.Get("method") + "' (GB50176 or ISO13786)");
    return method;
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
} // namespace cli
