#include "CatalogStore.h"

#include "CQVBoundary.h"
#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "CompositionLists.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <unordered_map>

namespace envcat::interchange
{
namespace
{
using Tavrel::ResultSet;
using Tavrel::SqlValue;

struct Tables
{
    std::string category, type, code, composition, materialType, material;

    Tables()
    {
        const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
        category = s->GetBSDaLeiTableName();
        type = s->GetBSTypeTableName();
        code = s->GetBSCodeTableName();
        composition = s->GetBoundingStructureTableName();
        materialType = s->GetTimberingTypeTableName();
        material = s->GetTimberingTableName();
    }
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
    ResultSet rs;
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

// A text cell, moved out of the result (each is read once).
bool Text(SqlValue& v, std::string& out)
{
    if (auto* s = std::get_if<std::string>(&v))
    {
        out = std::move(*s);
        return true;
    }
    if (std::holds_alternative<Tavrel::SqlNull>(v))
    {
        out.clear();
        return true;
    }
    return Tavrel::ToText(v, out);
}

// The vapour data of the materials (a table of our own beside the host's).
bool ReadVapour(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    std::vector<int> ids;
    ids.reserve(rows.materials.size());
    for (const auto& m : rows.materials)
        ids.push_back(m.id);
    if (CQVTimberingVapour::ReadByIds(ids, rows.vapour, db))
        return true;
    error = "the materials' vapour data cannot be read: " + std::string(db->GetLastError());
    return false;
}

bool ReadSources(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    rows.sourcesKept = CQVRecordSource::IsKept(db);
    if (CQVRecordSource::ReadAll(CQVRecordSource::kMaterial, rows.materialSources, db) &&
        CQVRecordSource::ReadAll(CQVRecordSource::kConstruction, rows.constructionSources, db))
        return true;
    error = "the sources cannot be read: " + std::string(db->GetLastError());
    return false;
}

bool ReadBoundaries(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    if (CQVBoundary::ReadAll(CQVBoundary::kCategory, rows.categoryBoundaries, db) &&
        CQVBoundary::ReadAll(CQVBoundary::kType, rows.typeBoundaries, db))
        return true;
    error = "the boundaries cannot be read: " + std::string(db->GetLastError());
    return false;
}

// The absorptance and bridges of the constructions read so far.
bool ReadEnvelope(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    std::vector<int> ids;
    ids.reserve(rows.codes.size());
    for (const auto& c : rows.codes)
        ids.push_back(c.id);
    rows.absorptance.clear();
    rows.bridges.clear();
    if (CQVSolarAbsorptance::ReadByIds(ids, rows.absorptance, db) &&
        CQVThermalBridge::ReadByIds(ids, rows.bridges, db))
        return true;
    error =
        "the absorptance and thermal bridges cannot be read: " + std::string(db->GetLastError());
    return false;
}

// The document's form of a construction's stored absorptance and bridges.
void EnvelopeOf(const CatalogRows& rows, int id, ConstructionEntry& code)
{
    const auto a = rows.absorptance.find(id);
    if (a != rows.absorptance.end())
        code.absorptance = AbsorptanceEntry{a->second.Absorptance, a->second.Source};
    const auto b = rows.bridges.find(id);
    if (b == rows.bridges.end())
        return;
    auto& list = code.bridges.emplace();
    for (const ThermalBridge& t : b->second)
        list.push_back({t.Kind, t.Psi, t.LengthPerArea, t.Source});
}

// What differs between the file's absorptance and bridges of a construction and the
// catalog's; nothing for what the file does not give.
std::string EnvelopeDiff(const CatalogRows& rows, int id, const ConstructionEntry& file)
{
    ConstructionEntry stored;
    EnvelopeOf(rows, id, stored);
    std::string diff;
    if (file.absorptance && !(stored.absorptance && *stored.absorptance == *file.absorptance))
        diff = "absorptance " +
               (stored.absorptance ? ShortestNumber(stored.absorptance->value) : "none") +
               " in the catalog, " + ShortestNumber(file.absorptance->value) + " in the file";
    const std::vector<BridgeEntry> none;
    if (file.bridges && !(*file.bridges == stored.bridges.value_or(none)))
        diff += (diff.empty() ? "" : ", ") + std::string("thermal bridges differ");
    return diff;
}

// Writes the file's absorptance and bridges of an added or replaced construction (what
// the file does not give stays as it is).
bool StoreEnvelope(Tavrel::CADODatabase* db, int id, const ConstructionEntry& file)
{
    if (file.absorptance)
    {
        CQVSolarAbsorptance row;
        row.BSCId = id;
        row.Absorptance = file.absorptance->value;
        row.Source = file.absorptance->source;
        if (!CQVSolarAbsorptance::Store(row, db))
            return false;
    }
    if (!file.bridges)
        return true;
    std::vector<ThermalBridge> bridges;
    for (const BridgeEntry& b : *file.bridges)
    {
        ThermalBridge& t = bridges.emplace_back();
        t.Kind = b.kind;
        t.Psi = b.psi;
        t.LengthPerArea = b.lengthPerArea;
        t.Source = b.source;
    }
    return CQVThermalBridge::Store(id, bridges, db) != 0;
}

// The document's form of a stored boundary; none when the record has none.
std::optional<BoundaryEntry> BoundaryOf(const std::map<int, ElementBoundary>& boundaries, int id)
{
    const auto it = boundaries.find(id);
    if (it == boundaries.end())
        return std::nullopt;
    return BoundaryEntry{ElementBoundary::Word(it->second.Side), it->second.TemperatureC};
}

// The stored form of a document's boundary (checked by the reader).
ElementBoundary StoredBoundary(const BoundaryEntry& entry)
{
    ElementBoundary b;
    ElementBoundary::FromWord(entry.side, b.Side);
    if (b.Side == ElementBoundary::Kind::Unheated)
        b.TemperatureC = entry.temperatureC;
    return b;
}

// The document's form of a stored source; none when the record has none.
std::optional<SourceEntry> SourceOf(const std::map<int, CQVRecordSource>& sources, int id)
{
    const auto it = sources.find(id);
    if (it == sources.end())
        return std::nullopt;
    return SourceEntry{it->second.Document, it->second.Edition, it->second.Note};
}

// The material tree, the categories and types, the vapour data and the sources.
bool LoadTreeRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    const Tables t;
    return EachRow(db, "select ID,Name from " + t.materialType + " order by ID", error,
                   [&](SqlValue* c)
                   {
                       CatalogRows::MaterialType m;
                       rows.materialTypes.push_back(m);
                       return Tavrel::ToInt(c[0], rows.materialTypes.back().id) &&
                              Text(c[1], rows.materialTypes.back().name);
                   }) &&
           EachRow(db, "select ID,Name,TTId,GMD,DrXs,BRr from " + t.material + " order by ID",
                   error,
                   [&](SqlValue* c)
                   {
                       CatalogRows::Material& m = rows.materials.emplace_back();
                       return Tavrel::ToInt(c[0], m.id) && Text(c[1], m.name) &&
                              Tavrel::ToInt(c[2], m.type) && Tavrel::ToDouble(c[3], m.density) &&
                              Tavrel::ToDouble(c[4], m.conductivity) &&
                              Tavrel::ToDouble(c[5], m.specificHeat);
                   }) &&
           EachRow(db, "select ID,Name,OrderId from " + t.category + " order by OrderId,ID", error,
                   [&](SqlValue* c)
                   {
                       CatalogRows::Category& m = rows.categories.emplace_back();
                       return Tavrel::ToInt(c[0], m.id) && Text(c[1], m.name) &&
                              Tavrel::ToInt(c[2], m.order);
                   }) &&
           EachRow(db, "select ID,Name,BSDLId from " + t.type + " order by BSDLId,ID", error,
                   [&](SqlValue* c)
                   {
                       CatalogRows::Type& m = rows.types.emplace_back();
                       return Tavrel::ToInt(c[0], m.id) && Text(c[1], m.name) &&
                              Tavrel::ToInt(c[2], m.category);
                   }) &&
           ReadVapour(db, rows, error) && ReadSources(db, rows, error) &&
           ReadBoundaries(db, rows, error);
}

// The constructions and their compositions: all of them, or (category > 0) those of
// the category's types.
bool LoadCodeRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error, int category = 0)
{
    const Tables t;
    std::string codes = "select ID,Name,BSTId from " + t.code + " order by ID";
    std::string compositions =
        "select ID,BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP from " + t.composition + " order by ID";
    Tavrel::SqlParams params;
    if (category > 0)
    {
        const std::string ofCategory = " join " + t.type + " t on c.BSTId=t.ID where t.BSDLId=?";
        codes = "select c.ID,c.Name,c.BSTId from " + t.code + " c" + ofCategory + " order by c.ID";
        compositions = "select b.ID,b.BSCId,b.TIdS,b.HouDuS,b.XzXsS,b.HaveDemoBMP from " +
                       t.composition + " b join " + t.code + " c on b.BSCId=c.ID" + ofCategory +
                       " order by b.ID";
        params.push_back(category);
    }
    return EachRow(
               db, codes, error,
               [&](SqlValue* c)
               {
                   CatalogRows::Code& m = rows.codes.emplace_back();
                   return Tavrel::ToInt(c[0], m.id) && Text(c[1], m.name) &&
                          Tavrel::ToInt(c[2], m.type);
               },
               params) &&
           EachRow(
               db, compositions, error,
               [&](SqlValue* c)
               {
                   CatalogRows::Composition& m = rows.compositions.emplace_back();
                   return Tavrel::ToInt(c[0], m.id) && Tavrel::ToInt(c[1], m.code) &&
                          Text(c[2], m.ids) && Text(c[3], m.thick) && Text(c[4], m.factors) &&
                          Tavrel::ToInt(c[5], m.demo);
               },
               params) &&
           ReadEnvelope(db, rows, error);
}

bool LoadRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    return LoadTreeRows(db, rows, error) && LoadCodeRows(db, rows, error);
}

// A stored composition as numbers, read by the records' own reader of the lists.
struct ParsedComposition
{
    std::vector<int> ids;
    std::vector<double> thick, factors;
    CString damage; // why the lists are damaged data, after a Parse that failed
    bool Parse(const CatalogRows::Composition& c)
    {
        damage = ReadCompositionLists(c.ids, c.thick, c.factors, ids, thick, factors);
        // A construction stored without layers is exported as one without layers.
        if (ids.empty() && thick.empty() && factors.empty())
            damage.clear();
        return damage.empty();
    }
};

// Rows by id: a table indexed by id where the ids are dense, as the database hands
// them out, else a hash map. The first row of an id is kept.
template <class T> class IdIndex
{
public:
    template <class Rows, class IdOf> IdIndex(const Rows& rows, IdOf idOf)
    {
        long long low = 0, high = 0, count = 0;
        for (const auto& r : rows)
        {
            const long long id = idOf(r);
            low = count ? std::min(low, id) : id;
            high = count ? std::max(high, id) : id;
            ++count;
        }
        if (count && high - low < 4 * count + 1024)
        {
            m_low = low;
            m_dense.assign(static_cast<size_t>(high - low) + 1, nullptr);
        }
        else
            m_sparse.reserve(static_cast<size_t>(count));
    }
    void Add(int id, T* row)
    {
        if (m_dense.empty())
            m_sparse.emplace(id, row);
        else if (const long long at = At(id); at >= 0 && !m_dense[static_cast<size_t>(at)])
            m_dense[static_cast<size_t>(at)] = row;
    }
    T* Find(int id) const
    {
        if (!m_dense.empty())
        {
            const long long at = At(id);
            return at < 0 ? nullptr : m_dense[static_cast<size_t>(at)];
        }
        const auto it = m_sparse.find(id);
        return it == m_sparse.end() ? nullptr : it->second;
    }

private:
    // The place of an id in the table, -1 outside it.
    long long At(int id) const
    {
        const long long at = id - m_low;
        return at < static_cast<long long>(m_dense.size()) ? at : -1;
    }

    long long m_low = 0;
    std::vector<T*> m_dense;
    std::unordered_map<int, T*> m_sparse;
};

std::string Path(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view p : parts)
    {
        if (!out.empty())
            out += '/';
        out += p;
    }
    return out;
}
} // namespace

const char* KindName(MergeEntry::Kind kind)
{
    switch (kind)
    {
    case MergeEntry::Kind::MaterialType:
        return "material type";
    case MergeEntry::Kind::Material:
        return "material";
    case MergeEntry::Kind::Category:
        return "category";
    case MergeEntry::Kind::Type:
        return "type";
    case MergeEntry::Kind::Construction:
        return "construction";
    }
    return "";
}

std::string ListNumber(double v)
{
    // Fast path: a value that is a whole number of hundredths (the nearest double to
    // it) prints as that with two decimals, as "%.2f" would.
    const double hundredths = std::round(v * 100.0);
    if (std::fabs(hundredths) < 1e15 && hundredths / 100.0 == v)
    {
        const long long h = static_cast<long long>(std::fabs(hundredths));
        std::string out = (v < 0 ? "-" : "") + std::to_string(h / 100) + ".";
        out += static_cast<char>('0' + h % 100 / 10);
        out += static_cast<char>('0' + h % 10);
        return out;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    double back = 0.0;
    if (Nerova::ParsePlainDecimal(buf, back) && back == v)
        return buf;
    return ShortestNumber(v);
}

namespace
{
// The document of the rows: every material type and material, and the categories
// (with a name, only that one and the materials its constructions use). The rows'
// construction names are moved into it.
bool BuildDocument(CatalogRows& rows, const std::string& category, CatalogDocument& doc,
                   std::string& error)
{
    doc = CatalogDocument();
    std::unordered_map<int, size_t> typeOfId; // material type ID → index in doc
    for (const auto& t : rows.materialTypes)
    {
        typeOfId.emplace(t.id, doc.materialTypes.size());
        doc.materialTypes.push_back({t.name, {}, {}});
    }
    struct MaterialRef
    {
        size_t type, index;
    };
    // Per material row, where the document holds it, and a layer of it (each layer a
    // copy of that, its numbers set).
    std::vector<MaterialRef> materialRefs;
    materialRefs.reserve(rows.materials.size());
    std::vector<LayerEntry> layerOf;
    layerOf.reserve(rows.materials.size());
    IdIndex<const CatalogRows::Material> materialOfId(
        rows.materials, [](const CatalogRows::Material& m) { return m.id; });
    for (const auto& m : rows.materials)
    {
        const auto t = typeOfId.find(m.type);
        if (t == typeOfId.end())
        {
            error = "material \"" + m.name + "\" (ID " + std::to_string(m.id) +
                    ") names a material type that does not exist (TTId " + std::to_string(m.type) +
                    ")";
            return false;
        }
        auto& list = doc.materialTypes[t->second].materials;
        materialOfId.Add(m.id, &m);
        materialRefs.push_back({t->second, list.size()});
        layerOf.push_back({doc.materialTypes[t->second].name, m.name, 0.0, 1.0, {}});
        MaterialEntry e;
        e.name = m.name;
        e.density = m.density;
        e.conductivity = m.conductivity;
        e.specificHeat = m.specificHeat;
        const auto vapour = rows.vapour.find(m.id);
        if (vapour != rows.vapour.end())
        {
            e.properties[kVapourPermeability] = vapour->second.Permeability;
            if (!std::isnan(vapour->second.MaxGain))
                e.properties[kMaxGain] = vapour->second.MaxGain;
        }
        e.source = SourceOf(rows.materialSources, m.id);
        list.push_back(std::move(e));
    }

    IdIndex<const CatalogRows::Composition> compositionOf(
        rows.compositions, [](const CatalogRows::Composition& c) { return c.code; });
    for (const auto& c : rows.compositions)
        compositionOf.Add(c.code, &c); // the first row of a construction wins
    std::unordered_map<int, std::vector<CatalogRows::Code*>> codesOfType;
    for (auto& c : rows.codes)
        codesOfType[c.type].push_back(&c);
    std::unordered_map<int, std::vector<const CatalogRows::Type*>> typesOfCategory;
    for (const auto& t : rows.types)
        typesOfCategory[t.category].push_back(&t);

    bool found = category.empty();
    ParsedComposition p;
    std::set<std::pair<size_t, size_t>> used; // materials the exported constructions name
    for (const auto& c : rows.categories)
    {
        if (!category.empty() && c.name != category)
            continue;
        found = true;
        CategoryEntry cat;
        cat.name = c.name;
        cat.order = c.order;
        cat.boundary = BoundaryOf(rows.categoryBoundaries, c.id);
        for (const CatalogRows::Type* t : typesOfCategory[c.id])
        {
            TypeEntry type;
            type.name = t->name;
            type.boundary = BoundaryOf(rows.typeBoundaries, t->id);
            std::vector<CatalogRows::Code*>& codes = codesOfType[t->id];
            type.constructions.reserve(codes.size());
            for (CatalogRows::Code* k : codes)
            {
                ConstructionEntry& code = type.constructions.emplace_back();
                // Each construction row is read once: its name moves into the document.
                code.name = std::move(k->name);
                code.source = SourceOf(rows.constructionSources, k->id);
                EnvelopeOf(rows, k->id, code);
                if (const CatalogRows::Composition* comp = compositionOf.Find(k->id))
                {
                    auto where = [&] {
                        return "construction \"" + Path({c.name, t->name, code.name}) + "\"";
                    };
                    code.demoPicture = comp->demo != 0;
                    if (!p.Parse(*comp))
                    {
                        error = where() + ": " + p.damage;
                        return false;
                    }
                    code.layers.reserve(p.ids.size());
                    for (size_t l = 0; l < p.ids.size(); ++l)
                    {
                        const CatalogRows::Material* row = materialOfId.Find(p.ids[l]);
                        if (!row)
                        {
                            error = where() + ": layer " + std::to_string(l + 1) +
                                    " names material ID " + std::to_string(p.ids[l]) +
                                    ", which does not exist";
                            return false;
                        }
                        const size_t at = static_cast<size_t>(row - rows.materials.data());
                        if (!category.empty())
                            used.insert({materialRefs[at].type, materialRefs[at].index});
                        LayerEntry& layer = code.layers.emplace_back(layerOf[at]);
                        layer.thicknessMm = p.thick[l];
                        layer.factor = p.factors[l];
                    }
                }
            }
            cat.types.push_back(std::move(type));
        }
        doc.categories.push_back(std::move(cat));
    }
    if (!found)
    {
        error = "the catalog has no category \"" + category + "\"";
        return false;
    }
    if (!category.empty())
    {
        // Only the materials the category's constructions use, in their types.
        std::vector<MaterialTypeEntry> kept;
        for (size_t t = 0; t < doc.materialTypes.size(); ++t)
        {
            MaterialTypeEntry type{doc.materialTypes[t].name, {}, {}};
            for (size_t m = 0; m < doc.materialTypes[t].materials.size(); ++m)
            {
                if (used.count({t, m}))
                    type.materials.push_back(doc.materialTypes[t].materials[m]);
            }
            if (!type.materials.empty())
                kept.push_back(std::move(type));
        }
        doc.materialTypes = std::move(kept);
    }
    return true;
}
} // namespace

bool ReadCatalog(Tavrel::CADODatabase* db, const std::string& category, CatalogDocument& doc,
                 std::string& error)
{
    doc = CatalogDocument();
    if (!db)
    {
        error = "no catalog database is open";
        return false;
    }
    CatalogRows rows;
    {
        Tavrel::CADOReadSnapshot snapshot(db);
        if (!snapshot.IsActive())
        {
            error = std::string(db->GetLastError());
            return false;
        }
        if (!LoadRows(db, rows, error))
            return false;
    }
    return BuildDocument(rows, category, doc, error);
}

bool ReadCatalogInParts(Tavrel::CADODatabase* db, const CatalogPart& take, std::string& error)
{
    if (!db)
    {
        error = "no catalog database is open";
        return false;
    }
    Tavrel::CADOReadSnapshot snapshot(db);
    if (!snapshot.IsActive())
    {
        error = std::string(db->GetLastError());
        return false;
    }
    CatalogRows rows;
    if (!LoadTreeRows(db, rows, error))
        return false;
    const std::vector<CatalogRows::Category> categories = std::move(rows.categories);
    CatalogDocument doc;
    rows.categories.clear();
    if (!BuildDocument(rows, "", doc, error))
        return false;
    take(doc);
    for (const CatalogRows::Category& c : categories)
    {
        rows.categories = {c};
        rows.codes.clear();
        rows.compositions.clear();
        if (!LoadCodeRows(db, rows, error, c.id) || !BuildDocument(rows, "", doc, error))
            return false;
        doc.materialTypes.clear();
        take(doc);
    }
    return true;
}

namespace
{
enum class Action
{
    Add,
    Same,
    Replace,
    Refuse
};

class Merger
{
public:
    Merger(Tavrel::CADODatabase* db, const CatalogDocument& doc, const MergeOptions& options,
           MergeReport& report)
        : m_db(db), m_doc(doc), m_options(options), m_report(report)
    {
    }

    bool Run(std::string& error)
    {
        if (!LoadRows(m_db, m_rows, error))
            return false;
        Plan(); // throws InputError on an unknown material
        if (m_options.dryRun)
            return true;
        if (Nerova::IsCatalogReadOnly(m_db))
        {
            error = Nerova::ReadOnlyReason();
            return false;
        }
        // Every row the import writes is in the catalog's history as "import".
        const Nerova::CHistoryAction importing("import");
        return Apply(error);
    }

private:
    struct MaterialPlan
    {
        const MaterialEntry* entry = nullptr;
        size_t type = 0; // index in doc.materialTypes
        int id = 0;      // existing row, or the new one after Apply
        Action action = Action::Add;
        // What a replace writes: only the parts that differ.
        bool rowDiffers = true, vapourDiffers = true, sourceDiffers = true;
    };
    struct TypePlan
    {
        size_t category = 0, index = 0;
        int id = 0;
    };
    struct ConstructionPlan
    {
        const ConstructionEntry* entry = nullptr;
        size_t category = 0, type = 0; // indices in the document
        int codeId = 0, compositionId = 0;
        Action action = Action::Add;
        std::vector<MaterialPlan*> layerPlans;          // per layer: the file's material, or null
        std::vector<int> layerIds;                      // per layer: the catalog material (0: new)
        bool layersDiffer = true, sourceDiffers = true; // what a replace writes
        bool envelopeDiffers = true;
    };

    void Plan()
    {
        // Material types by name, materials by type and name (the first row wins).
        std::map<std::string, int> typeIdOf;
        std::unordered_map<int, std::string> typeNameOf;
        for (const auto& t : m_rows.materialTypes)
        {
            typeIdOf.emplace(t.name, t.id);
            typeNameOf.emplace(t.id, t.name);
        }
        std::map<std::pair<std::string, std::string>, const CatalogRows::Material*> materialOf;
        for (const auto& m : m_rows.materials)
        {
            const auto t = typeNameOf.find(m.type);
            if (t != typeNameOf.end())
                materialOf.emplace(std::make_pair(t->second, m.name), &m);
        }

        m_materialTypeIds.assign(m_doc.materialTypes.size(), 0);
        for (size_t t = 0; t < m_doc.materialTypes.size(); ++t)
        {
            const MaterialTypeEntry& type = m_doc.materialTypes[t];
            const auto found = typeIdOf.find(type.name);
            if (found != typeIdOf.end())
                m_materialTypeIds[t] = found->second;
            else
                Added(MergeEntry::Kind::MaterialType, type.name);
            for (const MaterialEntry& m : type.materials)
            {
                MaterialPlan& p = m_materials.emplace_back();
                p.entry = &m;
                p.type = t;
                const auto row = materialOf.find({type.name, m.name});
                const std::string name = Path({type.name, m.name});
                if (row == materialOf.end())
                {
                    Added(MergeEntry::Kind::Material, name);
                    continue;
                }
                p.id = row->second->id;
                const std::string diff = MaterialDiff(*row->second, m, p);
                if (diff.empty())
                {
                    p.action = Action::Same;
                    ++m_report.unchanged;
                }
                else
                    Conflict(p.action, MergeEntry::Kind::Material, name, diff);
            }
        }
        std::map<std::pair<std::string, std::string>, MaterialPlan*> planOf;
        for (MaterialPlan& p : m_materials)
        {
            planOf.emplace(std::make_pair(m_doc.materialTypes[p.type].name, p.entry->name), &p);
            m_fileTypesOfName[p.entry->name].push_back(m_doc.materialTypes[p.type].name);
        }
        for (const auto& [key, row] : materialOf)
            m_catalogTypesOfName[key.second].push_back(key.first);

        // Categories by name, types by category and name, constructions by type and name.
        std::map<std::string, int> categoryIdOf;
        for (const auto& c : m_rows.categories)
        {
            categoryIdOf.emplace(c.name, c.id);
            m_maxOrder = std::max(m_maxOrder, c.order);
        }
        std::map<std::pair<int, std::string>, int> typeIdOfName;
        for (const auto& t : m_rows.types)
            typeIdOfName.emplace(std::make_pair(t.category, t.name), t.id);
        std::map<std::pair<int, std::string>, int> codeIdOf;
        for (const auto& k : m_rows.codes)
            codeIdOf.emplace(std::make_pair(k.type, k.name), k.id);
        std::unordered_map<int, const CatalogRows::Composition*> compositionOf;
        for (const auto& c : m_rows.compositions)
            compositionOf.emplace(c.code, &c);

        m_categoryIds.assign(m_doc.categories.size(), 0);
        for (size_t c = 0; c < m_doc.categories.size(); ++c)
        {
            const CategoryEntry& cat = m_doc.categories[c];
            const auto found = categoryIdOf.find(cat.name);
            if (found != categoryIdOf.end())
                m_categoryIds[c] = found->second;
            else
                Added(MergeEntry::Kind::Category, cat.name);
            PlanBoundary(CQVBoundary::kCategory, c, 0, m_categoryIds[c], cat.boundary,
                         m_rows.categoryBoundaries, MergeEntry::Kind::Category, cat.name);
            for (size_t t = 0; t < cat.types.size(); ++t)
            {
                const TypeEntry& type = cat.types[t];
                TypePlan& tp = m_types.emplace_back();
                tp.category = c;
                tp.index = t;
                if (m_categoryIds[c])
                {
                    const auto ft = typeIdOfName.find({m_categoryIds[c], type.name});
                    if (ft != typeIdOfName.end())
                        tp.id = ft->second;
                }
                if (!tp.id)
                    Added(MergeEntry::Kind::Type, Path({cat.name, type.name}));
                PlanBoundary(CQVBoundary::kType, c, m_types.size() - 1, tp.id, type.boundary,
                             m_rows.typeBoundaries, MergeEntry::Kind::Type,
                             Path({cat.name, type.name}));
                for (const ConstructionEntry& k : type.constructions)
                    PlanConstruction(k, c, m_types.size() - 1, tp.id, codeIdOf, compositionOf,
                                     planOf, materialOf);
            }
        }
    }

    // A boundary the document gives: written for a new record, for one without its own
    // or with another (a conflict, refused unless replacing); nothing when the same.
    void PlanBoundary(const char* kind, size_t category, size_t typePlan, int id,
                      const std::optional<BoundaryEntry>& entry,
                      const std::map<int, ElementBoundary>& stored, MergeEntry::Kind mergeKind,
                      const std::string& name)
    {
        if (!entry)
            return;
        const std::optional<BoundaryEntry> now = id ? BoundaryOf(stored, id) : std::nullopt;
        if (now && *now == *entry)
            return;
        if (now)
        {
            Action action = Action::Add;
            const auto shown = [](const BoundaryEntry& b)
            { return b.side + (b.side == "unheated" ? " " + ShortestNumber(b.temperatureC) : ""); };
            Conflict(action, mergeKind, name,
                     "boundary " + shown(*now) + " in the catalog, " + shown(*entry) +
                         " in the file");
            if (action == Action::Refuse)
                return;
        }
        m_boundaryWrites.push_back({kind, category, typePlan, *entry});
    }

    void
    PlanConstruction(const ConstructionEntry& k, size_t category, size_t type, int typeId,
                     const std::map<std::pair<int, std::string>, int>& codeIdOf,
                     const std::unordered_map<int, const CatalogRows::Composition*>& compositionOf,
                     const std::map<std::pair<std::string, std::string>, MaterialPlan*>& planOf,
                     const std::map<std::pair<std::string, std::string>,
                                    const CatalogRows::Material*>& materialOf)
    {
        const CategoryEntry& cat = m_doc.categories[category];
        const TypeEntry& typeEntry = cat.types[m_types[type].index];
        const std::string name = Path({cat.name, typeEntry.name, k.name});
        ConstructionPlan& p = m_constructions.emplace_back();
        p.entry = &k;
        p.category = category;
        p.type = type;
        std::string needs;
        for (const LayerEntry& l : k.layers)
        {
            const auto key =
                std::make_pair(l.materialType.empty() ? TypeOfName(l) : l.materialType, l.material);
            const auto fp = planOf.find(key);
            MaterialPlan* mp = fp == planOf.end() ? nullptr : fp->second;
            int id = 0;
            if (!mp)
            {
                const auto row = materialOf.find(key);
                if (row == materialOf.end())
                    throw InputError(l.place, "material",
                                     "unknown material \"" + Path({l.materialType, l.material}) +
                                         "\": neither the file nor the catalog has it");
                id = row->second->id;
            }
            else
            {
                id = mp->action == Action::Add ? 0 : mp->id;
                if (mp->action == Action::Refuse && needs.empty())
                    needs = "it uses the material \"" + Path({l.materialType, l.material}) +
                            "\", whose conflict was refused";
            }
            p.layerPlans.push_back(mp);
            p.layerIds.push_back(id);
        }
        if (typeId)
        {
            const auto code = codeIdOf.find({typeId, k.name});
            if (code != codeIdOf.end())
            {
                p.codeId = code->second;
                const auto comp = compositionOf.find(p.codeId);
                const CatalogRows::Composition* stored =
                    comp == compositionOf.end() ? nullptr : comp->second;
                if (stored)
                    p.compositionId = stored->id;
                const std::string layers = ConstructionDiff(stored, p);
                const std::string source =
                    SourceDiff(m_rows.constructionSources, p.codeId, k.source);
                const std::string envelope = EnvelopeDiff(m_rows, p.codeId, k);
                p.layersDiffer = !layers.empty();
                p.sourceDiffers = !source.empty();
                p.envelopeDiffers = !envelope.empty();
                std::string diff =
                    layers.empty() || source.empty() ? layers + source : layers + "; " + source;
                if (!envelope.empty())
                    diff += (diff.empty() ? "" : "; ") + envelope;
                if (diff.empty())
                {
                    p.action = Action::Same;
                    ++m_report.unchanged;
                    return;
                }
                if (!needs.empty())
                {
                    p.action = Action::Refuse;
                    m_report.refused.push_back({MergeEntry::Kind::Construction, name, needs});
                    return;
                }
                Conflict(p.action, MergeEntry::Kind::Construction, name, diff);
                return;
            }
        }
        if (!needs.empty())
        {
            p.action = Action::Refuse;
            m_report.refused.push_back({MergeEntry::Kind::Construction, name, needs});
            return;
        }
        Added(MergeEntry::Kind::Construction, name);
    }

    // The material type of a layer that names its material by name alone (the
    // spreadsheet layout): the file's material of that name, else the catalog's; a
    // name that two types hold is ambiguous.
    std::string TypeOfName(const LayerEntry& l) const
    {
        for (const auto* types : {&m_fileTypesOfName, &m_catalogTypesOfName})
        {
            const auto found = types->find(l.material);
            if (found == types->end())
                continue;
            if (found->second.size() > 1)
                throw InputError(l.place, "material",
                                 "the material name \"" + l.material + "\" is ambiguous: the " +
                                     (types == &m_fileTypesOfName ? "file" : "catalog") +
                                     " has it in the types \"" + found->second[0] + "\" and \"" +
                                     found->second[1] + "\"");
            return found->second[0];
        }
        throw InputError(l.place, "material",
                         "unknown material \"" + l.material +
                             "\": neither the file nor the catalog has it");
    }

    // Every difference between the catalog's material and the file's, and in p which
    // parts (the row, the vapour data, the source) differ.
    std::string MaterialDiff(const CatalogRows::Material& row, const MaterialEntry& m,
                             MaterialPlan& p) const
    {
        std::string diff;
        // The vapour data only when the file gives it: a file without it changes none.
        const auto perm = m.properties.find(kVapourPermeability);
        if (perm != m.properties.end())
        {
            const auto stored = m_rows.vapour.find(row.id);
            const auto gain = m.properties.find(kMaxGain);
            const double fileGain = gain == m.properties.end() ? NAN : gain->second;
            if (stored == m_rows.vapour.end())
                diff = "no vapour data in the catalog, vapour_permeability " +
                       ShortestNumber(perm->second) + " in the file";
            else if (stored->second.Permeability != perm->second ||
                     !(stored->second.MaxGain == fileGain ||
                       (std::isnan(stored->second.MaxGain) && std::isnan(fileGain))))
                diff = "vapour data " + ShortestNumber(stored->second.Permeability) + "/" +
                       ShortestNumber(stored->second.MaxGain) + " in the catalog, " +
                       ShortestNumber(perm->second) + "/" + ShortestNumber(fileGain) +
                       " in the file (vapour_permeability/max_gain)";
        }
        p.vapourDiffers = !diff.empty();
        const size_t vapour = diff.size();
        auto field = [&](const char* what, double stored, double file)
        {
            if (stored != file)
                diff += (diff.empty() ? "" : ", ") + std::string(what) + " " +
                        ShortestNumber(stored) + " in the catalog, " + ShortestNumber(file) +
                        " in the file";
        };
        field("density", row.density, m.density);
        field("conductivity", row.conductivity, m.conductivity);
        field("specific_heat", row.specificHeat, m.specificHeat);
        p.rowDiffers = diff.size() != vapour;
        const std::string source = SourceDiff(m_rows.materialSources, row.id, m.source);
        p.sourceDiffers = !source.empty();
        if (!source.empty())
            diff += (diff.empty() ? "" : ", ") + source;
        return diff;
    }

    // What differs between the file's source of an entry and the catalog's; nothing
    // when the file gives none or the catalog keeps no sources.
    std::string SourceDiff(const std::map<int, CQVRecordSource>& stored, int id,
                           const std::optional<SourceEntry>& file) const
    {
        if (!file || !m_rows.sourcesKept)
            return "";
        const SourceEntry catalog = SourceOf(stored, id).value_or(SourceEntry());
        if (catalog == *file)
            return "";
        auto text = [](const SourceEntry& e)
        {
            return "\"" +
                   std::string(CQVRecordSource("", 0, e.document, e.edition, e.note).GetText()) +
                   "\"";
        };
        return "source " + text(catalog) + " in the catalog, " + text(*file) + " in the file";
    }

    // Writes the file's source of an added or replaced entry (none given: the
    // catalog's stays).
    bool StoreSource(const char* kind, int id, const std::optional<SourceEntry>& source)
    {
        if (!source || !m_rows.sourcesKept)
            return true;
        return CQVRecordSource::Store(
                   CQVRecordSource(kind, id, source->document, source->edition, source->note),
                   m_db) != 0;
    }

    // Every difference between the catalog's layers of a construction and the file's:
    // the number of layers, then each layer that differs (its material, thickness and
    // factor), then the demo picture flag, "; " between them.
    std::string ConstructionDiff(const CatalogRows::Composition* stored,
                                 const ConstructionPlan& p) const
    {
        const ConstructionEntry& k = *p.entry;
        ParsedComposition c;
        if (!stored)
            return k.layers.empty() && !k.demoPicture ? "" : "the catalog holds no layers for it";
        if (!c.Parse(*stored))
            return "the catalog's layer lists are not lists of numbers";
        std::string diff;
        auto add = [&](const std::string& part) { diff += (diff.empty() ? "" : "; ") + part; };
        if (c.ids.size() != k.layers.size())
            add(std::to_string(c.ids.size()) + " layers in the catalog, " +
                std::to_string(k.layers.size()) + " in the file");
        for (size_t l = 0; l < std::min(c.ids.size(), k.layers.size()); ++l)
        {
            const LayerEntry& file = k.layers[l];
            std::string layer;
            auto part = [&](const std::string& what)
            { layer += (layer.empty() ? "" : ", ") + what; };
            if (p.layerIds[l] != c.ids[l])
                part("material " + MaterialName(c.ids[l]) + " in the catalog, \"" +
                     Path({file.materialType.empty() ? TypeOfName(file) : file.materialType,
                           file.material}) +
                     "\" in the file");
            if (c.thick[l] != file.thicknessMm)
                part("thickness " + ShortestNumber(c.thick[l]) + " mm in the catalog, " +
                     ShortestNumber(file.thicknessMm) + " mm in the file");
            if (c.factors[l] != file.factor)
                part("factor " + ShortestNumber(c.factors[l]) + " in the catalog, " +
                     ShortestNumber(file.factor) + " in the file");
            if (!layer.empty())
                add("layer " + std::to_string(l + 1) + ": " + layer);
        }
        if ((stored->demo != 0) != k.demoPicture)
            add("demo picture flag differs");
        return diff;
    }

    // A catalog material by id as "type/name" in quotes, or by its id when the
    // catalog has no such row.
    std::string MaterialName(int id) const
    {
        for (const auto& m : m_rows.materials)
        {
            if (m.id != id)
                continue;
            for (const auto& t : m_rows.materialTypes)
                if (t.id == m.type)
                    return "\"" + Path({t.name, m.name}) + "\"";
        }
        return "ID " + std::to_string(id);
    }

    void Added(MergeEntry::Kind kind, const std::string& name)
    {
        m_report.added.push_back({kind, name, ""});
    }

    void Conflict(Action& action, MergeEntry::Kind kind, const std::string& name,
                  const std::string& diff)
    {
        if (m_options.replace)
        {
            action = Action::Replace;
            m_report.replaced.push_back({kind, name, diff});
        }
        else
        {
            action = Action::Refuse;
            m_report.refused.push_back({kind, name, diff});
        }
    }

    // Inserts a row (through the catalog's history) and gives its ID, 0 on failure.
    int Insert(const std::string& table, const Nerova::WrittenFields& fields)
    {
        int id = 0;
        if (!Nerova::RecordedInsert(m_db, table, fields, id))
            return 0;
        Step();
        return id;
    }

    // Sets the fields of the row with this id (through the catalog's history).
    bool Update(const std::string& table, const Nerova::WrittenFields& fields, int id)
    {
        long long affected = 0;
        if (!Nerova::RecordedUpdate(m_db, table, fields, id, affected) || affected != 1)
            return false;
        Step();
        return true;
    }

    void Step()
    {
        ++m_done;
        if (m_options.progress && (m_done % 256 == 0 || m_done == m_writes))
            m_options.progress(m_done, m_writes);
    }

    bool Apply(std::string& error)
    {
        // The rows to write, for the progress: a new construction is two (its name and
        // its layers), every other added entry one, a replaced one one when its row
        // (a material's values, a construction's layers) differs.
        m_writes = static_cast<long long>(m_report.added.size());
        for (const MergeEntry& e : m_report.added)
            m_writes += e.kind == MergeEntry::Kind::Construction;
        for (const MaterialPlan& p : m_materials)
            m_writes += p.action == Action::Replace && p.rowDiffers;
        for (const ConstructionPlan& p : m_constructions)
            m_writes += p.action == Action::Replace && p.layersDiffer;

        const Tables t;
        auto fail = [&]
        {
            error = std::string(m_db->GetLastError());
            return false;
        };

        for (size_t i = 0; i < m_doc.materialTypes.size(); ++i)
        {
            if (!m_materialTypeIds[i] &&
                !(m_materialTypeIds[i] =
                      Insert(t.materialType, {{"Name", m_doc.materialTypes[i].name}})))
                return fail();
        }
        for (MaterialPlan& p : m_materials)
        {
            const MaterialEntry& m = *p.entry;
            if (p.action == Action::Add)
            {
                if (!(p.id = Insert(t.material, {{"Name", m.name},
                                                 {"TTId", m_materialTypeIds[p.type]},
                                                 {"GMD", m.density},
                                                 {"DrXs", m.conductivity},
                                                 {"BRr", m.specificHeat}})))
                    return fail();
            }
            else if (p.action == Action::Replace && p.rowDiffers &&
                     !Update(
                         t.material,
                         {{"GMD", m.density}, {"DrXs", m.conductivity}, {"BRr", m.specificHeat}},
                         p.id))
                return fail();
            // A replace writes only what differs: an unchanged vapour row keeps its
            // source text, an unchanged source stays as it is.
            const bool written = p.action == Action::Add || p.action == Action::Replace;
            const auto perm = m.properties.find(kVapourPermeability);
            if (written && p.vapourDiffers && perm != m.properties.end())
            {
                CQVTimberingVapour row;
                row.TimberingId = p.id;
                row.Permeability = perm->second;
                const auto gain = m.properties.find(kMaxGain);
                if (gain != m.properties.end())
                    row.MaxGain = gain->second;
                row.Source = "导入";
                if (!CQVTimberingVapour::Store(row, m_db))
                    return fail();
            }
            if (written && p.sourceDiffers &&
                !StoreSource(CQVRecordSource::kMaterial, p.id, m.source))
                return fail();
        }
        for (size_t c = 0; c < m_doc.categories.size(); ++c)
        {
            if (!m_categoryIds[c] &&
                !(m_categoryIds[c] =
                      Insert(t.category, {{"Name", m_doc.categories[c].name},
                                          {"OrderId", m_doc.categories[c].order < 0
                                                          ? ++m_maxOrder
                                                          : m_doc.categories[c].order}})))
                return fail();
        }
        // Types and constructions set-based: a round trip per few hundred rows instead
        // of per row, which is what costs on a shared server. A new row is known by its
        // parent and name, unique among the rows an import adds.
        std::vector<Tavrel::SqlValue> types;
        for (TypePlan& tp : m_types)
        {
            if (tp.id)
                continue;
            types.emplace_back(m_doc.categories[tp.category].types[tp.index].name);
            types.emplace_back(m_categoryIds[tp.category]);
        }
        std::map<std::pair<int, std::string>, int> newType;
        if (!InsertMany(t.type, "Name,BSDLId", 2, types, " returning ID,Name,BSDLId",
                        [&](ResultSet& rs) { return ReadBack(rs, newType); }))
            return fail();
        for (TypePlan& tp : m_types)
        {
            if (tp.id)
                continue;
            const std::string& name = m_doc.categories[tp.category].types[tp.index].name;
            const auto found = newType.find({m_categoryIds[tp.category], name});
            if (found == newType.end())
            {
                error = "the new type \"" + name + "\" was not read back";
                return false;
            }
            tp.id = found->second;
        }
        for (const BoundaryWrite& b : m_boundaryWrites)
        {
            const bool ofType = std::string(b.kind) == CQVBoundary::kType;
            const int id = ofType ? m_types[b.typePlan].id : m_categoryIds[b.category];
            if (!CQVBoundary::Store(b.kind, id, StoredBoundary(b.entry), m_db))
                return fail();
        }
        std::vector<Tavrel::SqlValue> codes;
        std::vector<ConstructionPlan*> added;
        for (ConstructionPlan& p : m_constructions)
        {
            if (p.action != Action::Add)
                continue;
            codes.emplace_back(p.entry->name);
            codes.emplace_back(m_types[p.type].id);
            added.push_back(&p);
        }
        std::map<std::pair<int, std::string>, int> newCode;
        if (!InsertMany(t.code, "Name,BSTId", 2, codes, " returning ID,Name,BSTId",
                        [&](ResultSet& rs) { return ReadBack(rs, newCode); }))
            return fail();
        for (ConstructionPlan* p : added)
        {
            const auto found = newCode.find({m_types[p->type].id, p->entry->name});
            if (found == newCode.end())
            {
                error = "the new construction \"" + p->entry->name + "\" was not read back";
                return false;
            }
            p->codeId = found->second;
        }

        std::vector<Tavrel::SqlValue> compositions;
        std::string ids, thick, factors;
        for (ConstructionPlan& p : m_constructions)
        {
            if (p.action == Action::Same || p.action == Action::Refuse || !p.layersDiffer)
                continue;
            ids.clear();
            thick.clear();
            factors.clear();
            for (size_t l = 0; l < p.entry->layers.size(); ++l)
            {
                const int id = p.layerPlans[l] ? p.layerPlans[l]->id : p.layerIds[l];
                const char* sep = l ? "," : "";
                ids += sep + std::to_string(id);
                thick += sep + ListNumber(p.entry->layers[l].thicknessMm);
                factors += sep + ListNumber(p.entry->layers[l].factor);
            }
            const int demo = p.entry->demoPicture ? 1 : 0;
            if (p.compositionId)
            {
                if (!Update(t.composition,
                            {{"TIdS", ids},
                             {"HouDuS", thick},
                             {"XzXsS", factors},
                             {"HaveDemoBMP", demo}},
                            p.compositionId))
                    return fail();
                continue;
            }
            for (Tavrel::SqlValue v : Tavrel::SqlParams{p.codeId, ids, thick, factors, demo})
                compositions.push_back(std::move(v));
        }
        if (!InsertMany(t.composition, "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP", 5, compositions, "",
                        nullptr))
            return fail();
        for (const ConstructionPlan& p : m_constructions)
        {
            if ((p.action == Action::Add || p.action == Action::Replace) && p.sourceDiffers &&
                !StoreSource(CQVRecordSource::kConstruction, p.codeId, p.entry->source))
                return fail();
            if ((p.action == Action::Add || p.action == Action::Replace) && p.envelopeDiffers &&
                !StoreEnvelope(m_db, p.codeId, *p.entry))
                return fail();
        }
        return true;
    }

    // The (ID, Name, parent) rows an insert gave back, as (parent, name) → ID.
    static bool ReadBack(ResultSet& rs, std::map<std::pair<int, std::string>, int>& ids)
    {
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            SqlValue* c = &rs.cells[r * rs.Width()];
            int id = 0, parent = 0;
            std::string name;
            if (!Tavrel::ToInt(c[0], id) || !Text(c[1], name) || !Tavrel::ToInt(c[2], parent))
                return false;
            ids[{parent, std::move(name)}] = id;
        }
        return true;
    }

    // Inserts rows (values: width cells a row) with statements of up to kBatchRows
    // rows; with returning, each statement's result goes to take.
    bool InsertMany(const std::string& table, const std::string& columns, size_t width,
                    const std::vector<Tavrel::SqlValue>& values, const std::string& returning,
                    const std::function<bool(ResultSet&)>& take)
    {
        constexpr size_t kBatchRows = 200;
        const size_t rows = values.size() / width;
        std::string marks = "(?";
        for (size_t i = 1; i < width; ++i)
            marks += ",?";
        marks += ")";
        // With a history the new rows' ids are read back, and the rows recorded at the
        // end in one statement.
        const bool history = Nerova::IsHistoryKept(m_db);
        std::vector<int> ids;
        for (size_t first = 0; first < rows; first += kBatchRows)
        {
            const size_t n = std::min(kBatchRows, rows - first);
            std::string sql = "insert into " + table + " (" + columns + ") values " + marks;
            for (size_t i = 1; i < n; ++i)
                sql += "," + marks;
            sql += returning;
            const Tavrel::SqlParams params(values.begin() + first * width,
                                           values.begin() + (first + n) * width);
            if (take || history)
            {
                ResultSet rs;
                if (!m_db->Query(take ? sql : sql + " returning ID", params, rs) || rs.Rows() != n)
                    return false;
                for (size_t i = 0; i < n; ++i)
                    if (!Tavrel::ToInt(rs.cells[i * rs.Width()], ids.emplace_back()))
                        return false;
                if (take && !take(rs))
                    return false;
            }
            else if (!m_db->RunSql(sql, params))
                return false;
            for (size_t i = 0; i < n; ++i)
                Step();
        }
        return !history || Nerova::RecordAddedRows(m_db, table, ids);
    }

    Tavrel::CADODatabase* m_db;
    const CatalogDocument& m_doc;
    const MergeOptions& m_options;
    MergeReport& m_report;
    CatalogRows m_rows;
    std::vector<int> m_materialTypeIds, m_categoryIds;
    std::deque<MaterialPlan> m_materials; // stable addresses: constructions point at them
    std::vector<TypePlan> m_types;
    struct BoundaryWrite
    {
        const char* kind;
        size_t category, typePlan;
        BoundaryEntry entry;
    };
    std::vector<BoundaryWrite> m_boundaryWrites;
    std::vector<ConstructionPlan> m_constructions;
    long long m_writes = 0, m_done = 0;
    int m_maxOrder = 0;
    std::map<std::string, std::vector<std::string>> m_fileTypesOfName, m_catalogTypesOfName;
};
} // namespace

bool MergeCatalog(Tavrel::CADODatabase* db, const CatalogDocument& doc, const MergeOptions& options,
                  MergeReport& report, std::string& error)
{
    report = MergeReport();
    if (!db)
    {
        error = "no catalog database is open";
        return false;
    }
    // A dry run only reads, in one snapshot; a real merge is one transaction that
    // rolls back unless every write succeeded.
    std::unique_ptr<Tavrel::CADOReadSnapshot> snapshot;
    std::unique_ptr<Tavrel::CADOTransaction> tx;
    if (options.dryRun)
        snapshot = std::make_unique<Tavrel::CADOReadSnapshot>(db);
    else
        tx = std::make_unique<Tavrel::CADOTransaction>(db);
    if (!(options.dryRun ? snapshot->IsActive() : tx->IsActive()))
    {
        error = std::string(db->GetLastError());
        return false;
    }
    try
    {
        if (!Merger(db, doc, options, report).Run(error))
        {
            report = MergeReport();
            return false;
        }
    }
    catch (const InputError& e)
    {
        report = MergeReport();
        error = e.what();
        return false;
    }
    if (tx && !tx->Commit())
    {
        report = MergeReport();
        error = std::string(db->GetLastError());
        return false;
    }
    return true;
}
} // namespace envcat::interchange
