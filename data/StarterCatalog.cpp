#include "StarterCatalog.h"

#include "CatalogSchema.h"
#include "NumberText.h"

#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace envcat
{
namespace
{
using Row = std::vector<std::string>;

// A number field of the compiled-in starter data; a text that is no plain decimal
// number stops the load.
double Number(const std::string& text)
{
    double v = 0.0;
    if (!Nerova::ParsePlainDecimal(text, v))
        throw std::runtime_error("'" + text + "' is not a number");
    return v;
}

// The starter files are plain comma-separated text without quoting.
std::vector<Row> ParseCsv(const char* text)
{
    std::vector<Row> rows;
    std::istringstream in(text);
    std::string line;
    bool header = true;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (header)
        {
            header = false;
            continue;
        }
        Row row;
        std::string cell;
        std::istringstream ls(line);
        while (std::getline(ls, cell, ','))
            row.push_back(cell);
        if (!line.empty() && line.back() == ',')
            row.emplace_back();
        rows.push_back(row);
    }
    return rows;
}

const char* const kCategories[] = {"外墙", "内墙", "屋面", "楼板", "门", "窗"};

class Loader
{
public:
    Loader(Tavrel::CADODatabase* db, CString& error) : m_db(db), m_error(error) {}

    // Inserts a row and gives its new ID, or 0 with the error set.
    int Insert(const CString& table, const CString& columns, const Tavrel::SqlParams& values)
    {
        CString marks;
        for (size_t i = 0; i < values.size(); ++i)
            marks += i ? ",?" : "?";
        Tavrel::ResultSet rs;
        int id = 0;
        if (!m_db->Query("insert into " + table + " (" + columns + ") values (" + marks +
                             ") returning ID",
                         values, rs) ||
            rs.Rows() != 1 || !Tavrel::ToInt(rs.cells[0], id))
        {
            m_error = m_db->GetLastError();
            return 0;
        }
        return id;
    }

    // The source row of a record from the three source columns that begin at `first`
    // (none when they are all empty or the row has none).
    bool InsertSource(const char* kind, int id, const Row& r, size_t first)
    {
        if (r.size() < first + 3 ||
            (r[first].empty() && r[first + 1].empty() && r[first + 2].empty()))
            return true;
        return Insert(kSourceTable, "RecordKind,RecordId,Document,Edition,Note",
                      {std::string(kind), id, r[first], r[first + 1], r[first + 2]}) != 0;
    }

    bool Fail(const std::string& what)
    {
        m_error = what;
        return false;
    }

    bool Load()
    {
        const std::vector<CString> t = CatalogTableNames();
        std::map<std::string, int> materialType, material, category, type;

        for (const Row& r : ParseCsv(StarterMaterialsCsv()))
        {
            if (r.size() < 5)
                return Fail("starter materials: a row has fewer than 5 fields");
            int& tt = materialType[r[0]];
            if (tt == 0 && !(tt = Insert(t[4], "Name", {r[0]})))
                return false;
            const int id = Insert(t[5], "Name,TTId,GMD,DrXs,BRr",
                                  {r[1], tt, Number(r[2]), Number(r[3]), Number(r[4])});
            if (!id)
                return false;
            material[r[1]] = id;
            if (!InsertSource("material", id, r, 5))
                return false;
        }

        for (const Row& r : ParseCsv(StarterVapourCsv()))
        {
            if (r.size() < 4)
                return Fail("starter vapour data: a row has fewer than 4 fields");
            const auto mat = material.find(r[0]);
            if (mat == material.end())
                return Fail("starter vapour data: unknown material " + r[0]);
            const Tavrel::SqlValue gain =
                r[2].empty() ? Tavrel::SqlValue(Tavrel::SqlNull{}) : Tavrel::SqlValue(Number(r[2]));
            // A thin sheet gives its resistance H (fifth field) and permeability 0.
            const Tavrel::SqlValue resistance = r.size() < 5 || r[4].empty()
                                                    ? Tavrel::SqlValue(Tavrel::SqlNull{})
                                                    : Tavrel::SqlValue(Number(r[4]));
            if (!m_db->RunSql(CString("insert into ") + kVapourTable +
                                  " (TimberingId,Permeability,MaxGain,Source,Resistance) values "
                                  "(?,?,?,?,?)",
                              {mat->second, Number(r[1]), gain, r[3], resistance}))
            {
                m_error = m_db->GetLastError();
                return false;
            }
        }

        int order = 0;
        for (const char* c : kCategories)
        {
            const int id = Insert(t[0], "Name,OrderId", {std::string(c), ++order});
            if (!id)
                return false;
            category[c] = id;
            // Elements between two heated rooms; the others face the outdoor air.
            const bool interior = std::string(c) == "内墙" || std::string(c) == "楼板";
            if (!m_db->RunSql(CString("insert into ") + kBoundaryTable +
                                  " (RecordKind,RecordId,Boundary) values ('category',?,?)",
                              {id, std::string(interior ? "interior" : "exterior")}))
            {
                m_error = m_db->GetLastError();
                return false;
            }
        }

        // Constructions: rows of one construction are consecutive, layer 1 outside.
        struct Pending
        {
            int code = 0;
            CString ids, thick, factors;
        } cur;
        auto flush = [&]() -> bool
        {
            if (!cur.code)
                return true;
            const bool ok = Insert(t[3], "BSCId,TIdS,HouDuS,XzXsS,HaveDemoBMP",
                                   {cur.code, std::string(cur.ids), std::string(cur.thick),
                                    std::string(cur.factors), 0}) != 0;
            cur = Pending();
            return ok;
        };
        std::string lastKey;
        for (const Row& r : ParseCsv(StarterConstructionsCsv()))
        {
            if (r.size() < 7)
                return Fail("starter constructions: a row has fewer than 7 fields");
            const auto cat = category.find(r[0]);
            if (cat == category.end())
                return Fail("starter constructions: unknown category " + r[0]);
            const auto mat = material.find(r[4]);
            if (mat == material.end())
                return Fail("starter constructions: unknown material " + r[4]);
            int& ty = type[r[0] + "\x1f" + r[1]];
            if (ty == 0 && !(ty = Insert(t[1], "Name,BSDLId", {r[1], cat->second})))
                return false;
            const std::string key = r[0] + "\x1f" + r[1] + "\x1f" + r[2];
            if (key != lastKey)
            {
                if (!flush())
                    return false;
                lastKey = key;
                if (!(cur.code = Insert(t[2], "Name,BSTId", {r[2], ty})) ||
                    !InsertSource("construction", cur.code, r, 7))
                    return false;
            }
            const char* sep = cur.ids.IsEmpty() ? "" : ",";
            cur.ids += sep + FormatString("%d", mat->second);
            cur.thick += sep + FormatString("%.2f", Number(r[5]));
            cur.factors += sep + FormatString("%.2f", Number(r[6]));
        }
        if (!flush())
            return false;
        // A floor ventilated from below faces the outdoor air, unlike its category.
        const auto raised = type.find(std::string("楼板\x1f架空楼板"));
        if (raised != type.end() &&
            !m_db->RunSql(CString("insert into ") + kBoundaryTable +
                              " (RecordKind,RecordId,Boundary) values ('type',?,'exterior')",
                          {raised->second}))
        {
            m_error = m_db->GetLastError();
            return false;
        }
        return true;
    }

private:
    Tavrel::CADODatabase* m_db;
    CString& m_error;
};
} // namespace

const char* const* StarterCategoryOrder(int& count)
{
    count = static_cast<int>(sizeof kCategories / sizeof kCategories[0]);
    return kCategories;
}

bool CatalogHasRows(Tavrel::CADODatabase* db, bool& hasRows, CString& error)
{
    hasRows = false;
    for (const CString& table : CatalogTableNames())
    {
        bool exists = false;
        if (!db->FindTable(table, exists))
        {
            error = db->GetLastError();
            return false;
        }
        if (!exists)
            continue;
        const int n = CountRows(db, table);
        if (n < 0)
        {
            error = "cannot count the rows of " + table + ": " + db->GetLastError();
            return false;
        }
        if (n > 0)
        {
            hasRows = true;
            return true;
        }
    }
    return true;
}

InitResult InitCatalog(Tavrel::CADODatabase* db, bool force, CString& error)
{
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return InitResult::Failed;
    }
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
    {
        error = db->GetLastError();
        return InitResult::Failed;
    }
    if (!CreateSchema(db, error))
        return InitResult::Failed;
    bool hasRows = false;
    if (!CatalogHasRows(db, hasRows, error))
        return InitResult::Failed;
    if (hasRows)
    {
        if (!force)
            return InitResult::NotEmpty;
        std::vector<CString> tables = CatalogTableNames();
        tables.push_back(kVapourTable);
        tables.push_back(kSourceTable);
        tables.push_back(kBoundaryTable);
        for (const CString& table : tables)
        {
            if (!db->RunSql("delete from " + table, {}))
            {
                error = db->GetLastError();
                return InitResult::Failed;
            }
        }
    }
    try
    {
        if (!Loader(db, error).Load())
            return InitResult::Failed;
    }
    catch (const std::exception& e) // a malformed number in the starter data
    {
        error = std::string("starter catalog: ") + e.what();
        return InitResult::Failed;
    }
    if (!tx.Commit())
    {
        error = db->GetLastError();
        return InitResult::Failed;
    }
    return InitResult::Created;
}
} // namespace envcat
