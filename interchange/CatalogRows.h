#pragma once
// The catalog's tables read as rows, set-based (the host's six tables and the vapour
// data, sources and boundaries beside them): what the reader turns into a document
// and what the merger compares a document with. Used only inside interchange/.

#include "ADODatabase.h"
#include "CQVBoundary.h"
#include "CQVRecordSource.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQVTimberingVapour.h"
#include "CString.h"
#include "CatalogDocument.h"

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace envcat::interchange::store
{
// The names of the six tables.
struct Tables
{
    std::string category, type, code, composition, materialType, material;

    Tables(); // the names the settings give
};

// The six tables' rows, read set-based.
struct CatalogRows
{
    struct MaterialType
    {
        int id = 0;
        std::string name;
    };
    struct Material
    {
        int id = 0, type = 0;
        std::string name;
        double density = 0, conductivity = 0, specificHeat = 0;
    };
    struct Category
    {
        int id = 0, order = 0;
        std::string name;
    };
    struct Type
    {
        int id = 0, category = 0;
        std::string name;
    };
    struct Code
    {
        int id = 0, type = 0;
        std::string name;
    };
    struct Composition
    {
        int id = 0, code = 0, demo = 0;
        std::string ids, thick, factors;
    };
    std::vector<MaterialType> materialTypes;
    std::vector<Material> materials;
    std::vector<Category> categories; // by order, then ID
    std::vector<Type> types;          // by category, then ID
    std::vector<Code> codes;          // by ID
    std::vector<Composition> compositions;
    std::map<int, CQVTimberingVapour> vapour; // by material ID, where a material has it
    // The sources by material and by construction ID, where one has it; none at all
    // when the catalog keeps no sources.
    bool sourcesKept = false;
    std::map<int, CQVRecordSource> materialSources, constructionSources;
    // The boundaries of categories and types that have their own, by ID.
    std::map<int, ElementBoundary> categoryBoundaries, typeBoundaries;
    // The constructions' absorptance and thermal bridges, by construction ID, where one
    // has them.
    std::map<int, CQVSolarAbsorptance> absorptance;
    std::map<int, std::vector<ThermalBridge>> bridges;
};

// Runs a query and hands each row (its cells) to take; false with error set when the
// query or a cell fails.
template <class F>
bool EachRow(Tavrel::CADODatabase* db, const std::string& sql, std::string& error, F take,
             const Tavrel::SqlParams& params = {})
{
    Tavrel::ResultSet rs;
    if (!db->Query(sql, params, rs))
    {
        error = std::string(db->GetLastError());
        return false;
    }
    const size_t w = rs.Width();
    const size_t rows = rs.Rows();
    for (size_t r = 0; r < rows; ++r)
    {
        if (!take(&rs.cells[r * w]))
        {
            error = "a row of " + sql.substr(sql.rfind(" from ") + 6) + " cannot be read";
            return false;
        }
    }
    return true;
}

// A text cell, moved out of the result (each is read once); NULL reads as empty.
bool Text(Tavrel::SqlValue& v, std::string& out);

// The material tree, the categories and types, the vapour data, the sources and the
// boundaries.
bool LoadTreeRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error);
// The constructions and their compositions: all of them, or (category > 0) those of
// the category's types.
bool LoadCodeRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error,
                  int category = 0);
// Both of the above.
bool LoadRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error);

// The document's form of a stored boundary; none when the record has none.
std::optional<BoundaryEntry> BoundaryOf(const std::map<int, ElementBoundary>& boundaries, int id);
// The document's form of a stored source; none when the record has none.
std::optional<SourceEntry> SourceOf(const std::map<int, CQVRecordSource>& sources, int id);
// The document's form of a construction's stored absorptance and bridges.
void EnvelopeOf(const CatalogRows& rows, int id, ConstructionEntry& code);

// A stored composition as numbers, read by the records' own reader of the lists.
struct ParsedComposition
{
    std::vector<int> ids;
    std::vector<double> thick, factors;
    CString damage; // why the lists are damaged data, after a Parse that failed
    bool Parse(const CatalogRows::Composition& c);
};

// Names joined with "/", as messages show a path in the tree.
std::string Path(std::initializer_list<std::string_view> parts);
} // namespace envcat::interchange::store
