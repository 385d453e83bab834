#include "tagDBSTRUCT.h"

#include "CQVDBGlobalSetting.h"
#include "RecordedWrites.h"

#include <climits>

Tavrel::CADODatabase* tagDBSTRUCT::GetUserDatabase()
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}

CString tagDBSTRUCT::GetTableName() const
{
    return CString();
}

Tavrel::CADODatabase* tagDBSTRUCT::Resolve(Tavrel::CADODatabase* db)
{
    return db ? db : GetUserDatabase();
}

bool tagDBSTRUCT::Target(Tavrel::CADODatabase*& db, CString& table)
{
    db = Resolve(db);
    table = GetTableName();
    return db && Tavrel::IsIdentifier(table);
}

void tagDBSTRUCT::Init()
{
    ID = 0;
}

int tagDBSTRUCT::ReadRecords(const CString& sql, Tavrel::CADORecordset* rs,
                             Tavrel::CADODatabase* db, const Tavrel::SqlParams& params)
{
    db = Resolve(db);
    if (!rs || !db)
        return 0;
    return rs->OpenSql(db->Connection(), sql, 0, params);
}

int tagDBSTRUCT::ExecSql(const CString& sql, Tavrel::CADORecordset* rs, Tavrel::CADODatabase* db,
                         const Tavrel::SqlParams& params)
{
    return ReadRecords(sql, rs, db, params);
}

int tagDBSTRUCT::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    int id = 0;
    if (!rs.ReadField("ID", id))
        return 0;
    ID = id;
    return 1;
}

int tagDBSTRUCT::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    return rs.IsEditing() ? 1 : 0;
}

int tagDBSTRUCT::ReadData(long id, Tavrel::CADODatabase* db)
{
    const CString table = GetTableName();
    if (!Tavrel::IsIdentifier(table))
        return 0;
    // Ids are 32-bit: a wider one names no row (cut down, it could name another).
    if (id < INT_MIN || id > INT_MAX)
        return 0;
    Tavrel::CADORecordset rs;
    if (!ReadRecords("select * from " + table + " where ID=?", &rs, db, {static_cast<int>(id)}))
        return 0;
    if (rs.RowCount() <= 0)
        return 0;
    // The load slot only runs when the row exists: a missing row leaves the object
    // untouched.
    return GetDataFromRecordSet(rs);
}

int tagDBSTRUCT::UpdateData(long id, Tavrel::CADODatabase* db)
{
    CString table;
    if (!Target(db, table))
        return 0;
    Tavrel::CADORecordset rs(db);
    rs.BeginEdit();
    if (!SetDataToRecordSet(rs))
        return 0;
    if (id < INT_MIN || id > INT_MAX)
        return 0;
    // Every write of a record goes through the catalog's history (and its read-only
    // check) there.
    long long affected = 0;
    // An update that touches no row (the id does not exist) is not a success.
    return Nerova::RecordedUpdate(db, table, rs.GetWrittenFields(), static_cast<int>(id),
                                  affected) &&
                   affected > 0
               ? 1
               : 0;
}

int tagDBSTRUCT::InsertData(Tavrel::CADODatabase* db)
{
    CString table;
    if (!Target(db, table))
        return 0;
    Tavrel::CADORecordset rs(db);
    rs.BeginEdit();
    if (!SetDataToRecordSet(rs))
        return 0;
    // The database gives the identifier; a record never writes it.
    for (const auto& field : rs.GetWrittenFields())
        if (field.first == "id")
            return 0;
    int newId = 0;
    if (!Nerova::RecordedInsert(db, table, rs.GetWrittenFields(), newId))
        return 0;
    ID = newId;
    return 1;
}

int tagDBSTRUCT::RemoveData(long id, Tavrel::CADODatabase* db)
{
    CString table;
    if (!Target(db, table))
        return 0;
    if (id < INT_MIN || id > INT_MAX)
        return 0;
    return Nerova::RecordedDelete(db, table, "ID", static_cast<int>(id));
}

int tagDBSTRUCT::UpdateID(long id, Tavrel::CADODatabase* db)
{
    CString table;
    if (!Target(db, table))
        return 0;
    if (!db->RunSql("update " + table + " set ID=? where ID=?", {static_cast<int>(id), ID}))
        return 0;
    ID = static_cast<int>(id);
    return 1;
}
