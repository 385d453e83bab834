#include "RestoreDependants.h"

#include "NumberText.h"

#include "CQVDBGlobalSetting.h"
#include "HistoryRows.h"
#include "RecordedWrites.h"

#include <set>
#include <string_view>

namespace Nerova::detail
{
namespace
{
constexpr const char* kVapourKey = "EnvcatVapour";
constexpr const char* kSourceKey = "EnvcatSource";

// The table of a settings key, the column its parent id is kept in, and the word for
// one of its rows in a message.
struct TableOf
{
    CString table, parentColumn, parentKey;
    const char* kind;
};

TableOf Describe(const CString& key)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    if (key == "TimberingType")
        return {s->GetTimberingTypeTableName(), "", "", "material type"};
    if (key == "Timbering")
        return {s->GetTimberingTableName(), "TTId", "TimberingType", "material"};
    if (key == "BSDaLei")
        return {s->GetBSDaLeiTableName(), "", "", "category"};
    if (key == "BSType")
        return {s->GetBSTypeTableName(), "BSDLId", "BSDaLei", "type"};
    if (key == "BSCode")
        return {s->GetBSCodeTableName(), "BSTId", "BSType", "construction"};
    if (key == "BoundingStructure")
        return {s->GetBoundingStructureTableName(), "BSCId", "BSCode", "layers"};
    return {key, "", "", ""};
}

std::vector<int> IdsOf(const std::map<int, RemovedRow>& rows)
{
    std::vector<int> ids;
    ids.reserve(rows.size());
    for (const auto& row : rows)
        ids.push_back(row.first);
    return ids;
}

// The material ids of a stored layer list; an element that is no integer names none.
std::vector<int> ListIds(const std::string& text)
{
    std::vector<int> ids;
    size_t from = 0;
    while (from <= text.size())
    {
        size_t to = text.find(',', from);
        if (to == std::string::npos)
            to = text.size();
        std::string_view piece(text.data() + from, to - from);
        while (!piece.empty() && (piece.front() == ' ' || piece.front() == '\t'))
            piece.remove_prefix(1);
        while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t'))
            piece.remove_suffix(1);
        int id = 0;
        if (Nerova::ParsePlainInteger(piece, id))
            ids.push_back(id);
        from = to + 1;
    }
    return ids;
}

// A row found pointing at a removed one.
struct Dependant
{
    CString key; // the settings key of its table
    int id = 0;  // its id (for the vapour data: the material's)
    RemovedRow row;
    CString text; // how a message names it
    // For the layers, vapour data and source of an entry: that entry.
    CString ownerKey;
    int owner = 0;
};

class Finder
{
public:
    Finder(Tavrel::CADODatabase* db, const RemovedRows& removed) : m_db(db), m_removed(removed) {}

    // Looks up which of the two tables of our own exist.
    bool Init()
    {
        return m_db->FindTable(kVapourKey, m_vapour) && m_db->FindTable(kSourceKey, m_sources);
    }

    // The rows that point at the rows of frontier (removed last), each once.
    bool Round(const RemovedRows& frontier, std::vector<Dependant>& found)
    {
        found.clear();
        m_seen.clear();
        auto ids = [&](const char* key)
        {
            const auto it = frontier.find(key);
            return it == frontier.end() ? std::vector<int>() : IdsOf(it->second);
        };
        const std::vector<int> materialTypes = ids("TimberingType"), materials = ids("Timbering"),
                               categories = ids("BSDaLei"), types = ids("BSType"),
                               codes = ids("BSCode");
        return Children("Timbering", materialTypes, found) &&
               Children("BSType", categories, found) && Children("BSCode", types, found) &&
               Users(materials, found) && Children("BoundingStructure", codes, found) &&
               Own(materials, codes, found);
    }

    // "material \"砌体/粘土砖\"": the kind and the path of names.
    CString Named(const CString& key, int id)
    {
        return CString(Describe(key).kind) + " \"" + Path(key, id) + "\"";
    }

    void Add(const Dependant& d) { m_removed[d.key][d.id] = d.row; }

private:
    // The rows of key whose parent column holds one of the ids.
    bool Children(const CString& key, const std::vector<int>& parents,
                  std::vector<Dependant>& found)
    {
        if (parents.empty())
            return true;
        const TableOf t = Describe(key);
        const auto [where, list] = IdsCondition(m_db, t.parentColumn, parents);
        Tavrel::ResultSet rs;
        const bool layers = key == "BoundingStructure";
        if (!m_db->Query("select ID," + CString(layers ? "''" : "Name") + "," + t.parentColumn +
                             " from " + t.table + " where " + where + " order by ID",
                         {list}, rs))
            return false;
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            Dependant d;
            d.key = key;
            const Tavrel::SqlValue* c = &rs.cells[r * rs.Width()];
            if (!Tavrel::ToInt(c[0], d.id) || !Tavrel::ToInt(c[2], d.row.parent))
                return false;
            Tavrel::ToText(c[1], d.row.name);
            const CString parentKey = Describe(key).parentKey;
            if (layers)
            {
                d.ownerKey = parentKey;
                d.owner = d.row.parent;
            }
            if (layers)
                Found(d, "the layers of " + Named(parentKey, d.row.parent), CString(), found);
            else
                Found(d, CString(), "its " + Named(parentKey, d.row.parent) + " is removed", found);
        }
        return true;
    }

    // The constructions with a layer of one of the removed materials.
    bool Users(const std::vector<int>& materials, std::vector<Dependant>& found)
    {
        if (materials.empty())
            return true;
        const std::set<int> gone(materials.begin(), materials.end());
        Tavrel::ResultSet rs;
        if (!m_db->Query("select BSCId,TIdS from " + Describe("BoundingStructure").table +
                             " order by ID",
                         {}, rs))
            return false;
        std::map<int, int> material; // construction → the removed material a layer names
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            int code = 0;
            std::string list;
            if (!Tavrel::ToInt(rs.cells[r * rs.Width()], code))
                return false;
            Tavrel::ToText(rs.cells[r * rs.Width() + 1], list);
            for (const int id : ListIds(list))
                if (gone.count(id) && !material.count(code))
                    material[code] = id;
        }
        for (const auto& [code, id] : material)
        {
            Dependant d;
            d.key = "BSCode";
            d.id = code;
            if (!Row("BSCode", code, d.row))
                return false;
            Found(d, CString(), "a layer of " + Named("Timbering", id) + ", which is removed",
                  found);
        }
        return true;
    }

    // The vapour data and the sources of removed materials and constructions.
    bool Own(const std::vector<int>& materials, const std::vector<int>& codes,
             std::vector<Dependant>& found)
    {
        if (m_vapour && !materials.empty())
        {
            const auto [where, list] = IdsCondition(m_db, "TimberingId", materials);
            Tavrel::ResultSet rs;
            if (!m_db->Query(CString("select TimberingId from ") + kVapourKey + " where " + where +
                                 " order by TimberingId",
                             {list}, rs))
                return false;
            for (size_t r = 0; r < rs.Rows(); ++r)
            {
                Dependant d;
                d.key = kVapourKey;
                if (!Tavrel::ToInt(rs.cells[r], d.id))
                    return false;
                d.ownerKey = "Timbering";
                d.owner = d.id;
                Found(d, "the vapour data of " + Named("Timbering", d.id), CString(), found);
            }
        }
        if (!m_sources)
            return true;
        for (const auto& [kind, key, ids] : {std::make_tuple("material", "Timbering", materials),
                                             std::make_tuple("construction", "BSCode", codes)})
        {
            if (ids.empty())
                continue;
            const auto [where, list] = IdsCondition(m_db, "RecordId", ids);
            Tavrel::ResultSet rs;
            if (!m_db->Query(CString("select ID,RecordId from ") + kSourceKey +
                                 " where RecordKind=? and " + where + " order by ID",
                             {std::string(kind), list}, rs))
                return false;
            for (size_t r = 0; r < rs.Rows(); ++r)
            {
                Dependant d;
                d.key = kSourceKey;
                d.ownerKey = key;
                if (!Tavrel::ToInt(rs.cells[r * 2], d.id) ||
                    !Tavrel::ToInt(rs.cells[r * 2 + 1], d.owner))
                    return false;
                Found(d, "the source of " + Named(key, d.owner), CString(), found);
            }
        }
        return true;
    }

    // Keeps d unless it was found already or is removed (a row found again in a later
    // round, through another row it points at).
    void Found(Dependant& d, const CString& text, const CString& why, std::vector<Dependant>& found)
    {
        const auto removed = m_removed.find(d.key);
        if ((removed != m_removed.end() && removed->second.count(d.id)) ||
            !m_seen.insert({d.key, d.id}).second)
            return;
        if (text.empty())
        {
            m_rows[d.key][d.id] = d.row;
            d.text = Named(d.key, d.id);
        }
        else
            d.text = text;
        if (!why.empty())
            d.text += " (" + why + ")";
        found.push_back(d);
    }

    // A row's name and parent: a removed row as it was, else as the table holds it now.
    bool Row(const CString& key, int id, RemovedRow& row)
    {
        for (const RemovedRows* rows : {&m_removed, &m_rows})
        {
            const auto table = rows->find(key);
            if (table == rows->end())
                continue;
            const auto it = table->second.find(id);
            if (it != table->second.end())
            {
                row = it->second;
                return true;
            }
        }
        const TableOf t = Describe(key);
        Tavrel::ResultSet rs;
        if (!m_db->Query("select Name," + (t.parentColumn.empty() ? CString("0") : t.parentColumn) +
                             " from " + t.table + " where ID=?",
                         {id}, rs))
            return false;
        row = RemovedRow();
        if (rs.Rows() > 0)
        {
            Tavrel::ToText(rs.cells[0], row.name);
            Tavrel::ToInt(rs.cells[1], row.parent);
        }
        m_rows[key][id] = row;
        return true;
    }

    // The path of names of a row ("砌体/粘土砖", "外墙/砖墙/240墙"); a row that cannot
    // be found is named by its id.
    CString Path(const CString& key, int id)
    {
        RemovedRow row;
        if (!Row(key, id, row) || row.name.empty())
            row.name = "ID " + std::to_string(id);
        const CString parent = Describe(key).parentKey;
        return parent.empty() ? CString(row.name) : Path(parent, row.parent) + "/" + row.name;
    }

    Tavrel::CADODatabase* m_db;
    RemovedRows m_removed;
    RemovedRows m_rows; // rows read for their names
    std::set<std::pair<CString, int>> m_seen;
    bool m_vapour = false, m_sources = false;
};

// The ids of the table (a settings key) that exist, among these.
bool Existing(Tavrel::CADODatabase* db, const CString& key, const std::vector<int>& ids,
              std::set<int>& out)
{
    out.clear();
    if (ids.empty())
        return true;
    const auto [where, list] = IdsCondition(db, "ID", ids);
    Tavrel::ResultSet rs;
    if (!db->Query("select ID from " + Describe(key).table + " where " + where, {list}, rs))
        return false;
    for (const Tavrel::SqlValue& cell : rs.cells)
    {
        int id = 0;
        if (!Tavrel::ToInt(cell, id))
            return false;
        out.insert(id);
    }
    return true;
}

CString KeyColumnOf(const CString& key)
{
    return key == kVapourKey ? "TimberingId" : "ID";
}
} // namespace

int FindMissingParents(Tavrel::CADODatabase* db, const RemovedRows& written,
                       const std::vector<std::pair<int, std::string>>& layerLists,
                       std::vector<CString>& missing)
{
    missing.clear();
    Finder finder(db, written);
    std::set<int> found;
    for (const auto& [key, rows] : written)
    {
        const CString parentKey = Describe(key).parentKey;
        if (parentKey.empty())
            continue;
        std::vector<int> parents;
        for (const auto& row : rows)
            parents.push_back(row.second.parent);
        if (!Existing(db, parentKey, parents, found))
            return 0;
        for (const auto& [id, row] : rows)
        {
            if (found.count(row.parent))
                continue;
            const CString what = key == "BoundingStructure"
                                     ? "the layers of construction ID " + std::to_string(row.parent)
                                     : CString(Describe(key).kind) + " \"" + row.name + "\"";
            missing.push_back(what + " (its " + Describe(parentKey).kind + ", ID " +
                              std::to_string(row.parent) + ", no longer exists)");
        }
    }
    for (const auto& [code, list] : layerLists)
    {
        const std::vector<int> materials = ListIds(list);
        if (!Existing(db, "Timbering", materials, found))
            return 0;
        for (size_t l = 0; l < materials.size(); ++l)
        {
            if (found.count(materials[l]))
                continue;
            missing.push_back("the layers of " + finder.Named("BSCode", code) + " (layer " +
                              std::to_string(l + 1) + " names material ID " +
                              std::to_string(materials[l]) + ", which no longer exists)");
            break;
        }
    }
    return 1;
}

int FindOrRemoveDependants(Tavrel::CADODatabase* db, RemovedRows removed, bool cascade,
                           std::vector<CString>& dependants, std::vector<CString>& removedToo,
                           int& deleted)
{
    dependants.clear();
    removedToo.clear();
    deleted = 0;
    Finder finder(db, removed);
    if (!finder.Init())
        return 0;
    RemovedRows frontier = std::move(removed);
    std::vector<Dependant> found;
    std::set<std::pair<CString, int>> cascaded; // entries the cascade removed
    while (!frontier.empty())
    {
        if (!finder.Round(frontier, found))
            return 0;
        frontier.clear();
        for (const Dependant& d : found)
        {
            if (!cascade)
            {
                dependants.push_back(d.text);
                continue;
            }
            const CString table =
                d.key == kVapourKey || d.key == kSourceKey ? d.key : Describe(d.key).table;
            if (!RecordedDelete(db, table, KeyColumnOf(d.key), d.id))
                return 0;
            ++deleted;
            // The layers, vapour data and source of an entry the cascade removes go
            // without a word of their own.
            if (!cascaded.count({d.ownerKey, d.owner}))
                removedToo.push_back(d.text);
            cascaded.insert({d.key, d.id});
            finder.Add(d);
            frontier[d.key][d.id] = d.row;
        }
    }
    return 1;
}
} // namespace Nerova::detail
