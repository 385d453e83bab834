#pragma once
// The history's gate: whether the catalog keeps a history (the history table, its
// definition), and whether the connected user may write the catalog at all. Every
// recorded write and the restore ask here first.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <vector>

namespace Nerova
{
// The history table: one row per written catalog row.
constexpr const char* kHistoryTable = "EnvcatHistory";

// The statements that create the history table and its indexes on this engine.
std::vector<CString> HistoryTableDdl(Tavrel::Engine engine);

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
} // namespace Nerova
