#include "EvaluationSheetEnvelope.h"

#include <cmath>
#include <cstdio>

namespace envcat::drawing
{
namespace
{
std::string Num(double v, int decimals)
{
    if (!std::isfinite(v))
        return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

void Bridges(const SheetEnvelope& e, std::vector<SheetParagraph>& out)
{
    out.push_back(
        {std::string("平均传热系数（") + envcat::kAverageCoefficientClause + "：Km = K + Σψ·l/A）",
         true, false});
    for (std::size_t i = 0; i < e.Bridges.size(); ++i)
    {
        const ThermalBridge& b = e.Bridges[i];
        out.push_back({std::to_string(i + 1) + ". " + std::string(b.Kind) +
                           "：ψ = " + Num(b.Psi, 3) + " W/(m·K)，l/A = " + Num(b.LengthPerArea, 3) +
                           " m/m²，ψ·l/A = " + Num(b.Psi * b.LengthPerArea, 3) + " W/(m²·K)" +
                           (b.Source.empty() ? std::string("（来源未注明）")
                                             : "（来源：" + std::string(b.Source) + "）"),
                       false, false});
    }
    const envcat::AverageCoefficient& w = e.WinterKm;
    const envcat::AverageCoefficient& s = e.SummerKm;
    if (!w.Valid || !s.Valid)
    {
        out.push_back({"无法计算 Km：" + (w.Valid ? s.Reason : w.Reason), false, true});
        return;
    }
    out.push_back({"Σψ·l/A = " + Num(w.Bridges, 3) + " W/(m²·K)；冬季 Km = " + Num(w.K, 3) + " + " +
                       Num(w.Bridges, 3) + " = " + Num(w.Km, 3) +
                       " W/(m²·K)，夏季 Km = " + Num(s.Km, 3) + " W/(m²·K)。限值比较用 Km。",
                   false, false});
}

void Summer(const SheetEnvelope& e, std::vector<SheetParagraph>& out)
{
    const envcat::SummerCheck& c = e.Summer;
    out.push_back(
        {"隔热验算（GB 50176-2016 第6章，" +
             (e.Day.Orientation.empty() ? std::string("屋面或东、西外墙") : e.Day.Orientation) +
             "，" + e.Room.Caption() + "）",
         true, false});
    std::string day = "夏季设计日：";
    if (e.Day.AirHourly.empty())
        day += "室外气温最高 " + Num(e.Day.AirMaxC, 1) + "°C（" + Num(e.Day.AirMaxHour, 0) +
               " 时），平均 " + Num(e.Day.AirMeanC, 1) + "°C";
    else
        day += "室外气温逐时值（最高 " + Num(e.Day.AirMaximum(), 1) + "°C）";
    if (e.Day.SolarHourly.empty())
        day += "；太阳辐射照度最高 " + Num(e.Day.SolarMax, 0) + " W/m²（" +
               Num(e.Day.SolarMaxHour, 0) + " 时），平均 " + Num(e.Day.SolarMean, 0) + " W/m²";
    else
        day += "；太阳辐射照度逐时值";
    day += "；来源：" + (e.Day.Source.empty() ? std::string("未注明") : e.Day.Source);
    out.push_back({day, false, false});
    if (!c.Possible)
    {
        out.push_back({"无法验算：" + c.Reason, false, true});
        return;
    }
    out.push_back({"外表面太阳辐射吸收系数 ρs = " + Num(c.Absorptance, 2) +
                       (e.AbsorptanceSource.empty() ? std::string()
                                                    : "（来源：" + e.AbsorptanceSource + "）") +
                       "；αe = " + Num(c.AlphaE, 2) + "，αi = " + Num(c.AlphaI, 2) +
                       " W/(m²·K)；热惰性指标 D = " + Num(c.D, 2),
                   false, false});
    out.push_back({std::string("方法：") + envcat::kSummerMethodText, false, false});
    out.push_back({"室外综合温度：平均 " + Num(c.SolAirMeanC, 2) + "°C，最高 " +
                       Num(c.SolAirMaxC, 2) + "°C（" + Num(c.SolAirMaxHour, 1) +
                       " 时）；内表面温度：平均 " + Num(c.InnerMeanC, 2) + "°C，计算谐波 " +
                       std::to_string(c.Harmonics) + " 个",
                   false, false});
    if (e.Room.Ventilation == envcat::SummerRoom::Kind::AirConditioned &&
        !e.Room.AllowanceSource.empty())
        out.push_back({"允许温升来源：" + e.Room.AllowanceSource, false, false});
    out.push_back({"内表面最高温度 θi,max = " + Num(c.InnerMaxC, 2) + "°C（" +
                       Num(c.InnerMaxHour, 1) + " 时）" + (c.Passes ? " ≤ " : " > ") + c.LimitText +
                       "：" + (c.Passes ? "满足" : "不满足"),
                   false, !c.Passes});
}
} // namespace

std::vector<SheetParagraph> EnvelopeParagraphs(const SheetEnvelope& envelope)
{
    std::vector<SheetParagraph> out;
    if (!envelope.Bridges.empty())
        Bridges(envelope, out);
    if (envelope.HasSummer)
        Summer(envelope, out);
    return out;
}
} // namespace envcat::drawing
