#include "SectionLayout.h"

#include "SectionFont.h"

#include "SteadyProfile.h"
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

namespace envcat::drawing
{
namespace
{

// A text whose width is already measured.
TextItem PlacedText(const std::string& text, double x, double baseline, double size, bool bold,
                    double width)
{
    TextItem item;
    item.Text = text;
    item.X = x;
    item.Baseline = baseline;
    item.Size = size;
    item.Bold = bold;
    // Ascent and descent of the CJK face are about 0.88 and 0.12 of the size.
    item.Bounds = {x, baseline - 0.88 * size, width, size};
    return item;
}

TextItem MakeText(const std::string& text, double x, double baseline, double size,
                  bool bold = false)
{
    return PlacedText(text, x, baseline, size, bold, TextWidth(text, size, bold));
}

TextItem CenteredText(const std::string& text, double width, double cx, double baseline,
                      double size)
{
    return PlacedText(text, cx - width / 2.0, baseline, size, false, width);
}

std::string ThicknessText(double mm)
{
    // Whole millimetres as such, otherwise as many decimals as the value needs (≤ 2).
    const double rounded = std::round(mm);
    if (std::fabs(mm - rounded) < 1e-9)
        return FormatNumber(mm, 0) + " mm";
    if (std::fabs(mm * 10.0 - std::round(mm * 10.0)) < 1e-9)
        return FormatNumber(mm, 1) + " mm";
    return FormatNumber(mm, 2) + " mm";
}

std::string TemperatureText(double c)
{
    return FormatNumber(c, 1) + "°C";
}

// Layer widths in px: to scale where that is at least minWidth, minWidth otherwise.
std::vector<double> LayerWidths(const std::vector<SectionLayer>& layers, double available,
                                double minWidth, double& pxPerMm)
{
    std::vector<bool> thin(layers.size(), false);
    pxPerMm = 0.0;
    for (int pass = 0; pass <= static_cast<int>(layers.size()); ++pass)
    {
        double scaledMm = 0.0;
        int thinCount = 0;
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            if (thin[i])
                ++thinCount;
            else
                scaledMm += std::max(layers[i].ThickMm, 0.0);
        }
        const double room = available - thinCount * minWidth;
        pxPerMm = scaledMm > 0.0 && room > 0.0 ? room / scaledMm : 0.0;
        bool changed = false;
        for (std::size_t i = 0; i < layers.size(); ++i)
        {
            if (!thin[i] && std::max(layers[i].ThickMm, 0.0) * pxPerMm < minWidth)
            {
                thin[i] = true;
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    std::vector<double> widths;
    for (std::size_t i = 0; i < layers.size(); ++i)
        widths.push_back(thin[i] ? minWidth : layers[i].ThickMm * pxPerMm);
    return widths;
}

// A text broken into lines no wider than width (a line may end after any character: the
// texts are Chinese); none for an empty text.
std::vector<std::string> WrapText(const std::string& text, double size, double width)
{
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < text.size();)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::string next = text.substr(i, len);
        if (!line.empty() && TextWidth(line + next, size) > width)
        {
            lines.push_back(line);
            line.clear();
        }
        line += next;
        i += len;
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// A round length for the scale bar, about a sixth of the wall's width.
double ScaleLength(double pxPerMm, double wallWidth)
{
    const double wantMm = wallWidth / 6.0 / pxPerMm;
    double best = 1.0;
    for (double base = 1.0; base <= 100000.0; base *= 10.0)
        for (double step : {1.0, 2.0, 5.0})
            if (step * base <= wantMm)
                best = step * base;
    return best;
}
} // namespace

std::vector<const TextItem*> SectionLayout::AllTexts() const
{
    std::vector<const TextItem*> all;
    for (const auto& layer : Layers)
        for (const auto& t : layer.Label)
            all.push_back(&t);
    for (const auto* group : {&TemperatureLabels, &VapourTexts, &Faces, &ScaleTexts, &Caption})
        for (const auto& t : *group)
            all.push_back(&t);
    return all;
}

double TextWidth(const std::string& text, double sizePx, bool bold)
{
    return MeasureTextWidth(text, sizePx, bold);
}

std::string FormatNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "-";
    char text[32];
    // Values of a catalog stay far below 1e15; beyond that print in exponent form.
    if (std::fabs(value) >= 1e15)
        std::snprintf(text, sizeof text, "%.*g", decimals + 1, value);
    else
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace
{
// Every size of a drawing follows from its font size, which follows from the requested
// width; the factors are the drawing's proportions.
struct LayoutMetrics
{
    double Font = 0.0;      // names, thicknesses, faces, caption, px
    double SmallFont = 0.0; // temperatures, pressures, scale
    double Line = 0.0;      // line pitch
    double Margin = 0.0;    // page margin
    double Gap = 0.0;       // between a leader's end and its label
    double AirZone = 0.0;   // the air drawn in front of each face
    double MinLayer = 0.0;  // width of a layer too thin to draw to scale
    double Edge = 0.0;      // the nearest a text comes to the drawing's edge

    static constexpr double kWidthPerFontPx = 60.0;
    static constexpr double kMinFontPx = 10.0, kMaxFontPx = 14.0;
    static constexpr double kSmallFont = 0.9, kLine = 1.45, kMargin = 0.8, kGap = 0.5;
    static constexpr double kAirZoneFonts = 3.0, kAirZoneOfWidth = 0.09;
    static constexpr double kMinLayerFonts = 0.7, kMinLayerPx = 6.0;
    // A label inside its layer needs this much room beside it.
    static constexpr double kInsideLabelPadPx = 6.0;
    // The labels may push the wall at most this far into the drawing.
    static constexpr double kMaxWallStartOfWidth = 0.6;
    // Growth of the drawing per try when the labels or a readable wall do not fit.
    static constexpr double kGrowth = 1.25;
    static constexpr int kGrowTries = 8, kPlanPasses = 4;
    // Two temperature labels in one row keep this many font sizes apart.
    static constexpr double kLabelSpacingFonts = 0.4;
    // Vertical proportions, in font sizes or line pitches.
    static constexpr double kBelowWallFonts = 0.8;  // wall bottom to the first leader row
    static constexpr double kProfilePad = 0.08;     // of a band, above and below its curves
    static constexpr double kMinBandFonts = 5.0;    // least height of the wall band
    static constexpr double kVapourBandLines = 5.0; // height of the vapour band
    static constexpr double kScaleLines = 2.2, kCaptionReserveLines = 2.8;
    static constexpr double kMinWallFonts = 8.0;    // least width of the wall band
    static constexpr double kTextMiddle = 0.35;     // baseline below a line's middle, in sizes
    static constexpr double kInsideLabelFoot = 0.6; // inside label's baseline above the foot
    static constexpr double kLeaderRowMiddle = 0.5; // a leader's run within its row
    static constexpr double kLeaderTickPx = 3.0;    // between a leader's end and its text
    static constexpr double kAirValueShare = 0.45;  // of an air zone next to its face
    static constexpr double kLinkGapFonts = 0.25;   // label to the start of its link line
    static constexpr double kRowsGapLines = 0.6;    // faces to the temperature rows
    static constexpr double kWallGapFonts = 0.5;    // temperature rows to the wall
    static constexpr double kBandGapLines = 0.3;    // leader rows to the vapour band
    static constexpr double kScaleGapLines = 0.6;   // above the scale bar
    static constexpr double kScaleBarFonts = 0.3, kMinScaleBarPx = 3.0; // bar height
    static constexpr double kPlaneLabelFonts = 1.1; // plane names under the band

    explicit LayoutMetrics(double widthPx)
    {
        Font = std::clamp(widthPx / kWidthPerFontPx, kMinFontPx, kMaxFontPx);
        SmallFont = Font * kSmallFont;
        Line = std::round(Font * kLine);
        Margin = std::round(Font * kMargin);
        Gap = Font * kGap;
        AirZone = std::max(Font * kAirZoneFonts, widthPx * kAirZoneOfWidth);
        MinLayer = std::max(kMinLayerPx, std::round(Font * kMinLayerFonts));
        Edge = Margin * 0.5;
    }
};

// Each layer's texts with their widths, measured once: the wall plan tries several wall
// positions with the same texts.
struct LayerTexts
{
    std::vector<std::string> Names, Thicks, Leaders;
    std::vector<double> NameW, ThickW, LeaderW;
};

LayerTexts MeasureLayerTexts(const SectionInput& in, const LayoutMetrics& m)
{
    LayerTexts t;
    for (const auto& layer : in.Layers)
    {
        t.Names.push_back(layer.Material.empty() ? std::string("(未命名材料)") : layer.Material);
        t.Thicks.push_back(ThicknessText(layer.ThickMm));
        t.Leaders.push_back(t.Names.back() + "  " + t.Thicks.back());
        t.NameW.push_back(TextWidth(t.Names.back(), m.Font));
        t.ThickW.push_back(TextWidth(t.Thicks.back(), m.Font));
        t.LeaderW.push_back(TextWidth(t.Leaders.back(), m.Font));
    }
    return t;
}

// The room the pressure scale's values take left of the vapour band.
double PressureAxisWidth(const LayoutMetrics& m)
{
    return TextWidth("00000", m.SmallFont * 0.85) + LayoutMetrics::kLeaderTickPx + 3.0;
}

// Where the wall goes across the drawing.
struct WallPlan
{
    double Width = 0.0;        // of the drawing, px
    double X0 = 0.0, X1 = 0.0; // outer and inner face
    std::vector<double> Xs;    // faces and interfaces, outer face first
    std::vector<bool> Inside;  // label inside its layer
    double PxPerMm = 0.0;
};

// A label that does not fit inside its layer hangs on a leader line and ends just left
// of its layer's centre, in a row of its own below the wall; the outer layers take the
// upper rows, so a label only ever meets leaders that end above it. The wall starts far
// enough right for every such label to fit. When the requested width has no room for
// the labels or for a wall of readable layers, the drawing gets wider (the text keeps
// its size; a picture control scales it down).
WallPlan PlanWall(const SectionInput& in, const LayerTexts& t, const LayoutMetrics& m,
                  double widthPx)
{
    const std::size_t n = in.Layers.size();
    const double minWall =
        std::max(2.0 * m.MinLayer * static_cast<double>(n), m.Font * LayoutMetrics::kMinWallFonts);
    // The vapour band's pressure scale stands left of the outdoor air.
    const double axis = in.Vapour.Valid ? PressureAxisWidth(m) : 0.0;
    WallPlan plan;
    plan.Width = widthPx;
    plan.Inside.assign(n, false);
    std::vector<double> widths;
    for (int grow = 0; grow < LayoutMetrics::kGrowTries; ++grow)
    {
        const double W = plan.Width;
        plan.X0 = m.Margin + axis + m.AirZone;
        plan.X1 = W - m.Margin - m.AirZone;
        bool labelsFit = true;
        for (int pass = 0; pass < LayoutMetrics::kPlanPasses; ++pass)
        {
            widths =
                LayerWidths(in.Layers, std::max(plan.X1 - plan.X0, 1.0), m.MinLayer, plan.PxPerMm);
            double need = m.Margin + axis + m.AirZone;
            double x = plan.X0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const double room = widths[i] - LayoutMetrics::kInsideLabelPadPx;
                plan.Inside[i] = t.NameW[i] <= room && t.ThickW[i] <= room;
                const double centreOffset = x - plan.X0 + widths[i] / 2.0;
                if (!plan.Inside[i])
                    need = std::max(need, m.Edge + t.LeaderW[i] + m.Gap +
                                              LayoutMetrics::kLeaderTickPx - centreOffset);
                x += widths[i];
            }
            const double maxStart = W * LayoutMetrics::kMaxWallStartOfWidth;
            labelsFit = need <= maxStart;
            need = std::min(need, maxStart);
            if (std::fabs(need - plan.X0) < 0.5)
                break;
            plan.X0 = need;
        }
        if (labelsFit && plan.X1 - plan.X0 >= minWall)
            break;
        plan.Width = std::ceil(W * LayoutMetrics::kGrowth);
    }
    plan.Xs = {plan.X0};
    for (double w : widths)
        plan.Xs.push_back(plan.Xs.back() + w);
    return plan;
}

// The steady winter profile: q = K·Δt, t falls by q/α at each surface and q·d/λc per
// layer. False (nothing set) when a result or a layer makes it undefined.
bool ComputeProfile(const SectionInput& in, SectionLayout& out)
{
    const std::size_t n = in.Layers.size();
    if (!(std::isfinite(in.WinterU) && in.WinterU > 0.0 && in.AlphaInner > 0.0 &&
          in.AlphaOuterWinter > 0.0 && std::isfinite(in.InsideC) && std::isfinite(in.OutsideC)))
        return false;
    std::vector<double> resistance(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double d = in.Layers[i].ThickMm * Units::kMetresPerMillimetre;
        const double lc = in.Layers[i].Conductivity * in.Layers[i].XzXs;
        if (d > 0.0)
        {
            if (!(lc > 0.0) || !std::isfinite(lc))
                return false;
            resistance[i] = d / lc;
        }
    }
    out.HeatFluxWm2 = WallPhysics::HeatFlux_W_m2(in.WinterU, in.InsideC, in.OutsideC);
    out.InterfaceC.assign(n + 1, 0.0);
    WallPhysics::InterfaceTemperatures(resistance.data(), static_cast<int>(n), in.InsideC,
                                       in.AlphaInner, out.HeatFluxWm2, out.InterfaceC.data());
    return true;
}

// The interface temperature labels, each in the first row where it keeps clear of the
// label before it.
struct TemperatureRows
{
    std::vector<std::string> Texts;
    std::vector<double> Left, Widths;
    std::vector<int> Row;
    int Rows = 1;
};

TemperatureRows PlanTemperatureRows(const SectionLayout& out, const WallPlan& plan,
                                    const LayoutMetrics& m)
{
    TemperatureRows rows;
    std::vector<double> rowRight;
    for (std::size_t i = 0; i < out.InterfaceC.size(); ++i)
    {
        rows.Texts.push_back(TemperatureText(out.InterfaceC[i]));
        const double w = TextWidth(rows.Texts.back(), m.SmallFont);
        const double left = std::clamp(plan.Xs[i] - w / 2.0, m.Edge, plan.Width - m.Edge - w);
        std::size_t r = 0;
        while (r < rowRight.size() &&
               left < rowRight[r] + m.Font * LayoutMetrics::kLabelSpacingFonts)
            ++r;
        if (r == rowRight.size())
            rowRight.push_back(0.0);
        rowRight[r] = left + w;
        rows.Row.push_back(static_cast<int>(r));
        rows.Left.push_back(left);
        rows.Widths.push_back(w);
    }
    if (!rowRight.empty())
        rows.Rows = static_cast<int>(rowRight.size());
    return rows;
}

// The faces with their air temperatures, above the air in front of each face; when the
// wall is too narrow for both on one line they go to the two sides, and when even that
// is too narrow the inside one takes a second line. Gives the inside label's baseline.
double PlaceFaces(const SectionInput& in, const WallPlan& plan, const LayoutMetrics& m,
                  SectionLayout& out)
{
    const double W = plan.Width;
    const double baseline = m.Margin + m.Font;
    const std::string outerFace = in.OuterName + " " + TemperatureText(in.OutsideC);
    const std::string innerFace = "室内 " + TemperatureText(in.InsideC);
    const double outerW = TextWidth(outerFace, m.Font, true);
    const double innerW = TextWidth(innerFace, m.Font, true);
    double outerX =
        std::clamp(plan.X0 - m.AirZone / 2.0 - outerW / 2.0, m.Edge, W - m.Edge - outerW);
    double innerX =
        std::clamp(plan.Xs.back() + m.AirZone / 2.0 - innerW / 2.0, m.Edge, W - m.Edge - innerW);
    double innerBaseline = baseline;
    if (outerX + outerW + m.Font > innerX)
    {
        outerX = m.Edge;
        innerX = W - m.Edge - innerW;
        if (outerX + outerW + m.Font > innerX)
            innerBaseline += m.Line;
    }
    out.Faces.push_back(PlacedText(outerFace, outerX, baseline, m.Font, true, outerW));
    out.Faces.push_back(PlacedText(innerFace, innerX, innerBaseline, m.Font, true, innerW));
    return innerBaseline;
}

// The layer boxes and their labels: inside the box at its foot, or on a leader line in
// the rows below the wall.
void PlaceLayers(const SectionInput& in, const LayerTexts& t, const WallPlan& plan,
                 const LayoutMetrics& m, SectionLayout& out)
{
    const double wallBottom = out.Wall.Bottom();
    int row = 0;
    for (std::size_t i = 0; i < in.Layers.size(); ++i)
    {
        LayerBox box;
        box.X0 = plan.Xs[i];
        box.X1 = plan.Xs[i + 1];
        box.Broken = in.Layers[i].ThickMm * out.PxPerMm < out.MinLayerWidth - 1e-9;
        out.AnyBroken = out.AnyBroken || box.Broken;
        box.Pattern = HatchForMaterial(in.Layers[i].MaterialType, in.Layers[i].Material);
        const double cx = (box.X0 + box.X1) / 2.0;
        box.LabelInside = plan.Inside[i];
        if (box.LabelInside)
        {
            const double base = wallBottom - m.Font * LayoutMetrics::kInsideLabelFoot;
            box.Label.push_back(CenteredText(t.Names[i], t.NameW[i], cx, base - m.Line, m.Font));
            box.Label.push_back(CenteredText(t.Thicks[i], t.ThickW[i], cx, base, m.Font));
        }
        else
        {
            const double y = wallBottom + m.Font * LayoutMetrics::kBelowWallFonts + row * m.Line +
                             m.Line * LayoutMetrics::kLeaderRowMiddle;
            const double end = cx - m.Gap;
            box.Leader = {{cx, wallBottom}, {cx, y}, {end, y}};
            box.Label.push_back(PlacedText(
                t.Leaders[i], std::max(end - LayoutMetrics::kLeaderTickPx - t.LeaderW[i], m.Edge),
                y + m.Font * LayoutMetrics::kTextMiddle, m.Font, false, t.LeaderW[i]));
            ++row;
        }
        out.Layers.push_back(box);
    }
}

// y of a value in a band whose curves span [low, high], keeping a pad above and below.
double BandY(const Box& band, double value, double low, double high)
{
    if (high - low <= 0.0)
        return band.Y + band.H / 2.0;
    const double pad = band.H * LayoutMetrics::kProfilePad;
    return band.Y + pad + (high - value) / (high - low) * (band.H - 2 * pad);
}

// A line through the air in front of the outer face, the interfaces and the air in front
// of the inner face: the air's value over the outer 55 % of each air zone.
std::vector<Point> ProfileLine(const WallPlan& plan, const LayoutMetrics& m, double outsideY,
                               const std::vector<double>& interfaceY, double insideY)
{
    std::vector<Point> line;
    line.push_back({plan.X0 - m.AirZone, outsideY});
    line.push_back({plan.X0 - m.AirZone * LayoutMetrics::kAirValueShare, outsideY});
    for (std::size_t i = 0; i < interfaceY.size(); ++i)
        line.push_back({plan.Xs[i], interfaceY[i]});
    line.push_back({plan.Xs.back() + m.AirZone * LayoutMetrics::kAirValueShare, insideY});
    line.push_back({plan.Xs.back() + m.AirZone, insideY});
    return line;
}

void PlaceProfile(const SectionInput& in, const WallPlan& plan, const TemperatureRows& rows,
                  double rowsTop, const LayoutMetrics& m, SectionLayout& out)
{
    const double high = std::max(in.InsideC, in.OutsideC);
    const double low = std::min(in.InsideC, in.OutsideC);
    std::vector<double> ys;
    for (double c : out.InterfaceC)
        ys.push_back(BandY(out.Wall, c, low, high));
    out.Profile = ProfileLine(plan, m, BandY(out.Wall, in.OutsideC, low, high), ys,
                              BandY(out.Wall, in.InsideC, low, high));
    for (std::size_t i = 0; i < out.InterfaceC.size(); ++i)
    {
        // Row 0 sits just above the wall, later rows further up.
        const double baseline = rowsTop + (rows.Rows - 1 - rows.Row[i]) * m.Line + m.SmallFont;
        out.TemperatureLabels.push_back(
            PlacedText(rows.Texts[i], rows.Left[i], baseline, m.SmallFont, false, rows.Widths[i]));
        out.TemperatureLabelLinks.push_back(
            {plan.Xs[i], baseline + m.Font * LayoutMetrics::kLinkGapFonts});
        out.TemperatureLabelLinks.push_back({plan.Xs[i], ys[i]});
    }
}

bool VapourUsable(const SectionVapour& v, std::size_t layers)
{
    if (!v.Valid || v.SaturationPa.size() != layers + 1 || v.VapourPa.size() != layers + 1)
        return false;
    // Between two vapour-tight layers the vapour pressure is not determined (NaN): the
    // line has a gap there; at the surfaces it is always the air's.
    for (std::size_t i = 0; i <= layers; ++i)
        if (!std::isfinite(v.SaturationPa[i]) || std::isinf(v.VapourPa[i]))
            return false;
    if (!std::isfinite(v.VapourPa.front()) || !std::isfinite(v.VapourPa.back()))
        return false;
    return std::isfinite(v.InsideVapourPa) && std::isfinite(v.OutsideVapourPa) &&
           std::isfinite(v.InsideSaturationPa) && std::isfinite(v.OutsideSaturationPa);
}

// No vapour line through a vapour-tight layer: a point that is no point after the
// outer face of the outermost one (the line holds two air points before interface 0).
void BreakAtTightLayer(const SectionVapour& v, std::vector<Point>& line)
{
    const std::size_t at = static_cast<std::size_t>(v.TightOuter) + 3;
    if (v.TightOuter >= 0 && at < line.size())
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(at),
                    Point{std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::quiet_NaN()});
}

// A round step for the pressure scale: about five steps up to the band's largest
// pressure.
double PressureStep(double high)
{
    for (double base = 1.0; base <= 1e6; base *= 10.0)
        for (double step : {1.0, 2.0, 2.5, 5.0})
            if (step * base * 5.0 >= high)
                return step * base;
    return 1e6;
}

// Gridlines at round pressures from 0 Pa, each value written left of the band, its
// middle at its line.
void PlacePressureScale(double high, const LayoutMetrics& m, SectionLayout& out)
{
    const Box& band = out.VapourBand;
    const double step = PressureStep(high);
    const double size = m.SmallFont * 0.85;
    for (double pa = 0.0; pa <= high + 1e-9; pa += step)
    {
        const double y = BandY(band, pa, 0.0, high);
        out.VapourTickPa.push_back(pa);
        out.VapourTickY.push_back(y);
        const std::string text = FormatNumber(pa, 0);
        const double w = TextWidth(text, size);
        out.VapourTexts.push_back(PlacedText(text, band.X - LayoutMetrics::kLeaderTickPx - 2.0 - w,
                                             y + size * LayoutMetrics::kTextMiddle, size, false,
                                             w));
    }
}

// The vapour band from top on: its legend row, then the band with the saturation and
// vapour pressure lines (0 Pa at the foot) and a mark at each condensation plane; or
// the note alone. Gives the y below it.
double PlaceVapourBand(const SectionInput& in, const WallPlan& plan, double top,
                       const LayoutMetrics& m, SectionLayout& out)
{
    const SectionVapour& v = in.Vapour;
    out.VapourValid = VapourUsable(v, in.Layers.size());
    out.VapourShown = out.VapourValid || !v.Note.empty();
    if (!out.VapourShown)
        return top;
    top += m.Line * LayoutMetrics::kBandGapLines;
    const double left = m.Edge;
    if (!out.VapourValid)
    {
        const std::string note = v.Note.empty() ? std::string("无法绘制水蒸气分压") : v.Note;
        const std::vector<std::string> lines =
            WrapText(note, m.SmallFont, plan.Width - 2.0 * m.Edge);
        for (std::size_t i = 0; i < lines.size(); ++i)
            out.VapourTexts.push_back(
                MakeText(lines[i], left, top + m.SmallFont + i * m.Line, m.SmallFont));
        out.VapourBand = {plan.X0 - m.AirZone, top, 0.0, m.Line * lines.size()};
        return top + m.Line * lines.size();
    }
    const double bandTop = top + m.Line;
    const double bandH = m.Line * LayoutMetrics::kVapourBandLines;
    out.VapourBand = {plan.X0 - m.AirZone, bandTop, plan.Xs.back() - plan.X0 + 2 * m.AirZone,
                      bandH};
    double high = std::max(
        {v.InsideSaturationPa, v.OutsideSaturationPa, v.InsideVapourPa, v.OutsideVapourPa});
    for (std::size_t i = 0; i < v.SaturationPa.size(); ++i)
        high = std::max({high, v.SaturationPa[i], std::isnan(v.VapourPa[i]) ? 0.0 : v.VapourPa[i]});
    out.VapourMaxPa = high;
    std::vector<double> sat, vap;
    for (std::size_t i = 0; i < v.SaturationPa.size(); ++i)
    {
        sat.push_back(BandY(out.VapourBand, v.SaturationPa[i], 0.0, high));
        vap.push_back(BandY(out.VapourBand, v.VapourPa[i], 0.0, high));
    }
    out.SaturationLine =
        ProfileLine(plan, m, BandY(out.VapourBand, v.OutsideSaturationPa, 0.0, high), sat,
                    BandY(out.VapourBand, v.InsideSaturationPa, 0.0, high));
    out.VapourLine = ProfileLine(plan, m, BandY(out.VapourBand, v.OutsideVapourPa, 0.0, high), vap,
                                 BandY(out.VapourBand, v.InsideVapourPa, 0.0, high));
    BreakAtTightLayer(v, out.VapourLine);
    // The legend; the pressure scale at the band's left edge; the planes named at their
    // marks in a row under the band, each clear of the one before.
    out.VapourTexts.push_back(MakeText("饱和水蒸气分压 ——   水蒸气分压 - - -   (采暖期，单位 Pa)",
                                       left, top + m.SmallFont, m.SmallFont));
    PlacePressureScale(high, m, out);
    double rowRight = -1e9;
    double below = bandTop + bandH;
    for (int k : v.Planes)
    {
        if (k < 0 || k > static_cast<int>(in.Layers.size()))
            continue;
        const double x = plan.Xs[static_cast<std::size_t>(k)];
        out.PlaneX.push_back(x);
        const std::string text = "冷凝面";
        const double w = TextWidth(text, m.SmallFont);
        double tx = std::clamp(x - w / 2.0, left, plan.Width - left - w);
        if (tx < rowRight + m.Font * LayoutMetrics::kLabelSpacingFonts)
            continue; // a second plane this close is marked but not named again
        out.VapourTexts.push_back(
            PlacedText(text, tx, bandTop + bandH + m.SmallFont * LayoutMetrics::kPlaneLabelFonts,
                       m.SmallFont, false, w));
        rowRight = tx + w;
        below = bandTop + bandH + m.Line;
    }
    return below;
}

// The caption's coefficients, as they apply to what lies outside the element.
std::string CaptionUText(const SectionInput& in)
{
    using Kind = SectionInput::CaptionKind;
    const std::string winter = "冬季 K " + FormatNumber(in.WinterU, in.UDecimals);
    const std::string inner = "两侧内表面 K " + FormatNumber(in.InnerU, in.UDecimals);
    switch (in.Caption)
    {
    case Kind::Interior:
        return inner + " W/(m²·K)";
    case Kind::Unheated:
        return winter + "   " + inner + " W/(m²·K)";
    case Kind::Outdoor:
        break;
    }
    return winter + "   夏季 K " + FormatNumber(in.SummerU, in.UDecimals) + " W/(m²·K)";
}

// The scale bar (with the note on layers not drawn to scale) and the caption, from y on.
void PlaceScaleAndCaption(const SectionInput& in, const WallPlan& plan, double y,
                          const LayoutMetrics& m, double heightPx, SectionLayout& out)
{
    const std::size_t n = in.Layers.size();
    const double W = plan.Width;
    const double wallWidth = std::max(plan.X1 - plan.X0, 1.0);
    if (out.PxPerMm > 0.0 && n > 0)
    {
        const double mm = ScaleLength(out.PxPerMm, wallWidth);
        out.ScaleBar = {
            plan.X0, y, mm * out.PxPerMm,
            std::max(LayoutMetrics::kMinScaleBarPx, m.Font * LayoutMetrics::kScaleBarFonts)};
        out.ScaleTexts.push_back(MakeText(
            "0 — " + FormatNumber(mm, 0) + " mm", out.ScaleBar.Right() + m.Gap,
            y + out.ScaleBar.H / 2 + m.SmallFont * LayoutMetrics::kTextMiddle, m.SmallFont));
        if (out.AnyBroken)
        {
            // A horizontal section draws no break marks.
            std::string note = "薄于 " + FormatNumber(out.MinLayerWidth / out.PxPerMm, 1) +
                               (out.Horizontal ? " mm 的层按最小厚度绘制，不按比例"
                                               : " mm 的层按最小宽度绘制（折断线），不按比例");
            double noteW = TextWidth(note, m.SmallFont);
            if (noteW > W - m.Margin - plan.X0)
            {
                note = out.Horizontal ? "薄层按最小厚度绘制" : "折断线：该层按最小宽度绘制";
                noteW = TextWidth(note, m.SmallFont);
            }
            out.ScaleTexts.push_back(PlacedText(
                note, std::min(plan.X0, W - m.Margin - noteW),
                y + m.Line + m.SmallFont * LayoutMetrics::kTextMiddle, m.SmallFont, false, noteW));
        }
    }
    else
    {
        out.ScaleTexts.push_back(MakeText(n == 0 ? "无构造层" : "各层厚度均为 0，不按比例", plan.X0,
                                          y + m.SmallFont * LayoutMetrics::kTextMiddle,
                                          m.SmallFont));
    }
    y += m.Line * LayoutMetrics::kScaleLines;
    const std::string kText = CaptionUText(in);
    const std::string restText =
        in.Caption == SectionInput::CaptionKind::Outdoor
            ? "衰减 " + FormatNumber(in.Attenuation, in.AttenuationDecimals) + "   延迟 " +
                  FormatNumber(in.DelayH, in.DelayDecimals) + " h   D " + FormatNumber(in.D, 2)
            : "D " + FormatNumber(in.D, 2);
    const std::string oneLine = kText + "   " + restText;
    const double oneLineW = TextWidth(oneLine, m.Font, true);
    if (oneLineW <= W - 2 * m.Margin)
    {
        out.Caption.push_back(PlacedText(oneLine, m.Margin, y + m.Font, m.Font, true, oneLineW));
    }
    else
    {
        out.Caption.push_back(MakeText(kText, m.Margin, y + m.Font, m.Font, true));
        out.Caption.push_back(MakeText(restText, m.Margin, y + m.Font + m.Line, m.Font, true));
    }
    out.Height = std::max(std::max(heightPx, out.Wall.Bottom()),
                          out.Caption.back().Bounds.Bottom() + m.Margin);
}

// ---- The horizontal section of a roof or floor: outside on top. ----

// Where its columns go across the drawing: the interface temperatures, the slab, the
// layer labels and the vapour band.
struct SlabPlan
{
    double Width = 0.0;
    double TempRight = 0.0;    // right end of the temperature labels
    double X0 = 0.0, X1 = 0.0; // the slab
    double LabelX = 0.0;       // left end of the layer labels
    double BandX0 = 0.0, BandX1 = 0.0;
};

SlabPlan PlanSlab(const SectionInput& in, const LayerTexts& t, const LayoutMetrics& m,
                  double widthPx)
{
    SlabPlan plan;
    plan.Width = widthPx;
    const double tempW = TextWidth("-00.0°C", m.SmallFont) + LayoutMetrics::kLeaderTickPx;
    double labelW = 0.0;
    for (double w : t.LeaderW)
        labelW = std::max(labelW, w);
    const bool band = in.Vapour.Valid;
    for (int grow = 0; grow < LayoutMetrics::kGrowTries; ++grow)
    {
        const double W = plan.Width;
        plan.TempRight = m.Margin + tempW;
        plan.X0 = plan.TempRight + m.Gap * 2.0;
        plan.X1 =
            plan.X0 + std::max(W * (band ? 0.34 : 0.45), m.Font * LayoutMetrics::kMinWallFonts);
        plan.LabelX = plan.X1 + m.Font;
        plan.BandX0 = plan.LabelX + labelW + m.Font * 1.5;
        plan.BandX1 = W - m.Margin - m.Font;
        // The labels within the drawing, and a band of readable width beside them.
        const bool fits =
            band ? plan.BandX1 - plan.BandX0 >= W * 0.2 : plan.LabelX + labelW <= W - m.Edge;
        if (fits)
            break;
        plan.Width = std::ceil(W * LayoutMetrics::kGrowth);
    }
    if (!band)
        plan.BandX0 = plan.BandX1 = plan.LabelX + labelW;
    return plan;
}

// x of a value in a band across [x0, x1] whose curves span [low, high], with a pad at
// both ends.
double AcrossX(double x0, double x1, double value, double low, double high)
{
    if (high - low <= 0.0)
        return (x0 + x1) / 2.0;
    const double pad = (x1 - x0) * LayoutMetrics::kProfilePad;
    return x0 + pad + (value - low) / (high - low) * (x1 - x0 - 2 * pad);
}

// A line down through the air above the slab, the interfaces and the air under it.
std::vector<Point> DownLine(double top, double slabTop, double slabBottom, double bottom,
                            double outsideX, const std::vector<double>& interfaceX,
                            const std::vector<double>& interfaceY, double insideX)
{
    const double outerShare = slabTop - (slabTop - top) * LayoutMetrics::kAirValueShare;
    const double innerShare = slabBottom + (bottom - slabBottom) * LayoutMetrics::kAirValueShare;
    std::vector<Point> line{{outsideX, top}, {outsideX, outerShare}};
    for (std::size_t i = 0; i < interfaceY.size(); ++i)
        line.push_back({interfaceX[i], interfaceY[i]});
    line.push_back({insideX, innerShare});
    line.push_back({insideX, bottom});
    return line;
}

// Texts stacked down a column: each at its wanted baseline, pushed down to keep a line
// clear of the one before. Gives the baselines.
std::vector<double> StackDown(const std::vector<double>& wanted, double pitch)
{
    std::vector<double> out;
    double last = -1e9;
    for (double y : wanted)
    {
        last = std::max(y, last + pitch);
        out.push_back(last);
    }
    return out;
}

// The pressure scale and the lines of the vapour band beside the slab.
void PlaceSlabVapour(const SectionInput& in, const SlabPlan& plan, const std::vector<double>& ys,
                     double top, double bottom, const LayoutMetrics& m, SectionLayout& out)
{
    const SectionVapour& v = in.Vapour;
    const double slabTop = ys.front(), slabBottom = ys.back();
    out.VapourBand = {plan.BandX0, top, plan.BandX1 - plan.BandX0, bottom - top};
    double high = std::max(
        {v.InsideSaturationPa, v.OutsideSaturationPa, v.InsideVapourPa, v.OutsideVapourPa});
    for (std::size_t i = 0; i < v.SaturationPa.size(); ++i)
        high = std::max({high, v.SaturationPa[i], std::isnan(v.VapourPa[i]) ? 0.0 : v.VapourPa[i]});
    out.VapourMaxPa = high;
    const auto x = [&](double pa) { return AcrossX(plan.BandX0, plan.BandX1, pa, 0.0, high); };
    std::vector<double> sat, vap;
    for (std::size_t i = 0; i < v.SaturationPa.size(); ++i)
    {
        sat.push_back(x(v.SaturationPa[i]));
        vap.push_back(x(v.VapourPa[i]));
    }
    out.SaturationLine = DownLine(top, slabTop, slabBottom, bottom, x(v.OutsideSaturationPa), sat,
                                  ys, x(v.InsideSaturationPa));
    out.VapourLine = DownLine(top, slabTop, slabBottom, bottom, x(v.OutsideVapourPa), vap, ys,
                              x(v.InsideVapourPa));
    BreakAtTightLayer(v, out.VapourLine);
    const double size = m.SmallFont * 0.85;
    const double step = PressureStep(high);
    for (double pa = 0.0; pa <= high + 1e-9; pa += step)
    {
        out.VapourTickPa.push_back(pa);
        out.VapourTickY.push_back(x(pa));
        const std::string text = FormatNumber(pa, 0);
        const double w = TextWidth(text, size);
        out.VapourTexts.push_back(PlacedText(
            text, x(pa) - w / 2.0, top - LayoutMetrics::kLeaderTickPx - 1.0, size, false, w));
    }
    for (int k : v.Planes)
        if (k >= 0 && k < static_cast<int>(ys.size()))
            out.PlaneX.push_back(ys[static_cast<std::size_t>(k)]);
}

SectionLayout LayoutHorizontalSection(const SectionInput& in, double widthPx, double heightPx)
{
    SectionLayout out;
    out.Horizontal = true;
    const LayoutMetrics m(widthPx);
    out.FontSize = m.Font;
    out.MinLayerWidth = m.MinLayer;
    const std::size_t n = in.Layers.size();
    const LayerTexts t = MeasureLayerTexts(in, m);
    const SlabPlan plan = PlanSlab(in, t, m, widthPx);
    out.Width = plan.Width;
    out.ProfileValid = ComputeProfile(in, out);
    out.VapourValid = VapourUsable(in.Vapour, n);
    out.VapourShown = out.VapourValid || !in.Vapour.Note.empty();

    // Top to bottom: the outside face, the scale's values, the air above, the slab, the
    // air under it, the inside face, the legend or note, the scale, the caption.
    const double legendRows = out.VapourShown ? (out.VapourValid ? 2.0 : 1.0) : 0.0;
    const double outerBaseline = m.Margin + m.Font;
    const double airTop = outerBaseline + m.Line * (out.VapourValid ? 1.6 : 0.6);
    const double air = m.Line * 1.6;
    const double below = air +
                         m.Line * (1.6 + legendRows + LayoutMetrics::kScaleLines +
                                   LayoutMetrics::kCaptionReserveLines) +
                         m.Margin;
    const double slabH =
        std::max(heightPx - airTop - air - below, m.Font * LayoutMetrics::kMinBandFonts * 1.6);
    const double slabTop = airTop + air;
    std::vector<double> heights = LayerWidths(in.Layers, slabH, m.MinLayer, out.PxPerMm);
    std::vector<double> ys{slabTop};
    for (double h : heights)
        ys.push_back(ys.back() + h);
    const double slabBottom = ys.back();
    const double airBottom = slabBottom + air;
    out.Wall = {plan.X0, slabTop, plan.X1 - plan.X0, n == 0 ? 0.0 : slabBottom - slabTop};

    // The layers, each named beside the slab at its middle (pushed down clear of the
    // one above) on a leader from the slab's edge.
    std::vector<double> wanted;
    for (std::size_t i = 0; i < n; ++i)
        wanted.push_back((ys[i] + ys[i + 1]) / 2.0 + m.Font * LayoutMetrics::kTextMiddle);
    const std::vector<double> labelBase = StackDown(wanted, m.Line);
    for (std::size_t i = 0; i < n; ++i)
    {
        LayerBox box;
        box.X0 = plan.X0;
        box.X1 = plan.X1;
        box.Y0 = ys[i];
        box.Y1 = ys[i + 1];
        box.Broken = in.Layers[i].ThickMm * out.PxPerMm < out.MinLayerWidth - 1e-9;
        out.AnyBroken = out.AnyBroken || box.Broken;
        box.Pattern = HatchForMaterial(in.Layers[i].MaterialType, in.Layers[i].Material);
        const double mid = (ys[i] + ys[i + 1]) / 2.0;
        const double textMid = labelBase[i] - m.Font * LayoutMetrics::kTextMiddle;
        box.Leader = {{plan.X1, mid}, {plan.LabelX - m.Gap, textMid}};
        box.Label.push_back(
            PlacedText(t.Leaders[i], plan.LabelX, labelBase[i], m.Font, false, t.LeaderW[i]));
        out.Layers.push_back(box);
    }

    // The temperature profile across the slab (cold at the left), its values left of
    // it at each interface.
    if (out.ProfileValid)
    {
        const double high = std::max(in.InsideC, in.OutsideC);
        const double low = std::min(in.InsideC, in.OutsideC);
        const auto x = [&](double c) { return AcrossX(plan.X0, plan.X1, c, low, high); };
        std::vector<double> xs;
        for (double c : out.InterfaceC)
            xs.push_back(x(c));
        out.Profile =
            DownLine(airTop, slabTop, slabBottom, airBottom, x(in.OutsideC), xs, ys, x(in.InsideC));
        std::vector<double> wantedT;
        for (double y : ys)
            wantedT.push_back(y + m.SmallFont * LayoutMetrics::kTextMiddle);
        const std::vector<double> base = StackDown(wantedT, m.SmallFont * 1.15);
        for (std::size_t i = 0; i < out.InterfaceC.size(); ++i)
        {
            const std::string text = TemperatureText(out.InterfaceC[i]);
            const double w = TextWidth(text, m.SmallFont);
            out.TemperatureLabels.push_back(
                PlacedText(text, plan.TempRight - w, base[i], m.SmallFont, false, w));
            out.TemperatureLabelLinks.push_back(
                {plan.TempRight + 1.0, base[i] - m.SmallFont * LayoutMetrics::kTextMiddle});
            out.TemperatureLabelLinks.push_back({xs[i], ys[i]});
        }
    }

    // The faces: outside above the slab, inside under it.
    out.Faces.push_back(MakeText(in.OuterName + " " + TemperatureText(in.OutsideC), plan.X0,
                                 outerBaseline, m.Font, true));
    double y = airBottom + m.Line;
    out.Faces.push_back(MakeText("室内 " + TemperatureText(in.InsideC), plan.X0, y, m.Font, true));

    if (out.VapourValid)
    {
        PlaceSlabVapour(in, plan, ys, airTop, airBottom, m, out);
        const std::string legend[] = {"饱和水蒸气分压 ——", "水蒸气分压 - - -（采暖期，Pa）"};
        const double legendW =
            std::max(TextWidth(legend[0], m.SmallFont), TextWidth(legend[1], m.SmallFont));
        const double legendX = std::min(plan.BandX0, plan.Width - m.Margin - legendW);
        out.VapourTexts.push_back(MakeText(legend[0], legendX, airBottom + m.Line, m.SmallFont));
        out.VapourTexts.push_back(
            MakeText(legend[1], legendX, airBottom + 2.0 * m.Line, m.SmallFont));
        for (int k : in.Vapour.Planes)
            if (k >= 0 && k <= static_cast<int>(n))
            {
                const double py = ys[static_cast<std::size_t>(k)];
                const std::string text = "冷凝面";
                const double w = TextWidth(text, m.SmallFont);
                out.VapourTexts.push_back(
                    PlacedText(text, plan.BandX1 - w - 2.0, py - 2.0, m.SmallFont, false, w));
                break; // one name: the marks say where the others are
            }
        y = airBottom + 2.0 * m.Line;
    }
    else if (out.VapourShown)
    {
        for (const std::string& line :
             WrapText(in.Vapour.Note, m.SmallFont, plan.Width - 2.0 * m.Edge))
        {
            y += m.Line;
            out.VapourTexts.push_back(MakeText(line, m.Edge, y, m.SmallFont));
        }
    }
    WallPlan scalePlan;
    scalePlan.Width = plan.Width;
    scalePlan.X0 = plan.X0;
    scalePlan.X1 = plan.X1;
    PlaceScaleAndCaption(in, scalePlan, y + m.Line * LayoutMetrics::kScaleGapLines, m, heightPx,
                         out);
    return out;
}
} // namespace

SectionLayout LayoutSection(const SectionInput& in, double widthPx, double heightPx)
{
    if (in.Horizontal)
        return LayoutHorizontalSection(in, widthPx, heightPx);
    SectionLayout out;
    const LayoutMetrics m(widthPx);
    out.FontSize = m.Font;
    out.MinLayerWidth = m.MinLayer;
    const std::size_t n = in.Layers.size();

    const LayerTexts texts = MeasureLayerTexts(in, m);
    const WallPlan plan = PlanWall(in, texts, m, widthPx);
    out.Width = plan.Width;
    out.PxPerMm = plan.PxPerMm;

    out.ProfileValid = ComputeProfile(in, out);
    const TemperatureRows rows =
        out.ProfileValid ? PlanTemperatureRows(out, plan, m) : TemperatureRows{};

    // Top to bottom: faces, temperature rows, wall band, leader rows, vapour band,
    // scale, caption.
    const double innerBaseline = PlaceFaces(in, plan, m, out);
    const double rowsTop = innerBaseline + m.Line * LayoutMetrics::kRowsGapLines;
    const double wallTop = rowsTop + rows.Rows * m.Line + m.Font * LayoutMetrics::kWallGapFonts;
    const int leaderRows =
        static_cast<int>(std::count(plan.Inside.begin(), plan.Inside.end(), false));
    const double vapourReserve =
        in.Vapour.Valid
            ? m.Line * (LayoutMetrics::kVapourBandLines + 2.0)
            : m.Line * static_cast<double>(
                           WrapText(in.Vapour.Note, m.SmallFont, plan.Width - 2.0 * m.Edge).size());
    const double belowWall = m.Font * LayoutMetrics::kBelowWallFonts + leaderRows * m.Line +
                             m.Line * LayoutMetrics::kCaptionReserveLines + 2 * m.Line + m.Margin +
                             vapourReserve;
    const double band =
        std::max(heightPx - wallTop - belowWall, m.Font * LayoutMetrics::kMinBandFonts);
    out.Wall = {plan.X0, wallTop, n == 0 ? 0.0 : std::max(plan.X1 - plan.X0, 1.0), band};

    PlaceLayers(in, texts, plan, m, out);
    if (out.ProfileValid)
        PlaceProfile(in, plan, rows, rowsTop, m, out);

    double y = out.Wall.Bottom() + m.Font * LayoutMetrics::kBelowWallFonts + leaderRows * m.Line;
    y = PlaceVapourBand(in, plan, y, m, out);
    PlaceScaleAndCaption(in, plan, y + m.Line * LayoutMetrics::kScaleGapLines, m, heightPx, out);
    return out;
}
} // namespace envcat::drawing
