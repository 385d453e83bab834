#pragma once
// Inside the history module: what the rows of the catalog tables are to the history
// (the table's settings key, the entry a row belongs to, the column that identifies
// it), rows as JSON, and the pieces the gate, the recorded writes and the restore
// share.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

// Kept out of the host layer's exports: these are no interface. (MinGW has no visibility
// attribute; the host-layer DLL there exports all its functions.)
#ifdef _WIN32
#define ENVCAT_HISTORY_INTERNAL
#else
#define ENVCAT_HISTORY_INTERNAL __attribute__((visibility("hidden")))
#endif

namespace Nerova::detail
{
using Json = nlohmann::ordered_json;

// The settings key of a catalog table ("BSCode"); other tables go by their name.
ENVCAT_HISTORY_INTERNAL CString TableKey(const CString& table);
// The table of a settings key; other keys are the table's name.
ENVCAT_HISTORY_INTERNAL CString TableOfKey(const CString& key);
// What a row of the table is to a user, and which catalog entry its history belongs
// to: a composition row is part of its construction's history.
ENVCAT_HISTORY_INTERNAL CString SubjectOfKey(const CString& key);
// Our tables of a construction's envelope data (absorptance, thermal bridges): rows
// keyed by the construction (BSCId), part of its history.
ENVCAT_HISTORY_INTERNAL bool IsConstructionDataKey(const CString& key);
// The column that identifies a row of the table: "ID" for the catalog's tables; the
// vapour data of a material is kept by the material's id.
ENVCAT_HISTORY_INTERNAL CString KeyColumn(const CString& key);

// A row of the result as a JSON object, its column names as the database gives them.
ENVCAT_HISTORY_INTERNAL Json RowJson(const Tavrel::ResultSet& rs, size_t row);
// Whether two states of a row hold the same values: every column equal, a layer list
// equal as its numbers.
ENVCAT_HISTORY_INTERNAL bool SameValues(const Json& a, const Json& b);
// Text of a row for the history: invalid UTF-8 in a legacy catalog is kept readable.
ENVCAT_HISTORY_INTERNAL std::string Dump(const Json& row);
// The integer of the row's key column, else 0.
ENVCAT_HISTORY_INTERNAL int RowId(const Json& row, const CString& keyColumn = "ID");

// Checks that a write to the table may go ahead: 1 with history, 0 without, -1
// refused (a read-only catalog, the reason in db->GetLastError(); a table name that is
// no plain identifier; or not knowing whether history is kept).
ENVCAT_HISTORY_INTERNAL int AdmitWrite(Tavrel::CADODatabase* db, const CString& table);

// The rows of the table that the condition selects, recorded as added from here: read
// back and written as JSON row by row. The number of rows recorded, -1 on failure.
ENVCAT_HISTORY_INTERNAL long long RecordRowsOneByOne(Tavrel::CADODatabase* db, const CString& table,
                                                     const CString& key, const CString& where,
                                                     const Tavrel::SqlParams& params);

// The condition and value that select the rows whose column holds one of the ids:
// all the ids as one value, so that one statement serves any number of rows.
ENVCAT_HISTORY_INTERNAL std::pair<CString, Tavrel::SqlValue>
IdsCondition(Tavrel::CADODatabase* db, const CString& column, const std::vector<int>& ids);
} // namespace Nerova::detail
