#pragma once
// The face the evaluation sheet's PDF draws its texts in: the section font cut down to the
// glyphs of the sheet's texts before cairo sees it. cairo embeds a CFF font with all of
// its subroutines, and those of the CJK face are most of a megabyte that every sheet would
// carry and compress; the cut face has its glyphs' outlines without subroutines, a few
// kilobytes. The glyphs, their advances and the text mapping are those of the section
// font, so the layout's measuring holds and the text stays searchable.

#include <cairo.h>

#include <string>
#include <vector>

namespace envcat::drawing
{
// A face holding the glyphs of every text (as DrawableText makes it) in the regular
// section face; the caller owns the reference. Null when the font cannot be found or cut:
// the caller then draws with the face by its name.
cairo_font_face_t* CreateSheetFace(const std::vector<std::string>& texts);
} // namespace envcat::drawing
