#include "CatalogRoles.h"

#include "CatalogHistory.h"
#include "CatalogSchema.h"

#include <vector>

namespace envcat
{
int CreateCatalogRoles(Tavrel::CADODatabase* db, CString& error)
{
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return 0;
    }
    if (db->GetEngine() != Tavrel::Engine::PostgreSQL)
    {
        error = "roles exist only on a PostgreSQL catalog (a SQLite file is made read-only "
                "by its file permissions)";
        return 0;
    }
    const CString read = kReadRole, edit = kEditRole;
    CString catalog;
    for (const CString& table : CatalogTableNames())
    {
        if (!Tavrel::IsIdentifier(table))
        {
            error = "table name is not a plain identifier: " + table;
            return 0;
        }
        catalog += (catalog.empty() ? "" : ",") + table;
    }
    // The sources are edited with the records they belong to.
    catalog += CString(",") + kSourceTable;
    // The materials' vapour data is read and edited with the materials (an older
    // catalog may not have its table yet).
    if (db->TableExists(kVapourTable))
        catalog += CString(",") + kVapourTable;
    // So are the boundaries of categories and types.
    if (db->TableExists(kBoundaryTable))
        catalog += CString(",") + kBoundaryTable;
    const CString history = Nerova::kHistoryTable;
    const CString version = kSchemaVersionTable;
    std::vector<CString> sql;
    // Two sessions creating the same role at once: the second finds it there.
    for (const CString& role : {read, edit})
        sql.push_back("do $$ begin if not exists (select from pg_roles where rolname='" + role +
                      "') then create role " + role +
                      " nologin; end if; exception when duplicate_object then null; end $$");
    sql.push_back("do $$ begin execute format('grant usage on schema %I to " + read + "," + edit +
                  "', current_schema()); end $$");
    sql.push_back("grant select on " + catalog + "," + version + "," + history + " to " + read +
                  "," + edit);
    sql.push_back("grant insert,update,delete on " + catalog + " to " + edit);
    sql.push_back("grant insert on " + history + " to " + edit);
    // The identity columns draw their ids from sequences.
    sql.push_back("do $$ begin execute format('grant usage on all sequences in schema %I to " +
                  edit + "', current_schema()); end $$");
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
    {
        error = db->GetLastError();
        return 0;
    }
    for (const CString& s : sql)
    {
        if (!db->RunSql(s))
        {
            error = db->GetLastError();
            return 0;
        }
    }
    if (!unit.Commit())
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}
} // namespace envcat
