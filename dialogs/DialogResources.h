#pragma once
// The resource module of the catalog dialogs: their XRC templates, embedded in the
// library. It is the library's module handle: the entry functions, the dialogs and
// the tests make it current with CQVContextResourceOverride.

#include "CQVContextResourceOverride.h"

namespace Nerova
{
// The module record, made on first use.
HINSTANCE GetDialogsResourceModule();
// Unregisters and destroys the module record (the library is being unloaded); the
// next GetDialogsResourceModule makes a new one.
void ReleaseDialogsResourceModule();
} // namespace Nerova
