// envcat list: the construction tree (category → type → construction, evaluated with
// the default surface coefficients) and the material tree.

#include "CQVBSDataAdmin.h"
#include "CQVCrXs.h"
#include "CQVRecordSource.h"
#include "CQVTimbering.h"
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
// One type's constructions as the list gives them.
nlohmann::json TypeJson(const CQVBSDataAdmin::tagBSNode& type, const CQVArray<CQVWallData>& walls,
                        const std::map<int, CQVRecordSource>& sources)
{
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
    return {{"id", type.Id}, {"name", std::string(type.Name)}, {"constructions", std::move(list)}};
}

std::string Name(const nlohmann::json& item)
{
    return cli::Printable(item["name"].get<std::string>());
}
} // namespace

int RunList(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {"json", "constructions", "materials"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    const bool both = !args.Has("constructions") && !args.Has("materials");
    const bool json = args.Has("json");
    // One snapshot for everything listed: the old or the new catalog, never a mix.
    cli::CatalogSnapshot catalog(args.Get("db"));
    CQVBSDataAdmin admin;
    CQVCrXs crXs;
    crXs.Init();
    const int kd = Nerova::GetCrXsJd(), sd = Nerova::GetCrSjJd(), yd = Nerova::GetCrYcJd();
    auto fixed = [](const nlohmann::json& v, int d)
    { return v.is_null() ? std::string("-") : cli::Fixed(v.get<double>(), d); };
    // Each type goes out as soon as its category is read and evaluated: the list is
    // never held whole. A read that fails on the way ends the command with exit 1.
    cli::JsonStream out;
    if (json)
        out.BeginObject();

    if (both || args.Has("constructions"))
    {
        const auto sources = ReadSources(catalog, CQVRecordSource::kConstruction);
        CQVBSDataAdmin::tagBSNode* root = admin.GetBSNodes(1);
        if (!admin.IsBSNodesRead())
            catalog.Fail("cannot read the construction tree");
        if (json)
        {
            out.Key("categories");
            out.BeginArray();
        }
        else
        {
            cli::Output::Printf(
                "围护结构 (K 夏/冬/内 W/(m²·K), 衰减, 延迟 h; 外表面 %.1f/%.1f, 内表面 %.1f)\n",
                crXs.GetWHrXs(), crXs.GetDjWHrXs(), crXs.GetNHrXs());
        }
        for (CQVBSDataAdmin::tagBSNode* c : root->Children)
        {
            if (json)
            {
                out.BeginObject();
                out.Key("id");
                out.Value(nlohmann::json(c->Id));
                out.Key("name");
                out.Value(nlohmann::json(std::string(c->Name)));
                out.Key("types");
                out.BeginArray();
            }
            else
            {
                cli::Output::Printf("%s\n", cli::Printable(c->Name).c_str());
            }
            const auto print =
                [&](const CQVBSDataAdmin::tagBSNode& t, const CQVArray<CQVWallData>& walls)
            {
                const nlohmann::json type = TypeJson(t, walls, sources);
                if (json)
                    return out.Value(type);
                cli::Output::Printf("  %s\n", Name(type).c_str());
                for (const auto& w : type["constructions"])
                    cli::Output::Printf(
                        "    [%d] %s  K %s/%s/%s  衰减 %s  延迟 %s%s\n", w["id"].get<int>(),
                        Name(w).c_str(), fixed(w["summer_u"], kd).c_str(),
                        fixed(w["winter_u"], kd).c_str(), fixed(w["inner_u"], kd).c_str(),
                        fixed(w["attenuation"], sd).c_str(), fixed(w["delay_h"], yd).c_str(),
                        SourceText(w).c_str());
            };
            // The category's walls in one read (its constructions, compositions and
            // materials), not a read per type, printed type by type as they are made.
            if (!admin.ForEachTreeTypeWalls(*c, true, crXs, print))
                catalog.Fail("cannot read the constructions of category " + c->Name);
            if (json)
            {
                out.End();
                out.End();
            }
        }
        if (json)
            out.End();
    }
    if (both || args.Has("materials"))
    {
        const auto sources = ReadSources(catalog, CQVRecordSource::kMaterial);
        CQVBSDataAdmin::tagTimbNode* root = admin.GetTimbNodes(1);
        if (!admin.IsTimbNodesRead())
            catalog.Fail("cannot read the material tree");
        // Every listed material in one read (a statement per few hundred ids).
        std::vector<int> ids;
        for (CQVBSDataAdmin::tagTimbNode* t : root->Children)
            for (CQVBSDataAdmin::tagTimbNode* m : t->Children)
                ids.push_back(m->Id);
        std::map<int, CQVMateralData> materials;
        if (!CQVTimbering::ReadByIds(ids, materials))
            catalog.Fail("cannot read the materials");
        if (json)
        {
            out.Key("material_types");
            out.BeginArray();
        }
        else
        {
            cli::Output::Printf("材质 (密度 kg/m³, 导热系数 W/(m·K), 比热 kJ/(kg·K))\n");
        }
        for (CQVBSDataAdmin::tagTimbNode* t : root->Children)
        {
            nlohmann::json list = nlohmann::json::array();
            for (CQVBSDataAdmin::tagTimbNode* m : t->Children)
            {
                const auto found = materials.find(m->Id);
                if (found == materials.end())
                    throw cli::Error("no material has id " + std::to_string(m->Id), 1);
                const CQVMateralData& material = found->second;
                list.push_back({{"id", m->Id},
                                {"name", std::string(m->Name)},
                                {"density", material.GetGMD()},
                                {"conductivity", material.GetDrXs()},
                                {"specific_heat", material.GetBRr()},
                                {"source", SourceJson(sources, m->Id)}});
            }
            const nlohmann::json type = {
                {"id", t->Id}, {"name", std::string(t->Name)}, {"materials", std::move(list)}};
            if (json)
            {
                out.Value(type);
                continue;
            }
            cli::Output::Printf("%s\n", Name(type).c_str());
            for (const auto& m : type["materials"])
                cli::Output::Printf("  [%d] %s  %g  %g  %g%s\n", m["id"].get<int>(),
                                    Name(m).c_str(), m["density"].get<double>(),
                                    m["conductivity"].get<double>(),
                                    m["specific_heat"].get<double>(), SourceText(m).c_str());
        }
        if (json)
            out.End();
    }
    if (json)
        out.End();
    return 0;
}
