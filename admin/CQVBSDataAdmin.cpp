#include "CQVBSDataAdmin.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"
#include "CatalogHistory.h"
#include "ConstructionEvaluation.h"
#include "DisplayText.h"
#include "QVMessage.h"
#include "ThermalSettings.h"

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace envcat
{
// A user-given name as one safe path component (see GetBSDemoBMPPath).
CString SafePathComponent(const CString& name);
} // namespace envcat

namespace
{
Tavrel::CADODatabase* CatalogDb()
{
    return CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
}

void ShowError(const CString& text)
{
    Nerova::ShowMessage(text, Nerova::MessageIcon::Stop);
}

CString DeleteFailedText(const CString& table)
{
    return FormatString("删除表 \"%s\" 时出错！", table.c_str());
}

} // namespace

CQVBSDataAdmin::~CQVBSDataAdmin()
{
    Release();
}

// ---- trees ---------------------------------------------------------------------

namespace
{
// Appends a new node to parent's children (parent null: a root) and gives it.
template <class Node> Node* NewNode(Node* parent, const CString& name, int expand, int id)
{
    auto* node = new Node;
    node->Name = name;
    node->Expand = expand;
    node->Id = id;
    node->Parent = parent;
    if (parent)
        parent->Children.push_back(node);
    return node;
}
} // namespace

int CQVBSDataAdmin::MakeBSNodes()
{
    m_pBSRoot = NewNode<tagBSNode>(nullptr, "*全部围护结构类型*", 1, -1);

    Tavrel::CADOReadSnapshot snapshot(CatalogDb());
    CQVBSCategory category;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!snapshot.IsActive() ||
        !category.ExecSql("select * from " + category.GetTableName() + " order by OrderId", &rs,
                          nullptr))
        return 0;
    if (rs.RowCount() < 1)
        return 1;
    std::map<int, tagBSNode*> categories;
    do
    {
        category.Init();
        if (!category.MakeObjectFromRS(rs))
            return 0;
        tagBSNode* node = NewNode(m_pBSRoot, category.Name, 1, category.ID);
        categories.emplace(category.ID, node); // the first of equal ids wins
    } while (rs.NextRow());

    CQVBSType type;
    Tavrel::CADORecordset types(CatalogDb());
    if (!type.ExecSql("select * from " + type.GetTableName() + " order by BSDLId,Id", &types,
                      nullptr))
        return 0;
    if (types.RowCount() < 1)
        return 1;
    // Types are grouped under their category by id alone. A type whose category is
    // missing is left out (told once); the types after it are still read.
    bool orphanShown = false;
    do
    {
        type.Init();
        if (!type.MakeObjectFromRS(types))
            return 0;
        const auto parent = categories.find(type.BSDLId);
        if (parent == categories.end())
        {
            if (!orphanShown)
                ShowError("没找到围护结构的大类？！");
            orphanShown = true;
            continue;
        }
        NewNode(parent->second, type.Name, 0, type.ID);
    } while (types.NextRow());
    return 1;
}

int CQVBSDataAdmin::MakeTimbNodes()
{
    m_pTimbRoot = NewNode<tagTimbNode>(nullptr, "*全部材质类型*", 1, -1);

    Tavrel::CADOReadSnapshot snapshot(CatalogDb());
    CQVTimberingType type;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!snapshot.IsActive() ||
        !type.ExecSql("select * from " + type.GetTableName() + " order by Id", &rs, nullptr))
        return 0;
    if (rs.RowCount() < 1)
        return 1;
    std::map<int, tagTimbNode*> typeNodes;
    do
    {
        type.Init();
        if (!type.MakeObjectFromRS(rs))
            return 0;
        typeNodes.emplace(type.ID, NewNode(m_pTimbRoot, type.Name, 0, type.ID));
    } while (rs.NextRow());

    // All materials in one query, in type then id order; a material of no listed type
    // is not shown, as before.
    CQVTimbering material;
    Tavrel::CADORecordset inner(CatalogDb());
    if (!material.ExecSql("select * from " + material.GetTableName() + " order by TTId,Id", &inner,
                          nullptr))
        return 0;
    if (inner.RowCount() < 1)
        return 1;
    do
    {
        material.Init();
        if (!material.MakeObjectFromRS(inner))
            return 0;
        const auto parent = typeNodes.find(material.TTId);
        if (parent != typeNodes.end())
            NewNode(parent->second, material.GetStuffName(), 1, material.ID);
    } while (inner.NextRow());
    return 1;
}

CQVBSDataAdmin::tagBSNode* CQVBSDataAdmin::GetBSNodes(int bRefresh)
{
    if (bRefresh || !m_pBSRoot)
    {
        ReleaseBSNodes(m_pBSRoot);
        m_pBSRoot = nullptr;
        m_bBSNodesRead = MakeBSNodes() != 0;
    }
    return m_pBSRoot;
}

CQVBSDataAdmin::tagTimbNode* CQVBSDataAdmin::GetTimbNodes(int bRefresh)
{
    if (bRefresh || !m_pTimbRoot)
    {
        ReleaseTimbNodes(m_pTimbRoot);
        m_pTimbRoot = nullptr;
        m_bTimbNodesRead = MakeTimbNodes() != 0;
    }
    return m_pTimbRoot;
}

namespace
{
template <class Node> Node* FirstByNameOrId(Node* parent, const CString& name, int id)
{
    if (!parent)
        return nullptr;
    for (Node* c : parent->Children)
    {
        if (c->Name == name || c->Id == id)
            return c;
    }
    return nullptr;
}

template <class Node> Node* FirstByName(Node* parent, const CString& name)
{
    if (!parent)
        return nullptr;
    for (Node* c : parent->Children)
    {
        if (c->Name == name)
            return c;
    }
    return nullptr;
}
} // namespace

CQVBSDataAdmin::tagBSNode* CQVBSDataAdmin::FindBSDLNode(CQVBSCategory& category)
{
    return FirstByNameOrId(m_pBSRoot, category.Name, category.ID);
}

CQVBSDataAdmin::tagBSNode* CQVBSDataAdmin::FindBSTNode(CQVBSCategory& category, CQVBSType& type)
{
    return FirstByNameOrId(FindBSDLNode(category), type.Name, type.ID);
}

CQVBSDataAdmin::tagBSNode* CQVBSDataAdmin::FindBSCNode(CQVBSCategory& category, CQVBSType& type,
                                                       CQVBSCode& code)
{
    return FirstByNameOrId(FindBSTNode(category, type), code.Name, code.ID);
}

CQVBSDataAdmin::tagTimbNode* CQVBSDataAdmin::FindTimbTypeNode(tagTimbNode& key)
{
    return FirstByName(m_pTimbRoot, key.Name);
}

CQVBSDataAdmin::tagTimbNode* CQVBSDataAdmin::FindTimbNode(tagTimbNode& typeKey, tagTimbNode& key)
{
    return FirstByName(FindTimbTypeNode(typeKey), key.Name);
}

void CQVBSDataAdmin::ReleaseBSNodes(tagBSNode* node)
{
    if (!node)
        return;
    for (tagBSNode* c : node->Children)
        ReleaseBSNodes(c);
    delete node;
}

void CQVBSDataAdmin::ReleaseTimbNodes(tagTimbNode* node)
{
    if (!node)
        return;
    for (tagTimbNode* c : node->Children)
        ReleaseTimbNodes(c);
    delete node;
}

void CQVBSDataAdmin::Release()
{
    ReleaseBSNodes(m_pBSRoot);
    m_pBSRoot = nullptr;
    ReleaseTimbNodes(m_pTimbRoot);
    m_pTimbRoot = nullptr;
}

// ---- deletes -------------------------------------------------------------------

bool CQVBSDataAdmin::DeleteBSCodeRows(int codeId, CString& message)
{
    Tavrel::CADODatabase* db = CatalogDb();
    const CString codeTable = CQVBSCode().GetTableName();
    if (!Nerova::RecordedDelete(db, codeTable, "Id", codeId))
    {
        message = DeleteFailedText(codeTable);
        return false;
    }
    const CString bsTable = CQVBoundingStructure().GetTableName();
    if (!Nerova::RecordedDelete(db, bsTable, "BSCId", codeId))
    {
        message = DeleteFailedText(bsTable);
        return false;
    }
    return true;
}

int CQVBSDataAdmin::DeleteBSCode(CQVBSCode& code, CString& message)
{
    Tavrel::CADOTransaction unit(CatalogDb());
    // Without a transaction the cascade could stop half-way: refuse instead.
    if (!unit.IsActive())
        message = DeleteFailedText(code.GetTableName());
    if (!unit.IsActive() || !DeleteBSCodeRows(code.ID, message))
    {
        ShowError(message);
        return 1;
    }
    if (!unit.Commit())
    {
        message = DeleteFailedText(code.GetTableName());
        ShowError(message);
        return 1;
    }
    return 0;
}

int CQVBSDataAdmin::DeleteBSType(CQVBSType& type)
{
    Tavrel::CADODatabase* db = CatalogDb();
    Tavrel::CADOTransaction unit(db);
    const CString typeTable = type.GetTableName();
    if (!unit.IsActive() || !Nerova::RecordedDelete(db, typeTable, "Id", type.ID))
    {
        ShowError(DeleteFailedText(typeTable));
        return 0;
    }
    CQVBSCode code;
    Tavrel::CADORecordset rs;
    if (!code.ExecSql("select Id from " + code.GetTableName() + " where BSTId=?", &rs, nullptr,
                      {type.ID}))
    {
        ShowError(DeleteFailedText(code.GetTableName()));
        return 0;
    }
    if (rs.RowCount() > 0)
    {
        do
        {
            rs.ReadField("Id", code.ID);
            CString message;
            if (!DeleteBSCodeRows(code.ID, message))
            {
                ShowError(message);
                return 0; // the unit rolls back: the type and all its rows stay
            }
        } while (rs.NextRow());
    }
    if (!unit.Commit())
    {
        ShowError(DeleteFailedText(typeTable));
        return 0;
    }
    return 1;
}

int CQVBSDataAdmin::DeleteTimbering(CQVTimbering& material, CString& message)
{
    Tavrel::CADODatabase* db = CatalogDb();
    // Check and delete in one transaction: no composition can start using the
    // material in between.
    Tavrel::CADOTransaction unit(db);
    const CString bsTable = CQVBoundingStructure().GetTableName();
    // Candidates are the lists that contain the id's digits at all (the id text is
    // digits only, so it has no LIKE wildcards); each list is then parsed as the
    // compositions are, so "22, 27,24" uses 27 and "127" does not.
    const CString id = FormatString("%d", material.ID);
    Tavrel::CADORecordset rs;
    if (!unit.IsActive() || !Tavrel::IsIdentifier(bsTable) ||
        !rs.OpenSql(db->Connection(),
                    "select BSCId,TIdS from " + bsTable + " where TIdS like ? order by ID", 0,
                    {"%" + id + "%"}))
    {
        ShowError("操作数据库时出错！");
        return 2;
    }
    bool used = false;
    int bscId = 0;
    if (rs.RowCount() > 0)
    {
        do
        {
            CString list;
            if (!rs.ReadField("BSCId", bscId) || !rs.ReadField("TIdS", list))
            {
                ShowError("操作数据库时出错！");
                return 2;
            }
            for (const int used_id : CQVBoundingStructure::ListIds(list))
                used = used || used_id == material.ID;
        } while (!used && rs.NextRow());
    }
    if (used)
    {
        CQVBSCode code;
        if (!code.ReadData(bscId, nullptr))
        {
            ShowError("操作数据库时出错！");
            return 3;
        }
        CQVBSType type;
        if (!type.ReadData(code.BSTId, nullptr))
            return 4;
        Nerova::ShowMessage(FormatString("围护结构 [%s] - [%s] 用到了该材质！", type.Name.c_str(),
                                         code.Name.c_str()),
                            Nerova::MessageIcon::Exclamation);
        return 5;
    }
    const CString table = material.GetTableName();
    if (Nerova::RecordedDelete(db, table, "Id", material.ID) && unit.Commit())
        return 0;
    message = DeleteFailedText(table);
    ShowError(message);
    return 1;
}

int CQVBSDataAdmin::DeleteTimberingType(CQVTimberingType& type)
{
    const CString table = type.GetTableName();
    const CString materials = CQVTimbering().GetTableName();
    Tavrel::CADODatabase* db = CatalogDb();
    // The type must be empty in the database, not only in the tree the caller read:
    // another user may have added a material since. Test and delete in one
    // transaction, so the test still holds when the row goes. On PostgreSQL the
    // material table is locked against writers first: a material being added right now
    // is waited for (up to the lock timeout) instead of being missed by the test.
    Tavrel::CADOTransaction unit(db);
    Tavrel::CADORecordset rs;
    if (!unit.IsActive() || !Tavrel::IsIdentifier(materials) ||
        (db->GetEngine() == Tavrel::Engine::PostgreSQL &&
         !db->RunSql("lock table " + materials + " in share mode")) ||
        !rs.OpenSql(db->Connection(), "select ID from " + materials + " where TTId=? limit 1", 0,
                    {type.ID}))
    {
        ShowError(Nerova::kDatabaseErrorText);
        return 0;
    }
    if (rs.RowCount() > 0)
    {
        Nerova::ShowMessage("请先删除该类型下的材质！", Nerova::MessageIcon::Exclamation);
        return 0;
    }
    if (Nerova::RecordedDelete(db, table, "Id", type.ID) && unit.Commit())
        return 1;
    ShowError(DeleteFailedText(table));
    return 0;
}

// ---- pictures ------------------------------------------------------------------

CString envcat::SafePathComponent(const CString& name)
{
    // One-to-one: "%" escapes itself and the path separators, and a name that is "."
    // or ".." as a whole is escaped too, so two names never share a file and a path
    // never leaves the picture folder. Other names, "_" included, stay as they are.
    if (name == ".")
        return "%2E";
    if (name == "..")
        return "%2E%2E";
    CString safe;
    for (const char c : name)
    {
        if (c == '%')
            safe += "%25";
        else if (c == '/')
            safe += "%2F";
        else if (c == '\\')
            safe += "%5C";
        else
            safe += c;
    }
    return safe;
}

CString CQVBSDataAdmin::GetBSDemoBMPPath(CQVBSType& type, CQVBSCode& code)
{
    return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + envcat::SafePathComponent(type.Name) +
           "/" + envcat::SafePathComponent(code.Name) + ".jpg";
}

CString CQVBSDataAdmin::GetBSTDemoBMPPath(CQVBSType& type)
{
    return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + envcat::SafePathComponent(type.Name) +
           ".jpg";
}

// ---- wall data of a type -------------------------------------------------------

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

int CQVBSDataAdmin::ReadWalls(bool byCategory, int id, std::map<int, CQVArray<CQVWallData>>& walls,
                              bool bCal, const CQVCrXs& crXs)
{
    walls.clear();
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
        std::map<int, CQVMateralData> materials;
        if (result && !CQVTimbering::ReadByIds(materialIds, materials, nullptr))
            result = 0;
        if (!result)
            structures.clear();
        for (auto& entry : structures)
            entry.second.MakeArray(materials);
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
    for (const auto& entry : perType)
        walls[entry.first].SetSize(entry.second);

    const Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    const envcat::SurfaceCoefficients coefficients = envcat::SurfaceCoefficients::FromCrXs(crXs);
    const CQVBoundingStructure none;
    std::map<int, int> filled; // BSTId → walls made so far
    for (const CQVBSCode& c : codes)
    {
        CQVWallData& wall = walls[c.BSTId][filled[c.BSTId]++];
        wall.Name = c.Name;
        wall.BSCId = c.ID;
        const auto found = structures.find(c.ID);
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
    }
    return result;
}

int CQVBSDataAdmin::GetBSCodeCWallDataAryChecked(const CQVBSType& type,
                                                 CQVArray<CQVWallData>& walls, bool bCal,
                                                 const CQVCrXs& crXs)
{
    walls.RemoveAll();
    std::map<int, CQVArray<CQVWallData>> byType;
    const int result = ReadWalls(false, type.ID, byType, bCal, crXs);
    const auto found = byType.find(type.ID);
    if (found != byType.end())
        walls = std::move(found->second);
    return result;
}

int CQVBSDataAdmin::GetBSDLWallDataChecked(int categoryId,
                                           std::map<int, CQVArray<CQVWallData>>& walls, bool bCal,
                                           const CQVCrXs& crXs)
{
    return ReadWalls(true, categoryId, walls, bCal, crXs);
}
