#pragma once
// The section painter writing SVG 1.1 text: groups stay groups (one per layer) and
// labels stay text, so the file can be searched, styled and read by tools. (Cairo's own
// SVG surface turns every text into glyph outlines.)

#include "SectionPainter.h"

#include <sstream>
#include <string>

namespace envcat::drawing
{
class SvgPainter : public SectionPainter
{
public:
    SvgPainter(double width, double height);
    void BeginGroup(const std::string& id) override;
    void EndGroup() override;
    void PushClip(double x, double y, double w, double h) override;
    void PopClip() override;
    void FillRect(double x, double y, double w, double h, Rgb fill) override;
    void StrokeRect(double x, double y, double w, double h, Rgb stroke, double width) override;
    void Polyline(const std::vector<double>& xy, Rgb stroke, double width, bool dashed) override;
    void Circle(double cx, double cy, double r, Rgb stroke, double width) override;
    void Text(const std::string& text, double x, double y, double size, bool bold,
              Rgb colour) override;
    // The whole document.
    std::string Finish();

private:
    std::ostringstream m_out;
    int m_clips = 0;
};
} // namespace envcat::drawing
