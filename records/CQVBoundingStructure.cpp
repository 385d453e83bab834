#include "CQVBoundingStructure.h"

#include "CQVDBGlobalSetting.h"

CQVBoundingStructure::CQVBoundingStructure()
{
    CQVBoundingStructure::Init();
}

CString CQVBoundingStructure::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetBoundingStructureTableName();
}

void CQVBoundingStructure::Init()
{
    CQVBoundingStructureData::Init();
    ID = 0;
}

int CQVBoundingStructure::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!LoadColumns(rs))
        return 0;
    return MakeArray();
}

int CQVBoundingStructure::LoadColumns(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    int ok = rs.ReadField("BSCId", BSCId);
    ok &= rs.ReadField("TIdS", TIdS);
    ok &= rs.ReadField("HouDuS", HouDuS);
    ok &= rs.ReadField("XzXsS", XzXsS);
    ok &= rs.ReadField("HaveDemoBMP", HaveDemoBMP);
    BSId = ID;
    return ok;
}

int CQVBoundingStructure::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    rs.WriteField("BSCId", BSCId);
    rs.WriteField("TIdS", TIdS);
    rs.WriteField("HouDuS", HouDuS);
    rs.WriteField("XzXsS", XzXsS);
    rs.WriteField("HaveDemoBMP", HaveDemoBMP);
    return 1;
}

int CQVBoundingStructure::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}

Nerova::DBStatusCode CQVBoundingStructure::IsExist(Tavrel::CADODatabase* db)
{
    CString sql;
    sql.Format("select ID from %s where BSCId=%d", GetTableName().c_str(), BSCId);
    Tavrel::CADORecordset rs;
    if (!ReadRecords(sql, &rs, db))
        return Nerova::DBStatusFailed;
    const int rows = rs.RowCount();
    if (rows <= 0)
        return Nerova::DBStatusNotExist;
    if (rows == 1 && !rs.ReadField("ID", ID))
        return Nerova::DBStatusFailed;
    return Nerova::DBStatusExist;
}

Nerova::DBStatusCode CQVBoundingStructure::AddOrUpdate(Tavrel::CADODatabase* db)
{
    if (!db)
        db = GetUserDatabase();
    switch (IsExist(db))
    {
    case Nerova::DBStatusExist:
        return UpdateData(ID, db) ? Nerova::DBStatusUpdated : Nerova::DBStatusFailed;
    case Nerova::DBStatusNotExist:
        return InsertData(db) ? Nerova::DBStatusAdded : Nerova::DBStatusFailed;
    default:
        return Nerova::DBStatusFailed;
    }
}

int CQVBoundingStructure::HasBoundingStructure(long bscId, long tId, Tavrel::CADODatabase* db)
{
    if (!db)
        db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (!db)
        return -1;
    CString sql;
    sql.Format("select ID from %s where BSCId=%d and TId=%d",
               CQVDBGlobalSetting::GetGlobalSetting()->GetBoundingStructureTableName().c_str(),
               static_cast<int>(bscId), static_cast<int>(tId));
    Tavrel::CADORecordset rs;
    if (!rs.OpenSql(db->Connection(), sql, 0))
        return -1;
    if (rs.RowCount() <= 0)
        return 0;
    int id = 0;
    return rs.ReadField("ID", id) ? id : -1;
}

void CQVBoundingStructure::UpdateBoundingStructureTableData(Tavrel::CADODatabase*,
                                                            Tavrel::CADODatabase*)
{
}
