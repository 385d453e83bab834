#pragma once
// Reading the catalog's history and restoring a change from it.

#include "ADODatabase.h"
#include "CString.h"
#include "SqlValue.h"

#include <functional>
#include <vector>

namespace Nerova
{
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
