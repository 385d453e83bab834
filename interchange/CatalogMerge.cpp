#include "CatalogRows.h"
#include "CatalogStore.h"

#include "CatalogHistory.h"
#include "CatalogSchema.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace envcat::interchange
{
namespace
{
using namespace store;
using Tavrel::ResultSet;
using Tavrel::SqlValue;

// Whether a file's number is the catalog's: equal within a relative 1e-12, so a value
// that went through a spreadsheet keeping 15 significant digits (0.0666666666666667
// for 0.06666666666666667) is the same value, while any edit a user makes is a
// difference. Two NaNs (no value) are the same.
bool SameNumber(double stored, double file)
{
    if (stored == file || (std::isnan(stored) && std::isnan(file)))
        return true;
    return std::fabs(stored - file) <= 1e-12 * std::max(std::fabs(stored), std::fabs(file));
}

// The vapour row a file's material gives (a permeability or a thin sheet's resistance,
// with [Δw]); TimberingId 1 when it gives one, 0 when it gives none (the catalog's
// stays). The document's check has refused a material with both.
CQVTimberingVapour VapourOfFile(const MaterialEntry& m)
{
    CQVTimberingVapour row;
    const auto perm = m.properties.find(kVapourPermeability);
    const auto sheet = m.properties.find(kVapourResistance);
    if (perm == m.properties.end() && sheet == m.properties.end())
        return row;
    row.TimberingId = 1;
    if (sheet != m.properties.end())
        row.Resistance = sheet->second;
    else
        row.Permeability = perm->second;
    const auto gain = m.properties.find(kMaxGain);
    if (gain != m.properties.end())
        row.MaxGain = gain->second;
    return row;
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

bool SameBoundary(const BoundaryEntry& stored, const BoundaryEntry& file)
{
    return stored.side == file.side &&
           (stored.side != "unheated" || SameNumber(stored.temperatureC, file.temperatureC));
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
        PlanMaterials();
        PlanCategories();
    }

    // The file's material types and materials against the catalog's.
    void PlanMaterials()
    {
        // Material types by name, materials by type and name (the first row wins).
        std::map<std::string, int> typeIdOf;
        std::unordered_map<int, std::string> typeNameOf;
        for (const auto& t : m_rows.materialTypes)
        {
            typeIdOf.emplace(t.name, t.id);
            typeNameOf.emplace(t.id, t.name);
        }
        for (const auto& m : m_rows.materials)
        {
            const auto t = typeNameOf.find(m.type);
            if (t != typeNameOf.end())
                m_catalogMaterialOf.emplace(std::make_pair(t->second, m.name), &m);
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
                const auto row = m_catalogMaterialOf.find({type.name, m.name});
                const std::string name = Path({type.name, m.name});
                if (row == m_catalogMaterialOf.end())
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
        for (MaterialPlan& p : m_materials)
        {
            m_planOf.emplace(std::make_pair(m_doc.materialTypes[p.type].name, p.entry->name), &p);
            m_fileTypesOfName[p.entry->name].push_back(m_doc.materialTypes[p.type].name);
        }
        for (const auto& [key, row] : m_catalogMaterialOf)
            m_catalogTypesOfName[key.second].push_back(key.first);
    }

    // The file's categories, types and constructions against the catalog's.
    void PlanCategories()
    {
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
                    PlanConstruction(k, c, m_types.size() - 1, tp.id, codeIdOf, compositionOf);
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
        if (now && SameBoundary(*now, *entry))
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
        m_boundaryWrites.push_back({kind, category, typePlan, *entry, id == 0});
    }

    void
    PlanConstruction(const ConstructionEntry& k, size_t category, size_t type, int typeId,
                     const std::map<std::pair<int, std::string>, int>& codeIdOf,
                     const std::unordered_map<int, const CatalogRows::Composition*>& compositionOf)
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
            const auto fp = m_planOf.find(key);
            MaterialPlan* mp = fp == m_planOf.end() ? nullptr : fp->second;
            int id = 0;
            if (!mp)
            {
                const auto row = m_catalogMaterialOf.find(key);
                if (row == m_catalogMaterialOf.end())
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
        const CQVTimberingVapour given = VapourOfFile(m);
        if (given.TimberingId)
        {
            const auto stored = m_rows.vapour.find(row.id);
            const char* key = given.IsThinSheet() ? kVapourResistance : kVapourPermeability;
            const auto value = [](const CQVTimberingVapour& v)
            { return v.IsThinSheet() ? v.Resistance : v.Permeability; };
            if (stored == m_rows.vapour.end())
                diff = "no vapour data in the catalog, " + std::string(key) + " " +
                       ShortestNumber(value(given)) + " in the file";
            else if (stored->second.IsThinSheet() != given.IsThinSheet() ||
                     !SameNumber(value(stored->second), value(given)) ||
                     !SameNumber(stored->second.MaxGain, given.MaxGain))
            {
                // The key of each side where a thin sheet meets a permeability.
                const char* storedKey =
                    stored->second.IsThinSheet() ? kVapourResistance : kVapourPermeability;
                const bool sameKind = storedKey == key;
                // No [Δw] is "none", never "nan".
                const auto gain = [](double g)
                { return std::isnan(g) ? std::string("none") : ShortestNumber(g); };
                diff = "vapour data " + (sameKind ? "" : std::string(storedKey) + " ") +
                       ShortestNumber(value(stored->second)) + "/" + gain(stored->second.MaxGain) +
                       " in the catalog, " + (sameKind ? "" : std::string(key) + " ") +
                       ShortestNumber(value(given)) + "/" + gain(given.MaxGain) + " in the file (" +
                       (sameKind ? std::string(key) : "value") + "/max_gain)";
            }
        }
        p.vapourDiffers = !diff.empty();
        const size_t vapour = diff.size();
        auto field = [&](const char* what, double stored, double file)
        {
            if (!SameNumber(stored, file))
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
            if (!SameNumber(c.thick[l], file.thicknessMm))
                part("thickness " + ShortestNumber(c.thick[l]) + " mm in the catalog, " +
                     ShortestNumber(file.thicknessMm) + " mm in the file");
            if (!SameNumber(c.factors[l], file.factor))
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
        return ApplyMaterials(error) && ApplyTree(error) && ApplyConstructions(error);
    }

    bool Failed(std::string& error) const
    {
        error = std::string(m_db->GetLastError());
        return false;
    }

    // The rows of our own tables that the new entries get, written set-based after
    // them: a replaced entry's go through the records, which write only what differs.
    struct NewRows
    {
        std::vector<SqlValue> vapour, sources, boundaries;
    };

    // The material types and materials with their vapour data and sources.
    bool ApplyMaterials(std::string& error)
    {
        const Tables t;
        auto fail = [&] { return Failed(error); };
        std::vector<SqlValue> values;
        std::vector<size_t> newTypes;
        for (size_t i = 0; i < m_doc.materialTypes.size(); ++i)
        {
            if (m_materialTypeIds[i])
                continue;
            values.emplace_back(m_doc.materialTypes[i].name);
            newTypes.push_back(i);
        }
        std::vector<int> ids;
        if (!AddNamed(t.materialType, "Name", 1, values, nullptr, ids, error))
            return false;
        for (size_t i = 0; i < newTypes.size(); ++i)
            m_materialTypeIds[newTypes[i]] = ids[i];

        values.clear();
        std::vector<MaterialPlan*> added;
        for (MaterialPlan& p : m_materials)
        {
            if (p.action != Action::Add)
                continue;
            const MaterialEntry& m = *p.entry;
            for (SqlValue v : Tavrel::SqlParams{m.name, m_materialTypeIds[p.type], m.density,
                                                m.conductivity, m.specificHeat})
                values.push_back(std::move(v));
            added.push_back(&p);
        }
        if (!AddNamed(t.material, "Name,TTId,GMD,DrXs,BRr", 5, values, "TTId", ids, error))
            return false;
        for (size_t i = 0; i < added.size(); ++i)
            added[i]->id = ids[i];

        NewRows rows;
        const bool vapourTable = m_db->TableExists(envcat::kVapourTable);
        for (MaterialPlan& p : m_materials)
        {
            const MaterialEntry& m = *p.entry;
            if (p.action == Action::Replace && p.rowDiffers &&
                !Update(t.material,
                        {{"GMD", m.density}, {"DrXs", m.conductivity}, {"BRr", m.specificHeat}},
                        p.id))
                return fail();
            if (p.action != Action::Add && p.action != Action::Replace)
                continue;
            // A replace writes only what differs: an unchanged vapour row keeps its
            // source text, an unchanged source stays as it is.
            CQVTimberingVapour row = VapourOfFile(m);
            if (p.vapourDiffers && row.TimberingId)
            {
                row.TimberingId = p.id;
                row.Source = "导入";
                // A catalog without the table gets it from the records' first row, and
                // a thin sheet its resistance column when the table has none.
                if (p.action == Action::Add && vapourTable && !row.IsThinSheet())
                {
                    for (SqlValue v :
                         Tavrel::SqlParams{row.TimberingId, row.Permeability,
                                           std::isnan(row.MaxGain) ? SqlValue(Tavrel::SqlNull{})
                                                                   : SqlValue(row.MaxGain),
                                           std::string(row.Source)})
                        rows.vapour.push_back(std::move(v));
                }
                else if (!CQVTimberingVapour::Store(row, m_db))
                    return fail();
            }
            if (p.sourceDiffers &&
                !WriteSource(CQVRecordSource::kMaterial, p.action, p.id, m.source, rows))
                return fail();
        }
        return InsertMany(envcat::kVapourTable, "TimberingId,Permeability,MaxGain,Source", 4,
                          rows.vapour, "", nullptr, "TimberingId", false) &&
                       InsertSources(rows)
                   ? true
                   : fail();
    }

    // A source to write with an entry: a new entry's to the rows written set-based
    // (none given or an empty one: nothing), a replaced one's through the records.
    bool WriteSource(const char* kind, Action action, int id,
                     const std::optional<SourceEntry>& source, NewRows& rows)
    {
        if (action != Action::Add)
            return StoreSource(kind, id, source);
        if (!source || !m_rows.sourcesKept || *source == SourceEntry())
            return true;
        for (SqlValue v : Tavrel::SqlParams{std::string(kind), id, source->document,
                                            source->edition, source->note})
            rows.sources.push_back(std::move(v));
        return true;
    }

    bool InsertSources(NewRows& rows)
    {
        const bool ok =
            InsertMany(CQVRecordSource::GetTableName(), "RecordKind,RecordId,Document,Edition,Note",
                       5, rows.sources, "", nullptr, "ID", false);
        rows.sources.clear();
        return ok;
    }

    // The categories, the types and their boundaries.
    bool ApplyTree(std::string& error)
    {
        const Tables t;
        auto fail = [&] { return Failed(error); };
        // A round trip per few hundred rows instead of per row, which is what costs on
        // a shared server. A new row is known by its parent and name, unique among the
        // rows an import adds.
        std::vector<SqlValue> values;
        std::vector<size_t> newCategories;
        for (size_t c = 0; c < m_doc.categories.size(); ++c)
        {
            if (m_categoryIds[c])
                continue;
            values.emplace_back(m_doc.categories[c].name);
            values.emplace_back(m_doc.categories[c].order < 0 ? ++m_maxOrder
                                                              : m_doc.categories[c].order);
            newCategories.push_back(c);
        }
        std::vector<int> ids;
        if (!AddNamed(t.category, "Name,OrderId", 2, values, nullptr, ids, error))
            return false;
        for (size_t i = 0; i < newCategories.size(); ++i)
            m_categoryIds[newCategories[i]] = ids[i];

        values.clear();
        std::vector<TypePlan*> newTypes;
        for (TypePlan& tp : m_types)
        {
            if (tp.id)
                continue;
            values.emplace_back(m_doc.categories[tp.category].types[tp.index].name);
            values.emplace_back(m_categoryIds[tp.category]);
            newTypes.push_back(&tp);
        }
        if (!AddNamed(t.type, "Name,BSDLId", 2, values, "BSDLId", ids, error))
            return false;
        for (size_t i = 0; i < newTypes.size(); ++i)
            newTypes[i]->id = ids[i];

        // A new record's boundary set-based; one of a record that has a row, and any in
        // a catalog without the table (the records make it), through the records.
        NewRows rows;
        const bool boundaryTable = m_db->TableExists(envcat::kBoundaryTable);
        for (const BoundaryWrite& b : m_boundaryWrites)
        {
            const bool ofType = std::string(b.kind) == CQVBoundary::kType;
            const int id = ofType ? m_types[b.typePlan].id : m_categoryIds[b.category];
            const ElementBoundary boundary = StoredBoundary(b.entry);
            if (b.fresh && boundaryTable)
            {
                for (SqlValue v : Tavrel::SqlParams{
                         std::string(b.kind), id, std::string(ElementBoundary::Word(boundary.Side)),
                         boundary.Side == ElementBoundary::Kind::Unheated
                             ? SqlValue(boundary.TemperatureC)
                             : SqlValue(Tavrel::SqlNull{})})
                    rows.boundaries.push_back(std::move(v));
            }
            else if (!CQVBoundary::Store(b.kind, id, boundary, m_db))
                return fail();
        }
        return InsertMany(envcat::kBoundaryTable, "RecordKind,RecordId,Boundary,Temperature", 4,
                          rows.boundaries, "", nullptr, "ID", false)
                   ? true
                   : fail();
    }

    // The constructions' name rows, their layers and their sources.
    bool ApplyConstructions(std::string& error)
    {
        const Tables t;
        auto fail = [&] { return Failed(error); };
        // The rows go in in chunks: the values of all of them at once, beside the
        // document, would cost as much memory again as its layers (a million values for
        // 200 000 constructions).
        constexpr size_t kChunkRows = 10000;
        std::vector<SqlValue> codes;
        std::vector<ConstructionPlan*> added;
        std::vector<int> ids;
        const auto insertCodes = [&]
        {
            if (!AddNamed(t.code, "Name,BSTId", 2, codes, "BSTId", ids, error))
                return false;
            for (size_t i = 0; i < added.size(); ++i)
                added[i]->codeId = ids[i];
            codes.clear();
            added.clear();
            return true;
        };
        for (ConstructionPlan& p : m_constructions)
        {
            if (p.action != Action::Add)
                continue;
            codes.emplace_back(p.entry->name);
            codes.emplace_back(m_types[p.type].id);
            added.push_back(&p);
            if (added.size() >= kChunkRows && !insertCodes())
                return false;
        }
        if (!insertCodes())
            return false;

        std::vector<SqlValue> compositions;
        const auto insertCompositions = [&]
        {
            const bool ok = InsertMany(t.composition, "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP", 5,
                                       compositions, "", nullptr);
            compositions.clear();
            return ok;
        };
        std::string layerIds, thick, factors;
        for (ConstructionPlan& p : m_constructions)
        {
            if (p.action == Action::Same || p.action == Action::Refuse || !p.layersDiffer)
                continue;
            layerIds.clear();
            thick.clear();
            factors.clear();
            for (size_t l = 0; l < p.entry->layers.size(); ++l)
            {
                const int id = p.layerPlans[l] ? p.layerPlans[l]->id : p.layerIds[l];
                const char* sep = l ? "," : "";
                layerIds += sep + std::to_string(id);
                thick += sep + ListNumber(p.entry->layers[l].thicknessMm);
                factors += sep + ListNumber(p.entry->layers[l].factor);
            }
            const int demo = p.entry->demoPicture ? 1 : 0;
            if (p.compositionId)
            {
                if (!Update(t.composition,
                            {{"TIdS", layerIds},
                             {"HouDuS", thick},
                             {"XzXsS", factors},
                             {"HaveDemoBMP", demo}},
                            p.compositionId))
                    return fail();
                continue;
            }
            for (SqlValue v : Tavrel::SqlParams{p.codeId, layerIds, thick, factors, demo})
                compositions.push_back(std::move(v));
            if (compositions.size() >= kChunkRows * 5 && !insertCompositions())
                return fail();
        }
        if (!insertCompositions())
            return fail();
        NewRows rows;
        for (const ConstructionPlan& p : m_constructions)
        {
            if ((p.action == Action::Add || p.action == Action::Replace) && p.sourceDiffers &&
                !WriteSource(CQVRecordSource::kConstruction, p.action, p.codeId, p.entry->source,
                             rows))
                return fail();
            if ((p.action == Action::Add || p.action == Action::Replace) && p.envelopeDiffers &&
                !StoreEnvelope(m_db, p.codeId, *p.entry))
                return fail();
        }
        return InsertSources(rows) ? true : fail();
    }

    // Adds rows set-based (values: width cells a row, the name first) and gives their
    // ids in order. A new row is found again by its name and parent (parent: the second
    // column, or null when the name alone tells the row), unique among the rows an
    // import adds.
    bool AddNamed(const std::string& table, const std::string& columns, size_t width,
                  const std::vector<SqlValue>& values, const char* parent, std::vector<int>& ids,
                  std::string& error)
    {
        ids.clear();
        std::map<std::pair<int, std::string>, int> back;
        if (!InsertMany(table, columns, width, values,
                        std::string(" returning ID,Name,") + (parent ? parent : "0"),
                        [&](ResultSet& rs) { return ReadBack(rs, back); }))
            return Failed(error);
        for (size_t at = 0; at < values.size(); at += width)
        {
            int parentId = 0;
            const std::string* name = std::get_if<std::string>(&values[at]);
            if (parent && !Tavrel::ToInt(values[at + 1], parentId))
                name = nullptr;
            const auto found = name ? back.find({parentId, *name}) : back.end();
            if (found == back.end())
            {
                error = "a new row of " + table + " was not read back";
                return false;
            }
            ids.push_back(found->second);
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
    // rows; with returning, each statement's result goes to take. With a history the
    // rows are recorded as added, by their key column, in one statement at the end.
    // counted: each row is a step of the progress.
    bool InsertMany(const std::string& table, const std::string& columns, size_t width,
                    const std::vector<SqlValue>& values, const std::string& returning,
                    const std::function<bool(ResultSet&)>& take, const char* key = "ID",
                    bool counted = true)
    {
        constexpr size_t kBatchRows = 200;
        const size_t rows = values.size() / width;
        if (rows == 0)
            return true;
        std::string marks = "(?";
        for (size_t i = 1; i < width; ++i)
            marks += ",?";
        marks += ")";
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
                // The key comes first: the ID of a returning clause, else the key asked.
                ResultSet rs;
                if (!m_db->Query(take ? sql : sql + " returning " + key, params, rs) ||
                    rs.Rows() != n)
                    return false;
                for (size_t i = 0; i < n; ++i)
                    if (!Tavrel::ToInt(rs.cells[i * rs.Width()], ids.emplace_back()))
                        return false;
                if (take && !take(rs))
                    return false;
            }
            else if (!m_db->RunSql(sql, params))
                return false;
            for (size_t i = 0; counted && i < n; ++i)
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
        bool fresh; // the record is new
    };
    std::vector<BoundaryWrite> m_boundaryWrites;
    std::vector<ConstructionPlan> m_constructions;
    long long m_writes = 0, m_done = 0;
    int m_maxOrder = 0;
    std::map<std::string, std::vector<std::string>> m_fileTypesOfName, m_catalogTypesOfName;
    // The catalog's materials and the file's by type and name.
    std::map<std::pair<std::string, std::string>, const CatalogRows::Material*> m_catalogMaterialOf;
    std::map<std::pair<std::string, std::string>, MaterialPlan*> m_planOf;
};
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
