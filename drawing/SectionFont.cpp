#include "SectionFont.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdio>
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
using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// The face fontconfig gives cairo for the section family, as cairo asks for it (it asks
// for "medium" where a text is not bold); null when fontconfig finds none at all.
Pattern MatchSectionFace(bool bold)
{
    Pattern pattern(FcPatternCreate(), FcPatternDestroy);
    if (!pattern)
        return Pattern(nullptr, FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(kSectionFontFamily));
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
}

std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value)
        return std::string();
    return reinterpret_cast<const char*>(value);
}
} // namespace

std::vector<std::uint32_t> CodePoints(const std::string& drawable)
{
    std::vector<std::uint32_t> out;
    out.reserve(drawable.size());
    for (std::size_t i = 0; i < drawable.size();)
    {
        const auto lead = static_cast<unsigned char>(drawable[i]);
        std::size_t length = 1;
        std::uint32_t cp = lead;
        if (lead >= 0xF0)
            length = 4, cp = lead & 0x07;
        else if (lead >= 0xE0)
            length = 3, cp = lead & 0x0F;
        else if (lead >= 0xC0)
            length = 2, cp = lead & 0x1F;
        for (std::size_t k = 1; k < length && i + k < drawable.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(drawable[i + k]) & 0x3F);
        out.push_back(cp);
        i += length;
    }
    return out;
}

bool SectionFaceFile(bool bold, std::string& file, int& index)
{
    const Pattern face = MatchSectionFace(bold);
    if (!face)
        return false;
    file = PatternString(face.get(), FC_FILE);
    index = 0;
    FcPatternGetInteger(face.get(), FC_INDEX, 0, &index);
    return !file.empty();
}

bool CheckTextsDrawable(const std::vector<std::string>& texts, bool bold, std::string& error)
{
    const Pattern face = MatchSectionFace(bold);
    FcCharSet* charset = nullptr;
    if (!face || FcPatternGetCharSet(face.get(), FC_CHARSET, 0, &charset) != FcResultMatch)
    {
        error = std::string("no font found for the drawing's texts (fontconfig gives no face "
                            "for \"") +
                kSectionFontFamily + "\"; install fonts-noto-cjk)";
        return false;
    }
    for (const std::string& text : texts)
    {
        const std::string drawable = DrawableText(text);
        for (const std::uint32_t cp : CodePoints(drawable))
        {
            // U+FFFD is DrawableText's mark of bytes that were no text: the face's
            // missing-glyph box is drawn for it, and the PDF's text keeps the U+FFFD.
            if (cp == 0xFFFD || FcCharSetHasChar(charset, cp))
                continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            const std::string family = PatternString(face.get(), FC_FAMILY);
            error = std::string("cannot draw ") + code + " of \"" + drawable + "\": the font \"" +
                    family + "\" (" + PatternString(face.get(), FC_FILE) + ") has no glyph for it";
            if (family != kSectionFontFamily)
                error += std::string(", and \"") + kSectionFontFamily +
                         "\" is not installed (fonts-noto-cjk)";
            return false;
        }
    }
    return true;
}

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
