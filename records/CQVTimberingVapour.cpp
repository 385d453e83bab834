#include "CQVTimberingVapour.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"

#include <cmath>
#include <string>

namespace
{
Tavrel::CADODatabase* DatabaseOr(Tavrel::CADODatabase* db)
{
    return db ? db : CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}

// Ids per statement: well below the parameter limits of both engines.
constexpr std::size_t kIdsPerStatement = 500;

bool ValidRow(const CQVTimberingVapour& row)
{
    return std::isfinite(row.Permeability) && row.Permeability >= 0.0 &&
           (std::isnan(row.MaxGain) || (std::isfinite(row.MaxGain) && row.MaxGain > 0.0));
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
    for (std::size_t first = 0; first < ids.size(); first += kIdsPerStatement)
    {
        const std::size_t last = std::min(ids.size(), first + kIdsPerStatement);
        CString sql = CString("select TimberingId, Permeability, MaxGain, Source from ") +
                      envcat::kVapourTable + " where TimberingId in (";
        Tavrel::SqlParams params;
        for (std::size_t i = first; i < last; ++i)
        {
            sql += i == first ? "?" : ",?";
            params.emplace_back(ids[i]);
        }
        sql += ")";
        Tavrel::ResultSet rs;
        if (!db->Query(sql, params, rs))
            return 0;
        for (std::size_t r = 0; r < rs.Rows(); ++r)
        {
            const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
            CQVTimberingVapour row;
            std::string source;
            if (!Tavrel::ToInt(cells[0], row.TimberingId) ||
                !Tavrel::ToDouble(cells[1], row.Permeability) || !Tavrel::ToText(cells[3], source))
                return 0;
            if (!std::holds_alternative<Tavrel::SqlNull>(cells[2]) &&
                !Tavrel::ToDouble(cells[2], row.MaxGain))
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
    const Tavrel::SqlValue gain = std::isnan(row.MaxGain) ? Tavrel::SqlValue(Tavrel::SqlNull{})
                                                          : Tavrel::SqlValue(row.MaxGain);
    // Through the catalog's history, as every write of a material: the material's row
    // changed in place (the history shows what changed, nothing when nothing did), or
    // added when it has none.
    Nerova::WrittenFields fields = {
        {"Permeability", row.Permeability}, {"MaxGain", gain}, {"Source", std::string(row.Source)}};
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
