// Export and import of the search benchmark's catalog (6 categories × 100 types × 33
// = 19 800 five-layer constructions) on a SQLite file, and on PostgreSQL over
// loopback when ENVCAT_TEST_PG names a server. Floors: the export against the raw
// read of the same rows (the six table queries through the raw API), the import
// into an empty catalog against raw inserts of the same rows in statements of 200
// rows with their history recorded as the import records it, in one transaction. Goals: each within
// 2× of its floor, on both engines. The export's floor is less than the export must do:
// the export also reads the vapour, source, boundary, absorptance and bridge tables,
// checks every stored layer list (a damaged one fails the export), builds the document
// and writes about 13 MB of JSON text (BM_JsonText: the writing alone).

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

// Inserts a table's rows (values: width cells a row) with statements of up to 200 rows,
// as the import batches them, each new row's ID read back in order, and records them in
// the catalog's history as the import does (one statement for the table).
bool InsertRows(const std::string& table, const std::string& columns, size_t width,
                const Tavrel::SqlParams& values, std::vector<int>* ids)
{
    std::vector<int> own;
    ids = ids ? ids : &own;
    const size_t before = ids->size();
    std::string marks = "(?";
    for (size_t i = 1; i < width; ++i)
        marks += ",?";
    marks += ")";
    const size_t rows = values.size() / width;
    for (size_t first = 0; first < rows; first += 200)
    {
        const size_t n = std::min<size_t>(200, rows - first);
        std::string sql = "insert into " + table + " (" + columns + ") values " + marks;
        for (size_t i = 1; i < n; ++i)
            sql += "," + marks;
        const Tavrel::SqlParams params(values.begin() + first * width,
                                       values.begin() + (first + n) * width);
        Tavrel::ResultSet rs;
        if (!Db()->Query(sql + " returning ID", params, rs) || rs.Rows() != n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (!Tavrel::ToInt(rs.cells[i * rs.Width()], ids->emplace_back()))
                return false;
    }
    return Nerova::RecordAddedRows(Db(), table,
                                   std::vector<int>(ids->begin() + before, ids->end()));
}

// The catalog's rows written set-based through the raw API in one transaction, with
// their history rows as the import writes them: what any import of them costs at
// least, without reading a file or planning.
bool FillSetBased(const envcat::bench::CatalogShape& shape)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::CADOTransaction tx(Db());
    std::vector<int> materialType, materials, categories, types, codes;
    if (!tx.IsActive() || !InsertRows(s->GetTimberingTypeTableName(), "Name", 1,
                                      {std::string(shape.layerType)}, &materialType))
        return false;
    Tavrel::SqlParams values;
    for (const envcat::bench::LayerMaterial& m : shape.layers)
        for (Tavrel::SqlValue v :
             Tavrel::SqlParams{std::string(m.name), materialType.at(0), m.gmd, m.drXs, m.bRr})
            values.push_back(std::move(v));
    if (!InsertRows(s->GetTimberingTableName(), "Name,TTId,GMD,DrXs,BRr", 5, values, &materials))
        return false;
    std::string ids;
    for (int id : materials)
        ids += (ids.empty() ? "" : ",") + std::to_string(id);
    values.clear();
    for (int c = 0; c < shape.categories; ++c)
    {
        values.emplace_back(std::string(shape.categoryName(c)));
        values.emplace_back(shape.categoryOrder(c));
    }
    if (!InsertRows(s->GetBSDaLeiTableName(), "Name,OrderId", 2, values, &categories))
        return false;
    values.clear();
    for (int c = 0; c < shape.categories; ++c)
        for (int t = 0; t < shape.typesPerCategory; ++t)
        {
            values.emplace_back(std::string(shape.typeName(c, t)));
            values.emplace_back(categories.at(static_cast<size_t>(c)));
        }
    if (!InsertRows(s->GetBSTypeTableName(), "Name,BSDLId", 2, values, &types))
        return false;
    values.clear();
    std::vector<envcat::bench::CatalogPlace> places;
    const int allTypes = shape.categories * shape.typesPerCategory;
    for (int c = 0, made = 0; c < shape.categories; ++c)
        for (int t = 0; t < shape.typesPerCategory; ++t)
        {
            const int at = c * shape.typesPerCategory + t;
            for (const int end = shape.constructions * (at + 1) / allTypes; made < end; ++made)
            {
                places.push_back({c, t, made - shape.constructions * at / allTypes, made});
                values.emplace_back(std::string(shape.codeName(places.back())));
                values.emplace_back(types.at(static_cast<size_t>(at)));
            }
        }
    if (!InsertRows(s->GetBSCodeTableName(), "Name,BSTId", 2, values, &codes))
        return false;
    values.clear();
    for (size_t k = 0; k < places.size(); ++k)
        for (Tavrel::SqlValue v :
             Tavrel::SqlParams{codes.at(k), ids, std::string(shape.thicknesses(places[k])),
                               std::string(shape.coefficients), 0})
            values.push_back(std::move(v));
    return InsertRows(s->GetBoundingStructureTableName(), "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP", 5,
                      values, nullptr) &&
           tx.Commit();
}

// The floor of the import: the same rows and history rows set-based through the raw
// API in one transaction (FillSetBased).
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
        if (!FillSetBased(shape))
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
