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
// The format's limits: layers of one construction, bytes of a name, bytes of a line
// (EnergyPlus reads lines of at most 500 characters; a byte is never more than one).
inline constexpr size_t kIdfMaxLayers = 10;
inline constexpr size_t kIdfMaxNameBytes = 100;
inline constexpr size_t kIdfMaxLineBytes = 500;
// The material type that materials of a foreign IDF file are filed under unless the
// import names another.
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
    // The "!envcat" comment before the object, without the marker: one line, or one
    // line and its "!envcat+" continuation lines joined.
    std::string meta;
};

// Splits IDF text into objects. Throws InputError on an object not ended by ';',
// an empty class name, or a field that holds a line break's worth of nothing but
// separators where a class name should be.
std::vector<IdfObject> ParseIdf(const std::string& text, const std::string& file);

// True for a version as an IDF Version object gives it: X.Y, both numbers.
bool IsIdfVersion(const std::string& version);

// What an export wrote: the catalog materials, the Material objects (one per
// material, thickness and correction factor) and the constructions.
struct IdfWritten
{
    long long materials = 0;
    long long materialObjects = 0;
    long long constructions = 0;
};

// The constructions of doc as IDF text, with a Version object first when version is
// given (X.Y). Constructions the format cannot hold are left out, and notes says so:
// more layers than the format allows, or a layer whose values lie outside the limits
// of a Material object (thickness at most 3 m, specific heat at least 100 J/(kg-K),
// conductivity and density above 0). Notes also says which names had to change
// (characters a name may not hold, length, uniqueness). No line is longer than
// kIdfMaxLineBytes.
std::string WriteCatalogIdf(const CatalogDocument& doc, const std::string& version,
                            IdfWritten& written, std::vector<std::string>& notes);

// Where the entries of a foreign IDF file go: its constructions into category/type
// (needed only when it has constructions), its materials into materialType.
struct IdfImportPlace
{
    std::string category;
    std::string type;
    std::string materialType = kIdfMaterialType;
};

// What the import of one file left out: the number of objects and the note that
// names each skipped class with its reason and count (empty when none).
struct IdfSkipped
{
    long long objects = 0;
    std::string note;
};

// Reads every Material, Material:NoMass and Material:AirGap object into doc, used by
// a construction or not, and the constructions made of them. Other objects are
// skipped and counted by kind: window constructions (a layer is a window material, or
// the file defines no opaque material at all and its constructions name layers
// defined elsewhere), window materials, other materials, other constructions, other
// objects. Throws InputError with file, line and field on bad input.
IdfSkipped ReadCatalogIdf(const std::string& text, const std::string& file,
                          const IdfImportPlace& place, CatalogDocument& doc,
                          std::vector<std::string>& notes);
} // namespace envcat::interchange
