#include "MoistureCheck.h"

#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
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

// GB 50176-2016, 7.1.4–7.1.6 (the clause text as jianbiaoku.com gives it): where the
// inside of a construction may condense, the check is made at the condensation-
// calculation interface, "保温层与外侧密实材料层的交界处" (7.1.6): the outer face of the
// insulation where a dense layer lies outside it. Its temperature θc comes from the
// steady profile at the heating-period conditions (7.1.5), Ps,c from θc, and the
// vapour the interface keeps is what arrives through H0,i less what leaves through
// H0,e (7.1.4 rearranged for the rate): ωc = (Pi − Ps,c)/H0,i − (Ps,c − Pe)/H0,e.
// The insulation is a layer whose material has an allowed gain [Δw] (the materials of
// table 7.1.2); the clause names no single layer where there are several, so the outer
// face of each insulation layer with a dense layer outside is an interface and each
// must hold. A layer of no thickness is skipped when looking for the outer neighbour.
std::vector<CondensationInterfaceCheck> CheckInterfaces(const std::vector<MoistureLayer>& layers,
                                                        const MoistureConditions& m,
                                                        const MoisturePhysics::DiffusionResult& d)
{
    std::vector<CondensationInterfaceCheck> out;
    const auto insulation = [](const MoistureLayer& l)
    { return l.ThickM > 0.0 && std::isfinite(l.MaxGain); };
    for (std::size_t i = 0; i < layers.size(); ++i)
    {
        if (!insulation(layers[i]))
            continue;
        std::size_t j = i;
        while (j > 0 && !(layers[j - 1].ThickM > 0.0))
            --j;
        if (j == 0 || insulation(layers[j - 1]))
            continue; // nothing outside it, or more insulation
        const MoistureLayer& layer = layers[i];
        CondensationInterfaceCheck c;
        c.Interface = static_cast<int>(i);
        c.Layer = static_cast<int>(i);
        c.LayerName = layer.Name;
        c.TemperatureC = d.Temperature_C[i];
        c.SaturationPa = d.Saturation_Pa[i];
        c.InnerH = d.ResistanceFromInside_m2hPa_g[i];
        c.OuterH = d.TotalH_m2hPa_g - c.InnerH;
        c.MaxGainPct = layer.MaxGain;
        const double pi = d.InsideVapour_Pa, pe = d.OutsideVapour_Pa, psc = c.SaturationPa;
        c.RateG_m2h = (c.InnerH > 0.0 ? (pi - psc) / c.InnerH : 0.0) - (psc - pe) / c.OuterH;
        if (!(layer.Density > 0.0))
        {
            c.Reason =
                "保温材料" + QuotedMaterialName(layer.Name) + "没有干密度，无法计算重量湿度增量";
        }
        else
        {
            c.GainPct = c.RateG_m2h > 0.0
                            ? MoisturePhysics::MoistureGain_pct(c.RateG_m2h, m.HeatingDays,
                                                                layer.Density, layer.ThickM)
                            : 0.0;
            c.RequiredInnerH = MoisturePhysics::RequiredInnerVapourResistance_m2hPa_g(
                pi, psc, pe, c.OuterH, layer.Density, layer.ThickM, layer.MaxGain, m.HeatingDays);
            c.Judged = std::isfinite(c.GainPct) && std::isfinite(c.RateG_m2h);
            c.Passes = c.Judged && c.GainPct <= c.MaxGainPct;
            if (!c.Judged)
                c.Reason = "冷凝计算界面的冷凝强度无法计算";
        }
        out.push_back(c);
    }
    return out;
}

std::string Fixed(double v, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// An interface as the checks' texts name it: the outer surface, or the two layers it parts.
std::string InterfaceName(const std::vector<MoistureLayer>& layers, int k)
{
    const std::size_t at = static_cast<std::size_t>(k);
    if (k == 0)
        return "界面 0（外表面）";
    return "界面 " + Fixed(k, 0) + "（" + QuotedMaterialName(layers[at - 1].Name) + "与" +
           QuotedMaterialName(layers[at].Name) + "之间）";
}

// A construction with a vapour-tight layer: no vapour passes it, so nothing condenses
// by diffusion; vapour condenses only where the pressure of the air on an interface's
// side stays above the saturation pressure there. The inner surface is left to the
// surface check, the interfaces between two tight layers have no air reaching them.
void JudgeVapourTight(const std::vector<MoistureLayer>& layers, CondensationCheck& out)
{
    const MoisturePhysics::DiffusionResult& d = out.Diffusion;
    const int n = static_cast<int>(layers.size());
    std::string tight;
    for (int j = d.TightOuter; j <= d.TightInner; ++j)
    {
        const MoistureLayer& layer = layers[static_cast<std::size_t>(j)];
        const std::string name = QuotedMaterialName(layer.Name);
        if (layer.ThickM > 0.0 && std::isnan(layer.Resistance) && layer.Permeability == 0.0 &&
            tight.find(name) == std::string::npos)
            tight += (tight.empty() ? "" : "、") + name;
    }
    out.Reason = tight + "不透水蒸气，构造内无水蒸气渗透";
    std::string saturated;
    for (int k = 0; k < n; ++k)
    {
        const std::size_t at = static_cast<std::size_t>(k);
        const bool roomSide = k > d.TightInner;
        if (!roomSide && k > d.TightOuter)
            continue;
        const double p = d.Vapour_Pa[at], ps = d.Saturation_Pa[at];
        if (!(p > ps))
            continue;
        out.SaturatedInterfaces.push_back(k);
        saturated += "；" + InterfaceName(layers, k) + "温度 " + Fixed(d.Temperature_C[at], 2) +
                     "°C，饱和水蒸气分压 " + Fixed(ps, 1) + " Pa 低于" +
                     (roomSide ? "室内水蒸气分压 Pi " : "室外水蒸气分压 Pe ") + Fixed(p, 1) +
                     " Pa，产生冷凝";
    }
    out.Judged = true;
    out.Passes = out.SaturatedInterfaces.empty();
    out.Reason += out.Passes ? "，不产生内部冷凝" : saturated;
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
                // Every material the check lacks, so that all can be entered at once.
                std::string names;
                for (std::size_t k = static_cast<std::size_t>(&layer - layers.data());
                     k < layers.size(); ++k)
                {
                    const MoistureLayer& l = layers[k];
                    const std::string name = QuotedMaterialName(l.Name);
                    if (l.ThickM > 0.0 && !l.HasVapour && names.find(name) == std::string::npos)
                    {
                        names += (names.empty() ? "" : "、") + name;
                        out.MissingVapourLayers.push_back(static_cast<int>(k));
                    }
                }
                out.Reason = "材料" + names + "没有蒸汽渗透系数或蒸汽渗透阻，无法进行内部冷凝验算";
                return out;
            }
            const bool sheet = !std::isnan(layer.Resistance);
            if (sheet && !(std::isfinite(layer.Resistance) && layer.Resistance > 0.0 &&
                           layer.Permeability == 0.0))
            {
                out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                             "的蒸汽渗透阻无效（薄片材料只有蒸汽渗透阻，且应大于 0），"
                             "无法进行内部冷凝验算";
                return out;
            }
            if (!sheet && !(layer.Permeability >= 0.0 && std::isfinite(layer.Permeability)))
            {
                out.Reason = "材料" + QuotedMaterialName(layer.Name) +
                             "的蒸汽渗透系数无效，无法进行内部冷凝验算";
                return out;
            }
            v.R_m2K_W = layer.ThickM / layer.ConductivityC;
            // A thin sheet's resistance is given whole, whatever its thickness; a
            // vapour-tight layer (permeability 0) has an infinite one.
            if (sheet)
                v.H_m2hPa_g = layer.Resistance;
            else if (layer.Permeability == 0.0)
                v.H_m2hPa_g = std::numeric_limits<double>::infinity();
            else
                v.H_m2hPa_g = MoisturePhysics::LayerVapourResistance_m2hPa_g(layer.ThickM,
                                                                             layer.Permeability);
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
    if (out.VapourTight())
    {
        JudgeVapourTight(layers, out);
        return out;
    }
    bool inside = false; // a Glaser plane inside the construction or on its outer face
    for (const MoisturePhysics::CondensationPlane& plane : out.Diffusion.Planes)
    {
        CondensationPlaneCheck p;
        p.Interface = plane.Interface;
        p.RateG_m2h = plane.Rate_g_m2h;
        JudgePlane(layers, m, out.Diffusion, p);
        inside = inside || p.Interface < static_cast<int>(layers.size());
        out.Planes.push_back(p);
    }
    out.Interfaces = CheckInterfaces(layers, m, out.Diffusion);
    if (out.Interfaces.empty())
    {
        // No interface to judge a gain at: the vapour line must stay below saturation
        // at every interface (7.1.3); a plane on the inner surface is the surface check's.
        out.Judged = true;
        out.Passes = !inside;
        if (inside)
            out.Reason = kNoInterfaceCondensesText;
        return out;
    }
    out.Judged = true;
    out.Passes = true;
    for (const CondensationInterfaceCheck& at : out.Interfaces)
    {
        if (!at.Judged && out.Judged)
            out.Reason = at.Reason;
        out.Judged = out.Judged && at.Judged;
        out.Passes = out.Passes && at.Passes;
    }
    out.Passes = out.Judged && out.Passes;
    return out;
}

long LayerMaterialId(const CQVTimberingData& layer, int i, const std::vector<int>* materialIds)
{
    if (materialIds && i < static_cast<int>(materialIds->size()))
        return (*materialIds)[static_cast<std::size_t>(i)];
    return layer.GetStuffID();
}
// A layer's material name: its object's, else the one given beside the layers.
std::string NameOfLayer(const CQVArray<CQVTimberingData>& layers, int i,
                        const std::vector<std::string>* names)
{
    const std::string own = layers.GetAt(i).GetStuffName();
    if (own.empty() && names && i < static_cast<int>(names->size()))
        return (*names)[static_cast<std::size_t>(i)];
    return own;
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
                             const MoistureConditions& conditions, const ElementBoundary& boundary)
{
    MoistureChecks out;
    out.Boundary = boundary;
    out.Conditions = conditions;
    if (!boundary.IsValid())
    {
        out.Surface.Reason = out.Condensation.Reason = "边界的温度无效";
        return out;
    }
    if (boundary.Side == ElementBoundary::Kind::Interior)
    {
        out.Applies = false;
        out.NotApplied = kInteriorNoChecksText;
        return out;
    }
    if (boundary.Side == ElementBoundary::Kind::Unheated)
        out.Conditions.OutsideDesignC = out.Conditions.OutsideMeanC = boundary.TemperatureC;
    out.Surface = CheckSurface(layers, coefficients, out.Conditions);
    out.Condensation = CheckCondensation(layers, coefficients, out.Conditions);
    return out;
}

MoistureChecks CheckWallMoisture(const CQVWallData& wall, const SurfaceCoefficients& coefficients,
                                 const std::vector<int>* materialIds,
                                 const std::vector<std::string>* names,
                                 std::vector<MoistureLayer>* layersOut,
                                 const ElementBoundary* boundary, const MoistureConditions* given)
{
    MoistureConditions conditions;
    std::string error;
    if (given)
        conditions = *given;
    else if (!ReadMoistureConditions(conditions, error))
    {
        MoistureChecks out;
        out.Surface.Reason = out.Condensation.Reason = "设置有误：" + error;
        return out;
    }
    ElementBoundary side;
    if (boundary)
        side = *boundary;
    else if (!CQVBoundary::ReadForConstruction(wall.BSCId, side))
    {
        MoistureChecks out;
        out.Surface.Reason = out.Condensation.Reason = "读取围护结构的边界时出错";
        return out;
    }
    std::map<int, CQVTimberingVapour> vapour;
    const bool read = CQVTimberingVapour::ReadByIds(MaterialIdsOfWall(wall, materialIds), vapour);
    std::vector<MoistureLayer> layers = MoistureLayersFromWall(wall, vapour, materialIds);
    for (std::size_t i = 0; names && i < names->size() && i < layers.size(); ++i)
        if (layers[i].Name.empty())
            layers[i].Name = (*names)[i];
    MoistureChecks out = CheckMoisture(layers, coefficients, conditions, side);
    if (layersOut)
        *layersOut = layers;
    if (!read && out.Applies)
    {
        out.Condensation = CondensationCheck();
        out.Condensation.Reason = "读取材料的蒸汽渗透系数时出错";
    }
    else if (!AddSourceOfMissingVapour(wall, out, materialIds, names))
        out.Condensation.Reason += "（读取材料来源时出错）";
    return out;
}

bool AddSourceOfMissingVapour(const CQVWallData& wall, MoistureChecks& checks,
                              const std::vector<int>* materialIds,
                              const std::vector<std::string>* names)
{
    const CQVArray<CQVTimberingData> layers = wall.GetTimbering();
    const std::vector<int>& missing = checks.Condensation.MissingVapourLayers;
    std::string notes;
    for (const int i : missing)
    {
        if (i < 0 || i >= layers.GetSize())
            continue;
        CQVRecordSource source;
        if (!CQVRecordSource::Read(
                CQVRecordSource::kMaterial,
                static_cast<int>(LayerMaterialId(layers.GetAt(i), i, materialIds)), source))
            return false;
        if (source.Note.empty())
            continue;
        // One material: "材料来源：…"; several: each named.
        notes +=
            (notes.empty() ? "" : "；") +
            (missing.size() == 1 ? std::string("材料来源：")
                                 : QuotedMaterialName(NameOfLayer(layers, i, names)) + "来源：") +
            std::string(source.GetText());
    }
    if (!notes.empty())
        checks.Condensation.Reason += "（" + notes + "）";
    return true;
}

std::string MoistureSummaryLine(const MoistureChecks& checks)
{
    const auto num = [](double v, int decimals)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", decimals, v);
        return std::string(text);
    };
    if (!checks.Applies)
        return "防潮验算：" + checks.NotApplied;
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
    if (d.VapourTight())
        return line + d.Reason + "，" + (d.Passes ? "满足" : "不满足");
    if (d.Interfaces.empty())
        return line + (d.Passes ? "不产生冷凝，满足" : "有冷凝，不满足（第7.1.3条）");
    if (!d.Judged)
        return line + "无法判定（" + d.Reason + "）";
    // The interface that decides: the largest share of its allowance.
    const CondensationInterfaceCheck* worst = &d.Interfaces.front();
    for (const CondensationInterfaceCheck& c : d.Interfaces)
        if (c.GainPct / c.MaxGainPct > worst->GainPct / worst->MaxGainPct)
            worst = &c;
    if (!(worst->RateG_m2h > 0.0))
        return line + "冷凝计算界面不冷凝，满足";
    return line + "冷凝计算界面 Δw " + num(worst->GainPct, 2) + "%（允许 " +
           num(worst->MaxGainPct, 0) + "%），" + (d.Passes ? "满足" : "不满足");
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
            m.Resistance = found->second.Resistance;
            m.MaxGain = found->second.MaxGain;
        }
        out.push_back(m);
    }
    return out;
}
} // namespace envcat
