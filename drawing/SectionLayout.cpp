#include "SectionLayout.h"

#include "SectionFont.h"

#include "Units.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
    for (const auto* group : {&TemperatureLabels, &Faces, &ScaleTexts, &Caption})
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

SectionLayout LayoutSection(const SectionInput& in, double widthPx, double heightPx)
{
    SectionLayout out;
    const double fs = std::clamp(widthPx / 60.0, 10.0, 14.0);
    const double tfs = fs * 0.9; // temperatures, scale
    out.FontSize = fs;
    const double lineH = std::round(fs * 1.45);
    const double margin = std::round(fs * 0.8);
    const double gap = fs * 0.5;
    const double airZone = std::max(fs * 3.0, widthPx * 0.09); // surface step in front of a face
    const std::size_t n = in.Layers.size();
    out.MinLayerWidth = std::max(6.0, std::round(fs * 0.7));

    // Each layer's texts and their widths, measured once: the plan below tries several
    // wall positions with the same texts.
    std::vector<std::string> names, thicks, leaderTexts;
    std::vector<double> nameW, thickW, leaderW;
    for (const auto& layer : in.Layers)
    {
        names.push_back(layer.Material.empty() ? std::string("(未命名材料)") : layer.Material);
        thicks.push_back(ThicknessText(layer.ThickMm));
        leaderTexts.push_back(names.back() + "  " + thicks.back());
        nameW.push_back(TextWidth(names.back(), fs));
        thickW.push_back(TextWidth(thicks.back(), fs));
        leaderW.push_back(TextWidth(leaderTexts.back(), fs));
    }

    // Horizontal plan. A label that does not fit inside its layer hangs on a leader line
    // and ends just left of its layer's centre, in a row of its own below the wall; the
    // outer layers take the upper rows, so a label only ever meets leaders that end
    // above it. The wall starts far enough right for every such label to fit. When the
    // requested width has no room for the labels or for a wall of readable layers, the
    // drawing gets wider (the text keeps its size; a picture control scales it down).
    const double minWall = std::max(2.0 * out.MinLayerWidth * static_cast<double>(n), fs * 8.0);
    double W = widthPx;
    double wallX0 = margin + airZone;
    double wallX1 = W - margin - airZone;
    std::vector<double> widths;
    std::vector<bool> inside(n, false);
    for (int grow = 0; grow < 8; ++grow)
    {
        wallX0 = margin + airZone;
        wallX1 = W - margin - airZone;
        bool labelsFit = true;
        for (int pass = 0; pass < 4; ++pass)
        {
            widths = LayerWidths(in.Layers, std::max(wallX1 - wallX0, 1.0), out.MinLayerWidth,
                                 out.PxPerMm);
            double need = margin + airZone;
            double x = wallX0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const double room = widths[i] - 6.0;
                inside[i] = nameW[i] <= room && thickW[i] <= room;
                const double centreOffset = x - wallX0 + widths[i] / 2.0;
                if (!inside[i])
                    need = std::max(need, margin * 0.5 + leaderW[i] + gap + 3.0 - centreOffset);
                x += widths[i];
            }
            labelsFit = need <= W * 0.6;
            need = std::min(need, W * 0.6);
            if (std::fabs(need - wallX0) < 0.5)
                break;
            wallX0 = need;
        }
        if (labelsFit && wallX1 - wallX0 >= minWall)
            break;
        W = std::ceil(W * 1.25);
    }
    out.Width = W;
    const double wallWidth = std::max(wallX1 - wallX0, 1.0);
    std::vector<double> xs{wallX0}; // faces and interfaces, outer face first
    for (double w : widths)
        xs.push_back(xs.back() + w);
    const double faceInner = xs.back();

    // Steady winter profile: q = K·Δt, t falls by q/α at each surface and q·d/λc per layer.
    bool valid = std::isfinite(in.WinterU) && in.WinterU > 0.0 && in.AlphaInner > 0.0 &&
                 in.AlphaOuterWinter > 0.0 && std::isfinite(in.InsideC) &&
                 std::isfinite(in.OutsideC);
    std::vector<double> resistance(n, 0.0);
    for (std::size_t i = 0; i < n && valid; ++i)
    {
        const double d = in.Layers[i].ThickMm * Units::kMetresPerMillimetre;
        const double lc = in.Layers[i].Conductivity * in.Layers[i].XzXs;
        if (d > 0.0)
        {
            if (!(lc > 0.0) || !std::isfinite(lc))
                valid = false;
            else
                resistance[i] = d / lc;
        }
    }
    out.ProfileValid = valid;

    // Interface temperature labels, each in the first row where it keeps clear of the
    // label before it.
    std::vector<int> tempRow;
    std::vector<double> tempLeft, tempW;
    std::vector<std::string> tempTexts;
    int tempRows = 1;
    if (valid)
    {
        const double q = in.WinterU * (in.InsideC - in.OutsideC);
        out.HeatFluxWm2 = q;
        out.InterfaceC.assign(n + 1, 0.0);
        out.InterfaceC[n] = in.InsideC - q / in.AlphaInner;
        for (std::size_t i = n; i-- > 0;)
            out.InterfaceC[i] = out.InterfaceC[i + 1] - q * resistance[i];
        std::vector<double> rowRight;
        for (std::size_t i = 0; i <= n; ++i)
        {
            tempTexts.push_back(TemperatureText(out.InterfaceC[i]));
            const double w = TextWidth(tempTexts.back(), tfs);
            const double left = std::clamp(xs[i] - w / 2.0, margin * 0.5, W - margin * 0.5 - w);
            std::size_t r = 0;
            while (r < rowRight.size() && left < rowRight[r] + fs * 0.4)
                ++r;
            if (r == rowRight.size())
                rowRight.push_back(0.0);
            rowRight[r] = left + w;
            tempRow.push_back(static_cast<int>(r));
            tempLeft.push_back(left);
            tempW.push_back(w);
        }
        tempRows = static_cast<int>(rowRight.size());
    }

    // Vertical plan: faces row, temperature rows, wall band, leader rows, scale, caption.
    // The faces with their air temperatures, above the air in front of each face; when
    // the wall is too narrow for both on one line they go to the two sides, and when
    // even that is too narrow the inside one takes a second line.
    const double facesBaseline = margin + fs;
    const std::string outerFace = "室外 " + TemperatureText(in.OutsideC);
    const std::string innerFace = "室内 " + TemperatureText(in.InsideC);
    const double outerW = TextWidth(outerFace, fs, true), innerW = TextWidth(innerFace, fs, true);
    double outerX =
        std::clamp(wallX0 - airZone / 2.0 - outerW / 2.0, margin * 0.5, W - margin * 0.5 - outerW);
    double innerX = std::clamp(faceInner + airZone / 2.0 - innerW / 2.0, margin * 0.5,
                               W - margin * 0.5 - innerW);
    double innerBaseline = facesBaseline;
    if (outerX + outerW + fs > innerX)
    {
        outerX = margin * 0.5;
        innerX = W - margin * 0.5 - innerW;
        if (outerX + outerW + fs > innerX)
            innerBaseline += lineH;
    }
    out.Faces.push_back(PlacedText(outerFace, outerX, facesBaseline, fs, true, outerW));
    out.Faces.push_back(PlacedText(innerFace, innerX, innerBaseline, fs, true, innerW));
    const double tempRowsTop = innerBaseline + lineH * 0.6;
    const double wallTop = tempRowsTop + tempRows * lineH + fs * 0.5;
    const int leaderRows = static_cast<int>(std::count(inside.begin(), inside.end(), false));
    const double belowWall = fs * 0.8 + leaderRows * lineH + lineH * 2.8 + 2 * lineH + margin;
    const double band = std::max(heightPx - wallTop - belowWall, fs * 5.0);
    out.Wall = {wallX0, wallTop, n == 0 ? 0.0 : wallWidth, band};
    const double wallBottom = wallTop + band;

    int row = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        LayerBox box;
        box.X0 = xs[i];
        box.X1 = xs[i + 1];
        box.Broken = in.Layers[i].ThickMm * out.PxPerMm < out.MinLayerWidth - 1e-9;
        out.AnyBroken = out.AnyBroken || box.Broken;
        box.Pattern = HatchForMaterial(in.Layers[i].MaterialType, in.Layers[i].Material);
        const double cx = (box.X0 + box.X1) / 2.0;
        box.LabelInside = inside[i];
        if (inside[i])
        {
            const double base = wallBottom - fs * 0.6;
            box.Label.push_back(CenteredText(names[i], nameW[i], cx, base - lineH, fs));
            box.Label.push_back(CenteredText(thicks[i], thickW[i], cx, base, fs));
        }
        else
        {
            const double y = wallBottom + fs * 0.8 + row * lineH + lineH * 0.5;
            const double end = cx - gap;
            box.Leader = {{cx, wallBottom}, {cx, y}, {end, y}};
            box.Label.push_back(PlacedText(leaderTexts[i],
                                           std::max(end - 3.0 - leaderW[i], margin * 0.5),
                                           y + fs * 0.35, fs, false, leaderW[i]));
            ++row;
        }
        out.Layers.push_back(box);
    }

    if (valid)
    {
        const double tHigh = std::max(in.InsideC, in.OutsideC);
        const double tLow = std::min(in.InsideC, in.OutsideC);
        const double pad = band * 0.08;
        const auto yOf = [&](double t)
        {
            if (tHigh - tLow <= 0.0)
                return wallTop + band / 2.0;
            return wallTop + pad + (tHigh - t) / (tHigh - tLow) * (band - 2 * pad);
        };
        out.Profile.push_back({wallX0 - airZone, yOf(in.OutsideC)});
        out.Profile.push_back({wallX0 - airZone * 0.45, yOf(in.OutsideC)});
        for (std::size_t i = 0; i <= n; ++i)
            out.Profile.push_back({xs[i], yOf(out.InterfaceC[i])});
        out.Profile.push_back({faceInner + airZone * 0.45, yOf(in.InsideC)});
        out.Profile.push_back({faceInner + airZone, yOf(in.InsideC)});
        for (std::size_t i = 0; i <= n; ++i)
        {
            // Row 0 sits just above the wall, later rows further up.
            const double baseline = tempRowsTop + (tempRows - 1 - tempRow[i]) * lineH + tfs;
            out.TemperatureLabels.push_back(
                PlacedText(tempTexts[i], tempLeft[i], baseline, tfs, false, tempW[i]));
            out.TemperatureLabelLinks.push_back({xs[i], baseline + fs * 0.25});
            out.TemperatureLabelLinks.push_back({xs[i], yOf(out.InterfaceC[i])});
        }
    }

    // Scale bar (with the note on layers not drawn to scale) and caption.
    double y = wallBottom + fs * 0.8 + leaderRows * lineH + lineH * 0.6;
    if (out.PxPerMm > 0.0 && n > 0)
    {
        const double mm = ScaleLength(out.PxPerMm, wallWidth);
        out.ScaleBar = {wallX0, y, mm * out.PxPerMm, std::max(3.0, fs * 0.3)};
        out.ScaleTexts.push_back(MakeText("0 — " + FormatNumber(mm, 0) + " mm",
                                          out.ScaleBar.Right() + gap,
                                          y + out.ScaleBar.H / 2 + tfs * 0.35, tfs));
        if (out.AnyBroken)
        {
            std::string note = "薄于 " + FormatNumber(out.MinLayerWidth / out.PxPerMm, 1) +
                               " mm 的层按最小宽度绘制（折断线），不按比例";
            double noteW = TextWidth(note, tfs);
            if (noteW > W - margin - wallX0)
            {
                note = "折断线：该层按最小宽度绘制";
                noteW = TextWidth(note, tfs);
            }
            out.ScaleTexts.push_back(PlacedText(note, std::min(wallX0, W - margin - noteW),
                                                y + lineH + tfs * 0.35, tfs, false, noteW));
        }
    }
    else
    {
        out.ScaleTexts.push_back(MakeText(n == 0 ? "无构造层" : "各层厚度均为 0，不按比例", wallX0,
                                          y + tfs * 0.35, tfs));
    }
    y += lineH * 2.2;
    const std::string kText = "冬季 K " + FormatNumber(in.WinterU, in.UDecimals) + "   夏季 K " +
                              FormatNumber(in.SummerU, in.UDecimals) + " W/(㎡·K)";
    const std::string restText = "衰减 " + FormatNumber(in.Attenuation, in.AttenuationDecimals) +
                                 "   延迟 " + FormatNumber(in.DelayH, in.DelayDecimals) +
                                 " h   D " + FormatNumber(in.D, 2);
    const std::string oneLine = kText + "   " + restText;
    const double oneLineW = TextWidth(oneLine, fs, true);
    if (oneLineW <= W - 2 * margin)
    {
        out.Caption.push_back(PlacedText(oneLine, margin, y + fs, fs, true, oneLineW));
    }
    else
    {
        out.Caption.push_back(MakeText(kText, margin, y + fs, fs, true));
        out.Caption.push_back(MakeText(restText, margin, y + fs + lineH, fs, true));
    }
    out.Height =
        std::max(std::max(heightPx, wallBottom), out.Caption.back().Bounds.Bottom() + margin);
    return out;
}
} // namespace envcat::drawing
