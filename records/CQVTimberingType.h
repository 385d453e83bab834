#pragma once
// A material type: one row of the material-type table ("ID", "Name").

#include "ADORecordset.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "EnvcatApi.h"
#include "NamedRecord.h"
#include "tagDBSTRUCT.h"

class ENVCAT_API CQVTimberingType : public tagDBSTRUCT
{
public:
    CQVTimberingType() = default;
    // Default construction followed by assignment: the base's text member stays empty.
    CQVTimberingType(const CQVTimberingType& other);
    // Copies ID, the base's integer member and Name; the base's text member is kept.
    CQVTimberingType& operator=(const CQVTimberingType& other);
    ~CQVTimberingType() override = default;

    CString GetTableName() const override;
    // ID 0 and an empty Name; the base's own members keep their values.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);

    Nerova::DBStatusCode IsExist(Tavrel::CADODatabase* db);
    Nerova::DBStatusCode AddIfNotExist(Tavrel::CADODatabase* db, int bCopy);
    Nerova::DBStatusCode UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy);

    // The ID of a type with that name, 0 when none, -1 when the query fails.
    static int HasTimberingType(const char* name, Tavrel::CADODatabase* db = nullptr);
    // Kept for the host's interface; there is nothing to update.
    static void UpdateTimberingTypeTableData(Tavrel::CADODatabase* from, Tavrel::CADODatabase* to);

    CString Name;

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;

private:
    friend class envcat::NamedRecord<CQVTimberingType>;
    const CString& GetKeyName() const { return Name; }
    void SetKeyName(const CString& name) { Name = name; }
};
