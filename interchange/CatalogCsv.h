#pragma once
// The spreadsheet form of a catalog: the two files of the starter catalog, in its
// column layout, quoted as RFC 4180 says.
//
//   materials.csv      type,name,density,conductivity,specific_heat,
//                      source,source_edition,source_note
//   constructions.csv  category,type,name,layer,material_type,material,thickness_mm,
//                      factor,source,source_edition,source_note
//
// A construction is its consecutive rows, layer 1 the outer face, which carries its
// source (the other rows leave the source columns empty); a layer names its material
// by material type and name, so a name that two types hold is no ambiguity. The
// source columns are the document, its edition and a note; all three empty is no
// source. The files carry no category order (categories come in file order), no
// demo-picture flag and no type or category without constructions.
//
// What spreadsheets leave is ignored: empty cells at the end of the header (with the
// empty cells under them) and rows of nothing but separators.
//
// The older layouts are read too: a constructions.csv whose layers name their
// material by name alone (the material's type is then the file's or the catalog's
// one type holding that name; a name in two types is refused as ambiguous), one
// without sources (its constructions keep the catalog's), and a materials.csv whose
// one source column gives the document.

#include "CatalogDocument.h"

#include <functional>
#include <string>
#include <vector>

namespace envcat::interchange
{
inline constexpr const char* kCsvMaterialsHeader =
    "type,name,density,conductivity,specific_heat,source,source_edition,source_note,"
    "vapour_permeability,max_gain,vapour_resistance";
inline constexpr const char* kCsvConstructionsHeader =
    "category,type,name,layer,material_type,material,thickness_mm,factor,source,source_edition,"
    "source_note";
// The constructions' layout before the layers named their material type.
inline constexpr const char* kCsvConstructionsHeaderV2 =
    "category,type,name,layer,material,thickness_mm,factor,source,source_edition,source_note";
// The materials' layout before the vapour data (permeability g/(m·h·Pa), allowed
// heating-period gain [Δw] %; empty for none).
inline constexpr const char* kCsvMaterialsHeaderV2 =
    "type,name,density,conductivity,specific_heat,source,source_edition,source_note";
// The materials' layout before the thin sheets' vapour resistance H (m²·h·Pa/g).
inline constexpr const char* kCsvMaterialsHeaderV3 =
    "type,name,density,conductivity,specific_heat,source,source_edition,source_note,"
    "vapour_permeability,max_gain";
// The layouts before the sources.
inline constexpr const char* kCsvMaterialsHeaderV1 =
    "type,name,density,conductivity,specific_heat,source";
inline constexpr const char* kCsvConstructionsHeaderV1 =
    "category,type,name,layer,material,thickness_mm,factor";
inline constexpr const char* kCsvMaterialsFile = "materials.csv";
inline constexpr const char* kCsvConstructionsFile = "constructions.csv";

// The two files' contents: UTF-8 with a byte-order mark, CRLF line ends.
std::string WriteMaterialsCsv(const CatalogDocument& doc);
std::string WriteConstructionsCsv(const CatalogDocument& doc);
// The constructions' rows alone, for a catalog written part by part after the head
// (WriteConstructionsCsv of a document without categories).
std::string WriteConstructionsCsvRows(const CatalogDocument& doc);

// One CSV record with the line it starts on.
struct CsvRecord
{
    std::vector<std::string> fields;
    int line = 0;
};

// Splits UTF-8 text into records (RFC 4180: fields in double quotes may hold commas,
// doubled quotes and line breaks; CRLF, LF or CR alone) and hands each to take in
// turn (blank lines are none). Throws InputError at a quote that is not closed or
// stray text after a closing quote.
void ForEachCsvRecord(const std::string& text, const std::string& file,
                      const std::function<void(CsvRecord&)>& take);
// The same records, all of them.
std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& file);

// Adds the rows of one file (any layout, told apart by the header) to doc.
// Throws InputError with file, line and field on bad input.
void ReadCatalogCsv(const std::string& text, const std::string& file, CatalogDocument& doc);
} // namespace envcat::interchange
