#include "CatalogHistory.h"

#include "CQVDBGlobalSetting.h"
#include "NumberText.h"
#include "QVMessage.h"
#include "RestoreDependants.h"
#include "SystemCalls.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <strings.h>

namespace Nerova
{
namespace
{
using Json = nlohmann::ordered_json;

thread_local const char* g_action = nullptr;

// What was looked up about one connection, by its open serial.
struct CatalogState
{
    int history = -1;  // -1 not looked up, 0 no table, 1 table
    int readOnly = -1; // -1 not looked up
};
std::mutex g_stateLock;
std::map<unsigned long long, CatalogState> g_states;

CatalogState StateOf(Tavrel::CADODatabase* db)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    return g_states[db->GetOpenSerial()];
}

void Remember(Tavrel::CADODatabase* db, int CatalogState::*field, int value)
{
    std::lock_guard<std::mutex> lock(g_stateLock);
    g_states[db->GetOpenSerial()].*field = value;
}

// The history state: 1 kept, 0 no table, -1 the lookup failed.
int HistoryState(Tavrel::CADODatabase* db)
{
    const int known = StateOf(db).history;
    if (known >= 0)
        return known;
    bool exists = false;
    if (!db->FindTable(kHistoryTable, exists))
        return -1;
    Remember(db, &CatalogState::history, exists ? 1 : 0);
    return exists ? 1 : 0;
}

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
                      static_cast<int>(getpid()));
        return CString(text);
    }();
    return token + "-" + std::to_string(db->GetTransactionSerial());
}

// The settings key of a catalog table ("BSCode"); other tables go by their name.
CString TableKey(const CString& table)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const std::pair<const char*, CString> keys[] = {
        {"BSDaLei", s->GetBSDaLeiTableName()},
        {"BSType", s->GetBSTypeTableName()},
        {"BSCode", s->GetBSCodeTableName()},
        {"BoundingStructure", s->GetBoundingStructureTableName()},
        {"TimberingType", s->GetTimberingTypeTableName()},
        {"Timbering", s->GetTimberingTableName()},
    };
    for (const auto& [key, name] : keys)
        if (strcasecmp(name.c_str(), table.c_str()) == 0)
            return key;
    return table;
}

CString TableOfKey(const CString& key)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    if (key == "BSDaLei")
        return s->GetBSDaLeiTableName();
    if (key == "BSType")
        return s->GetBSTypeTableName();
    if (key == "BSCode")
        return s->GetBSCodeTableName();
    if (key == "BoundingStructure")
        return s->GetBoundingStructureTableName();
    if (key == "TimberingType")
        return s->GetTimberingTypeTableName();
    if (key == "Timbering")
        return s->GetTimberingTableName();
    return key;
}

// What a row of the table is to a user, and which catalog entry its history belongs
// to: a composition row is part of its construction's history.
CString SubjectOfKey(const CString& key)
{
    if (key == "BSCode" || key == "BoundingStructure")
        return "construction";
    if (key == "BSType")
        return "type";
    if (key == "BSDaLei")
        return "category";
    if (key == "Timbering" || strcasecmp(key.c_str(), "EnvcatVapour") == 0)
        return "material";
    if (key == "TimberingType")
        return "material type";
    return key;
}

Json CellJson(const Tavrel::SqlValue& v)
{
    return std::visit(Tavrel::Overloaded{[](Tavrel::SqlNull) { return Json(nullptr); },
                                         [](int i) { return Json(i); },
                                         [](double d) { return Json(d); },
                                         [](const std::string& s) { return Json(s); }},
                      v);
}

Json RowJson(const Tavrel::ResultSet& rs, size_t row)
{
    Json out = Json::object();
    for (size_t c = 0; c < rs.Width(); ++c)
        out[rs.columns[c]] = CellJson(rs.cells[row * rs.Width() + c]);
    return out;
}

// The composition's layer lists ("20,240,20"): their texts are kept as written, and a
// save that writes the same numbers in another form ("20.00,240.00,20.00") changes no
// value.
bool IsNumberListColumn(const std::string& column)
{
    for (const char* name : {"TIdS", "HouDuS", "XzXsS"})
        if (strcasecmp(column.c_str(), name) == 0)
            return true;
    return false;
}

bool ParseNumberList(const std::string& text, std::vector<double>& out)
{
    out.clear();
    size_t from = 0;
    for (;;)
    {
        const size_t comma = text.find(',', from);
        double value = 0.0;
        if (!Nerova::ParsePlainDecimal(std::string_view(text).substr(from, comma - from), value))
            return false;
        out.push_back(value);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

// Whether two states of a row hold the same values: every column equal, a layer list
// equal as its numbers.
bool SameValues(const Json& a, const Json& b)
{
    if (a == b)
        return true;
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
    {
        if (ia.key() != ib.key())
            return false;
        if (ia.value() == ib.value())
            continue;
        std::vector<double> na, nb;
        if (!IsNumberListColumn(ia.key()) || !ia.value().is_string() || !ib.value().is_string() ||
            !ParseNumberList(ia.value().get<std::string>(), na) ||
            !ParseNumberList(ib.value().get<std::string>(), nb) || na != nb)
            return false;
    }
    return true;
}

// Text of a row for the history: invalid UTF-8 in a legacy catalog is kept readable.
std::string Dump(const Json& row)
{
    return row.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The column that identifies a row of the table: "ID" for the catalog's tables; the
// vapour data of a material is kept by the material's id.
CString KeyColumn(const CString& key)
{
    return strcasecmp(key.c_str(), "EnvcatVapour") == 0 ? "TimberingId" : "ID";
}

int RowId(const Json& row, const CString& keyColumn = "ID")
{
    CString lower = keyColumn;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = row.find(lower);
    return it != row.end() && it->is_number_integer() ? it->get<int>() : 0;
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
            if (key == "BoundingStructure")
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

// Checks that a write may go ahead: 1 with history, 0 without, -1 refused.
int Admit(Tavrel::CADODatabase* db, const CString& table)
{
    if (!db || !Tavrel::IsIdentifier(table))
        return -1;
    if (IsCatalogReadOnly(db))
    {
        db->Refuse(ReadOnlyReason());
        return -1;
    }
    const int history = HistoryState(db);
    // Without knowing whether history is kept, a write could go unrecorded.
    return history < 0 ? -1 : history;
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

bool IsNamedTable(const CString& key)
{
    return key == "BSType" || key == "BSCode" || key == "Timbering" || key == "TimberingType";
}

// The columns and values of a row; without withKey the key column is left out.
bool FieldsOf(const Json& row, const CString& keyColumn, bool withKey, WrittenFields& fields)
{
    for (const auto& [column, value] : row.items())
    {
        if (!Tavrel::IsIdentifier(column))
            return false;
        if (strcasecmp(column.c_str(), keyColumn.c_str()) == 0 && !withKey)
            continue;
        if (value.is_null())
            fields.emplace_back(column, Tavrel::SqlNull{});
        else if (value.is_number_integer() && value.get<long long>() >= INT_MIN &&
                 value.get<long long>() <= INT_MAX)
            fields.emplace_back(column, value.get<int>());
        else if (value.is_number())
            fields.emplace_back(column, value.get<double>());
        else if (value.is_string())
            fields.emplace_back(column, value.get<std::string>());
        else
            return false;
    }
    return true;
}
} // namespace

std::vector<CString> HistoryTableDdl(Tavrel::Engine engine)
{
    const bool pg = engine == Tavrel::Engine::PostgreSQL;
    const CString table = kHistoryTable;
    return {
        "create table if not exists " + table + " (" +
            (pg ? "ID bigint generated by default as identity primary key, "
                  "ChangedAt timestamptz not null default now(), "
                  "DbUser text default session_user, "
                : "ID integer primary key autoincrement, "
                  "ChangedAt text not null default (strftime('%Y-%m-%dT%H:%M:%fZ','now')), "
                  "DbUser text, ") +
            "OsUser text not null default '', Action text not null, TableKey text not null, "
            "RecordId integer not null, Subject text not null, SubjectId integer not null, "
            "ChangeId text not null, BeforeData text, AfterData text)",
        // One entry's history and one change's rows are what is looked up, and the
        // entries since a time. The entry's id leads its index: compared first, it
        // decides most comparisons without the subject's text. Rows are added in time
        // order: on PostgreSQL a block range index serves the time ranges at a fraction
        // of a B-tree's cost per row.
        "create index if not exists " + table + "_Subject on " + table +
            " (SubjectId, Subject, ID)",
        "create index if not exists " + table + "_Change on " + table + " (ChangeId)",
        "create index if not exists " + table + "_ChangedAt on " + table +
            (pg ? " using brin" : "") + " (ChangedAt)",
    };
}

CHistoryAction::CHistoryAction(const char* action) : m_previous(g_action)
{
    g_action = action;
}

CHistoryAction::~CHistoryAction()
{
    g_action = m_previous;
}

bool IsHistoryKept(Tavrel::CADODatabase* db)
{
    return db && db->IsOpen() && HistoryState(db) == 1;
}

bool IsCatalogReadOnly(Tavrel::CADODatabase* db)
{
    if (!db || !db->IsOpen())
        return false;
    const int known = StateOf(db).readOnly;
    if (known >= 0)
        return known != 0;
    bool readOnly = false;
    if (db->GetEngine() == Tavrel::Engine::Sqlite)
        readOnly = db->IsReadOnlyFile();
    else
    {
        // A catalog table that exists and lacks one of the three rights makes the
        // catalog read-only for this user, and so does a server that takes no writes
        // (a standby, or read-only by default). Not the current transaction's own
        // setting: the check may run inside a read snapshot.
        const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
        const Tavrel::SqlParams tables = {
            s->GetBSDaLeiTableName(),       s->GetBSTypeTableName(),
            s->GetBSCodeTableName(),        s->GetBoundingStructureTableName(),
            s->GetTimberingTypeTableName(), s->GetTimberingTableName()};
        Tavrel::ResultSet rs;
        if (!db->Query("select count(*) as n from (values (cast(? as text)),(cast(? as text)),"
                       "(cast(? as text)),(cast(? as text)),(cast(? as text)),(cast(? as "
                       "text))) as v(t) where to_regclass(t) is not null and not "
                       "(has_table_privilege(to_regclass(t),'INSERT') and "
                       "has_table_privilege(to_regclass(t),'UPDATE') and "
                       "has_table_privilege(to_regclass(t),'DELETE')) union all select "
                       "case when current_setting('default_transaction_read_only')='on' or "
                       "pg_is_in_recovery() then 1 else 0 end",
                       tables, rs))
            return false; // the server still refuses what this user may not do
        int denied = 0;
        for (const auto& cell : rs.cells)
        {
            int n = 0;
            if (Tavrel::ToInt(cell, n))
                denied += n;
        }
        readOnly = denied > 0;
    }
    Remember(db, &CatalogState::readOnly, readOnly ? 1 : 0);
    return readOnly;
}

bool IsSettingsCatalogReadOnly()
{
    return IsCatalogReadOnly(CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase());
}

CString ReadOnlyTitle(const CString& title)
{
    const std::string mark = kReadOnlyTitleMark;
    if (!IsSettingsCatalogReadOnly() ||
        (title.size() >= mark.size() &&
         title.compare(title.size() - mark.size(), mark.size(), mark) == 0))
        return title;
    return title + mark;
}

bool RefuseReadOnlyCatalogWrite()
{
    if (!IsSettingsCatalogReadOnly())
        return false;
    ShowMessage(kCatalogReadOnlyText, MessageIcon::Exclamation);
    return true;
}

void ForgetCatalogState(Tavrel::CADODatabase* db)
{
    if (!db)
        return;
    std::lock_guard<std::mutex> lock(g_stateLock);
    g_states.erase(db->GetOpenSerial());
}

CString ReadOnlyReason()
{
    return "the catalog is read-only for this user; nothing was changed";
}

int RecordedInsert(Tavrel::CADODatabase* db, const CString& table, const WrittenFields& fields,
                   int& newId)
{
    const int history = Admit(db, table);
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
    const int history = Admit(db, table);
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
    const int history = Admit(db, table);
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

namespace
{
// The rows of the table that the condition selects, recorded as added from here: read
// back and written as JSON row by row. The number of rows recorded, -1 on failure.
long long RecordRowsOneByOne(Tavrel::CADODatabase* db, const CString& table, const CString& key,
                             const CString& where, const Tavrel::SqlParams& params)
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

namespace detail
{
std::pair<CString, Tavrel::SqlValue> IdsCondition(Tavrel::CADODatabase* db, const CString& column,
                                                  const std::vector<int>& ids)
{
    const bool pg = db->GetEngine() == Tavrel::Engine::PostgreSQL;
    CString list;
    for (const int id : ids)
        list += (list.empty() ? "" : ",") + std::to_string(id);
    if (pg)
        return {column + " = any(cast(? as integer[]))", "{" + list + "}"};
    return {column + " in (select value from json_each(?))", "[" + list + "]"};
}
} // namespace detail

int RecordAddedRows(Tavrel::CADODatabase* db, const CString& table, const std::vector<int>& ids)
{
    const int history = Admit(db, table);
    if (history <= 0 || ids.empty())
        return history < 0 ? 0 : 1;
    const CString key = TableKey(table);
    const CString keyColumn = KeyColumn(key);
    const auto [inIds, idList] = detail::IdsCondition(db, keyColumn, ids);
    AddedRowSql rowSql;
    bool usable = false;
    // A source row's subject is named in the row: such rows go row by row.
    if (strcasecmp(key.c_str(), "EnvcatSource") != 0 &&
        !AddedRowSqlOf(db, table, keyColumn, key == "BoundingStructure" ? "BSCId" : "", rowSql,
                       usable))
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

int RecordAddedRowsOneByOne(Tavrel::CADODatabase* db, const CString& table,
                            const std::vector<int>& ids)
{
    const int history = Admit(db, table);
    if (history <= 0 || ids.empty())
        return history < 0 ? 0 : 1;
    const CString keyColumn = KeyColumn(TableKey(table));
    const auto [inIds, idList] = detail::IdsCondition(db, keyColumn, ids);
    return RecordRowsOneByOne(db, table, keyColumn, inIds, {idList}) ==
                   static_cast<long long>(ids.size())
               ? 1
               : 0;
}

int ForEachHistoryEntry(Tavrel::CADODatabase* db, const HistoryFilter& filter,
                        const std::function<void(const HistoryEntry&)>& take)
{
    if (!db || !db->IsOpen())
        return 0;
    const bool pg = db->GetEngine() == Tavrel::Engine::PostgreSQL;
    CString sql = CString("select ID,") +
                  (pg ? "to_char(ChangedAt at time zone 'UTC','YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"')"
                      : "substr(ChangedAt,1,19)||'Z'") +
                  " as ChangedAt,DbUser,OsUser,Action,TableKey,RecordId,Subject,SubjectId,"
                  "ChangeId,BeforeData,AfterData from " +
                  kHistoryTable + " where ID>?";
    Tavrel::SqlParams params{INT_MIN};
    if (!filter.Subject.empty())
    {
        sql += " and Subject=? and SubjectId=?";
        params.push_back(filter.Subject);
        params.push_back(filter.SubjectId);
    }
    if (!filter.Since.empty())
    {
        if (pg)
        {
            sql += " and ChangedAt>=cast(? as timestamptz)";
            params.push_back(filter.Since + "+00");
        }
        else
        {
            // Stored as "YYYY-MM-DDTHH:MM:SS.sssZ": compared as text.
            CString since = filter.Since;
            if (since.size() > 10)
                since[10] = 'T';
            sql += " and ChangedAt>=?";
            params.push_back(since);
        }
    }
    // Pages by id, all seen in one snapshot: the rows of one catalog state, in order.
    constexpr int kPage = 2000;
    sql += " order by ID limit " + std::to_string(kPage);
    Tavrel::ResultSet rs;
    HistoryEntry e;
    const auto takePage = [&]
    {
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            const Tavrel::SqlValue* c = &rs.cells[r * rs.Width()];
            if (!Tavrel::ToInt(c[0], e.Id) || !Tavrel::ToText(c[1], e.ChangedAt) ||
                !Tavrel::ToText(c[4], e.Action) || !Tavrel::ToText(c[5], e.TableKey) ||
                !Tavrel::ToInt(c[6], e.RecordId) || !Tavrel::ToText(c[7], e.Subject) ||
                !Tavrel::ToInt(c[8], e.SubjectId) || !Tavrel::ToText(c[9], e.ChangeId))
                return db->Refuse("a history row holds damaged data (id " + std::to_string(e.Id) +
                                  ")") != 0;
            // Users, before and after may be NULL.
            e.DbUser.clear();
            e.OsUser.clear();
            e.Before.clear();
            e.After.clear();
            Tavrel::ToText(c[2], e.DbUser);
            Tavrel::ToText(c[3], e.OsUser);
            Tavrel::ToText(c[10], e.Before);
            Tavrel::ToText(c[11], e.After);
            take(e);
        }
        return true;
    };
    // A history that fits one page (one subject's, say) is one statement, without the
    // round trips of a transaction; a longer one is read again, every page in one
    // snapshot.
    if (!db->InTransaction())
    {
        if (!db->Query(sql, params, rs))
            return 0;
        if (rs.Rows() < static_cast<size_t>(kPage))
            return takePage() ? 1 : 0;
    }
    Tavrel::CADOReadSnapshot snapshot(db);
    if (!snapshot.IsActive())
        return 0;
    for (;;)
    {
        if (!db->Query(sql, params, rs) || !takePage())
            return 0;
        if (rs.Rows() < static_cast<size_t>(kPage))
            return 1;
        params[0] = e.Id;
    }
}

int ReadHistory(Tavrel::CADODatabase* db, const HistoryFilter& filter,
                std::vector<HistoryEntry>& out)
{
    out.clear();
    const int ok =
        ForEachHistoryEntry(db, filter, [&](const HistoryEntry& e) { out.push_back(e); });
    if (!ok)
        out.clear();
    return ok;
}

int RestoreChange(Tavrel::CADODatabase* db, int historyId, CString& reason, int& rows)
{
    RestoreResult result;
    const int ok = RestoreChange(db, historyId, RestoreOptions(), result);
    reason = result.Reason;
    rows = result.Rows;
    return ok;
}

namespace
{
// What a restore removes a row as, for the check of what still points at it.
detail::RemovedRow RemovedRowOf(const CString& key, const Json& row)
{
    detail::RemovedRow out;
    const auto name = row.find("name");
    if (name != row.end() && name->is_string())
        out.name = name->get<std::string>();
    const char* parent = key == "Timbering"           ? "ttid"
                         : key == "BSType"            ? "bsdlid"
                         : key == "BSCode"            ? "bstid"
                         : key == "BoundingStructure" ? "bscid"
                                                      : "";
    out.parent = *parent ? RowId(row, parent) : 0;
    return out;
}

CString Joined(const std::vector<CString>& names)
{
    CString out;
    for (const CString& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}
} // namespace

int RestoreChange(Tavrel::CADODatabase* db, int historyId, const RestoreOptions& options,
                  RestoreResult& result)
{
    result = RestoreResult();
    CString& reason = result.Reason;
    int& rows = result.Rows;
    if (!db || !db->IsOpen())
    {
        reason = "no database is open";
        return 0;
    }
    if (IsCatalogReadOnly(db))
    {
        reason = ReadOnlyReason();
        return 0;
    }
    if (!IsHistoryKept(db))
    {
        reason = "this catalog keeps no history (envcat upgrade adds it)";
        return 0;
    }
    Tavrel::CADOTransaction unit(db);
    Tavrel::ResultSet head;
    if (!unit.IsActive() ||
        !db->Query(CString("select ChangeId from ") + kHistoryTable + " where ID=?", {historyId},
                   head))
    {
        reason = db->GetLastError();
        return 0;
    }
    std::string changeId;
    if (head.Rows() != 1 || !Tavrel::ToText(head.cells[0], changeId))
    {
        reason = "no history entry has id " + std::to_string(historyId);
        return 0;
    }
    Tavrel::ResultSet change;
    if (!db->Query(CString("select ID,TableKey,RecordId,BeforeData,AfterData from ") +
                       kHistoryTable + " where ChangeId=? order by ID desc",
                   {changeId}, change))
    {
        reason = db->GetLastError();
        return 0;
    }
    CHistoryAction action("restore");
    detail::RemovedRows removed; // the rows the change added, which the restore deletes
    detail::RemovedRows written; // the rows it writes back, as they will stand
    // The material ids of written-back layer rows, with their construction's id.
    std::vector<std::pair<int, std::string>> layerLists;
    for (size_t r = 0; r < change.Rows(); ++r)
    {
        const Tavrel::SqlValue* c = &change.cells[r * change.Width()];
        int entry = 0, recordId = 0;
        std::string key, beforeText, afterText;
        Tavrel::ToInt(c[0], entry);
        Tavrel::ToText(c[1], key);
        Tavrel::ToInt(c[2], recordId);
        const bool hasBefore = Tavrel::ToText(c[3], beforeText) && !beforeText.empty();
        const bool hasAfter = Tavrel::ToText(c[4], afterText) && !afterText.empty();
        const CString table = TableOfKey(key);
        const CString what = SubjectOfKey(key) + " row " + std::to_string(recordId) + " (" + key +
                             ", history " + std::to_string(entry) + ")";
        Json before, after;
        try
        {
            if (hasBefore)
                before = Json::parse(beforeText);
            if (hasAfter)
                after = Json::parse(afterText);
        }
        catch (const std::exception&)
        {
            reason = "history " + std::to_string(entry) + " holds no readable record";
            return 0;
        }
        Tavrel::ResultSet current;
        if (!Tavrel::IsIdentifier(table) ||
            !db->Query("select * from " + table + " where " + KeyColumn(key) + "=?", {recordId},
                       current))
        {
            reason = "cannot read " + what + ": " + db->GetLastError();
            return 0;
        }
        if (hasAfter && current.Rows() == 0)
        {
            reason = what + " was deleted since";
            return 0;
        }
        // A later save that changed no value was not recorded: compared by values.
        if (hasAfter && !SameValues(RowJson(current, 0), after))
        {
            reason = what + " was changed since";
            return 0;
        }
        if (!hasAfter && current.Rows() > 0)
        {
            reason = what + ": its id is taken by another row now";
            return 0;
        }
        if (hasBefore && IsNamedTable(key) && before.contains("name") && before["name"].is_string())
        {
            Tavrel::ResultSet clash;
            if (!db->Query("select ID from " + table + " where Name=? and ID<>?",
                           {before["name"].get<std::string>(), recordId}, clash))
            {
                reason = db->GetLastError();
                return 0;
            }
            if (clash.Rows() > 0)
            {
                reason = what + ": another row is named \"" + before["name"].get<std::string>() +
                         "\" now";
                return 0;
            }
        }
        WrittenFields fields;
        if (hasBefore && !FieldsOf(before, KeyColumn(key), !hasAfter, fields))
        {
            reason = "history " + std::to_string(entry) + " holds no readable record";
            return 0;
        }
        long long affected = 0;
        int newId = 0;
        const bool ok = !hasBefore  ? RecordedDelete(db, table, KeyColumn(key), recordId)
                        : !hasAfter ? RecordedInsert(db, table, fields, newId)
                                    : RecordedUpdate(db, table, fields, recordId, affected);
        if (!ok)
        {
            reason = "cannot write back " + what + ": " + db->GetLastError();
            return 0;
        }
        if (!hasBefore)
            removed[key][recordId] = RemovedRowOf(key, after);
        else
        {
            // A row set back to values with the parent (the layer list) it has now
            // points at nothing new.
            const detail::RemovedRow restored = RemovedRowOf(key, before);
            if (!hasAfter || restored.parent != RemovedRowOf(key, after).parent)
                written[key][recordId] = restored;
            const auto ids = before.find("tids");
            if (key == "BoundingStructure" && ids != before.end() && ids->is_string() &&
                (!hasAfter || !after.contains("tids") || after["tids"] != *ids))
                layerLists.emplace_back(restored.parent, ids->get<std::string>());
        }
        ++rows;
    }
    // Nothing written back may point at a row deleted since.
    std::vector<CString> orphans;
    if (!detail::FindMissingParents(db, written, layerLists, orphans))
    {
        reason = "cannot check what the restored rows need: " + db->GetLastError();
        rows = 0;
        return 0;
    }
    if (!orphans.empty())
    {
        reason = "it would bring back rows that need what was deleted since: " + Joined(orphans) +
                 "; nothing was changed";
        rows = 0;
        return 0;
    }
    // Nothing may be left pointing at a removed row: such rows refuse the restore, or
    // with cascade go too, in this change.
    std::vector<CString>& dependants = result.Dependants;
    int cascaded = 0;
    if (!detail::FindOrRemoveDependants(db, removed, options.Cascade, dependants, result.RemovedToo,
                                        cascaded))
    {
        reason = "cannot check what still needs the removed rows: " + db->GetLastError();
        rows = 0;
        result.RemovedToo.clear();
        return 0;
    }
    if (!dependants.empty())
    {
        reason = "these still need what it would remove: " + Joined(dependants) +
                 "; nothing was changed";
        rows = 0;
        return 0;
    }
    if (!unit.Commit())
    {
        reason = db->GetLastError();
        rows = 0;
        result.RemovedToo.clear();
        return 0;
    }
    rows += cascaded;
    return 1;
}
} // namespace Nerova
