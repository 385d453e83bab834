#pragma once
// Catalog export and import for programs: the CLI, the demo host's menu and any host
// through libenvcat. Three formats, told apart by the file name's extension:
//
//   .json  the catalog's own lossless file (docs/catalog-json.md; installed as
//          /usr/share/doc/libenvcat-dev/catalog-json.md)
//   .csv   the starter catalog's spreadsheet layout: materials.csv and
//          constructions.csv (an export writes both into a folder)
//   .idf   EnergyPlus input: Material, Material:NoMass, Material:AirGap, Construction
//
// Nothing throws out of these functions: each gives true on success and fills the
// result's error (one line: file, line and field for bad input) otherwise. An import
// is one transaction: on failure the catalog is as it was.

#include "ADODatabase.h"
#include "EnvcatApi.h"
#include "InterchangeTypes.h"

#include <string>
#include <vector>

namespace envcat::interchange
{
enum class CatalogFormat
{
    Unknown,
    Json,
    Csv,
    Idf
};

// The format of a file name by its extension (case-insensitive); a folder is CSV.
ENVCAT_API CatalogFormat FormatFromPath(const std::string& path);

struct ExportOptions
{
    CatalogFormat format = CatalogFormat::Json;
    std::string category; // empty: the whole catalog
    // IDF only: the EnergyPlus version (X.Y) of a Version object that makes the file a
    // standalone input file; empty: none.
    std::string idfVersion;
};

struct ExportResult
{
    std::string error;
    std::vector<std::string> files; // what was written
    std::vector<std::string> notes; // what the format made change (IDF names, refusals)
    long long materials = 0, constructions = 0;
    long long materialObjects = 0; // IDF: Material objects (one per material, thickness, factor)
};

// The export as text (JSON or IDF; not CSV, which is two files).
ENVCAT_API bool ExportCatalogText(Tavrel::CADODatabase* db, const ExportOptions& options,
                                  std::string& text, ExportResult& result);

// Writes the export to path (for CSV: the folder that gets materials.csv and
// constructions.csv, both or neither), every file whole or not at all. A stored
// composition that is damaged fails the export with the construction and the reason.
ENVCAT_API bool ExportCatalogFile(Tavrel::CADODatabase* db, const std::string& path,
                                  const ExportOptions& options, ExportResult& result);

struct ImportOptions
{
    bool replace = false;
    bool dryRun = false;
    // Where the constructions of an IDF file go: a category and a type of it, made
    // when missing.
    std::string idfCategory;
    std::string idfType;
    // The material type an IDF file's materials go into; empty: "EnergyPlus".
    std::string idfMaterialType;
    ProgressFn progress;
};

struct ImportResult
{
    std::string error;
    MergeReport report;
    std::vector<std::string> notes; // encodings read, converted layers, skipped classes
    long long skipped = 0;          // IDF objects left out (each class named in the notes)
};

// Imports the files (JSON, CSV or IDF by extension; a folder is its materials.csv
// and constructions.csv) as one document, in one transaction. Files whose objects
// were all skipped (IDF: window constructions, other classes), so that nothing at all
// can be imported, are a failure that says what was skipped.
ENVCAT_API bool ImportCatalogFiles(Tavrel::CADODatabase* db, const std::vector<std::string>& paths,
                                   const ImportOptions& options, ImportResult& result);
} // namespace envcat::interchange
