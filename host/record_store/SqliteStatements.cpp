#include "SqliteStatements.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace Tavrel
{
using namespace sqlite_api;

namespace
{
std::string Lower(const char* name)
{
    std::string s(name ? name : "");
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Appends column c of the current row, each text built in place in its cell. The
// caller holds the connection's mutex, which makes the column's value safe to read
// with the value functions (one call that locks per cell instead of two or three).
void AppendCell(std::vector<SqlValue>& cells, sqlite3_stmt* st, int c)
{
    sqlite3_value* v = sqlite3_column_value(st, c);
    switch (sqlite3_value_type(v))
    {
    case SQLITE_INTEGER:
    {
        const sqlite3_int64 i = sqlite3_value_int64(v);
        if (i >= INT32_MIN && i <= INT32_MAX)
            cells.emplace_back(std::in_place_type<int>, static_cast<int>(i));
        else
            cells.emplace_back(std::in_place_type<double>, static_cast<double>(i));
        return;
    }
    case SQLITE_FLOAT:
        cells.emplace_back(std::in_place_type<double>, sqlite3_value_double(v));
        return;
    case SQLITE_NULL:
        cells.emplace_back(std::in_place_type<SqlNull>);
        return;
    case SQLITE_BLOB:
    {
        // A blob is kept apart from text: its bytes read as text, never as a number.
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(v));
        SqlBlob& blob = std::get<SqlBlob>(cells.emplace_back(std::in_place_type<SqlBlob>));
        blob.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_value_bytes(v)));
        return;
    }
    default:
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
        cells.emplace_back(std::in_place_type<std::string>, text ? text : "",
                           static_cast<size_t>(sqlite3_value_bytes(v)));
        return;
    }
    }
}

// Holds the connection's mutex for a whole statement run: the calls inside then only
// count up a lock this thread already holds.
class ConnectionLock
{
public:
    explicit ConnectionLock(sqlite3* db) : m_mutex(sqlite3_db_mutex(db))
    {
        sqlite3_mutex_enter(m_mutex);
    }
    ~ConnectionLock() { sqlite3_mutex_leave(m_mutex); }
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* m_mutex; // null when SQLite runs without mutexes
};

int Bind(sqlite3_stmt* st, int pos, const SqlValue& v)
{
    return std::visit(
        Overloaded{
            [&](SqlNull) { return sqlite3_bind_null(st, pos); },
            [&](int i) { return sqlite3_bind_int(st, pos, i); },
            [&](double d) { return sqlite3_bind_double(st, pos, d); },
            [&](const std::string& t) {
                return sqlite3_bind_text(st, pos, t.data(), static_cast<int>(t.size()),
                                         SQLITE_TRANSIENT);
            },
            [&](const SqlBlob& b) {
                return sqlite3_bind_blob(st, pos, b.data(), static_cast<int>(b.size()),
                                         SQLITE_TRANSIENT);
            },
        },
        v);
}
} // namespace

void SqliteStatements::Finalize::operator()(sqlite3_stmt* st) const
{
    sqlite3_finalize(st);
}

void SqliteStatements::Run(const std::string& sql, const SqlParams& params, ResultSet* out,
                           long long& changed)
{
    const ConnectionLock lock(m_db);
    Entry& entry = Prepared(sql);
    sqlite3_stmt* st = entry.st.get();
    // The statement stays cached: reset it and drop its values whichever way we leave.
    struct Reset
    {
        sqlite3_stmt* st;
        ~Reset()
        {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
        }
    } reset{st};
    if (sqlite3_bind_parameter_count(st) != static_cast<int>(params.size()))
        throw DatabaseError("wrong number of values for the statement");
    for (size_t i = 0; i < params.size(); ++i)
        Check(Bind(st, static_cast<int>(i) + 1, params[i]));
    int rc = sqlite3_step(st);
    if (out)
    {
        // After the first step: a statement SQLite prepared anew for a changed schema
        // may have other columns.
        const int prepares = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0);
        if (prepares != entry.prepares)
        {
            entry.columns.clear();
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                entry.columns.push_back(Lower(sqlite3_column_name(st, c)));
            entry.prepares = prepares;
        }
        out->columns = entry.columns;
        out->cells.reserve(entry.columns.size() * std::clamp<size_t>(entry.lastRows, 1, 4096));
    }
    const int width = static_cast<int>(entry.columns.size());
    size_t rows = 0;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(st))
    {
        if (!out)
            continue;
        for (int c = 0; c < width; ++c)
            AppendCell(out->cells, st, c);
        ++rows;
    }
    if (rc != SQLITE_DONE)
        Check(rc);
    if (out)
        entry.lastRows = rows;
    changed = sqlite3_changes(m_db);
}

SqliteStatements::Entry& SqliteStatements::Prepared(const std::string& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return it->second;
    if (m_cache.size() >= kStatementCacheSize)
        Clear();
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    Entry entry{Statement(raw), {}, -1, 0};
    Check(rc);
    return m_cache.emplace(sql, std::move(entry)).first->second;
}

void SqliteStatements::Check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseError(sqlite3_errmsg(m_db));
}
} // namespace Tavrel
