#include "SectionRender.h"

#include "AtomicFile.h"
#include "CairoPainter.h"
#include "SectionFont.h"
#include "SvgPainter.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <new>

namespace envcat::drawing
{
namespace
{
constexpr Rgb kInk{0.15, 0.15, 0.15};
constexpr Rgb kWhite{1.0, 1.0, 1.0};
constexpr Rgb kProfile{0.80, 0.10, 0.10};
constexpr Rgb kAirInside{1.0, 0.96, 0.92};
constexpr Rgb kAirOutside{0.92, 0.95, 1.0};
constexpr Rgb kSaturation{0.10, 0.35, 0.75};
constexpr Rgb kVapour{0.10, 0.55, 0.25};
constexpr Rgb kBandLine{0.75, 0.75, 0.75};
constexpr Rgb kGrid{0.86, 0.86, 0.86};

// The break mark of a layer drawn wider than its scale: a zigzag across the layer's
// top edge, reaching a little past both faces.
void PaintBreakMark(SectionPainter& p, const LayerBox& box, double top, double fs)
{
    const double over = fs * 0.5;
    const double y = top + fs * 0.9;
    const double x0 = box.X0 - over, x1 = box.X1 + over, mid = (box.X0 + box.X1) / 2.0;
    p.FillRect(x0, y - fs * 0.35, x1 - x0, fs * 0.7, kWhite);
    p.Polyline({x0, y, mid - fs * 0.2, y, mid - fs * 0.05, y - fs * 0.3, mid + fs * 0.05,
                y + fs * 0.3, mid + fs * 0.2, y, x1, y},
               kInk, 0.9);
}

void PaintText(SectionPainter& p, const TextItem& t, Rgb colour = kInk)
{
    p.Text(t.Text, t.X, t.Baseline, t.Size, t.Bold, colour);
}

std::vector<double> Flatten(const std::vector<Point>& points)
{
    std::vector<double> xy;
    for (const auto& pt : points)
    {
        xy.push_back(pt.X);
        xy.push_back(pt.Y);
    }
    return xy;
}

// A line in runs between its points that are not finite (gaps where it has no value).
void PolylineRuns(SectionPainter& p, const std::vector<Point>& points, const Rgb& colour,
                  double width, bool dashed)
{
    std::vector<Point> run;
    for (std::size_t i = 0; i <= points.size(); ++i)
    {
        if (i < points.size() && std::isfinite(points[i].X) && std::isfinite(points[i].Y))
        {
            run.push_back(points[i]);
            continue;
        }
        if (run.size() >= 2)
            p.Polyline(Flatten(run), colour, width, dashed);
        run.clear();
    }
}
} // namespace

namespace
{
// What both orientations draw over the layers: the faces, the temperature profile with
// its values, the vapour band with its pressure scale (gridlines across the pressures:
// horizontal in a wall's band, vertical in a slab's), the scale and the caption.
void PaintOverlay(const SectionLayout& L, SectionPainter& p)
{
    p.BeginGroup("faces");
    for (const auto& t : L.Faces)
        PaintText(p, t);
    p.EndGroup();

    if (L.ProfileValid)
    {
        p.BeginGroup("temperature-profile");
        for (std::size_t i = 0; i + 1 < L.TemperatureLabelLinks.size(); i += 2)
            p.Polyline({L.TemperatureLabelLinks[i].X, L.TemperatureLabelLinks[i].Y,
                        L.TemperatureLabelLinks[i + 1].X, L.TemperatureLabelLinks[i + 1].Y},
                       {0.85, 0.45, 0.45}, 0.8, true);
        p.Polyline(Flatten(L.Profile), kProfile, 2.0);
        for (std::size_t i = 2; i + 2 < L.Profile.size(); ++i)
            p.Circle(L.Profile[i].X, L.Profile[i].Y, 2.0, kProfile, 1.5);
        for (const auto& t : L.TemperatureLabels)
            PaintText(p, t, kProfile);
        p.EndGroup();
    }

    if (L.VapourShown)
    {
        p.BeginGroup("vapour-profile");
        if (L.VapourValid)
        {
            const Box& band = L.VapourBand;
            p.StrokeRect(band.X, band.Y, band.W, band.H, kBandLine, 0.8);
            // A line across the band: at a depth of a slab's, at a position of a wall's.
            const auto across = [&](double at, Rgb colour, double width, bool dashed)
            {
                if (L.Horizontal)
                    p.Polyline({band.X, at, band.Right(), at}, colour, width, dashed);
                else
                    p.Polyline({at, band.Y, at, band.Bottom()}, colour, width, dashed);
            };
            // The pressure scale: gridlines across the band, a tick out of its edge.
            for (double at : L.VapourTickY)
            {
                if (L.Horizontal)
                {
                    p.Polyline({at, band.Y, at, band.Bottom()}, kGrid, 0.4, true);
                    p.Polyline({at, band.Y - 3.0, at, band.Y}, kBandLine, 0.8);
                }
                else
                {
                    p.Polyline({band.X, at, band.Right(), at}, kGrid, 0.4, true);
                    p.Polyline({band.X - 3.0, at, band.X, at}, kBandLine, 0.8);
                }
            }
            for (const auto& box : L.Layers)
                across(L.Horizontal ? box.Y0 : box.X0, kBandLine, 0.6, true);
            if (!L.Layers.empty())
                across(L.Horizontal ? L.Layers.back().Y1 : L.Layers.back().X1, kBandLine, 0.6,
                       true);
            p.Polyline(Flatten(L.SaturationLine), kSaturation, 1.8);
            PolylineRuns(p, L.VapourLine, kVapour, 1.8, true);
            for (double at : L.PlaneX)
                across(at, kProfile, 2.2, false);
        }
        for (const auto& t : L.VapourTexts)
            PaintText(p, t);
        p.EndGroup();
    }

    p.BeginGroup("scale");
    if (L.ScaleBar.W > 0.0)
        p.FillRect(L.ScaleBar.X, L.ScaleBar.Y, L.ScaleBar.W, L.ScaleBar.H, kInk);
    for (const auto& t : L.ScaleTexts)
        PaintText(p, t);
    p.EndGroup();

    p.BeginGroup("caption");
    for (const auto& t : L.Caption)
        PaintText(p, t);
    p.EndGroup();
}

// A horizontal section (roof, floor): the air above and under the slab, the layers
// stacked downwards with their leaders, the profiles running down and the vapour band
// beside the slab with its gridlines across the pressures.
void PaintHorizontalSection(const SectionLayout& L, SectionPainter& p)
{
    const double fs = L.FontSize;
    p.FillRect(0, 0, L.Width, L.Height, kWhite);
    const Box& slab = L.Wall;
    const double airTop = L.Profile.empty() ? slab.Y - fs * 2.0 : L.Profile.front().Y;
    const double airBottom = L.Profile.empty() ? slab.Bottom() + fs * 2.0 : L.Profile.back().Y;
    p.FillRect(slab.X, airTop, slab.W, slab.Y - airTop, kAirOutside);
    p.FillRect(slab.X, slab.Bottom(), slab.W, airBottom - slab.Bottom(), kAirInside);
    for (std::size_t i = 0; i < L.Layers.size(); ++i)
    {
        const LayerBox& box = L.Layers[i];
        char id[24];
        std::snprintf(id, sizeof id, "layer-%d", static_cast<int>(i + 1));
        p.BeginGroup(id);
        p.FillHatch(box.X0, box.Y0, box.X1 - box.X0, box.Y1 - box.Y0, box.Pattern,
                    std::max(5.0, fs * 0.55));
        p.StrokeRect(box.X0, box.Y0, box.X1 - box.X0, box.Y1 - box.Y0, kInk, 1.0);
        p.Polyline(Flatten(box.Leader), kInk, 0.7);
        for (const auto& t : box.Label)
            PaintText(p, t);
        p.EndGroup();
    }
    PaintOverlay(L, p);
}
} // namespace

void PaintSection(const SectionLayout& L, SectionPainter& p)
{
    if (L.Horizontal)
    {
        PaintHorizontalSection(L, p);
        return;
    }
    const double fs = L.FontSize;
    p.FillRect(0, 0, L.Width, L.Height, kWhite);
    const Box& wall = L.Wall;
    const double faceOuter = wall.X;
    const double faceInner = L.Layers.empty() ? wall.X : L.Layers.back().X1;

    // Air in front of both faces.
    p.FillRect(0, wall.Y, faceOuter, wall.H, kAirOutside);
    p.FillRect(faceInner, wall.Y, L.Width - faceInner, wall.H, kAirInside);

    for (std::size_t i = 0; i < L.Layers.size(); ++i)
    {
        const LayerBox& box = L.Layers[i];
        // printf, not std::to_string: that one would give libenvcat a GNU-unique symbol
        // of the standard library, and such a library can never be unloaded.
        char id[24];
        std::snprintf(id, sizeof id, "layer-%d", static_cast<int>(i + 1));
        p.BeginGroup(id);
        p.FillHatch(box.X0, wall.Y, box.X1 - box.X0, wall.H, box.Pattern, std::max(5.0, fs * 0.55));
        p.StrokeRect(box.X0, wall.Y, box.X1 - box.X0, wall.H, kInk, 1.0);
        if (box.Broken)
            PaintBreakMark(p, box, wall.Y, fs);
        if (box.LabelInside)
        {
            const Box& a = box.Label.front().Bounds;
            const Box& b = box.Label.back().Bounds;
            const double x0 = std::min(a.X, b.X) - 2, x1 = std::max(a.Right(), b.Right()) + 2;
            p.FillRect(x0, a.Y - 1, x1 - x0, b.Bottom() - a.Y + 2, kWhite);
        }
        else
        {
            p.Polyline(Flatten(box.Leader), kInk, 0.7);
        }
        for (const auto& t : box.Label)
            PaintText(p, t);
        p.EndGroup();
    }

    PaintOverlay(L, p);
}

bool FormatOfPath(const std::string& path, SectionFormat& format)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "png")
        format = SectionFormat::Png;
    else if (ext == "svg")
        format = SectionFormat::Svg;
    else if (ext == "pdf")
        format = SectionFormat::Pdf;
    else
        return false;
    return true;
}

namespace
{
std::string SvgOf(const SectionLayout& layout)
{
    SvgPainter painter(layout.Width, layout.Height);
    PaintSection(layout, painter);
    return painter.Finish();
}

// Paints the drawing on the surface; the context's status afterwards. A context that
// went into an error state stops drawing, so the result is incomplete then.
cairo_status_t PaintOn(cairo_surface_t* surface, const SectionLayout& layout)
{
    cairo_t* cr = cairo_create(surface);
    {
        CairoPainter painter(cr);
        PaintSection(layout, painter);
    }
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    return status;
}

// An opaque image surface with the whole drawing; null with the status on failure.
cairo_surface_t* PaintImage(const SectionLayout& layout, cairo_status_t& status)
{
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(layout.Width)),
                                   static_cast<int>(std::ceil(layout.Height)));
    status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = PaintOn(surface, layout);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}
// Draws nothing; keeps the texts a drawing would draw.
class TextCollector : public SectionPainter
{
public:
    explicit TextCollector(SectionTexts& texts) : m_texts(texts) {}
    void BeginGroup(const std::string&) override {}
    void EndGroup() override {}
    void PushClip(double, double, double, double) override {}
    void PopClip() override {}
    void FillRect(double, double, double, double, Rgb) override {}
    void FillHatch(double, double, double, double, Hatch, double) override {}
    void StrokeRect(double, double, double, double, Rgb, double) override {}
    void Polyline(const std::vector<double>&, Rgb, double, bool) override {}
    void Circle(double, double, double, Rgb, double) override {}
    void Segments(const std::vector<double>&, Rgb, double) override {}
    void Dots(const std::vector<double>&, double, Rgb) override {}
    void Text(const std::string& text, double, double, double, bool bold, Rgb) override
    {
        (bold ? m_texts.Bold : m_texts.Regular).push_back(text);
    }

private:
    SectionTexts& m_texts;
};
} // namespace

SectionTexts TextsOf(const SectionLayout& layout)
{
    SectionTexts texts;
    TextCollector collector(texts);
    PaintSection(layout, collector);
    return texts;
}

bool CheckSectionDrawable(const SectionLayout& layout, std::string& error)
{
    const SectionTexts texts = TextsOf(layout);
    return CheckTextsDrawable(texts.Regular, false, error) &&
           CheckTextsDrawable(texts.Bold, true, error);
}

std::string RenderSvg(const SectionInput& input, double widthPx, double heightPx,
                      std::string* error)
{
    const SectionLayout layout = LayoutSection(input, widthPx, heightPx);
    std::string why;
    if (!CheckSectionDrawable(layout, why))
    {
        if (error)
            *error = why;
        return std::string();
    }
    return SvgOf(layout);
}

SectionImage RenderImage(const SectionInput& input, int widthPx, int heightPx)
{
    SectionImage image;
    const SectionLayout layout = LayoutSection(input, widthPx, heightPx);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    cairo_surface_t* surface = PaintImage(layout, status);
    if (!surface)
        return image;
    image.Width = cairo_image_surface_get_width(surface);
    image.Height = cairo_image_surface_get_height(surface);
    image.Stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.Pixels.assign(data, data + static_cast<std::size_t>(image.Stride) * image.Height);
    cairo_surface_destroy(surface);
    return image;
}

namespace
{
// Collects what cairo writes into memory, so the file is written in one checked step.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    try
    {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    }
    catch (const std::bad_alloc&)
    {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

// The file's bytes in the format, or the reason they could not be made.
bool EncodeSection(const SectionLayout& layout, SectionFormat format, std::string& bytes,
                   std::string& error)
{
    if (format == SectionFormat::Svg)
    {
        bytes = SvgOf(layout);
        return true;
    }
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (format == SectionFormat::Png)
    {
        cairo_surface_t* surface = PaintImage(layout, status);
        if (surface)
        {
            status = cairo_surface_write_to_png_stream(surface, AppendBytes, &bytes);
            cairo_surface_destroy(surface);
        }
    }
    else
    {
        cairo_surface_t* surface =
            cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, layout.Width, layout.Height);
        status = PaintOn(surface, layout);
        cairo_surface_finish(surface);
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface);
        cairo_surface_destroy(surface);
    }
    if (status != CAIRO_STATUS_SUCCESS)
    {
        error = std::string("cannot draw the section: ") + cairo_status_to_string(status);
        return false;
    }
    return true;
}
} // namespace

bool WriteSection(const SectionInput& input, const std::string& path, SectionFormat format,
                  double widthPx, std::string& error)
{
    if (!(widthPx >= 100.0 && widthPx <= 10000.0))
    {
        error = "width must be between 100 and 10000";
        return false;
    }
    const SectionLayout layout = LayoutSection(input, widthPx, widthPx * 0.62);
    std::string bytes;
    // Written whole or not at all: a full disk leaves the old drawing as it was, and a
    // text the face cannot draw leaves no drawing without it.
    return CheckSectionDrawable(layout, error) && EncodeSection(layout, format, bytes, error) &&
           Nerova::WriteFileAtomically(path, bytes, error);
}
} // namespace envcat::drawing
