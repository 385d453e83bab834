#include "CQVTimberingVapour.h"

#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "IdBatch.h"
#include "RecordDatabase.h"

#include <cmath>
#include <string>
#include <strings.h>

namespace
{
using envcat::DatabaseOr;

bool ValidRow(const CQVTimberingVapour& row)
{
    return std::isfinite(row.Permeability) && row.Permeability >= 0.0 &&
           (std::isnan(row.MaxGain) || (std::isfinite(row.MaxGain) && row.MaxGain > 0.0)) &&
           (std::isnan(row.Resistance) || (std::isfinite(row.Resistance) && row.Resistance > 0.0 &&
                                           row.Permeability == 0.0 && std::isnan(row.MaxGain)));
}

// The position of a column in a result, by name in any case (PostgreSQL gives names
// in lower case); -1 when the result has no such column.
int ColumnIndex(const Tavrel::ResultSet& rs, const char* name)
{
    for (std::size_t c = 0; c < rs.columns.size(); ++c)
        if (strcasecmp(rs.columns[c].c_str(), name) == 0)
            return static_cast<int>(c);
    return -1;
}
} // namespace

int CQVTimberingVapour::ReadByIds(const std::vector<int>& ids,
                                  std::map<int, CQVTimberingVapour>& out, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kVapourTable))
        return 1;
    for (std::size_t first = 0; first < ids.size(); first += envcat::kIdsPerStatement)
    {
        // Every column: a table made before the thin-sheet column reads without it.
        Tavrel::SqlParams params;
        const CString sql = CString("select * from ") + envcat::kVapourTable +
                            " where TimberingId in " + envcat::IdBatch(ids, first, params);
        Tavrel::ResultSet rs;
        if (!db->Query(sql, params, rs))
            return 0;
        const int id = ColumnIndex(rs, "TimberingId"), perm = ColumnIndex(rs, "Permeability"),
                  gain = ColumnIndex(rs, "MaxGain"), src = ColumnIndex(rs, "Source"),
                  resistance = ColumnIndex(rs, envcat::kVapourResistanceColumn);
        if (id < 0 || perm < 0 || gain < 0 || src < 0)
            return 0;
        for (std::size_t r = 0; r < rs.Rows(); ++r)
        {
            const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
            CQVTimberingVapour row;
            std::string source;
            if (!Tavrel::ToInt(cells[id], row.TimberingId) ||
                !Tavrel::ToDouble(cells[perm], row.Permeability) ||
                !Tavrel::ToText(cells[src], source))
                return 0;
            if (!std::holds_alternative<Tavrel::SqlNull>(cells[gain]) &&
                !Tavrel::ToDouble(cells[gain], row.MaxGain))
                return 0;
            if (resistance >= 0 && !std::holds_alternative<Tavrel::SqlNull>(cells[resistance]) &&
                !Tavrel::ToDouble(cells[resistance], row.Resistance))
                return 0;
            row.Source = source;
            if (!ValidRow(row))
                return 0;
            out[row.TimberingId] = row;
        }
    }
    return 1;
}

int CQVTimberingVapour::Store(const CQVTimberingVapour& row, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen() || row.TimberingId <= 0 || !ValidRow(row))
        return 0;
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return 0;
    // A catalog made before the table existed gets it with its first vapour row.
    if (!db->TableExists(envcat::kVapourTable) &&
        !db->RunSql(CString("create table if not exists ") + envcat::kVapourTable +
                    envcat::kVapourTableColumns))
        return 0;
    // A table made before the thin-sheet column gets it with the first thin sheet; rows
    // of other materials are written as before.
    bool hasResistance = false;
    if (!envcat::FindVapourResistanceColumn(db, hasResistance))
        return 0;
    if (!hasResistance && row.IsThinSheet())
    {
        if (!db->RunSql(envcat::VapourResistanceColumnDdl()))
            return 0;
        hasResistance = true;
    }
    const Tavrel::SqlValue gain = std::isnan(row.MaxGain) ? Tavrel::SqlValue(Tavrel::SqlNull{})
                                                          : Tavrel::SqlValue(row.MaxGain);
    // Through the catalog's history, as every write of a material: the material's row
    // changed in place (the history shows what changed, nothing when nothing did), or
    // added when it has none.
    Nerova::WrittenFields fields = {
        {"Permeability", row.Permeability}, {"MaxGain", gain}, {"Source", std::string(row.Source)}};
    if (hasResistance)
        fields.push_back({envcat::kVapourResistanceColumn,
                          row.IsThinSheet() ? Tavrel::SqlValue(row.Resistance)
                                            : Tavrel::SqlValue(Tavrel::SqlNull{})});
    long long changed = 0;
    if (!Nerova::RecordedUpdate(db, envcat::kVapourTable, fields, row.TimberingId, changed))
        return 0;
    int stored = 0;
    fields.insert(fields.begin(), {"TimberingId", row.TimberingId});
    if (changed == 0 && !Nerova::RecordedInsert(db, envcat::kVapourTable, fields, stored))
        return 0;
    return tx.Commit();
}

int CQVTimberingVapour::Remove(int timberingId, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kVapourTable))
        return 1;
    return Nerova::RecordedDelete(db, envcat::kVapourTable, "TimberingId", timberingId);
}
