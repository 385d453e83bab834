#pragma once
// The few drawing operations a section needs. One drawing routine paints through this
// interface; a cairo painter turns it into PNG and PDF, an SVG painter into SVG with a
// group per layer and its labels as text.

#include "SectionModel.h"

#include <string>
#include <vector>

namespace envcat::drawing
{
struct Rgb
{
    double R = 0.0, G = 0.0, B = 0.0;
};

class SectionPainter
{
public:
    virtual ~SectionPainter() = default;
    // A named group of what follows (a layer, the profile, the caption).
    virtual void BeginGroup(const std::string& id) = 0;
    virtual void EndGroup() = 0;
    // Limits drawing to a rectangle until PopClip.
    virtual void PushClip(double x, double y, double w, double h) = 0;
    virtual void PopClip() = 0;
    virtual void FillRect(double x, double y, double w, double h, Rgb fill) = 0;
    // Fills a rectangle with a material hatch whose lines are about step px apart.
    virtual void FillHatch(double x, double y, double w, double h, Hatch hatch, double step) = 0;
    virtual void StrokeRect(double x, double y, double w, double h, Rgb stroke, double width) = 0;
    // An open polyline; dashed for links and the air zones.
    virtual void Polyline(const std::vector<double>& xy, Rgb stroke, double width,
                          bool dashed = false) = 0;
    virtual void Circle(double cx, double cy, double r, Rgb stroke, double width) = 0;
    // Many separate straight segments (x0 y0 x1 y1 …) in one stroke, for hatches.
    virtual void Segments(const std::vector<double>& xy, Rgb stroke, double width) = 0;
    // Many small filled dots (x y …) of one radius, for stipples.
    virtual void Dots(const std::vector<double>& xy, double r, Rgb fill) = 0;
    // Text with its left end at x and its baseline at y.
    virtual void Text(const std::string& text, double x, double y, double size, bool bold,
                      Rgb colour) = 0;
};
} // namespace envcat::drawing
