// What the catalog benchmarks share: the catalog databases they make once per process
// (a SQLite file in a scratch folder, or a private schema on the ENVCAT_TEST_PG server,
// both removed at exit), the catalog itself (categories × types × constructions whose
// compositions name a few layer materials) and the raw floor read of walls (the same
// results from one joined query through the raw API, and the same evaluations).

#pragma once

#include "ADODatabase.h"
#include "CQVCrXs.h"
#include "CQVWallData.h"

#include <functional>
#include <string>
#include <vector>

namespace envcat::bench
{
// This process's scratch folder (envcat-bench-PID in the temporary folder, holding
// the settings' ini file and the SQLite catalogs): made on first use, which also
// points the settings at its ini file, and removed at exit.
const std::string& ScratchDir();

// A layer's material: made before the constructions, one a layer, in layer order.
struct LayerMaterial
{
    CString name;
    double gmd, drXs, bRr;
};

// Where a construction stands: its category, its type within the category, its place
// within the type and its place in the whole catalog (all counted from 0).
struct CatalogPlace
{
    int category, type, code, index;
};

// The catalog a benchmark works on. The constructions are spread evenly over the
// types, in category and type order; each has one composition. Unless told otherwise
// the records are named 大类c, 类型c-t and 构造nnnnn, the categories ordered as made.
struct CatalogShape
{
    CatalogShape(int categories, int typesPerCategory, int constructions);

    int categories;
    int typesPerCategory;
    int constructions;
    CString layerType;                 // the material type the layers are filed under
    std::vector<LayerMaterial> layers; // every composition names these, in order
    CString layerIds;                  // without layers: the material ids every composition names
    std::function<CString(int category)> categoryName;
    std::function<int(int category)> categoryOrder;
    std::function<CString(int category, int type)> typeName;
    std::function<CString(const CatalogPlace&)> codeName;
    std::function<CString(const CatalogPlace&)> thicknesses; // HouDuS
    CString coefficients;                                    // XzXsS
};

// Five-layer masonry walls (20 mm plaster, brick of 120 to 360 mm, 30 to 90 mm
// insulation, 200 mm concrete, 20 mm plaster), the thicknesses varying with the
// construction's place in the catalog.
CatalogShape MasonryWalls(int categories, int typesPerCategory, int constructions);

// The search benchmark's catalog: categories × types × constructions per type
// five-layer walls named 大类c, 类型t and 构造n (the catalog's index), the materials
// 材料0…材料4 of the type 材料, the categories ordered from 0.
CatalogShape SearchCatalog(int categories, int typesPerCategory, int perType);

// Inserts the catalog's records through the settings' table names; each gives the new
// record's ID, 0 when the insert failed.
class CatalogWriter
{
public:
    explicit CatalogWriter(Tavrel::CADODatabase* db);
    int Category(const CString& name, int order);
    int Type(const CString& name, int category);
    // A construction with its composition.
    int Construction(const CString& name, int type, const CString& ids, const CString& thicknesses,
                     const CString& coefficients);
    int MaterialType(const CString& name);
    int Material(const CString& name, int type, double gmd, double drXs, double bRr);

private:
    int Insert(const CString& sql, const Tavrel::SqlParams& params);

    Tavrel::CADODatabase* m_db;
    CString m_category, m_type, m_code, m_composition, m_materialType, m_material;
};

// Writes that catalog into db (whose schema exists) in one transaction. False when any
// insert failed.
bool FillCatalog(Tavrel::CADODatabase* db, const CatalogShape& shape);

// Makes the catalog `name` on that engine once per process — a fresh database, the
// schema, then `fill` — and opens it as the settings' catalog database; later calls
// with the same engine and name open it again. Empty on success, else why not.
std::string OpenCatalog(Tavrel::Engine engine, const std::string& name,
                        const std::function<bool(Tavrel::CADODatabase*)>& fill);

// The floor the catalog reads are measured against: walls from one joined query
// (constructions left-joined with their compositions, then joinAndWhere, in that
// order) plus one query for the materials, through the raw API, evaluated with crXs
// and handed to take one by one. Gives the number of walls, -1 on a failed read.
int FloorWalls(Tavrel::CADODatabase* db, const CString& joinAndWhere, const CString& order,
               const Tavrel::SqlParams& params, const CQVCrXs& crXs,
               const std::function<void(const CQVWallData&)>& take);
} // namespace envcat::bench
