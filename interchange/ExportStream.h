#pragma once
// The catalog's JSON file written as it is read, category by category, for the
// programs of this project (not part of the installed interface).

#include "ADODatabase.h"
#include "Interchange.h"

#include <functional>
#include <string_view>

namespace envcat::interchange
{
// The whole catalog as ExportCatalogText gives it in JSON, handed to write piece by
// piece as each category is read (one snapshot), so neither the catalog nor its text
// is held whole. False with result.error set when a read fails or a name cannot be
// written; the pieces given before then are no catalog file. result counts what was
// written.
bool ExportCatalogJsonPieces(Tavrel::CADODatabase* db,
                             const std::function<void(std::string_view)>& write,
                             ExportResult& result);
} // namespace envcat::interchange
