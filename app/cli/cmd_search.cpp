// envcat search: the constructions whose summer heat-transfer coefficient lies between
// two bounds, over the whole catalog or one kind, as the search dialog finds them.

#include "CliCommon.h"
#include "ConstructionSearch.h"
#include "NumberText.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
// The six kinds the search dialog offers, at their category positions.
const char* const kKinds[] = {"外墙", "内墙", "屋面", "楼板", "门", "窗"};
} // namespace

int RunSearch(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "min", "max", "kind", "outer-summer", "inner"},
                         {"all", "json"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (!args.Has("min") || !args.Has("max"))
        throw cli::Error("--min and --max are required");
    if (args.Has("kind") && args.Has("all"))
        throw cli::Error("give --kind or --all, not both");
    int kind = -1;
    if (args.Has("kind"))
    {
        for (int i = 0; i < 6 && kind < 0; ++i)
            if (args.Get("kind") == kKinds[i])
                kind = i;
        if (kind < 0)
            throw cli::Error("unknown kind '" + args.Get("kind") +
                             "' (外墙, 内墙, 屋面, 楼板, 门 or 窗)");
    }
    const double minValue = args.GetDouble("min", 0), maxValue = args.GetDouble("max", 0);
    // The coefficients are checked before the database is opened: bad input is a
    // usage error whatever the catalog.
    envcat::ConstructionSearch search;
    search.m_queryCrXs.SetWHrXs(args.GetPositive("outer-summer", search.m_queryCrXs.GetWHrXs()));
    search.m_queryCrXs.SetNHrXs(args.GetPositive("inner", search.m_queryCrXs.GetNHrXs()));
    // The tree and the scan in one snapshot: the old or the new catalog, never a mix.
    cli::CatalogSnapshot catalog(args.Get("db"));
    search.m_boundsSource = [&](double& lo, double& hi)
    {
        lo = minValue;
        hi = maxValue;
    };
    // Each row goes out as soon as its hit is recorded (the search records a hit just
    // after it hands its row over, so a row is printed when the next one comes or the
    // search ends). A read that fails on the way ends the command with exit 1.
    const bool json = args.Has("json");
    cli::JsonStream out;
    bool any = false;
    std::optional<envcat::ConstructionSearch::Row> pending;
    const auto print = [&](const envcat::ConstructionSearch::Row& r)
    {
        // The full values, as list and evaluate give them; the rows are rounded.
        const envcat::SearchHit& hit =
            search.GetHits().at(static_cast<size_t>(Nerova::LeadingInteger(r[7])));
        if (json)
        {
            if (!any)
                out.BeginArray();
            any = true;
            nlohmann::ordered_json o;
            o["category"] = std::string(r[1]);
            o["type"] = std::string(r[2]);
            o["name"] = std::string(r[3]);
            o["summer_u"] = cli::NumberOrNull(hit.SummerU);
            o["attenuation"] = cli::NumberOrNull(hit.Attenuation);
            o["delay_h"] = cli::NumberOrNull(hit.DelayH);
            o["id"] = hit.CodeId;
            out.Value(o);
            return;
        }
        if (!any)
            cli::Output::Printf(
                "序号\t大类\t类型\t名称\t传热系数(W/㎡·K)\t传热衰减\t传热延迟(h)\tID\n");
        any = true;
        cli::Output::Printf("%s\t%s\t%s\t%s\t%s\t%s\t%s\t%d\n", r[0].c_str(),
                            cli::Printable(r[1]).c_str(), cli::Printable(r[2]).c_str(),
                            cli::Printable(r[3]).c_str(), r[4].c_str(), r[5].c_str(), r[6].c_str(),
                            hit.CodeId);
    };
    search.m_clearRows = [&] { pending.reset(); };
    search.m_addRow = [&](const envcat::ConstructionSearch::Row& r)
    {
        if (pending)
            print(*pending);
        pending = r;
    };

    CQVBSDataAdmin::tagBSNode* root = search.m_bsDataAdmin.GetBSNodes(1);
    if (!search.m_bsDataAdmin.IsBSNodesRead())
        catalog.Fail("cannot read the construction tree");
    if (kind >= 0)
        search.Calculate(root, kind);
    else
        search.InitCalculate(root);
    if (!search.IsComplete())
        catalog.Fail("cannot read the catalog; the search is incomplete");
    if (pending)
        print(*pending);
    if (json)
    {
        if (!any)
            out.BeginArray();
        out.End();
    }
    else if (!any)
    {
        cli::Output::Printf("没有找到满足要求的传热系数！\n");
    }
    return 0;
}
