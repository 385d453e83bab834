#include "SectionFont.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace envcat::drawing
{
namespace
{
constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

bool Drawable(std::uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return false;
    if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
        return false;
    return true;
}

using Context = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

Context NewMeasureContext()
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_surface_destroy(surface); // the context keeps its own reference
    return Context(cr, cairo_destroy);
}
} // namespace

std::string DrawableText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            if (lead < 0x20 || lead == 0x7F)
                out += kReplacement;
            else
                out += static_cast<char>(lead);
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t cp = 0, least = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, cp = lead & 0x1F, least = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, cp = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, cp = lead & 0x07, least = 0x10000;
        if (length == 0)
        {
            out += kReplacement;
            ++i;
            continue;
        }
        std::size_t k = 1;
        for (; k < length && i + k < text.size(); ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (next & 0x3F);
        }
        // A sequence cut short, overlong or naming a code point no drawing can
        // carry: one replacement for the bytes it took.
        if (k < length || cp < least || !Drawable(cp))
            out += kReplacement;
        else
            out.append(text.substr(i, length));
        i += k;
    }
    return out;
}

double MeasureTextWidth(const std::string& text, double sizePx, bool bold)
{
    static Context context(nullptr, cairo_destroy);
    if (!context || cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        context = NewMeasureContext();
    cairo_t* cr = context.get();
    cairo_select_font_face(cr, kSectionFontFamily, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, sizePx);
    cairo_text_extents_t extents{};
    cairo_text_extents(cr, DrawableText(text).c_str(), &extents);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
    {
        // Never measured by a context in an error state: the next text gets a new one.
        context.reset();
        return 0.0;
    }
    return extents.x_advance;
}
} // namespace envcat::drawing
