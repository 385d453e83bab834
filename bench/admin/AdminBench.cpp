// The administrator's hot paths: the evaluated walls of one type (200 constructions of
// five layers, what the browser recomputes on every keystroke in a coefficient box) on
// a SQLite file and on PostgreSQL over loopback, and the two tree builds on a catalog of
// 6 categories × 300 types × 10 constructions and 100 material types × 50 materials.
// The *Floor benchmarks give the same results from one joined query through the raw
// API (plus the same evaluations): the reads should stay within 2× of them.
//
// PostgreSQL runs need ENVCAT_TEST_PG (the server URI); each process works in a schema
// of its own that it drops at exit.

#include "ADODatabase.h"
#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "ConstructionEvaluation.h"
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
constexpr int kWallCount = 200;
constexpr int kLayers = 5;
constexpr int kCategories = 6;
constexpr int kTypesPerCategory = 300;
constexpr int kCodesPerType = 10;
constexpr int kMaterialTypes = 100;
constexpr int kMaterialsPerType = 50;

enum class Shape
{
    Walls, // one type of kWallCount constructions
    Trees, // the large catalog for the tree builds
};

std::string TempDir()
{
    static const std::string dir = []
    {
        const std::string d = std::filesystem::temp_directory_path().string() +
                              "/envcat-bench-admin-" + std::to_string(getpid());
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
    return "bench_admin_" + std::to_string(getpid());
}

// A private schema on the server; the URI that makes it the search path.
std::string PgUri(const std::string& schemaSuffix)
{
    const std::string server = PgServer();
    const std::string schema = PgSchema() + schemaSuffix;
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
                    a.RunSql("drop schema if exists " + PgSchema() + "_walls cascade");
                    a.RunSql("drop schema if exists " + PgSchema() + "_trees cascade");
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
    if (shape == Shape::Walls)
    {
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
        const int category = InsertId(db, insCategory, {std::string("外墙"), 1});
        const int type = InsertId(db, insType, {std::string("复合墙"), category});
        for (int i = 0; i < kWallCount; ++i)
        {
            const int code = InsertId(db, insCode, {FormatString("复合墙%03d", i), type});
            const CString thick =
                FormatString("20.00,%d.00,%d.00,200.00,20.00", 120 + i % 5 * 60, 30 + i % 7 * 10);
            if (!code || !db->RunSql(insComposition, {code, std::string(ids), std::string(thick),
                                                      std::string("1.00,1.00,1.20,1.00,1.00")}))
                return false;
        }
    }
    else
    {
        for (int c = 0; c < kCategories; ++c)
        {
            const int category =
                InsertId(db, insCategory, {FormatString("大类%d", c), kCategories - c});
            for (int t = 0; t < kTypesPerCategory; ++t)
            {
                const int type = InsertId(db, insType, {FormatString("类型%d-%d", c, t), category});
                for (int k = 0; k < kCodesPerType; ++k)
                {
                    const int code =
                        InsertId(db, insCode, {FormatString("构造%d-%d-%d", c, t, k), type});
                    if (!code || !db->RunSql(insComposition, {code, std::string("1,2,3"),
                                                              std::string("20.00,240.00,20.00"),
                                                              std::string("1.00,1.00,1.00")}))
                        return false;
                }
            }
        }
        for (int t = 0; t < kMaterialTypes; ++t)
        {
            const int type = InsertId(db, insMaterialType, {FormatString("材质类型%d", t)});
            for (int m = 0; m < kMaterialsPerType; ++m)
                if (!db->RunSql(insMaterial, {FormatString("材料%d-%d", t, m), type, 1000.0 + m,
                                              0.5 + 0.01 * m, 1.05}))
                    return false;
        }
    }
    return tx.Commit() != 0;
}

// Makes the catalog of that shape on that engine once per process and opens it as the
// settings' catalog database. Empty on success, else why not.
std::string OpenCatalog(Tavrel::Engine engine, Shape shape)
{
    static std::map<std::pair<int, int>, std::string> made; // (engine, shape) → URI
    const auto key = std::make_pair(static_cast<int>(engine), static_cast<int>(shape));
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    TempDir();
    auto it = made.find(key);
    if (it != made.end())
        return s->OpenDatabase(it->second) ? "" : std::string(s->GetLastError());

    const char* suffix = shape == Shape::Walls ? "_walls" : "_trees";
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

void TypeWalls(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Walls);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CQVBSDataAdmin admin;
    CQVBSType type;
    type.ID = admin.GetBSNodes(1)->Children.at(0)->Children.at(0)->Id;
    CQVCrXs crXs;
    CQVArray<CQVWallData> walls;
    for (auto _ : state)
    {
        admin.GetBSCodeCWallDataAry(type, walls, true, crXs);
        benchmark::DoNotOptimize(walls.GetData());
    }
    if (walls.GetSize() != kWallCount || walls[0].GetTimbering().GetSize() != kLayers)
        state.SkipWithError("unexpected wall data");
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

void TypeWallsFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Walls);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CQVBSDataAdmin admin;
    const int type = admin.GetBSNodes(1)->Children.at(0)->Children.at(0)->Id;
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    CQVCrXs crXs;
    int n = 0;
    for (auto _ : state)
    {
        std::vector<CQVWallData> walls;
        n = FloorWalls(db, " where c.BSTId=?", "c.ID", {type}, crXs,
                       [&](const CQVWallData& w) { walls.push_back(w); });
        benchmark::DoNotOptimize(walls.data());
    }
    if (n != kWallCount)
        state.SkipWithError("unexpected wall data");
}

// The material tree's floor: one joined query through the raw API, the same nodes.
void TimbNodesFloor(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Trees);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::CADODatabase* db = s->GetLoadParamDatabase();
    const CString sql = "select t.ID,t.Name,m.ID,m.Name from " + s->GetTimberingTypeTableName() +
                        " t left join " + s->GetTimberingTableName() +
                        " m on m.TTId=t.ID order by t.ID,m.ID";
    size_t materials = 0;
    for (auto _ : state)
    {
        Tavrel::ResultSet rs;
        db->Query(sql, {}, rs);
        CQVBSDataAdmin::tagTimbNode root;
        CQVBSDataAdmin::tagTimbNode* type = nullptr;
        materials = 0;
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            const Tavrel::SqlValue* row = &rs.cells[r * rs.Width()];
            int typeId = 0, id = 0;
            std::string typeName, name;
            Tavrel::ToInt(row[0], typeId);
            if (!type || type->Id != typeId)
            {
                Tavrel::ToText(row[1], typeName);
                type = new CQVBSDataAdmin::tagTimbNode{typeName, 0, typeId, &root, {}};
                root.Children.push_back(type);
            }
            if (Tavrel::ToInt(row[2], id) && Tavrel::ToText(row[3], name))
            {
                type->Children.push_back(new CQVBSDataAdmin::tagTimbNode{name, 1, id, type, {}});
                ++materials;
            }
        }
        for (auto* t : root.Children)
        {
            for (auto* m : t->Children)
                delete m;
            delete t;
        }
        benchmark::DoNotOptimize(materials);
    }
    if (materials != static_cast<size_t>(kMaterialTypes * kMaterialsPerType))
        state.SkipWithError("unexpected tree");
}

void BM_TypeWallsFloor_SQLite(benchmark::State& state)
{
    TypeWallsFloor(state, Tavrel::Engine::Sqlite);
}
void BM_TypeWallsFloor_PostgreSQL(benchmark::State& state)
{
    TypeWallsFloor(state, Tavrel::Engine::PostgreSQL);
}
void BM_TimbNodesFloor_SQLite(benchmark::State& state)
{
    TimbNodesFloor(state, Tavrel::Engine::Sqlite);
}
void BM_TimbNodesFloor_PostgreSQL(benchmark::State& state)
{
    TimbNodesFloor(state, Tavrel::Engine::PostgreSQL);
}

void BM_TypeWalls_SQLite(benchmark::State& state)
{
    TypeWalls(state, Tavrel::Engine::Sqlite);
}
void BM_TypeWalls_PostgreSQL(benchmark::State& state)
{
    TypeWalls(state, Tavrel::Engine::PostgreSQL);
}

void BSNodes(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Trees);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CQVBSDataAdmin admin;
    size_t types = 0;
    for (auto _ : state)
    {
        CQVBSDataAdmin::tagBSNode* root = admin.GetBSNodes(1);
        types = 0;
        for (const auto* c : root->Children)
            types += c->Children.size();
        benchmark::DoNotOptimize(types);
    }
    if (types != static_cast<size_t>(kCategories * kTypesPerCategory))
        state.SkipWithError("unexpected tree");
}

void TimbNodes(benchmark::State& state, Tavrel::Engine engine)
{
    const std::string error = OpenCatalog(engine, Shape::Trees);
    if (!error.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CQVBSDataAdmin admin;
    size_t materials = 0;
    for (auto _ : state)
    {
        CQVBSDataAdmin::tagTimbNode* root = admin.GetTimbNodes(1);
        materials = 0;
        for (const auto* t : root->Children)
            materials += t->Children.size();
        benchmark::DoNotOptimize(materials);
    }
    if (materials != static_cast<size_t>(kMaterialTypes * kMaterialsPerType))
        state.SkipWithError("unexpected tree");
}

void BM_BSNodes_SQLite(benchmark::State& state)
{
    BSNodes(state, Tavrel::Engine::Sqlite);
}
void BM_TimbNodes_SQLite(benchmark::State& state)
{
    TimbNodes(state, Tavrel::Engine::Sqlite);
}
void BM_BSNodes_PostgreSQL(benchmark::State& state)
{
    BSNodes(state, Tavrel::Engine::PostgreSQL);
}
void BM_TimbNodes_PostgreSQL(benchmark::State& state)
{
    TimbNodes(state, Tavrel::Engine::PostgreSQL);
}
} // namespace

BENCHMARK(BM_TypeWalls_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWallsFloor_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWalls_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeWallsFloor_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSNodes_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimbNodes_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimbNodesFloor_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BSNodes_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimbNodes_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimbNodesFloor_PostgreSQL)->Unit(benchmark::kMillisecond);
