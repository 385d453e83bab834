#pragma once
// Paints a section drawing and writes it as PNG, SVG or PDF, or renders it into memory
// for a picture control.

#include "SectionLayout.h"
#include "SectionModel.h"
#include "SectionPainter.h"

#include <string>
#include <vector>

namespace envcat::drawing
{
enum class SectionFormat
{
    Png,
    Svg,
    Pdf,
};

// The one drawing routine: paints the layout through the painter.
void PaintSection(const SectionLayout& layout, SectionPainter& painter);

// The texts the painters draw for the layout, the bold ones apart.
struct SectionTexts
{
    std::vector<std::string> Regular;
    std::vector<std::string> Bold;
};
SectionTexts TextsOf(const SectionLayout& layout);

// Whether every text of the layout can be drawn in the section face (CheckTextsDrawable);
// false with the reason.
bool CheckSectionDrawable(const SectionLayout& layout, std::string& error);

// The format named by a file's extension (.png, .svg, .pdf, any letter case); false for
// another extension.
bool FormatOfPath(const std::string& path, SectionFormat& format);

// Writes the drawing of the input at the given width (px; PDF points) to path. The
// height follows from the width. On failure (a character no face has among them) gives
// false with a one-line reason and writes nothing.
bool WriteSection(const SectionInput& input, const std::string& path, SectionFormat format,
                  double widthPx, std::string& error);

// The SVG document of the drawing; empty, with the reason in error when given, when a
// text holds a character the section face has no glyph for.
std::string RenderSvg(const SectionInput& input, double widthPx, double heightPx,
                      std::string* error = nullptr);

// A drawing in memory: rows of 32-bit pixels, 0xAARRGGBB in native byte order, opaque.
struct SectionImage
{
    int Width = 0;
    int Height = 0;
    int Stride = 0; // bytes per row
    std::vector<unsigned char> Pixels;
};
// For the screen: drawn whatever the texts hold.
SectionImage RenderImage(const SectionInput& input, int widthPx, int heightPx);
} // namespace envcat::drawing
