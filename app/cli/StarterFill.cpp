#include "StarterFill.h"

#include "CQVBoundary.h"
#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "CompositionLists.h"
#include "StarterCatalog.h"

#include <map>
#include <sstream>
#include <tuple>
#include <vector>

namespace cli
{
namespace
{
struct Material
{
    int id = 0;
    std::string key; // type and name
    double density = 0, conductivity = 0, specificHeat = 0;
    // The same material by value (the id differs between catalogs).
    bool SameAs(const Material& o) const
    {
        return key == o.key && density == o.density && conductivity == o.conductivity &&
               specificHeat == o.specificHeat;
    }
};

// A construction's layer, with its material's values: a construction whose material
// was changed is no longer the starter's.
struct Layer
{
    Material material;
    double thickness = 0, factor = 0;
    bool operator==(const Layer& o) const
    {
        return material.SameAs(o.material) && thickness == o.thickness && factor == o.factor;
    }
};

// The materials and the constructions (by category, type and name: id and layers;
// a construction whose composition cannot be read as layers is left out).
struct Rows
{
    std::map<std::string, Material> materials;
    std::map<std::string, std::pair<int, std::vector<Layer>>> constructions;
};

std::string Text(const Tavrel::SqlValue& v)
{
    std::string s;
    Tavrel::ToText(v, s);
    return s;
}

bool ReadRows(Tavrel::CADODatabase* db, Rows& rows, std::string& error)
{
    const std::vector<CString> t = envcat::CatalogTableNames();
    Tavrel::ResultSet rs;
    if (!db->Query("select m.ID, t.Name, m.Name, m.GMD, m.DrXs, m.BRr from " + t[5] + " m join " +
                       t[4] + " t on t.ID = m.TTId",
                   {}, rs))
    {
        error = db->GetLastError();
        return false;
    }
    std::map<int, Material> byId;
    for (size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* c = &rs.cells[r * 6];
        Material m;
        m.key = Text(c[1]) + '\x1f' + Text(c[2]);
        // A damaged row is no starter material.
        if (!Tavrel::ToInt(c[0], m.id) || !Tavrel::ToDouble(c[3], m.density) ||
            !Tavrel::ToDouble(c[4], m.conductivity) || !Tavrel::ToDouble(c[5], m.specificHeat))
            continue;
        byId[m.id] = m;
        // Two materials of one name in one type: neither is taken for the starter's.
        if (!rows.materials.emplace(m.key, m).second)
            rows.materials[m.key].id = 0;
    }
    if (!db->Query("select c.ID, d.Name, t.Name, c.Name, b.TIdS, b.HouDuS, b.XzXsS, "
                   "(select count(*) from " +
                       t[3] + " x where x.BSCId = c.ID) from " + t[2] + " c join " + t[1] +
                       " t on t.ID = c.BSTId join " + t[0] + " d on d.ID = t.BSDLId join " + t[3] +
                       " b on b.BSCId = c.ID",
                   {}, rs))
    {
        error = db->GetLastError();
        return false;
    }
    for (size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* c = &rs.cells[r * 8];
        int id = 0, compositions = 0;
        if (!Tavrel::ToInt(c[0], id) || !Tavrel::ToInt(c[7], compositions) || compositions != 1)
            continue;
        std::vector<int> ids;
        std::vector<double> thick, factors;
        if (!ReadCompositionLists(Text(c[4]), Text(c[5]), Text(c[6]), ids, thick, factors).empty())
            continue;
        std::vector<Layer> layers;
        for (size_t i = 0; i < ids.size() && byId.count(ids[i]); ++i)
        {
            Layer l;
            l.material = byId[ids[i]];
            l.thickness = thick[i];
            l.factor = factors[i];
            layers.push_back(l);
        }
        if (layers.size() != ids.size())
            continue;
        const std::string key = Text(c[1]) + '\x1f' + Text(c[2]) + '\x1f' + Text(c[3]);
        if (!rows.constructions.emplace(key, std::make_pair(id, layers)).second)
            rows.constructions[key].first = 0;
    }
    return true;
}

// The ids of the categories by name and of the types by category and type name; a name
// held twice is left out (neither row is taken for the starter's).
bool ReadTreeNames(Tavrel::CADODatabase* db, std::map<std::string, int>& categories,
                   std::map<std::string, int>& types, std::string& error)
{
    const std::vector<CString> t = envcat::CatalogTableNames();
    Tavrel::ResultSet rs;
    if (!db->Query("select ID, Name from " + t[0], {}, rs))
    {
        error = db->GetLastError();
        return false;
    }
    const auto keep = [](std::map<std::string, int>& to, const std::string& key, int id)
    {
        if (!to.emplace(key, id).second)
            to[key] = 0;
    };
    for (size_t r = 0; r < rs.Rows(); ++r)
    {
        int id = 0;
        if (Tavrel::ToInt(rs.cells[r * 2], id))
            keep(categories, Text(rs.cells[r * 2 + 1]), id);
    }
    if (!db->Query("select t.ID, d.Name, t.Name from " + t[1] + " t join " + t[0] +
                       " d on d.ID = t.BSDLId",
                   {}, rs))
    {
        error = db->GetLastError();
        return false;
    }
    for (size_t r = 0; r < rs.Rows(); ++r)
    {
        int id = 0;
        if (Tavrel::ToInt(rs.cells[r * 3], id))
            keep(types, Text(rs.cells[r * 3 + 1]) + '\x1f' + Text(rs.cells[r * 3 + 2]), id);
    }
    return true;
}

// The starter's boundary rows for the categories and types of the same names that have
// none.
bool FillBoundaries(Tavrel::CADODatabase* starter, Tavrel::CADODatabase* db, int& count,
                    std::string& error)
{
    std::map<std::string, int> names[2], starterNames[2];
    if (!ReadTreeNames(starter, starterNames[0], starterNames[1], error) ||
        !ReadTreeNames(db, names[0], names[1], error))
        return false;
    const char* kinds[2] = {CQVBoundary::kCategory, CQVBoundary::kType};
    for (int k = 0; k < 2; ++k)
    {
        std::map<int, ElementBoundary> starterRows, rows;
        if (!CQVBoundary::ReadAll(kinds[k], starterRows, starter) ||
            !CQVBoundary::ReadAll(kinds[k], rows, db))
        {
            error = "cannot read the boundaries: " + std::string(db->GetLastError());
            return false;
        }
        for (const auto& [name, starterId] : starterNames[k])
        {
            const auto boundary = starterRows.find(starterId);
            const auto ours = names[k].find(name);
            if (boundary == starterRows.end() || ours == names[k].end() || ours->second == 0 ||
                rows.count(ours->second))
                continue;
            if (!CQVBoundary::Store(kinds[k], ours->second, boundary->second, db))
            {
                error = "cannot store a boundary: " + std::string(db->GetLastError());
                return false;
            }
            ++count;
        }
    }
    return true;
}
} // namespace

bool FillStarterData(Tavrel::CADODatabase* db, StarterFillCount& count, std::string& error)
{
    count = StarterFillCount();
    // The starter catalog as init makes it, in a database of its own.
    Tavrel::CADODatabase starter;
    CString why;
    if (!starter.Open("sqlite::memory:") ||
        envcat::InitCatalog(&starter, false, why) != envcat::InitResult::Created)
    {
        error = "cannot make the starter catalog: " + (why.empty() ? starter.GetLastError() : why);
        return false;
    }
    Rows ours, theirs;
    std::map<int, CQVRecordSource> starterSources[2], sources[2];
    const char* kinds[2] = {CQVRecordSource::kMaterial, CQVRecordSource::kConstruction};
    if (!ReadRows(&starter, theirs, error) || !ReadRows(db, ours, error))
        return false;
    for (int k = 0; k < 2; ++k)
        if (!CQVRecordSource::ReadAll(kinds[k], starterSources[k], &starter) ||
            !CQVRecordSource::ReadAll(kinds[k], sources[k], db))
        {
            error = "cannot read the sources: " + std::string(db->GetLastError());
            return false;
        }
    std::vector<int> starterIds, ids;
    for (const auto& [key, m] : theirs.materials)
        starterIds.push_back(m.id);
    for (const auto& [key, m] : ours.materials)
        ids.push_back(m.id);
    std::map<int, CQVTimberingVapour> starterVapour, vapour;
    if (!CQVTimberingVapour::ReadByIds(starterIds, starterVapour, &starter) ||
        !CQVTimberingVapour::ReadByIds(ids, vapour, db))
    {
        error = "cannot read the vapour data: " + std::string(db->GetLastError());
        return false;
    }
    const Nerova::CHistoryAction upgrading("upgrade");
    const auto store = [&](CQVRecordSource source, int id)
    {
        source.RecordId = id;
        if (CQVRecordSource::Store(source, db))
            return true;
        error = "cannot store a source: " + std::string(db->GetLastError());
        return false;
    };
    for (const auto& [key, s] : theirs.materials)
    {
        const auto m = ours.materials.find(key);
        if (m == ours.materials.end() || m->second.id == 0 || !m->second.SameAs(s))
            continue;
        const int id = m->second.id;
        const auto source = starterSources[0].find(s.id);
        if (source != starterSources[0].end() && !sources[0].count(id))
        {
            if (!store(source->second, id))
                return false;
            ++count.materialSources;
        }
        const auto v = starterVapour.find(s.id);
        if (v != starterVapour.end() && !vapour.count(id))
        {
            CQVTimberingVapour row = v->second;
            row.TimberingId = id;
            if (!CQVTimberingVapour::Store(row, db))
            {
                error = "cannot store vapour data: " + std::string(db->GetLastError());
                return false;
            }
            ++count.vapour;
        }
    }
    for (const auto& [key, s] : theirs.constructions)
    {
        const auto c = ours.constructions.find(key);
        if (c == ours.constructions.end() || c->second.first == 0 || c->second.second != s.second)
            continue;
        const auto source = starterSources[1].find(s.first);
        if (source != starterSources[1].end() && !sources[1].count(c->second.first))
        {
            if (!store(source->second, c->second.first))
                return false;
            ++count.constructionSources;
        }
    }
    return FillBoundaries(&starter, db, count.boundaries, error);
}
} // namespace cli
