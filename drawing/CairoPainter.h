#pragma once
// The section painter on a cairo context (image surface for PNG, PDF surface).

#include "SectionPainter.h"

#include <cairo.h>

#include <map>
#include <utility>

namespace envcat::drawing
{
class CairoPainter : public SectionPainter
{
public:
    explicit CairoPainter(cairo_t* cr) : m_cr(cr) {}
    ~CairoPainter() override;
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;
    void BeginGroup(const std::string&) override {}
    void EndGroup() override {}
    void PushClip(double x, double y, double w, double h) override;
    void PopClip() override;
    void FillRect(double x, double y, double w, double h, Rgb fill) override;
    void FillHatch(double x, double y, double w, double h, Hatch hatch, double step) override;
    void StrokeRect(double x, double y, double w, double h, Rgb stroke, double width) override;
    void Polyline(const std::vector<double>& xy, Rgb stroke, double width, bool dashed) override;
    void Circle(double cx, double cy, double r, Rgb stroke, double width) override;
    void Segments(const std::vector<double>& xy, Rgb stroke, double width) override;
    void Dots(const std::vector<double>& xy, double r, Rgb fill) override;
    void Text(const std::string& text, double x, double y, double size, bool bold,
              Rgb colour) override;

private:
    cairo_t* m_cr;
    // Repeating tiles made so far, by hatch and line distance.
    std::map<std::pair<Hatch, double>, cairo_pattern_t*> m_tiles;
};
} // namespace envcat::drawing
