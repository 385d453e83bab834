#pragma once
// The catalog database seen as a CatalogDocument: reading the whole catalog (or one
// category with the materials it uses) set-based in one snapshot, and merging a
// document into it in one transaction.

#include "ADODatabase.h"
#include "CatalogDocument.h"
#include "InterchangeTypes.h"

#include <functional>
#include <string>
#include <vector>

namespace envcat::interchange
{
// Reads the catalog in tree order (categories by their order, types and
// constructions as the tree lists them, material types and materials by ID). With a
// category name, only that category and the materials its constructions use. False
// with error set when a read fails or the catalog holds what the files cannot
// carry: damaged layer lists (read as the records read them: lists of different
// lengths, an element that is no number such as "inf"), a layer naming a material id
// without a row. The error names the construction and the reason.
bool ReadCatalog(Tavrel::CADODatabase* db, const std::string& category, CatalogDocument& doc,
                 std::string& error);
// The whole catalog as ReadCatalog reads it, in parts, all in one snapshot: first the
// material tree without categories, then each category alone (no material types), each
// part handed to take as soon as it is read, so only one category is held at a time.
// False with error set as for ReadCatalog; what take was given before then is no
// catalog.
using CatalogPart = std::function<void(const CatalogDocument& part)>;
bool ReadCatalogInParts(Tavrel::CADODatabase* db, const CatalogPart& take, std::string& error);

struct MergeOptions
{
    bool replace = false; // overwrite conflicting entries
    bool dryRun = false;  // report only, change nothing
    ProgressFn progress;
};

// "material", "construction", ... for messages.
const char* KindName(MergeEntry::Kind kind);

// Merges doc into the catalog in one transaction: new entries are added, entries
// with the same names and the same values are left alone, entries with the same
// names and other values are conflicts, refused (or with replace overwritten). A
// construction that needs a refused entry is refused too. On any failure nothing
// is changed; the error names the file, line and field for bad input (an unknown
// material) and the database's message otherwise.
bool MergeCatalog(Tavrel::CADODatabase* db, const CatalogDocument& doc, const MergeOptions& options,
                  MergeReport& report, std::string& error);

// A thickness or correction factor as the composition lists store it: two decimals
// (as the editor writes them) when that reads back to the same value, else the
// shortest exact form.
std::string ListNumber(double v);
} // namespace envcat::interchange
