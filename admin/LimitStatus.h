#pragma once
// The envelope limit of the construction a browser shows, for the location and building
// the user chose in the settings (section "Project": Location, BuildingKind and the
// conditions ShapeFactor, Storeys, WindowWallRatio). The element kind is the
// construction's type name when the limit table has rows for it, else its category's
// name. No window code.

#include "CQVWallData.h"
#include "EnvelopeLimits.h"

#include <map>
#include <string>

namespace envcat
{
struct ProjectSettings
{
    std::string Location;     // [Project] Location: a name of the location table
    std::string BuildingKind; // [Project] BuildingKind: 居住, 公共, …
    std::map<std::string, double> Conditions;
};

// The settings; false with a one-line reason when a condition is no plausible number.
bool ReadProjectSettings(ProjectSettings& settings, std::string& error);

struct LimitStatus
{
    bool Chosen = false; // a location and a building kind are set
    Verdict Result = Verdict::Undecided;
    std::string Line;   // "限值 K ≤ 0.60，满足", or "限值：无法判定（…）"
    std::string Detail; // the limit row's provenance, zone, building and band, or why not
    bool HasLocation = false;
    LocationClimate Location; // the chosen location's row, when it is in the table
};

// The status of an evaluated wall (its winter K) of that type and category, read from
// the catalog's tables (db, else the settings' catalog). A read that fails is stated
// in Line ("限值：无法读取限值表") and never passes.
LimitStatus LimitStatusOf(const CQVWallData& wall, const std::string& typeName,
                          const std::string& categoryName, Tavrel::CADODatabase* db = nullptr);
} // namespace envcat
