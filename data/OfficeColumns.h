#pragma once
// The columns of the office's own tables — the climate of locations and the envelope
// limits. The same word is the column, the JSON key and the CSV header of a field; the
// record code (records/OfficeTables) and the files (interchange/OfficeTableFiles) take
// their fields from these lists, the schema its statements.

#include "ADODatabase.h"
#include "CString.h"
#include "CatalogSchema.h"

#include <cstddef>

namespace envcat
{
struct OfficeColumn
{
    const char* Key;
    bool IsNumber; // double precision, NULL when not given; else text, '' when empty
    bool Required; // a text that must not be empty, a number that must be given
};

constexpr const char* kLocationTable = "EnvcatLocation";
constexpr OfficeColumn kLocationColumns[] = {
    {"name", false, true},
    {"zone", false, true},
    {"winter_design_c", true, false},
    {"heating_mean_c", true, false},
    {"heating_rh", true, false},
    {"heating_days", true, false},
    {"summer_max_c", true, false},
    {"summer_mean_c", true, false},
    {"summer_amplitude_k", true, false},
    {"summer_max_hour", true, false},
    {"solar_max_h", true, false},
    {"solar_mean_h", true, false},
    {"solar_max_hour_h", true, false},
    {"solar_max_n", true, false},
    {"solar_mean_n", true, false},
    {"solar_max_hour_n", true, false},
    {"solar_max_ne", true, false},
    {"solar_mean_ne", true, false},
    {"solar_max_hour_ne", true, false},
    {"solar_max_e", true, false},
    {"solar_mean_e", true, false},
    {"solar_max_hour_e", true, false},
    {"solar_max_se", true, false},
    {"solar_mean_se", true, false},
    {"solar_max_hour_se", true, false},
    {"solar_max_s", true, false},
    {"solar_mean_s", true, false},
    {"solar_max_hour_s", true, false},
    {"solar_max_sw", true, false},
    {"solar_mean_sw", true, false},
    {"solar_max_hour_sw", true, false},
    {"solar_max_w", true, false},
    {"solar_mean_w", true, false},
    {"solar_max_hour_w", true, false},
    {"solar_max_nw", true, false},
    {"solar_mean_nw", true, false},
    {"solar_max_hour_nw", true, false},
    {"standard", false, true},
    {"edition", false, true},
    {"source_table", false, true},
    {"note", false, false},
};

constexpr const char* kLimitTable = "EnvcatLimit";
constexpr OfficeColumn kLimitColumns[] = {
    {"standard", false, true},   {"edition", false, true},         {"clause", false, true},
    {"zone", false, true},       {"element_kind", false, true},    {"building_kind", false, true},
    {"condition", false, false}, {"condition_above", true, false}, {"condition_up_to", true, false},
    {"limit_kind", false, true}, {"limit_value", true, true},      {"note", false, false},
};

// The statement that creates one of the tables on this engine; unique is the clause
// after the columns ("" for none).
inline CString OfficeTableDdl(const char* table, const OfficeColumn* columns, std::size_t count,
                              const char* unique, Tavrel::Engine engine)
{
    CString sql = CString("create table if not exists ") + table + " (" + IdColumnDdl(engine);
    for (std::size_t i = 0; i < count; ++i)
        sql += CString(", ") + columns[i].Key +
               (columns[i].IsNumber ? " double precision" : " text not null default ''");
    return sql + unique + ")";
}

// The statement that adds a column to a table made before it.
inline CString OfficeColumnDdl(const char* table, const OfficeColumn& column)
{
    return CString("alter table ") + table + " add column " + column.Key +
           (column.IsNumber ? " double precision" : " text not null default ''");
}

inline CString LocationTableDdl(Tavrel::Engine engine)
{
    return OfficeTableDdl(kLocationTable, kLocationColumns, std::size(kLocationColumns),
                          ", unique (name)", engine);
}

inline CString LimitTableDdl(Tavrel::Engine engine)
{
    return OfficeTableDdl(kLimitTable, kLimitColumns, std::size(kLimitColumns), "", engine);
}
} // namespace envcat
