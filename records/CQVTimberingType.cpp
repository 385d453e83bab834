#include "CQVTimberingType.h"

#include "CQVDBGlobalSetting.h"
#include "RecordLookUp.h"

using Named = envcat::NamedRecord<CQVTimberingType>;

CQVTimberingType::CQVTimberingType(const CQVTimberingType& other) : tagDBSTRUCT()
{
    *this = other;
}

CQVTimberingType& CQVTimberingType::operator=(const CQVTimberingType& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    m_nUserData = other.m_nUserData;
    Name = other.Name;
    return *this;
}

CString CQVTimberingType::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTypeTableName();
}

void CQVTimberingType::Init()
{
    ID = 0;
    Name.Empty();
}

int CQVTimberingType::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    return rs.ReadField("Name", Name) ? 1 : 0;
}

int CQVTimberingType::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    rs.WriteField("Name", Name);
    return 1;
}

int CQVTimberingType::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}

Nerova::DBStatusCode CQVTimberingType::IsExist(Tavrel::CADODatabase* db)
{
    return Named::IsExist(*this, db);
}

Nerova::DBStatusCode CQVTimberingType::AddIfNotExist(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::AddIfNotExist(*this, db, bCopy);
}

Nerova::DBStatusCode CQVTimberingType::UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::UpdateIfNoOther(*this, db, bCopy);
}

int CQVTimberingType::HasTimberingType(const char* name, Tavrel::CADODatabase* db)
{
    return envcat::LookUpIdByName(
        CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTypeTableName(), name, db);
}

void CQVTimberingType::UpdateTimberingTypeTableData(Tavrel::CADODatabase*, Tavrel::CADODatabase*) {}
