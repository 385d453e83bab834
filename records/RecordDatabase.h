#pragma once
// The database a record reads and writes when its caller names none.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"

namespace envcat
{
// db, or the catalog database of the settings when db is null.
inline Tavrel::CADODatabase* DatabaseOr(Tavrel::CADODatabase* db)
{
    return db ? db : CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}
} // namespace envcat
