#include "CQVBSCode.h"

#include "CQVDBGlobalSetting.h"
#include "RecordLookUp.h"

using Named = envcat::NamedRecord<CQVBSCode>;

CQVBSCode::CQVBSCode(const CQVBSCode& other) : tagDBSTRUCT()
{
    *this = other;
}

CQVBSCode& CQVBSCode::operator=(const CQVBSCode& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    m_nUserData = other.m_nUserData;
    BSTId = other.BSTId;
    Name = other.Name;
    return *this;
}

CString CQVBSCode::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName();
}

void CQVBSCode::Init()
{
    ID = 0;
    BSTId = 0;
    Name.Empty();
}

int CQVBSCode::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    const bool ok = rs.ReadField("Name", Name) & rs.ReadField("BSTId", BSTId);
    return ok ? 1 : 0;
}

int CQVBSCode::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    rs.WriteField("Name", Name);
    rs.WriteField("BSTId", BSTId);
    return 1;
}

int CQVBSCode::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}

Nerova::DBStatusCode CQVBSCode::IsExist(Tavrel::CADODatabase* db)
{
    return Named::IsExist(*this, db);
}

Nerova::DBStatusCode CQVBSCode::AddIfNotExist(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::AddIfNotExist(*this, db, bCopy);
}

Nerova::DBStatusCode CQVBSCode::UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::UpdateIfNoOther(*this, db, bCopy);
}

int CQVBSCode::HasBSCode(const char* name, Tavrel::CADODatabase* db)
{
    return envcat::LookUpIdByName(CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName(),
                                  name, db);
}

void CQVBSCode::UpdateBSCodeTableData(Tavrel::CADODatabase*, Tavrel::CADODatabase*) {}
