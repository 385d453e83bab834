#pragma once
// EnergyPlus input (IDF) for the catalog: the constructions as Construction objects
// with one Material per distinct (material, thickness, correction factor), and the
// reading of Material, Material:NoMass, Material:AirGap and Construction objects.
//
// An object is its class name and fields separated by commas and ended by a
// semicolon; "!" starts a comment to the end of the line. The export puts a comment
// "!envcat {...}" (a JSON object) before each object with what the IDF fields cannot
// carry (the catalog's material and type names, conductivity and correction factor
// apart, exact millimetres); the import uses it when the object's values still
// agree with it, so that an exported file reads back to the same catalog.

#include "CatalogDocument.h"

#include <string>
#include <vector>

namespace envcat::interchange
{
// The format's limits: layers of one construction, bytes of a name.
inline constexpr size_t kIdfMaxLayers = 10;
inline constexpr size_t kIdfMaxNameBytes = 100;
// The material type that materials of a foreign IDF file are filed under.
inline constexpr const char* kIdfMaterialType = "EnergyPlus";
// The thickness at which a no-mass or air-gap layer is kept in the catalog, mm.
inline constexpr double kIdfNominalThicknessMm = 10.0;

struct IdfField
{
    std::string value; // trimmed
    int line = 0;
};

struct IdfObject
{
    std::string className;
    std::vector<IdfField> fields; // after the class name
    int line = 0;
    std::string meta; // the "!envcat" comment before the object, without the marker
};

// Splits IDF text into objects. Throws InputError on an object not ended by ';',
// an empty class name, or a field that holds a line break's worth of nothing but
// separators where a class name should be.
std::vector<IdfObject> ParseIdf(const std::string& text, const std::string& file);

// The constructions of doc as IDF text. Constructions with more layers than the
// format allows are left out, and notes says so, as it says which names had to
// change (characters a name may not hold, length, uniqueness).
std::string WriteCatalogIdf(const CatalogDocument& doc, std::vector<std::string>& notes);

// Reads the four classes into doc (other classes are skipped and counted in notes).
// Constructions without the export's comment go into category/type, which must then
// be given. Throws InputError with file, line and field on bad input.
void ReadCatalogIdf(const std::string& text, const std::string& file, const std::string& category,
                    const std::string& type, CatalogDocument& doc, std::vector<std::string>& notes);
} // namespace envcat::interchange
