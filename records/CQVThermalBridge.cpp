#include "CQVThermalBridge.h"

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "IdBatch.h"
#include "RecordDatabase.h"

#include <cmath>

namespace
{
using envcat::DatabaseOr;

// The rows a query of (BSCId, Kind, Psi, LengthPerArea, Source) gives, in its order,
// into out; false on a failed read or a damaged row.
bool QueryRows(Tavrel::CADODatabase* db, const CString& sql, const Tavrel::SqlParams& params,
               std::map<int, std::vector<ThermalBridge>>& out)
{
    Tavrel::ResultSet rs;
    if (!db->Query(sql, params, rs))
        return false;
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
        int bscId = 0;
        std::string kind, source;
        ThermalBridge b;
        if (!Tavrel::ToInt(cells[0], bscId) || !Tavrel::ToText(cells[1], kind) ||
            !Tavrel::ToDouble(cells[2], b.Psi) || !Tavrel::ToDouble(cells[3], b.LengthPerArea) ||
            !Tavrel::ToText(cells[4], source))
            return false;
        b.Kind = kind;
        b.Source = source;
        if (!b.Problem().empty())
            return false;
        out[bscId].push_back(b);
    }
    return true;
}
// Bounds of a plausible bridge: ψ of building junctions lies well within ±10 W/(m·K);
// more than 100 m of bridge per m² of element is no element.
constexpr double kMaxAbsPsi = 10.0;
constexpr double kMaxLengthPerArea = 100.0;

bool Blank(const CString& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}
} // namespace

std::string ThermalBridge::Problem() const
{
    if (Blank(Kind))
        return "热桥类型为空";
    if (!std::isfinite(Psi) || std::fabs(Psi) > kMaxAbsPsi)
        return "线传热系数 ψ 须在 −10…10 W/(m·K) 之内";
    if (Psi < 0.0 && Blank(Source))
        return "负的线传热系数 ψ 须注明来源";
    if (!std::isfinite(LengthPerArea) || LengthPerArea <= 0.0)
        return "单位面积的热桥长度须大于 0";
    if (LengthPerArea > kMaxLengthPerArea)
        return "单位面积的热桥长度不应超过 100 m/m²";
    return std::string();
}

bool ThermalBridge::operator==(const ThermalBridge& other) const
{
    return Kind == other.Kind && Psi == other.Psi && LengthPerArea == other.LengthPerArea &&
           Source == other.Source;
}

int CQVThermalBridge::ReadByIds(const std::vector<int>& ids,
                                std::map<int, std::vector<ThermalBridge>>& out,
                                Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBridgeTable))
        return 1;
    for (std::size_t first = 0; first < ids.size(); first += envcat::kIdsPerStatement)
    {
        Tavrel::SqlParams params;
        const CString sql = CString("select BSCId, Kind, Psi, LengthPerArea, Source from ") +
                            envcat::kBridgeTable + " where BSCId in " +
                            envcat::IdBatch(ids, first, params) + " order by BSCId, Position";
        if (!QueryRows(db, sql, params, out))
            return 0;
    }
    return 1;
}

int CQVThermalBridge::ReadAll(std::map<int, std::vector<ThermalBridge>>& out,
                              Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBridgeTable))
        return 1;
    return QueryRows(db,
                     CString("select BSCId, Kind, Psi, LengthPerArea, Source from ") +
                         envcat::kBridgeTable + " where BSCId in (select ID from " +
                         CQVDBGlobalSetting::GetGlobalSetting()->GetBSCodeTableName() +
                         ") order by BSCId, Position",
                     {}, out)
               ? 1
               : 0;
}

int CQVThermalBridge::Read(int bscId, std::vector<ThermalBridge>& out, Tavrel::CADODatabase* db)
{
    std::map<int, std::vector<ThermalBridge>> rows;
    out.clear();
    if (!ReadByIds({bscId}, rows, db))
        return 0;
    const auto it = rows.find(bscId);
    if (it != rows.end())
        out = it->second;
    return 1;
}

int CQVThermalBridge::Store(int bscId, const std::vector<ThermalBridge>& bridges,
                            Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen() || bscId <= 0)
        return 0;
    for (const ThermalBridge& b : bridges)
        if (!b.Problem().empty())
            return 0;
    Tavrel::CADOTransaction tx(db);
    if (!tx.IsActive())
        return 0;
    std::vector<ThermalBridge> stored;
    if (!Read(bscId, stored, db))
        return 0;
    if (stored == bridges)
        return tx.Commit(); // nothing changed: no history rows
    if (!db->TableExists(envcat::kBridgeTable) &&
        !db->RunSql(envcat::BridgeTableDdl(db->GetEngine())))
        return 0;
    // The list is replaced whole: its order is the user's.
    if (!Nerova::RecordedDelete(db, envcat::kBridgeTable, "BSCId", bscId))
        return 0;
    for (std::size_t i = 0; i < bridges.size(); ++i)
    {
        const ThermalBridge& b = bridges[i];
        const Nerova::WrittenFields fields = {{"BSCId", bscId},
                                              {"Position", static_cast<int>(i + 1)},
                                              {"Kind", std::string(b.Kind)},
                                              {"Psi", b.Psi},
                                              {"LengthPerArea", b.LengthPerArea},
                                              {"Source", std::string(b.Source)}};
        int id = 0;
        if (!Nerova::RecordedInsert(db, envcat::kBridgeTable, fields, id))
            return 0;
    }
    return tx.Commit();
}

const char* CQVThermalBridge::GetTableName()
{
    return envcat::kBridgeTable;
}

int CQVThermalBridge::Remove(int bscId, Tavrel::CADODatabase* db)
{
    db = DatabaseOr(db);
    if (!db || !db->IsOpen())
        return 0;
    if (!db->TableExists(envcat::kBridgeTable))
        return 1;
    return Nerova::RecordedDelete(db, envcat::kBridgeTable, "BSCId", bscId);
}

int CQVThermalBridge::Copy(int fromId, int toId, Tavrel::CADODatabase* db)
{
    std::vector<ThermalBridge> bridges;
    if (!Read(fromId, bridges, db))
        return 0;
    return bridges.empty() || Store(toId, bridges, db);
}
