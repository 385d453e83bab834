#pragma once
// The catalog's recorded writes: every row the catalog code adds, changes or deletes
// goes through these, which refuse a read-only catalog and, with a history, write the
// row before and after as history rows in the same transaction.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <string>
#include <utility>
#include <vector>

namespace Nerova
{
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
} // namespace Nerova
