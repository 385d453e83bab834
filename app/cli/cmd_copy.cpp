// envcat copy: the whole catalog into an empty one, on either engine, keeping every id
// (a host project that stored ids still points at the same entries), the history, the
// sources and the vapour data. One read snapshot of the source, one transaction on the
// target.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "CliCommon.h"

#include <algorithm>
#include <cstdio>

namespace
{
// The history's columns: its time is text on SQLite and a timestamp on PostgreSQL.
const char* const kHistoryColumns[] = {"ID",        "ChangedAt", "DbUser",     "OsUser",
                                       "Action",    "TableKey",  "RecordId",   "Subject",
                                       "SubjectId", "ChangeId",  "BeforeData", "AfterData"};

// Copies every row of one table, the ids with them, in statements of many rows.
// Gives the number of rows.
int CopyTable(Tavrel::CADODatabase* from, Tavrel::CADODatabase* to, const CString& table)
{
    const bool history = table == Nerova::kHistoryTable;
    const bool fromPg = from->GetEngine() == Tavrel::Engine::PostgreSQL;
    const bool toPg = to->GetEngine() == Tavrel::Engine::PostgreSQL;
    CString select = "*";
    if (history)
    {
        select.clear();
        for (const char* c : kHistoryColumns)
        {
            CString column = c;
            // The time to the millisecond in UTC, as SQLite writes it.
            if (column == "ChangedAt" && fromPg)
                column = "to_char(ChangedAt at time zone 'UTC', "
                         "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"') as ChangedAt";
            select += (select.empty() ? "" : ",") + column;
        }
    }
    Tavrel::ResultSet rs;
    if (!from->Query("select " + select + " from " + table + " order by 1", {}, rs))
        throw cli::Error("cannot read " + table + ": " + cli::OneLine(from->GetLastError()), 1);
    const size_t width = rs.Width(), rows = rs.Rows();
    if (rows == 0)
        return 0;
    CString columns, marks;
    for (size_t c = 0; c < width; ++c)
    {
        if (!Tavrel::IsIdentifier(rs.columns[c]))
            throw cli::Error("a column of " + table + " is no plain name: " + rs.columns[c], 1);
        columns += (c ? "," : "") + CString(rs.columns[c]);
        // The history's second column is its time (the engines spell names differently).
        const bool time = history && toPg && c == 1;
        marks += CString(c ? "," : "") + (time ? "cast(? as timestamptz)" : "?");
    }
    // Few enough values per statement for either engine's limit.
    const size_t perStatement = std::max<size_t>(1, 900 / width);
    for (size_t first = 0; first < rows; first += perStatement)
    {
        const size_t n = std::min(perStatement, rows - first);
        CString sql = "insert into " + table + " (" + columns + ") values ";
        Tavrel::SqlParams params(rs.cells.begin() + static_cast<long>(first * width),
                                 rs.cells.begin() + static_cast<long>((first + n) * width));
        for (size_t r = 0; r < n; ++r)
            sql += CString(r ? "," : "") + "(" + marks + ")";
        if (!to->RunSql(sql, params))
            throw cli::Error("cannot copy " + table + ": " + cli::OneLine(to->GetLastError()), 1);
    }
    // The server's next id comes after the copied ones.
    if (toPg && table != envcat::kVapourTable &&
        !to->RunSql("select setval(pg_get_serial_sequence('" + table +
                    "', 'id'), coalesce(max(ID), 0) + 1, false) from " + table))
        throw cli::Error(
            "cannot set the next id of " + table + ": " + cli::OneLine(to->GetLastError()), 1);
    return static_cast<int>(rows);
}
} // namespace

int RunCopy(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "to"}, {});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (!args.Has("to"))
        throw cli::Error("copy needs --to URI");
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* from = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const std::string source = cli::Printable(from->GetUri());
    for (const CString& t : envcat::OwnTableNames())
    {
        bool exists = false;
        if (!from->FindTable(t, exists))
            throw cli::Error(
                "cannot look for table " + t + ": " + cli::OneLine(from->GetLastError()), 1);
        if (!exists)
            throw cli::Error(source + " lacks table " + t + " (run envcat upgrade on it first)", 1);
    }
    Tavrel::CADODatabase to;
    const CString target = args.Get("to");
    if (!to.Open(target))
        throw cli::Error("cannot open database " + Tavrel::RedactUri(target) + ": " +
                             cli::OneLine(to.GetLastError()),
                         1);
    const std::string where = cli::Printable(to.GetUri());
    Tavrel::CADOReadSnapshot snapshot(from);
    if (!snapshot.IsActive())
        throw cli::Error("cannot read " + source + ": " + cli::OneLine(from->GetLastError()), 1);
    if (envcat::ReadSchemaVersion(from) != envcat::kSchemaVersion)
        throw cli::Error(source + " is not at schema version " +
                             std::to_string(envcat::kSchemaVersion) +
                             " (run envcat upgrade on it first)",
                         1);
    Tavrel::CADOTransaction unit(&to);
    CString error;
    if (!unit.IsActive() || !envcat::CreateSchema(&to, error))
        throw cli::Error("cannot make the catalog in " + where + ": " +
                             cli::OneLine(error.empty() ? to.GetLastError() : error),
                         1);
    std::vector<CString> tables = envcat::CatalogTableNames();
    for (const CString& t : envcat::OwnTableNames())
        if (t != envcat::kSchemaVersionTable)
            tables.push_back(t);
    for (const CString& t : tables)
    {
        const int n = envcat::CountRows(&to, t);
        if (n < 0)
            throw cli::Error("cannot count the rows of " + t + " in " + where + ": " +
                                 cli::OneLine(to.GetLastError()),
                             1);
        if (n > 0)
            throw cli::Error(where + " is not empty (" + t + " has " + std::to_string(n) +
                                 " rows); copy only into an empty catalog",
                             1);
    }
    int materials = 0, constructions = 0, history = 0;
    for (const CString& t : tables)
    {
        const int n = CopyTable(from, &to, t);
        if (t == tables[5])
            materials = n;
        else if (t == tables[2])
            constructions = n;
        else if (t == Nerova::kHistoryTable)
            history = n;
    }
    if (!unit.Commit())
        throw cli::Error(
            "cannot copy the catalog to " + where + ": " + cli::OneLine(to.GetLastError()), 1);
    std::printf("copied %s to %s: %d materials, %d constructions, %d history entries, ids kept\n",
                source.c_str(), where.c_str(), materials, constructions, history);
    return 0;
}
