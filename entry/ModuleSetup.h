#pragma once
// The library's registration with the host's wx application. When the shared object
// is loaded, EnvcatModuleAttach records the module (the dialogs' resource module) and
// registers it with the host's application; when no wx application exists yet, the
// registration is deferred to the first entry-function call. EnvcatModuleDetach, on
// unload, unregisters it and frees its resources.
//
// Registering also points the host message service at wx message boxes when the host
// has installed no handler of its own: a library in someone else's process must not
// answer its own questions (a delete confirmed on stderr).

#include "CQVContextResourceOverride.h"
#include "CString.h"

namespace Nerova
{
// False when the module record could not be made; the entry functions then show
// nothing.
bool EnvcatModuleAttach();
void EnvcatModuleDetach();
// The library's module handle for CQVContextResourceOverride, registered first if that
// was deferred. Null, with one line on stderr naming `function`, when no window can be
// shown (no wx GUI application, not its main thread) or the module was not set up: the
// entry function then returns at once, showing nothing; `reason`, when given, then holds
// that line without its prefix.
HINSTANCE GetEnvcatModule(const char* function, CString* reason = nullptr);
} // namespace Nerova
