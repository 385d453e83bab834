// A Windows host that links only the host layer (envcat_hostlayer.dll) and loads
// envcat.dll with LoadLibrary, as envcat-host.exe does, then calls an entry function.
// It has no wx application, so the function must show nothing and give 0, the outcome
// must say why, and the process must live on. Usage: entry_host DLL — exits 0 when so.

#include "CQVDBGlobalSetting.h"
#include "EntrySymbols.h"

#include <cstdio>
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: entry_host DLL\n");
        return 2;
    }
    // The host layer is linked: its settings are the ones the library will use.
    std::printf("default catalog %s\n", CQVDBGlobalSetting::DefaultDatabaseUri().c_str());
    HMODULE lib = ::LoadLibraryA(argv[1]);
    if (!lib)
    {
        std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1], ::GetLastError());
        return 1;
    }
    namespace S = Nerova::EntrySymbols;
    auto show = reinterpret_cast<S::ShowTimberingDlgFn>(
        reinterpret_cast<void*>(::GetProcAddress(lib, S::kShowTimberingDlg)));
    auto outcome = reinterpret_cast<S::GetLastEntryOutcomeFn>(
        reinterpret_cast<void*>(::GetProcAddress(lib, S::kGetLastEntryOutcome)));
    if (!show || !outcome)
    {
        std::fprintf(stderr, "%s: no %s or %s\n", argv[1], S::kShowTimberingDlg,
                     S::kGetLastEntryOutcome);
        return 1;
    }
    const int result = show();
    CString message;
    const Nerova::EntryOutcome how = outcome(message);
    std::printf("ShowTimberingDlg() without a wx application: %d, outcome %d: %s\n", result,
                static_cast<int>(how), message.c_str());
    ::FreeLibrary(lib);
    return result == 0 && how == Nerova::EntryOutcome::Failed ? 0 : 1;
}
