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

// Builds the document of the rows: every material type and material, and the
// categories (with a name, only that one and the materials its constructions use).
// The rows' construction names are moved into it.
class DocumentBuilder
{
public:
    DocumentBuilder(CatalogRows& rows, CatalogDocument& doc)
        : m_rows(rows), m_doc(doc),
          m_materialOfId(rows.materials, [](const CatalogRows::Material& m) { return m.id; })
    {
        m_doc = CatalogDocument();
    }

    bool Build(const std::string& category, std::string& error)
    {
        if (!Materials(error))
            return false;
        m_onlyUsed = !category.empty();
        bool found = category.empty();
        for (const auto& c : m_rows.categories)
        {
            if (!category.empty() && c.name != category)
                continue;
            found = true;
            if (!Category(c, error))
                return false;
        }
        if (!found)
        {
            error = "the catalog has no category \"" + category + "\"";
            return false;
        }
        if (m_onlyUsed)
            KeepUsedMaterials();
        return true;
    }

private:
    // The material types and materials, and per material row where the document holds
    // it and a layer of it (each layer a copy of that, its numbers set).
    bool Materials(std::string& error)
    {
        std::unordered_map<int, size_t> typeOfId; // material type ID → index in doc
        for (const auto& t : m_rows.materialTypes)
        {
            typeOfId.emplace(t.id, m_doc.materialTypes.size());
            m_doc.materialTypes.push_back({t.name, {}, {}});
        }
        m_materialRefs.reserve(m_rows.materials.size());
        m_layerOf.reserve(m_rows.materials.size());
        for (const auto& m : m_rows.materials)
        {
            const auto t = typeOfId.find(m.type);
            if (t == typeOfId.end())
            {
                error = "material \"" + m.name + "\" (ID " + std::to_string(m.id) +
                        ") names a material type that does not exist (TTId " +
                        std::to_string(m.type) + ")";
                return false;
            }
            auto& list = m_doc.materialTypes[t->second].materials;
            m_materialOfId.Add(m.id, &m);
            m_materialRefs.push_back({t->second, list.size()});
            m_layerOf.push_back({m_doc.materialTypes[t->second].name, m.name, 0.0, 1.0, {}});
            MaterialEntry e;
            e.name = m.name;
            e.density = m.density;
            e.conductivity = m.conductivity;
            e.specificHeat = m.specificHeat;
            const auto vapour = m_rows.vapour.find(m.id);
            if (vapour != m_rows.vapour.end())
            {
                if (vapour->second.IsThinSheet())
                    e.properties[kVapourResistance] = vapour->second.Resistance;
                else
                    e.properties[kVapourPermeability] = vapour->second.Permeability;
                if (!std::isnan(vapour->second.MaxGain))
                    e.properties[kMaxGain] = vapour->second.MaxGain;
            }
            e.source = SourceOf(m_rows.materialSources, m.id);
            list.push_back(std::move(e));
        }
        for (const auto& c : m_rows.compositions)
            m_compositionOf.Add(c.code, &c); // the first row of a construction wins
        for (auto& c : m_rows.codes)
            m_codesOfType[c.type].push_back(&c);
        for (const auto& t : m_rows.types)
            m_typesOfCategory[t.category].push_back(&t);
        return true;
    }

    bool Category(const CatalogRows::Category& c, std::string& error)
    {
        CategoryEntry cat;
        cat.name = c.name;
        cat.order = c.order;
        cat.boundary = BoundaryOf(m_rows.categoryBoundaries, c.id);
        for (const CatalogRows::Type* t : m_typesOfCategory[c.id])
        {
            TypeEntry type;
            type.name = t->name;
            type.boundary = BoundaryOf(m_rows.typeBoundaries, t->id);
            std::vector<CatalogRows::Code*>& codes = m_codesOfType[t->id];
            type.constructions.reserve(codes.size());
            for (CatalogRows::Code* k : codes)
            {
                ConstructionEntry& code = type.constructions.emplace_back();
                // Each construction row is read once: its name moves into the document.
                code.name = std::move(k->name);
                code.source = SourceOf(m_rows.constructionSources, k->id);
                EnvelopeOf(m_rows, k->id, code);
                const CatalogRows::Composition* comp = m_compositionOf.Find(k->id);
                if (comp && !Layers(*comp, code, error))
                {
                    error = "construction \"" + Path({c.name, t->name, code.name}) + "\": " + error;
                    return false;
                }
            }
            cat.types.push_back(std::move(type));
        }
        m_doc.categories.push_back(std::move(cat));
        return true;
    }

    // The construction's layers from its stored lists; false with the reason when the
    // lists are damaged or name a material that does not exist.
    bool Layers(const CatalogRows::Composition& comp, ConstructionEntry& code, std::string& error)
    {
        code.demoPicture = comp.demo != 0;
        if (!m_parsed.Parse(comp))
        {
            error = m_parsed.damage;
            return false;
        }
        code.layers.reserve(m_parsed.ids.size());
        for (size_t l = 0; l < m_parsed.ids.size(); ++l)
        {
            const CatalogRows::Material* row = m_materialOfId.Find(m_parsed.ids[l]);
            if (!row)
            {
                error = "layer " + std::to_string(l + 1) + " names material ID " +
                        std::to_string(m_parsed.ids[l]) + ", which does not exist";
                return false;
            }
            const size_t at = static_cast<size_t>(row - m_rows.materials.data());
            if (m_onlyUsed)
                m_used.insert({m_materialRefs[at].type, m_materialRefs[at].index});
            LayerEntry& layer = code.layers.emplace_back(m_layerOf[at]);
            layer.thicknessMm = m_parsed.thick[l];
            layer.factor = m_parsed.factors[l];
        }
        return true;
    }

    // Only the materials the category's constructions use, in their types.
    void KeepUsedMaterials()
    {
        std::vector<MaterialTypeEntry> kept;
        for (size_t t = 0; t < m_doc.materialTypes.size(); ++t)
        {
            MaterialTypeEntry type{m_doc.materialTypes[t].name, {}, {}};
            for (size_t m = 0; m < m_doc.materialTypes[t].materials.size(); ++m)
            {
                if (m_used.count({t, m}))
                    type.materials.push_back(m_doc.materialTypes[t].materials[m]);
            }
            if (!type.materials.empty())
                kept.push_back(std::move(type));
        }
        m_doc.materialTypes = std::move(kept);
    }

    struct MaterialRef
    {
        size_t type, index;
    };

    CatalogRows& m_rows;
    CatalogDocument& m_doc;
    IdIndex<const CatalogRows::Material> m_materialOfId;
    IdIndex<const CatalogRows::Composition> m_compositionOf{
        m_rows.compositions, [](const CatalogRows::Composition& c) { return c.code; }};
    std::vector<MaterialRef> m_materialRefs; // per material row
    std::vector<LayerEntry> m_layerOf;       // per material row
    std::unordered_map<int, std::vector<CatalogRows::Code*>> m_codesOfType;
    std::unordered_map<int, std::vector<const CatalogRows::Type*>> m_typesOfCategory;
    ParsedComposition m_parsed;
    bool m_onlyUsed = false;
    std::set<std::pair<size_t, size_t>> m_used; // materials the exported constructions name
};

bool BuildDocument(CatalogRows& rows, const std::string& category, CatalogDocument& doc,
                   std::string& error)
{
    return DocumentBuilder(rows, doc).Build(category, error);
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
