// envcat project: a project's envelope elements against the office's limits and the
// moisture checks at its location — printed (check) or as the whole 计算书 (sheet).

#include "CQVDBGlobalSetting.h"
#include "CatalogDocument.h"
#include "CliCommon.h"
#include "ProjectDocument.h"
#include "ProjectSheet.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const char* Word(envcat::Verdict v)
{
    switch (v)
    {
    case envcat::Verdict::Passes:
        return "passes";
    case envcat::Verdict::Fails:
        return "fails";
    case envcat::Verdict::Undecided:
        break;
    }
    return "undecided";
}

void PrintText(const envcat::drawing::ProjectReport& r)
{
    if (r.HasLocation)
        std::printf("location   %s (%s), %s-%s %s\n", cli::Printable(r.Location.Name).c_str(),
                    cli::Printable(r.Location.Zone).c_str(),
                    cli::Printable(r.Location.Standard).c_str(),
                    cli::Printable(r.Location.Edition).c_str(),
                    cli::Printable(r.Location.SourceTable).c_str());
    else
        std::printf("location   none (moisture conditions of the settings; no climate zone)\n");
    for (std::size_t i = 0; i < r.Elements.size(); ++i)
    {
        const envcat::drawing::ProjectElementResult& e = r.Elements[i];
        std::printf("%zu %s [%d] %s\n", i + 1, cli::Printable(e.Element.Name).c_str(),
                    e.ConstructionId, cli::Printable(e.ConstructionName).c_str());
        if (!e.Damage.empty())
            std::printf("  construction  %s\n", cli::Printable(e.Damage).c_str());
        std::printf("  limit     %s: %s", Word(e.Limit.Result),
                    cli::Printable(e.Limit.Text).c_str());
        if (e.Lookup.Result == envcat::LimitLookup::Outcome::Found)
            std::printf(" (limit row %d: %s)", e.Lookup.Limit.Id,
                        cli::Printable(envcat::LimitCaption(e.Lookup.Limit)).c_str());
        if (e.UsesKm)
            std::printf(" (Km, thermal bridges: %zu)", e.Sheet.Envelope.Bridges.size());
        if (e.SummerApplies)
            std::printf("\n  summer    %s: %s", Word(e.Summer),
                        cli::Printable(e.SummerText).c_str());
        std::printf("\n  moisture  %s: %s\n",
                    e.MoistureApplies ? Word(e.Moisture) : "not applicable",
                    cli::Printable(e.MoistureText).c_str());
    }
    std::printf("overall    %s: %s\n", Word(r.Overall), cli::Printable(r.OverallText).c_str());
}

void PrintJson(const envcat::drawing::ProjectReport& r)
{
    nlohmann::ordered_json out;
    out["location"] =
        r.HasLocation ? nlohmann::ordered_json(r.Location.Name) : nlohmann::ordered_json(nullptr);
    nlohmann::ordered_json elements = nlohmann::ordered_json::array();
    for (const envcat::drawing::ProjectElementResult& e : r.Elements)
    {
        const bool found = e.Lookup.Result == envcat::LimitLookup::Outcome::Found;
        elements.push_back(
            {{"name", e.Element.Name},
             {"kind", e.Element.Kind},
             {"orientation", e.Element.Orientation},
             {"construction_id", e.ConstructionId},
             {"construction", e.ConstructionName},
             {"damage", e.Damage.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(e.Damage)},
             {"winter_k", cli::NumberOrNull(e.WinterK)},
             {"limit_coefficient", e.UsesKm ? "Km" : "K"},
             {"km", e.UsesKm && e.Km.Valid ? cli::NumberOrNull(e.Km.Km) : nullptr},
             {"limit_row", found ? nlohmann::ordered_json(e.Lookup.Limit.Id) : nullptr},
             {"limit",
              found ? nlohmann::ordered_json(envcat::LimitCaption(e.Lookup.Limit)) : nullptr},
             {"limit_verdict", Word(e.Limit.Result)},
             {"limit_text", e.Limit.Text},
             {"summer_verdict", e.SummerApplies ? Word(e.Summer) : "not applicable"},
             {"summer_text", e.SummerText},
             {"moisture_verdict", e.MoistureApplies ? Word(e.Moisture) : "not applicable"},
             {"moisture_text", e.MoistureText}});
    }
    out["elements"] = elements;
    out["overall"] = Word(r.Overall);
    out["overall_text"] = r.OverallText;
    std::cout << cli::DumpJson(out, 2) << "\n";
}
} // namespace

int RunProject(const std::vector<std::string>& argvIn)
{
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    const cli::Args args(argv, {"db", "output"}, {"json"});
    const std::vector<std::string>& words = args.Positional();
    if (words.size() != 2 || (words[0] != "check" && words[0] != "sheet"))
        throw cli::Error("usage: envcat project check|sheet FILE");
    const bool sheet = words[0] == "sheet";
    if (sheet && !args.Has("output"))
        throw cli::Error("give the 计算书's file with -o FILE.pdf");
    if (sheet && !cli::EndsWithPdf(args.Get("output")))
        throw cli::Error("the 计算书 is a PDF: " + args.Get("output") + " must end in .pdf");
    if (!sheet && args.Has("output"))
        throw cli::Error("-o goes only with sheet");
    envcat::drawing::ProjectReport report;
    try
    {
        const envcat::interchange::ProjectDocument project =
            envcat::interchange::ReadProjectFile(words[1]);
        cli::CatalogSnapshot catalog(args.Get("db"));
        report = envcat::drawing::BuildProjectReport(
            project, CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase(), cli::Today());
    }
    catch (const envcat::interchange::InputError& e)
    {
        throw cli::Error(e.what(), 1);
    }
    catch (const envcat::drawing::ProjectReadError& e)
    {
        throw cli::Error(e.what(), 1);
    }
    if (sheet)
    {
        std::string why;
        if (!envcat::drawing::WriteProjectSheet(report, args.Get("output"), why))
            throw cli::Error(why, 1);
    }
    else if (args.Has("json"))
        PrintJson(report);
    else
        PrintText(report);
    // The document is made either way; an element that cannot be judged is a failure
    // with its reason, never a pass.
    if (report.AnyUndecided)
    {
        std::fprintf(stderr, "envcat project: %s\n", report.OverallText.c_str());
        return 1;
    }
    return 0;
}
