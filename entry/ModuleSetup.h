#pragma once
// The library's registration with the host's wx application. When the shared object
// is loaded, EnvcatModuleAttach records the module (the dialogs' resource module) and
// registers it with the host's application; when no wx application exists yet, the
// registration is deferred to the first entry-function call. EnvcatModuleDetach, on
// unload, unregisters it and frees its resources.

#include "CQVContextResourceOverride.h"

namespace Nerova
{
// False when the module record could not be made (the load fails).
bool EnvcatModuleAttach();
void EnvcatModuleDetach();
// The library's module handle for CQVContextResourceOverride; registers the module
// first if that was deferred.
HINSTANCE GetEnvcatModule();
} // namespace Nerova
