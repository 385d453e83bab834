#pragma once
// The two moisture checks of a construction in winter: inner-surface condensation (the
// inner surface temperature at the design conditions against the dew point of the room
// air) and internal condensation (the heating-period vapour diffusion through the
// layers, by Glaser, with the judgement of the weight-humidity gain of the insulation
// at each condensation plane). A check whose inputs are missing says "not possible"
// and why; it never gives a number made up from them.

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
    double ThickM = 0.0;                                       // m
    double ConductivityC = 0.0;                                // λc = λ·a, W/(m·K)
    double Density = 0.0;                                      // kg/m³
    bool HasVapour = false;                                    // the material has vapour data
    double Permeability = 0.0;                                 // g/(m·h·Pa), when HasVapour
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

struct CondensationCheck
{
    bool Possible = false;
    std::string Reason;
    MoisturePhysics::DiffusionResult Diffusion;
    std::vector<CondensationPlaneCheck> Planes; // outermost first
    bool Judged = false;                        // no plane, or every plane judged
    bool Passes = false;                        // no plane, or every plane within its allowance
};

struct MoistureChecks
{
    MoistureConditions Conditions;
    SurfaceCheck Surface;
    CondensationCheck Condensation;
};

// Both checks. The inner-surface check uses αi and the winter outer coefficient at
// the design outdoor temperature; the diffusion uses the same coefficients at the
// heating-period mean.
MoistureChecks CheckMoisture(const std::vector<MoistureLayer>& layers,
                             const SurfaceCoefficients& coefficients,
                             const MoistureConditions& conditions);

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
// layersOut, when given, receives the layers as the checks saw them.
MoistureChecks CheckWallMoisture(const CQVWallData& wall, const SurfaceCoefficients& coefficients,
                                 const std::vector<int>* materialIds = nullptr,
                                 const std::vector<std::string>* names = nullptr,
                                 std::vector<MoistureLayer>* layersOut = nullptr);

// A material as the checks' texts name it: 「name」, 「未命名材料」 for a layer without one.
std::string QuotedMaterialName(const std::string& name);

// The checks in one line for a dialog, e.g. "防潮验算：内表面 16.79°C ≥ 露点 10.13°C，满足；
// 内部冷凝：无冷凝面，满足".
std::string MoistureSummaryLine(const MoistureChecks& checks);

// The material ids of a wall's layers (as above), for reading their vapour rows.
std::vector<int> MaterialIdsOfWall(const CQVWallData& wall,
                                   const std::vector<int>* materialIds = nullptr);
} // namespace envcat
