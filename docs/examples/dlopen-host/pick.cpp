// An example host of the dlopen kind: it links only envcat's host layer
// (pkg-config envcat-hostlayer) and loads libenvcat at run time, as a load program that
// can run without the catalog would. It opens the construction picker on the catalog of
// the settings (or on the catalog URI given), prints the construction the user picked
// with its coefficients, and tells a cancel from a failure by the outcome query.
//
//   make
//   ./pick [sqlite:/path/to/catalog.db | postgresql://...]

#include "CQVDBGlobalSetting.h"
#include "CQVWallData.h"
#include "EntrySymbols.h"

#include <wx/app.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace S = Nerova::EntrySymbols;

class PickApp : public wxApp
{
public:
    // The catalog URI is the program's own argument, not one of wx's options.
    bool OnInit() override { return true; }

    // Runs the one pick instead of a main loop of its own; the picker runs modally.
    int OnRun() override
    {
        CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
        if (argc > 1 && !settings->OpenDatabase(std::string(argv[1].utf8_str()), false))
        {
            std::fprintf(stderr, "pick: %s\n", settings->GetLastError().c_str());
            return 1;
        }
        // The library by its SONAME, from the system's library folders.
        void* lib = dlopen(S::kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
        {
            std::fprintf(stderr, "pick: %s\n", dlerror());
            return 1;
        }
        auto pick = reinterpret_cast<S::ShowBSDlgByBSCIdFn>(dlsym(lib, S::kShowBSDlgByBSCId));
        auto outcome =
            reinterpret_cast<S::GetLastEntryOutcomeFn>(dlsym(lib, S::kGetLastEntryOutcome));
        if (!pick || !outcome)
        {
            std::fprintf(stderr, "pick: %s lacks an entry function\n", S::kLibraryName);
            dlclose(lib);
            return 1;
        }

        // The host's surface coefficients, W/(m²·K): summer outside, winter outside, inside.
        CQVWallData wall;
        wall.SetWHrXsData(19.0, false);
        wall.SetDjWHrXsData(23.0, false);
        wall.SetNHrXsData(8.7, false);
        pick(0, wall);
        CString message;
        int code = 0;
        switch (outcome(message))
        {
        case Nerova::EntryOutcome::Done:
            if (wall.BSCId < 0)
                std::printf("no construction was current\n");
            else
                std::printf("%s (id %d): K summer %.3f, winter %.3f W/(m²·K)\n", wall.Name.c_str(),
                            wall.BSCId, wall.WallCharacter.CrXs, wall.DjCrXs);
            break;
        case Nerova::EntryOutcome::Cancelled:
            std::printf("cancelled\n");
            break;
        default:
            std::fprintf(stderr, "pick: failed: %s\n", message.c_str());
            code = 1;
        }
        dlclose(lib);
        return code;
    }
};

wxIMPLEMENT_APP(PickApp);
