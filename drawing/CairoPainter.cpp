#include "CairoPainter.h"

#include "HatchTiles.h"
#include "SectionFont.h"

#include <cmath>

namespace envcat::drawing
{
CairoPainter::~CairoPainter()
{
    for (auto& entry : m_tiles)
        cairo_pattern_destroy(entry.second);
}

void CairoPainter::FillHatch(double x, double y, double w, double h, Hatch hatch, double step)
{
    FillRect(x, y, w, h, HatchColour(hatch));
    const TileSize size = HatchTileSize(hatch, step);
    if (size.W <= 0.0 || size.H <= 0.0)
        return;
    cairo_pattern_t*& pattern = m_tiles[{hatch, step}];
    if (!pattern)
    {
        // A tile like the target (an image for PNG, vectors for PDF).
        cairo_surface_t* tile =
            cairo_surface_create_similar(cairo_get_target(m_cr), CAIRO_CONTENT_COLOR_ALPHA,
                                         static_cast<int>(size.W), static_cast<int>(size.H));
        cairo_t* tileCr = cairo_create(tile);
        {
            CairoPainter tilePainter(tileCr);
            PaintHatchTile(tilePainter, hatch, step);
        }
        cairo_destroy(tileCr);
        pattern = cairo_pattern_create_for_surface(tile);
        cairo_surface_destroy(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    }
    // Tiles start at the layer's corner, so each layer's hatch begins the same way.
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -std::round(x), -std::round(y));
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(m_cr, pattern);
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_fill(m_cr);
}

void CairoPainter::PushClip(double x, double y, double w, double h)
{
    cairo_save(m_cr);
    // A clip on whole pixels stays a plain rectangle for cairo; a fractional one makes
    // every hatch stroke go through a mask (three times slower). The layer's outline
    // covers the difference of less than a pixel.
    const double x0 = std::round(x), y0 = std::round(y);
    cairo_rectangle(m_cr, x0, y0, std::round(x + w) - x0, std::round(y + h) - y0);
    cairo_clip(m_cr);
}

void CairoPainter::PopClip()
{
    cairo_restore(m_cr);
}

void CairoPainter::FillRect(double x, double y, double w, double h, Rgb fill)
{
    cairo_set_source_rgb(m_cr, fill.R, fill.G, fill.B);
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_fill(m_cr);
}

void CairoPainter::StrokeRect(double x, double y, double w, double h, Rgb stroke, double width)
{
    cairo_set_source_rgb(m_cr, stroke.R, stroke.G, stroke.B);
    cairo_set_line_width(m_cr, width);
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_stroke(m_cr);
}

void CairoPainter::Polyline(const std::vector<double>& xy, Rgb stroke, double width, bool dashed)
{
    if (xy.size() < 4)
        return;
    cairo_save(m_cr);
    cairo_set_source_rgb(m_cr, stroke.R, stroke.G, stroke.B);
    cairo_set_line_width(m_cr, width);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    if (dashed)
    {
        const double dash[] = {3.0, 2.0};
        cairo_set_dash(m_cr, dash, 2, 0.0);
    }
    cairo_move_to(m_cr, xy[0], xy[1]);
    for (std::size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(m_cr, xy[i], xy[i + 1]);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}

void CairoPainter::Circle(double cx, double cy, double r, Rgb stroke, double width)
{
    cairo_set_source_rgb(m_cr, stroke.R, stroke.G, stroke.B);
    cairo_set_line_width(m_cr, width);
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, cx, cy, r, 0.0, 2.0 * M_PI);
    cairo_stroke(m_cr);
}

void CairoPainter::Segments(const std::vector<double>& xy, Rgb stroke, double width)
{
    cairo_set_source_rgb(m_cr, stroke.R, stroke.G, stroke.B);
    cairo_set_line_width(m_cr, width);
    for (std::size_t i = 0; i + 3 < xy.size(); i += 4)
    {
        cairo_move_to(m_cr, xy[i], xy[i + 1]);
        cairo_line_to(m_cr, xy[i + 2], xy[i + 3]);
    }
    cairo_stroke(m_cr);
}

void CairoPainter::Dots(const std::vector<double>& xy, double r, Rgb fill)
{
    cairo_set_source_rgb(m_cr, fill.R, fill.G, fill.B);
    // Dots this small are squares to the eye; rectangles fill much faster than arcs.
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
        cairo_rectangle(m_cr, xy[i] - r, xy[i + 1] - r, 2 * r, 2 * r);
    cairo_fill(m_cr);
}

void CairoPainter::Text(const std::string& text, double x, double y, double size, bool bold,
                        Rgb colour)
{
    cairo_select_font_face(m_cr, kSectionFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cr, size);
    cairo_set_source_rgb(m_cr, colour.R, colour.G, colour.B);
    cairo_move_to(m_cr, x, y);
    // Bytes cairo refuses would put the context in an error state for good, and
    // every later part of the drawing would be lost.
    cairo_show_text(m_cr, DrawableText(text).c_str());
}
} // namespace envcat::drawing
