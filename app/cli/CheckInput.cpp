#include "CheckInput.h"

#include "CQVBoundary.h"
#include "CQVTimberingVapour.h"
#include "ConstructionInput.h"
#include "EnvelopeLimits.h"
#include "OfficeTables.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace cli
{
namespace
{
// The optional vapour fields of a document's layers, onto the check's layers.
void VapourFromJson(const std::string& text, std::vector<envcat::MoistureLayer>& layers)
{
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("layers") || !doc["layers"].is_array())
        return; // LayersFromJson has already refused such a document
    const nlohmann::json& list = doc["layers"];
    for (std::size_t i = 0; i < list.size() && i < layers.size(); ++i)
    {
        const nlohmann::json& layer = list[i];
        const std::string at = "layer " + std::to_string(i + 1) + ": ";
        if (layer.contains("vapour_permeability"))
        {
            const nlohmann::json& v = layer["vapour_permeability"];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0)
                throw Error(at + "\"vapour_permeability\" must be a number >= 0");
            layers[i].HasVapour = true;
            layers[i].Permeability = v.get<double>();
        }
        if (layer.contains("vapour_resistance"))
        {
            // A thin sheet (felt, film): its resistance H as a whole, instead of a
            // permeability.
            const nlohmann::json& v = layer["vapour_resistance"];
            if (layer.contains("vapour_permeability"))
                throw Error(at + "give either \"vapour_permeability\" or \"vapour_resistance\", "
                                 "not both");
            if (!v.is_number() || !std::isfinite(v.get<double>()) || !(v.get<double>() > 0.0))
                throw Error(at + "\"vapour_resistance\" must be a number > 0");
            layers[i].HasVapour = true;
            layers[i].Permeability = 0.0;
            layers[i].Resistance = v.get<double>();
        }
        if (layer.contains("max_gain"))
        {
            const nlohmann::json& v = layer["max_gain"];
            if (!v.is_number() || !std::isfinite(v.get<double>()) || !(v.get<double>() > 0.0))
                throw Error(at + "\"max_gain\" must be a number > 0");
            if (!layer.contains("vapour_permeability"))
                throw Error(at + "\"max_gain\" needs the layer's \"vapour_permeability\"");
            layers[i].MaxGain = v.get<double>();
        }
    }
}
} // namespace

LocationClimate FindLocation(const std::string& name)
{
    std::vector<LocationClimate> rows;
    std::string error;
    if (!envcat::ReadOfficeRows(nullptr, envcat::LocationTable(), rows, error))
        throw Error("cannot read the location table: " + OneLine(error), 1);
    for (const LocationClimate& l : rows)
        if (l.Name == name)
            return l;
    throw Error("no location named '" + name + "' (envcat location list)", 1);
}

CheckedConstruction LoadAndCheck(const Args& args, Nerova::ThermalMethod method,
                                 std::optional<CatalogSnapshot>& catalog)
{
    CheckedConstruction c;
    c.Surfaces = SurfacesFromArgs(args);
    envcat::MoistureConditions conditions;
    std::string why;
    CQVArray<CQVTimberingData> layers;
    std::string text;
    c.FromCatalog = args.Has("id") || args.Has("name");
    if (c.FromCatalog)
    {
        layers = LayersFromCatalog(args, c.Wall, catalog);
    }
    else
    {
        text = ReadDocument(args.Positional());
        layers = LayersFromJson(text, &c.Types);
    }
    if (!envcat::ReadMoistureConditions(conditions, why))
        throw Error(why, 1);
    // A location chosen gives the winter figures in place of the settings'.
    std::optional<LocationClimate> location;
    if (args.Has("location"))
    {
        if (!catalog)
            catalog.emplace(args.Get("db"));
        location = FindLocation(args.Get("location"));
        std::vector<std::string> missing;
        conditions = envcat::ConditionsAtLocation(conditions, *location, missing);
    }
    c.Error = envcat::FillAndCalculate(c.Wall, layers, c.Surfaces, method);

    std::map<int, CQVTimberingVapour> vapour;
    if (c.FromCatalog &&
        !CQVTimberingVapour::ReadByIds(envcat::MaterialIdsOfWall(c.Wall), vapour, nullptr))
        throw Error("cannot read the vapour data of the construction's materials", 1);
    c.Layers = envcat::MoistureLayersFromWall(c.Wall, vapour);
    if (!c.FromCatalog)
        VapourFromJson(text, c.Layers);
    // The element's boundary: the options', else its catalog type's or category's; a
    // document's construction faces the outdoor air unless told otherwise.
    ElementBoundary boundary;
    if (args.Has("boundary"))
    {
        if (!ElementBoundary::FromWord(args.Get("boundary"), boundary.Side))
            throw Error("--boundary must be exterior, interior or unheated");
        if (boundary.Side == ElementBoundary::Kind::Unheated)
        {
            if (!args.Has("temperature"))
                throw Error("--boundary unheated needs --temperature C");
            boundary.TemperatureC = args.GetDouble("temperature", 0.0);
        }
        else if (args.Has("temperature"))
            throw Error("--temperature goes only with --boundary unheated");
        if (!boundary.IsValid())
            throw Error("--temperature must be a number in [-60, 60]");
    }
    else if (args.Has("temperature"))
        throw Error("--temperature goes only with --boundary unheated");
    else if (c.FromCatalog && !CQVBoundary::ReadForConstruction(c.Wall.BSCId, boundary))
        throw Error("cannot read the boundary of the construction", 1);
    c.Checks = envcat::CheckMoisture(c.Layers, c.Surfaces, conditions, boundary);
    if (c.FromCatalog && !envcat::AddSourceOfMissingVapour(c.Wall, c.Checks))
        throw Error("cannot read the source of the construction's materials", 1);
    if (location)
        envcat::RefuseChecksWithoutFigures(c.Checks, *location);
    c.Document = std::move(text);
    c.Location = std::move(location);
    return c;
}

std::string CheckProblem(const envcat::MoistureChecks& checks)
{
    if (!checks.Applies)
        return "";
    if (!checks.Surface.Possible)
        return "inner-surface check not possible: " + checks.Surface.Reason;
    if (!checks.Condensation.Possible)
        return "internal condensation check not possible: " + checks.Condensation.Reason;
    if (!checks.Condensation.Judged)
        return "internal condensation cannot be judged: " + checks.Condensation.Reason;
    return "";
}
} // namespace cli
