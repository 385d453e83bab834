#pragma once
// The catalog database seen as a CatalogDocument: reading the whole catalog (or one
// category with the materials it uses) set-based in one snapshot, and merging a
// document into it in one transaction.

#include "ADODatabase.h"
#include "CatalogDocument.h"

#include <functional>
#include <string>
#include <vector>

namespace envcat::interchange
{
// Work done so far and in all, for a progress display.
using ProgressFn = std::function<void(long long done, long long total)>;

// Reads the catalog in tree order (categories by their order, types and
// constructions as the tree lists them, material types and materials by ID). With a
// category name, only that category and the materials its constructions use. False
// with error set when a read fails or the catalog holds what the files cannot
// carry (a layer naming a material id without a row, lists of different lengths).
bool ReadCatalog(Tavrel::CADODatabase* db, const std::string& category, CatalogDocument& doc,
                 std::string& error);

struct MergeOptions
{
    bool replace = false; // overwrite conflicting entries
    bool dryRun = false;  // report only, change nothing
    ProgressFn progress;
};

// One entry a merge added, replaced or refused.
struct MergeEntry
{
    enum class Kind
    {
        MaterialType,
        Material,
        Category,
        Type,
        Construction
    };
    Kind kind;
    std::string name;   // the path of names, "type/material" or "category/type/construction"
    std::string reason; // for a refused entry: what differs, or what it needs
};

// What a merge did (or, for a dry run, would do).
struct MergeReport
{
    std::vector<MergeEntry> added;
    std::vector<MergeEntry> replaced;
    std::vector<MergeEntry> refused; // conflicts kept as the catalog has them
    long long unchanged = 0;         // entries already in the catalog with the same values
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
