#include "CairoPainter.h"

#include "SectionFont.h"

#include <cmath>

namespace envcat::drawing
{
void CairoPainter::PushClip(double x, double y, double w, double h)
{
    cairo_save(m_cr);
    cairo_rectangle(m_cr, x, y, w, h);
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

void CairoPainter::Text(const std::string& text, double x, double y, double size, bool bold,
                        Rgb colour)
{
    cairo_select_font_face(m_cr, kSectionFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(m_cr, size);
    cairo_set_source_rgb(m_cr, colour.R, colour.G, colour.B);
    cairo_move_to(m_cr, x, y);
    cairo_show_text(m_cr, text.c_str());
}
} // namespace envcat::drawing
