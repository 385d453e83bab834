#include "ModuleSetup.h"

#include "DialogResources.h"

bool Nerova::EnvcatModuleAttach()
{
    HINSTANCE module = GetDialogsResourceModule();
    if (!module)
        return false;
    // Without a wx application (a host that loads the library before starting wx)
    // registering waits for the first call.
    module->Register();
    return true;
}

void Nerova::EnvcatModuleDetach()
{
    ReleaseDialogsResourceModule();
}

HINSTANCE Nerova::GetEnvcatModule()
{
    HINSTANCE module = GetDialogsResourceModule();
    module->Register();
    return module;
}
