#include "CQVBSDataAdmin.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"
#include "ConstructionEvaluation.h"
#include "DisplayText.h"
#include "QVMessage.h"
#include "ThermalSettings.h"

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

    CQVBSCategory category;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!category.ExecSql("select * from " + category.GetTableName() + " order by OrderId", &rs,
                          nullptr) ||
        rs.RowCount() < 1)
        return 0;
    do
    {
        category.MakeObjectFromRS(rs);
        NewNode(m_pBSRoot, category.Name, 1, category.ID);
    } while (rs.NextRow());

    CQVBSType type;
    Tavrel::CADORecordset types(CatalogDb());
    if (!type.ExecSql("select * from " + type.GetTableName() + " order by BSDLId,Id", &types,
                      nullptr))
        return 0;
    if (types.RowCount() < 1)
        return 1;
    tagBSNode* parent = nullptr;
    bool first = true;
    int lastCategory = 0;
    do
    {
        type.MakeObjectFromRS(types);
        if (first || type.BSDLId != lastCategory)
        {
            first = false;
            lastCategory = type.BSDLId;
            // Types are grouped under their category by id alone: a look-up by name
            // with the empty look-up name would put them under a category that
            // happens to have an empty name.
            parent = nullptr;
            for (tagBSNode* c : m_pBSRoot->Children)
            {
                if (c->Id == type.BSDLId)
                {
                    parent = c;
                    break;
                }
            }
            if (!parent)
            {
                ShowError("没找到围护结构的大类？！");
                return 1;
            }
        }
        NewNode(parent, type.Name, 0, type.ID);
    } while (types.NextRow());
    return 1;
}

int CQVBSDataAdmin::MakeTimbNodes()
{
    m_pTimbRoot = NewNode<tagTimbNode>(nullptr, "*全部材质类型*", 1, -1);

    CQVTimberingType type;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!type.ExecSql("select * from " + type.GetTableName() + " order by Id", &rs, nullptr))
        return 0;
    if (rs.RowCount() < 1)
        return 1;
    CQVTimbering material;
    const CString materialSql =
        "select * from " + material.GetTableName() + " where TTId=? order by Id";
    do
    {
        type.MakeObjectFromRS(rs);
        tagTimbNode* typeNode = NewNode(m_pTimbRoot, type.Name, 0, type.ID);

        Tavrel::CADORecordset inner(CatalogDb());
        material.ExecSql(materialSql, &inner, nullptr, {type.ID});
        if (inner.RowCount() > 0)
        {
            do
            {
                material.MakeObjectFromRS(inner);
                NewNode(typeNode, material.GetStuffName(), 1, material.ID);
            } while (inner.NextRow());
        }
    } while (rs.NextRow());
    return 1;
}

CQVBSDataAdmin::tagBSNode* CQVBSDataAdmin::GetBSNodes(int bRefresh)
{
    if (bRefresh || !m_pBSRoot)
    {
        ReleaseBSNodes(m_pBSRoot);
        m_pBSRoot = nullptr;
        MakeBSNodes();
    }
    return m_pBSRoot;
}

CQVBSDataAdmin::tagTimbNode* CQVBSDataAdmin::GetTimbNodes(int bRefresh)
{
    if (bRefresh || !m_pTimbRoot)
    {
        ReleaseTimbNodes(m_pTimbRoot);
        m_pTimbRoot = nullptr;
        MakeTimbNodes();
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
    if (!db || !db->RunSql("delete from " + codeTable + " where Id=?", {codeId}))
    {
        message = DeleteFailedText(codeTable);
        return false;
    }
    const CString bsTable = CQVBoundingStructure().GetTableName();
    if (!db->RunSql("delete from " + bsTable + " where BSCId=?", {codeId}))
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
    if (!unit.IsActive() || !db->RunSql("delete from " + typeTable + " where Id=?", {type.ID}))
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
    const CString id = FormatString("%d", material.ID);
    // The id as a whole list element: the whole list, the last, the first or a
    // middle element. The id text is digits only, so it has no LIKE wildcards.
    const CString bsTable = CQVBoundingStructure().GetTableName();
    Tavrel::CADORecordset rs;
    if (!Tavrel::IsIdentifier(bsTable) ||
        !rs.OpenSql(CatalogDb() ? CatalogDb()->Connection() : nullptr,
                    "select BSCId,TIdS from " + bsTable +
                        " where TIdS=? or TIdS like ? or TIdS like ? or TIdS like ? order by ID "
                        "limit 1",
                    0, {std::string(id), "%," + id, id + ",%", "%," + id + ",%"}))
    {
        ShowError("操作数据库时出错！");
        return 2;
    }
    if (rs.RowCount() != 0)
    {
        int bscId = 0;
        rs.ReadField("BSCId", bscId);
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
    Tavrel::CADODatabase* db = CatalogDb();
    if (db && db->RunSql("delete from " + table + " where Id=?", {material.ID}))
        return 0;
    message = DeleteFailedText(table);
    ShowError(message);
    return 1;
}

int CQVBSDataAdmin::DeleteTimberingType(CQVTimberingType& type)
{
    const CString table = type.GetTableName();
    Tavrel::CADODatabase* db = CatalogDb();
    if (db && db->RunSql("delete from " + table + " where Id=?", {type.ID}))
        return 1;
    ShowError(DeleteFailedText(table));
    return 0;
}

// ---- pictures ------------------------------------------------------------------

CString envcat::SafePathComponent(const CString& name)
{
    if (name == ".")
        return "_";
    if (name == "..")
        return "__";
    CString safe = name;
    for (char& c : safe)
    {
        if (c == '/' || c == '\\')
            c = '_';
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
    ReadBS(structure, bscId);
    return 1;
}

bool CQVBSDataAdmin::ReadBS(CQVBoundingStructure& structure, long bscId)
{
    structure.Init();
    Tavrel::CADORecordset rs(CatalogDb());
    const bool ok =
        structure.ExecSql("select * from " + structure.GetTableName() + " where BSCId=?", &rs,
                          nullptr, {static_cast<int>(bscId)}) != 0;
    if (rs.RowCount() > 0)
        structure.MakeObjectFromRS(rs);
    rs.CloseSet();
    return ok;
}

void CQVBSDataAdmin::GetBSCodeCWallDataAry(const CQVBSType& type, CQVArray<CQVWallData>& walls,
                                           bool bCal, const CQVCrXs& crXs)
{
    GetBSCodeCWallDataAryChecked(type, walls, bCal, crXs);
}

int CQVBSDataAdmin::GetBSCodeCWallDataAryChecked(const CQVBSType& type,
                                                 CQVArray<CQVWallData>& walls, bool bCal,
                                                 const CQVCrXs& crXs)
{
    walls.RemoveAll();
    // One read transaction for all queries of the type: a consistent view, and SQLite
    // takes its file lock once instead of once per statement (19 ms → 4 ms for 200
    // constructions).
    Tavrel::CADOTransaction snapshot(CatalogDb());
    CQVBSCode code;
    Tavrel::CADORecordset rs(CatalogDb());
    if (!code.ExecSql("select * from " + code.GetTableName() + " where BSTId = ? order by Id", &rs,
                      nullptr, {type.ID}))
        return 0;
    if (rs.RowCount() < 1)
        return 1;
    int result = 1;
    const Nerova::ThermalMethod method = Nerova::GetThermalMethod();
    do
    {
        CQVWallData wall;
        code.MakeObjectFromRS(rs);
        wall.Name = code.Name;
        wall.BSCId = code.ID;
        CQVBoundingStructure structure;
        if (!ReadBS(structure, wall.BSCId))
            result = 0; // a failed composition read is not an empty composition
        const CQVArray<CQVTimberingData> layers =
            envcat::BuildTimberingArray(structure, envcat::LayerIdentity::IdAndNameFirst);
        if (bCal) // the same filling and Cal order as every evaluation
            envcat::FillAndCalculate(wall, layers, envcat::SurfaceCoefficients::FromCrXs(crXs),
                                     method);
        else
        {
            wall.SetTimbering(layers, false);
            wall.SetThermalMethod(method);
        }
        walls.Add(wall);
    } while (rs.NextRow());
    return result;
}
