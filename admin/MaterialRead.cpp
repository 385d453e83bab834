#include "MaterialRead.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"

namespace envcat
{
MaterialReadStatus ReadMaterial(int id, CQVTimbering& material)
{
    CQVTimbering read;
    if (read.ReadData(id, nullptr) == 1)
    {
        material = read;
        return MaterialReadStatus::Read;
    }
    // A failed load is either no such row or a failed query: asked once more by id.
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    Tavrel::ResultSet rows;
    const bool gone =
        db && db->Query("select ID from " + read.GetTableName() + " where ID=?", {id}, rows) &&
        rows.Rows() == 0;
    return gone ? MaterialReadStatus::Gone : MaterialReadStatus::DatabaseError;
}
} // namespace envcat
