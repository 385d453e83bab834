#include "OfficeTables.h"

#include "CatalogHistory.h"
#include "OfficeColumns.h"
#include "RecordDatabase.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace envcat
{
namespace
{
constexpr const char* kOrientationKeys[kSolarOrientations] = {"h", "n",  "ne", "e", "se",
                                                              "s", "sw", "w",  "nw"};

// The member of a record that a column names; null for a column of the other kind.
std::string* LocationText(LocationClimate& r, std::string_view key)
{
    return key == "name"           ? &r.Name
           : key == "zone"         ? &r.Zone
           : key == "standard"     ? &r.Standard
           : key == "edition"      ? &r.Edition
           : key == "source_table" ? &r.SourceTable
           : key == "note"         ? &r.Note
                                   : nullptr;
}

double* LocationNumber(LocationClimate& r, std::string_view key)
{
    if (key == "winter_design_c")
        return &r.WinterDesignC;
    if (key == "heating_mean_c")
        return &r.HeatingMeanC;
    if (key == "heating_rh")
        return &r.HeatingRH;
    if (key == "heating_days")
        return &r.HeatingDays;
    if (key == "summer_max_c")
        return &r.SummerMaxC;
    if (key == "summer_mean_c")
        return &r.SummerMeanC;
    if (key == "summer_amplitude_k")
        return &r.SummerAmplitudeK;
    if (key == "summer_max_hour")
        return &r.SummerMaxHour;
    for (std::size_t i = 0; i < kSolarOrientations; ++i)
    {
        if (key == std::string("solar_max_") + kOrientationKeys[i])
            return &r.SolarMax[i];
        if (key == std::string("solar_mean_") + kOrientationKeys[i])
            return &r.SolarMean[i];
        if (key == std::string("solar_max_hour_") + kOrientationKeys[i])
            return &r.SolarMaxHour[i];
    }
    return nullptr;
}

std::string* LimitText(EnvelopeLimit& r, std::string_view key)
{
    return key == "standard"        ? &r.Standard
           : key == "edition"       ? &r.Edition
           : key == "clause"        ? &r.Clause
           : key == "zone"          ? &r.Zone
           : key == "element_kind"  ? &r.ElementKind
           : key == "building_kind" ? &r.BuildingKind
           : key == "condition"     ? &r.Condition
           : key == "limit_kind"    ? &r.LimitKind
           : key == "note"          ? &r.Note
                                    : nullptr;
}

double* LimitNumber(EnvelopeLimit& r, std::string_view key)
{
    return key == "condition_above"   ? &r.ConditionAbove
           : key == "condition_up_to" ? &r.ConditionUpTo
           : key == "limit_value"     ? &r.Limit
                                      : nullptr;
}

// A field of a column; every column has its member (the table tests read and write each).
template <class Record>
OfficeField<Record> FieldOf(const OfficeColumn& c, std::string* (*text)(Record&, std::string_view),
                            double* (*number)(Record&, std::string_view))
{
    OfficeField<Record> f{c.Key, c.IsNumber, c.Required, {}, {}};
    const std::string key = c.Key;
    Record probe;
    if (c.IsNumber ? !number(probe, key) : !text(probe, key))
        std::abort(); // a column without its member: the lists above are out of step
    if (c.IsNumber)
        f.Number = [number, key](Record& r) -> double& { return *number(r, key); };
    else
        f.Text = [text, key](Record& r) -> std::string& { return *text(r, key); };
    return f;
}

bool Within(double v, double low, double high)
{
    return std::isnan(v) || (v >= low && v <= high);
}

std::string Range(const char* key, double low, double high)
{
    char text[160];
    std::snprintf(text, sizeof text, "%s must be a number in [%g, %g]", key, low, high);
    return text;
}

bool IsZone(const std::string& zone)
{
    for (const std::string& z : ClimateZones())
        if (z == zone)
            return true;
    return false;
}

std::string ZoneProblem(const std::string& zone)
{
    if (IsZone(zone))
        return "";
    std::string list;
    for (const std::string& z : ClimateZones())
        list += (list.empty() ? "" : " ") + z;
    return "zone '" + zone + "' is none of " + list;
}

std::string LocationProblem(const LocationClimate& r)
{
    if (!Within(r.WinterDesignC, -60, 60))
        return Range("winter_design_c", -60, 60);
    if (!Within(r.HeatingMeanC, -60, 60))
        return Range("heating_mean_c", -60, 60);
    if (!Within(r.HeatingRH, 1, 100))
        return Range("heating_rh", 1, 100);
    if (!Within(r.HeatingDays, 1, 366))
        return Range("heating_days", 1, 366);
    if (!Within(r.SummerMaxC, -60, 60))
        return Range("summer_max_c", -60, 60);
    if (!Within(r.SummerMeanC, -60, 60))
        return Range("summer_mean_c", -60, 60);
    if (!Within(r.SummerAmplitudeK, 0, 40))
        return Range("summer_amplitude_k", 0, 40);
    if (!Within(r.SummerMaxHour, 0, 24))
        return Range("summer_max_hour", 0, 24);
    if (r.SummerMeanC > r.SummerMaxC)
        return "summer_mean_c is above summer_max_c";
    for (std::size_t i = 0; i < kSolarOrientations; ++i)
    {
        const std::string key = kOrientationKeys[i];
        if (!Within(r.SolarMax[i], 0, 1500))
            return Range(("solar_max_" + key).c_str(), 0, 1500);
        if (!Within(r.SolarMean[i], 0, 1500))
            return Range(("solar_mean_" + key).c_str(), 0, 1500);
        if (r.SolarMean[i] > r.SolarMax[i])
            return "solar_mean_" + key + " is above solar_max_" + key;
        if (!Within(r.SolarMaxHour[i], 0, 24))
            return Range(("solar_max_hour_" + key).c_str(), 0, 24);
    }
    return ZoneProblem(r.Zone);
}

std::string LimitProblem(const EnvelopeLimit& r)
{
    if (const std::string zone = ZoneProblem(r.Zone); !zone.empty())
        return zone;
    const bool open = std::isnan(r.ConditionAbove) && std::isnan(r.ConditionUpTo);
    if (r.Condition.empty())
    {
        if (!open)
            return "condition_above and condition_up_to need a condition";
    }
    else
    {
        double high = 0.0;
        if (r.Condition == EnvelopeLimit::kShapeFactor ||
            r.Condition == EnvelopeLimit::kWindowWallRatio)
            high = 1.0;
        else if (r.Condition == EnvelopeLimit::kStoreys)
            high = 200.0;
        else
            return "condition '" + r.Condition +
                   "' is none of shape_factor storeys window_wall_ratio";
        if (open)
            return "a condition needs condition_above or condition_up_to";
        if (!Within(r.ConditionAbove, 0, high))
            return Range("condition_above", 0, high);
        if (!Within(r.ConditionUpTo, 0, high))
            return Range("condition_up_to", 0, high);
        if (r.ConditionAbove >= r.ConditionUpTo)
            return "condition_above must be below condition_up_to";
    }
    if (r.LimitKind == EnvelopeLimit::kKMax)
        return Within(r.Limit, 0.01, 10) ? "" : Range("limit (k_max, W/(m2.K))", 0.01, 10);
    if (r.LimitKind == EnvelopeLimit::kRMin)
        return Within(r.Limit, 0.01, 20) ? "" : Range("limit (r_min, m2.K/W)", 0.01, 20);
    return "limit_kind '" + r.LimitKind + "' is neither k_max nor r_min";
}

template <class Record> std::string Problem(const OfficeTable<Record>& table, const Record& row)
{
    Record copy = row;
    for (const OfficeField<Record>& f : table.Fields)
    {
        if (f.IsNumber)
        {
            const double v = f.Number(copy);
            if (std::isinf(v))
                return std::string(f.Key) + " must be a finite number";
            if (f.Required && std::isnan(v))
                return std::string(f.Key) + " must be given";
        }
        else
        {
            const std::string& v = f.Text(copy);
            if (f.Required && v.empty())
                return std::string(f.Key) + " must not be empty";
            if (!v.empty() && (v.front() == ' ' || v.back() == ' '))
                return std::string(f.Key) + " must not begin or end with a blank";
            for (const char c : v)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    return std::string(f.Key) + " holds a control character";
        }
    }
    return table.Problem(row);
}

template <class Record>
Nerova::WrittenFields Written(const OfficeTable<Record>& table, const Record& row)
{
    Record copy = row;
    Nerova::WrittenFields fields;
    for (const OfficeField<Record>& f : table.Fields)
    {
        if (f.IsNumber)
        {
            const double v = f.Number(copy);
            fields.push_back(
                {f.Key, std::isnan(v) ? Tavrel::SqlValue(Tavrel::SqlNull()) : Tavrel::SqlValue(v)});
        }
        else
            fields.push_back({f.Key, f.Text(copy)});
    }
    return fields;
}
} // namespace

const std::vector<std::string>& ClimateZones()
{
    static const std::vector<std::string> zones = {
        "严寒A",     "严寒B",     "严寒C",     "寒冷A", "寒冷B", "夏热冬冷A",
        "夏热冬冷B", "夏热冬暖A", "夏热冬暖B", "温和A", "温和B"};
    return zones;
}

const OfficeTable<LocationClimate>& LocationTable()
{
    static const OfficeTable<LocationClimate> table = []
    {
        OfficeTable<LocationClimate> t{kLocationTable,   "location", {},
                                       LocationTableDdl, "name",     LocationProblem};
        for (const OfficeColumn& c : kLocationColumns)
            t.Fields.push_back(FieldOf<LocationClimate>(c, LocationText, LocationNumber));
        return t;
    }();
    return table;
}

const OfficeTable<EnvelopeLimit>& LimitTable()
{
    static const OfficeTable<EnvelopeLimit> table = []
    {
        OfficeTable<EnvelopeLimit> t{
            kLimitTable,
            "limit",
            {},
            LimitTableDdl,
            "zone, element_kind, building_kind, condition, condition_above, ID",
            LimitProblem};
        for (const OfficeColumn& c : kLimitColumns)
            t.Fields.push_back(FieldOf<EnvelopeLimit>(c, LimitText, LimitNumber));
        return t;
    }();
    return table;
}

template <class Record>
std::string OfficeRowProblem(const OfficeTable<Record>& table, const Record& row)
{
    return Problem(table, row);
}

template <class Record>
int ReadOfficeRows(Tavrel::CADODatabase* db, const OfficeTable<Record>& table,
                   std::vector<Record>& out, std::string& error)
{
    out.clear();
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return 0;
    }
    bool exists = false;
    if (!db->FindTable(table.Name, exists))
    {
        error = db->GetLastError();
        return 0;
    }
    if (!exists)
        return 1;
    CString sql = "select ID";
    for (const OfficeField<Record>& f : table.Fields)
        sql += CString(", ") + f.Key;
    Tavrel::ResultSet rs;
    if (!db->Query(sql + " from " + table.Name + " order by " + table.OrderBy, {}, rs))
    {
        error = db->GetLastError();
        return 0;
    }
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
        Record row;
        bool sound = Tavrel::ToInt(cells[0], row.Id);
        for (std::size_t i = 0; sound && i < table.Fields.size(); ++i)
        {
            const OfficeField<Record>& f = table.Fields[i];
            const Tavrel::SqlValue& cell = cells[i + 1];
            if (f.IsNumber)
                sound = std::holds_alternative<Tavrel::SqlNull>(cell) ||
                        Tavrel::ToDouble(cell, f.Number(row));
            else
                sound = Tavrel::ToText(cell, f.Text(row));
        }
        const std::string problem =
            sound ? Problem(table, row) : "a column holds no value of its kind";
        if (!problem.empty())
        {
            error = std::string("damaged ") + table.Caption + " row " + std::to_string(row.Id) +
                    " in " + table.Name + ": " + problem;
            return 0;
        }
        out.push_back(row);
    }
    return 1;
}

template <class Record>
int StoreOfficeRow(Tavrel::CADODatabase* db, const OfficeTable<Record>& table, Record& row,
                   std::string& error)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
    {
        error = "no database is open";
        return 0;
    }
    error = Problem(table, row);
    if (!error.empty())
        return 0;
    Tavrel::CADOTransaction unit(db);
    // A catalog made before the table existed gets it with its first row (an editor
    // that may not create tables writes into the existing one).
    bool exists = false;
    if (!unit.IsActive() || !db->FindTable(table.Name, exists) ||
        (!exists && !db->RunSql(table.Ddl(db->GetEngine()))))
    {
        error = db->GetLastError();
        return 0;
    }
    const Nerova::WrittenFields fields = Written(table, row);
    if (row.Id > 0)
    {
        long long affected = 0;
        if (!Nerova::RecordedUpdate(db, table.Name, fields, row.Id, affected))
        {
            error = db->GetLastError();
            return 0;
        }
        if (affected != 1)
        {
            error = std::string("no ") + table.Caption + " has id " + std::to_string(row.Id);
            return 0;
        }
    }
    else
    {
        int id = 0;
        if (!Nerova::RecordedInsert(db, table.Name, fields, id))
        {
            error = db->GetLastError();
            return 0;
        }
        row.Id = id;
    }
    if (!unit.Commit())
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}

template <class Record>
int RemoveOfficeRow(Tavrel::CADODatabase* db, const OfficeTable<Record>& table, int id,
                    std::string& error)
{
    db = DatabaseOr(db);
    std::vector<Record> rows;
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
    {
        error = db ? db->GetLastError() : "no database is open";
        return 0;
    }
    if (!ReadOfficeRows(db, table, rows, error))
        return 0;
    bool found = false;
    for (const Record& r : rows)
        found = found || r.Id == id;
    if (!found)
    {
        error = std::string("no ") + table.Caption + " has id " + std::to_string(id);
        return 0;
    }
    if (!Nerova::RecordedDelete(db, table.Name, "ID", id) || !unit.Commit())
    {
        error = db->GetLastError();
        return 0;
    }
    return 1;
}

#define ENVCAT_OFFICE_TABLE(Record)                                                                \
    template std::string OfficeRowProblem(const OfficeTable<Record>&, const Record&);              \
    template int ReadOfficeRows(Tavrel::CADODatabase*, const OfficeTable<Record>&,                 \
                                std::vector<Record>&, std::string&);                               \
    template int StoreOfficeRow(Tavrel::CADODatabase*, const OfficeTable<Record>&, Record&,        \
                                std::string&);                                                     \
    template int RemoveOfficeRow(Tavrel::CADODatabase*, const OfficeTable<Record>&, int,           \
                                 std::string&);
ENVCAT_OFFICE_TABLE(LocationClimate)
ENVCAT_OFFICE_TABLE(EnvelopeLimit)
#undef ENVCAT_OFFICE_TABLE
} // namespace envcat
