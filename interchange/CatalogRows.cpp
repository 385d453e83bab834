#include "CatalogRows.h"

#include "CQVDBGlobalSetting.h"
#include "CompositionLists.h"

namespace envcat::interchange::store
{
using Tavrel::SqlValue;

Tables::Tables()
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    category = s->GetBSDaLeiTableName();
    type = s->GetBSTypeTableName();
    code = s->GetBSCodeTableName();
    composition = s->GetBoundingStructureTableName();
    materialType = s->GetTimberingTypeTableName();
    material = s->GetTimberingTableName();
}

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

namespace
{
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
} // namespace

std::optional<BoundaryEntry> BoundaryOf(const std::map<int, ElementBoundary>& boundaries, int id)
{
    const auto it = boundaries.find(id);
    if (it == boundaries.end())
        return std::nullopt;
    return BoundaryEntry{ElementBoundary::Word(it->second.Side), it->second.TemperatureC};
}

std::optional<SourceEntry> SourceOf(const std::map<int, CQVRecordSource>& sources, int id)
{
    const auto it = sources.find(id);
    if (it == sources.end())
        return std::nullopt;
    return SourceEntry{it->second.Document, it->second.Edition, it->second.Note};
}

// The absorptance and bridges of the constructions read so far; all of them (every
// construction read) in one statement per table rather than one per 500 ids.
bool ReadEnvelope(Tavrel::CADODatabase* db, CatalogRows& rows, bool all, std::string& error)
{
    rows.absorptance.clear();
    rows.bridges.clear();
    bool read = false;
    if (all)
        read = CQVSolarAbsorptance::ReadAll(rows.absorptance, db) &&
               CQVThermalBridge::ReadAll(rows.bridges, db);
    else
    {
        std::vector<int> ids;
        ids.reserve(rows.codes.size());
        for (const auto& c : rows.codes)
            ids.push_back(c.id);
        read = CQVSolarAbsorptance::ReadByIds(ids, rows.absorptance, db) &&
               CQVThermalBridge::ReadByIds(ids, rows.bridges, db);
    }
    if (read)
        return true;
    error =
        "the absorptance and thermal bridges cannot be read: " + std::string(db->GetLastError());
    return false;
}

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

bool LoadCodeRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error, int category)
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
           ReadEnvelope(db, rows, category <= 0, error);
}

bool LoadRows(Tavrel::CADODatabase* db, CatalogRows& rows, std::string& error)
{
    return LoadTreeRows(db, rows, error) && LoadCodeRows(db, rows, error);
}

bool ParsedComposition::Parse(const CatalogRows::Composition& c)
{
    damage = ReadCompositionLists(c.ids, c.thick, c.factors, ids, thick, factors);
    // A construction stored without layers is exported as one without layers.
    if (ids.empty() && thick.empty() && factors.empty())
        damage.clear();
    return damage.empty();
}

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
} // namespace envcat::interchange::store
