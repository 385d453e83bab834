// Export and import of the search benchmark's catalog (6 categories × 100 types × 33
// = 19 800 five-layer constructions) on a SQLite file, and on PostgreSQL over
// loopback when ENVCAT_TEST_PG names a server. Floors: the export against the raw
// read of the same rows (the six table queries through the raw API), the import
// into an empty catalog against raw prepared inserts of the same rows in one
// transaction. Goals: each within 2× of its floor, on both engines.

#include "AtomicFile.h"
#include "BenchCatalog.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogJson.h"
#include "CatalogStore.h"
#include "Interchange.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace
{
using envcat::interchange::ExportCatalogText;
using envcat::interchange::ExportOptions;
using envcat::interchange::ExportResult;

constexpr int kCategories = 6;
constexpr int kTypesPerCategory = 100;
constexpr int kPerType = 33;

// The search benchmark's catalog, made once per process and engine.
std::string OpenSource(Tavrel::Engine engine)
{
    using namespace envcat::bench;
    return envcat::bench::OpenCatalog(engine, "interchange",
                                      [](Tavrel::CADODatabase* db)
                                      {
                                          const CatalogShape shape = SearchCatalog(
                                              kCategories, kTypesPerCategory, kPerType);
                                          return FillCatalog(db, shape);
                                      });
}

// An empty catalog to import into, made once per process and engine.
std::string OpenTarget(Tavrel::Engine engine)
{
    return envcat::bench::OpenCatalog(engine, "interchange_target",
                                      [](Tavrel::CADODatabase*) { return true; });
}

Tavrel::CADODatabase* Db()
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}

// Every iteration imports into the same empty catalog: its history emptied too, or
// each import would add to the history the next one's rows are indexed into.
bool EmptyTarget()
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    for (const CString& t :
         {s->GetBSDaLeiTableName(), s->GetBSTypeTableName(), s->GetBSCodeTableName(),
          s->GetBoundingStructureTableName(), s->GetTimberingTypeTableName(),
          s->GetTimberingTableName(), CString(Nerova::kHistoryTable)})
    {
        if (!Db()->RunSql("delete from " + t, {}))
            return false;
    }
    return true;
}

// The catalog as the export's JSON, read once per engine.
const std::string& SourceJson(Tavrel::Engine engine, std::string& error)
{
    static std::string texts[3];
    std::string& text = texts[static_cast<int>(engine)];
    if (text.empty() && (error = OpenSource(engine)).empty())
    {
        ExportResult result;
        if (!ExportCatalogText(Db(), ExportOptions(), text, result))
            error = result.error;
    }
    return text;
}

void Export(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenSource(engine);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    size_t bytes = 0;
    for (auto _ : state)
    {
        std::string text;
        ExportResult result;
        if (!ExportCatalogText(Db(), ExportOptions(), text, result))
            return state.SkipWithError(result.error.c_str());
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["constructions"] = kCategories * kTypesPerCategory * kPerType;
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The floor of the export: the rows it reads, through the raw API, in one snapshot.
void ExportFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenSource(engine);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const std::string queries[] = {
        "select ID,Name from " + s->GetTimberingTypeTableName() + " order by ID",
        "select ID,Name,TTId,GMD,DrXs,BRr from " + s->GetTimberingTableName() + " order by ID",
        "select ID,Name,OrderId from " + s->GetBSDaLeiTableName() + " order by OrderId,ID",
        "select ID,Name,BSDLId from " + s->GetBSTypeTableName() + " order by BSDLId,ID",
        "select ID,Name,BSTId from " + s->GetBSCodeTableName() + " order by ID",
        "select ID,BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP from " + s->GetBoundingStructureTableName() +
            " order by ID"};
    size_t rows = 0;
    for (auto _ : state)
    {
        rows = 0;
        Tavrel::CADOReadSnapshot snapshot(Db());
        for (const std::string& q : queries)
        {
            Tavrel::ResultSet rs;
            if (!Db()->Query(q, {}, rs))
                return state.SkipWithError(std::string(Db()->GetLastError()).c_str());
            rows += rs.Rows();
            benchmark::DoNotOptimize(rs.cells.data());
        }
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void Import(benchmark::State& state, Tavrel::Engine engine)
{
    std::string error;
    const std::string& json = SourceJson(engine, error);
    if (!error.empty() || !(error = OpenTarget(engine)).empty())
        return state.SkipWithError(error.c_str());
    // In the scratch folder, so a run that stops early leaves nothing behind either.
    const std::string path = envcat::bench::ScratchDir() + "/import.json";
    std::string writeError;
    if (!Nerova::WriteFileAtomically(path, json, writeError))
        return state.SkipWithError(writeError.c_str());
    size_t added = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!EmptyTarget())
            return state.SkipWithError("cannot empty the target catalog");
        state.ResumeTiming();
        envcat::interchange::ImportResult result;
        if (!envcat::interchange::ImportCatalogFiles(Db(), {path},
                                                     envcat::interchange::ImportOptions(), result))
            return state.SkipWithError(result.error.c_str());
        added = result.report.added.size();
    }
    std::remove(path.c_str());
    state.counters["added"] = static_cast<double>(added);
}

// The floor of the import: the same rows through raw prepared inserts in one
// transaction (FillCatalog: each new row's ID read back, as the compositions need
// them).
void ImportFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenTarget(engine);
    if (!error.empty())
        return state.SkipWithError(error.c_str());
    const envcat::bench::CatalogShape shape =
        envcat::bench::SearchCatalog(kCategories, kTypesPerCategory, kPerType);
    for (auto _ : state)
    {
        state.PauseTiming();
        if (!EmptyTarget())
            return state.SkipWithError("cannot empty the target catalog");
        state.ResumeTiming();
        if (!envcat::bench::FillCatalog(Db(), shape))
            return state.SkipWithError(std::string(Db()->GetLastError()).c_str());
    }
    state.counters["constructions"] = kCategories * kTypesPerCategory * kPerType;
}

void BM_ExportJson(benchmark::State& state)
{
    const auto engine = state.range(0) ? Tavrel::Engine::PostgreSQL : Tavrel::Engine::Sqlite;
    state.range(1) ? ExportFloor(state, engine) : Export(state, engine);
}
// Arg 0: engine (0 SQLite, 1 PostgreSQL); arg 1: 0 the export, 1 its floor.
BENCHMARK(BM_ExportJson)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "floor"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ImportJson(benchmark::State& state)
{
    const auto engine = state.range(0) ? Tavrel::Engine::PostgreSQL : Tavrel::Engine::Sqlite;
    state.range(1) ? ImportFloor(state, engine) : Import(state, engine);
}
BENCHMARK(BM_ImportJson)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pg", "floor"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The JSON text alone, without a database (the SQLite catalog's document): arg 0
// writes the document, 1 reads the text back into one. Where the export's and the
// import's time goes beside their database work.
void BM_JsonText(benchmark::State& state)
{
    std::string error;
    const std::string& json = SourceJson(Tavrel::Engine::Sqlite, error);
    envcat::interchange::CatalogDocument doc;
    if (!error.empty() || !envcat::interchange::ReadCatalog(Db(), "", doc, error))
        return state.SkipWithError(error.c_str());
    for (auto _ : state)
    {
        if (state.range(0))
        {
            const envcat::interchange::CatalogDocument read =
                envcat::interchange::ReadCatalogJson(json, "catalog.json");
            benchmark::DoNotOptimize(read.categories.data());
        }
        else
        {
            const std::string text = envcat::interchange::WriteCatalogJson(doc);
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_JsonText)->Arg(0)->Arg(1)->ArgName("read")->Unit(benchmark::kMillisecond);
} // namespace
