// envcat envelope: show and set a construction's outer-surface solar absorptance ρs and
// its linear thermal bridges (kind, ψ, length per m², source), kept in tables of our own.

#include "CQVBSCode.h"
#include "CQVDBGlobalSetting.h"
#include "CliCommon.h"
#include "ConstructionInput.h"
#include "EnvelopeInput.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
// The construction --id or --name names; throws when the catalog has none.
int ConstructionId(const cli::Args& args, Tavrel::CADODatabase* db)
{
    if (args.Has("id") == args.Has("name"))
        throw cli::Error("give --id N or --name NAME");
    int id = args.GetInt("id", 0);
    if (!args.Has("id"))
        id = CQVBSCode::HasBSCode(args.Get("name").c_str(), db);
    CQVBSCode code;
    if (id > 0 && code.ReadData(id, db))
        return id;
    if (!db->GetLastError().empty() && id != 0)
        throw cli::Error("cannot read the construction: " + cli::OneLine(db->GetLastError()), 1);
    throw cli::Error(args.Has("id") ? "no construction has id " + args.Get("id")
                                    : "no construction is named '" + args.Get("name") + "'",
                     1);
}

void Show(int id, Tavrel::CADODatabase* db, bool json)
{
    CQVSolarAbsorptance a;
    bool found = false;
    std::vector<ThermalBridge> bridges;
    if (!CQVSolarAbsorptance::Read(id, a, found, db) || !CQVThermalBridge::Read(id, bridges, db))
        throw cli::Error("cannot read the envelope data: " + cli::OneLine(db->GetLastError()), 1);
    if (json)
    {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const ThermalBridge& b : bridges)
            list.push_back({{"kind", std::string(b.Kind)},
                            {"psi", b.Psi},
                            {"length_per_area", b.LengthPerArea},
                            {"source", std::string(b.Source)}});
        nlohmann::ordered_json out = {{"id", id}};
        out["absorptance"] = found ? nlohmann::ordered_json{{"value", a.Absorptance},
                                                            {"source", std::string(a.Source)}}
                                   : nlohmann::ordered_json(nullptr);
        out["bridges"] = list;
        std::cout << cli::DumpJson(out, 2) << "\n";
        return;
    }
    if (found)
        std::printf("absorptance  %s  %s\n", cli::Fixed(a.Absorptance, 2).c_str(),
                    cli::Printable(a.Source).c_str());
    else
        std::printf("absorptance  none\n");
    for (std::size_t i = 0; i < bridges.size(); ++i)
        std::printf("bridge %zu     %s  psi %s W/(m·K)  %s m/m²  %s\n", i + 1,
                    cli::Printable(bridges[i].Kind).c_str(), cli::Fixed(bridges[i].Psi, 3).c_str(),
                    cli::Fixed(bridges[i].LengthPerArea, 3).c_str(),
                    cli::Printable(bridges[i].Source).c_str());
}
} // namespace

int RunEnvelope(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "id", "name", "absorptance", "source", "bridges"}, {"json"});
    const std::vector<std::string>& words = args.Positional();
    const std::string action = words.empty() ? "show" : words[0];
    if (action != "show" && action != "set" && action != "clear")
        throw cli::Error("unknown action '" + action + "' (show, set or clear)");
    // Input first: a bad bridges file changes nothing and needs no catalog.
    std::vector<ThermalBridge> bridges;
    if (args.Has("bridges"))
    {
        const std::string path = args.Get("bridges");
        const nlohmann::json list =
            nlohmann::json::parse(cli::ReadDocument({path}), nullptr, false);
        if (list.is_discarded())
            throw cli::Error(path + ": not valid JSON");
        bridges = cli::BridgesFromJson(list, path);
    }
    CQVSolarAbsorptance absorptance;
    if (args.Has("absorptance"))
    {
        absorptance.Absorptance = args.GetDouble("absorptance", 0.0);
        if (!CQVSolarAbsorptance::IsValidValue(absorptance.Absorptance))
            throw cli::Error("--absorptance must be a number in [0, 1]");
        absorptance.Source = args.Get("source");
    }
    else if (args.Has("source"))
        throw cli::Error("--source goes with --absorptance");
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (action == "show")
    {
        if (words.size() > 1 || args.Has("absorptance") || args.Has("bridges"))
            throw cli::Error("show takes only --id N | --name NAME [--json]");
        Tavrel::CADOReadSnapshot snapshot(db);
        Show(ConstructionId(args, db), db, args.Has("json"));
        return 0;
    }
    std::vector<std::string> what(words.begin() + 1, words.end());
    if (action == "set" && (!what.empty() || (!args.Has("absorptance") && !args.Has("bridges"))))
        throw cli::Error("set takes --absorptance X [--source TEXT] and/or --bridges FILE");
    bool clearAbsorptance = false, clearBridges = false;
    if (action == "clear")
    {
        if (args.Has("absorptance") || args.Has("bridges"))
            throw cli::Error("clear takes the words absorptance and/or bridges, no values");
        for (const std::string& w : what)
        {
            if (w == "absorptance")
                clearAbsorptance = true;
            else if (w == "bridges")
                clearBridges = true;
            else
                throw cli::Error("clear takes absorptance and/or bridges, not '" + w + "'");
        }
        if (what.empty())
            clearAbsorptance = clearBridges = true;
    }
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        throw cli::Error(cli::WriteFailure(db, "cannot write the catalog: " + db->GetLastError()),
                         1);
    const int id = ConstructionId(args, db);
    absorptance.BSCId = id;
    const bool ok = (!args.Has("absorptance") || CQVSolarAbsorptance::Store(absorptance, db)) &&
                    (!args.Has("bridges") || CQVThermalBridge::Store(id, bridges, db)) &&
                    (!clearAbsorptance || CQVSolarAbsorptance::Remove(id, db)) &&
                    (!clearBridges || CQVThermalBridge::Remove(id, db));
    if (!ok || !unit.Commit())
        throw cli::Error(
            cli::WriteFailure(db, "cannot write the envelope data: " + db->GetLastError()), 1);
    Tavrel::CADOReadSnapshot snapshot(db);
    Show(id, db, args.Has("json"));
    return 0;
}
