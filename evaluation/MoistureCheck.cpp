#include "MoistureCheck.h"

#include "CQVDBGlobalSetting.h"
#include "CQVTimberingVapour.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace envcat
{
namespace
{
struct SettingRange
{
    const char* Key;
    double MoistureConditions::*Field;
    double Low, High;
    bool LowOpen; // the low end itself is not allowed
};

// The keys of the section, their fields and plausible ranges.
constexpr SettingRange kSettings[] = {
    {"InsideTemperature", &MoistureConditions::InsideC, -60.0, 60.0, false},
    {"InsideHumidity", &MoistureConditions::InsideRH, 0.0, 100.0, true},
    {"OutsideTemperature", &MoistureConditions::OutsideDesignC, -60.0, 60.0, false},
    {"HeatingOutsideTemperature", &MoistureConditions::OutsideMeanC, -60.0, 60.0, false},
    {"HeatingOutsideHumidity", &MoistureConditions::OutsideMeanRH, 0.0, 100.0, true},
    {"HeatingDays", &MoistureConditions::HeatingDays, 1.0, 366.0, false},
};

// A layer that takes part in the steady calculations, or the reason it cannot.
bool ThermalLayerValid(const MoistureLayer& layer)
{
    if (!std::isfinite(layer.ThickM) || layer.ThickM < 0.0)
        return false;
    return layer.ThickM == 0.0 || (std::isfinite(layer.ConductivityC) && layer.ConductivityC > 0.0);
}

bool ConditionsValid(const SurfaceCoefficients& c)
{
    return std::isfinite(c.Inner) && c.Inner > 0.0 && std::isfinite(c.OuterWinter) &&
           c.OuterWinter > 0.0;
}

SurfaceCheck CheckSurface(const std::vector<MoistureLayer>& layers, const SurfaceCoefficients& c,
                          const MoistureConditions& m)
{
    SurfaceCheck out;
    if (!ConditionsValid(c))
    {
        out.Reason = "表面换热系数无效，无法计算内表面温度";
        return out;
    }
    double r0 = 1.0 / c.Inner + 1.0 / c.OuterWinter;
    for (const MoistureLayer& layer : layers)
    {
        if (!ThermalLayerValid(layer))
        {
            out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                         "的厚度或导热系数无效，无法计算内表面温度";
            return out;
        }
        if (layer.ThickM > 0.0)
            r0 += layer.ThickM / layer.ConductivityC;
    }
    out.SurfaceC =
        MoisturePhysics::InnerSurfaceTemperature_C(m.InsideC, m.OutsideDesignC, c.Inner, r0);
    out.DewPointC =
        MoisturePhysics::DewPoint_C(MoisturePhysics::VapourPressure_Pa(m.InsideC, m.InsideRH));
    if (!std::isfinite(out.SurfaceC) || !std::isfinite(out.DewPointC))
    {
        out.Reason = "内表面温度或露点温度无法计算";
        return out;
    }
    out.Possible = true;
    out.MarginK = out.SurfaceC - out.DewPointC;
    out.Passes = out.MarginK >= 0.0;
    return out;
}

void JudgePlane(const std::vector<MoistureLayer>& layers, const MoistureConditions& m,
                const MoisturePhysics::DiffusionResult& d, CondensationPlaneCheck& p)
{
    const int n = static_cast<int>(layers.size());
    p.InnerH = d.ResistanceFromInside_m2hPa_g[static_cast<std::size_t>(p.Interface)];
    if (p.Interface >= n || !std::isfinite(p.RateG_m2h))
    {
        p.Reason = "冷凝发生在内表面，见内表面结露验算";
        return;
    }
    // The vapour condenses on the cold face of the layer on the room side of the plane
    // (the insulation, where the plane is its outer face) and wets it.
    p.Layer = p.Interface;
    const MoistureLayer& layer = layers[static_cast<std::size_t>(p.Layer)];
    p.LayerName = layer.Name;
    if (!(layer.ThickM > 0.0) || !(layer.Density > 0.0))
    {
        p.Reason = "冷凝面内侧的材料" + QuotedMaterialName(layer.Name) +
                   "没有厚度或密度，无法计算重量湿度增量";
        return;
    }
    p.GainPct =
        MoisturePhysics::MoistureGain_pct(p.RateG_m2h, m.HeatingDays, layer.Density, layer.ThickM);
    if (!std::isfinite(layer.MaxGain))
    {
        p.Reason =
            "冷凝面内侧的材料" + QuotedMaterialName(layer.Name) + "没有重量湿度允许增量，无法判定";
        return;
    }
    p.MaxGainPct = layer.MaxGain;
    const double psc = d.Saturation_Pa[static_cast<std::size_t>(p.Interface)];
    p.RequiredInnerH = MoisturePhysics::RequiredInnerVapourResistance_m2hPa_g(
        d.InsideVapour_Pa, psc, d.OutsideVapour_Pa, d.TotalH_m2hPa_g - p.InnerH, layer.Density,
        layer.ThickM, layer.MaxGain, m.HeatingDays);
    p.Judged = std::isfinite(p.GainPct);
    p.Passes = p.Judged && p.GainPct <= p.MaxGainPct;
    if (!p.Judged)
        p.Reason = "重量湿度增量无法计算";
}

CondensationCheck CheckCondensation(const std::vector<MoistureLayer>& layers,
                                    const SurfaceCoefficients& c, const MoistureConditions& m)
{
    CondensationCheck out;
    if (!ConditionsValid(c))
    {
        out.Reason = "表面换热系数无效，无法进行内部冷凝验算";
        return out;
    }
    if (layers.empty())
    {
        out.Reason = "无构造层，无法进行内部冷凝验算";
        return out;
    }
    std::vector<MoisturePhysics::VapourLayer> vapour;
    vapour.reserve(layers.size());
    for (const MoistureLayer& layer : layers)
    {
        if (!ThermalLayerValid(layer))
        {
            out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                         "的厚度或导热系数无效，无法进行内部冷凝验算";
            return out;
        }
        MoisturePhysics::VapourLayer v;
        if (layer.ThickM > 0.0)
        {
            if (!layer.HasVapour)
            {
                out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                             "没有蒸汽渗透系数，无法进行内部冷凝验算";
                return out;
            }
            if (!(layer.Permeability > 0.0) || !std::isfinite(layer.Permeability))
            {
                out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                             "不透水蒸气（蒸汽渗透系数为 0），无法按稳态蒸汽渗透验算";
                return out;
            }
            v.R_m2K_W = layer.ThickM / layer.ConductivityC;
            v.H_m2hPa_g =
                MoisturePhysics::LayerVapourResistance_m2hPa_g(layer.ThickM, layer.Permeability);
        }
        vapour.push_back(v);
    }
    MoisturePhysics::DiffusionInput in;
    in.Layers = vapour.data();
    in.Count = static_cast<int>(vapour.size());
    in.AlphaI_W_m2K = c.Inner;
    in.AlphaE_W_m2K = c.OuterWinter;
    in.Inside_C = m.InsideC;
    in.InsideRH_pct = m.InsideRH;
    in.Outside_C = m.OutsideMeanC;
    in.OutsideRH_pct = m.OutsideMeanRH;
    out.Diffusion = MoisturePhysics::Diffuse(in);
    if (!std::isfinite(out.Diffusion.InsideVapour_Pa) ||
        !std::isfinite(out.Diffusion.OutsideVapour_Pa))
    {
        out.Reason = "室内外水蒸气分压无法计算";
        return out;
    }
    if (!(out.Diffusion.TotalH_m2hPa_g > 0.0))
    {
        out.Reason = "构造的蒸汽渗透阻为 0，无法进行内部冷凝验算";
        return out;
    }
    out.Possible = true;
    out.Judged = true;
    out.Passes = true;
    for (const MoisturePhysics::CondensationPlane& plane : out.Diffusion.Planes)
    {
        CondensationPlaneCheck p;
        p.Interface = plane.Interface;
        p.RateG_m2h = plane.Rate_g_m2h;
        JudgePlane(layers, m, out.Diffusion, p);
        out.Judged = out.Judged && p.Judged;
        out.Passes = out.Passes && p.Passes;
        out.Planes.push_back(p);
    }
    return out;
}

long LayerMaterialId(const CQVTimberingData& layer, int i, const std::vector<int>* materialIds)
{
    if (materialIds && i < static_cast<int>(materialIds->size()))
        return (*materialIds)[static_cast<std::size_t>(i)];
    return layer.GetStuffID();
}
} // namespace

std::string QuotedMaterialName(const std::string& name)
{
    return "「" + (name.empty() ? std::string("未命名材料") : name) + "」";
}

bool ReadMoistureConditions(MoistureConditions& conditions, std::string& error)
{
    conditions = MoistureConditions();
    const CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    for (const SettingRange& s : kSettings)
    {
        double v = conditions.*s.Field;
        CString notNumber;
        const bool inRange = settings->GetSysIniNumber("Moisture", s.Key, v, notNumber) &&
                             (s.LowOpen ? v > s.Low : v >= s.Low) && v <= s.High;
        if (!inRange)
        {
            // printf, not std::to_string: that would give libenvcat a GNU-unique symbol,
            // and such a library can never be unloaded.
            char range[48];
            std::snprintf(range, sizeof range, "%s%g, %g]", s.LowOpen ? "(" : "[", s.Low, s.High);
            error = settings->DescribeSetting("Moisture", s.Key) + " = \"" +
                    settings->GetSysIni("Moisture", s.Key, "") + "\" is not a number in " + range;
            return false;
        }
        conditions.*s.Field = v;
    }
    return true;
}

MoistureChecks CheckMoisture(const std::vector<MoistureLayer>& layers,
                             const SurfaceCoefficients& coefficients,
                             const MoistureConditions& conditions)
{
    MoistureChecks out;
    out.Conditions = conditions;
    out.Surface = CheckSurface(layers, coefficients, conditions);
    out.Condensation = CheckCondensation(layers, coefficients, conditions);
    return out;
}

MoistureChecks CheckWallMoisture(const CQVWallData& wall, const SurfaceCoefficients& coefficients,
                                 const std::vector<int>* materialIds,
                                 const std::vector<std::string>* names,
                                 std::vector<MoistureLayer>* layersOut)
{
    MoistureConditions conditions;
    std::string error;
    if (!ReadMoistureConditions(conditions, error))
    {
        MoistureChecks out;
        out.Surface.Reason = out.Condensation.Reason = "设置有误：" + error;
        return out;
    }
    std::map<int, CQVTimberingVapour> vapour;
    const bool read = CQVTimberingVapour::ReadByIds(MaterialIdsOfWall(wall, materialIds), vapour);
    std::vector<MoistureLayer> layers = MoistureLayersFromWall(wall, vapour, materialIds);
    for (std::size_t i = 0; names && i < names->size() && i < layers.size(); ++i)
        if (layers[i].Name.empty())
            layers[i].Name = (*names)[i];
    MoistureChecks out = CheckMoisture(layers, coefficients, conditions);
    if (layersOut)
        *layersOut = layers;
    if (!read)
    {
        out.Condensation = CondensationCheck();
        out.Condensation.Reason = "读取材料的蒸汽渗透系数时出错";
    }
    return out;
}

std::string MoistureSummaryLine(const MoistureChecks& checks)
{
    const auto num = [](double v, int decimals)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::string(text);
    };
    std::string line = "防潮验算：内表面";
    const SurfaceCheck& s = checks.Surface;
    if (s.Possible)
        line += " " + num(s.SurfaceC, 2) + "°C " + (s.Passes ? "≥" : "<") + " 露点 " +
                num(s.DewPointC, 2) + "°C，" + (s.Passes ? "满足" : "不满足");
    else
        line += "无法验算（" + s.Reason + "）";
    line += "；内部冷凝：";
    const CondensationCheck& d = checks.Condensation;
    if (!d.Possible)
        return line + "无法验算（" + d.Reason + "）";
    if (d.Planes.empty())
        return line + "无冷凝面，满足";
    // The plane that decides: the first that cannot be judged, else the largest gain.
    const CondensationPlaneCheck* worst = nullptr;
    for (const CondensationPlaneCheck& p : d.Planes)
    {
        if (!p.Judged)
        {
            worst = &p;
            break;
        }
        if (!worst || p.GainPct / p.MaxGainPct > worst->GainPct / worst->MaxGainPct)
            worst = &p;
    }
    line += "有冷凝面，";
    if (!worst->Judged)
        return line + "无法判定（" + worst->Reason + "）";
    return line + "Δw " + num(worst->GainPct, 2) + "%（允许 " + num(worst->MaxGainPct, 0) +
           "%），" + (d.Passes ? "满足" : "不满足");
}

std::vector<int> MaterialIdsOfWall(const CQVWallData& wall, const std::vector<int>* materialIds)
{
    const CQVArray<CQVTimberingData> layers = wall.GetTimbering();
    std::vector<int> ids;
    for (int i = 0; i < layers.GetSize(); ++i)
        ids.push_back(static_cast<int>(LayerMaterialId(layers.GetAt(i), i, materialIds)));
    return ids;
}

std::vector<MoistureLayer> MoistureLayersFromWall(const CQVWallData& wall,
                                                  const std::map<int, CQVTimberingVapour>& vapour,
                                                  const std::vector<int>* materialIds)
{
    const CQVArray<CQVTimberingData> layers = wall.GetTimbering();
    std::vector<MoistureLayer> out;
    for (int i = 0; i < layers.GetSize(); ++i)
    {
        const CQVTimberingData& layer = layers.GetAt(i);
        MoistureLayer m;
        m.Name = layer.GetStuffName();
        m.ThickM = layer.GetThick();
        m.ConductivityC = layer.GetDrXs() * layer.GetDrXsXz();
        m.Density = layer.GetGMD();
        const auto found = vapour.find(static_cast<int>(LayerMaterialId(layer, i, materialIds)));
        if (found != vapour.end())
        {
            m.HasVapour = true;
            m.Permeability = found->second.Permeability;
            m.MaxGain = found->second.MaxGain;
        }
        out.push_back(m);
    }
    return out;
}
} // namespace envcat
