#pragma once
// Parameterised statements on a SQLite connection's own handle, prepared once per
// text and kept in a bounded cache. Internal to the database wrapper.

#include "SqlValue.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// SOCI's SQLite header declares the sqlite3 API inside this namespace.
namespace sqlite_api
{
struct sqlite3;
struct sqlite3_stmt;
} // namespace sqlite_api

namespace Tavrel
{
// A failed statement of the database wrapper's own code, with SQLite's message.
class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Prepared statements kept per connection (both engines); a full cache is emptied
// before the next statement is added.
constexpr std::size_t kStatementCacheSize = 128;

class SqliteStatements
{
public:
    explicit SqliteStatements(sqlite_api::sqlite3* db) : m_db(db) {}

    // Finalizes every cached statement (schema changes make them stale).
    void Clear() { m_cache.clear(); }

    // Runs the statement; with out, collects its rows; changed gets the rows the
    // statement changed. Throws DatabaseError on failure.
    void Run(const std::string& sql, const SqlParams& params, ResultSet* out, long long& changed);

private:
    struct Finalize
    {
        void operator()(sqlite_api::sqlite3_stmt* st) const;
    };
    using Statement = std::unique_ptr<sqlite_api::sqlite3_stmt, Finalize>;
    // A prepared statement with its column names in lower case (read again when SQLite
    // prepared it anew after a schema change) and the number of rows its last run
    // gave, so the next run reserves its cells at once instead of regrowing them.
    struct Entry
    {
        Statement st;
        std::vector<std::string> columns;
        int prepares = -1; // SQLite's count of re-preparations when columns were read
        std::size_t lastRows = 0;
    };

    Entry& Prepared(const std::string& sql);
    void Check(int rc) const;

    sqlite_api::sqlite3* m_db;
    std::unordered_map<std::string, Entry> m_cache;
};
} // namespace Tavrel
