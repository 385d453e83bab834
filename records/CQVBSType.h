#pragma once
// A bounding-structure type: one row of the type table ("ID", "Name", "BSDLId", the
// ID of its category).

#include "ADORecordset.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "EnvcatApi.h"
#include "NamedRecord.h"
#include "tagDBSTRUCT.h"

class ENVCAT_API CQVBSType : public tagDBSTRUCT
{
public:
    CQVBSType() = default;
    // Default construction followed by assignment: the base's text member stays empty.
    CQVBSType(const CQVBSType& other);
    // Copies ID, the base's integer member, Name and BSDLId; the base's text member is kept.
    CQVBSType& operator=(const CQVBSType& other);
    ~CQVBSType() override = default;

    CString GetTableName() const override;
    // ID 0, an empty Name, BSDLId 0; the base's own members keep their values.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);

    // By name only: a type name used in one category exists in every category.
    Nerova::DBStatusCode IsExist(Tavrel::CADODatabase* db);
    Nerova::DBStatusCode AddIfNotExist(Tavrel::CADODatabase* db, int bCopy);
    Nerova::DBStatusCode UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy);

    CString Name;
    int BSDLId = 0;

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;

private:
    friend class envcat::NamedRecord<CQVBSType>;
    const CString& GetKeyName() const { return Name; }
    void SetKeyName(const CString& name) { Name = name; }
};
