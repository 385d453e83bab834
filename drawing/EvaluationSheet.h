#pragma once
// The evaluation sheet (计算书) of one construction: an A4 page with the title and date,
// the layer table, the results by both methods side by side (the configured one named),
// the two moisture checks with their inputs, the section drawing with its temperature
// and vapour bands, and under it the vapour diffusion interface by interface.
// Laid out as data first (tests read it), then painted on cairo into a PDF.

#include "CQVLocation.h"
#include "CQVWallData.h"
#include "ConstructionEvaluation.h"
#include "EvaluationSheetEnvelope.h"
#include "MoistureCheck.h"
#include "SectionLayout.h"
#include "SectionModel.h"
#include "ThermalMethod.h"

#include <cairo.h>
#include <limits>
#include <string>
#include <vector>

namespace envcat::drawing
{
// The vapour band of a drawing from the internal-condensation check: the curves when
// the check could be made, else its reason as the band's note.
SectionVapour VapourBandFromCheck(const envcat::CondensationCheck& check);

struct SheetLayer
{
    std::string Name;
    double ThickMm = 0.0;
    double Lambda = 0.0;       // W/(m·K)
    double Factor = 1.0;       // correction factor a
    double Density = 0.0;      // kg/m³
    double SpecificHeat = 0.0; // kJ/(kg·K)
    double R = 0.0;            // m²·K/W
    double S = 0.0;            // W/(m²·K)
    double D = 0.0;
    bool HasVapour = false;
    double Permeability = 0.0; // g/(m·h·Pa)
    // A thin sheet's vapour resistance H, m²·h·Pa/g, shown in place of the
    // permeability; NaN for other materials.
    double Resistance = std::numeric_limits<double>::quiet_NaN();
};

struct SheetResults
{
    double SummerU = 0.0, WinterU = 0.0, InnerU = 0.0; // W/(m²·K)
    double Attenuation = 0.0, DelayH = 0.0, D = 0.0;
};

struct SheetInput
{
    std::string Name;               // the construction's name
    std::string Date;               // as printed, e.g. 2026-12-18
    std::vector<SheetLayer> Layers; // outer face first
    envcat::SurfaceCoefficients Surfaces;
    SheetResults Gb, Iso;
    // The method the settings choose; the results header names it, the other is shown
    // beside it for comparison.
    Nerova::ThermalMethod Method = Nerova::ThermalMethodGB50176;
    envcat::MoistureChecks Checks;
    SectionInput Section;   // with the vapour band
    SheetEnvelope Envelope; // thermal bridges and the summer check, where given
};

// The sheet of a construction: gbWall and isoWall are the same layers calculated by the
// two methods (winter and summer); layers and checks as the checks saw them; the method
// of the settings named. A failed read of the layers' material types from the catalog
// sets readError.
SheetInput SheetFromWalls(const CQVWallData& gbWall, const CQVWallData& isoWall,
                          const std::vector<envcat::MoistureLayer>& layers,
                          const envcat::MoistureChecks& checks, const std::string& date,
                          std::string& readError);

// One line of text on the page, in points from the top left.
struct SheetText
{
    std::string Text;
    double X = 0.0, Baseline = 0.0, Size = 0.0;
    bool Bold = false;
    bool Red = false; // a failed or impossible check
    Box Bounds;
};

struct SheetLayout
{
    double Width = 0.0, Height = 0.0; // pt: A4
    std::vector<SheetText> Texts;
    std::vector<Box> Rules; // table lines (height 0: horizontal)
    Box Drawing;            // where the section drawing goes
    SectionLayout Section;  // laid out at its own size, scaled into Drawing
    double DrawingScale = 1.0;
};

SheetLayout LayoutSheet(const SheetInput& input);

// Every text a laid-out page shows, for the face check and the cut face.
std::vector<std::string> SheetPageTexts(const SheetLayout& layout);
// Paints a laid-out page on cr (one PDF page), its texts in face (null: the face by name).
void PaintSheetPage(cairo_t* cr, cairo_font_face_t* face, const SheetLayout& layout);

// The PDF of the sheet, in memory; empty, with the reason in error when given, when it
// cannot be made: a text holds a character the section face has no glyph for (a page
// without that text is never made), or cairo failed.
std::string RenderSheetPdf(const SheetInput& input, std::string* error = nullptr);
// Writes the PDF to path through the atomic writer. False with a one-line reason, and
// nothing written.
bool WriteSheet(const SheetInput& input, const std::string& path, std::string& error);

// Today's date as the sheets print it, 2027-01-04.
std::string Today();
// The sheet's contents for an evaluated catalog wall (its layers carry their material
// ids): both methods with the wall's surface coefficients, the configured method, the
// checks with the vapour data of the catalog at the conditions of the settings — or,
// with a location, at its winter figures (a figure it lacks makes the check that needs
// it "not possible") —, the construction's thermal bridges and Km, today's date. A
// reason in error when it cannot be read.
SheetInput SheetOfWall(const CQVWallData& wall, const LocationClimate* location,
                       std::string& error);
// Writes SheetOfWall(wall) at the settings' conditions. False with a reason.
bool WriteSheetOfWall(const CQVWallData& wall, const std::string& path, std::string& error);
} // namespace envcat::drawing
