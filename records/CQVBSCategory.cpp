#include "CQVBSCategory.h"

#include "CQVDBGlobalSetting.h"

CQVBSCategory::CQVBSCategory(const CQVBSCategory& other) : tagDBSTRUCT()
{
    *this = other;
}

CQVBSCategory& CQVBSCategory::operator=(const CQVBSCategory& other)
{
    if (this == &other)
        return *this;
    ID = other.ID;
    m_nUserData = other.m_nUserData;
    Name = other.Name;
    return *this;
}

CString CQVBSCategory::GetTableName() const
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetBSDaLeiTableName();
}

void CQVBSCategory::Init()
{
    ID = 0;
    Name.Empty();
}

int CQVBSCategory::GetDataFromRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::GetDataFromRecordSet(rs))
        return 0;
    return rs.ReadField("Name", Name) ? 1 : 0;
}

int CQVBSCategory::SetDataToRecordSet(Tavrel::CADORecordset& rs)
{
    if (!tagDBSTRUCT::SetDataToRecordSet(rs))
        return 0;
    rs.WriteField("Name", Name);
    return 1;
}

int CQVBSCategory::MakeObjectFromRS(Tavrel::CADORecordset& rs)
{
    return GetDataFromRecordSet(rs);
}
