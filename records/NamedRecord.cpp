#include "NamedRecord.h"

#include "CQVDBGlobalSetting.h"
#include "RecordLookUp.h"

namespace envcat
{
int LookUpIdByName(const CString& table, const char* name, Tavrel::CADODatabase* db)
{
    if (!db)
        db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (!db)
        return -1;
    Tavrel::CADORecordset rs;
    if (!rs.OpenSql(db->Connection(), "select ID from " + table + " where Name=?", 0,
                    {std::string(CString(name))}))
        return -1;
    if (rs.RowCount() <= 0)
        return 0;
    int id = 0;
    return rs.ReadField("ID", id) ? id : -1;
}
} // namespace envcat
