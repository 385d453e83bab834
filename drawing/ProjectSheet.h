#pragma once
// The 计算书 of a project: a cover with the header, the location and its source, the
// building, the summary table of every element (K — Km for an element with thermal
// bridges — against the limit that applies with its clause, the summer heat-insulation
// verdict of roofs and east and west walls, the moisture verdict) and the signature
// block; then one page per element,
// the evaluation sheet of its construction with the element, its limit verdict and the
// page number around it. Everything that could not be judged is stated where it would
// stand, and the summary says so.

#include "CQVEnvelopeLimit.h"
#include "CQVLocation.h"
#include "EnvelopeLimits.h"
#include "EvaluationSheet.h"
#include "LimitStatus.h"
#include "ProjectDocument.h"
#include "SummerCheck.h"
#include "ThermalBridges.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Tavrel
{
class CADODatabase;
}

namespace envcat::drawing
{
struct ProjectElementResult
{
    interchange::ProjectElement Element;
    int ConstructionId = 0;
    std::string ConstructionName; // 类别 / 类型 / 名称
    // Why the construction gives no figures (a damaged composition); "" when evaluated.
    std::string Damage;
    double WinterK = 0.0; // the K the limit takes (LimitK), W/(m²·K); NaN when undefined
    // With thermal bridges the limit takes Km = K + Σψ·l/A of WinterK instead.
    bool UsesKm = false;
    envcat::AverageCoefficient Km;
    LimitLookup Lookup;
    LimitVerdict Limit;
    envcat::MoistureChecks Checks;
    Verdict Moisture = Verdict::Undecided;
    bool MoistureApplies = true;
    std::string MoistureText; // one line
    // The summer heat-insulation check of a roof or an east or west wall.
    bool SummerApplies = false;
    Verdict Summer = Verdict::Undecided;
    std::string SummerText; // one line
    SheetInput Sheet;       // when evaluated
};

struct ProjectReport
{
    interchange::ProjectHeader Header; // with the date to print
    bool HasLocation = false;
    LocationClimate Location;
    std::vector<std::string> LocationMissing; // winter figures the location lacks
    envcat::MoistureConditions Conditions;    // what the moisture checks used
    std::string BuildingKind;
    std::map<std::string, double> BuildingConditions;
    envcat::SummerRoom Room; // behind the roofs and east and west walls
    std::vector<ProjectElementResult> Elements;
    Verdict Overall = Verdict::Undecided;
    bool AnyUndecided = false; // an element could not be judged (also beside a failure)
    std::string OverallText;
};

// A catalog read that failed while the report was made.
class ProjectReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Evaluates every element of the project against the catalog (the caller holds one read
// snapshot over it), with the location's figures (else the settings') and the limits
// table; the summer check of a roof (an element whose kind holds 屋面, taken as
// horizontal) or an east or west wall with the location's summer day and the
// document's room. A construction or location the catalog does not hold throws InputError with
// the project file's line; a failed read throws ProjectReadError.
ProjectReport BuildProjectReport(const interchange::ProjectDocument& project,
                                 Tavrel::CADODatabase* db, const std::string& today);

// The pages, laid out: the cover (and as many summary pages as the elements need),
// then one page per element.
std::vector<SheetLayout> LayoutProject(const ProjectReport& report);

// The whole PDF in memory; empty with the reason when it cannot be made.
std::string RenderProjectPdf(const ProjectReport& report, std::string& error);
// The browser's sheet of an evaluated wall: as WriteSheetOfWall, and when a location and
// building kind are chosen (status.Chosen) its moisture checks at the location's winter
// figures, the location at the top and the limit line with its provenance at the foot.
bool WriteSheetOfWallWithLimit(const CQVWallData& wall, const LimitStatus& status,
                               const std::string& path, std::string& error);

// Writes it through the atomic writer; false with a reason and nothing written.
bool WriteProjectSheet(const ProjectReport& report, const std::string& path, std::string& error);
} // namespace envcat::drawing
