// What the catalog's history costs: a construction saved as the editor saves it (type,
// name and a five-layer composition in one transaction, a layer's thickness changing
// every time, checked first to be still as the editor read it) on a catalog with the
// history table, and saved without history (no history table, no check) (goal: within 1.5×);
// the saves with history but without the check show what the check costs; and the history of one
// construction listed among 100 000 history rows (goal: at most 10 ms). On a SQLite file and on
// PostgreSQL over loopback; PostgreSQL runs need ENVCAT_TEST_PG (the server URI).

#include "ADODatabase.h"
#include "BenchCatalog.h"
#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "ConstructionSave.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kHistoryRows = 100000;
constexpr int kConstructions = 1000; // the history rows are spread over these

// One construction of five layers under one type; with history false the catalog
// has no history table, as one made before it existed.
std::string OpenSaveCatalog(Tavrel::Engine engine, bool history)
{
    return envcat::bench::OpenCatalog(
        engine, history ? "history_save_on" : "history_save_off",
        [history](Tavrel::CADODatabase* db)
        {
            envcat::bench::CatalogShape walls = envcat::bench::MasonryWalls(1, 1, 1);
            if (!envcat::bench::FillCatalog(db, walls))
                return false;
            return history || db->RunSql(CString("drop table ") + Nerova::kHistoryTable) != 0;
        });
}

void Save(benchmark::State& state, Tavrel::Engine engine, bool history, bool check)
{
    const std::string error = OpenSaveCatalog(engine, history);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (Nerova::IsHistoryKept(db) != history)
    {
        state.SkipWithError("the catalog's history table is not as expected");
        return;
    }
    CQVBSDataAdmin admin;
    CQVBSDataAdmin::tagBSNode* categoryNode = admin.GetBSNodes(1)->Children.at(0);
    CQVBSCategory category;
    category.ID = categoryNode->Id;
    category.Name = categoryNode->Name;
    CQVBSType type;
    CQVBSCode code;
    CQVBoundingStructure composition;
    Tavrel::CADORecordset rs;
    if (!type.ReadData(categoryNode->Children.at(0)->Id, nullptr) ||
        !code.ExecSql("select * from " + code.GetTableName() + " where BSTId=?", &rs, nullptr,
                      {type.ID}) ||
        rs.RowCount() != 1 || !code.MakeObjectFromRS(rs))
    {
        state.SkipWithError("cannot read the construction");
        return;
    }
    composition.BSCId = code.ID;
    if (composition.IsExist(nullptr) != Nerova::DBStatusExist ||
        !composition.ReadData(composition.ID, nullptr))
    {
        state.SkipWithError("cannot read the composition");
        return;
    }
    const CString thin = composition.HouDuS;
    const CString thick = "30.00" + thin.substr(thin.find(','));
    long saves = 0;
    envcat::ConstructionVersion read = envcat::ConstructionVersionOf(code, composition, type);
    envcat::ConstructionRecords records{category,    type,         code,
                                        composition, std::nullopt, std::nullopt};
    for (auto _ : state)
    {
        // Every save changes a layer, so each is a real change with its history row.
        records.Composition.HouDuS = (saves++ % 2) ? thin : thick;
        const envcat::ConstructionSaveResult result = envcat::SaveConstruction(
            envcat::ConstructionSaveMode::Modify, records, {}, admin, check ? &read : nullptr);
        if (result.Status != envcat::SaveStatus::Saved &&
            result.Status != envcat::SaveStatus::SavedWithoutPicture)
        {
            state.SkipWithError("the save failed");
            return;
        }
        // The editor of the next save reads what this one wrote.
        read = envcat::ConstructionVersionOf(records.Code, records.Composition, records.Type);
    }
}

// 100 000 history rows over kConstructions constructions, written straight into the
// table in one transaction.
std::string OpenListCatalog(Tavrel::Engine engine)
{
    return envcat::bench::OpenCatalog(
        engine, "history_list",
        [](Tavrel::CADODatabase* db)
        {
            Tavrel::CADOTransaction tx(db);
            const CString sql = CString("insert into ") + Nerova::kHistoryTable +
                                " (OsUser,Action,TableKey,RecordId,Subject,SubjectId,ChangeId,"
                                "BeforeData,AfterData) values (?,?,?,?,?,?,?,?,?)";
            for (int i = 0; i < kHistoryRows; ++i)
            {
                const int construction = 1 + i % kConstructions;
                const std::string row = "{\"id\":" + std::to_string(construction) +
                                        ",\"bscid\":" + std::to_string(construction) +
                                        ",\"tids\":\"1,2,3,4,5\",\"houdus\":\"20.00,240.00,60.00,"
                                        "200.00,20.00\",\"xzxss\":\"1.00,1.00,1.20,1.00,1.00\","
                                        "\"havedemobmp\":0}";
                if (!db->RunSql(sql,
                                {"engineer", "modify", "BoundingStructure", construction,
                                 "construction", construction, "c" + std::to_string(i), row, row}))
                    return false;
            }
            return tx.IsActive() && tx.Commit() != 0;
        });
}

void ListOne(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenListCatalog(engine);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    std::vector<Nerova::HistoryEntry> entries;
    for (auto _ : state)
    {
        if (!Nerova::ReadHistory(db, {"construction", kConstructions / 2, ""}, entries))
        {
            state.SkipWithError("the history read failed");
            return;
        }
        benchmark::DoNotOptimize(entries.data());
    }
    if (entries.size() != kHistoryRows / kConstructions)
        state.SkipWithError("unexpected history");
}

void BM_SaveWithoutHistory_Sqlite(benchmark::State& state)
{
    Save(state, Tavrel::Engine::Sqlite, false, false);
}
void BM_SaveWithHistoryUnchecked_Sqlite(benchmark::State& state)
{
    Save(state, Tavrel::Engine::Sqlite, true, false);
}
void BM_SaveWithHistory_Sqlite(benchmark::State& state)
{
    Save(state, Tavrel::Engine::Sqlite, true, true);
}
void BM_SaveWithoutHistory_Postgres(benchmark::State& state)
{
    Save(state, Tavrel::Engine::PostgreSQL, false, false);
}
void BM_SaveWithHistoryUnchecked_Postgres(benchmark::State& state)
{
    Save(state, Tavrel::Engine::PostgreSQL, true, false);
}
void BM_SaveWithHistory_Postgres(benchmark::State& state)
{
    Save(state, Tavrel::Engine::PostgreSQL, true, true);
}
void BM_ListOneConstruction_Sqlite(benchmark::State& state)
{
    ListOne(state, Tavrel::Engine::Sqlite);
}
void BM_ListOneConstruction_Postgres(benchmark::State& state)
{
    ListOne(state, Tavrel::Engine::PostgreSQL);
}
BENCHMARK(BM_SaveWithoutHistory_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithHistoryUnchecked_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithHistory_Sqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithoutHistory_Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithHistoryUnchecked_Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWithHistory_Postgres)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListOneConstruction_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListOneConstruction_Postgres)->Unit(benchmark::kMillisecond);
} // namespace
