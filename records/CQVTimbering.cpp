#include "CQVTimbering.h"

#include "CQVDBGlobalSetting.h"
#include "RecordLookUp.h"

#include <cmath>
#include <set>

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
    // Every field is read (a NULL as 0 or ""); one that cannot be read fails the load.
    CString name;
    long stuffId = 0;
    double gmd = 0, drXs = 0, bRr = 0;
    int ok = rs.ReadField("Name", name);
    ok &= rs.ReadField("Id", stuffId);
    ok &= rs.ReadField("GMD", gmd);
    ok &= rs.ReadField("DrXs", drXs);
    ok &= rs.ReadField("BRr", bRr);
    ok &= rs.ReadField("TTId", TTId);
    SetStuffName(name);
    SetStuffID(stuffId);
    SetGMD(gmd);
    SetDrXs(drXs);
    SetBRr(bRr);
    return ok;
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

int CQVTimbering::ReadByIds(const std::vector<int>& ids, std::map<int, CQVMateralData>& out,
                            Tavrel::CADODatabase* db)
{
    out.clear();
    const std::set<int> wanted(ids.begin(), ids.end());
    CQVTimbering material;
    const CString table = material.GetTableName();
    if (!Tavrel::IsIdentifier(table))
        return 0;
    // Few enough placeholders per statement for every SQLite build.
    constexpr size_t kChunk = 500;
    auto it = wanted.begin();
    while (it != wanted.end())
    {
        CString sql = "select * from " + table + " where ID in (";
        Tavrel::SqlParams params;
        for (size_t n = 0; n < kChunk && it != wanted.end(); ++n, ++it)
        {
            sql += n ? ",?" : "?";
            params.push_back(*it);
        }
        sql += ")";
        Tavrel::CADORecordset rs;
        if (!material.ExecSql(sql, &rs, db, params))
            return 0;
        if (rs.RowCount() <= 0)
            continue;
        do
        {
            material.Init();
            if (!material.MakeObjectFromRS(rs))
                return 0;
            out[material.ID] = material;
        } while (rs.NextRow());
    }
    return 1;
}

void CQVTimbering::UpdateTimberingTableData(Tavrel::CADODatabase*, Tavrel::CADODatabase*) {}
