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
#include "BenchCatalog.h"
#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// The catalog of that shape, made once per process and opened as the settings'
// catalog database. Empty on success, else why not.
std::string OpenCatalog(Tavrel::Engine engine, Shape shape)
{
    using namespace envcat::bench;
    if (shape == Shape::Walls)
        return envcat::bench::OpenCatalog(
            engine, "admin_walls",
            [](Tavrel::CADODatabase* db)
            {
                CatalogShape walls = MasonryWalls(1, 1, kWallCount);
                walls.categoryName = [](int) { return CString("外墙"); };
                walls.typeName = [](int, int) { return CString("复合墙"); };
                walls.codeName = [](const CatalogPlace& p)
                { return FormatString("复合墙%03d", p.index); };
                return FillCatalog(db, walls);
            });
    return envcat::bench::OpenCatalog(
        engine, "admin_trees",
        [](Tavrel::CADODatabase* db)
        {
            CatalogShape trees(kCategories, kTypesPerCategory,
                               kCategories * kTypesPerCategory * kCodesPerType);
            trees.layerIds = "1,2,3";
            trees.categoryOrder = [](int c) { return kCategories - c; };
            trees.codeName = [](const CatalogPlace& p)
            { return FormatString("构造%d-%d-%d", p.category, p.type, p.code); };
            trees.thicknesses = [](const CatalogPlace&) { return CString("20.00,240.00,20.00"); };
            trees.coefficients = "1.00,1.00,1.00";
            Tavrel::CADOTransaction tx(db);
            if (!tx.IsActive() || !FillCatalog(db, trees))
                return false;
            CatalogWriter writer(db);
            for (int t = 0; t < kMaterialTypes; ++t)
            {
                const int type = writer.MaterialType(FormatString("材质类型%d", t));
                for (int m = 0; m < kMaterialsPerType; ++m)
                    if (!writer.Material(FormatString("材料%d-%d", t, m), type, 1000.0 + m,
                                         0.5 + 0.01 * m, 1.05))
                        return false;
            }
            return tx.Commit() != 0;
        });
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
        n = envcat::bench::FloorWalls(db, " where c.BSTId=?", "c.ID", {type}, crXs,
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
