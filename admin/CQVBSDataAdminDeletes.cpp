// The administrator's cascading deletes, each in one transaction, with the material
// reference check.

#include "CQVBSDataAdmin.h"

#include "CQVBoundary.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "DisplayText.h"
#include "QVMessage.h"

namespace
{
Tavrel::CADODatabase* CatalogDb()
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}

void ShowError(const CString& text)
{
    Nerova::ShowMessage(text, Nerova::MessageIcon::Stop);
}

CString DeleteFailedText(const CString& table)
{
    return FormatString("删除表 \"%s\" 时出错！", table.c_str());
}
} // namespace

bool CQVBSDataAdmin::DeleteBSCodeRows(int codeId, CString& message)
{
    Tavrel::CADODatabase* db = CatalogDb();
    const CString codeTable = CQVBSCode().GetTableName();
    if (!Nerova::RecordedDelete(db, codeTable, "Id", codeId))
    {
        message = DeleteFailedText(codeTable);
        return false;
    }
    const CString bsTable = CQVBoundingStructure().GetTableName();
    if (!Nerova::RecordedDelete(db, bsTable, "BSCId", codeId))
    {
        message = DeleteFailedText(bsTable);
        return false;
    }
    if (!CQVRecordSource::Remove(CQVRecordSource::kConstruction, codeId, db))
    {
        message = DeleteFailedText(CQVRecordSource::GetTableName());
        return false;
    }
    // The construction's absorptance and thermal bridges go with it.
    if (!CQVSolarAbsorptance::Remove(codeId, db))
    {
        message = DeleteFailedText(CQVSolarAbsorptance::GetTableName());
        return false;
    }
    if (!CQVThermalBridge::Remove(codeId, db))
    {
        message = DeleteFailedText(CQVThermalBridge::GetTableName());
        return false;
    }
    return true;
}

int CQVBSDataAdmin::DeleteBSCode(CQVBSCode& code, CString& message)
{
    Tavrel::CADOTransaction unit(CatalogDb());
    // Without a transaction the cascade could stop half-way: refuse instead.
    if (!unit.IsActive())
        message = DeleteFailedText(code.GetTableName());
    if (!unit.IsActive() || !DeleteBSCodeRows(code.ID, message))
    {
        ShowError(message);
        return 1;
    }
    if (!unit.Commit())
    {
        message = DeleteFailedText(code.GetTableName());
        ShowError(message);
        return 1;
    }
    return 0;
}

int CQVBSDataAdmin::DeleteBSType(CQVBSType& type)
{
    Tavrel::CADODatabase* db = CatalogDb();
    Tavrel::CADOTransaction unit(db);
    const CString typeTable = type.GetTableName();
    if (!unit.IsActive() || !Nerova::RecordedDelete(db, typeTable, "Id", type.ID))
    {
        ShowError(DeleteFailedText(typeTable));
        return 0;
    }
    CQVBSCode code;
    Tavrel::CADORecordset rs;
    if (!code.ExecSql("select Id from " + code.GetTableName() + " where BSTId=?", &rs, nullptr,
                      {type.ID}))
    {
        ShowError(DeleteFailedText(code.GetTableName()));
        return 0;
    }
    if (rs.RowCount() > 0)
    {
        do
        {
            rs.ReadField("Id", code.ID);
            CString message;
            if (!DeleteBSCodeRows(code.ID, message))
            {
                ShowError(message);
                return 0; // the unit rolls back: the type and all its rows stay
            }
        } while (rs.NextRow());
    }
    // Its own boundary goes with it.
    if (!CQVBoundary::Remove(CQVBoundary::kType, type.ID, db) || !unit.Commit())
    {
        ShowError(DeleteFailedText(typeTable));
        return 0;
    }
    return 1;
}

int CQVBSDataAdmin::DeleteTimbering(CQVTimbering& material, CString& message)
{
    Tavrel::CADODatabase* db = CatalogDb();
    // Check and delete in one transaction: no composition can start using the
    // material in between.
    Tavrel::CADOTransaction unit(db);
    const CString bsTable = CQVBoundingStructure().GetTableName();
    // Candidates are the lists that contain the id's digits at all (the id text is
    // digits only, so it has no LIKE wildcards); each list is then parsed as the
    // compositions are, so "22, 27,24" uses 27 and "127" does not.
    const CString id = FormatString("%d", material.ID);
    Tavrel::CADORecordset rs;
    if (!unit.IsActive() || !Tavrel::IsIdentifier(bsTable) ||
        !rs.OpenSql(db->Connection(),
                    "select BSCId,TIdS from " + bsTable + " where TIdS like ? order by ID", 0,
                    {"%" + id + "%"}))
    {
        ShowError(Nerova::kDatabaseErrorText);
        return 2;
    }
    bool used = false;
    int bscId = 0;
    if (rs.RowCount() > 0)
    {
        do
        {
            CString list;
            if (!rs.ReadField("BSCId", bscId) || !rs.ReadField("TIdS", list))
            {
                ShowError(Nerova::kDatabaseErrorText);
                return 2;
            }
            for (const int used_id : CQVBoundingStructure::ListIds(list))
                used = used || used_id == material.ID;
        } while (!used && rs.NextRow());
    }
    if (used)
    {
        CQVBSCode code;
        if (!code.ReadData(bscId, nullptr))
        {
            ShowError(Nerova::kDatabaseErrorText);
            return 3;
        }
        CQVBSType type;
        if (!type.ReadData(code.BSTId, nullptr))
            return 4;
        Nerova::ShowMessage(FormatString("围护结构 [%s] - [%s] 用到了该材质！", type.Name.c_str(),
                                         code.Name.c_str()),
                            Nerova::MessageIcon::Exclamation);
        return 5;
    }
    const CString table = material.GetTableName();
    // The material's vapour data and source go with it: a row left behind would
    // describe a material that no longer exists.
    if (Nerova::RecordedDelete(db, table, "Id", material.ID) &&
        CQVTimberingVapour::Remove(material.ID, db) &&
        CQVRecordSource::Remove(CQVRecordSource::kMaterial, material.ID, db) && unit.Commit())
        return 0;
    message = DeleteFailedText(table);
    ShowError(message);
    return 1;
}

int CQVBSDataAdmin::DeleteTimberingType(CQVTimberingType& type)
{
    const CString table = type.GetTableName();
    const CString materials = CQVTimbering().GetTableName();
    Tavrel::CADODatabase* db = CatalogDb();
    // The type must be empty in the database, not only in the tree the caller read:
    // another user may have added a material since. Test and delete in one
    // transaction, so the test still holds when the row goes. On PostgreSQL the
    // material table is locked against writers first: a material being added right now
    // is waited for (up to the lock timeout) instead of being missed by the test.
    Tavrel::CADOTransaction unit(db);
    Tavrel::CADORecordset rs;
    if (!unit.IsActive() || !Tavrel::IsIdentifier(materials) ||
        (db->GetEngine() == Tavrel::Engine::PostgreSQL &&
         !db->RunSql("lock table " + materials + " in share mode")) ||
        !rs.OpenSql(db->Connection(), "select ID from " + materials + " where TTId=? limit 1", 0,
                    {type.ID}))
    {
        ShowError(Nerova::kDatabaseErrorText);
        return 0;
    }
    if (rs.RowCount() > 0)
    {
        Nerova::ShowMessage("请先删除该类型下的材质！", Nerova::MessageIcon::Exclamation);
        return 0;
    }
    if (Nerova::RecordedDelete(db, table, "Id", type.ID) && unit.Commit())
        return 1;
    ShowError(DeleteFailedText(table));
    return 0;
}
