#pragma once
// The face of every text of a section drawing, found through fontconfig: a CJK face
// that also covers Latin letters, digits and "°", "㎡", "—"; what text may reach it;
// and the measuring of texts for the layout.

#include <string>
#include <string_view>

namespace envcat::drawing
{
inline constexpr const char* kSectionFontFamily = "Noto Sans CJK SC";

// The text as every drawing can carry it: valid UTF-8 without the code points cairo
// refuses (its context would stop drawing for good) or XML 1.0 forbids (the SVG would
// not parse). Each invalid byte sequence, surrogate, noncharacter (U+FDD0–U+FDEF,
// U+xFFFE, U+xFFFF), control character (below U+0020, and U+007F) and NUL becomes
// one U+FFFD; everything else stays as it is.
std::string DrawableText(std::string_view text);

// The advance width of the text in the section face at the size (px), as the painters
// draw it. The measuring context is made anew whenever one ends in an error.
double MeasureTextWidth(const std::string& text, double sizePx, bool bold);
} // namespace envcat::drawing
