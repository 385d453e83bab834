#include "ModuleSetup.h"

#include "DialogResources.h"
#include "QVMessage.h"
#include "QvUiServices.h"

#include <cstdio>

namespace
{
bool g_attached = false;

// Registers the module with the wx application; false while there is none. The
// message boxes are installed once, when the registration happens: a host that sets a
// handler of its own later keeps it.
bool RegisterWithHost(HINSTANCE module)
{
    if (!Nerova::CanShowWindows())
        return false;
    if (module->IsRegistered())
        return true;
    if (!module->Register())
        return false;
    if (Nerova::IsDefaultMessageHandler())
        Nerova::InstallWxMessageHandler();
    return true;
}
} // namespace

bool Nerova::EnvcatModuleAttach()
{
    HINSTANCE module = GetDialogsResourceModule();
    g_attached = module != nullptr;
    if (!g_attached)
        return false;
    // Without a wx application (a host that loads the library before starting wx)
    // registering waits for the first call.
    RegisterWithHost(module);
    return true;
}

void Nerova::EnvcatModuleDetach()
{
    g_attached = false;
    ReleaseDialogsResourceModule();
}

HINSTANCE Nerova::GetEnvcatModule(const char* function, CString* reason)
{
    const char* why = nullptr;
    HINSTANCE module = nullptr;
    if (!g_attached)
        why = "the library's module is not set up; nothing shown";
    else
    {
        module = GetDialogsResourceModule();
        if (!RegisterWithHost(module))
            why = "no wx application can show a window in this thread; nothing shown";
    }
    if (!why)
        return module;
    std::fprintf(stderr, "libenvcat: %s: %s\n", function, why);
    if (reason)
        *reason = why;
    return nullptr;
}
