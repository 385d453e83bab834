#pragma once
// The limit an energy code sets for an envelope element, looked up in the office's table
// of limits, and the verdict on an element's K against it; the winter conditions of the
// moisture checks at a chosen location. No window and no database code: the callers
// read the tables.

#include "CQVEnvelopeLimit.h"
#include "CQVLocation.h"
#include "MoistureCheck.h"

#include <map>
#include <string>
#include <vector>

namespace envcat
{
// What the limit of an element depends on.
struct LimitQuery
{
    std::string Zone, ElementKind, BuildingKind;
    // The building's (or the element's) condition values by EnvelopeLimit's condition
    // words; a condition not given is absent.
    std::map<std::string, double> Conditions;
};

struct LimitLookup
{
    enum class Outcome
    {
        Found,            // exactly one row applies: Limit
        NoMatch,          // no row for the zone, element kind and building kind (and band)
        Ambiguous,        // two or more rows apply: Matches, refused
        MissingCondition, // a row depends on a condition the query does not give
    };
    Outcome Result = Outcome::NoMatch;
    EnvelopeLimit Limit;
    std::vector<EnvelopeLimit> Matches; // every row that applies
    std::string Reason;                 // in Chinese, for the page, when not Found
};

// A row applies when its zone, element kind and building kind equal the query's (as
// written) and it has no condition or the query's value of its condition lies in its
// band (above < value ≤ up to).
LimitLookup FindLimit(const std::vector<EnvelopeLimit>& table, const LimitQuery& query);

enum class Verdict
{
    Passes,
    Fails,
    Undecided, // no limit, an ambiguous one, or no K
};

// "满足", "不满足", "无法判定".
const char* VerdictText(Verdict verdict);

struct LimitVerdict
{
    Verdict Result = Verdict::Undecided;
    std::string Text; // e.g. "K = 0.452 ≤ 0.60，满足" or why it cannot be judged
};

// The element's K (W/(m²·K); NaN when undefined; LimitK) against the limit found: K ≤
// K max, or the transfer resistance 1/K ≥ R min. symbol names the coefficient in the
// text: "K", or "Km" for the average coefficient of an element with thermal bridges.
LimitVerdict JudgeLimit(const LimitLookup& lookup, double winterK, const std::string& symbol = "K");

// The K a limit is compared with: the winter K (outer coefficient αe,w) of an element
// facing the outdoor air or an unheated space, the inner K (αi on both sides) of one
// between heated rooms.
double LimitK(const CQVWallData& wall, const ElementBoundary& boundary);

// "体形系数", "层数", "窗墙面积比" for the condition words.
std::string ConditionCaption(const std::string& condition);
// The band of a row, "体形系数 ≤ 0.30", "0.30 < 体形系数 ≤ 0.50"; "" without a condition.
std::string BandCaption(const EnvelopeLimit& limit);
// The limit with its provenance: "K ≤ 0.60 W/(m²·K)，GB 50189-2015 表3.3.1-3".
std::string LimitCaption(const EnvelopeLimit& limit);

// The winter conditions of the moisture checks at a location: the design outdoor
// temperature, the heating period's mean temperature, humidity and days replace those
// of the settings. A figure the location does not give is named in missing (and the
// settings' figure stays, for the caller to refuse the check that needs it).
MoistureConditions ConditionsAtLocation(const MoistureConditions& settings,
                                        const LocationClimate& location,
                                        std::vector<std::string>& missing);

// The checks made at a location lacking figures: a check that needs a missing one is
// made "not possible" with the reason (the surface check needs the design outdoor
// temperature, the internal one the heating period's three figures).
void RefuseChecksWithoutFigures(MoistureChecks& checks, const LocationClimate& location);
} // namespace envcat
