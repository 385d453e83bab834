#pragma once
// The two PostgreSQL roles of a shared catalog: one whose members may only read it and
// one whose members may also edit it. Users are given a role by the server's
// administrator ("grant envcat_read to alice").

#include "ADODatabase.h"
#include "CString.h"

namespace envcat
{
// The role whose members may read the catalog and its history.
constexpr const char* kReadRole = "envcat_read";
// The role whose members may also add, change and delete catalog rows; it may add
// history rows but never change or delete one.
constexpr const char* kEditRole = "envcat_edit";

// Creates the two roles when they are missing (as roles without login) and grants
// them their rights on the catalog tables of the current schema. PostgreSQL only;
// the connected user needs the right to create roles. Nonzero on success.
int CreateCatalogRoles(Tavrel::CADODatabase* db, CString& error);
} // namespace envcat
