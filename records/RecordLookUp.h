#pragma once
// The look-up behind the records' static "ID by name" functions. Inside the library
// only: a host calls the records' own statics.

#include "ADODatabase.h"
#include "CString.h"

namespace envcat
{
// The "ID" of a row of the table whose "Name" equals name; 0 when there is none, -1
// when the query fails. A null db means the catalog database of the settings; a null
// name is the empty name.
int LookUpIdByName(const CString& table, const char* name, Tavrel::CADODatabase* db);
} // namespace envcat
