#include "CatalogRows.h"
#include "CatalogStore.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

namespace envcat::interchange
{
namespace
{
using namespace store;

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
} // namespace envcat::interchange
