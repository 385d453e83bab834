// Load and unload of libenvcat.so: the module set-up runs when the dynamic loader maps
// the library into a process and when it unmaps it (dlclose or process exit).

#include "ModuleSetup.h"

#include <cstdio>

namespace
{
__attribute__((constructor)) void EnvcatLoad()
{
    // A constructor cannot fail a dlopen, and the process is the host's: without its
    // module record the library stays loaded and every entry function returns 0.
    if (!Nerova::EnvcatModuleAttach())
        std::fputs("libenvcat: cannot set up the module record; the dialogs are disabled\n",
                   stderr);
}

__attribute__((destructor)) void EnvcatUnload()
{
    Nerova::EnvcatModuleDetach();
}
} // namespace
