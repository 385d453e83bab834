// Load and unload of libenvcat.so: the module set-up runs when the dynamic loader maps
// the library into a process and when it unmaps it (dlclose or process exit).

#include "ModuleSetup.h"

#include <cstdio>
#include <cstdlib>

namespace
{
__attribute__((constructor)) void EnvcatLoad()
{
    // A constructor cannot fail a dlopen; a library without its module record would
    // find no dialog template, so stop rather than run without resources.
    if (!Nerova::EnvcatModuleAttach())
    {
        std::fputs("libenvcat: cannot set up the module record\n", stderr);
        std::abort();
    }
}

__attribute__((destructor)) void EnvcatUnload()
{
    Nerova::EnvcatModuleDetach();
}
} // namespace
