#pragma once
// The section painter writing SVG 1.1 text: groups stay groups (one per layer) and
// labels stay text, so the file can be searched, styled and read by tools. (Cairo's own
// SVG surface turns every text into glyph outlines.)

#include "SectionPainter.h"

#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace envcat::drawing
{
class SvgPainter : public SectionPainter
{
public:
    SvgPainter(double width, double height);
    // A painter for the inside of a pattern: no document around it.
    SvgPainter() = default;
    void BeginGroup(const std::string& id) override;
    void EndGroup() override;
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
    // The whole document.
    std::string Finish();
    // What was painted so far, without the document's end.
    std::string Body() const { return m_out.str(); }

private:
    std::ostringstream m_out;
    int m_clips = 0;
    std::map<std::pair<Hatch, double>, std::string> m_patterns; // hatch → pattern id
};
} // namespace envcat::drawing
