#include "CQVBoundary.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "RecordDatabase.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
using envcat::DatabaseOr;

constexpr double kLowestC = -60.0, kHighestC = 60.0;

// The row of one record, or none: found false. Zero on a failed read or a damaged row.
int ReadOne(Tavrel::CADODatabase* db, const char* kind, int recordId, ElementBoundary& out,
            bool& found)
{
    found = false;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select Boundary, Temperature from ") + envcat::kBoundaryTable +
                       " where RecordKind = ? and RecordId = ?",
                   {std::string(kind), recordId}, rs))
        return 0;
    if (rs.Rows() == 0)
        return 1;
    std::string word;
    ElementBoundary b;
    if (!Tavrel::ToText(rs.cells[0], word) || !ElementBoundary::FromWord(word, b.Side))
        return 0;
    if (!std::holds_alternative<Tavrel::SqlNull>(rs.cells[1]) &&
        !Tavrel::ToDouble(rs.cells[1], b.TemperatureC))
        return 0;
    if (b.Side != ElementBoundary::Kind::Unheated)
        b.TemperatureC = std::nan("");
    if (!b.IsValid())
        return 0;
    out = b;
    found = true;
    return 1;
}

// The parent id in a host table (a type's category, a construction's type); 0 none.
int ReadParent(Tavrel::CADODatabase* db, const CString& table, const char* column, int id,
               int& parent)
{
    parent = 0;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select ") + column + " from " + table + " where ID = ?", {id}, rs))
        return 0;
    return rs.Rows() == 0 || Tavrel::ToInt(rs.cells[0], parent);
}
} // namespace

const char* ElementBoundary::Word(Kind kind)
{
    switch (kind)
    {
    case Kind::Interior:
        return "interior";
    case Kind::Unheated:
        return "unheated";
    case Kind::Exterior:
        break;
    }
    return "exterior";
}

bool ElementBoundary::FromWord(const std::string& word, Kind& kind)
{
    for (Kind k : {Kind::Exterior, Kind::Interior, Kind::Unheated})
        if (word == Word(k))
        {
            kind = k;
            return true;
        }
    return false;
}

std::string ElementBoundary::Caption() const
{
    switch (Side)
    {
    case Kind::Interior:
        return "采暖房间";
    case Kind::Unheated:
    {
        char text[64];
        std::snprintf(text, sizeof text, "不采暖空间或地面 %.1f°C", TemperatureC);
        return text;
    }
    case Kind::Exterior:
        break;
    }
    return "室外";
}

bool ElementBoundary::IsValid() const
{
    if (Side != Kind::Unheated)
        return std::isnan(TemperatureC);
    return std::isfinite(TemperatureC) && TemperatureC >= kLowestC && TemperatureC <= kHighestC;
}

bool ElementBoundary::operator==(const ElementBoundary& other) const
{
    return Side == other.Side && (Side != Kind::Unheated || TemperatureC == other.TemperatureC);
}

int CQVBoundary::ReadAll(const char* kind, std::map<int, ElementBoundary>& out,
                         Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBoundaryTable))
        return 1;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select RecordId, Boundary, Temperature from ") +
                       envcat::kBoundaryTable + " where RecordKind = ? order by RecordId",
                   {std::string(kind)}, rs))
        return 0;
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
        int id = 0;
        std::string word;
        ElementBoundary b;
        if (!Tavrel::ToInt(cells[0], id) || !Tavrel::ToText(cells[1], word) ||
            !ElementBoundary::FromWord(word, b.Side))
            return 0;
        if (!std::holds_alternative<Tavrel::SqlNull>(cells[2]) &&
            !Tavrel::ToDouble(cells[2], b.TemperatureC))
            return 0;
        if (b.Side != ElementBoundary::Kind::Unheated)
            b.TemperatureC = std::nan("");
        if (!b.IsValid())
            return 0;
        out[id] = b;
    }
    return 1;
}

int CQVBoundary::ReadForType(int typeId, ElementBoundary& out, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    out = ElementBoundary();
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBoundaryTable))
        return 1;
    bool found = false;
    if (!ReadOne(db, kType, typeId, out, found))
        return 0;
    if (found)
        return 1;
    int category = 0;
    if (!ReadParent(db, CQVDBGlobalSetting::GetGlobalSetting()->GetBSTypeTableName(), "BSDLId",
                    typeId, category))
        return 0;
    return category == 0 || ReadOne(db, kCategory, category, out, found);
}

int CQVBoundary::ReadForConstruction(int constructionId, ElementBoundary& out,
                                     Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    out = ElementBoundary();
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBoundaryTable) || constructionId <= 0)
        return 1;
    int type = 0;
    if (!ReadParent(db, CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName(), "BSTId",
                    constructionId, type))
        return 0;
    return type == 0 || ReadForType(type, out, db);
}

int CQVBoundary::Store(const char* kind, int recordId, const ElementBoundary& boundary,
                       Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen() || recordId <= 0 || !boundary.IsValid() ||
        (std::strcmp(kind, kCategory) != 0 && std::strcmp(kind, kType) != 0))
        return 0;
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return 0;
    // A catalog made before the table existed gets it with its first boundary.
    if (!db->TableExists(envcat::kBoundaryTable) &&
        !db->RunSql(envcat::BoundaryTableDdl(db->GetEngine())))
        return 0;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select ID from ") + envcat::kBoundaryTable +
                       " where RecordKind = ? and RecordId = ?",
                   {std::string(kind), recordId}, rs))
        return 0;
    const Tavrel::SqlValue temperature = boundary.Side == ElementBoundary::Kind::Unheated
                                             ? Tavrel::SqlValue(boundary.TemperatureC)
                                             : Tavrel::SqlValue(Tavrel::SqlNull{});
    Nerova::WrittenFields fields = {{"Boundary", std::string(ElementBoundary::Word(boundary.Side))},
                                    {"Temperature", temperature}};
    int id = 0;
    if (rs.Rows() > 0)
    {
        long long changed = 0;
        if (!Tavrel::ToInt(rs.cells[0], id) ||
            !Nerova::RecordedUpdate(db, envcat::kBoundaryTable, fields, id, changed))
            return 0;
    }
    else
    {
        fields.insert(fields.begin(), {"RecordId", recordId});
        fields.insert(fields.begin(), {"RecordKind", std::string(kind)});
        if (!Nerova::RecordedInsert(db, envcat::kBoundaryTable, fields, id))
            return 0;
    }
    return tx.Commit();
}

int CQVBoundary::Remove(const char* kind, int recordId, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBoundaryTable))
        return 1;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select ID from ") + envcat::kBoundaryTable +
                       " where RecordKind = ? and RecordId = ?",
                   {std::string(kind), recordId}, rs))
        return 0;
    int id = 0;
    if (rs.Rows() == 0)
        return 1;
    return Tavrel::ToInt(rs.cells[0], id) &&
           Nerova::RecordedDelete(db, envcat::kBoundaryTable, "ID", id);
}
