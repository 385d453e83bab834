#pragma once
// Where everything of a section drawing goes, in pixels, before anything is drawn: the
// layer boxes to scale, the labels with their leader lines, the temperature profile and
// its labels, the scale bar and the caption. Tests check the geometry and the physics
// here; the renderer only paints what the layout says.

#include "SectionModel.h"

#include <string>
#include <vector>

namespace envcat::drawing
{
struct Box
{
    double X = 0.0, Y = 0.0, W = 0.0, H = 0.0;
    double Right() const { return X + W; }
    double Bottom() const { return Y + H; }
    bool Overlaps(const Box& o) const
    {
        return X < o.Right() && o.X < Right() && Y < o.Bottom() && o.Y < Bottom();
    }
};

struct Point
{
    double X = 0.0, Y = 0.0;
};

// A text placed with its left end at X and its baseline at Baseline; Bounds is the box
// it covers.
struct TextItem
{
    std::string Text;
    double X = 0.0;
    double Baseline = 0.0;
    double Size = 0.0; // px
    bool Bold = false;
    Box Bounds;
};

struct LayerBox
{
    // A vertical section: the outer and inner face of the layer, px. A horizontal one:
    // the slab's left and right edge, the faces at Y0 (outer, above) and Y1.
    double X0 = 0.0;
    double X1 = 0.0;
    double Y0 = 0.0, Y1 = 0.0;
    bool Broken = false; // drawn at the minimum width, not to scale
    Hatch Pattern = Hatch::Plain;
    std::vector<TextItem> Label; // material name, thickness
    bool LabelInside = false;    // label inside the box; otherwise on a leader line
    std::vector<Point> Leader;   // leader line from the box to the label (when outside)
};

struct SectionLayout
{
    // A horizontal section (roof, floor): outside on top. The wall band is then the
    // slab, the interfaces lie at the layers' Y0 (and the last Y1), the profiles run
    // downwards and the vapour band stands right of the slab with pressure across it.
    bool Horizontal = false;
    double Width = 0.0, Height = 0.0; // px
    double FontSize = 0.0;            // px
    Box Wall;                         // the band of the layers
    std::vector<LayerBox> Layers;     // outer face first
    double MinLayerWidth = 0.0;       // px: thinner layers are drawn this wide
    double PxPerMm = 0.0;             // scale of the layers drawn to scale
    bool AnyBroken = false;

    // Steady winter profile. InterfaceC[0] is the outer surface, InterfaceC[n] the
    // inner surface (n layers); undefined results leave ProfileValid false.
    bool ProfileValid = false;
    double HeatFluxWm2 = 0.0; // q = K_winter·(t_i − t_e), W/m²
    std::vector<double> InterfaceC;
    std::vector<Point>
        Profile; // outside air → outer surface → interfaces → inner surface → inside air
    std::vector<TextItem> TemperatureLabels;  // one per interface (outer surface first)
    std::vector<Point> TemperatureLabelLinks; // pairs: label anchor, profile point

    // The vapour band under the wall's leader rows: the same interface positions, the
    // pressures scaled between 0 and the band's largest pressure (Pa). Lines run from
    // the outside air to the inside air like the temperature profile.
    bool VapourShown = false; // the band exists (curves or a note)
    bool VapourValid = false; // the band has curves
    Box VapourBand;
    double VapourMaxPa = 0.0;
    // The pressure scale: round pressures from 0 Pa up, each with its y in the band
    // (x when Horizontal; gridlines across it); their values are among VapourTexts.
    std::vector<double> VapourTickPa, VapourTickY;
    std::vector<Point> SaturationLine;
    // A point not finite breaks the line: between two vapour-tight layers no vapour
    // pressure is determined.
    std::vector<Point> VapourLine;
    std::vector<double> PlaneX; // x of each condensation plane (y when Horizontal)
    std::vector<TextItem> VapourTexts;

    std::vector<TextItem> Faces; // 室外 / 室内 with their air temperatures
    Box ScaleBar;                // the bar itself
    std::vector<TextItem> ScaleTexts;
    std::vector<TextItem> Caption;

    // Every text of the drawing, for overlap checks.
    std::vector<const TextItem*> AllTexts() const;
};

// Width of a text in px at the given size, measured with the drawing's font.
double TextWidth(const std::string& text, double sizePx, bool bold = false);
// Fixed notation with the given decimals; "-" for a value that is not finite.
std::string FormatNumber(double value, int decimals);
// The layout of a section at the requested size. The height grows when the labels need
// more room than requested, and the width when the labels or a readable wall do not fit
// into it (the text sizes follow the requested width).
SectionLayout LayoutSection(const SectionInput& input, double widthPx, double heightPx);
} // namespace envcat::drawing
