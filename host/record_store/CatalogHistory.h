#pragma once
// The catalog's history: every row the catalog code adds, changes or deletes is also
// written to the history table, in the same transaction as the write, with the time
// (UTC), the database user, the operating-system user, the action and the row before
// and after as JSON. A failed write leaves no history row and a history row never
// stands without its write. A catalog without the history table (made before it
// existed and not upgraded yet) is written as before, without history.
//
// The same place refuses every write to a catalog the connected user may only read.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Nerova
{
// The history table: one row per written catalog row.
constexpr const char* kHistoryTable = "EnvcatHistory";

// The statements that create the history table and its indexes on this engine.
std::vector<CString> HistoryTableDdl(Tavrel::Engine engine);

// While one lives, the writes on this thread are recorded with this action (say
// "copy" or "restore") instead of "add", "modify" or "delete". The text must outlive
// it (a literal).
class CHistoryAction
{
public:
    explicit CHistoryAction(const char* action);
    ~CHistoryAction();
    CHistoryAction(const CHistoryAction&) = delete;
    CHistoryAction& operator=(const CHistoryAction&) = delete;

private:
    const char* m_previous;
};

// True when the catalog keeps a history (the history table exists). Looked up once
// per connection; a lookup that fails counts as no history table.
bool IsHistoryKept(Tavrel::CADODatabase* db);
// True when the connected user may not write the catalog: a SQLite file opened for
// reading only, or a PostgreSQL user without the right to insert, update and delete
// rows of the catalog tables (or a read-only server). Looked up once per connection.
bool IsCatalogReadOnly(Tavrel::CADODatabase* db);
// The text the dialogs show on their writing buttons, and for a write refused, when
// the catalog is read-only.
constexpr const char* kCatalogReadOnlyText = "数据库为只读，不能修改。";
// IsCatalogReadOnly of the settings' catalog database, which the dialogs write.
bool IsSettingsCatalogReadOnly();
// The browsers' and editors' titles end with this mark on a read-only catalog.
constexpr const char* kReadOnlyTitleMark = "（只读）";
// `title` with kReadOnlyTitleMark after it when the settings' catalog is read-only (and
// the title does not end with it yet); else `title`.
CString ReadOnlyTitle(const CString& title);
// For the dialogs' writing commands, which a context menu reaches even while their
// buttons are disabled: on a read-only catalog shows kCatalogReadOnlyText and gives
// true (the command does nothing); else false.
bool RefuseReadOnlyCatalogWrite();
// Drops what was looked up about this connection (after the tables were changed).
void ForgetCatalogState(Tavrel::CADODatabase* db);
// The reason a write to a read-only catalog fails with.
CString ReadOnlyReason();

// The columns and values a write sets, in order.
using WrittenFields = std::vector<std::pair<std::string, Tavrel::SqlValue>>;

// The catalog's writes. Each is refused (0, the reason in db->GetLastError()) on a
// read-only catalog; with a history it runs the write and its history rows in one
// transaction (joining the caller's through a savepoint). Nonzero on success.
// Adds a row; newId takes the identifier the database gave it.
int RecordedInsert(Tavrel::CADODatabase* db, const CString& table, const WrittenFields& fields,
                   int& newId);
// Sets the fields of the row with this id; affected is the number of rows changed.
int RecordedUpdate(Tavrel::CADODatabase* db, const CString& table, const WrittenFields& fields,
                   int id, long long& affected);
// Deletes the rows whose column holds the value (the column a plain identifier).
int RecordedDelete(Tavrel::CADODatabase* db, const CString& table, const CString& column,
                   int value);

// For writes made set-based (many rows per statement, as an import does), inside the
// caller's transaction: records the rows of the table with these ids as added, as
// they stand now. Nonzero on success; without a history nothing is recorded. A
// failure may leave some rows recorded: the caller rolls its transaction back.
// The database writes each row's JSON itself in one statement; rows holding values it
// cannot write as the row-by-row path does (a real number, an integer beyond int, a
// blob) are read back and written row by row. The rows' texts are UTF-8 (as an
// import's are: its input is checked).
int RecordAddedRows(Tavrel::CADODatabase* db, const CString& table, const std::vector<int>& ids);
// The same, every row read back and written as JSON here: what RecordAddedRows gives
// for the rows the database cannot write, and what its text must equal.
int RecordAddedRowsOneByOne(Tavrel::CADODatabase* db, const CString& table,
                            const std::vector<int>& ids);

// One history row as it is listed.
struct HistoryEntry
{
    int Id = 0;
    CString ChangedAt; // UTC, "YYYY-MM-DDTHH:MM:SSZ"
    CString DbUser;    // empty on SQLite, which has no users
    CString OsUser;
    CString Action;
    CString TableKey; // the settings key of the table ("BSCode"), or its name
    int RecordId = 0;
    CString Subject; // "construction", "material", "type", ...
    int SubjectId = 0;
    CString ChangeId; // the same for every row written in one transaction
    CString Before;   // JSON object, empty when the row was added
    CString After;    // JSON object, empty when the row was deleted
};

// Which history rows to list; an empty subject lists all, since (UTC,
// "YYYY-MM-DD HH:MM:SS") the rows from that time on.
struct HistoryFilter
{
    CString Subject;
    int SubjectId = 0;
    CString Since;
};

// The history rows of the filter, oldest first. Nonzero on success.
int ReadHistory(Tavrel::CADODatabase* db, const HistoryFilter& filter,
                std::vector<HistoryEntry>& out);
// The same rows handed to take one by one, read a page at a time in one read snapshot,
// so what is held does not grow with the history. Nonzero when every row was read and
// taken; zero on a failed read or a damaged row (the reason in the database's last
// error). An exception from take (the caller's own) passes on to the caller.
int ForEachHistoryEntry(Tavrel::CADODatabase* db, const HistoryFilter& filter,
                        const std::function<void(const HistoryEntry&)>& take);

struct RestoreOptions
{
    // Rows that point at a row the restore removes (a material of a removed material
    // type, a construction of a removed type or with a layer of a removed material,
    // their layers, vapour data and sources) are removed too, in the same change.
    bool Cascade = false;
};

struct RestoreResult
{
    int Rows = 0;                    // rows written back or removed
    std::vector<CString> RemovedToo; // with Cascade: the entries removed with them
    std::vector<CString> Dependants; // without: the rows that refused it by needing them
    CString Reason;                  // why it was refused
};

// Writes back the "before" state of every row of the change the history row belongs
// to, newest first, as a new change recorded with the action "restore", in one
// transaction. Refused (0 with the reason, nothing written) when a row is no longer
// as the change left it, when a deleted row's id is taken again, when another row
// now holds a restored name, when a row written back would point at a row deleted
// since, or (without Cascade) when rows that stay would point at a row it removes: the
// reason names them.
int RestoreChange(Tavrel::CADODatabase* db, int historyId, const RestoreOptions& options,
                  RestoreResult& result);
// The same without cascade; rows says how many rows were written back.
int RestoreChange(Tavrel::CADODatabase* db, int historyId, CString& reason, int& rows);
} // namespace Nerova
