// The construction browser's two hot paths, each beside its floor (the same reads and
// evaluations through the administrator, without any window):
//   - one keystroke in a coefficient edit on a type of 200 five-layer constructions: the
//     text event, the type evaluated anew and both grids rebuilt (ResetGridBSC(true));
//   - the opening's full refresh (ShowUIData) on a catalog of 20 000 constructions
//     (6 categories × 100 types × 33 or 34 constructions), the tree included.
// On a SQLite file and on PostgreSQL over loopback (ENVCAT_TEST_PG; each process works
// in a schema of its own that it drops at exit). The browser window is created from its
// template and initialised, not shown. Needs a display: run under xvfb-run -a.

#include "ADODatabase.h"
#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CQvUiBSListDlg.h"
#include "CatalogSchema.h"
#include "DialogResources.h"
#include "QVMessage.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kWallCount = 200;
constexpr int kLayers = 5;
constexpr int kCategories = 6;
constexpr int kTypesPerCategory = 100;
constexpr int kCatalogCodes = 20000;

enum class Shape
{
    Type,    // one type of kWallCount constructions
    Catalog, // kCatalogCodes constructions in kCategories × kTypesPerCategory types
};

std::string TempDir()
{
    static const std::string dir = []
    {
        const std::string d = std::filesystem::temp_directory_path().string() +
                              "/envcat-bench-dialogs-" + std::to_string(getpid());
        std::filesystem::create_directories(d);
        CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(d + "/envcat.ini");
        std::atexit(
            []
            {
                std::error_code ec;
                std::filesystem::remove_all(TempDir(), ec);
            });
        return d;
    }();
    return dir;
}

const char* PgServer()
{
    const char* uri = std::getenv("ENVCAT_TEST_PG");
    return (uri && *uri) ? uri : nullptr;
}

std::string PgSchema()
{
    return "bench_dialogs_" + std::to_string(getpid());
}

std::string PgUri(const std::string& suffix)
{
    const std::string server = PgServer();
    const std::string schema = PgSchema() + suffix;
    Tavrel::CADODatabase admin;
    if (!admin.Open(server) || !admin.RunSql("drop schema if exists " + schema + " cascade") ||
        !admin.RunSql("create schema " + schema))
        return "";
    static bool registered = false;
    if (!registered)
    {
        registered = true;
        std::atexit(
            []
            {
                Tavrel::CADODatabase a;
                if (PgServer() && a.Open(PgServer()))
                {
                    a.RunSql("drop schema if exists " + PgSchema() + "_type cascade");
                    a.RunSql("drop schema if exists " + PgSchema() + "_catalog cascade");
                }
            });
    }
    const char sep = server.find('?') == std::string::npos ? '?' : '&';
    return server + sep + "options=-csearch_path%3D" + schema;
}

int InsertId(Tavrel::CADODatabase* db, const CString& sql, const Tavrel::SqlParams& params)
{
    Tavrel::ResultSet rs;
    int id = 0;
    if (!db->Query(sql + " returning ID", params, rs) || rs.Rows() != 1 ||
        !Tavrel::ToInt(rs.cells[0], id))
        return 0;
    return id;
}

bool Fill(Tavrel::CADODatabase* db, Shape shape)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const CString insCategory =
        "insert into " + s->GetBSDaLeiTableName() + " (Name,OrderId) values (?,?)";
    const CString insType =
        "insert into " + s->GetBSTypeTableName() + " (Name,BSDLId) values (?,?)";
    const CString insCode = "insert into " + s->GetBSCodeTableName() + " (Name,BSTId) values (?,?)";
    const CString insComposition = "insert into " + s->GetBoundingStructureTableName() +
                                   " (BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP) values (?,?,?,?,0)";
    const CString insMaterialType =
        "insert into " + s->GetTimberingTypeTableName() + " (Name) values (?)";
    const CString insMaterial = "insert into " + s->GetTimberingTableName() +
                                " (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)";

    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return false;
    const int mt = InsertId(db, insMaterialType, {std::string("砌体")});
    CString ids;
    const double props[kLayers][3] = {{1700.0, 0.87, 1.05},
                                      {1800.0, 0.81, 1.05},
                                      {30.0, 0.042, 1.38},
                                      {2500.0, 1.74, 0.92},
                                      {1600.0, 0.76, 1.05}};
    for (int l = 0; l < kLayers; ++l)
    {
        const int id =
            InsertId(db, insMaterial,
                     {FormatString("材料%d", l), mt, props[l][0], props[l][1], props[l][2]});
        ids += (l ? "," : "") + std::to_string(id);
    }
    const int categories = shape == Shape::Type ? 1 : kCategories;
    const int types = shape == Shape::Type ? 1 : kTypesPerCategory;
    const int total = shape == Shape::Type ? kWallCount : kCatalogCodes;
    int made = 0;
    for (int c = 0; c < categories; ++c)
    {
        const int category = InsertId(db, insCategory, {FormatString("大类%d", c), c + 1});
        for (int t = 0; t < types; ++t)
        {
            const int type = InsertId(db, insType, {FormatString("类型%d-%d", c, t), category});
            // Spread the constructions evenly over the types.
            const int index = c * types + t;
            const int count = (total * (index + 1)) / (categories * types) - made;
            for (int k = 0; k < count; ++k, ++made)
            {
                const int code = InsertId(db, insCode, {FormatString("构造%05d", made), type});
                const CString thick = FormatString("20.00,%d.00,%d.00,200.00,20.00",
                                                   120 + made % 5 * 60, 30 + made % 7 * 10);
                if (!code ||
                    !db->RunSql(insComposition, {code, std::string(ids), std::string(thick),
                                                 std::string("1.00,1.00,1.20,1.00,1.00")}))
                    return false;
            }
        }
    }
    return made == total && tx.Commit() != 0;
}

std::string OpenCatalog(Tavrel::Engine engine, Shape shape)
{
    static std::map<std::pair<int, int>, std::string> made;
    const auto key = std::make_pair(static_cast<int>(engine), static_cast<int>(shape));
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    TempDir();
    auto it = made.find(key);
    if (it != made.end())
        return s->OpenDatabase(it->second) ? "" : std::string(s->GetLastError());
    const char* suffix = shape == Shape::Type ? "_type" : "_catalog";
    std::string uri;
    if (engine == Tavrel::Engine::PostgreSQL)
    {
        if (!PgServer())
            return "ENVCAT_TEST_PG is not set";
        uri = PgUri(suffix);
        if (uri.empty())
            return "cannot create a schema on the ENVCAT_TEST_PG server";
    }
    else
    {
        uri = "sqlite:" + TempDir() + "/catalog" + suffix + ".db";
    }
    if (!s->OpenDatabase(uri))
        return std::string(s->GetLastError());
    CString error;
    if (!envcat::CreateSchema(s->GetLoadParamDatabase(), error))
        return std::string(error);
    if (!Fill(s->GetLoadParamDatabase(), shape))
        return "filling the catalog failed: " +
               std::string(s->GetLoadParamDatabase()->GetLastError());
    made[key] = uri;
    return "";
}

// A construction of the first type that has one (the first type of the first category).
int FirstCodeOf(CQVBSDataAdmin& admin, CQVBSType& type)
{
    type.ID = admin.GetBSNodes(1)->Children.at(0)->Children.at(0)->Id;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(type, walls, false, CQVCrXs());
    return walls.IsEmpty() ? 0 : walls[0].BSCId;
}

// The browser, created from its template and initialised (as DoModal does before the
// modal loop), opened on `code`.
std::unique_ptr<CQvUiBSListDlg> OpenBrowser(int code)
{
    auto dlg = std::make_unique<CQvUiBSListDlg>();
    CQVContextResourceOverride resources(Nerova::GetDialogsResourceModule());
    if (!dlg->CreateFromTemplate())
        return nullptr;
    dlg->m_bsCode.ID = code;
    dlg->OnInitDialog();
    return dlg;
}

void Keystroke(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Type);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    CQVBSDataAdmin admin;
    CQVBSType type;
    const std::unique_ptr<CQvUiBSListDlg> dlg = OpenBrowser(FirstCodeOf(admin, type));
    if (!dlg)
        return state.SkipWithError("the browser's template did not load");
    // Two texts in turn, as typing changes the text; each is one text event.
    const wxString texts[] = {"19.5", "19"};
    int i = 0;
    for (auto _ : state)
        dlg->GetEdtHrxsWbm()->SetValue(texts[i++ % 2]);
    if (dlg->GetNameGrid()->GetRowCount() != kWallCount ||
        dlg->GetLayerGrid()->GetRowCount() != kLayers)
        state.SkipWithError("unexpected grids");
}

void KeystrokeFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Type);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    CQVBSDataAdmin admin;
    CQVBSType type;
    FirstCodeOf(admin, type);
    CQVCrXs crXs;
    CQVArray<CQVWallData> walls;
    int i = 0;
    for (auto _ : state)
    {
        crXs.SetWHrXs(i++ % 2 ? 19.0 : 19.5);
        admin.GetBSCodeCWallDataAryChecked(type, walls, true, crXs);
        benchmark::DoNotOptimize(walls.GetData());
    }
    if (walls.GetSize() != kWallCount)
        state.SkipWithError("unexpected wall data");
}

void Opening(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Catalog);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    CQVBSDataAdmin admin;
    CQVBSType type;
    const int code = FirstCodeOf(admin, type);
    const std::unique_ptr<CQvUiBSListDlg> dlg = OpenBrowser(code);
    if (!dlg)
        return state.SkipWithError("the browser's template did not load");
    for (auto _ : state)
    {
        dlg->m_bsCode.ID = code;
        dlg->ShowUIData();
    }
    if (dlg->GetTree()->GetCount() != 1 + kCategories + kCategories * kTypesPerCategory ||
        !dlg->GetNameGrid()->HasFocusedRow())
        state.SkipWithError("unexpected tree or grid");
}

// What the opening reads and evaluates: the catalog tree, the anchor records and the
// anchored type's walls.
void OpeningFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Catalog);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    CQVBSDataAdmin admin;
    CQVBSType type;
    const int code = FirstCodeOf(admin, type);
    CQVArray<CQVWallData> walls;
    const CQVCrXs crXs;
    size_t types = 0;
    for (auto _ : state)
    {
        CQVBSCode bsCode;
        CQVBSType bsType;
        CQVBSCategory category;
        bsCode.ReadData(code, nullptr);
        bsType.ReadData(bsCode.BSTId, nullptr);
        category.ReadData(bsType.BSDLId, nullptr);
        types = 0;
        for (const auto* c : admin.GetBSNodes(1)->Children)
            types += c->Children.size();
        admin.GetBSCodeCWallDataAryChecked(bsType, walls, true, crXs);
        benchmark::DoNotOptimize(walls.GetData());
    }
    if (types != static_cast<size_t>(kCategories * kTypesPerCategory) || walls.IsEmpty())
        state.SkipWithError("unexpected tree or wall data");
}

void BM_Keystroke_SQLite(benchmark::State& s)
{
    Keystroke(s, Tavrel::Engine::Sqlite);
}
void BM_KeystrokeFloor_SQLite(benchmark::State& s)
{
    KeystrokeFloor(s, Tavrel::Engine::Sqlite);
}
void BM_Opening_SQLite(benchmark::State& s)
{
    Opening(s, Tavrel::Engine::Sqlite);
}
void BM_OpeningFloor_SQLite(benchmark::State& s)
{
    OpeningFloor(s, Tavrel::Engine::Sqlite);
}
void BM_Keystroke_PostgreSQL(benchmark::State& s)
{
    Keystroke(s, Tavrel::Engine::PostgreSQL);
}
void BM_KeystrokeFloor_PostgreSQL(benchmark::State& s)
{
    KeystrokeFloor(s, Tavrel::Engine::PostgreSQL);
}
void BM_Opening_PostgreSQL(benchmark::State& s)
{
    Opening(s, Tavrel::Engine::PostgreSQL);
}
void BM_OpeningFloor_PostgreSQL(benchmark::State& s)
{
    OpeningFloor(s, Tavrel::Engine::PostgreSQL);
}
} // namespace

BENCHMARK(BM_Keystroke_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeFloor_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opening_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningFloor_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeFloor_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Opening_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningFloor_PostgreSQL)->Unit(benchmark::kMillisecond);

// wx needs an application object and a display before any window is made.
int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv))
    {
        std::fprintf(stderr, "bench_dialogs: no display (run it under xvfb-run -a)\n");
        return 1;
    }
    // A message box would wait for a hand that never comes.
    Nerova::SetMessageHandler(
        [](const CString& text, const CString&, Nerova::MessageIcon, Nerova::MessageButtons)
        {
            std::fprintf(stderr, "message: %s\n", text.c_str());
            return Nerova::IDOK;
        });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxEntryCleanup();
    return 0;
}
