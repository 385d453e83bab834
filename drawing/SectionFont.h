#pragma once
// The face of every text of a section drawing, found through fontconfig: a CJK face
// that also covers Latin letters, digits and "°", "㎡", "—"; what text may reach it;
// and the measuring of texts for the layout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace envcat::drawing
{
inline constexpr const char* kSectionFontFamily = "Noto Sans CJK SC";

// The text as every drawing can carry it: valid UTF-8 without the code points cairo
// refuses (its context would stop drawing for good) or XML 1.0 forbids (the SVG would
// not parse). Each invalid byte sequence, surrogate, noncharacter (U+FDD0–U+FDEF,
// U+xFFFE, U+xFFFF), control character (below U+0020, and U+007F) and NUL becomes
// one U+FFFD; everything else stays as it is.
std::string DrawableText(std::string_view text);

// The code points of valid UTF-8 (DrawableText's output).
std::vector<std::uint32_t> CodePoints(const std::string& drawable);

// The file (and the face's index in it) of the section face as fontconfig gives it to
// cairo, regular or bold; false when fontconfig finds no face at all.
bool SectionFaceFile(bool bold, std::string& file, int& index);

// Whether the section face as fontconfig gives it to cairo (regular, or bold) has a glyph
// for every character of every text (as DrawableText makes it). cairo draws a text in
// that one face, so a character it lacks would come out as an empty box or, in a PDF, not
// at all. False with a one-line reason naming the character, its text and the face: a
// drawing with it is not made. U+FFFD, which stands for bytes that were no text, is
// drawn as the face's missing-glyph box.
bool CheckTextsDrawable(const std::vector<std::string>& texts, bool bold, std::string& error);

// The advance width of the text in the section face at the size (px), as the painters
// draw it. The measuring context is made anew whenever one ends in an error.
double MeasureTextWidth(const std::string& text, double sizePx, bool bold);
} // namespace envcat::drawing
