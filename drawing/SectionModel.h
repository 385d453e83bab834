#pragma once
// What a section drawing shows: the layers of one evaluated construction (outer face
// first), its results and the design temperatures of the temperature profile.

#include <string>
#include <vector>

namespace envcat::drawing
{
// Fill patterns after the usual architectural material legend.
enum class Hatch
{
    Plain,      // unknown material type: a flat fill
    Concrete,   // aggregate dots and triangles
    Masonry,    // 45° single hatch on brick colour
    Mortar,     // fine stipple (mortar, plaster)
    Insulation, // zigzag batt symbol
    Wood,       // grain lines (wood and boards)
    LooseFill,  // small circles (slag, perlite, ...)
    AirGlass,   // air layers and glazing: pale blue with glass strokes
    Other,      // earth, stone, metal, asphalt: cross hatch
};

// The hatch of a material, by its material type and, inside the type that holds both
// mortars and masonry, by its name.
Hatch HatchForMaterial(const std::string& materialType, const std::string& materialName);
// The legend name of a hatch (Chinese).
const char* HatchName(Hatch hatch);

// Whether the elements of a category with this name lie flat (roofs, floors): a name
// with 屋面, 屋顶, 楼板, 楼面, 地面 or 地板 in it. Such an element is drawn as a
// horizontal section, outside on top.
bool IsHorizontalCategory(const std::string& categoryName);

struct SectionLayer
{
    std::string Material;      // material name
    std::string MaterialType;  // material type name ("" when unknown)
    double ThickMm = 0.0;      // mm
    double XzXs = 1.0;         // conductivity correction factor a, -
    double Conductivity = 0.0; // λ, W/(m·K)
};

// The vapour band of a drawing: vapour and saturation pressure at each interface of
// the heating-period diffusion (outer surface first, one value more than layers) and the
// condensation planes. Without Valid no curves are drawn; a non-empty Note then says
// why in the band's place (an empty one leaves the band out).
struct SectionVapour
{
    bool Valid = false;
    std::vector<double> SaturationPa; // Pa
    std::vector<double> VapourPa;     // Pa, held at saturation at the planes
    double InsideVapourPa = 0.0;      // room air, Pa
    double OutsideVapourPa = 0.0;     // outdoor air, Pa
    double InsideSaturationPa = 0.0;  // Pa
    double OutsideSaturationPa = 0.0; // Pa
    std::vector<int> Planes;          // interfaces where vapour condenses
    // The outermost vapour-tight layer, -1 none: no vapour flows through it, so the
    // vapour line breaks from its outer face to the inner face of the innermost one
    // (whose pressures between are NaN).
    int TightOuter = -1;
    std::string Note;
};

struct SectionInput
{
    std::vector<SectionLayer> Layers; // outer face first
    // Surface heat-transfer coefficients of the winter profile, W/(m²·K).
    double AlphaInner = 8.7;
    double AlphaOuterWinter = 23.0;
    // Results of the evaluation (NaN when undefined).
    double SummerU = 0.0;     // W/(m²·K)
    double WinterU = 0.0;     // W/(m²·K)
    double Attenuation = 0.0; // -
    double DelayH = 0.0;      // h
    double D = 0.0;           // thermal inertia index, -
    // The coefficient with both surfaces inner (between two rooms), W/(m²·K).
    double InnerU = 0.0;
    // What the caption gives: an element facing the outdoor air its winter and summer
    // U, attenuation and delay; one over an unheated space its winter U and the one
    // between rooms; one between heated rooms the latter alone.
    enum class CaptionKind
    {
        Outdoor,
        Unheated,
        Interior,
    } Caption = CaptionKind::Outdoor;
    // Winter design temperatures, °C.
    double InsideC = 18.0;
    double OutsideC = -10.0;
    // What the outer face is named by (the outdoor air, or what else lies outside).
    std::string OuterName = "室外";
    // Decimals of the caption: coefficients, attenuation, delay.
    int UDecimals = 2;
    int AttenuationDecimals = 2;
    int DelayDecimals = 1;
    // The second band under the wall; left out when neither valid nor noted.
    SectionVapour Vapour;
    // A roof or floor: drawn as a horizontal section, outside on top, the layers stacked
    // downwards and the vapour pressures beside them at the same depths.
    bool Horizontal = false;
};
} // namespace envcat::drawing
