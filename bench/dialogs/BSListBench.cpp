// The construction browser's two hot paths, each beside its floor (the same reads and
// evaluations through the administrator, without any window):
//   - one keystroke in a coefficient edit on a type of 200 five-layer constructions: the
//     text event, the type evaluated anew and both grids rebuilt (ResetGridBSC(true));
//   - the opening's full refresh (ShowUIData) on a catalog of 20 000 constructions
//     (6 categories × 100 types × 33 or 34 constructions), the tree included.
// On a SQLite file and on PostgreSQL over loopback (ENVCAT_TEST_PG; each process works
// in a schema of its own that it drops at exit). The browser window is created from its
// template and initialised, not shown. Needs a display: run under xvfb-run -a.

#include "BenchCatalog.h"
#include "CQVBSDataAdmin.h"
#include "CQvUiBSListDlg.h"
#include "DialogResources.h"
#include "QVMessage.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <memory>
#include <string>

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

// The catalog of that shape (masonry walls), made once per process and opened as the
// settings' catalog database. Empty on success, else why not.
std::string OpenCatalog(Tavrel::Engine engine, Shape shape)
{
    using namespace envcat::bench;
    const bool one = shape == Shape::Type;
    return envcat::bench::OpenCatalog(
        engine, one ? "dialogs_type" : "dialogs_catalog",
        [one](Tavrel::CADODatabase* db)
        {
            return FillCatalog(db,
                               one ? MasonryWalls(1, 1, kWallCount)
                                   : MasonryWalls(kCategories, kTypesPerCategory, kCatalogCodes));
        });
}

// Opens the catalog of that shape and gives the first construction of its first type,
// `type` naming that type; 0, with the state skipped, when there is none.
int OpenAnchor(benchmark::State& state, Tavrel::Engine engine, Shape shape, CQVBSDataAdmin& admin,
               CQVBSType& type)
{
    const std::string error = OpenCatalog(engine, shape);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return 0;
    }
    type.ID = admin.GetBSNodes(1)->Children.at(0)->Children.at(0)->Id;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(type, walls, false, CQVCrXs());
    if (walls.IsEmpty())
        state.SkipWithError("the first type has no construction");
    return walls.IsEmpty() ? 0 : walls[0].BSCId;
}

// The browser on the catalog of that shape, created from its template and initialised
// (as DoModal does before the modal loop), opened on the first construction of the
// first type (`code`); null, with the state skipped, when it cannot be.
std::unique_ptr<CQvUiBSListDlg> OpenBrowser(benchmark::State& state, Tavrel::Engine engine,
                                            Shape shape, int* code = nullptr)
{
    CQVBSDataAdmin admin;
    CQVBSType type;
    const int anchor = OpenAnchor(state, engine, shape, admin, type);
    if (!anchor)
        return nullptr;
    auto dlg = std::make_unique<CQvUiBSListDlg>();
    CQVContextResourceOverride resources(Nerova::GetDialogsResourceModule());
    if (!dlg->CreateFromTemplate())
    {
        state.SkipWithError("the browser's template did not load");
        return nullptr;
    }
    dlg->m_bsCode.ID = anchor;
    dlg->OnInitDialog();
    if (code)
        *code = anchor;
    return dlg;
}

void Keystroke(benchmark::State& state, Tavrel::Engine engine)
{
    const std::unique_ptr<CQvUiBSListDlg> dlg = OpenBrowser(state, engine, Shape::Type);
    if (!dlg)
        return;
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
    CQVBSDataAdmin admin;
    CQVBSType type;
    if (!OpenAnchor(state, engine, Shape::Type, admin, type))
        return;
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
    int code = 0;
    const std::unique_ptr<CQvUiBSListDlg> dlg = OpenBrowser(state, engine, Shape::Catalog, &code);
    if (!dlg)
        return;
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
    CQVBSDataAdmin admin;
    CQVBSType type;
    const int code = OpenAnchor(state, engine, Shape::Catalog, admin, type);
    if (!code)
        return;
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
