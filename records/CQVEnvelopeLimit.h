#pragma once
// One row of the office's table of envelope limits (EnvcatLimit): the largest heat-
// transfer coefficient K (or the smallest thermal resistance R) an energy code allows an
// element of a kind, in a climate zone, for a kind of building, where the code has a
// condition (a band of the shape factor, the storeys or the window-wall ratio) within
// that band; with the standard, edition and clause it comes from.

#include <limits>
#include <string>

struct EnvelopeLimit
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    int Id = 0;
    std::string Standard, Edition, Clause; // e.g. "GB 50189", "2015", "表3.3.1-3"
    std::string Zone;                      // a climate zone as LocationClimate::Zone
    std::string ElementKind;  // 外墙, 屋面, 架空楼板, 外门, … (compared as written)
    std::string BuildingKind; // 居住, 公共, … (compared as written)
    // The condition the row holds under, "" for none, else one of kShapeFactor, kStoreys,
    // kWindowWallRatio; the band is ConditionAbove < value ≤ ConditionUpTo, an open end
    // NaN (so "≤ 0.30" is (NaN, 0.30] and "> 0.30" is (0.30, NaN)).
    std::string Condition;
    double ConditionAbove = kNone, ConditionUpTo = kNone;
    std::string LimitKind; // kKMax (W/(m²·K)) or kRMin (m²·K/W)
    double Limit = kNone;
    std::string Note;

    static constexpr const char* kShapeFactor = "shape_factor";          // 体形系数
    static constexpr const char* kStoreys = "storeys";                   // 层数
    static constexpr const char* kWindowWallRatio = "window_wall_ratio"; // 窗墙面积比
    static constexpr const char* kKMax = "k_max";
    static constexpr const char* kRMin = "r_min";
};
