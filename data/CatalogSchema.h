#pragma once
// The six catalog tables, the schema-version table and our tables (vapour data,
// sources, history), created per engine.

#include "ADODatabase.h"
#include "CString.h"

#include <string>
#include <utility>
#include <vector>

namespace envcat
{
// The version this build writes; it grows with each table added to the catalog, and
// envcat upgrade brings an older catalog up to it in place: 1 the host's tables and
// the version, 2 the vapour data, 3 the history, 4 the sources.
constexpr int kSchemaVersion = 4;
// Table holding the schema version of a catalog database (one row).
constexpr const char* kSchemaVersionTable = "EnvcatSchema";
// Our own table of vapour data per material (keyed by the material's ID): the vapour
// permeability, the weight-humidity gain allowed over a heating period when the material
// is an insulation, and where the values came from. A catalog without it has no vapour
// data; the host's tables do not change.
constexpr const char* kVapourTable = "EnvcatVapour";
// Its columns, as "create table if not exists" takes them after the name (the same on
// both engines). Permeability g/(m·h·Pa); MaxGain % or NULL for a material that is no
// insulation.
constexpr const char* kVapourTableColumns =
    " (TimberingId integer primary key, Permeability double precision not null, "
    "MaxGain double precision, Source text not null default '')";

// Our own table of the sources of materials and constructions: one row per record,
// keyed by the record's kind ("material" or "construction") and its ID, with the
// document the values come from (a standard with its table, a manufacturer's data
// sheet), its edition and a free note. A catalog without it keeps no sources.
constexpr const char* kSourceTable = "EnvcatSource";

// Creates the missing tables (names from the settings) and records the schema
// version. Nonzero on success; error says why not.
int CreateSchema(Tavrel::CADODatabase* db, CString& error);

// Adds the history table (and its indexes) when it is missing; CreateSchema does it
// too, and envcat upgrade brings an older catalog up to it. Nonzero on success.
int CreateHistorySchema(Tavrel::CADODatabase* db, CString& error);

// Adds the source table when it is missing; CreateSchema does it too, and envcat
// upgrade brings an older catalog up to it. Nonzero on success.
int CreateSourceSchema(Tavrel::CADODatabase* db, CString& error);

// The version recorded in the database: 0 when there is none, -1 when unreadable.
int ReadSchemaVersion(Tavrel::CADODatabase* db);

// Brings a catalog up to this build's schema inside the caller's transaction: adds
// our tables that are missing and records kSchemaVersion (a newer version is kept).
// Nonzero on success.
int UpgradeSchema(Tavrel::CADODatabase* db, CString& error);

// Our own tables (the schema version, vapour data, history, sources), in the order
// the schema versions added them.
std::vector<CString> OwnTableNames();

// The six catalog table names of the settings, in dependency order
// (category, type, construction, composition, material type, material).
std::vector<CString> CatalogTableNames();

// Checks that the catalog can be read whole. SQLite: "pragma integrity_check" over
// the file; PostgreSQL: every row of the catalog tables and of our tables that exist
// is read in full. Nonzero when the check could be made; problems then lists what is
// damaged (empty for a sound catalog). 0 with error when the check itself failed (a
// file so damaged that it cannot be checked is a problem, not an error).
int CheckIntegrity(Tavrel::CADODatabase* db, std::vector<std::string>& problems, CString& error);

// Row count of a table; -1 when it cannot be counted (missing table).
int CountRows(Tavrel::CADODatabase* db, const CString& table);
} // namespace envcat
