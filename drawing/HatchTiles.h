#pragma once
// The hatches as repeating tiles: each hatch is drawn once into a small tile that the
// painters repeat over a layer (a cairo surface pattern, an SVG <pattern>), which is
// far cheaper than stroking every hatch line across the layer.

#include "SectionModel.h"
#include "SectionPainter.h"

namespace envcat::drawing
{
struct TileSize
{
    double W = 0.0, H = 0.0; // px
};

// The base colour under a hatch.
Rgb HatchColour(Hatch hatch);
// The tile of a hatch whose lines are about step px apart; empty for the plain fill.
TileSize HatchTileSize(Hatch hatch, double step);
// Draws the tile's lines and marks inside [0, W] × [0, H] (the base colour excluded);
// marks near an edge are repeated across it so that the tiles join without seams.
void PaintHatchTile(SectionPainter& p, Hatch hatch, double step);
} // namespace envcat::drawing
