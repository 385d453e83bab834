// A host that links only the host layer (pkg-config envcat-hostlayer) and loads
// libenvcat.so with dlopen, as envcat-host does. It has no wx application, so the entry
// function must show nothing and give 0 with one line on stderr, and the process must
// live on. Usage: dlopen_host LIBRARY — exits 0 when that is so.

#include "CQVDBGlobalSetting.h"
#include "EntrySymbols.h"

#include <dlfcn.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: dlopen_host LIBRARY\n");
        return 2;
    }
    // The host layer is linked: its settings are the ones the library will use.
    std::printf("default catalog %s\n", CQVDBGlobalSetting::DefaultDatabaseUri().c_str());
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib)
    {
        std::fprintf(stderr, "%s\n", dlerror());
        return 1;
    }
    auto show = reinterpret_cast<Nerova::EntrySymbols::ShowTimberingDlgFn>(
        dlsym(lib, Nerova::EntrySymbols::kShowTimberingDlg));
    if (!show)
    {
        std::fprintf(stderr, "%s: no %s\n", argv[1], Nerova::EntrySymbols::kShowTimberingDlg);
        return 1;
    }
    const int result = show();
    std::printf("ShowTimberingDlg() without a wx application: %d\n", result);
    dlclose(lib);
    return result == 0 ? 0 : 1;
}
