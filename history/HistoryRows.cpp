#include "HistoryRows.h"

#include "CQVDBGlobalSetting.h"
#include "NumberText.h"

#include <cctype>
#include <strings.h>

namespace Nerova::detail
{
namespace
{
Json CellJson(const Tavrel::SqlValue& v)
{
    return std::visit(Tavrel::Overloaded{[](Tavrel::SqlNull) { return Json(nullptr); },
                                         [](int i) { return Json(i); },
                                         [](double d) { return Json(d); },
                                         [](const std::string& s) { return Json(s); }},
                      v);
}

// The composition's layer lists ("20,240,20"): their texts are kept as written, and a
// save that writes the same numbers in another form ("20.00,240.00,20.00") changes no
// value.
bool IsNumberListColumn(const std::string& column)
{
    for (const char* name : {"TIdS", "HouDuS", "XzXsS"})
        if (strcasecmp(column.c_str(), name) == 0)
            return true;
    return false;
}

bool ParseNumberList(const std::string& text, std::vector<double>& out)
{
    out.clear();
    size_t from = 0;
    for (;;)
    {
        const size_t comma = text.find(',', from);
        double value = 0.0;
        if (!Nerova::ParsePlainDecimal(std::string_view(text).substr(from, comma - from), value))
            return false;
        out.push_back(value);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}
} // namespace

CString TableKey(const CString& table)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const std::pair<const char*, CString> keys[] = {
        {"BSDaLei", s->GetBSDaLeiTableName()},
        {"BSType", s->GetBSTypeTableName()},
        {"BSCode", s->GetBSCodeTableName()},
        {"BoundingStructure", s->GetBoundingStructureTableName()},
        {"TimberingType", s->GetTimberingTypeTableName()},
        {"Timbering", s->GetTimberingTableName()},
    };
    for (const auto& [key, name] : keys)
        if (strcasecmp(name.c_str(), table.c_str()) == 0)
            return key;
    return table;
}

CString TableOfKey(const CString& key)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    if (key == "BSDaLei")
        return s->GetBSDaLeiTableName();
    if (key == "BSType")
        return s->GetBSTypeTableName();
    if (key == "BSCode")
        return s->GetBSCodeTableName();
    if (key == "BoundingStructure")
        return s->GetBoundingStructureTableName();
    if (key == "TimberingType")
        return s->GetTimberingTypeTableName();
    if (key == "Timbering")
        return s->GetTimberingTableName();
    return key;
}

bool IsConstructionDataKey(const CString& key)
{
    return strcasecmp(key.c_str(), "EnvcatAbsorptance") == 0 ||
           strcasecmp(key.c_str(), "EnvcatBridge") == 0;
}

CString SubjectOfKey(const CString& key)
{
    if (key == "BSCode" || key == "BoundingStructure" || IsConstructionDataKey(key))
        return "construction";
    if (key == "BSType")
        return "type";
    if (key == "BSDaLei")
        return "category";
    if (key == "Timbering" || strcasecmp(key.c_str(), "EnvcatVapour") == 0)
        return "material";
    if (key == "TimberingType")
        return "material type";
    return key;
}

Json RowJson(const Tavrel::ResultSet& rs, size_t row)
{
    Json out = Json::object();
    for (size_t c = 0; c < rs.Width(); ++c)
        out[rs.columns[c]] = CellJson(rs.cells[row * rs.Width() + c]);
    return out;
}

bool SameValues(const Json& a, const Json& b)
{
    if (a == b)
        return true;
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib)
    {
        if (ia.key() != ib.key())
            return false;
        if (ia.value() == ib.value())
            continue;
        std::vector<double> na, nb;
        if (!IsNumberListColumn(ia.key()) || !ia.value().is_string() || !ib.value().is_string() ||
            !ParseNumberList(ia.value().get<std::string>(), na) ||
            !ParseNumberList(ib.value().get<std::string>(), nb) || na != nb)
            return false;
    }
    return true;
}

std::string Dump(const Json& row)
{
    return row.dump(-1, ' ', false, Json::error_handler_t::replace);
}

CString KeyColumn(const CString& key)
{
    return strcasecmp(key.c_str(), "EnvcatVapour") == 0 ? "TimberingId" : "ID";
}

int RowId(const Json& row, const CString& keyColumn)
{
    CString lower = keyColumn;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto it = row.find(lower);
    return it != row.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::pair<CString, Tavrel::SqlValue> IdsCondition(Tavrel::CADODatabase* db, const CString& column,
                                                  const std::vector<int>& ids)
{
    const bool pg = db->GetEngine() == Tavrel::Engine::PostgreSQL;
    CString list;
    for (const int id : ids)
        list += (list.empty() ? "" : ",") + std::to_string(id);
    if (pg)
        return {column + " = any(cast(? as integer[]))", "{" + list + "}"};
    return {column + " in (select value from json_each(?))", "[" + list + "]"};
}
} // namespace Nerova::detail
