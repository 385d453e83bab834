#pragma once
// A named bounding structure: one row of the code table ("ID", "Name", "BSTId", the ID
// of its type). Its composition is a row of the composition table keyed by its ID.

#include "ADORecordset.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "EnvcatApi.h"
#include "NamedRecord.h"
#include "tagDBSTRUCT.h"

class ENVCAT_API CQVBSCode : public tagDBSTRUCT
{
public:
    CQVBSCode() = default;
    // Default construction followed by assignment: the base's text member stays empty.
    CQVBSCode(const CQVBSCode& other);
    // Copies ID, the base's integer member, BSTId and Name; the base's text member is kept.
    CQVBSCode& operator=(const CQVBSCode& other);
    ~CQVBSCode() override = default;

    CString GetTableName() const override;
    // ID 0, BSTId 0, an empty Name; the base's own members keep their values.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);

    // By name only: a name used under one type exists under every type.
    Nerova::DBStatusCode IsExist(Tavrel::CADODatabase* db);
    Nerova::DBStatusCode AddIfNotExist(Tavrel::CADODatabase* db, int bCopy);
    Nerova::DBStatusCode UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy);

    // The ID of a named bounding structure with that name, 0 when none, -1 when the
    // query fails.
    static int HasBSCode(const char* name, Tavrel::CADODatabase* db = nullptr);
    // Kept for the host's interface; there is nothing to update.
    static void UpdateBSCodeTableData(Tavrel::CADODatabase* from, Tavrel::CADODatabase* to);

    int BSTId = 0;
    CString Name;

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;

private:
    friend class envcat::NamedRecord<CQVBSCode>;
    const CString& GetKeyName() const { return Name; }
    void SetKeyName(const CString& name) { Name = name; }
};
