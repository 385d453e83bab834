#include "BenchCatalog.h"

#include "CQVBoundingStructureData.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "ConstructionEvaluation.h"
#include "ThermalSettings.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace envcat::bench
{
namespace
{
const char* PgServer()
{
    const char* uri = std::getenv("ENVCAT_TEST_PG");
    return (uri && *uri) ? uri : nullptr;
}

// The schemas this process made, dropped at exit.
std::vector<std::string>& PgSchemas()
{
    static std::vector<std::string> schemas;
    return schemas;
}

// A private schema on the server; the URI that makes it the search path. Empty when
// the schema cannot be made.
std::string PgUri(const std::string& name)
{
    const std::string server = PgServer();
    const std::string schema = "bench_" + std::to_string(getpid()) + "_" + name;
    Tavrel::CADODatabase admin;
    if (!admin.Open(server) || !admin.RunSql("drop schema if exists " + schema + " cascade") ||
        !admin.RunSql("create schema " + schema))
        return "";
    if (PgSchemas().empty())
        std::atexit(
            []
            {
                Tavrel::CADODatabase a;
                if (PgServer() && a.Open(PgServer()))
                    for (const std::string& s : PgSchemas())
                        a.RunSql("drop schema if exists " + s + " cascade");
            });
    PgSchemas().push_back(schema);
    const char sep = server.find('?') == std::string::npos ? '?' : '&';
    return server + sep + "options=-csearch_path%3D" + schema;
}
} // namespace

namespace
{
// Removes the folder when the static that holds it is destroyed at exit. (A handler
// registered with atexit inside the static's initializer runs after the static is
// gone, and so never found the folder.)
struct ScratchFolder
{
    std::string path;
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string MakeScratchDir()
{
    const std::string d = std::filesystem::temp_directory_path().string() + "/envcat-bench-" +
                          std::to_string(getpid());
    std::filesystem::create_directories(d);
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(d + "/envcat.ini");
    return d;
}
} // namespace

const std::string& ScratchDir()
{
    static const ScratchFolder dir{MakeScratchDir()};
    return dir.path;
}

CatalogShape::CatalogShape(int categories_, int typesPerCategory_, int constructions_)
    : categories(categories_), typesPerCategory(typesPerCategory_), constructions(constructions_),
      categoryName([](int c) { return FormatString("大类%d", c); }),
      categoryOrder([](int c) { return c + 1; }),
      typeName([](int c, int t) { return FormatString("类型%d-%d", c, t); }),
      codeName([](const CatalogPlace& p) { return FormatString("构造%05d", p.index); })
{
}

CatalogShape MasonryWalls(int categories, int typesPerCategory, int constructions)
{
    CatalogShape shape(categories, typesPerCategory, constructions);
    shape.layerType = "砌体";
    shape.layers = {{"材料0", 1700.0, 0.87, 1.05},
                    {"材料1", 1800.0, 0.81, 1.05},
                    {"材料2", 30.0, 0.042, 1.38},
                    {"材料3", 2500.0, 1.74, 0.92},
                    {"材料4", 1600.0, 0.76, 1.05}};
    shape.thicknesses = [](const CatalogPlace& p)
    {
        return FormatString("20.00,%d.00,%d.00,200.00,20.00", 120 + p.index % 5 * 60,
                            30 + p.index % 7 * 10);
    };
    shape.coefficients = "1.00,1.00,1.20,1.00,1.00";
    return shape;
}

CatalogShape SearchCatalog(int categories, int typesPerCategory, int perType)
{
    CatalogShape shape(categories, typesPerCategory, categories * typesPerCategory * perType);
    shape.layerType = "材料";
    for (int m = 0; m < 5; ++m)
        shape.layers.push_back({"材料" + std::to_string(m), 800.0 + 300 * m, 0.04 + 0.4 * m, 1.0});
    shape.categoryName = [](int c) { return "大类" + std::to_string(c); };
    shape.categoryOrder = [](int c) { return c; };
    shape.typeName = [](int, int t) { return "类型" + std::to_string(t); };
    shape.codeName = [](const CatalogPlace& p) { return "构造" + std::to_string(p.index); };
    shape.thicknesses = [](const CatalogPlace& p)
    { return "20.00," + std::to_string(20 + p.code) + ".00,200.00,20.00,10.00"; };
    shape.coefficients = "1.00,1.20,1.00,1.00,1.00";
    return shape;
}

CatalogWriter::CatalogWriter(Tavrel::CADODatabase* db) : m_db(db)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    m_category = "insert into " + s->GetBSDaLeiTableName() + " (Name,OrderId) values (?,?)";
    m_type = "insert into " + s->GetBSTypeTableName() + " (Name,BSDLId) values (?,?)";
    m_code = "insert into " + s->GetBSCodeTableName() + " (Name,BSTId) values (?,?)";
    m_composition = "insert into " + s->GetBoundingStructureTableName() +
                    " (BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP) values (?,?,?,?,0)";
    m_materialType = "insert into " + s->GetTimberingTypeTableName() + " (Name) values (?)";
    m_material = "insert into " + s->GetTimberingTableName() +
                 " (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)";
}

int CatalogWriter::Insert(const CString& sql, const Tavrel::SqlParams& params)
{
    Tavrel::ResultSet rs;
    int id = 0;
    if (!m_db->Query(sql + " returning ID", params, rs) || rs.Rows() != 1 ||
        !Tavrel::ToInt(rs.cells[0], id))
        return 0;
    return id;
}

int CatalogWriter::Category(const CString& name, int order)
{
    return Insert(m_category, {std::string(name), order});
}

int CatalogWriter::Type(const CString& name, int category)
{
    return Insert(m_type, {std::string(name), category});
}

int CatalogWriter::Construction(const CString& name, int type, const CString& ids,
                                const CString& thicknesses, const CString& coefficients)
{
    const int code = Insert(m_code, {std::string(name), type});
    if (!code || !m_db->RunSql(m_composition, {code, std::string(ids), std::string(thicknesses),
                                               std::string(coefficients)}))
        return 0;
    return code;
}

int CatalogWriter::MaterialType(const CString& name)
{
    return Insert(m_materialType, {std::string(name)});
}

int CatalogWriter::Material(const CString& name, int type, double gmd, double drXs, double bRr)
{
    return Insert(m_material, {std::string(name), type, gmd, drXs, bRr});
}

bool FillCatalog(Tavrel::CADODatabase* db, const CatalogShape& shape)
{
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return false;
    CatalogWriter writer(db);
    CString ids = shape.layerIds;
    if (!shape.layers.empty())
    {
        const int type = writer.MaterialType(shape.layerType);
        ids.clear();
        for (const LayerMaterial& m : shape.layers)
        {
            const int id = writer.Material(m.name, type, m.gmd, m.drXs, m.bRr);
            if (!type || !id)
                return false;
            ids += (ids.empty() ? "" : ",") + std::to_string(id);
        }
    }
    const int types = shape.categories * shape.typesPerCategory;
    int made = 0;
    for (int c = 0; c < shape.categories; ++c)
    {
        const int category = writer.Category(shape.categoryName(c), shape.categoryOrder(c));
        for (int t = 0; t < shape.typesPerCategory; ++t)
        {
            const int type = writer.Type(shape.typeName(c, t), category);
            if (!category || !type)
                return false;
            const int count =
                shape.constructions * (c * shape.typesPerCategory + t + 1) / types - made;
            for (int k = 0; k < count; ++k, ++made)
            {
                const CatalogPlace place{c, t, k, made};
                if (!writer.Construction(shape.codeName(place), type, ids, shape.thicknesses(place),
                                         shape.coefficients))
                    return false;
            }
        }
    }
    return made == shape.constructions && tx.Commit() != 0;
}

std::string OpenCatalog(Tavrel::Engine engine, const std::string& name,
                        const std::function<bool(Tavrel::CADODatabase*)>& fill)
{
    static std::map<std::pair<int, std::string>, std::string> made; // (engine, name) → URI
    const auto key = std::make_pair(static_cast<int>(engine), name);
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    ScratchDir();
    auto it = made.find(key);
    if (it != made.end())
        return s->OpenDatabase(it->second) ? "" : std::string(s->GetLastError());

    std::string uri;
    if (engine == Tavrel::Engine::PostgreSQL)
    {
        if (!PgServer())
            return "ENVCAT_TEST_PG is not set";
        uri = PgUri(name);
        if (uri.empty())
            return "cannot create a schema on the ENVCAT_TEST_PG server";
    }
    else
    {
        uri = "sqlite:" + ScratchDir() + "/" + name + ".db";
    }
    if (!s->OpenDatabase(uri))
        return std::string(s->GetLastError());
    CString error;
    if (!CreateSchema(s->GetLoadParamDatabase(), error))
        return std::string(error);
    if (!fill(s->GetLoadParamDatabase()))
        return "filling the catalog failed: " +
               std::string(s->GetLoadParamDatabase()->GetLastError());
    made[key] = uri;
    return "";
}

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
    const SurfaceCoefficients coefficients = SurfaceCoefficients::FromCrXs(crXs);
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
        FillAndCalculate(wall, BuildTimberingArray(structure, LayerIdentity::IdAndNameFirst),
                         coefficients, method);
        take(wall);
    }
    return static_cast<int>(rows.Rows());
}
} // namespace envcat::bench
