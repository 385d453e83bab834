// envcat list: the construction tree (category → type → construction, evaluated with
// the default surface coefficients) and the material tree.

#include "CQVBSDataAdmin.h"
#include "CQVCrXs.h"
#include "CQVRecordSource.h"
#include "CliCommon.h"
#include "ConstructionEvaluation.h"
#include "DisplayText.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>

namespace
{
// The list is built as plain JSON objects.
constexpr auto Number = &cli::NumberOrNull<nlohmann::json>;

// The record's source as the list gives it: null when it has none.
nlohmann::json SourceJson(const std::map<int, CQVRecordSource>& sources, int id)
{
    const auto it = sources.find(id);
    if (it == sources.end())
        return nullptr;
    return {{"document", std::string(it->second.Document)},
            {"edition", std::string(it->second.Edition)},
            {"note", std::string(it->second.Note)}};
}

// "  来源: …" after a listed record that has a source; nothing for one without.
std::string SourceText(const nlohmann::json& item)
{
    const nlohmann::json& s = item["source"];
    if (s.is_null())
        return {};
    const CQVRecordSource source("", 0, s["document"].get<std::string>(),
                                 s["edition"].get<std::string>(), s["note"].get<std::string>());
    return "  来源: " + cli::Printable(source.GetText());
}

std::map<int, CQVRecordSource> ReadSources(cli::CatalogSnapshot& catalog, const char* kind)
{
    std::map<int, CQVRecordSource> sources;
    if (!CQVRecordSource::ReadAll(kind, sources))
        catalog.Fail(std::string("cannot read the sources of the ") + kind + "s");
    return sources;
}
} // namespace

int RunList(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {"json", "constructions", "materials"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    const bool both = !args.Has("constructions") && !args.Has("materials");
    // One snapshot for everything listed: the old or the new catalog, never a mix.
    cli::CatalogSnapshot catalog(args.Get("db"));
    CQVBSDataAdmin admin;
    CQVCrXs crXs;
    crXs.Init();
    const int kd = Nerova::GetCrXsJd(), sd = Nerova::GetCrSjJd(), yd = Nerova::GetCrYcJd();
    nlohmann::json out = nlohmann::json::object();

    if (both || args.Has("constructions"))
    {
        nlohmann::json cats = nlohmann::json::array();
        const auto sources = ReadSources(catalog, CQVRecordSource::kConstruction);
        CQVBSDataAdmin::tagBSNode* root = admin.GetBSNodes(1);
        if (!admin.IsBSNodesRead())
            catalog.Fail("cannot read the construction tree");
        for (CQVBSDataAdmin::tagBSNode* c : root->Children)
        {
            nlohmann::json types = nlohmann::json::array();
            for (CQVBSDataAdmin::tagBSNode* t : c->Children)
            {
                CQVBSType type;
                type.ID = t->Id;
                CQVArray<CQVWallData> walls;
                if (!admin.GetBSCodeCWallDataAryChecked(type, walls, true, crXs))
                    catalog.Fail("cannot read the constructions of type " + t->Name);
                nlohmann::json list = nlohmann::json::array();
                for (const CQVWallData& w : walls)
                {
                    const envcat::EvaluationResults r = envcat::ReadResults(w);
                    list.push_back({{"id", w.BSCId},
                                    {"name", std::string(w.Name)},
                                    {"layers", w.GetTimbering().GetSize()},
                                    {"summer_u", Number(r.SummerU)},
                                    {"winter_u", Number(r.WinterU)},
                                    {"inner_u", Number(r.InnerU)},
                                    {"attenuation", Number(r.Attenuation)},
                                    {"delay_h", Number(r.DelayH)},
                                    {"source", SourceJson(sources, w.BSCId)}});
                }
                types.push_back(
                    {{"id", t->Id}, {"name", std::string(t->Name)}, {"constructions", list}});
            }
            cats.push_back({{"id", c->Id}, {"name", std::string(c->Name)}, {"types", types}});
        }
        out["categories"] = cats;
    }
    if (both || args.Has("materials"))
    {
        nlohmann::json types = nlohmann::json::array();
        const auto sources = ReadSources(catalog, CQVRecordSource::kMaterial);
        CQVBSDataAdmin::tagTimbNode* root = admin.GetTimbNodes(1);
        if (!admin.IsTimbNodesRead())
            catalog.Fail("cannot read the material tree");
        for (CQVBSDataAdmin::tagTimbNode* t : root->Children)
        {
            nlohmann::json list = nlohmann::json::array();
            for (CQVBSDataAdmin::tagTimbNode* m : t->Children)
            {
                CQVTimbering material;
                const bool found = material.ReadData(m->Id, nullptr) != 0;
                catalog.ThrowIfReadFailed("cannot read material " + m->Name);
                if (!found)
                    throw cli::Error("no material has id " + std::to_string(m->Id), 1);
                list.push_back({{"id", m->Id},
                                {"name", std::string(m->Name)},
                                {"density", material.GetGMD()},
                                {"conductivity", material.GetDrXs()},
                                {"specific_heat", material.GetBRr()},
                                {"source", SourceJson(sources, m->Id)}});
            }
            types.push_back({{"id", t->Id}, {"name", std::string(t->Name)}, {"materials", list}});
        }
        out["material_types"] = types;
    }

    if (args.Has("json"))
    {
        std::cout << cli::DumpJson(out, 2) << "\n";
        return 0;
    }
    auto fixed = [](const nlohmann::json& v, int d)
    { return v.is_null() ? std::string("-") : cli::Fixed(v.get<double>(), d); };
    auto name = [](const nlohmann::json& item)
    { return cli::Printable(item["name"].get<std::string>()); };
    if (out.contains("categories"))
    {
        std::printf("围护结构 (K 夏/冬/内 W/(m²·K), 衰减, 延迟 h; 外表面 %.1f/%.1f, 内表面 %.1f)\n",
                    crXs.GetWHrXs(), crXs.GetDjWHrXs(), crXs.GetNHrXs());
        for (const auto& c : out["categories"])
        {
            std::printf("%s\n", name(c).c_str());
            for (const auto& t : c["types"])
            {
                std::printf("  %s\n", name(t).c_str());
                for (const auto& w : t["constructions"])
                    std::printf("    [%d] %s  K %s/%s/%s  衰减 %s  延迟 %s%s\n", w["id"].get<int>(),
                                name(w).c_str(), fixed(w["summer_u"], kd).c_str(),
                                fixed(w["winter_u"], kd).c_str(), fixed(w["inner_u"], kd).c_str(),
                                fixed(w["attenuation"], sd).c_str(),
                                fixed(w["delay_h"], yd).c_str(), SourceText(w).c_str());
            }
        }
    }
    if (out.contains("material_types"))
    {
        std::printf("材质 (密度 kg/m³, 导热系数 W/(m·K), 比热 kJ/(kg·K))\n");
        for (const auto& t : out["material_types"])
        {
            std::printf("%s\n", name(t).c_str());
            for (const auto& m : t["materials"])
                std::printf("  [%d] %s  %g  %g  %g%s\n", m["id"].get<int>(), name(m).c_str(),
                            m["density"].get<double>(), m["conductivity"].get<double>(),
                            m["specific_heat"].get<double>(), SourceText(m).c_str());
        }
    }
    return 0;
}
