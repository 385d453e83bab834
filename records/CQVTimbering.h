#pragma once
// A material: one row of the material table ("ID", "Name", "TTId", "GMD", "DrXs",
// "BRr"). The material data of the thermal objects comes first, so a material record
// can be handed wherever a CQVMateralData is expected; its name is the record's name
// and after a load its material id equals ID.

#include "ADORecordset.h"
#include "CQVMateralData.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "EnvcatApi.h"
#include "NamedRecord.h"
#include "tagDBSTRUCT.h"

#include <map>
#include <vector>

class ENVCAT_API CQVTimbering : public CQVMateralData, public tagDBSTRUCT
{
public:
    CQVTimbering() = default;
    // Copying copies every field: the material data, the record base's members, TTId.
    CQVTimbering(const CQVTimbering&) = default;
    CQVTimbering& operator=(const CQVTimbering&) = default;
    ~CQVTimbering() override = default;

    CString GetTableName() const override;
    // One reset for both bases: the material defaults, the record base's defaults and
    // TTId 0.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);

    // By the material name only: a name used in one type exists in every type.
    Nerova::DBStatusCode IsExist(Tavrel::CADODatabase* db);
    Nerova::DBStatusCode AddIfNotExist(Tavrel::CADODatabase* db, int bCopy);
    Nerova::DBStatusCode UpdateIfNoOther(Tavrel::CADODatabase* db, int bCopy);

    // The ID of a material with that name, 0 when none, -1 when the query fails.
    static int HasTimbering(const char* name, Tavrel::CADODatabase* db = nullptr);
    // Reads the materials with these ids (in statements of at most a few hundred ids
    // each) into out, keyed by ID; an id without a row is simply absent. Zero when a
    // query or a row's load failed.
    static int ReadByIds(const std::vector<int>& ids, std::map<int, CQVMateralData>& out,
                         Tavrel::CADODatabase* db = nullptr);
    // Kept for the host's interface; there is nothing to update.
    static void UpdateTimberingTableData(Tavrel::CADODatabase* from, Tavrel::CADODatabase* to);

    // ID of the material's type.
    int TTId = 0;

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;

private:
    friend class envcat::NamedRecord<CQVTimbering>;
    const CString& GetKeyName() const { return GetStuffName(); }
    void SetKeyName(const CString& name) { SetStuffName(name); }
};
