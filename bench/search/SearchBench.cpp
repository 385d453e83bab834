// InitCalculate over a catalog of 20 000 constructions (6 categories, five layers
// each) on a SQLite file, and on PostgreSQL over loopback when ENVCAT_TEST_PG names a
// server (a private schema is made and dropped).

#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "ConstructionSearch.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kCategories = 6;
constexpr int kTypesPerCategory = 100;
constexpr int kPerType = 33; // 6 × 100 × 33 ≈ 20 000 constructions (19 800)

bool Fill(Tavrel::CADODatabase* db)
{
    CString error;
    if (!envcat::CreateSchema(db, error))
        return false;
    Tavrel::CADOTransaction tx(db);
    auto insert = [&](const std::string& sql, const Tavrel::SqlParams& p)
    {
        Tavrel::ResultSet rs;
        int id = 0;
        db->Query(sql + " returning ID", p, rs);
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], id);
        return id;
    };
    const int tt = insert("insert into TimberingType (Name) values (?)", {std::string("材料")});
    std::string ids;
    for (int m = 0; m < 5; ++m)
    {
        const int id =
            insert("insert into Timbering (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)",
                   {"材料" + std::to_string(m), tt, 800.0 + 300 * m, 0.04 + 0.4 * m, 1.0});
        ids += (m ? "," : "") + std::to_string(id);
    }
    int n = 0;
    for (int c = 0; c < kCategories; ++c)
    {
        const int cat = insert("insert into BSDaLei (Name,OrderId) values (?,?)",
                               {"大类" + std::to_string(c), c});
        for (int t = 0; t < kTypesPerCategory; ++t)
        {
            const int type = insert("insert into BSType (Name,BSDLId) values (?,?)",
                                    {"类型" + std::to_string(t), cat});
            for (int k = 0; k < kPerType; ++k, ++n)
            {
                const int code = insert("insert into BSCode (Name,BSTId) values (?,?)",
                                        {"构造" + std::to_string(n), type});
                insert("insert into BoundingStructure (BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP) "
                       "values (?,?,?,?,?)",
                       {code, ids, "20.00," + std::to_string(20 + k) + ".00,200.00,20.00,10.00",
                        std::string("1.00,1.20,1.00,1.00,1.00"), 0});
            }
        }
    }
    return tx.Commit() != 0;
}

void RunSearch(benchmark::State& state, const std::string& uri)
{
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    if (!s->OpenDatabase(uri.c_str()) || !Fill(s->GetLoadParamDatabase()))
    {
        state.SkipWithError("cannot build the catalog");
        return;
    }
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
    s->CloseDatabase();
}

void BM_InitCalculate_Sqlite(benchmark::State& state)
{
    const std::string dir = std::filesystem::temp_directory_path().string() + "/envcat-search-" +
                            std::to_string(getpid());
    std::filesystem::create_directories(dir);
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(dir + "/envcat.ini");
    RunSearch(state, "sqlite:" + dir + "/catalog.db");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_InitCalculate_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InitCalculate_Postgres(benchmark::State& state)
{
    const char* server = std::getenv("ENVCAT_TEST_PG");
    if (!server || !*server)
    {
        state.SkipWithError("ENVCAT_TEST_PG is not set");
        return;
    }
    const std::string schema = "bench_search_" + std::to_string(getpid());
    Tavrel::CADODatabase admin;
    if (!admin.Open(server) || !admin.RunSql("create schema " + schema))
    {
        state.SkipWithError("cannot make a schema");
        return;
    }
    const std::string uri = std::string(server) +
                            (std::string(server).find('?') == std::string::npos ? "?" : "&") +
                            "options=-csearch_path%3D" + schema;
    RunSearch(state, uri);
    admin.RunSql("drop schema " + schema + " cascade");
}
BENCHMARK(BM_InitCalculate_Postgres)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
