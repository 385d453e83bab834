#include "SvgPainter.h"

#include "HatchTiles.h"
#include "SectionFont.h"

#include <cmath>
#include <cstdio>

namespace envcat::drawing
{
namespace
{
std::string Colour(Rgb c)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", static_cast<int>(std::lround(c.R * 255)),
                  static_cast<int>(std::lround(c.G * 255)),
                  static_cast<int>(std::lround(c.B * 255)));
    return text;
}

// Integers through printf: std::to_string would give the library a GNU-unique symbol
// of the standard library, and such a library can never be unloaded again.
std::string Int(int v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", v);
    return text;
}

std::string Num(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Text content and attribute values: only characters XML 1.0 allows, the five
// specials escaped.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char ch : DrawableText(text))
    {
        switch (ch)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}
} // namespace

SvgPainter::SvgPainter(double width, double height)
{
    m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          << "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" << Num(width)
          << "\" height=\"" << Num(height) << "\" viewBox=\"0 0 " << Num(width) << ' '
          << Num(height) << "\" font-family=\"" << kSectionFontFamily << ", sans-serif\">\n";
}

void SvgPainter::BeginGroup(const std::string& id)
{
    m_out << "<g id=\"" << Escape(id) << "\">\n";
}

void SvgPainter::EndGroup()
{
    m_out << "</g>\n";
}

void SvgPainter::PushClip(double x, double y, double w, double h)
{
    const std::string id = "clip" + Int(++m_clips);
    m_out << "<clipPath id=\"" << id << "\"><rect x=\"" << Num(x) << "\" y=\"" << Num(y)
          << "\" width=\"" << Num(w) << "\" height=\"" << Num(h) << "\"/></clipPath>\n"
          << "<g clip-path=\"url(#" << id << ")\">\n";
}

void SvgPainter::PopClip()
{
    m_out << "</g>\n";
}

void SvgPainter::FillRect(double x, double y, double w, double h, Rgb fill)
{
    m_out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w)
          << "\" height=\"" << Num(h) << "\" fill=\"" << Colour(fill) << "\"/>\n";
}

void SvgPainter::FillHatch(double x, double y, double w, double h, Hatch hatch, double step)
{
    FillRect(x, y, w, h, HatchColour(hatch));
    const TileSize size = HatchTileSize(hatch, step);
    if (size.W <= 0.0 || size.H <= 0.0)
        return;
    std::string& id = m_patterns[{hatch, step}];
    if (id.empty())
    {
        id = "hatch" + Int(static_cast<int>(m_patterns.size()));
        SvgPainter tile;
        PaintHatchTile(tile, hatch, step);
        m_out << "<defs><pattern id=\"" << id << "\" patternUnits=\"userSpaceOnUse\" width=\""
              << Num(size.W) << "\" height=\"" << Num(size.H) << "\"><g clip-path=\"none\">"
              << tile.Body() << "</g></pattern></defs>\n";
    }
    m_out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w)
          << "\" height=\"" << Num(h) << "\" fill=\"url(#" << id << ")\"/>\n";
}

void SvgPainter::StrokeRect(double x, double y, double w, double h, Rgb stroke, double width)
{
    m_out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" width=\"" << Num(w)
          << "\" height=\"" << Num(h) << "\" fill=\"none\" stroke=\"" << Colour(stroke)
          << "\" stroke-width=\"" << Num(width) << "\"/>\n";
}

void SvgPainter::Polyline(const std::vector<double>& xy, Rgb stroke, double width, bool dashed)
{
    if (xy.size() < 4)
        return;
    m_out << "<polyline fill=\"none\" stroke=\"" << Colour(stroke) << "\" stroke-width=\""
          << Num(width) << "\" stroke-linejoin=\"round\"";
    if (dashed)
        m_out << " stroke-dasharray=\"3 2\"";
    m_out << " points=\"";
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        m_out << (i ? " " : "") << Num(xy[i]) << ',' << Num(xy[i + 1]);
    m_out << "\"/>\n";
}

void SvgPainter::Circle(double cx, double cy, double r, Rgb stroke, double width)
{
    m_out << "<circle cx=\"" << Num(cx) << "\" cy=\"" << Num(cy) << "\" r=\"" << Num(r)
          << "\" fill=\"none\" stroke=\"" << Colour(stroke) << "\" stroke-width=\"" << Num(width)
          << "\"/>\n";
}

void SvgPainter::Segments(const std::vector<double>& xy, Rgb stroke, double width)
{
    if (xy.size() < 4)
        return;
    m_out << "<path fill=\"none\" stroke=\"" << Colour(stroke) << "\" stroke-width=\"" << Num(width)
          << "\" d=\"";
    for (std::size_t i = 0; i + 3 < xy.size(); i += 4)
        m_out << 'M' << Num(xy[i]) << ' ' << Num(xy[i + 1]) << 'L' << Num(xy[i + 2]) << ' '
              << Num(xy[i + 3]);
    m_out << "\"/>\n";
}

void SvgPainter::Dots(const std::vector<double>& xy, double r, Rgb fill)
{
    if (xy.size() < 2)
        return;
    m_out << "<path stroke=\"none\" fill=\"" << Colour(fill) << "\" d=\"";
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        m_out << 'M' << Num(xy[i] - r) << ' ' << Num(xy[i + 1] - r) << 'h' << Num(2 * r) << 'v'
              << Num(2 * r) << 'h' << Num(-2 * r) << 'z';
    m_out << "\"/>\n";
}

void SvgPainter::Text(const std::string& text, double x, double y, double size, bool bold,
                      Rgb colour)
{
    m_out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" font-size=\"" << Num(size)
          << "\" fill=\"" << Colour(colour) << "\"" << (bold ? " font-weight=\"bold\"" : "") << ">"
          << Escape(text) << "</text>\n";
}

std::string SvgPainter::Finish()
{
    m_out << "</svg>\n";
    return m_out.str();
}
} // namespace envcat::drawing
