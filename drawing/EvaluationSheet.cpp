#include "EvaluationSheet.h"

#include "SheetWriter.h"

#include "AtomicFile.h"
#include "CairoPainter.h"
#include "EnvelopeLimits.h"
#include "EvaluationSheetFont.h"
#include "SectionFont.h"
#include "SectionRender.h"
#include "SectionSource.h"
#include "ThermalSettings.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace envcat::drawing
{
namespace
{
// A4 in points, and the page's proportions.
constexpr double kPageW = 595.0, kPageH = 842.0;
constexpr double kMargin = 36.0;
constexpr double kTitleSize = 16.0, kHeadingSize = 10.0, kBodySize = 8.0, kTableSize = 7.2;
constexpr double kUnitSize = 6.0;
constexpr double kRow = 11.5;             // table row pitch
constexpr double kLine = 11.0;            // body line pitch
constexpr double kSectionWidthPx = 800.0; // the drawing is laid out at this width, then scaled

const char* Verdict(bool passes)
{
    return passes ? "满足" : "不满足";
}

// Lays texts out from the top of the page down.
class Writer : public SheetWriter
{
public:
    explicit Writer(SheetLayout& out) : SheetWriter(out, kLine, 1.35) {}
};

std::string Num(double v, int decimals)
{
    return FormatNumber(v, decimals);
}

// printf, not std::to_string: that would give libenvcat a GNU-unique symbol, and such a
// library can never be unloaded.
std::string Int(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

// A small positive value with three significant digits in fixed notation (the tables of
// vapour permeability print 0.0000158); 0 as "0".
std::string Significant(double v)
{
    if (v == 0.0)
        return "0";
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    return FormatNumber(v, decimals);
}

struct Column
{
    const char* Title;
    const char* Unit;
    double Width; // pt
};

// The layer table's columns: 序号, material, then the numbers.
constexpr Column kColumns[] = {
    {"序号", "", 18},    {"材料(外→内)", "", 118}, {"d", "mm", 32},    {"λ", "W/(m·K)", 38},
    {"a", "", 28},       {"λc", "W/(m·K)", 38},    {"ρ", "kg/m³", 34}, {"c", "kJ/(kg·K)", 38},
    {"R", "m²·K/W", 36}, {"S", "W/(m²·K)", 38},    {"D", "", 30},      {"μ", "g/(m·h·Pa)", 60},
};

// A table's head at the left margin: a rule, the column titles, their units and a rule
// under them. Gives the table's right end.
template <std::size_t N> double TableHead(const Column (&columns)[N], Writer& w)
{
    const double x0 = kMargin;
    double x1 = x0;
    for (const Column& c : columns)
        x1 += c.Width;
    w.Rule(x0, x1);
    w.Skip(kRow - 2.0);
    double x = x0;
    for (const Column& c : columns)
    {
        w.Put(c.Title, x + 2.0, w.Y(), kTableSize, true);
        x += c.Width;
    }
    w.Skip(kUnitSize + 2.0);
    x = x0;
    for (const Column& c : columns)
    {
        if (*c.Unit)
            w.Put(c.Unit, x + 2.0, w.Y(), kUnitSize);
        x += c.Width;
    }
    w.Skip(3.0);
    w.Rule(x0, x1);
    return x1;
}

// The vapour column of a layer: its permeability, a thin sheet's resistance H, or
// "无数据".
std::string VapourCell(const SheetLayer& l)
{
    if (!l.HasVapour)
        return "无数据";
    return std::isnan(l.Resistance) ? Significant(l.Permeability) : "H " + Num(l.Resistance, 1);
}

void LayerTable(const SheetInput& in, Writer& w)
{
    const double x0 = kMargin;
    w.Skip(6.0);
    const double x1 = TableHead(kColumns, w);
    double x = x0;
    double sumR = 0.0, sumD = 0.0;
    for (std::size_t i = 0; i < in.Layers.size(); ++i)
    {
        const SheetLayer& l = in.Layers[i];
        w.Skip(kRow);
        const std::string cells[] = {
            Int(static_cast<int>(i + 1)),
            FitText(l.Name.empty() ? std::string("(未命名材料)") : l.Name, kTableSize,
                    kColumns[1].Width - 4.0),
            Num(l.ThickMm, 1),
            Num(l.Lambda, 3),
            Num(l.Factor, 2),
            Num(l.Lambda * l.Factor, 3),
            Num(l.Density, 0),
            Num(l.SpecificHeat, 2),
            Num(l.R, 3),
            Num(l.S, 2),
            Num(l.D, 2),
            VapourCell(l),
        };
        x = x0;
        for (std::size_t c = 0; c < std::size(kColumns); ++c)
        {
            w.Put(cells[c], x + 2.0, w.Y(), kTableSize, false, c == 11 && !l.HasVapour);
            x += kColumns[c].Width;
        }
        sumR += l.R;
        sumD += l.D;
    }
    w.Skip(3.5);
    w.Rule(x0, x1);
    w.Skip(kRow);
    const double r0 = 1.0 / in.Surfaces.Inner + sumR + 1.0 / in.Surfaces.OuterWinter;
    w.Put("合计  ΣR = " + Num(sumR, 3) + " m²·K/W   ΣD = " + Num(sumD, 2) +
              "   R0 = Ri + ΣR + Re = " + Num(r0, 3) + " m²·K/W (冬季)",
          x0 + 2.0, w.Y(), kTableSize);
    w.Skip(3.5);
    w.Rule(x0, x1);
    if (std::any_of(in.Layers.begin(), in.Layers.end(),
                    [](const SheetLayer& l) { return l.HasVapour && !std::isnan(l.Resistance); }))
    {
        w.Skip(kRow - 2.0);
        w.Put("H：薄片材料（油毡、薄膜）整层的蒸汽渗透阻，m²·h·Pa/g", x0 + 2.0, w.Y(), kUnitSize);
    }
}

// The results' heading: the method the settings choose, the other beside it.
std::string ResultsHeading(Nerova::ThermalMethod method)
{
    return method == Nerova::ThermalMethodISO13786
               ? "计算结果（采用 ISO 13786 周期传热矩阵法；GB 50176 谐波法并列对照）"
               : "计算结果（采用 GB 50176 谐波法；ISO 13786 周期传热矩阵法并列对照）";
}

void ResultsTable(const SheetInput& in, Writer& w)
{
    w.Paragraph(ResultsHeading(in.Method), kHeadingSize, true);
    w.Paragraph("表面换热系数：内表面 αi " + Num(in.Surfaces.Inner, 2) + "，外表面夏季 αe " +
                    Num(in.Surfaces.OuterSummer, 2) + "，外表面冬季 αe " +
                    Num(in.Surfaces.OuterWinter, 2) + " W/(m²·K)",
                kBodySize);
    const double cols[] = {kMargin, kMargin + 170.0, kMargin + 270.0, kMargin + 370.0};
    w.Skip(4.0);
    w.Rule(cols[0], cols[3]);
    w.Skip(kRow - 1.0);
    w.Put("项目", cols[0] + 2.0, w.Y(), kTableSize, true);
    const bool iso = in.Method == Nerova::ThermalMethodISO13786;
    w.Put(std::string("GB 50176 谐波法") + (iso ? "" : "（采用）"), cols[1] + 2.0, w.Y(),
          kTableSize, true);
    w.Put(std::string("ISO 13786 矩阵法") + (iso ? "（采用）" : ""), cols[2] + 2.0, w.Y(),
          kTableSize, true);
    w.Skip(3.5);
    w.Rule(cols[0], cols[3]);
    // The rows that apply to the element's boundary: the outdoor coefficients and the
    // summer attenuation and delay face the outdoor air; the coefficient between rooms
    // (both surfaces inner) is for an element with a room or an unheated space outside.
    using Side = ElementBoundary::Kind;
    const Side side = in.Checks.Boundary.Side;
    const struct Row
    {
        const char* Name;
        double Gb, Iso;
        int Decimals;
        bool Shown;
    } rows[] = {
        {"夏季传热系数 K (W/(m²·K))", in.Gb.SummerU, in.Iso.SummerU, 3, side == Side::Exterior},
        {"冬季传热系数 K (W/(m²·K))", in.Gb.WinterU, in.Iso.WinterU, 3, side != Side::Interior},
        {"两侧内表面传热系数 K (W/(m²·K))", in.Gb.InnerU, in.Iso.InnerU, 3, side != Side::Exterior},
        {"衰减倍数 ν0", in.Gb.Attenuation, in.Iso.Attenuation, 2, side == Side::Exterior},
        {"延迟时间 ξ0 (h)", in.Gb.DelayH, in.Iso.DelayH, 1, side == Side::Exterior},
        {"热惰性指标 D", in.Gb.D, std::nan(""), 2, true},
    };
    for (const Row& r : rows)
    {
        if (!r.Shown)
            continue;
        w.Skip(kRow);
        w.Put(r.Name, cols[0] + 2.0, w.Y(), kTableSize);
        w.Put(Num(r.Gb, r.Decimals), cols[1] + 2.0, w.Y(), kTableSize);
        w.Put(Num(r.Iso, r.Decimals), cols[2] + 2.0, w.Y(), kTableSize);
    }
    w.Skip(3.5);
    w.Rule(cols[0], cols[3]);
}

void SurfaceCheckText(const SheetInput& in, Writer& w)
{
    const envcat::MoistureConditions& m = in.Checks.Conditions;
    const envcat::SurfaceCheck& s = in.Checks.Surface;
    w.Paragraph("内表面结露验算", kHeadingSize, true);
    const ElementBoundary& b = in.Checks.Boundary;
    w.Paragraph("外侧边界：" + b.Caption() +
                    (b.Side == ElementBoundary::Kind::Unheated ? "（以此温度代替室外温度）" : ""),
                kBodySize);
    if (!in.Checks.Applies)
    {
        w.Paragraph("不验算：" + in.Checks.NotApplied, kBodySize);
        return;
    }
    w.Paragraph("室内空气 " + Num(m.InsideC, 1) + "°C，相对湿度 " + Num(m.InsideRH, 0) + "%；冬季" +
                    (b.Side == ElementBoundary::Kind::Unheated ? "外侧" : "室外") + "计算温度 " +
                    Num(m.OutsideDesignC, 1) + "°C",
                kBodySize);
    if (!s.Possible)
    {
        w.Paragraph("无法验算：" + s.Reason, kBodySize, false, true);
        return;
    }
    w.Paragraph("内表面温度 θi = " + Num(s.SurfaceC, 2) + "°C，室内空气露点温度 td = " +
                    Num(s.DewPointC, 2) + "°C，θi − td = " + Num(s.MarginK, 2) + " K：" +
                    Verdict(s.Passes) + (s.Passes ? "（内表面不结露）" : "（内表面结露）"),
                kBodySize, false, !s.Passes);
}

// A construction with a vapour-tight layer: no vapour passes, each side keeps its air's
// pressure, and the verdict is whether any interface lies below it in saturation.
void VapourTightText(const envcat::CondensationCheck& d, Writer& w)
{
    w.Paragraph("室内水蒸气分压 Pi = " + Num(d.Diffusion.InsideVapour_Pa, 1) +
                    " Pa，室外水蒸气分压 Pe = " + Num(d.Diffusion.OutsideVapour_Pa, 1) +
                    " Pa；不透水蒸气层的蒸汽渗透阻为无穷大，水蒸气渗透量为 0：其室内侧各界面"
                    "水蒸气分压为 Pi，室外侧各界面为 Pe，两不透水蒸气层之间无水蒸气渗透",
                kBodySize);
    w.Paragraph(d.Reason + "：" + Verdict(d.Passes), kBodySize, false, !d.Passes);
    w.Paragraph(std::string("结论：") + Verdict(d.Passes), kBodySize, true, !d.Passes);
}

void CondensationCheckText(const SheetInput& in, Writer& w)
{
    const envcat::MoistureConditions& m = in.Checks.Conditions;
    const envcat::CondensationCheck& d = in.Checks.Condensation;
    w.Paragraph("内部冷凝验算（采暖期，GB 50176-2016 第7.1节）", kHeadingSize, true);
    if (!in.Checks.Applies)
    {
        w.Paragraph("不验算：" + in.Checks.NotApplied, kBodySize);
        return;
    }
    w.Paragraph("采暖期" +
                    std::string(in.Checks.Boundary.Side == ElementBoundary::Kind::Unheated
                                    ? "外侧"
                                    : "室外平均") +
                    "温度 " + Num(m.OutsideMeanC, 1) + "°C，平均相对湿度 " +
                    Num(m.OutsideMeanRH, 0) + "%，采暖期 " + Num(m.HeatingDays, 0) + " 天",
                kBodySize);
    if (!d.Possible)
    {
        w.Paragraph("无法验算：" + d.Reason, kBodySize, false, true);
        return;
    }
    if (d.VapourTight())
    {
        VapourTightText(d, w);
        return;
    }
    w.Paragraph("室内水蒸气分压 Pi = " + Num(d.Diffusion.InsideVapour_Pa, 1) +
                    " Pa，室外水蒸气分压 Pe = " + Num(d.Diffusion.OutsideVapour_Pa, 1) +
                    " Pa，总蒸汽渗透阻 H0 = " + Num(d.Diffusion.TotalH_m2hPa_g, 1) + " m²·h·Pa/g",
                kBodySize);
    if (d.Interfaces.empty())
        w.Paragraph(d.Passes ? "无保温层与外侧密实层的冷凝计算界面；各界面水蒸气分压均不高于饱和"
                               "水蒸气分压，不产生内部冷凝：满足"
                             : std::string(envcat::kNoInterfaceCondensesText) + "：不满足",
                    kBodySize, false, !d.Passes);
    for (const envcat::CondensationInterfaceCheck& c : d.Interfaces)
    {
        w.Paragraph("冷凝计算界面：界面 " + Int(c.Interface) + "（保温层" +
                        envcat::QuotedMaterialName(c.LayerName) +
                        "外侧），θc = " + Num(c.TemperatureC, 2) +
                        "°C，Ps,c = " + Num(c.SaturationPa, 1) + " Pa，H0,i = " + Num(c.InnerH, 1) +
                        "，H0,e = " + Num(c.OuterH, 1) + " m²·h·Pa/g",
                    kBodySize, false, false, 0.0);
        std::string text = "冷凝强度 ωc = " + Num(c.RateG_m2h, 4) + " g/(m²·h)";
        if (c.Judged)
            text += (c.RateG_m2h > 0.0 ? "，采暖期重量湿度增量 Δw = " + Num(c.GainPct, 2) + "%"
                                       : std::string("（不冷凝），Δw = 0%")) +
                    (c.Passes ? " ≤ " : " > ") + "允许增量 [Δw] " + Num(c.MaxGainPct, 0) +
                    "%；界面内侧所需蒸汽渗透阻 H0,i = " + Num(c.RequiredInnerH, 1) +
                    " m²·h·Pa/g：" + Verdict(c.Passes);
        else
            text += "；无法判定：" + c.Reason;
        w.Paragraph(text, kBodySize, false, !c.Passes, 0.0);
    }
    // Glaser's planes, as the drawing marks them: detail without a verdict of their own.
    for (const envcat::CondensationPlaneCheck& p : d.Planes)
        w.Paragraph("各界面（Glaser 图解）冷凝面：界面 " + Int(p.Interface) +
                        (p.Layer >= 0 ? "（" + envcat::QuotedMaterialName(p.LayerName) +
                                            "外侧） ωc = " + Num(p.RateG_m2h, 4) + " g/(m²·h)"
                                      : std::string("（内表面，见内表面结露验算）")),
                    kBodySize, false, false, 0.0);
    if (d.Judged)
        w.Paragraph(std::string("结论：") + Verdict(d.Passes), kBodySize, true, !d.Passes);
    else
        w.Paragraph("结论：无法判定（" + d.Reason + "）", kBodySize, true, true);
}

// The columns of the diffusion detail under the drawing.
constexpr Column kDiffusionColumns[] = {
    {"界面", "", 26},          {"位置(外→内)", "", 150},
    {"θ", "°C", 40},           {"Ps", "Pa", 44},
    {"P", "Pa", 44},           {"P(Glaser)", "Pa", 50},
    {"H0,i", "m²·h·Pa/g", 56}, {"内侧层 H", "m²·h·Pa/g", 56},
    {"冷凝", "g/(m²·h)", 57},
};

// The height the diffusion detail takes: heading, column titles and units, a row per
// interface; 0 when there is no diffusion to show.
double DiffusionDetailHeight(const SheetInput& in)
{
    const envcat::CondensationCheck& d = in.Checks.Condensation;
    if (!in.Checks.Applies || !d.Possible)
        return 0.0;
    return kLine * 1.35 + 6.0 + kRow + kUnitSize + 5.0 +
           static_cast<double>(d.Diffusion.Temperature_C.size()) * kRow + 4.0;
}

// What lies at an interface: the outer or inner surface, or the two layers it parts.
std::string InterfacePlace(const SheetInput& in, std::size_t i)
{
    const std::size_t n = in.Layers.size();
    const auto name = [&](std::size_t k)
    { return envcat::QuotedMaterialName(k < n ? in.Layers[k].Name : std::string()); };
    if (i == 0)
        return "外表面 " + name(0);
    if (i >= n)
        return "内表面 " + name(n - 1);
    return name(i - 1) + "|" + name(i);
}

// The heating-period diffusion interface by interface (outer surface first): the
// temperature, the saturation pressure, the vapour pressure without and with
// condensation (Glaser), the resistance from the room to it and of the layer inside it,
// and the rate where vapour condenses. The inputs of the internal check in full.
void DiffusionDetail(const SheetInput& in, Writer& w)
{
    if (DiffusionDetailHeight(in) <= 0.0)
        return;
    const MoisturePhysics::DiffusionResult& d = in.Checks.Condensation.Diffusion;
    w.Paragraph("蒸汽渗透计算（采暖期，各界面；Glaser 图解）", kBodySize, true);
    const double x0 = kMargin;
    w.Skip(4.0);
    const double x1 = TableHead(kDiffusionColumns, w);
    double x = x0;
    const std::size_t count = d.Temperature_C.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string rate;
        for (const MoisturePhysics::CondensationPlane& p : d.Planes)
            if (p.Interface == static_cast<int>(i))
                rate = Num(p.Rate_g_m2h, 4);
        // The layer on the room side of the interface, whose resistance lies inside it.
        const bool layerInside = i < count - 1 && i + 1 < d.ResistanceFromInside_m2hPa_g.size();
        const std::string cells[] = {
            Int(static_cast<int>(i)),
            FitText(InterfacePlace(in, i), kTableSize, kDiffusionColumns[1].Width - 4.0),
            Num(d.Temperature_C[i], 2),
            Num(d.Saturation_Pa[i], 1),
            Num(d.Vapour_Pa[i], 1),
            Num(d.VapourCondensing_Pa[i], 1),
            Num(d.ResistanceFromInside_m2hPa_g[i], 1),
            layerInside
                ? Num(d.ResistanceFromInside_m2hPa_g[i] - d.ResistanceFromInside_m2hPa_g[i + 1], 1)
                : std::string(),
            rate.empty() ? std::string("-") : rate,
        };
        w.Skip(kRow);
        x = x0;
        for (std::size_t c = 0; c < std::size(kDiffusionColumns); ++c)
        {
            w.Put(cells[c], x + 2.0, w.Y(), kTableSize, false, c == 8 && !rate.empty());
            x += kDiffusionColumns[c].Width;
        }
    }
    w.Skip(3.5);
    w.Rule(x0, x1);
}

// Paints everything in the regular face, headings standing out by size: one face to
// embed. Texts go in the sheet's cut face when there is one, else in the face by name.
class SheetPainter : public SectionPainter
{
public:
    SheetPainter(SectionPainter& inner, cairo_t* cr, cairo_font_face_t* face)
        : m_inner(inner), m_cr(cr), m_face(face)
    {
    }
    void BeginGroup(const std::string& id) override { m_inner.BeginGroup(id); }
    void EndGroup() override { m_inner.EndGroup(); }
    void PushClip(double x, double y, double w, double h) override { m_inner.PushClip(x, y, w, h); }
    void PopClip() override { m_inner.PopClip(); }
    void FillRect(double x, double y, double w, double h, Rgb fill) override
    {
        m_inner.FillRect(x, y, w, h, fill);
    }
    void FillHatch(double x, double y, double w, double h, Hatch hatch, double step) override
    {
        m_inner.FillHatch(x, y, w, h, hatch, step);
    }
    void StrokeRect(double x, double y, double w, double h, Rgb stroke, double width) override
    {
        m_inner.StrokeRect(x, y, w, h, stroke, width);
    }
    void Polyline(const std::vector<double>& xy, Rgb stroke, double width, bool dashed) override
    {
        m_inner.Polyline(xy, stroke, width, dashed);
    }
    void Circle(double cx, double cy, double r, Rgb stroke, double width) override
    {
        m_inner.Circle(cx, cy, r, stroke, width);
    }
    void Segments(const std::vector<double>& xy, Rgb stroke, double width) override
    {
        m_inner.Segments(xy, stroke, width);
    }
    void Dots(const std::vector<double>& xy, double r, Rgb fill) override
    {
        m_inner.Dots(xy, r, fill);
    }
    void Text(const std::string& text, double x, double y, double size, bool, Rgb colour) override
    {
        if (!m_face)
        {
            m_inner.Text(text, x, y, size, false, colour);
            return;
        }
        cairo_set_font_face(m_cr, m_face);
        cairo_set_font_size(m_cr, size);
        cairo_set_source_rgb(m_cr, colour.R, colour.G, colour.B);
        cairo_move_to(m_cr, x, y);
        cairo_show_text(m_cr, DrawableText(text).c_str());
    }

private:
    SectionPainter& m_inner;
    cairo_t* m_cr;
    cairo_font_face_t* m_face;
};

// Every text the page of the layout shows (the sheet draws all in the regular face).
std::vector<std::string> PageTexts(const SheetLayout& layout)
{
    std::vector<std::string> texts;
    for (const SheetText& t : layout.Texts)
        texts.push_back(t.Text);
    SectionTexts section = TextsOf(layout.Section);
    texts.insert(texts.end(), section.Regular.begin(), section.Regular.end());
    texts.insert(texts.end(), section.Bold.begin(), section.Bold.end());
    return texts;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}
} // namespace

SectionVapour VapourBandFromCheck(const envcat::CondensationCheck& check)
{
    SectionVapour v;
    if (!check.Possible)
    {
        v.Note = "水蒸气分压：无法计算（" + check.Reason + "）";
        return v;
    }
    const auto& d = check.Diffusion;
    v.Valid = true;
    v.SaturationPa = d.Saturation_Pa;
    v.VapourPa = d.VapourCondensing_Pa;
    v.InsideVapourPa = d.InsideVapour_Pa;
    v.OutsideVapourPa = d.OutsideVapour_Pa;
    v.InsideSaturationPa = d.InsideSaturation_Pa;
    v.OutsideSaturationPa = d.OutsideSaturation_Pa;
    for (const auto& p : d.Planes)
        v.Planes.push_back(p.Interface);
    // Behind a vapour-tight layer vapour condenses where its side's pressure stands
    // above saturation.
    v.Planes.insert(v.Planes.end(), check.SaturatedInterfaces.begin(),
                    check.SaturatedInterfaces.end());
    v.TightOuter = d.TightOuter;
    return v;
}

SheetInput SheetFromWalls(const CQVWallData& gbWall, const CQVWallData& isoWall,
                          const std::vector<envcat::MoistureLayer>& layers,
                          const envcat::MoistureChecks& checks, const std::string& date,
                          std::string& readError)
{
    SheetInput in;
    in.Name = gbWall.Name;
    in.Date = date;
    const CQVArray<CQVTimberingData> walls = gbWall.GetTimbering();
    const auto& theory = gbWall.WallCharacter.GetTimberingData();
    for (int i = 0; i < walls.GetSize(); ++i)
    {
        const CQVTimberingData& t = walls.GetAt(i);
        SheetLayer l;
        l.Name = t.GetStuffName();
        l.ThickMm = t.GetThick() * Units::kMillimetresPerMetre;
        l.Lambda = t.GetDrXs();
        l.Factor = t.GetDrXsXz();
        l.Density = t.GetGMD();
        l.SpecificHeat = t.GetBRr();
        if (i < theory.GetSize())
        {
            l.R = theory.GetAt(i).R;
            l.S = theory.GetAt(i).S;
            l.D = theory.GetAt(i).D;
        }
        if (i < static_cast<int>(layers.size()))
        {
            l.HasVapour = layers[static_cast<std::size_t>(i)].HasVapour;
            l.Permeability = layers[static_cast<std::size_t>(i)].Permeability;
            l.Resistance = layers[static_cast<std::size_t>(i)].Resistance;
        }
        in.Layers.push_back(l);
    }
    in.Surfaces = {gbWall.GetWHrXsData(), gbWall.GetDjWHrXsData(), gbWall.GetNHrXsData()};
    auto results = [](const CQVWallData& w)
    {
        return SheetResults{w.WallCharacter.CrXs, w.DjCrXs,         w.NCrXs, w.WallCharacter.CrSj,
                            w.WallCharacter.CrYc, w.WallCharacter.D};
    };
    in.Gb = results(gbWall);
    in.Iso = results(isoWall);
    in.Checks = checks;
    in.Section = SectionFromWall(gbWall, nullptr, &readError);
    // The drawing shows the conditions the checks used.
    in.Section.InsideC = checks.Conditions.InsideC;
    in.Section.OutsideC = checks.Conditions.OutsideDesignC;
    in.Section.Vapour = VapourBandFromCheck(checks.Condensation);
    // Another heated room outside: at the room's temperature (no heat flows); an
    // unheated space or the ground at its own.
    if (checks.Boundary.Side == ElementBoundary::Kind::Interior)
    {
        in.Section.OuterName = "相邻采暖房间";
        in.Section.OutsideC = checks.Conditions.InsideC;
    }
    else if (checks.Boundary.Side == ElementBoundary::Kind::Unheated)
        in.Section.OuterName = "不采暖空间";
    in.Section.Caption = checks.Boundary.Side == ElementBoundary::Kind::Interior
                             ? SectionInput::CaptionKind::Interior
                         : checks.Boundary.Side == ElementBoundary::Kind::Unheated
                             ? SectionInput::CaptionKind::Unheated
                             : SectionInput::CaptionKind::Outdoor;
    if (!checks.Applies)
        in.Section.Vapour.Note = "水蒸气分压：" + checks.NotApplied;
    return in;
}

SheetLayout LayoutSheet(const SheetInput& in)
{
    SheetLayout out;
    out.Width = kPageW;
    out.Height = kPageH;
    Writer w(out);
    w.Skip(kTitleSize);
    w.Put("围护结构热工计算书", kMargin, w.Y(), kTitleSize, true);
    const std::string date = "日期：" + in.Date;
    w.Put(date, kPageW - kMargin - TextWidth(date, kBodySize), w.Y(), kBodySize);
    w.Skip(4.0);
    w.Paragraph(in.Name.empty() ? std::string("(未命名构造)") : in.Name, kHeadingSize + 1.0, true);

    LayerTable(in, w);
    w.Skip(4.0);
    ResultsTable(in, w);
    w.Skip(4.0);
    SurfaceCheckText(in, w);
    w.Skip(2.0);
    CondensationCheckText(in, w);
    for (const SheetParagraph& p : EnvelopeParagraphs(in.Envelope))
    {
        if (p.Heading)
            w.Skip(2.0);
        w.Paragraph(p.Text, p.Heading ? kHeadingSize : kBodySize, p.Heading, p.Red);
    }
    w.Skip(8.0);

    // The section drawing fills what is left above the diffusion detail and the
    // footer, at its own proportions; the detail follows under it.
    const double footer = kPageH - kMargin;
    const double availW = kPageW - 2 * kMargin,
                 availH = footer - 14.0 - w.Y() - DiffusionDetailHeight(in);
    // A wall's section at its usual proportions; a roof's or floor's, which stacks its
    // layers downwards, as tall as the page has room for.
    out.Section = LayoutSection(
        in.Section, kSectionWidthPx,
        kSectionWidthPx * (in.Section.Horizontal ? std::max(0.3, availH / availW) : 0.62));
    out.DrawingScale =
        std::max(0.0, std::min(availW / out.Section.Width, availH / out.Section.Height));
    out.Drawing = {kMargin, w.Y(), out.Section.Width * out.DrawingScale,
                   out.Section.Height * out.DrawingScale};
    w.Skip(out.Drawing.H);
    DiffusionDetail(in, w);
    w.Put("计算依据：GB 50176-2016（传热、防潮），GB 50176-93 附录二（谐波法 ν0、ξ0），ISO 13786"
          "（周期传热矩阵法），ISO 13788（饱和水蒸气分压）。",
          kMargin, footer, kUnitSize);
    return out;
}

std::string RenderSheetPdf(const SheetInput& input, std::string* error)
{
    const SheetLayout layout = LayoutSheet(input);
    std::string bytes;
    const std::vector<std::string> texts = PageTexts(layout);
    std::string why;
    if (!CheckTextsDrawable(texts, false, why))
    {
        if (error)
            *error = why;
        return bytes;
    }
    bytes.reserve(std::size_t{64} << 10); // a sheet is about 50 KB
    cairo_font_face_t* face = CreateSheetFace(texts);
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(AppendToString, &bytes, layout.Width, layout.Height);
    cairo_t* cr = cairo_create(surface);
    PaintSheetPage(cr, face, layout);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (face)
        cairo_font_face_destroy(face);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        bytes.clear();
        if (error)
            *error = "cannot make the PDF of the sheet";
    }
    return bytes;
}

std::vector<std::string> SheetPageTexts(const SheetLayout& layout)
{
    return PageTexts(layout);
}

void PaintSheetPage(cairo_t* cr, cairo_font_face_t* face, const SheetLayout& layout)
{
    CairoPainter cairoPainter(cr);
    SheetPainter painter(cairoPainter, cr, face);
    painter.FillRect(0, 0, layout.Width, layout.Height, {1.0, 1.0, 1.0});
    for (const Box& r : layout.Rules)
        painter.Polyline({r.X, r.Y, r.Right(), r.Y}, {0.3, 0.3, 0.3}, 0.6, false);
    for (const SheetText& t : layout.Texts)
        painter.Text(t.Text, t.X, t.Baseline, t.Size, t.Bold,
                     t.Red ? Rgb{0.75, 0.05, 0.05} : Rgb{0.1, 0.1, 0.1});
    if (layout.DrawingScale > 0.0)
    {
        cairo_save(cr);
        cairo_translate(cr, layout.Drawing.X, layout.Drawing.Y);
        cairo_scale(cr, layout.DrawingScale, layout.DrawingScale);
        PaintSection(layout.Section, painter);
        cairo_restore(cr);
    }
}

bool WriteSheet(const SheetInput& input, const std::string& path, std::string& error)
{
    const std::string bytes = RenderSheetPdf(input, &error);
    if (bytes.empty())
        return false;
    return Nerova::WriteFileAtomically(path, bytes, error);
}
std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return date;
}

SheetInput SheetOfWall(const CQVWallData& wall, const LocationClimate* location, std::string& error)
{
    error.clear();
    const envcat::SurfaceCoefficients c{wall.GetWHrXsData(), wall.GetDjWHrXsData(),
                                        wall.GetNHrXsData()};
    CQVWallData gb = wall, iso = wall;
    envcat::FillAndCalculate(gb, wall.GetTimbering(), c, Nerova::ThermalMethodGB50176);
    envcat::FillAndCalculate(iso, wall.GetTimbering(), c, Nerova::ThermalMethodISO13786);
    std::vector<envcat::MoistureLayer> layers;
    envcat::MoistureChecks checks;
    if (location)
    {
        envcat::MoistureConditions conditions;
        if (!envcat::ReadMoistureConditions(conditions, error))
            return SheetInput();
        std::vector<std::string> missing;
        conditions = envcat::ConditionsAtLocation(conditions, *location, missing);
        checks = envcat::CheckWallMoisture(gb, c, nullptr, nullptr, &layers, nullptr, &conditions);
        envcat::RefuseChecksWithoutFigures(checks, *location);
    }
    else
        checks = envcat::CheckWallMoisture(gb, c, nullptr, nullptr, &layers);
    SheetInput sheet = SheetFromWalls(gb, iso, layers, checks, Today(), error);
    sheet.Method = Nerova::GetThermalMethod();
    if (error.empty() && wall.BSCId > 0 &&
        !CQVThermalBridge::Read(wall.BSCId, sheet.Envelope.Bridges))
        error = "读取热桥失败";
    sheet.Envelope.SummerKm =
        envcat::AverageCoefficientOf(gb.WallCharacter.CrXs, sheet.Envelope.Bridges);
    sheet.Envelope.WinterKm = envcat::AverageCoefficientOf(gb.DjCrXs, sheet.Envelope.Bridges);
    return sheet;
}

bool WriteSheetOfWall(const CQVWallData& wall, const std::string& path, std::string& error)
{
    const SheetInput sheet = SheetOfWall(wall, nullptr, error);
    return error.empty() && WriteSheet(sheet, path, error);
}
} // namespace envcat::drawing
