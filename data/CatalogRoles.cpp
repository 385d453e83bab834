#include "CatalogRoles.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "OfficeColumns.h"

#include <map>
#include <set>
#include <vector>

namespace envcat
{
CString ReadRoleName(const CString& prefix)
{
    return prefix + "read";
}
CString EditRoleName(const CString& prefix)
{
    return prefix + "edit";
}

std::string CheckRolePrefix(const std::string& prefix)
{
    // Unquoted names are folded to lower case by the server, so only lower-case
    // names are taken as given; 59 bytes leave room for "read" and "edit".
    if (prefix.empty() || prefix.size() > 59)
        return "a role prefix has 1 to 59 characters";
    if (!(prefix[0] == '_' || (prefix[0] >= 'a' && prefix[0] <= 'z')))
        return "a role prefix starts with a lower-case letter or _";
    for (char c : prefix)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return "a role prefix holds only lower-case letters, digits and _";
    return "";
}

int CreateCatalogRoles(Tavrel::CADODatabase* db, CString& error, const CString& prefix)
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
    const std::string bad = CheckRolePrefix(prefix);
    if (!bad.empty())
    {
        error = bad;
        return 0;
    }
    const CString read = ReadRoleName(prefix), edit = EditRoleName(prefix);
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
    // And the constructions' absorptance and thermal bridges, and the office's climate
    // and limit tables.
    for (const char* t : {kAbsorptanceTable, kBridgeTable, kLocationTable, kLimitTable})
        if (db->TableExists(t))
            catalog += CString(",") + t;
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

int GrantOurTablesLikeMaterials(Tavrel::CADODatabase* db, std::vector<std::string>& roles,
                                CString& error)
{
    roles.clear();
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return 0;
    }
    if (db->GetEngine() != Tavrel::Engine::PostgreSQL)
        return 1;
    const CString materials = CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTableName();
    if (!Tavrel::IsIdentifier(materials))
    {
        error = "table name is not a plain identifier: " + materials;
        return 0;
    }
    // The rights granted on the materials table, by grantee (the owner's own are not
    // grants). The grantee comes back quoted by the server, ready for a statement.
    Tavrel::ResultSet rs;
    if (!db->Query("select coalesce(r.rolname, 'public') as name, "
                   "coalesce(quote_ident(r.rolname), 'public') as quoted, a.privilege_type as "
                   "privilege from pg_class c cross join lateral aclexplode(c.relacl) a left join "
                   "pg_roles r on r.oid = a.grantee where c.oid = to_regclass(?::text) and "
                   "a.grantee <> c.relowner order by 1",
                   {materials}, rs))
    {
        error = db->GetLastError();
        return 0;
    }
    std::map<std::string, std::pair<std::string, std::set<std::string>>> grants;
    for (size_t i = 0; i < rs.Rows(); ++i)
    {
        std::string name, quoted, privilege;
        if (!Tavrel::ToText(rs.cells[i * 3], name) ||
            !Tavrel::ToText(rs.cells[i * 3 + 1], quoted) ||
            !Tavrel::ToText(rs.cells[i * 3 + 2], privilege))
        {
            error = "the rights on " + materials + " could not be read";
            return 0;
        }
        auto& g = grants[name];
        g.first = quoted;
        g.second.insert(privilege);
    }
    // Our tables that exist, and the id sequences of those that draw ids.
    std::vector<CString> kept, sequences;
    std::vector<CString> sql;
    bool history = false;
    for (const char* t : {kVapourTable, kSourceTable, kBoundaryTable, kAbsorptanceTable,
                          kBridgeTable, kLocationTable, kLimitTable, Nerova::kHistoryTable})
    {
        bool exists = false;
        if (!db->FindTable(t, exists))
        {
            error = db->GetLastError();
            return 0;
        }
        if (!exists)
            continue;
        // A table this user made for a catalog that belongs to another (the server's
        // superuser ran the upgrade) goes to the catalog's owner, who would otherwise
        // lose the rights on it; its id sequence goes with it.
        Tavrel::ResultSet owner;
        if (!db->Query("select quote_ident(m.relowner::regrole::text) as owner from pg_class m, "
                       "pg_class o where m.oid = to_regclass(?::text) and o.oid = "
                       "to_regclass(?::text) and o.relowner = (select oid from pg_roles where "
                       "rolname = current_user) and o.relowner <> m.relowner",
                       {materials, CString(t)}, owner))
        {
            error = db->GetLastError();
            return 0;
        }
        std::string to;
        if (owner.Rows() == 1 && Tavrel::ToText(owner.cells[0], to))
            sql.push_back(CString("alter table ") + t + " owner to " + to);
        if (CString(t) == Nerova::kHistoryTable)
            history = true;
        else
            kept.push_back(t);
        if (CString(t) == kVapourTable)
            continue;
        Tavrel::ResultSet seq;
        std::string name;
        if (!db->Query("select pg_get_serial_sequence(?::text, 'id') as s", {CString(t)}, seq))
        {
            error = db->GetLastError();
            return 0;
        }
        if (seq.Rows() == 1 && Tavrel::ToText(seq.cells[0], name))
            sequences.push_back(name);
    }
    for (const auto& [name, g] : grants)
    {
        const std::string& to = g.first;
        const std::set<std::string>& has = g.second;
        std::string like; // the materials' rights among those our tables take
        for (const char* p : {"SELECT", "INSERT", "UPDATE", "DELETE"})
            if (has.count(p))
                like += (like.empty() ? "" : ",") + std::string(p);
        if (like.empty())
            continue;
        const bool reads = has.count("SELECT") > 0;
        const bool writes = like != "SELECT";
        roles.push_back(name);
        for (const CString& t : kept)
            sql.push_back("grant " + like + " on " + t + " to " + to);
        // The history is read by everyone who reads and added to by every write.
        if (history && reads)
            sql.push_back(CString("grant select on ") + Nerova::kHistoryTable + " to " + to);
        if (history && writes)
            sql.push_back(CString("grant insert on ") + Nerova::kHistoryTable + " to " + to);
        for (const CString& s : sequences)
            if (writes)
                sql.push_back("grant usage on sequence " + s + " to " + to);
    }
    for (const CString& s : sql)
    {
        if (!db->RunSql(s))
        {
            error = db->GetLastError();
            return 0;
        }
    }
    return 1;
}
} // namespace envcat
