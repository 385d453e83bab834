#include "RecordedWrites.h"

#include "HistoryGate.h"
#include "HistoryRows.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <strings.h>

namespace Nerova
{
using namespace detail;

namespace
{
thread_local const char* g_action = nullptr;

CString OsUserName()
{
    static const CString name(Nerova::sys::AccountName());
    return name;
}

// Rows written in one transaction share a change id: this process's random token and
// the transaction's serial.
CString ChangeIdOf(Tavrel::CADODatabase* db)
{
    static const CString token = []
    {
        std::random_device random;
        char text[64];
        std::snprintf(text, sizeof text, "%08x%08x-%d", random(), random(),
                      Nerova::sys::ProcessId());
        return CString(text);
    }();
    return token + "-" + std::to_string(db->GetTransactionSerial());
}

// A written row: before and after (null when it was added or deleted).
using RowChange = std::pair<const Json*, const Json*>;

// Appends the history rows of written rows, a few hundred per statement.
int AppendHistoryRows(Tavrel::CADODatabase* db, const char* change, const CString& table,
                      const std::vector<RowChange>& changes)
{
    constexpr size_t kBatchRows = 200;
    const CString key = TableKey(table);
    const Tavrel::SqlValue none = Tavrel::SqlNull{};
    const std::string action = g_action ? g_action : change;
    const CString changeId = ChangeIdOf(db);
    for (size_t first = 0; first < changes.size(); first += kBatchRows)
    {
        CString sql = CString("insert into ") + kHistoryTable +
                      " (OsUser,Action,TableKey,RecordId,Subject,SubjectId,ChangeId,BeforeData,"
                      "AfterData) values ";
        Tavrel::SqlParams params;
        const size_t last = std::min(changes.size(), first + kBatchRows);
        for (size_t i = first; i < last; ++i)
        {
            const auto [before, after] = changes[i];
            const Json& row = after ? *after : *before;
            const int recordId = RowId(row, KeyColumn(key));
            int subjectId = recordId;
            CString subject = SubjectOfKey(key);
            if (key == "BoundingStructure" || IsConstructionDataKey(key))
            {
                const auto it = row.find("bscid");
                subjectId = it != row.end() && it->is_number_integer() ? it->get<int>() : 0;
            }
            else if (strcasecmp(key.c_str(), "EnvcatSource") == 0)
            {
                // A source row is part of the history of the material or the
                // construction it belongs to.
                const auto kind = row.find("recordkind");
                if (kind != row.end() && kind->is_string())
                    subject = kind->get<std::string>();
                subjectId = RowId(row, "RecordId");
            }
            sql += i == first ? "(?,?,?,?,?,?,?,?,?)" : ",(?,?,?,?,?,?,?,?,?)";
            for (Tavrel::SqlValue v :
                 Tavrel::SqlParams{OsUserName(), action, key, recordId, subject, subjectId,
                                   changeId, before ? Tavrel::SqlValue(Dump(*before)) : none,
                                   after ? Tavrel::SqlValue(Dump(*after)) : none})
                params.push_back(std::move(v));
        }
        if (!db->RunSql(sql, params))
            return 0;
    }
    return 1;
}

int AppendHistory(Tavrel::CADODatabase* db, const char* change, const CString& table,
                  const Json* before, const Json* after)
{
    return AppendHistoryRows(db, change, table, {{before, after}});
}

// The transaction a write and its history rows share. On PostgreSQL a failed
// statement spoils the caller's whole transaction (until the caller rolls back to a
// savepoint of its own), so inside one the write needs no savepoint of its own, which
// saves two round trips: once the write has run, only statements can fail, and none
// of it can be committed after that. SQLite goes on after a failed statement, so there
// the write always gets its own unit.
class WriteUnit
{
public:
    explicit WriteUnit(Tavrel::CADODatabase* db)
        : m_joined(db->GetEngine() == Tavrel::Engine::PostgreSQL && db->InTransaction())
    {
        if (!m_joined)
            m_unit.emplace(db);
    }
    bool IsActive() const { return m_joined || m_unit->IsActive(); }
    int Commit() { return m_joined ? 1 : m_unit->Commit(); }

private:
    bool m_joined;
    std::optional<Tavrel::CADOTransaction> m_unit;
};
} // namespace

CHistoryAction::CHistoryAction(const char* action) : m_previous(g_action)
{
    g_action = action;
}

CHistoryAction::~CHistoryAction()
{
    g_action = m_previous;
}

int RecordedInsert(Tavrel::CADODatabase* db, const CString& table, const WrittenFields& fields,
                   int& newId)
{
    const int history = AdmitWrite(db, table);
    if (history < 0)
        return 0;
    CString cols, marks;
    Tavrel::SqlParams params;
    for (const auto& [column, value] : fields)
    {
        if (!Tavrel::IsIdentifier(column))
            return 0;
        cols += (cols.empty() ? "" : ",") + column;
        marks += marks.empty() ? "?" : ",?";
        params.push_back(value);
    }
    const CString sql =
        "insert into " + table +
        (fields.empty() ? CString(" default values") : " (" + cols + ") values (" + marks + ")") +
        (history ? CString(" returning *") : " returning " + KeyColumn(TableKey(table)));
    Tavrel::ResultSet rs;
    int id = 0;
    if (!history)
    {
        // One statement: it needs no transaction of its own.
        if (!db->Query(sql, params, rs) || rs.Rows() != 1 || !Tavrel::ToInt(rs.cells[0], id))
            return 0;
        newId = id;
        return 1;
    }
    WriteUnit unit(db);
    if (!unit.IsActive() || !db->Query(sql, params, rs) || rs.Rows() != 1)
        return 0;
    const Json row = RowJson(rs, 0);
    id = RowId(row, KeyColumn(TableKey(table)));
    if (!id || !AppendHistory(db, "add", table, nullptr, &row) || !unit.Commit())
        return 0;
    newId = id;
    return 1;
}

int RecordedUpdate(Tavrel::CADODatabase* db, const CString& table, const WrittenFields& fields,
                   int id, long long& affected)
{
    affected = 0;
    const int history = AdmitWrite(db, table);
    if (history < 0 || fields.empty())
        return 0;
    CString sql = "update " + table + " set ";
    Tavrel::SqlParams params;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (!Tavrel::IsIdentifier(fields[i].first))
            return 0;
        sql += (i ? "," : "") + fields[i].first + "=?";
        params.push_back(fields[i].second);
    }
    const CString keyColumn = KeyColumn(TableKey(table));
    const CString where = " where " + keyColumn + "=?";
    sql += where;
    params.push_back(id);
    if (!history)
    {
        if (!db->RunSql(sql, params))
            return 0;
        affected = db->GetAffectedRows();
        return 1;
    }
    WriteUnit unit(db);
    if (!unit.IsActive())
        return 0;
    Tavrel::ResultSet before, after;
    if (db->GetEngine() == Tavrel::Engine::PostgreSQL)
    {
        // One round trip gives the row before (locked first, so no other session's
        // change slips in between) and after the update.
        Tavrel::ResultSet both;
        params.pop_back(); // the id moves from the update's where to the select's
        params.insert(params.begin(), id);
        if (!db->Query("with o as (select * from " + table + where + " for update) " +
                           sql.substr(0, sql.size() - where.size()) + " from o where " + table +
                           "." + keyColumn + "=o." + keyColumn + " returning o.*, " + table + ".*",
                       params, both))
            return 0;
        const size_t width = both.Width() / 2;
        before.columns.assign(both.columns.begin(), both.columns.begin() + width);
        after.columns = before.columns;
        for (size_t r = 0; r < both.Rows(); ++r)
        {
            const auto row = both.cells.begin() + r * both.Width();
            before.cells.insert(before.cells.end(), row, row + width);
            after.cells.insert(after.cells.end(), row + width, row + 2 * width);
        }
    }
    else if (!db->Query("select * from " + table + where, {id}, before) ||
             !db->Query(sql + " returning *", params, after) || after.Rows() != before.Rows())
        return 0;
    for (size_t r = 0; r < after.Rows(); ++r)
    {
        const Json old = RowJson(before, r), now = RowJson(after, r);
        // A save that changed no value is no change of the catalog.
        if (!SameValues(old, now) && !AppendHistory(db, "modify", table, &old, &now))
            return 0;
    }
    if (!unit.Commit())
        return 0;
    affected = static_cast<long long>(after.Rows());
    return 1;
}

int RecordedDelete(Tavrel::CADODatabase* db, const CString& table, const CString& column, int value)
{
    const int history = AdmitWrite(db, table);
    if (history < 0 || !Tavrel::IsIdentifier(column))
        return 0;
    const CString sql = "delete from " + table + " where " + column + "=?";
    if (!history)
        return db->RunSql(sql, {value});
    WriteUnit unit(db);
    Tavrel::ResultSet gone;
    if (!unit.IsActive() || !db->Query(sql + " returning *", {value}, gone))
        return 0;
    std::vector<Json> deleted;
    deleted.reserve(gone.Rows());
    for (size_t r = 0; r < gone.Rows(); ++r)
        deleted.push_back(RowJson(gone, r));
    std::vector<RowChange> changes;
    for (const Json& row : deleted)
        changes.emplace_back(&row, nullptr);
    if (!AppendHistoryRows(db, "delete", table, changes))
        return 0;
    return unit.Commit();
}

long long detail::RecordRowsOneByOne(Tavrel::CADODatabase* db, const CString& table,
                                     const CString& key, const CString& where,
                                     const Tavrel::SqlParams& params)
{
    Tavrel::ResultSet rows;
    if (!db->Query("select * from " + table + " where " + where + " order by " + key, params, rows))
        return -1;
    std::vector<Json> added;
    added.reserve(rows.Rows());
    for (size_t r = 0; r < rows.Rows(); ++r)
        added.push_back(RowJson(rows, r));
    std::vector<RowChange> changes;
    for (const Json& row : added)
        changes.emplace_back(nullptr, &row);
    return AppendHistoryRows(db, "add", table, changes) ? static_cast<long long>(rows.Rows()) : -1;
}

namespace
{
// A table's added rows as the database itself writes their history: the JSON text of
// a row, its record id and subject id, each an expression over the row, giving the
// same text as RowJson and Dump. A row whose values only the row-by-row path writes
// exactly (a real number, an integer outside the int range, a blob) fails plain.
struct AddedRowSql
{
    CString json, recordId, subjectId;
    CString plain = "1=1";
};

// The column expression of an id: the column's integer, else 0 (as RowId reads it).
CString IdExpression(bool pg, const CString& column, bool text)
{
    if (column.empty() || text)
        return "0";
    return pg ? "coalesce(" + column + ",0)"
              : "case when typeof(" + column + ")='integer' then " + column + " else 0 end";
}

// False when the table's columns cannot be read, or (usable false) when a column is of
// a kind whose JSON only the row-by-row path writes exactly.
bool AddedRowSqlOf(Tavrel::CADODatabase* db, const CString& table, const CString& keyColumn,
                   const CString& subjectColumn, AddedRowSql& out, bool& usable)
{
    usable = false;
    const bool pg = db->GetEngine() == Tavrel::Engine::PostgreSQL;
    Tavrel::ResultSet columns;
    if (!db->Query(pg ? "select a.attname, format_type(a.atttypid, null) from pg_attribute a "
                        "where a.attrelid = to_regclass(?) and a.attnum > 0 and not "
                        "a.attisdropped order by a.attnum"
                      : "select name, '' from pragma_table_info(?) order by cid",
                   {table}, columns))
        return false;
    CString json, key, subject;
    bool keyText = false, subjectText = false;
    for (size_t r = 0; r < columns.Rows(); ++r)
    {
        std::string name, type;
        if (!Tavrel::ToText(columns.cells[r * columns.Width()], name) ||
            !Tavrel::ToText(columns.cells[r * columns.Width() + 1], type) ||
            !Tavrel::IsIdentifier(name))
            return true;
        CString lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // SQLite: brackets make a name always a column, never a text literal.
        const CString column = pg ? "\"" + name + "\"" : "[" + name + "]";
        const bool text = type == "text" || type == "character varying";
        if (pg && !text && type != "integer" && type != "smallint")
            return true;
        if (pg)
        {
            json += CString(json.empty() ? "'{" : "||',") + "\"" + lower + "\":'||coalesce(" +
                    (text ? "to_json(" + column + ")::text" : column + "::text") + ",'null')";
        }
        else
        {
            json += (json.empty() ? "json_object('" : ",'") + lower + "'," + column;
            out.plain += " and (typeof(" + column + ") in ('null','text') or (typeof(" + column +
                         ")='integer' and " + column + " between -2147483648 and 2147483647))";
        }
        if (strcasecmp(name.c_str(), keyColumn.c_str()) == 0)
        {
            key = column;
            keyText = text;
        }
        if (!subjectColumn.empty() && strcasecmp(name.c_str(), subjectColumn.c_str()) == 0)
        {
            subject = column;
            subjectText = text;
        }
    }
    if (json.empty())
        return true;
    out.json = pg ? json + "||'}'" : json + ")";
    out.recordId = IdExpression(pg, key, keyText);
    out.subjectId = subjectColumn.empty() ? out.recordId : IdExpression(pg, subject, subjectText);
    usable = true;
    return true;
}
} // namespace

int RecordAddedRows(Tavrel::CADODatabase* db, const CString& table, const std::vector<int>& ids)
{
    const int history = AdmitWrite(db, table);
    if (history <= 0 || ids.empty())
        return history < 0 ? 0 : 1;
    const CString key = TableKey(table);
    const CString keyColumn = KeyColumn(key);
    const auto [inIds, idList] = IdsCondition(db, keyColumn, ids);
    AddedRowSql rowSql;
    bool usable = false;
    // A source row's subject is named in the row: such rows go row by row.
    if (strcasecmp(key.c_str(), "EnvcatSource") != 0 &&
        !AddedRowSqlOf(db, table, keyColumn,
                       key == "BoundingStructure" || IsConstructionDataKey(key) ? "BSCId" : "",
                       rowSql, usable))
        return 0;
    long long recorded = 0;
    if (usable)
    {
        // The history rows written by the database from the rows themselves: nothing
        // is read back, and one statement writes them all.
        const std::string action = g_action ? g_action : "add";
        // SQLite works out the time of the table's default anew for every row (the
        // same time, within one statement): given once, as the default gives it.
        const bool sqlite = db->GetEngine() == Tavrel::Engine::Sqlite;
        if (!db->RunSql(CString("insert into ") + kHistoryTable + " (" +
                            (sqlite ? "ChangedAt," : "") +
                            "OsUser,Action,TableKey,RecordId,Subject,SubjectId,ChangeId,"
                            "BeforeData,AfterData) select " +
                            (sqlite ? "envcat_now.changed_at," : "") + "?,?,?," + rowSql.recordId +
                            ",?," + rowSql.subjectId + ",?,null," + rowSql.json + " from " + table +
                            (sqlite ? ", (select strftime('%Y-%m-%dT%H:%M:%fZ','now') as "
                                      "changed_at) envcat_now"
                                    : "") +
                            " where " + inIds + " and " + rowSql.plain + " order by " + keyColumn,
                        {OsUserName(), action, key, SubjectOfKey(key), ChangeIdOf(db), idList}))
            return 0;
        recorded = db->GetAffectedRows();
    }
    if (recorded < static_cast<long long>(ids.size()))
    {
        // The rows the database cannot write as RowJson would (or all of them).
        const long long rest =
            RecordRowsOneByOne(db, table, keyColumn,
                               inIds + (usable ? " and not (" + rowSql.plain + ")" : ""), {idList});
        if (rest < 0)
            return 0;
        recorded += rest;
    }
    return recorded == static_cast<long long>(ids.size()) ? 1 : 0;
}
} // namespace Nerova
