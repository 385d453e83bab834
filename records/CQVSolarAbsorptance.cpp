#include "CQVSolarAbsorptance.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "IdBatch.h"
#include "RecordDatabase.h"

#include <cmath>
#include <string>

namespace
{
using envcat::DatabaseOr;

// The rows a query of (BSCId, Absorptance, Source) gives, into out; false on a failed
// read or a damaged row.
bool QueryRows(Tavrel::CADODatabase* db, const CString& sql, const Tavrel::SqlParams& params,
               std::map<int, CQVSolarAbsorptance>& out)
{
    Tavrel::ResultSet rs;
    if (!db->Query(sql, params, rs))
        return false;
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
        CQVSolarAbsorptance row;
        std::string source;
        if (!Tavrel::ToInt(cells[0], row.BSCId) || !Tavrel::ToDouble(cells[1], row.Absorptance) ||
            !Tavrel::ToText(cells[2], source) ||
            !CQVSolarAbsorptance::IsValidValue(row.Absorptance))
            return false;
        row.Source = source;
        out[row.BSCId] = row;
    }
    return true;
}

// The row's ID in our table, 0 when the construction has none.
int RowIdOf(Tavrel::CADODatabase* db, int bscId, int& id)
{
    id = 0;
    Tavrel::ResultSet rs;
    if (!db->Query(CString("select ID from ") + envcat::kAbsorptanceTable + " where BSCId = ?",
                   {bscId}, rs))
        return 0;
    return rs.Rows() == 0 || Tavrel::ToInt(rs.cells[0], id);
}
} // namespace

bool CQVSolarAbsorptance::IsValidValue(double absorptance)
{
    return std::isfinite(absorptance) && absorptance >= 0.0 && absorptance <= 1.0;
}

int CQVSolarAbsorptance::ReadByIds(const std::vector<int>& ids,
                                   std::map<int, CQVSolarAbsorptance>& out,
                                   Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kAbsorptanceTable))
        return 1;
    for (std::size_t first = 0; first < ids.size(); first += envcat::kIdsPerStatement)
    {
        Tavrel::SqlParams params;
        const CString sql = CString("select BSCId, Absorptance, Source from ") +
                            envcat::kAbsorptanceTable + " where BSCId in " +
                            envcat::IdBatch(ids, first, params);
        if (!QueryRows(db, sql, params, out))
            return 0;
    }
    return 1;
}

int CQVSolarAbsorptance::ReadAll(std::map<int, CQVSolarAbsorptance>& out, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kAbsorptanceTable))
        return 1;
    return QueryRows(db,
                     CString("select BSCId, Absorptance, Source from ") +
                         envcat::kAbsorptanceTable + " where BSCId in (select ID from " +
                         CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName() + ")",
                     {}, out)
               ? 1
               : 0;
}

int CQVSolarAbsorptance::Read(int bscId, CQVSolarAbsorptance& out, bool& found,
                              Tavrel::CADODatabase* db)
{
    std::map<int, CQVSolarAbsorptance> rows;
    found = false;
    out = CQVSolarAbsorptance();
    out.BSCId = bscId;
    if (!ReadByIds({bscId}, rows, db))
        return 0;
    const auto it = rows.find(bscId);
    if (it != rows.end())
    {
        out = it->second;
        found = true;
    }
    return 1;
}

int CQVSolarAbsorptance::Store(const CQVSolarAbsorptance& row, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen() || row.BSCId <= 0 || !IsValidValue(row.Absorptance))
        return 0;
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return 0;
    // A catalog made before the table existed gets it with its first row.
    if (!db->TableExists(envcat::kAbsorptanceTable) &&
        !db->RunSql(envcat::AbsorptanceTableDdl(db->GetEngine())))
        return 0;
    int id = 0;
    if (!RowIdOf(db, row.BSCId, id))
        return 0;
    Nerova::WrittenFields fields = {{"Absorptance", row.Absorptance},
                                    {"Source", std::string(row.Source)}};
    if (id > 0)
    {
        long long changed = 0;
        if (!Nerova::RecordedUpdate(db, envcat::kAbsorptanceTable, fields, id, changed))
            return 0;
    }
    else
    {
        fields.insert(fields.begin(), {"BSCId", row.BSCId});
        if (!Nerova::RecordedInsert(db, envcat::kAbsorptanceTable, fields, id))
            return 0;
    }
    return tx.Commit();
}

const char* CQVSolarAbsorptance::GetTableName()
{
    return envcat::kAbsorptanceTable;
}

int CQVSolarAbsorptance::Remove(int bscId, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kAbsorptanceTable))
        return 1;
    return Nerova::RecordedDelete(db, envcat::kAbsorptanceTable, "BSCId", bscId);
}

int CQVSolarAbsorptance::Copy(int fromId, int toId, Tavrel::CADODatabase* db)
{
    CQVSolarAbsorptance row;
    bool found = false;
    if (!Read(fromId, row, found, db))
        return 0;
    if (!found)
        return 1;
    row.BSCId = toId;
    return Store(row, db);
}
