#include "LimitStatus.h"

#include "CQVBoundary.h"
#include "CQVDBGlobalSetting.h"
#include "OfficeTables.h"

#include <cmath>
#include <cstdio>

namespace envcat
{
namespace
{
std::string Number(double v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
} // namespace

bool ReadProjectSettings(ProjectSettings& settings, std::string& error)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    settings = ProjectSettings();
    settings.Location = s->GetSysIni("Project", "Location", "");
    settings.BuildingKind = s->GetSysIni("Project", "BuildingKind", "");
    const struct
    {
        const char* key;
        const char* condition;
        double high;
    } numbers[] = {{"ShapeFactor", EnvelopeLimit::kShapeFactor, 1.0},
                   {"Storeys", EnvelopeLimit::kStoreys, 200.0},
                   {"WindowWallRatio", EnvelopeLimit::kWindowWallRatio, 1.0}};
    for (const auto& n : numbers)
    {
        double v = std::nan("");
        CString why;
        if (!s->GetSysIniNumber("Project", n.key, v, why))
        {
            error = why;
            return false;
        }
        if (std::isnan(v))
            continue;
        if (!(v > 0.0) || v > n.high)
        {
            error = std::string("setting [Project] ") + n.key + " must be a number in (0, " +
                    Number(n.high, 0) + "]";
            return false;
        }
        settings.Conditions[n.condition] = v;
    }
    return true;
}

LimitStatus LimitStatusOf(const CQVWallData& wall, const std::string& typeName,
                          const std::string& categoryName, Tavrel::CADODatabase* db)
{
    LimitStatus out;
    ProjectSettings settings;
    std::string error;
    if (!ReadProjectSettings(settings, error))
    {
        out.Chosen = true;
        out.Line = "限值：无法判定（设置有误）";
        out.Detail = error;
        return out;
    }
    if (settings.Location.empty() || settings.BuildingKind.empty())
        return out;
    out.Chosen = true;
    std::vector<LocationClimate> locations;
    std::vector<EnvelopeLimit> limits;
    if (!ReadOfficeRows(db, LocationTable(), locations, error) ||
        !ReadOfficeRows(db, LimitTable(), limits, error))
    {
        out.Line = "限值：无法读取限值表";
        out.Detail = error;
        return out;
    }
    for (const LocationClimate& l : locations)
        if (l.Name == settings.Location)
        {
            out.Location = l;
            out.HasLocation = true;
        }
    if (!out.HasLocation)
    {
        out.Line = "限值：无法判定（地点表中没有「" + settings.Location + "」）";
        out.Detail = out.Line;
        return out;
    }
    LimitQuery query{out.Location.Zone, typeName, settings.BuildingKind, settings.Conditions};
    LimitLookup lookup = FindLimit(limits, query);
    if (lookup.Result == LimitLookup::Outcome::NoMatch && categoryName != typeName)
    {
        query.ElementKind = categoryName;
        lookup = FindLimit(limits, query);
    }
    ElementBoundary boundary;
    if (!CQVBoundary::ReadForConstruction(wall.BSCId, boundary, db))
    {
        out.Line = "限值：无法读取构造的外侧边界";
        out.Detail = out.Line;
        return out;
    }
    const LimitVerdict verdict = JudgeLimit(lookup, LimitK(wall, boundary));
    out.Result = verdict.Result;
    if (lookup.Result != LimitLookup::Outcome::Found)
    {
        out.Line = "限值：无法判定（" + lookup.Reason + "）";
        out.Detail = lookup.Reason;
        return out;
    }
    const EnvelopeLimit& l = lookup.Limit;
    const bool r = l.LimitKind == EnvelopeLimit::kRMin;
    out.Line = std::string("限值 ") + (r ? "R0 ≥ " : "K ≤ ") + Number(l.Limit, 2) + "，" +
               VerdictText(verdict.Result);
    if (verdict.Result == Verdict::Undecided)
        out.Line = "限值：无法判定（" + verdict.Text + "）";
    out.Detail = verdict.Text + "；" + LimitCaption(l) + "；" + out.Location.Name + " " + l.Zone +
                 " " + l.BuildingKind + "建筑" + (l.Condition.empty() ? "" : " " + BandCaption(l));
    return out;
}
} // namespace envcat
