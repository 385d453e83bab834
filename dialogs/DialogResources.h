#pragma once
// The resource module of the catalog dialogs: their XRC templates, embedded in the
// library. Entry functions and tests make it current with CQVContextResourceOverride.

#include "CQVContextResourceOverride.h"

namespace Nerova
{
HINSTANCE GetDialogsResourceModule();
} // namespace Nerova
