#pragma once
// Moisture in a wall in winter: the state of moist air, the inner-surface condensation
// check and the steady vapour diffusion through the layers (Glaser's diagram), with the
// judgement of GB 50176-2016 chapter 7 on the vapour that condenses.
//
// Layers in array order, outer face first; vapour flows from the room outwards.
// Units: temperatures °C, relative humidity %, vapour pressures Pa, thermal resistances
// m²·K/W, vapour permeability g/(m·h·Pa), vapour resistances m²·h·Pa/g, condensation
// rates g/(m²·h), density kg/m³, thickness m, heating period in days.
//
// A function given a value outside its domain (a pressure ≤ 0, a humidity outside
// (0, 100], anything not finite) gives NaN; callers check their inputs first.

#include <vector>

namespace MoisturePhysics
{
// Saturation vapour pressure of water vapour over water (θ ≥ 0 °C) or ice (θ < 0 °C),
// ISO 13788 Annex E: 610.5·e^(17.269·θ/(237.3 + θ)) and 610.5·e^(21.875·θ/(265.5 + θ)).
// The saturation pressures tabulated in GB 50176 (Appendix B) agree with it within 1 Pa.
double SaturationPressure_Pa(double theta_C);

// Temperature at which vapour of the given pressure saturates (the inverse of
// SaturationPressure_Pa, over ice below 610.5 Pa).
double DewPoint_C(double vapourPressure_Pa);

// Vapour pressure of air at the given temperature and relative humidity, p = φ·ps(θ).
double VapourPressure_Pa(double theta_C, double relativeHumidity_pct);

// Surface vapour resistances. GB 50176 leaves them out of the total vapour resistance
// H0 (they are small beside any layer's), so a surface takes the vapour pressure of
// its air; they stay parameters of the diffusion so that another convention can be fed.
constexpr double kInnerSurfaceVapourResistance_m2hPa_g = 0.0;
constexpr double kOuterSurfaceVapourResistance_m2hPa_g = 0.0;

// Vapour resistance of one layer H = d/μ (GB 50176-2016, 3.4.15); 0 for a layer of no
// thickness, NaN for a permeability ≤ 0 (a vapour-tight layer has no finite H).
double LayerVapourResistance_m2hPa_g(double thick_m, double permeability_g_mhPa);

// Inner surface temperature θi = ti − (ti − te)·Ri/R0 (GB 50176-2016, 3.4 and 7.2),
// with Ri = 1/αi and the total resistance R0 = Ri + ΣR + Re.
double InnerSurfaceTemperature_C(double inside_C, double outside_C, double alphaI_W_m2K,
                                 double r0_m2K_W);

// One layer as the diffusion sees it.
struct VapourLayer
{
    double R_m2K_W = 0.0;   // thermal resistance d/λc
    double H_m2hPa_g = 0.0; // vapour resistance d/μ; +∞ for a vapour-tight layer (μ = 0)
};

struct DiffusionInput
{
    const VapourLayer* Layers = nullptr; // outer face first
    int Count = 0;
    double AlphaI_W_m2K = 8.7;
    double AlphaE_W_m2K = 23.0;
    double Inside_C = 18.0;
    double InsideRH_pct = 60.0;
    double Outside_C = 0.0;
    double OutsideRH_pct = 80.0;
    double InnerSurfaceH_m2hPa_g = kInnerSurfaceVapourResistance_m2hPa_g;
    double OuterSurfaceH_m2hPa_g = kOuterSurfaceVapourResistance_m2hPa_g;
};

// A plane where vapour condenses: an interface (numbered as the profile's, 0 = outer
// surface, Count = inner surface) and the vapour it keeps.
struct CondensationPlane
{
    int Interface = 0;
    double Rate_g_m2h = 0.0; // flow arriving minus flow leaving, > 0
};

struct DiffusionResult
{
    // Per interface, outer surface first (Count + 1 values).
    std::vector<double> Temperature_C;
    std::vector<double> Saturation_Pa;
    // Vapour pressure as if nothing condensed: the straight line from the room's to
    // the outdoor vapour pressure over the vapour resistance (GB 50176-2016, 7.1.3).
    std::vector<double> Vapour_Pa;
    // Vapour pressure with condensation: held at saturation at each plane, straight
    // between (Glaser). Equal to Vapour_Pa when nothing condenses.
    std::vector<double> VapourCondensing_Pa;
    // Vapour resistance from the room air to the interface, including the inner
    // surface's.
    std::vector<double> ResistanceFromInside_m2hPa_g;
    double InsideVapour_Pa = 0.0;
    double OutsideVapour_Pa = 0.0;
    double InsideSaturation_Pa = 0.0;  // of the room air
    double OutsideSaturation_Pa = 0.0; // of the outdoor air
    double TotalH_m2hPa_g = 0.0;       // H0, both surfaces included
    double Flux_g_m2h = 0.0;           // (pi − pe)/H0 without condensation
    // Outermost plane first. Empty: the vapour line stays below saturation everywhere.
    std::vector<CondensationPlane> Planes;
    // The innermost and outermost vapour-tight layers (layer indices, outer face first),
    // -1 when no layer is tight.
    int TightInner = -1;
    int TightOuter = -1;
};

// Steady diffusion at the heating-period conditions of the input. The temperature
// profile uses the thermal resistances with Ri = 1/αi and Re = 1/αe. The condensing
// line is the lowest convex line from the room's vapour pressure to the outdoor one
// that stays at or below saturation at every interface; its corners are the planes.
// A vapour-tight layer (H = +∞) lets no vapour through: the flux is 0, the vapour
// pressure is the room's on the room side of the innermost tight layer and the outdoor
// one on the outdoor side of the outermost, both lines flat and without planes (what
// they hold above saturation is the caller's to judge). Between two tight layers no
// vapour flows and the pressure is not determined by diffusion: NaN there. H0 and the
// resistances from the room past a tight layer are +∞.
DiffusionResult Diffuse(const DiffusionInput& input);

// Weight-humidity gain of a material layer over the heating period from the vapour it
// keeps, Δw = 24·Z·ωc/(10·ρ0·δ), % (GB 50176-2016, 7.1.4 rearranged for Δw).
double MoistureGain_pct(double rate_g_m2h, double heatingDays, double density_kg_m3,
                        double thick_m);

// Vapour resistance needed between the room and the condensation plane for the gain to
// stay within [Δw] (GB 50176-2016, 7.1.4):
// H0,i = (Pi − Ps,c) / (10·ρ0·δ·[Δw]/(24·Z) + (Ps,c − Pe)/H0,e).
double RequiredInnerVapourResistance_m2hPa_g(double inside_Pa, double planeSaturation_Pa,
                                             double outside_Pa, double outerH_m2hPa_g,
                                             double density_kg_m3, double thick_m,
                                             double allowedGain_pct, double heatingDays);
} // namespace MoisturePhysics
