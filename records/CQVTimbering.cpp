#include "CQVTimbering.h"

#include "CQVDBGlobalSetting.h"

#include <cmath>

using Named = envcat::NamedRecord<CQVTimbering>;

CString CQVTimbering::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTableName();
}

void CQVTimbering::Init()
{
    CQVMateralData::Init();
    tagDBSTRUCT::Init();
    TTId = 0;
}

int CQVTimbering::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    // A column that cannot be read leaves its field as it was.
    CString name = GetStuffName();
    rs.ReadField("Name", name);
    SetStuffName(name);
    long stuffId = GetStuffID();
    rs.ReadField("Id", stuffId);
    SetStuffID(stuffId);
    double gmd = GetGMD(), drXs = GetDrXs(), bRr = GetBRr();
    rs.ReadField("GMD", gmd);
    rs.ReadField("DrXs", drXs);
    rs.ReadField("BRr", bRr);
    SetGMD(gmd);
    SetDrXs(drXs);
    SetBRr(bRr);
    rs.ReadField("TTId", TTId);
    return 1;
}

int CQVTimbering::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    // A NaN would be stored as NULL by SQLite and as NaN by PostgreSQL, and a negative
    // or infinite value is no material: refuse them on both engines alike, so the
    // insert or update fails and nothing is written.
    for (const double v : {GetGMD(), GetDrXs(), GetBRr()})
        if (!std::isfinite(v) || v < 0.0)
            return 0;
    rs.WriteField("Name", GetStuffName());
    rs.WriteField("TTId", TTId);
    rs.WriteField("GMD", GetGMD());
    rs.WriteField("DrXs", GetDrXs());
    rs.WriteField("BRr", GetBRr());
    return 1;
}

int CQVTimbering::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}

Nerova::DBStatusCode CQVTimbering::IsExist(Tavrel::CADODatabase* db)
{
    return Named::IsExist(*this, db);
}

Nerova::DBStatusCode CQVTimbering::AddIfNotExist(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::AddIfNotExist(*this, db, bCopy);
}

Nerova::DBStatusCode CQVTimbering::UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::UpdateIfNoOther(*this, db, bCopy);
}

int CQVTimbering::HasTimbering(const char* name, Tavrel::CADODatabase* db)
{
    return envcat::LookUpIdByName(CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTableName(),
                                  name, db);
}

void CQVTimbering::UpdateTimberingTableData(Tavrel::CADODatabase*, Tavrel::CADODatabase*) {}
