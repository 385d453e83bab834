#pragma once
// The two PostgreSQL roles of a shared catalog: one whose members may only read it and
// one whose members may also edit it. Users are given a role by the server's
// administrator ("grant envcat_read to alice"). The role names are a prefix followed
// by "read" and "edit"; the default prefix gives names every catalog of the server
// shares, a prefix of its own gives a catalog roles of its own.

#include "ADODatabase.h"
#include "CString.h"

#include <string>
#include <vector>

namespace envcat
{
// The prefix of the default role names.
constexpr const char* kDefaultRolePrefix = "envcat_";
// The role whose members may read the catalog and its history.
constexpr const char* kReadRole = "envcat_read";
// The role whose members may also add, change and delete catalog rows; it may add
// history rows but never change or delete one.
constexpr const char* kEditRole = "envcat_edit";

// The read and edit role names of a prefix.
CString ReadRoleName(const CString& prefix);
CString EditRoleName(const CString& prefix);
// Empty when the prefix makes plain role names (a letter or "_" first, then letters,
// digits and "_"), else why not.
std::string CheckRolePrefix(const std::string& prefix);

// Creates the two roles of the prefix when they are missing (as roles without login)
// and grants them their rights on the catalog tables of the current schema.
// PostgreSQL only; the connected user needs the right to create roles. Nonzero on
// success.
int CreateCatalogRoles(Tavrel::CADODatabase* db, CString& error,
                       const CString& prefix = kDefaultRolePrefix);

// Gives every role that holds rights on the catalog's materials table (the catalog's
// read and edit roles, or roles an administrator granted by hand) the same rights on
// our own tables that exist: the vapour data and the sources as the materials, the
// history to read, and to add to for a role that may change the materials, with the
// id sequences of what it may add to. Run by envcat upgrade inside its transaction,
// so a table it adds is never out of reach of the users who read and edit the
// catalog. One of our tables that the connected user owns while the materials
// belong to another role is given to that role first (an upgrade run by the server's
// superuser). PostgreSQL only (does nothing elsewhere); roles gets the names given
// rights ("public" for everyone). Nonzero on success.
int GrantOurTablesLikeMaterials(Tavrel::CADODatabase* db, std::vector<std::string>& roles,
                                CString& error);
} // namespace envcat
