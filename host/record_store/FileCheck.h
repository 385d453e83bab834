#pragma once
// Tests on files that the dialogs and the administrator share.

#include "CString.h"

namespace Nerova
{
// True when path names an existing regular file; an empty path names none, and a
// folder or a path that cannot be examined counts as no file.
bool FileExists(const CString& path);
} // namespace Nerova
