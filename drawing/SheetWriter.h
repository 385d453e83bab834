#pragma once
// Laying texts out on an A4 page from the top down: the one writer of the evaluation
// sheet and of the project 计算书's pages, and the cut of a text to a width. Used only
// inside drawing/.

#include "EvaluationSheet.h"
#include "SectionLayout.h"

#include <algorithm>
#include <string>

namespace envcat::drawing
{
// A4 in points and the page's margin.
inline constexpr double kSheetPageW = 595.0, kSheetPageH = 842.0, kSheetMargin = 36.0;

class SheetWriter
{
public:
    // A line of a paragraph is at least minPitch below the one before, or leading times
    // its size when that is more.
    SheetWriter(SheetLayout& out, double minPitch, double leading)
        : m_out(out), m_minPitch(minPitch), m_leading(leading)
    {
    }

    double Y() const { return m_y; }
    void Skip(double dy) { m_y += dy; }

    SheetText& Put(const std::string& text, double x, double baseline, double size,
                   bool bold = false, bool red = false)
    {
        SheetText t;
        t.Text = text;
        t.X = x;
        t.Baseline = baseline;
        t.Size = size;
        t.Bold = bold;
        t.Red = red;
        t.Bounds = {x, baseline - 0.88 * size, TextWidth(text, size, bold), size};
        m_out.Texts.push_back(t);
        return m_out.Texts.back();
    }

    // A paragraph at the left margin, wrapped at the right one (a line may break after any
    // character: the texts are Chinese).
    void Paragraph(const std::string& text, double size, bool bold = false, bool red = false,
                   double indent = 0.0)
    {
        const double width = kSheetPageW - 2 * kSheetMargin - indent;
        if (TextWidth(text, size, bold) <= width)
        {
            Line(text, size, bold, red, indent);
            return;
        }
        // Too long for one line: the advances of its characters, measured one by one,
        // say where each line ends.
        std::string line;
        double lineWidth = 0.0;
        for (std::size_t i = 0; i < text.size();)
        {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            const std::string next = text.substr(i, len);
            const double nextWidth = TextWidth(next, size, bold);
            if (!line.empty() && lineWidth + nextWidth > width)
            {
                Line(line, size, bold, red, indent);
                line.clear();
                lineWidth = 0.0;
            }
            line += next;
            lineWidth += nextWidth;
            i += len;
        }
        if (!line.empty())
            Line(line, size, bold, red, indent);
    }

    void Rule(double x0, double x1) { m_out.Rules.push_back({x0, m_y, x1 - x0, 0.0}); }

private:
    void Line(const std::string& text, double size, bool bold, bool red, double indent)
    {
        m_y += std::max(m_minPitch, size * m_leading);
        Put(text, kSheetMargin + indent, m_y, size, bold, red);
    }

    SheetLayout& m_out;
    double m_minPitch, m_leading;
    double m_y = kSheetMargin;
};

// The text cut to fit a width, with an ellipsis when cut (never inside a character).
inline std::string FitText(const std::string& text, double size, double width)
{
    if (TextWidth(text, size) <= width)
        return text;
    std::string cut = text;
    while (!cut.empty() && TextWidth(cut + "…", size) > width)
    {
        cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80)
            cut.pop_back();
        if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0)
            cut.pop_back();
    }
    return cut + "…";
}
} // namespace envcat::drawing
