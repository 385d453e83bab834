#include "CatalogSchema.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "OfficeColumns.h"

namespace envcat
{
namespace
{
// False, with error saying so, when no database is open.
bool IsOpen(Tavrel::CADODatabase* db, CString& error)
{
    if (db && db->IsOpen())
        return true;
    error = "no database is open";
    return false;
}

// Runs the statements in order; false, with the database's error, at the first that fails.
bool RunEach(Tavrel::CADODatabase* db, const std::vector<CString>& statements, CString& error)
{
    for (const CString& sql : statements)
        if (!db->RunSql(sql))
        {
            error = db->GetLastError();
            return false;
        }
    return true;
}
} // namespace

std::vector<CString> CatalogTableNames()
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    return {s->GetBSDaLeiTableName(),       s->GetBSTypeTableName(),
            s->GetBSCodeTableName(),        s->GetBoundingStructureTableName(),
            s->GetTimberingTypeTableName(), s->GetTimberingTableName()};
}

int CreateSchema(Tavrel::CADODatabase* db, CString& error)
{
    if (!IsOpen(db, error))
        return 0;
    const CString id = IdColumnDdl(db->GetEngine());
    const std::vector<CString> t = CatalogTableNames();
    const CString name = "Name text not null default ''";
    const std::vector<CString> ddl = {
        "create table if not exists " + t[0] + " (" + id + ", " + name +
            ", OrderId integer not null default 0)",
        "create table if not exists " + t[1] + " (" + id + ", " + name +
            ", BSDLId integer not null default 0)",
        "create table if not exists " + t[2] + " (" + id + ", " + name +
            ", BSTId integer not null default 0)",
        "create table if not exists " + t[3] + " (" + id +
            ", BSCId integer not null default 0, TIdS text not null default '', HouDuS text "
            "not null default '', XzXsS text not null default '', HaveDemoBMP integer not "
            "null default 0)",
        "create table if not exists " + t[4] + " (" + id + ", " + name + ")",
        "create table if not exists " + t[5] + " (" + id + ", " + name +
            ", TTId integer not null default 0, GMD double precision not null default 0, DrXs "
            "double precision not null default 0, BRr double precision not null default 0)",
        CString("create table if not exists ") + kSchemaVersionTable +
            " (Version integer not null)",
        CString("create table if not exists ") + kVapourTable + kVapourTableColumns,
        // The look-ups by parent and by name are what the catalog does all day.
        "create index if not exists " + t[1] + "_BSDLId on " + t[1] + " (BSDLId)",
        "create index if not exists " + t[2] + "_BSTId on " + t[2] + " (BSTId)",
        "create index if not exists " + t[3] + "_BSCId on " + t[3] + " (BSCId)",
        "create index if not exists " + t[5] + "_TTId on " + t[5] + " (TTId)",
    };
    if (!RunEach(db, ddl, error))
        return 0;
    if (!CreateHistorySchema(db, error) || !CreateSourceSchema(db, error) ||
        !CreateBoundarySchema(db, error) || !CreateVapourResistanceSchema(db, error) ||
        !CreateEnvelopeSchema(db, error) || !CreateOfficeSchema(db, error))
        return 0;
    const int version = ReadSchemaVersion(db);
    if (version < 0)
    {
        error = db->GetLastError();
        return 0;
    }
    if (version == 0 &&
        !db->RunSql(CString("insert into ") + kSchemaVersionTable + " (Version) values (?)",
                    {kSchemaVersion}))
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}

int CreateHistorySchema(Tavrel::CADODatabase* db, CString& error)
{
    if (!IsOpen(db, error) || !RunEach(db, Nerova::HistoryTableDdl(db->GetEngine()), error))
        return 0;
    // Writes on this connection start recording now.
    Nerova::ForgetCatalogState(db);
    return 1;
}

int CreateSourceSchema(Tavrel::CADODatabase* db, CString& error)
{
    // One source per record; the kinds are the two kinds of record that have one.
    return IsOpen(db, error) &&
           RunEach(db,
                   {CString("create table if not exists ") + kSourceTable + " (" +
                    IdColumnDdl(db->GetEngine()) +
                    ", RecordKind text not null check (RecordKind in ('material', "
                    "'construction')), RecordId integer not null, Document text not null "
                    "default '', Edition text not null default '', Note text not null default "
                    "'', unique (RecordKind, RecordId))"},
                   error);
}

int CreateBoundarySchema(Tavrel::CADODatabase* db, CString& error)
{
    return IsOpen(db, error) && RunEach(db, {BoundaryTableDdl(db->GetEngine())}, error);
}

int CreateVapourResistanceSchema(Tavrel::CADODatabase* db, CString& error)
{
    if (!IsOpen(db, error))
        return 0;
    bool table = false, column = false;
    if (!db->FindTable(kVapourTable, table) || (table && !FindVapourResistanceColumn(db, column)))
    {
        error = db->GetLastError();
        return 0;
    }
    if (table && !column && !db->RunSql(VapourResistanceColumnDdl()))
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}

int CreateEnvelopeSchema(Tavrel::CADODatabase* db, CString& error)
{
    return IsOpen(db, error) &&
           RunEach(db, {AbsorptanceTableDdl(db->GetEngine()), BridgeTableDdl(db->GetEngine())},
                   error);
}

int CreateOfficeSchema(Tavrel::CADODatabase* db, CString& error)
{
    if (!IsOpen(db, error) ||
        !RunEach(db, {LocationTableDdl(db->GetEngine()), LimitTableDdl(db->GetEngine())}, error))
        return 0;
    // A table of version 8 lacks the hours of the maxima: numbers, NULL until entered.
    for (const OfficeColumn& c : kLocationColumns)
    {
        bool exists = false;
        if (!FindColumn(db, kLocationTable, c.Key, exists) ||
            (!exists && !db->RunSql(OfficeColumnDdl(kLocationTable, c))))
        {
            error = db->GetLastError();
            return 0;
        }
    }
    return 1;
}

int ReadSchemaVersion(Tavrel::CADODatabase* db)
{
    if (!db || !db->TableExists(kSchemaVersionTable))
        return 0;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select max(Version) as Version from ") + kSchemaVersionTable, {}, rs))
        return -1;
    int v = 0;
    if (rs.Rows() == 0 || !Tavrel::ToInt(rs.cells[0], v))
        return 0;
    return v;
}

int UpgradeSchema(Tavrel::CADODatabase* db, CString& error)
{
    if (!CreateSchema(db, error))
        return 0;
    const int version = ReadSchemaVersion(db);
    if (version < 0)
    {
        error = db->GetLastError();
        return 0;
    }
    if (version < kSchemaVersion &&
        !db->RunSql(CString("update ") + kSchemaVersionTable + " set Version = ?",
                    {kSchemaVersion}))
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}

int CheckIntegrity(Tavrel::CADODatabase* db, std::vector<std::string>& problems, CString& error)
{
    problems.clear();
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return 0;
    }
    Tavrel::ResultSet rs;
    if (db->GetEngine() == Tavrel::Engine::Sqlite)
    {
        // A file too damaged to be checked says so in the check's own error.
        if (!db->Query("pragma integrity_check", {}, rs))
        {
            problems.push_back(db->GetLastError());
            return 1;
        }
        for (const Tavrel::SqlValue& v : rs.cells)
        {
            std::string line;
            if (!Tavrel::ToText(v, line))
                line = "an unreadable answer of the integrity check";
            if (line != "ok")
                problems.push_back(line);
        }
        if (rs.cells.empty())
            problems.push_back("the integrity check gave no answer");
        return 1;
    }
    // PostgreSQL keeps its own pages sound; what a damaged cluster shows is a row that
    // cannot be read, so every row is read whole (its text form reads every column,
    // stored out of line or not).
    std::vector<CString> tables = CatalogTableNames();
    for (const CString& t : OwnTableNames())
        tables.push_back(t);
    for (const CString& t : tables)
    {
        if (!Tavrel::IsIdentifier(t))
        {
            error = "table name is not a plain identifier: " + t;
            return 0;
        }
        bool exists = false;
        if (!db->FindTable(t, exists))
        {
            error = db->GetLastError();
            return 0;
        }
        if (exists &&
            !db->Query("select count(*) as n, sum(length(r::text)) as bytes from " + t + " r", {},
                       rs))
        {
            // A table the user may not read is a check that cannot be made here.
            if (db->GetLastError().find("permission denied") != std::string::npos)
            {
                error = db->GetLastError();
                return 0;
            }
            problems.push_back(t + ": " + db->GetLastError());
        }
    }
    return 1;
}

std::vector<CString> OwnTableNames()
{
    return {kSchemaVersionTable, kVapourTable, Nerova::kHistoryTable, kSourceTable, kBoundaryTable,
            kAbsorptanceTable,   kBridgeTable, kLocationTable,        kLimitTable};
}

int CountRows(Tavrel::CADODatabase* db, const CString& table)
{
    if (!db)
        return -1;
    Tavrel::ResultSet rs;
    if (!db->Query("select count(*) as n from " + table, {}, rs) || rs.Rows() != 1)
        return -1;
    int n = -1;
    return Tavrel::ToInt(rs.cells[0], n) ? n : -1;
}
} // namespace envcat
