#pragma once
// The starter catalog: the materials and constructions of data/*.csv, loaded into
// an empty catalog database.

#include "ADODatabase.h"
#include "CString.h"

namespace envcat
{
const char* StarterMaterialsCsv();
const char* StarterConstructionsCsv();
// Vapour data of starter materials: material name, permeability g/(m·h·Pa), allowed
// heating-period gain % (empty for none), source, and for a thin sheet its vapour
// resistance H m²·h·Pa/g (with permeability 0; empty for other materials).
const char* StarterVapourCsv();

// The category names in the order the construction tree lists them ("OrderId" 1..6).
const char* const* StarterCategoryOrder(int& count);

// Result of InitCatalog.
enum class InitResult
{
    Created,  // schema made and starter catalog loaded
    NotEmpty, // the catalog already has rows and force was not given; nothing changed
    Failed,   // error says why; nothing was changed
};

// Creates the schema and loads the starter catalog in one transaction. A catalog
// with rows is left alone unless force, which first empties the six tables, the
// vapour table and the source table. Materials and constructions get the source their
// rows give (a construction's on its first row).
InitResult InitCatalog(Tavrel::CADODatabase* db, bool force, CString& error);

// Whether any of the six catalog tables has a row (a missing table has none): true with
// hasRows set, or false with `error` when a table's existence or row count could not be
// read — a failed count is no empty table.
bool CatalogHasRows(Tavrel::CADODatabase* db, bool& hasRows, CString& error);
} // namespace envcat
