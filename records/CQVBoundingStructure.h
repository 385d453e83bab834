#pragma once
// The composition record: one row of the composition table ("ID", "BSCId", "TIdS",
// "HouDuS", "XzXsS", "HaveDemoBMP"), keyed by the ID of its named bounding structure.
// A load also makes the arrays.

#include "ADORecordset.h"
#include "CQVBoundingStructureData.h"
#include "CString.h"
#include "DBStatusCode.h"
#include "EnvcatApi.h"
#include "tagDBSTRUCT.h"

class ENVCAT_API CQVBoundingStructure : public CQVBoundingStructureData, public tagDBSTRUCT
{
public:
    CQVBoundingStructure();
    // Copying copies every field: texts, flag, ids, the arrays and the record base's
    // members.
    CQVBoundingStructure(const CQVBoundingStructure&) = default;
    CQVBoundingStructure& operator=(const CQVBoundingStructure&) = default;
    ~CQVBoundingStructure() override = default;

    CString GetTableName() const override;
    // One reset for both bases: the composition defaults and ID 0.
    void Init() override;

    int MakeObjectFromRS(Tavrel::CADORecordset& rs);
    // Loads the row's columns without making the arrays (for callers that read the
    // materials of many rows at once and then call MakeArray with them).
    int LoadColumns(Tavrel::CADORecordset& rs);

    // Whether a row for BSCId exists. With exactly one such row its "ID" becomes
    // this record's ID; with several, ID is left as it was. Loads nothing else.
    Nerova::DBStatusCode IsExist(Tavrel::CADODatabase* db);
    // Updates the row of BSCId (see IsExist for which) or inserts one.
    Nerova::DBStatusCode AddOrUpdate(Tavrel::CADODatabase* db);

    // Looks a composition up by a column "TId" that the composition table does not
    // have: kept for the host's interface, the query fails and it gives -1.
    static int HasBoundingStructure(long bscId, long tId, Tavrel::CADODatabase* db = nullptr);
    // Kept for the host's interface; there is nothing to update.
    static void UpdateBoundingStructureTableData(Tavrel::CADODatabase* from,
                                                 Tavrel::CADODatabase* to);

protected:
    int GetDataFromRecordSet(Tavrel::CADORecordset& rs) override;
    int SetDataToRecordSet(Tavrel::CADORecordset& rs) override;
};
