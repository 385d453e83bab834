// envcat check: the inner-surface condensation and internal condensation checks of one
// construction at the conditions of the settings (section "Moisture").

#include "CheckInput.h"
#include "CliCommon.h"
#include "EnvelopeInput.h"
#include "SummerCheck.h"
#include "ThermalSettings.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const char* Verdict(bool passes)
{
    return passes ? "passes" : "fails";
}

void PrintText(const cli::CheckedConstruction& c)
{
    const envcat::MoistureChecks& k = c.Checks;
    const envcat::MoistureConditions& m = k.Conditions;
    if (c.Wall.BSCId != -1)
        std::printf("construction        [%d] %s\n", c.Wall.BSCId, c.Wall.Name.c_str());
    std::printf("boundary            %s (%s)\n", ElementBoundary::Word(k.Boundary.Side),
                k.Boundary.Caption().c_str());
    if (!k.Applies)
    {
        std::printf("checks              none: %s\n", k.NotApplied.c_str());
        return;
    }
    std::printf("room air            %s °C, %s %%\n", cli::Fixed(m.InsideC, 1).c_str(),
                cli::Fixed(m.InsideRH, 0).c_str());
    std::printf("outdoor design      %s °C\n", cli::Fixed(m.OutsideDesignC, 1).c_str());
    std::printf("heating period      %s °C, %s %%, %s days\n",
                cli::Fixed(m.OutsideMeanC, 1).c_str(), cli::Fixed(m.OutsideMeanRH, 0).c_str(),
                cli::Fixed(m.HeatingDays, 0).c_str());
    const envcat::SurfaceCheck& s = k.Surface;
    if (s.Possible)
        std::printf("inner surface       %s °C, dew point %s °C, margin %s K: %s\n",
                    cli::Fixed(s.SurfaceC, 2).c_str(), cli::Fixed(s.DewPointC, 2).c_str(),
                    cli::Fixed(s.MarginK, 2).c_str(), Verdict(s.Passes));
    else
        std::printf("inner surface       not possible: %s\n", s.Reason.c_str());
    const envcat::CondensationCheck& d = k.Condensation;
    if (!d.Possible)
    {
        std::printf("internal            not possible: %s\n", d.Reason.c_str());
        return;
    }
    if (d.VapourTight())
    {
        std::printf("vapour resistance   infinite (vapour-tight layer), flow 0 g/(m²·h)\n"
                    "internal            %s: %s\n",
                    d.Reason.c_str(), Verdict(d.Passes));
        return;
    }
    std::printf("vapour resistance   %s m²·h·Pa/g, flow %s g/(m²·h)\n",
                cli::Fixed(d.Diffusion.TotalH_m2hPa_g, 1).c_str(),
                cli::Fixed(d.Diffusion.Flux_g_m2h, 4).c_str());
    const auto layerName = [](int layer, const std::string& name)
    { return name.empty() ? "layer " + std::to_string(layer + 1) : name; };
    // The verdict: GB 50176-2016 7.1.4-7.1.6 at each condensation-calculation interface.
    if (d.Interfaces.empty())
        std::printf("internal            no condensation-calculation interface; %s\n",
                    d.Passes ? "vapour stays below saturation: passes"
                             : "vapour line crosses saturation (GB 50176-2016 7.1.3): fails");
    for (const auto& i : d.Interfaces)
    {
        std::printf("interface %-9d outer face of %s, %s °C, Ps,c %s Pa: ωc %s g/(m²·h)",
                    i.Interface, layerName(i.Layer, i.LayerName).c_str(),
                    cli::Fixed(i.TemperatureC, 2).c_str(), cli::Fixed(i.SaturationPa, 1).c_str(),
                    cli::Fixed(i.RateG_m2h, 4).c_str());
        if (i.Judged)
            std::printf(", gain %s %% of allowed %s %%, vapour resistance inside %s of needed "
                        "%s: %s\n",
                        cli::Fixed(i.GainPct, 2).c_str(), cli::Fixed(i.MaxGainPct, 0).c_str(),
                        cli::Fixed(i.InnerH, 1).c_str(), cli::Fixed(i.RequiredInnerH, 1).c_str(),
                        Verdict(i.Passes));
        else
            std::printf(": not judged: %s\n", i.Reason.c_str());
    }
    // Glaser's planes: supporting detail, no verdict of their own.
    for (const auto& p : d.Planes)
    {
        std::printf("glaser plane        interface %d", p.Interface);
        if (p.Layer >= 0)
            std::printf(" (outer face of %s): %s g/(m²·h)\n",
                        layerName(p.Layer, p.LayerName).c_str(),
                        cli::Fixed(p.RateG_m2h, 4).c_str());
        else
            std::printf(" (inner surface): see the inner-surface check\n");
    }
}

void PrintSummerText(const envcat::SummerCheck& s, const envcat::SummerDesignDay& day,
                     const envcat::SummerRoom& room)
{
    std::printf("summer day          %s%s%s\n", cli::Printable(day.Orientation).c_str(),
                day.Orientation.empty() ? "" : ", ", cli::Printable(day.Source).c_str());
    std::printf("summer room         %s\n", room.Caption());
    if (!s.Possible)
    {
        std::printf("summer heat check   not possible: %s\n", s.Reason.c_str());
        return;
    }
    std::printf("absorptance rho_s   %s\n", cli::Fixed(s.Absorptance, 2).c_str());
    std::printf("sol-air temperature mean %s °C, max %s °C at %s h\n",
                cli::Fixed(s.SolAirMeanC, 2).c_str(), cli::Fixed(s.SolAirMaxC, 2).c_str(),
                cli::Fixed(s.SolAirMaxHour, 1).c_str());
    std::printf("inner surface max   %s °C at %s h (mean %s °C, %d harmonics), limit %s °C: %s\n",
                cli::Fixed(s.InnerMaxC, 2).c_str(), cli::Fixed(s.InnerMaxHour, 1).c_str(),
                cli::Fixed(s.InnerMeanC, 2).c_str(), s.Harmonics, cli::Fixed(s.LimitC, 2).c_str(),
                Verdict(s.Passes));
}

nlohmann::ordered_json SummerJson(const envcat::SummerCheck& s, const envcat::SummerDesignDay& day,
                                  const envcat::SummerRoom& room)
{
    using cli::NumberOrNull;
    const auto number = [&](double v) { return s.Possible ? NumberOrNull(v) : nullptr; };
    return {
        {"orientation", day.Orientation},
        {"source", day.Source},
        {"room",
         room.Ventilation == envcat::SummerRoom::Kind::AirConditioned ? "conditioned" : "natural"},
        {"possible", s.Possible},
        {"reason", s.Possible ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(s.Reason)},
        {"absorptance", NumberOrNull(s.Absorptance)},
        {"harmonics", s.Harmonics},
        {"sol_air_mean_c", number(s.SolAirMeanC)},
        {"sol_air_max_c", number(s.SolAirMaxC)},
        {"sol_air_max_hour", number(s.SolAirMaxHour)},
        {"inner_mean_c", number(s.InnerMeanC)},
        {"inner_max_c", number(s.InnerMaxC)},
        {"inner_max_hour", number(s.InnerMaxHour)},
        {"limit_c", number(s.LimitC)},
        {"passes", s.Possible ? nlohmann::ordered_json(s.Passes) : nullptr}};
}

nlohmann::ordered_json ReasonOr(bool possible, const std::string& reason)
{
    return possible ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(reason);
}

void PrintJson(const cli::CheckedConstruction& c, const nlohmann::ordered_json& summer)
{
    using cli::NumberOrNull;
    const envcat::MoistureChecks& k = c.Checks;
    nlohmann::ordered_json out;
    if (c.Wall.BSCId != -1)
    {
        out["id"] = c.Wall.BSCId;
        out["name"] = std::string(c.Wall.Name);
    }
    out["boundary"] = {{"side", ElementBoundary::Word(k.Boundary.Side)},
                       {"temperature_c", NumberOrNull(k.Boundary.TemperatureC)},
                       {"checks_apply", k.Applies},
                       {"reason", k.Applies ? nlohmann::ordered_json(nullptr)
                                            : nlohmann::ordered_json(k.NotApplied)}};
    const envcat::MoistureConditions& m = k.Conditions;
    out["conditions"] = {{"inside_c", m.InsideC},
                         {"inside_rh", m.InsideRH},
                         {"outside_design_c", m.OutsideDesignC},
                         {"heating_outside_c", m.OutsideMeanC},
                         {"heating_outside_rh", m.OutsideMeanRH},
                         {"heating_days", m.HeatingDays}};
    const envcat::SurfaceCheck& s = k.Surface;
    out["surface"] = {{"possible", s.Possible},
                      {"reason", ReasonOr(s.Possible, s.Reason)},
                      {"surface_c", s.Possible ? NumberOrNull(s.SurfaceC) : nullptr},
                      {"dew_point_c", s.Possible ? NumberOrNull(s.DewPointC) : nullptr},
                      {"margin_k", s.Possible ? NumberOrNull(s.MarginK) : nullptr},
                      {"passes", s.Possible ? nlohmann::ordered_json(s.Passes) : nullptr}};
    const envcat::CondensationCheck& d = k.Condensation;
    nlohmann::ordered_json cond = {
        {"possible", d.Possible},
        {"reason",
         d.Reason.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(d.Reason)},
        {"judged", d.Possible ? nlohmann::ordered_json(d.Judged) : nullptr},
        {"passes", d.Possible && d.Judged ? nlohmann::ordered_json(d.Passes) : nullptr}};
    nlohmann::ordered_json judged = nlohmann::ordered_json::array();
    for (const auto& i : d.Interfaces)
        judged.push_back({{"interface", i.Interface},
                          {"layer", i.Layer},
                          {"layer_name", i.LayerName},
                          {"temperature_c", NumberOrNull(i.TemperatureC)},
                          {"saturation_pa", NumberOrNull(i.SaturationPa)},
                          {"inner_h", NumberOrNull(i.InnerH)},
                          {"outer_h", NumberOrNull(i.OuterH)},
                          {"rate_g_m2h", NumberOrNull(i.RateG_m2h)},
                          {"gain_pct", i.Judged ? NumberOrNull(i.GainPct) : nullptr},
                          {"max_gain_pct", NumberOrNull(i.MaxGainPct)},
                          {"required_inner_h", NumberOrNull(i.RequiredInnerH)},
                          {"judged", i.Judged},
                          {"passes", i.Judged ? nlohmann::ordered_json(i.Passes) : nullptr},
                          {"reason", ReasonOr(i.Judged, i.Reason)}});
    cond["calculation_interfaces"] = judged;
    nlohmann::ordered_json planes = nlohmann::ordered_json::array();
    for (const auto& p : d.Planes)
        planes.push_back({{"interface", p.Interface},
                          {"layer", p.Layer},
                          {"layer_name", p.LayerName},
                          {"rate_g_m2h", NumberOrNull(p.RateG_m2h)},
                          {"gain_pct", NumberOrNull(p.GainPct)},
                          {"max_gain_pct", NumberOrNull(p.MaxGainPct)},
                          {"inner_h", NumberOrNull(p.InnerH)},
                          {"required_inner_h", NumberOrNull(p.RequiredInnerH)},
                          {"judged", p.Judged},
                          {"passes", p.Judged ? nlohmann::ordered_json(p.Passes) : nullptr},
                          {"reason", ReasonOr(p.Judged, p.Reason)}});
    cond["planes"] = planes;
    nlohmann::ordered_json interfaces = nlohmann::ordered_json::array();
    if (d.Possible)
        for (std::size_t i = 0; i < d.Diffusion.Temperature_C.size(); ++i)
            interfaces.push_back({{"temperature_c", NumberOrNull(d.Diffusion.Temperature_C[i])},
                                  {"saturation_pa", NumberOrNull(d.Diffusion.Saturation_Pa[i])},
                                  {"vapour_pa", NumberOrNull(d.Diffusion.Vapour_Pa[i])}});
    cond["interfaces"] = interfaces;
    out["condensation"] = cond;
    if (!summer.is_null())
        out["summer"] = summer;
    std::cout << cli::DumpJson(out, -1) << "\n";
}
} // namespace

int RunCheck(const std::vector<std::string>& argv)
{
    std::vector<std::string> options = {"outer-summer", "outer-winter", "inner",
                                        "id",           "name",         "db",
                                        "boundary",     "temperature",  "location"};
    options.insert(options.end(), cli::kSummerOptions.begin(), cli::kSummerOptions.end());
    options.insert(options.end(), cli::kEnvelopeOptions.begin(), cli::kEnvelopeOptions.end());
    const cli::Args args(argv, options, {"json"});
    std::optional<cli::CatalogSnapshot> catalog; // every catalog read in one snapshot
    const cli::CheckedConstruction c = cli::LoadAndCheck(args, Nerova::GetThermalMethod(), catalog);
    envcat::SummerDesignDay day;
    envcat::SummerRoom room;
    envcat::SummerCheck heat;
    const bool summer = cli::SummerFromArgs(args, c.Location, day, room, heat.Reason);
    if (summer && heat.Reason.empty())
        heat = envcat::CheckSummer(
            c.Wall, cli::EnvelopeFor(args, c.Wall, c.FromCatalog, c.Document).Absorptance, day,
            room);
    if (args.Has("json"))
        PrintJson(c, summer ? SummerJson(heat, day, room) : nlohmann::ordered_json());
    else
    {
        PrintText(c);
        if (summer)
            PrintSummerText(heat, day, room);
    }
    // The checks are printed either way; a check that could not be made or judged is a
    // failure with its reason, never a pass.
    const std::string problem = cli::CheckProblem(c.Checks);
    if (!problem.empty())
    {
        std::fprintf(stderr, "envcat check: %s\n", problem.c_str());
        return 1;
    }
    if (summer && !heat.Possible)
    {
        std::fprintf(stderr, "envcat check: summer heat check not possible: %s\n",
                     heat.Reason.c_str());
        return 1;
    }
    return 0;
}
