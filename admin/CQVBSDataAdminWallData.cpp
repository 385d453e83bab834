// The administrator's wall data of a type (or of a whole category): the compositions
// read in one snapshot and evaluated with the given surface coefficients.

#include "CQVBSDataAdmin.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "ConstructionEvaluation.h"
#include "ThermalSettings.h"

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{
Tavrel::CADODatabase* CatalogDb()
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}
} // namespace

int CQVBSDataAdmin::GetBS(CQVBoundingStructure& structure, long& bscId)
{
    return ReadBS(structure, bscId) ? 1 : 0;
}

bool CQVBSDataAdmin::ReadBS(CQVBoundingStructure& structure, long bscId)
{
    structure.Init();
    Tavrel::CADORecordset rs(CatalogDb());
    if (!structure.ExecSql("select * from " + structure.GetTableName() +
                               " where BSCId=? order by ID",
                           &rs, nullptr, {static_cast<int>(bscId)}))
        return false;
    if (rs.RowCount() > 0 && !structure.MakeObjectFromRS(rs))
        return false;
    return true;
}

void CQVBSDataAdmin::GetBSCodeCWallDataAry(const CQVBSType& type, CQVArray<CQVWallData>& walls,
                                           bool bCal, const CQVCrXs& crXs)
{
    GetBSCodeCWallDataAryChecked(type, walls, bCal, crXs);
}

namespace
{
// The results of a wall whose composition is missing, damaged or could not be read:
// undefined, never the surface resistances alone shown as a construction.
void MarkUndefined(CQVWallData& wall)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    wall.WallCharacter.CrXs = nan;
    wall.WallCharacter.CrSj = nan;
    wall.WallCharacter.CrYc = nan;
    wall.WallCharacter.D = nan;
    wall.DjCrXs = nan;
    wall.NCrXs = nan;
}
} // namespace

int CQVBSDataAdmin::ReadWalls(bool byCategory, int id, bool bCal, const CQVCrXs& crXs,
                              bool wholeOnly, const TypeWalls& take)
{
    const CString codeTable = CQVBSCode().GetTableName();
    const CString typeTable = CQVBSType().GetTableName();
    const CString bsTable = CQVBoundingStructure().GetTableName();
    if (!Tavrel::IsIdentifier(codeTable) || !Tavrel::IsIdentifier(typeTable) ||
        !Tavrel::IsIdentifier(bsTable))
        return 0;
    // One snapshot for the three statements: the constructions, their compositions
    // (the first row of each construction) and the materials they use.
    Tavrel::CADOReadSnapshot snapshot(CatalogDb());
    if (!snapshot.IsActive())
        return 0;
    const CString scope = byCategory ? " join " + typeTable + " t on c.BSTId=t.ID where t.BSDLId=?"
                                     : CString(" where c.BSTId=?");
    CQVBSCode code;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!code.ExecSql("select c.* from " + codeTable + " c" + scope + " order by c.BSTId,c.ID", &rs,
                      nullptr, {id}))
        return 0;
    if (rs.RowCount() < 1)
        return 1;

    int result = 1;
    std::map<int, CQVBoundingStructure> structures; // by BSCId
    std::map<int, CQVMateralData> materials;
    {
        CQVBoundingStructure structure;
        Tavrel::CADORecordset comps(CatalogDb());
        if (!structure.ExecSql("select b.* from " + bsTable + " b join " + codeTable +
                                   " c on b.BSCId=c.ID" + scope + " order by b.BSCId,b.ID",
                               &comps, nullptr, {id}))
            result = 0; // a failed composition read is not an empty composition
        std::vector<int> materialIds;
        if (result && comps.RowCount() > 0)
        {
            do
            {
                structure.Init();
                if (!structure.LoadColumns(comps))
                {
                    result = 0;
                    continue;
                }
                if (structures.emplace(structure.BSCId, structure).second)
                {
                    const std::vector<int> ids = CQVBoundingStructure::ListIds(structure.TIdS);
                    materialIds.insert(materialIds.end(), ids.begin(), ids.end());
                }
            } while (comps.NextRow());
        }
        if (result && !CQVTimbering::ReadByIds(materialIds, materials, nullptr))
            result = 0;
        if (!result)
            structures.clear();
    }

    // The constructions first, then each type's walls made in place in an array of
    // their number: a wall carries its layers and their materials, and copying 200 of
    // them (and again on every growth of the array) cost as much as evaluating them.
    std::vector<CQVBSCode> codes;
    codes.reserve(static_cast<size_t>(rs.RowCount()));
    std::map<int, int> perType; // BSTId → number of walls
    do
    {
        code.Init();
        if (!code.MakeObjectFromRS(rs))
        {
            result = 0;
            continue;
        }
        codes.push_back(code);
        ++perType[code.BSTId];
    } while (rs.NextRow());
    if (!result && wholeOnly)
        return 0;

    const Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    const envcat::SurfaceCoefficients coefficients = envcat::SurfaceCoefficients::FromCrXs(crXs);
    const CQVBoundingStructure none;
    // The rows come by type, so each type's walls are made and handed over in turn.
    CQVArray<CQVWallData> walls;
    int filled = 0;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const CQVBSCode& c = codes[i];
        if (filled == 0)
            walls.SetSize(perType[c.BSTId]);
        CQVWallData& wall = walls[filled++];
        wall.Name = c.Name;
        wall.BSCId = c.ID;
        // Each composition's layer arrays are made when its wall is, and dropped with
        // it after: a category's arrays all at once were most of what a read held.
        const auto found = structures.find(c.ID);
        if (found != structures.end())
            found->second.MakeArray(materials);
        const CQVBoundingStructure& structure = found != structures.end() ? found->second : none;
        const CQVArray<CQVTimberingData> layers =
            envcat::BuildTimberingArray(structure, envcat::LayerIdentity::IdAndNameFirst);
        if (bCal) // the same filling and Cal order as every evaluation
            envcat::FillAndCalculate(wall, layers, coefficients, method);
        else
        {
            wall.SetTimbering(layers, false);
            wall.SetThermalMethod(method);
        }
        // No composition row (or none could be read), or a damaged one: not a wall.
        if (found == structures.end() || !structure.GetDamage().empty())
            MarkUndefined(wall);
        if (found != structures.end())
            structures.erase(found);
        if (i + 1 == codes.size() || codes[i + 1].BSTId != c.BSTId)
        {
            take(c.BSTId, walls);
            walls.RemoveAll();
            filled = 0;
        }
    }
    return result;
}

int CQVBSDataAdmin::GetBSCodeCWallDataAryChecked(const CQVBSType& type,
                                                 CQVArray<CQVWallData>& walls, bool bCal,
                                                 const CQVCrXs& crXs)
{
    walls.RemoveAll();
    return ReadWalls(false, type.ID, bCal, crXs, false,
                     [&](int, CQVArray<CQVWallData>& made) { walls = std::move(made); });
}

int CQVBSDataAdmin::GetBSDLWallDataChecked(int categoryId,
                                           std::map<int, CQVArray<CQVWallData>>& walls, bool bCal,
                                           const CQVCrXs& crXs)
{
    walls.clear();
    return ReadWalls(true, categoryId, bCal, crXs, false,
                     [&](int typeId, CQVArray<CQVWallData>& made)
                     { walls[typeId] = std::move(made); });
}

int CQVBSDataAdmin::ForEachTreeTypeWalls(const tagBSNode& category, bool bCal, const CQVCrXs& crXs,
                                         const TreeTypeWalls& take)
{
    // The walls come in type ID order; a type that comes before its turn in the tree
    // is kept until then (none is kept when the tree lists the types by ID).
    const std::vector<tagBSNode*>& types = category.Children;
    const CQVArray<CQVWallData> none;
    std::map<int, CQVArray<CQVWallData>> early;
    size_t next = 0;
    const auto handReady = [&](bool all)
    {
        for (; next < types.size(); ++next)
        {
            const auto found = early.find(types[next]->Id);
            if (found == early.end() && !all)
                return;
            take(*types[next], found != early.end() ? found->second : none);
            if (found != early.end())
                early.erase(found);
        }
    };
    const int result = ReadWalls(true, category.Id, bCal, crXs, true,
                                 [&](int typeId, CQVArray<CQVWallData>& walls)
                                 {
                                     // A type next in the tree with a lower ID has not
                                     // come before this one: it has no constructions.
                                     for (; next < types.size() && types[next]->Id < typeId; ++next)
                                         take(*types[next], none);
                                     early[typeId] = std::move(walls);
                                     handReady(false);
                                 });
    if (result)
        handReady(true);
    return result;
}
