#include "HistoryRestore.h"

#include "HistoryGate.h"
#include "HistoryRows.h"
#include "RecordedWrites.h"
#include "RestoreDependants.h"

#include <climits>
#include <strings.h>

namespace Nerova
{
using namespace detail;

namespace
{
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
