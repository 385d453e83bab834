// The catalog administrator: its construction, the two catalog trees built from the
// database, the look-ups in them and their release. The deletes, the picture paths and
// the wall data of a type are in the files beside this one.

#include "CQVBSDataAdmin.h"

#include "ADORecordset.h"
#include "CQVDBGlobalSetting.h"
#include "QVMessage.h"

#include <utility>
#include <vector>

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

CQVBSDataAdmin::~CQVBSDataAdmin()
{
    Release();
}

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
    // is not shown.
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
