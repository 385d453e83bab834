// InitCalculate over a catalog of 20 000 constructions (6 categories, five layers
// each) on a SQLite file, and on PostgreSQL over loopback when ENVCAT_TEST_PG names a
// server (a private schema is made and dropped). The floors give the same hits from one
// joined query through the raw API plus the same evaluations: the search should stay
// within 2× of its floor on SQLite and 3× on PostgreSQL.

#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "ConstructionEvaluation.h"
#include "ConstructionSearch.h"
#include "ThermalSettings.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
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

// The floor the catalog reads are measured against: the same walls from one joined
// query (constructions with their compositions) plus one query for the materials,
// through the raw API, and the same evaluations. Gives the number of walls, -1 on a
// failed read.
int FloorWalls(Tavrel::CADODatabase* db, const CString& joinAndWhere, const CString& order,
               const Tavrel::SqlParams& params, const CQVCrXs& crXs,
               const std::function<void(const CQVWallData&)>& take)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::ResultSet mats;
    if (!db->Query("select ID,Name,GMD,DrXs,BRr from " + s->GetTimberingTableName(), {}, mats))
        return -1;
    std::map<int, CQVMateralData> materials;
    for (size_t r = 0; r < mats.Rows(); ++r)
    {
        const Tavrel::SqlValue* row = &mats.cells[r * mats.Width()];
        int id = 0;
        double gmd = 0, drXs = 0, bRr = 0;
        std::string name;
        Tavrel::ToInt(row[0], id);
        Tavrel::ToText(row[1], name);
        Tavrel::ToDouble(row[2], gmd);
        Tavrel::ToDouble(row[3], drXs);
        Tavrel::ToDouble(row[4], bRr);
        CQVMateralData& m = materials[id];
        m.Init();
        m.SetStuffID(id);
        m.SetStuffName(name);
        m.SetGMD(gmd);
        m.SetDrXs(drXs);
        m.SetBRr(bRr);
    }
    Tavrel::ResultSet rows;
    if (!db->Query("select c.ID,c.Name,b.TIdS,b.HouDuS,b.XzXsS from " + s->GetBSCodeTableName() +
                       " c left join " + s->GetBoundingStructureTableName() + " b on b.BSCId=c.ID" +
                       joinAndWhere + " order by " + order,
                   params, rows))
        return -1;
    const Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    const envcat::SurfaceCoefficients coefficients = envcat::SurfaceCoefficients::FromCrXs(crXs);
    for (size_t r = 0; r < rows.Rows(); ++r)
    {
        const Tavrel::SqlValue* row = &rows.cells[r * rows.Width()];
        CQVWallData wall;
        std::string name;
        Tavrel::ToInt(row[0], wall.BSCId);
        Tavrel::ToText(row[1], name);
        wall.Name = name;
        CQVBoundingStructureData structure;
        std::string t;
        Tavrel::ToText(row[2], t);
        structure.TIdS = t;
        Tavrel::ToText(row[3], t);
        structure.HouDuS = t;
        Tavrel::ToText(row[4], t);
        structure.XzXsS = t;
        structure.MakeArray(materials);
        envcat::FillAndCalculate(
            wall, envcat::BuildTimberingArray(structure, envcat::LayerIdentity::IdAndNameFirst),
            coefficients, method);
        take(wall);
    }
    return static_cast<int>(rows.Rows());
}

// The floor: every construction of the catalog in category, type and ID order from one
// joined query (plus the materials), evaluated and filtered the same way.
void RunFloor(benchmark::State& state, const std::string& uri)
{
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    if (!s->OpenDatabase(uri.c_str()) || !Fill(s->GetLoadParamDatabase()))
    {
        state.SkipWithError("cannot build the catalog");
        return;
    }
    CQVCrXs crXs;
    crXs.Init();
    int hits = 0, walls = 0;
    const CString join = " join " + s->GetBSTypeTableName() + " t on c.BSTId=t.ID join " +
                         s->GetBSDaLeiTableName() + " d on t.BSDLId=d.ID";
    for (auto _ : state)
    {
        hits = 0;
        walls = FloorWalls(s->GetLoadParamDatabase(), join, "d.OrderId,t.ID,c.ID", {}, crXs,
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
    s->CloseDatabase();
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

void BM_SearchFloor_Sqlite(benchmark::State& state)
{
    const std::string dir = std::filesystem::temp_directory_path().string() +
                            "/envcat-search-floor-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(dir + "/envcat.ini");
    RunFloor(state, "sqlite:" + dir + "/catalog.db");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SearchFloor_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InitCalculate_Postgres(benchmark::State& state)
{
    const char* server = std::getenv("ENVCAT_TEST_PG");
    if (!server || !*server)
    {
        state.SkipWithError("ENVCAT_TEST_PG is not set");
        return;
    }
    const std::string schema =
        "bench_search_" + std::to_string(getpid()) + "_" + std::to_string(state.range(0));
    Tavrel::CADODatabase admin;
    if (!admin.Open(server) || !admin.RunSql("create schema " + schema))
    {
        state.SkipWithError("cannot make a schema");
        return;
    }
    const std::string uri = std::string(server) +
                            (std::string(server).find('?') == std::string::npos ? "?" : "&") +
                            "options=-csearch_path%3D" + schema;
    if (state.range(0))
        RunFloor(state, uri);
    else
        RunSearch(state, uri);
    admin.RunSql("drop schema " + schema + " cascade");
}
// Arg 0: the search; arg 1: its floor (one joined query and the same evaluations).
BENCHMARK(BM_InitCalculate_Postgres)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
