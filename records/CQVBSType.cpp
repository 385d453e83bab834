#include "CQVBSType.h"

#include "CQVDBGlobalSetting.h"

using Named = envcat::NamedRecord<CQVBSType>;

CQVBSType::CQVBSType(const CQVBSType& other) : tagDBSTRUCT()
{
    *this = other;
}

CQVBSType& CQVBSType::operator=(const CQVBSType& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    m_nUserData = other.m_nUserData;
    Name = other.Name;
    BSDLId = other.BSDLId;
    return *this;
}

CString CQVBSType::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetBSTypeTableName();
}

void CQVBSType::Init()
{
    ID = 0;
    Name.Empty();
    BSDLId = 0;
}

int CQVBSType::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    const bool ok = rs.ReadField("Name", Name) & rs.ReadField("BSDLId", BSDLId);
    return ok ? 1 : 0;
}

int CQVBSType::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    rs.WriteField("Name", Name);
    rs.WriteField("BSDLId", BSDLId);
    return 1;
}

int CQVBSType::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}

Nerova::DBStatusCode CQVBSType::IsExist(Tavrel::CADODatabase* db)
{
    return Named::IsExist(*this, db);
}

Nerova::DBStatusCode CQVBSType::AddIfNotExist(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::AddIfNotExist(*this, db, bCopy);
}

Nerova::DBStatusCode CQVBSType::UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy)
{
    return Named::UpdateIfNoOther(*this, db, bCopy);
}
