#pragma once
// A bounding-structure category: one row of the category table ("ID", "Name"). The
// table's "OrderId" gives the listing order and is not part of the record; category
// rows are not created by this library, so the record has no insert or update by name.

#include "ADORecordset.h"
#include "CString.h"
#include "EnvcatApi.h"
#include "tagDBSTRUCT.h"

class ENVCAT_API CQVBSCategory : public tagDBSTRUCT
{
public:
    CQVBSCategory() = default;
    // Default construction followed by assignment: the base's text member stays empty.
    CQVBSCategory(const CQVBSCategory& other);
    // Copies ID, the base's integer member and Name; the base's text member is kept.
    CQVBSCategory& operator=(const CQVBSCategory& other);
    ~CQVBSCategory() override = default;

    CString GetTableName() const override;
    // ID 0 and an empty Name; the base's own members keep their values.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);

    CString Name;

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;
};
