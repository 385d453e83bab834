#include "EnvelopeLimits.h"

#include <cmath>
#include <cstdio>

namespace envcat
{
namespace
{
std::string Number(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Shape factors and ratios carry two decimals, storeys none.
int Decimals(const std::string& condition)
{
    return condition == EnvelopeLimit::kStoreys ? 0 : 2;
}

bool InBand(const EnvelopeLimit& row, double value)
{
    return (std::isnan(row.ConditionAbove) || value > row.ConditionAbove) &&
           (std::isnan(row.ConditionUpTo) || value <= row.ConditionUpTo);
}

std::string What(const LimitQuery& q)
{
    return q.Zone + "、" + q.ElementKind + "、" + q.BuildingKind + "建筑";
}
} // namespace

LimitLookup FindLimit(const std::vector<EnvelopeLimit>& table, const LimitQuery& query)
{
    LimitLookup out;
    std::string missing;
    for (const EnvelopeLimit& row : table)
    {
        if (row.Zone != query.Zone || row.ElementKind != query.ElementKind ||
            row.BuildingKind != query.BuildingKind)
            continue;
        if (row.Condition.empty())
        {
            out.Matches.push_back(row);
            continue;
        }
        const auto value = query.Conditions.find(row.Condition);
        if (value == query.Conditions.end())
        {
            if (missing.find(ConditionCaption(row.Condition)) == std::string::npos)
                missing += (missing.empty() ? "" : "、") + ConditionCaption(row.Condition);
            continue;
        }
        if (InBand(row, value->second))
            out.Matches.push_back(row);
    }
    // A row that may apply but cannot be told is never passed over for another.
    if (!missing.empty())
    {
        out.Result = LimitLookup::Outcome::MissingCondition;
        out.Reason = "限值取决于" + missing + "，工程未给出";
        return out;
    }
    if (out.Matches.empty())
    {
        out.Result = LimitLookup::Outcome::NoMatch;
        out.Reason = "限值表中没有适用于" + What(query) + "的限值";
        return out;
    }
    if (out.Matches.size() > 1)
    {
        out.Result = LimitLookup::Outcome::Ambiguous;
        out.Reason = "限值表中有 " + std::to_string(out.Matches.size()) + " 条限值同时适用于" +
                     What(query) + "（";
        for (std::size_t i = 0; i < out.Matches.size(); ++i)
            out.Reason += (i ? "；" : "") + std::string("编号 ") +
                          std::to_string(out.Matches[i].Id) + " " + out.Matches[i].Standard + "-" +
                          out.Matches[i].Edition + " " + out.Matches[i].Clause;
        out.Reason += "），不予判定";
        return out;
    }
    out.Result = LimitLookup::Outcome::Found;
    out.Limit = out.Matches.front();
    return out;
}

const char* VerdictText(Verdict verdict)
{
    switch (verdict)
    {
    case Verdict::Passes:
        return "满足";
    case Verdict::Fails:
        return "不满足";
    case Verdict::Undecided:
        break;
    }
    return "无法判定";
}

LimitVerdict JudgeLimit(const LimitLookup& lookup, double winterK, const std::string& symbol)
{
    LimitVerdict out;
    if (lookup.Result != LimitLookup::Outcome::Found)
    {
        out.Text = lookup.Reason + "，无法判定";
        return out;
    }
    if (!std::isfinite(winterK) || !(winterK > 0.0))
    {
        out.Text = "传热系数无法计算，无法判定";
        return out;
    }
    const EnvelopeLimit& l = lookup.Limit;
    if (l.LimitKind == EnvelopeLimit::kRMin)
    {
        const double r0 = 1.0 / winterK;
        const bool passes = r0 >= l.Limit;
        out.Result = passes ? Verdict::Passes : Verdict::Fails;
        out.Text = (symbol == "K" ? std::string("R0 = ") : "R0 = 1/" + symbol + " = ") +
                   Number(r0, 3) + (passes ? " ≥ " : " < ") + Number(l.Limit, 2) + " m²·K/W，" +
                   VerdictText(out.Result);
        return out;
    }
    const bool passes = winterK <= l.Limit;
    out.Result = passes ? Verdict::Passes : Verdict::Fails;
    out.Text = symbol + " = " + Number(winterK, 3) + (passes ? " ≤ " : " > ") + Number(l.Limit, 2) +
               " W/(m²·K)，" + VerdictText(out.Result);
    return out;
}

double LimitK(const CQVWallData& wall, const ElementBoundary& boundary)
{
    return boundary.Side == ElementBoundary::Kind::Interior ? wall.NCrXs : wall.DjCrXs;
}

std::string ConditionCaption(const std::string& condition)
{
    if (condition == EnvelopeLimit::kShapeFactor)
        return "体形系数";
    if (condition == EnvelopeLimit::kStoreys)
        return "层数";
    if (condition == EnvelopeLimit::kWindowWallRatio)
        return "窗墙面积比";
    return condition;
}

std::string BandCaption(const EnvelopeLimit& l)
{
    if (l.Condition.empty())
        return "";
    const int d = Decimals(l.Condition);
    std::string text;
    if (!std::isnan(l.ConditionAbove))
        text = Number(l.ConditionAbove, d) + " < ";
    text += ConditionCaption(l.Condition);
    if (!std::isnan(l.ConditionUpTo))
        text += " ≤ " + Number(l.ConditionUpTo, d);
    return text;
}

std::string LimitCaption(const EnvelopeLimit& l)
{
    const bool r = l.LimitKind == EnvelopeLimit::kRMin;
    return std::string(r ? "R0 ≥ " : "K ≤ ") + Number(l.Limit, 2) + (r ? " m²·K/W" : " W/(m²·K)") +
           "，" + l.Standard + "-" + l.Edition + " " + l.Clause;
}

MoistureConditions ConditionsAtLocation(const MoistureConditions& settings,
                                        const LocationClimate& location,
                                        std::vector<std::string>& missing)
{
    MoistureConditions out = settings;
    missing.clear();
    const auto take = [&missing](double v, double& into, const char* what)
    {
        if (std::isnan(v))
            missing.push_back(what);
        else
            into = v;
    };
    take(location.WinterDesignC, out.OutsideDesignC, "冬季室外计算温度");
    take(location.HeatingMeanC, out.OutsideMeanC, "采暖期室外平均温度");
    take(location.HeatingRH, out.OutsideMeanRH, "采暖期室外平均相对湿度");
    take(location.HeatingDays, out.HeatingDays, "采暖期天数");
    return out;
}

void RefuseChecksWithoutFigures(MoistureChecks& checks, const LocationClimate& location)
{
    if (!checks.Applies)
        return;
    const std::string at = "地点「" + location.Name + "」的气候数据缺少";
    // An unheated space or the ground outside takes its own temperature, not the air's.
    const bool outdoor = checks.Boundary.Side == ElementBoundary::Kind::Exterior;
    if (outdoor && std::isnan(location.WinterDesignC))
    {
        checks.Surface = SurfaceCheck();
        checks.Surface.Reason = at + "冬季室外计算温度";
    }
    std::string heating;
    if (outdoor && std::isnan(location.HeatingMeanC))
        heating += "采暖期室外平均温度";
    if (std::isnan(location.HeatingRH))
        heating += std::string(heating.empty() ? "" : "、") + "采暖期室外平均相对湿度";
    if (std::isnan(location.HeatingDays))
        heating += std::string(heating.empty() ? "" : "、") + "采暖期天数";
    if (!heating.empty())
    {
        checks.Condensation = CondensationCheck();
        checks.Condensation.Reason = at + heating;
    }
}
} // namespace envcat
