// InitCalculate over a catalog of 20 000 constructions (6 categories, five layers
// each) on a SQLite file, and on PostgreSQL over loopback when ENVCAT_TEST_PG names a
// server (a private schema is made and dropped). The catalog is made once per process
// and engine. The floors give the same hits from one joined query through the raw API
// plus the same evaluations: the search should stay within 2× of its floor on SQLite
// and 3× on PostgreSQL.

#include "BenchCatalog.h"
#include "CQVDBGlobalSetting.h"
#include "ConstructionSearch.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kCategories = 6;
constexpr int kTypesPerCategory = 100;
constexpr int kPerType = 33; // 6 × 100 × 33 ≈ 20 000 constructions (19 800)

// The catalog, made once per process and opened as the settings' catalog database.
// Empty on success, else why not.
std::string OpenCatalog(Tavrel::Engine engine)
{
    using namespace envcat::bench;
    return envcat::bench::OpenCatalog(engine, "search",
                                      [](Tavrel::CADODatabase* db)
                                      {
                                          const CatalogShape shape = SearchCatalog(
                                              kCategories, kTypesPerCategory, kPerType);
                                          return FillCatalog(db, shape);
                                      });
}

// The floor: every construction of the catalog in category, type and ID order from one
// joined query (plus the materials), evaluated and filtered the same way.
void RunFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    CQVCrXs crXs;
    crXs.Init();
    int hits = 0, walls = 0;
    const CString join = " join " + s->GetBSTypeTableName() + " t on c.BSTId=t.ID join " +
                         s->GetBSDaLeiTableName() + " d on t.BSDLId=d.ID";
    for (auto _ : state)
    {
        hits = 0;
        walls = envcat::bench::FloorWalls(s->GetLoadParamDatabase(), join, "d.OrderId,t.ID,c.ID",
                                          {}, crXs,
                                          [&](const CQVWallData& w)
                                          {
                                              const double u = w.WallCharacter.CrXs;
                                              if (0.9 <= u && u <= 1.0)
                                                  ++hits;
                                          });
        benchmark::DoNotOptimize(hits);
    }
    state.counters["constructions"] = walls;
    state.counters["hits"] = hits;
}

void RunSearch(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    envcat::ConstructionSearch search;
    int hits = 0;
    search.m_boundsSource = [](double& lo, double& hi)
    {
        lo = 0.9;
        hi = 1.0;
    };
    search.m_addRow = [&](const envcat::ConstructionSearch::Row&) { ++hits; };
    for (auto _ : state)
    {
        hits = 0;
        search.InitCalculate(search.m_bsDataAdmin.GetBSNodes(1));
        benchmark::DoNotOptimize(hits);
    }
    state.counters["constructions"] = kCategories * kTypesPerCategory * kPerType;
    state.counters["hits"] = hits;
}

void BM_InitCalculate_Sqlite(benchmark::State& state)
{
    RunSearch(state, Tavrel::Engine::Sqlite);
}
BENCHMARK(BM_InitCalculate_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SearchFloor_Sqlite(benchmark::State& state)
{
    RunFloor(state, Tavrel::Engine::Sqlite);
}
BENCHMARK(BM_SearchFloor_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InitCalculate_Postgres(benchmark::State& state)
{
    if (state.range(0))
        RunFloor(state, Tavrel::Engine::PostgreSQL);
    else
        RunSearch(state, Tavrel::Engine::PostgreSQL);
}
// Arg 0: the search; arg 1: its floor (one joined query and the same evaluations).
BENCHMARK(BM_InitCalculate_Postgres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
