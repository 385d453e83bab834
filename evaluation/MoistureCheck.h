#pragma once
// The two moisture checks of a construction in winter: inner-surface condensation (the
// inner surface temperature at the design conditions against the dew point of the room
// air) and internal condensation (GB 50176-2016, 7.1: the heating-period vapour
// diffusion through the layers, judged at the condensation-calculation interface where
// an insulation layer meets the dense layer on its outer side; the planes Glaser's
// diagram finds are kept as supporting detail and for the drawing). What lies outside
// the element (its boundary) decides whether the checks apply and at which outside
// temperature. A check whose inputs are missing says "not possible" and why; it never
// gives a number made up from them.

#include "CQVBoundary.h"
#include "CQVWallData.h"
#include "CString.h"
#include "ConstructionEvaluation.h"
#include "MoisturePhysics.h"

#include <limits>
#include <map>
#include <string>
#include <vector>

class CQVTimberingVapour;

namespace envcat
{
// The conditions of both checks, section "Moisture" of the settings.
struct MoistureConditions
{
    double InsideC = 18.0;         // InsideTemperature: room air, °C
    double InsideRH = 60.0;        // InsideHumidity: room air, %
    double OutsideDesignC = -10.0; // OutsideTemperature: winter design outdoor air, °C
    double OutsideMeanC = -1.6;    // HeatingOutsideTemperature: heating-period mean, °C
    double OutsideMeanRH = 50.0;   // HeatingOutsideHumidity: heating-period mean, %
    double HeatingDays = 125.0;    // HeatingDays: length of the heating period, days
};

// The conditions of the settings, the defaults above for keys not set. False with a
// one-line reason when a key holds something that is not a plausible value (a
// temperature outside −60…60 °C, a humidity outside (0, 100] %, days outside 1…366).
bool ReadMoistureConditions(MoistureConditions& conditions, std::string& error);

// One layer as the checks see it, outer face first.
struct MoistureLayer
{
    std::string Name;
    double ThickM = 0.0;        // m
    double ConductivityC = 0.0; // λc = λ·a, W/(m·K)
    double Density = 0.0;       // kg/m³
    bool HasVapour = false;     // the material has vapour data
    double Permeability = 0.0;  // g/(m·h·Pa), when HasVapour
    // A thin sheet's (felt, film) vapour resistance H as a whole, m²·h·Pa/g, when
    // HasVapour and the material is one: its resistance is H, not d/μ. NaN otherwise.
    double Resistance = std::numeric_limits<double>::quiet_NaN();
    double MaxGain = std::numeric_limits<double>::quiet_NaN(); // allowed gain %, or NaN
};

struct SurfaceCheck
{
    bool Possible = false;
    std::string Reason;     // why not, when not possible
    double SurfaceC = 0.0;  // inner surface temperature, °C
    double DewPointC = 0.0; // dew point of the room air, °C
    double MarginK = 0.0;   // SurfaceC − DewPointC
    bool Passes = false;    // the surface is not below the dew point
};

struct CondensationPlaneCheck
{
    int Interface = 0;      // 0 = outer surface, n = inner surface
    double RateG_m2h = 0.0; // condensation rate ωc
    int Layer = -1;         // the layer on the room side of the plane, -1 none
    std::string LayerName;
    double GainPct = std::numeric_limits<double>::quiet_NaN();    // Δw over the period
    double MaxGainPct = std::numeric_limits<double>::quiet_NaN(); // [Δw]
    double InnerH = 0.0; // vapour resistance room → plane, m²·h·Pa/g
    double RequiredInnerH = std::numeric_limits<double>::quiet_NaN();
    bool Judged = false; // Δw could be compared with an allowance
    bool Passes = false; // judged and Δw ≤ [Δw]
    std::string Reason;  // why it cannot be judged
};

// The judgement at one condensation-calculation interface (GB 50176-2016, 7.1.4–7.1.6):
// the outer face of an insulation layer (a layer whose material has an allowed gain
// [Δw]) with a dense (non-insulation) layer outside it.
struct CondensationInterfaceCheck
{
    int Interface = 0; // numbered as the profile's: 0 = outer surface
    int Layer = -1;    // the insulation layer, on the room side of the interface
    std::string LayerName;
    double TemperatureC = 0.0; // θc (7.1.5)
    double SaturationPa = 0.0; // Ps,c
    double InnerH = 0.0;       // H0,i actual: room → interface, m²·h·Pa/g
    double OuterH = 0.0;       // H0,e: interface → outside
    double RateG_m2h = 0.0;    // ωc = (Pi − Ps,c)/H0,i − (Ps,c − Pe)/H0,e; ≤ 0: none
    double GainPct = 0.0;      // Δw over the heating period, 0 when nothing condenses
    double MaxGainPct = 0.0;   // [Δw] of the insulation
    double RequiredInnerH = std::numeric_limits<double>::quiet_NaN(); // H0,i needed (7.1.4)
    bool Judged = false;
    bool Passes = false; // Δw ≤ [Δw]
    std::string Reason;  // why it cannot be judged
};

struct CondensationCheck
{
    bool Possible = false;
    std::string Reason; // why not possible, not judged, or failed without an interface
    MoisturePhysics::DiffusionResult Diffusion;
    // The standard's interfaces, outermost first; empty when no insulation layer has a
    // dense layer outside it, and then the verdict is whether the vapour line stays
    // below saturation (7.1.3).
    std::vector<CondensationInterfaceCheck> Interfaces;
    std::vector<CondensationPlaneCheck> Planes; // Glaser's planes, outermost first: detail
    bool Judged = false;                        // every interface judged
    bool Passes = false;                        // judged and within the allowance
    // The layers whose materials have no vapour data, when that made the check not
    // possible (outermost first, each material once); empty otherwise.
    std::vector<int> MissingVapourLayers;
    // A construction with a vapour-tight layer (permeability 0: glass, metal) lets no
    // vapour through: no interface or plane is judged by diffusion. Instead every
    // interface inside it or on its outer face whose side's vapour pressure (the room's
    // on the room side of the innermost tight layer, the outdoor one outside the
    // outermost) exceeds its saturation pressure is listed here, outermost first; the
    // check passes when there is none. Interfaces between two tight layers carry no
    // flow and are not listed; the inner surface is the surface check's.
    std::vector<int> SaturatedInterfaces;
    bool VapourTight() const { return Diffusion.TightInner >= 0; }
};

struct MoistureChecks
{
    ElementBoundary Boundary;
    // False for an element between heated rooms: neither check applies (NotApplied
    // says why), and Surface and Condensation are left empty.
    bool Applies = true;
    std::string NotApplied;
    MoistureConditions Conditions; // with the boundary's temperature outside
    SurfaceCheck Surface;
    CondensationCheck Condensation;
};

// The reason no moisture check applies to an element between two heated rooms.
constexpr const char* kInteriorNoChecksText =
    "两侧均为采暖房间，无室内外温差与水蒸气分压差，不进行防潮验算";

// The verdict of a construction without a condensation-calculation interface whose
// vapour line crosses saturation inside it.
constexpr const char* kNoInterfaceCondensesText =
    "无保温层与外侧密实层的冷凝计算界面，而水蒸气分压线与饱和水蒸气分压线相交（GB "
    "50176-2016 第7.1.3条）；若某层为保温材料，请填写其重量湿度允许增量";

// Both checks for an element with this boundary. The inner-surface check uses αi and
// the winter outer coefficient at the design outdoor temperature; the diffusion uses
// the same coefficients at the heating-period mean. An unheated space or the ground
// takes the boundary's temperature for both outdoor temperatures; a heated room outside
// makes no check.
MoistureChecks CheckMoisture(const std::vector<MoistureLayer>& layers,
                             const SurfaceCoefficients& coefficients,
                             const MoistureConditions& conditions,
                             const ElementBoundary& boundary = ElementBoundary());

// The layers of a wall (its layer objects, outer face first) with the vapour data of
// their materials: a layer's material is the id its object carries (SetStuffID), or
// materialIds[i] when given.
std::vector<MoistureLayer> MoistureLayersFromWall(const CQVWallData& wall,
                                                  const std::map<int, CQVTimberingVapour>& vapour,
                                                  const std::vector<int>* materialIds = nullptr);

// Both checks of an evaluated wall at the conditions of the settings, with the vapour
// data of its materials read from the catalog (the default database). A setting that
// is not a plausible value, or a vapour table that cannot be read, makes the checks
// that need it "not possible" with that reason. names, when given, name the layers in
// the reasons (the editor's layer objects carry no name).
// layersOut, when given, receives the layers as the checks saw them. The boundary is
// the one given, else that of the wall's construction in the catalog (BSCId); a
// boundary that cannot be read makes both checks "not possible". conditions, when
// given, stand in for those of the settings (a location's figures).
MoistureChecks CheckWallMoisture(const CQVWallData& wall, const SurfaceCoefficients& coefficients,
                                 const std::vector<int>* materialIds = nullptr,
                                 const std::vector<std::string>* names = nullptr,
                                 std::vector<MoistureLayer>* layersOut = nullptr,
                                 const ElementBoundary* boundary = nullptr,
                                 const MoistureConditions* conditions = nullptr);

// A check that a material without vapour data made impossible says what the material's
// source notes (the starter's notes name the table that gives no value, or why its value
// is not entered): "（材料来源：…）" after the reason, each material named where several
// lack data (names, when given, name layers whose objects carry none), nothing for a
// material without a note. False when a source cannot be read (the reason is left as it
// is).
bool AddSourceOfMissingVapour(const CQVWallData& wall, MoistureChecks& checks,
                              const std::vector<int>* materialIds = nullptr,
                              const std::vector<std::string>* names = nullptr);

// A material as the checks' texts name it: 「name」, 「未命名材料」 for a layer without one.
std::string QuotedMaterialName(const std::string& name);

// The checks in one line for a dialog, e.g. "防潮验算：内表面 16.79°C ≥ 露点 10.13°C，满足；
// 内部冷凝：冷凝计算界面 Δw 1.72%（允许 4%），满足", or why no check applies.
std::string MoistureSummaryLine(const MoistureChecks& checks);

// The material ids of a wall's layers (as above), for reading their vapour rows.
std::vector<int> MaterialIdsOfWall(const CQVWallData& wall,
                                   const std::vector<int>* materialIds = nullptr);
} // namespace envcat
