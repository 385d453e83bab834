#include "tagDBSTRUCT.h"

#include "CQVDBGlobalSetting.h"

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
    const auto& fields = rs.GetWrittenFields();
    if (fields.empty())
        return 0;
    CString sql = "update " + table + " set ";
    Tavrel::SqlParams params;
    params.reserve(fields.size() + 1);
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (!Tavrel::IsIdentifier(fields[i].first))
            return 0;
        if (i)
            sql += ",";
        sql += fields[i].first + "=?";
        params.push_back(fields[i].second);
    }
    sql += " where ID=?";
    params.push_back(static_cast<int>(id));
    // An update that touches no row (the id does not exist) is not a success.
    return db->RunSql(sql, params) && db->GetAffectedRows() > 0 ? 1 : 0;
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
    const auto& fields = rs.GetWrittenFields();
    CString cols, marks;
    Tavrel::SqlParams params;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        if (!Tavrel::IsIdentifier(fields[i].first) || fields[i].first == "id")
            return 0;
        if (i)
        {
            cols += ",";
            marks += ",";
        }
        cols += fields[i].first;
        marks += "?";
        params.push_back(fields[i].second);
    }
    const CString sql = fields.empty()
                            ? CString("insert into " + table + " default values returning ID")
                            : CString("insert into " + table + " (" + cols + ") values (" + marks +
                                      ") returning ID");
    Tavrel::ResultSet result;
    if (!db->Query(sql, params, result) || result.Rows() != 1)
        return 0;
    int newId = 0;
    if (!Tavrel::ToInt(result.cells[0], newId))
        return 0;
    ID = newId;
    return 1;
}

int tagDBSTRUCT::RemoveData(long id, Tavrel::CADODatabase* db)
{
    CString table;
    if (!Target(db, table))
        return 0;
    return db->RunSql("delete from " + table + " where ID=?", {static_cast<int>(id)});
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
