#include "HatchTiles.h"

#include <cmath>
#include <vector>

namespace envcat::drawing
{
namespace
{
constexpr Rgb kInk{0.15, 0.15, 0.15};
constexpr Rgb kGrey{0.50, 0.50, 0.50};

// A repeatable scatter for the aggregate of concrete and the grains of loose fill.
double Scatter(int i, int salt)
{
    unsigned int v =
        static_cast<unsigned int>(i) * 2654435761u + static_cast<unsigned int>(salt) * 40503u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    v ^= v >> 15;
    return (v % 1000u) / 1000.0;
}

// The nine copies of a mark at (x, y) shifted by whole tiles, so marks cut by one edge
// reappear at the opposite one.
template <class Fn> void Wrapped(const TileSize& t, double x, double y, Fn&& mark)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            mark(x + dx * t.W, y + dy * t.H);
}
} // namespace

Rgb HatchColour(Hatch hatch)
{
    switch (hatch)
    {
    case Hatch::Concrete:
        return {0.84, 0.84, 0.84};
    case Hatch::Masonry:
        return {0.91, 0.72, 0.62};
    case Hatch::Mortar:
        return {0.94, 0.91, 0.84};
    case Hatch::Insulation:
        return {1.0, 0.97, 0.70};
    case Hatch::Wood:
        return {0.87, 0.73, 0.55};
    case Hatch::LooseFill:
        return {0.88, 0.85, 0.75};
    case Hatch::AirGlass:
        return {0.87, 0.95, 0.99};
    case Hatch::Other:
        return {0.80, 0.80, 0.76};
    case Hatch::Plain:
        break;
    }
    return {0.93, 0.93, 0.93};
}

TileSize HatchTileSize(Hatch hatch, double step)
{
    const double s = std::round(step);
    switch (hatch)
    {
    case Hatch::Masonry:
    case Hatch::Other:
        return {s, s}; // one 45° line (two for the cross hatch) per tile
    case Hatch::Concrete:
    case Hatch::Mortar:
    case Hatch::LooseFill:
        return {8 * s, 8 * s};
    case Hatch::Insulation:
        return {2 * s, 2 * s};
    case Hatch::Wood:
        return {s, std::round(2 * M_PI * 1.7 * s)};
    case Hatch::AirGlass:
        return {3 * s, 3 * s};
    case Hatch::Plain:
        break;
    }
    return {};
}

void PaintHatchTile(SectionPainter& p, Hatch hatch, double step)
{
    const TileSize t = HatchTileSize(hatch, step);
    const double s = std::round(step);
    std::vector<double> seg; // x0 y0 x1 y1 …
    std::vector<double> dots;
    const auto line = [&seg](double x0, double y0, double x1, double y1)
    {
    // GCC 12 at -O3 inlines the vector's regrowth into this insert and then warns
    // that the copy of the old elements writes past the new block
    // (-Wstringop-overflow): a known false positive of its range analysis.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
        seg.insert(seg.end(), {x0, y0, x1, y1});
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    };
    Rgb ink = kInk;
    double dot = 0.7;
    switch (hatch)
    {
    case Hatch::Masonry: // 45° lines: the tile's diagonal and its two corner stubs
    case Hatch::Other:   // both diagonals
        line(-1, t.H + 1, t.W + 1, -1);
        if (hatch == Hatch::Other)
            line(-1, -1, t.W + 1, t.H + 1);
        break;
    case Hatch::Concrete: // scattered triangles and dots
        for (int i = 0; i < 40; ++i)
        {
            const double r = s * 0.3;
            Wrapped(t, Scatter(i, 1) * t.W, Scatter(i, 2) * t.H,
                    [&](double cx, double cy)
                    {
                        if (i % 3 == 0)
                        {
                            line(cx, cy - r, cx + r, cy + r * 0.7);
                            line(cx + r, cy + r * 0.7, cx - r, cy + r * 0.7);
                            line(cx - r, cy + r * 0.7, cx, cy - r);
                        }
                        else
                        {
                            dots.insert(dots.end(), {cx, cy});
                        }
                    });
        }
        break;
    case Hatch::Mortar: // fine stipple
        for (int i = 0; i < 128; ++i)
            Wrapped(t, Scatter(i, 3) * t.W, Scatter(i, 4) * t.H,
                    [&](double cx, double cy) {
                        dots.insert(dots.end(), {cx, cy});
                    });
        ink = kGrey;
        dot = 0.45;
        break;
    case Hatch::Insulation: // zigzag batt
        line(0, 0, t.W, t.H / 2);
        line(t.W, t.H / 2, 0, t.H);
        break;
    case Hatch::Wood: // grain: a gently waving line, one period per tile
    {
        const int n = 16;
        for (int k = 0; k < n; ++k)
        {
            const double y0 = t.H * k / n, y1 = t.H * (k + 1) / n;
            line(t.W / 2 + std::sin(2 * M_PI * k / n) * s * 0.25, y0,
                 t.W / 2 + std::sin(2 * M_PI * (k + 1) / n) * s * 0.25, y1);
        }
        ink = {0.45, 0.30, 0.15};
        break;
    }
    case Hatch::LooseFill: // small circles
        for (int i = 0; i < 48; ++i)
            Wrapped(t, Scatter(i, 5) * t.W, Scatter(i, 6) * t.H,
                    [&](double cx, double cy) { p.Circle(cx, cy, s * 0.22, kInk, 0.6); });
        break;
    case Hatch::AirGlass: // pairs of short glass strokes
        line(t.W * 0.2, t.H * 0.55, t.W * 0.8, t.H * 0.25);
        line(t.W * 0.2, t.H * 0.75, t.W * 0.8, t.H * 0.45);
        ink = {0.3, 0.5, 0.7};
        break;
    case Hatch::Plain:
        break;
    }
    p.Segments(seg, ink, 0.6);
    p.Dots(dots, dot, ink);
}
} // namespace envcat::drawing
