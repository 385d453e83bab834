// Opens a catalog database through the host layer, reads one construction with the
// exported record classes and evaluates it with the exported catalog administrator,
// with no display. Usage: consumer URI ID SUMMER WINTER INNER — exits 0 when the
// construction's evaluated coefficients equal the expected ones.

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVCrXs.h"
#include "CQVDBGlobalSetting.h"
#include "EnvcatVersion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: consumer URI ID SUMMER WINTER INNER\n");
        return 2;
    }
    std::printf("envcat %s\n", ENVCAT_VERSION);
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    if (!settings->OpenDatabase(argv[1]))
    {
        std::fprintf(stderr, "cannot open %s: %s\n", argv[1], settings->GetLastError().c_str());
        return 1;
    }
    const long id = std::atol(argv[2]);
    CQVBSCode code;
    CQVBSType type;
    if (!code.ReadData(id, nullptr) || !type.ReadData(code.BSTId, nullptr))
    {
        std::fprintf(stderr, "no construction %ld\n", id);
        return 1;
    }
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    if (!admin.GetBSCodeCWallDataAryChecked(type, walls, true, CQVCrXs()))
    {
        std::fprintf(stderr, "cannot read the constructions of type %d\n", type.ID);
        return 1;
    }
    for (int i = 0; i < walls.GetSize(); ++i)
    {
        const CQVWallData& w = walls[i];
        if (w.BSCId != id)
            continue;
        const double got[] = {w.WallCharacter.CrXs, w.DjCrXs, w.NCrXs};
        std::printf("%s: summer %.6f winter %.6f inner %.6f W/(m2K)\n", w.Name.c_str(), got[0],
                    got[1], got[2]);
        for (int k = 0; k < 3; ++k)
        {
            const double want = std::atof(argv[3 + k]);
            if (!(std::fabs(got[k] - want) <= 1e-9 * std::fmax(1.0, std::fabs(want))))
            {
                std::fprintf(stderr, "coefficient %d: %.12g, expected %.12g\n", k, got[k], want);
                return 1;
            }
        }
        return 0;
    }
    std::fprintf(stderr, "construction %ld not among the walls of its type\n", id);
    return 1;
}
