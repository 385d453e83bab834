#include "SqliteStatements.h"

#include <soci/sqlite3/soci-sqlite3.h>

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

SqlValue Cell(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c))
    {
    case SQLITE_INTEGER:
    {
        const sqlite3_int64 v = sqlite3_column_int64(st, c);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return static_cast<int>(v);
        return static_cast<double>(v);
    }
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, c);
    case SQLITE_NULL:
        return SqlNull{};
    case SQLITE_BLOB:
    {
        // A blob is kept apart from text: its bytes read as text, never as a number.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(st, c));
        SqlBlob blob;
        blob.assign(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
        return blob;
    }
    default:
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, c)));
    }
    }
}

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
    sqlite3_stmt* st = Prepared(sql);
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
    const int width = sqlite3_column_count(st);
    if (out)
    {
        for (int c = 0; c < width; ++c)
            out->columns.push_back(Lower(sqlite3_column_name(st, c)));
        out->cells.reserve(static_cast<size_t>(width) * 16);
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
    {
        if (!out)
            continue;
        for (int c = 0; c < width; ++c)
            out->cells.push_back(Cell(st, c));
    }
    if (rc != SQLITE_DONE)
        Check(rc);
    changed = sqlite3_changes(m_db);
}

sqlite3_stmt* SqliteStatements::Prepared(const std::string& sql)
{
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return it->second.get();
    if (m_cache.size() >= kStatementCacheSize)
        Clear();
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    Statement st(raw);
    Check(rc);
    return m_cache.emplace(sql, std::move(st)).first->second.get();
}

void SqliteStatements::Check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DatabaseError(sqlite3_errmsg(m_db));
}
} // namespace Tavrel
