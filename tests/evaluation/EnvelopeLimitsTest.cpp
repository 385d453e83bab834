// The limit lookup (zone × element kind × building kind × condition band), its refusals
// (no row, two rows, a condition the project does not give) and the verdicts on K.

#include "EnvelopeLimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using envcat::LimitLookup;
using envcat::Verdict;
using Outcome = LimitLookup::Outcome;

EnvelopeLimit Row(int id, const std::string& zone, const std::string& element,
                  const std::string& building, const std::string& condition, double above,
                  double upTo, const char* kind, double limit)
{
    EnvelopeLimit l;
    l.Id = id;
    l.Standard = "表内标准";
    l.Edition = "1";
    l.Clause = "表" + std::to_string(id);
    l.Zone = zone;
    l.ElementKind = element;
    l.BuildingKind = building;
    l.Condition = condition;
    l.ConditionAbove = above;
    l.ConditionUpTo = upTo;
    l.LimitKind = kind;
    l.Limit = limit;
    return l;
}

const double kOpen = std::nan("");
const std::string kShape = EnvelopeLimit::kShapeFactor;
const std::string kStoreys = EnvelopeLimit::kStoreys;

// A small table: walls of public buildings in 寒冷B by shape-factor band, roofs without a
// condition, residential walls by storeys, and two rows that overlap on purpose (doors).
const std::vector<EnvelopeLimit> kTable = {
    Row(1, "寒冷B", "外墙", "公共", kShape, kOpen, 0.30, EnvelopeLimit::kKMax, 0.50),
    Row(2, "寒冷B", "外墙", "公共", kShape, 0.30, 0.50, EnvelopeLimit::kKMax, 0.45),
    Row(3, "寒冷B", "屋面", "公共", "", kOpen, kOpen, EnvelopeLimit::kKMax, 0.40),
    Row(4, "严寒A", "屋面", "公共", "", kOpen, kOpen, EnvelopeLimit::kKMax, 0.25),
    Row(5, "寒冷B", "外墙", "居住", kStoreys, kOpen, 3, EnvelopeLimit::kKMax, 0.35),
    Row(6, "寒冷B", "外墙", "居住", kStoreys, 3, kOpen, EnvelopeLimit::kKMax, 0.45),
    Row(7, "寒冷B", "外门", "公共", "", kOpen, kOpen, EnvelopeLimit::kKMax, 2.5),
    Row(8, "寒冷B", "外门", "公共", "", kOpen, kOpen, EnvelopeLimit::kKMax, 2.0),
    Row(9, "寒冷B", "架空楼板", "公共", "", kOpen, kOpen, EnvelopeLimit::kRMin, 1.5),
};

struct LookupCase
{
    const char* what;
    const char* zone;
    const char* element;
    const char* building;
    std::map<std::string, double> conditions;
    Outcome outcome;
    int id; // the row found, 0 for none
};

TEST(EnvelopeLimits, LookupTable)
{
    const LookupCase cases[] = {
        {"lowest band, at its upper end",
         "寒冷B",
         "外墙",
         "公共",
         {{kShape, 0.30}},
         Outcome::Found,
         1},
        {"lowest band, open below", "寒冷B", "外墙", "公共", {{kShape, 0.05}}, Outcome::Found, 1},
        {"just above a band's end", "寒冷B", "外墙", "公共", {{kShape, 0.3001}}, Outcome::Found, 2},
        {"above every band", "寒冷B", "外墙", "公共", {{kShape, 0.6}}, Outcome::NoMatch, 0},
        {"band not given", "寒冷B", "外墙", "公共", {}, Outcome::MissingCondition, 0},
        {"other condition given",
         "寒冷B",
         "外墙",
         "公共",
         {{kStoreys, 6}},
         Outcome::MissingCondition,
         0},
        {"no condition, zone decides", "严寒A", "屋面", "公共", {{kShape, 0.3}}, Outcome::Found, 4},
        {"no condition", "寒冷B", "屋面", "公共", {}, Outcome::Found, 3},
        {"storeys open above", "寒冷B", "外墙", "居住", {{kStoreys, 4}}, Outcome::Found, 6},
        {"storeys at the end", "寒冷B", "外墙", "居住", {{kStoreys, 3}}, Outcome::Found, 5},
        {"building kind differs", "寒冷B", "屋面", "居住", {}, Outcome::NoMatch, 0},
        {"zone without rows", "夏热冬暖A", "屋面", "公共", {}, Outcome::NoMatch, 0},
        {"element kind as written", "寒冷B", "外墙 ", "公共", {{kShape, 0.2}}, Outcome::NoMatch, 0},
        {"two rows apply", "寒冷B", "外门", "公共", {}, Outcome::Ambiguous, 0},
    };
    for (const LookupCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        envcat::LimitQuery q{c.zone, c.element, c.building, c.conditions};
        const LimitLookup l = envcat::FindLimit(kTable, q);
        EXPECT_EQ(l.Result, c.outcome);
        if (c.outcome == Outcome::Found)
        {
            EXPECT_EQ(l.Limit.Id, c.id);
            EXPECT_TRUE(l.Reason.empty());
        }
        else
            EXPECT_FALSE(l.Reason.empty()) << "a refusal says why";
        if (c.outcome == Outcome::Ambiguous)
        {
            ASSERT_EQ(l.Matches.size(), 2u);
            EXPECT_NE(l.Reason.find("编号 7"), std::string::npos) << l.Reason;
            EXPECT_NE(l.Reason.find("编号 8"), std::string::npos) << l.Reason;
        }
    }
}

TEST(EnvelopeLimits, VerdictTable)
{
    const envcat::LimitQuery wall{"寒冷B", "外墙", "公共", {{kShape, 0.2}}};
    const envcat::LimitQuery floor{"寒冷B", "架空楼板", "公共", {}};
    const envcat::LimitQuery door{"寒冷B", "外门", "公共", {}};
    struct Case
    {
        const char* what;
        const envcat::LimitQuery& query;
        double k;
        Verdict verdict;
        const char* text;
    } cases[] = {
        {"below K max", wall, 0.45, Verdict::Passes, "K = 0.450 ≤ 0.50 W/(m²·K)，满足"},
        {"at K max", wall, 0.50, Verdict::Passes, "K = 0.500 ≤ 0.50"},
        {"above K max", wall, 0.5004, Verdict::Fails, "K = 0.500 > 0.50 W/(m²·K)，不满足"},
        {"R0 above R min", floor, 0.6, Verdict::Passes, "R0 = 1.667 ≥ 1.50 m²·K/W，满足"},
        {"R0 below R min", floor, 0.7, Verdict::Fails, "R0 = 1.429 < 1.50 m²·K/W，不满足"},
        {"undefined K", wall, std::nan(""), Verdict::Undecided, "传热系数无法计算"},
        {"ambiguous limit", door, 1.0, Verdict::Undecided, "不予判定"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const envcat::LimitVerdict v = envcat::JudgeLimit(envcat::FindLimit(kTable, c.query), c.k);
        EXPECT_EQ(v.Result, c.verdict);
        EXPECT_NE(v.Text.find(c.text), std::string::npos) << v.Text;
    }
}

TEST(EnvelopeLimits, CaptionsNameBandAndProvenance)
{
    EXPECT_EQ(envcat::BandCaption(kTable[1]), "0.30 < 体形系数 ≤ 0.50");
    EXPECT_EQ(envcat::BandCaption(kTable[0]), "体形系数 ≤ 0.30");
    EXPECT_EQ(envcat::BandCaption(kTable[5]), "3 < 层数");
    EXPECT_EQ(envcat::BandCaption(kTable[2]), "");
    EXPECT_EQ(envcat::LimitCaption(kTable[8]), "R0 ≥ 1.50 m²·K/W，表内标准-1 表9");
}

TEST(EnvelopeLimits, LocationReplacesTheWinterFiguresItGives)
{
    envcat::MoistureConditions settings;
    LocationClimate l;
    l.Name = "某地";
    l.WinterDesignC = -12.5;
    l.HeatingMeanC = -2.0;
    std::vector<std::string> missing;
    const envcat::MoistureConditions m = envcat::ConditionsAtLocation(settings, l, missing);
    EXPECT_EQ(m.OutsideDesignC, -12.5);
    EXPECT_EQ(m.OutsideMeanC, -2.0);
    EXPECT_EQ(m.InsideC, settings.InsideC) << "the room stays the settings'";
    EXPECT_EQ(missing, (std::vector<std::string>{"采暖期室外平均相对湿度", "采暖期天数"}));

    // The checks made with the settings' humidity and days stand in for nothing: the
    // internal check is refused, the surface check (which has its figure) stays.
    envcat::MoistureChecks checks;
    checks.Surface.Possible = true;
    checks.Condensation.Possible = true;
    envcat::RefuseChecksWithoutFigures(checks, l);
    EXPECT_TRUE(checks.Surface.Possible);
    EXPECT_FALSE(checks.Condensation.Possible);
    EXPECT_NE(checks.Condensation.Reason.find("采暖期天数"), std::string::npos);

    LocationClimate bare;
    bare.Name = "无数据";
    checks.Surface.Possible = true;
    envcat::RefuseChecksWithoutFigures(checks, bare);
    EXPECT_FALSE(checks.Surface.Possible);
    EXPECT_NE(checks.Surface.Reason.find("冬季室外计算温度"), std::string::npos);
}
} // namespace
