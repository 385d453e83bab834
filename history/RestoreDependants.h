#pragma once
// What a restore must check after it removed rows: the rows that still point at them
// (a material of a removed material type, a type of a removed category, a construction
// of a removed type or with a layer of a removed material, the layers, vapour data and
// source of a removed material or construction). Used inside the restore's transaction.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Nerova::detail
{
// A removed row as messages name it: its name (empty for a row without one) and its
// parent's id (a material's type, a type's category, a construction's type, a layer
// row's construction).
struct RemovedRow
{
    std::string name;
    int parent = 0;
};
// The rows a restore removed, by the settings key of their table ("Timbering",
// "BSType", ...) and id.
using RemovedRows = std::map<CString, std::map<int, RemovedRow>>;

// Looks for the rows that point at the removed ones. Without cascade: names them in
// dependants (nothing is written). With cascade: deletes them (through the history,
// in the caller's transaction), then what points at those, until nothing does, and
// names each deleted entry in removedToo; deleted counts the rows. 0 on a failure
// (the reason in db->GetLastError()).
int FindOrRemoveDependants(Tavrel::CADODatabase* db, RemovedRows removed, bool cascade,
                           std::vector<CString>& dependants, std::vector<CString>& removedToo,
                           int& deleted);

// The rows a restore wrote back (added again or set to their old values) that point at
// a row that no longer exists: a material whose material type, a type whose category,
// a construction whose type, layers whose construction or one of whose materials was
// deleted since. written holds the rows by key and id as restored; layerLists the
// restored material-id lists of layer rows, each with its construction's id. Names
// each in missing; 0 on a failure (the reason in db->GetLastError()).
int FindMissingParents(Tavrel::CADODatabase* db, const RemovedRows& written,
                       const std::vector<std::pair<int, std::string>>& layerLists,
                       std::vector<CString>& missing);
} // namespace Nerova::detail
