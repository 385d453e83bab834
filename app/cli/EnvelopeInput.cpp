#include "EnvelopeInput.h"

#include "ConstructionInput.h"

#include <cmath>

namespace cli
{
namespace
{
double Number(const nlohmann::json& object, const char* key, const std::string& where,
              bool required = true)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
    {
        if (required)
            throw Error(where + ": missing \"" + key + "\"");
        return std::numeric_limits<double>::quiet_NaN();
    }
    if (!it->is_number())
        throw Error(where + ": \"" + key + "\" must be a number");
    const double v = it->get<double>();
    if (!std::isfinite(v))
        throw Error(where + ": \"" + key + "\" is out of range");
    return v;
}

std::string Text(const nlohmann::json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::string();
    if (!it->is_string())
        throw Error(where + ": \"" + key + "\" must be a text");
    return it->get<std::string>();
}

nlohmann::json Parse(const std::string& text, const std::string& where)
{
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded())
        throw Error(where + ": not valid JSON");
    return doc;
}

// One daily quantity: {"max", "mean", "max_hour"} or {"hourly": [24 numbers]}.
void Daily(const nlohmann::json& doc, const char* key, const std::string& where, double& maximum,
           double& mean, double& hour, std::vector<double>& hourly)
{
    const auto it = doc.find(key);
    const std::string at = where + ": " + key;
    if (it == doc.end() || !it->is_object())
        throw Error(at + " must be an object with max, mean and max_hour, or hourly");
    const auto list = it->find("hourly");
    if (list != it->end())
    {
        if (!list->is_array() || list->size() != 24)
            throw Error(at + ".hourly must be 24 numbers (1:00 to 24:00)");
        for (const auto& v : *list)
        {
            if (!v.is_number() || !std::isfinite(v.get<double>()))
                throw Error(at + ".hourly must be 24 numbers (1:00 to 24:00)");
            hourly.push_back(v.get<double>());
        }
        return;
    }
    maximum = Number(*it, "max", at);
    mean = Number(*it, "mean", at);
    hour = Number(*it, "max_hour", at);
}

void RoomFromJson(const nlohmann::json& room, const std::string& where, envcat::SummerRoom& out)
{
    if (!room.is_object())
        throw Error(where + ": room must be an object");
    const std::string kind = Text(room, "kind", where + ": room");
    if (kind == "conditioned")
        out.Ventilation = envcat::SummerRoom::Kind::AirConditioned;
    else if (kind != "natural")
        throw Error(where + ": room.kind must be natural or conditioned");
    out.RoomC = Number(room, "temperature", where + ": room", false);
    out.AllowanceK = Number(room, "allowance", where + ": room", false);
    out.AllowanceSource = Text(room, "allowance_source", where + ": room");
}
} // namespace

std::vector<ThermalBridge> BridgesFromJson(const nlohmann::json& list, const std::string& where)
{
    if (!list.is_array())
        throw Error(where + ": bridges must be an array");
    std::vector<ThermalBridge> out;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const std::string at = where + ": bridge " + std::to_string(i + 1);
        if (!list[i].is_object())
            throw Error(at + " must be an object");
        ThermalBridge b;
        b.Kind = Text(list[i], "kind", at);
        b.Psi = Number(list[i], "psi", at);
        b.LengthPerArea = Number(list[i], "length_per_area", at);
        b.Source = Text(list[i], "source", at);
        const std::string problem = b.Problem();
        if (!problem.empty())
            throw Error(at + ": " + problem);
        out.push_back(b);
    }
    return out;
}

ConstructionEnvelope EnvelopeFor(const Args& args, const CQVWallData& wall, bool fromCatalog,
                                 const std::string& documentText)
{
    ConstructionEnvelope e;
    if (fromCatalog)
    {
        CQVSolarAbsorptance row;
        bool found = false;
        if (!CQVSolarAbsorptance::Read(wall.BSCId, row, found) ||
            !CQVThermalBridge::Read(wall.BSCId, e.Bridges))
            throw Error("cannot read the absorptance and thermal bridges of the construction", 1);
        if (found)
        {
            e.Absorptance = row.Absorptance;
            e.AbsorptanceSource = row.Source;
        }
    }
    else if (!documentText.empty())
    {
        const nlohmann::json doc = Parse(documentText, "input");
        const auto a = doc.find("absorptance");
        if (a != doc.end() && a->is_object())
        {
            e.Absorptance = Number(*a, "value", "input: absorptance");
            e.AbsorptanceSource = Text(*a, "source", "input: absorptance");
        }
        else if (a != doc.end())
            e.Absorptance = Number(doc, "absorptance", "input");
        if (!std::isnan(e.Absorptance) && !CQVSolarAbsorptance::IsValidValue(e.Absorptance))
            throw Error("input: absorptance must be a number in [0, 1]");
        const auto b = doc.find("bridges");
        if (b != doc.end())
            e.Bridges = BridgesFromJson(*b, "input");
    }
    if (args.Has("absorptance"))
    {
        e.Absorptance = args.GetDouble("absorptance", 0.0);
        if (!CQVSolarAbsorptance::IsValidValue(e.Absorptance))
            throw Error("--absorptance must be a number in [0, 1]");
        e.AbsorptanceSource = "--absorptance";
    }
    return e;
}

namespace
{
// The room of the file (when one is given), then the options over it.
void RoomFromArgs(const Args& args, envcat::SummerRoom& room)
{
    if (args.Has("room"))
    {
        if (args.Get("room") == "conditioned")
            room.Ventilation = envcat::SummerRoom::Kind::AirConditioned;
        else if (args.Get("room") == "natural")
            room.Ventilation = envcat::SummerRoom::Kind::NaturallyVentilated;
        else
            throw Error("--room must be natural or conditioned");
    }
    if (args.Has("room-temperature"))
        room.RoomC = args.GetDouble("room-temperature", 0.0);
    if (args.Has("allowance"))
        room.AllowanceK = args.GetDouble("allowance", 0.0);
    if (args.Has("allowance-source"))
        room.AllowanceSource = args.Get("allowance-source");
}
} // namespace

bool SummerFromArgs(const Args& args, const std::optional<LocationClimate>& location,
                    envcat::SummerDesignDay& day, envcat::SummerRoom& room,
                    std::string& notPossible)
{
    notPossible.clear();
    const bool roomOption = args.Has("room") || args.Has("room-temperature") ||
                            args.Has("allowance") || args.Has("allowance-source");
    room = envcat::SummerRoom();
    if (args.Has("summer"))
    {
        // The file's day wins over a location's.
        const std::string path = args.Get("summer");
        const nlohmann::json doc = Parse(ReadDocument({path}), path);
        if (!doc.is_object())
            throw Error(path + ": must be an object");
        day = envcat::SummerDesignDay();
        day.Orientation = Text(doc, "orientation", path);
        day.Source = Text(doc, "source", path);
        Daily(doc, "air", path, day.AirMaxC, day.AirMeanC, day.AirMaxHour, day.AirHourly);
        Daily(doc, "solar", path, day.SolarMax, day.SolarMean, day.SolarMaxHour, day.SolarHourly);
        const auto r = doc.find("room");
        if (r != doc.end())
            RoomFromJson(*r, path, room);
        RoomFromArgs(args, room);
        const std::string problem = day.Problem();
        if (!problem.empty())
            throw Error(path + ": " + problem);
        return true;
    }
    if (!args.Has("orientation"))
    {
        if (roomOption)
            throw Error(
                "the room options go with --summer FILE or --location NAME --orientation O");
        return false;
    }
    SolarOrientation orientation = SolarOrientation::Horizontal;
    if (!envcat::OrientationFromWord(args.Get("orientation"), orientation))
        throw Error("--orientation must be one of h n ne e se s sw w nw");
    if (!location)
        throw Error("--orientation goes with --location NAME (or give the day with --summer FILE)");
    RoomFromArgs(args, room);
    notPossible = envcat::SummerDayAtLocation(*location, orientation, day);
    return true;
}
} // namespace cli
