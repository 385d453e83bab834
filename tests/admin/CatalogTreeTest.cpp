// The two catalog trees: shape and order from the database, the stop at a type whose
// category is missing, caching and refresh, release, and the look-ups.

#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using envcat_test::AdminDbTest;
using envcat_test::CategoryTable;
using envcat_test::MaterialTypeTable;
using BSNode = CQVBSDataAdmin::tagBSNode;
using TimbNode = CQVBSDataAdmin::tagTimbNode;

const char* const kBSRootName = "*全部围护结构类型*";
const char* const kTimbRootName = "*全部材质类型*";
const char* const kNoCategory = "没找到围护结构的大类？！";

// (name, id) of each child, in order.
template <class Node> std::vector<std::pair<std::string, int>> Children(const Node* node)
{
    std::vector<std::pair<std::string, int>> out;
    for (const Node* c : node->Children)
        out.emplace_back(c->Name, c->Id);
    return out;
}

template <class Node> void ExpectRoot(const Node* root, const char* name)
{
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name, name);
    EXPECT_EQ(root->Id, -1);
    EXPECT_EQ(root->Expand, 1);
    EXPECT_EQ(root->Parent, nullptr);
}

CQVBSCategory CategoryKey(const char* name, int id)
{
    CQVBSCategory c;
    c.Name = name;
    c.ID = id;
    return c;
}

CQVBSType TypeKey(const char* name, int id)
{
    CQVBSType t;
    t.Name = name;
    t.ID = id;
    return t;
}

TimbNode NameKey(const char* name)
{
    TimbNode key;
    key.Name = name;
    key.Expand = 1;
    key.Id = -1;
    return key;
}

class CatalogTreeTest : public AdminDbTest
{
};

TEST_F(CatalogTreeTest, BSTreeHasCategoriesByOrderIdAndTheirTypesById)
{
    // Inserted out of listing order; types interleaved between categories.
    const int wall = Category("外墙", 2);
    const int roof = Category("屋面", 1);
    const int inner = Category("内墙", 3);
    const int w1 = Type("砖墙", wall);
    const int r1 = Type("平屋面", roof);
    const int w2 = Type("混凝土墙", wall);
    const int r2 = Type("坡屋面", roof);
    const int w3 = Type("加气块墙", wall);

    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(1);
    ExpectRoot(root, kBSRootName);
    using Kids = std::vector<std::pair<std::string, int>>;
    ASSERT_EQ(Children(root), (Kids{{"屋面", roof}, {"外墙", wall}, {"内墙", inner}}));
    for (const BSNode* c : root->Children)
    {
        EXPECT_EQ(c->Expand, 1) << c->Name;
        EXPECT_EQ(c->Parent, root) << c->Name;
        for (const BSNode* t : c->Children)
        {
            EXPECT_EQ(t->Expand, 0) << t->Name;
            EXPECT_EQ(t->Parent, c) << t->Name;
            EXPECT_TRUE(t->Children.empty()) << t->Name;
        }
    }
    EXPECT_EQ(Children(root->Children[0]), (Kids{{"平屋面", r1}, {"坡屋面", r2}}));
    EXPECT_EQ(Children(root->Children[1]),
              (Kids{{"砖墙", w1}, {"混凝土墙", w2}, {"加气块墙", w3}}));
    EXPECT_TRUE(root->Children[2]->Children.empty());
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogTreeTest, EmptyCategoryTableGivesBareRootWithoutReadingTypes)
{
    // These types have no category: reading them would show the missing-category message.
    Type("砖墙", 1);
    Type("平屋面", 2);
    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(0);
    ExpectRoot(root, kBSRootName);
    EXPECT_TRUE(root->Children.empty());
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogTreeTest, FailingCategoryQueryStillGivesTheRoot)
{
    Drop(CategoryTable());
    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(1);
    ExpectRoot(root, kBSRootName);
    EXPECT_TRUE(root->Children.empty());
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogTreeTest, TypesOfAMissingCategoryAreSkippedWithOneMessage)
{
    CategoryWithId(1, "外墙", 1);
    CategoryWithId(2, "屋面", 2);
    CategoryWithId(5, "楼板", 3);
    const int a = Type("砖墙", 1);
    const int b = Type("平屋面", 2);
    Type("无大类一", 3);
    Type("无大类二", 3);
    const int c = Type("楼板类型", 5); // read after the orphans: still listed

    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(1);
    ASSERT_EQ(root->Children.size(), 3u);
    using Kids = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(Children(root->Children[0]), (Kids{{"砖墙", a}}));
    EXPECT_EQ(Children(root->Children[1]), (Kids{{"平屋面", b}}));
    EXPECT_EQ(Children(root->Children[2]), (Kids{{"楼板类型", c}}));
    EXPECT_TRUE(admin.IsBSNodesRead());
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, kNoCategory);
    EXPECT_EQ(m_messages.Shown()[0].icon, Nerova::MessageIcon::Stop);
}

TEST_F(CatalogTreeTest, TypeWithCategoryZeroSortsFirstAndHidesNothing)
{
    const int wall = Category("外墙", 1);
    Type("零大类", 0);
    const int brick = Type("砖墙", wall);
    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(1);
    ASSERT_EQ(root->Children.size(), 1u);
    using Kids = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(Children(root->Children[0]), (Kids{{"砖墙", brick}}));
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, kNoCategory);
}

TEST_F(CatalogTreeTest, CategoryWithEmptyNameDoesNotTakeOtherCategoriesTypes)
{
    const int unnamed = Category("", 1);
    const int wall = Category("外墙", 2);
    const int t1 = Type("砖墙", wall);
    const int t2 = Type("混凝土墙", wall);
    const int t3 = Type("无名大类的类型", unnamed);

    CQVBSDataAdmin admin;
    BSNode* root = admin.GetBSNodes(1);
    ASSERT_EQ(root->Children.size(), 2u);
    using Kids = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(Children(root->Children[0]), (Kids{{"无名大类的类型", t3}}));
    EXPECT_EQ(Children(root->Children[1]), (Kids{{"砖墙", t1}, {"混凝土墙", t2}}));
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogTreeTest, CachedTreeUntilRefreshOrRelease)
{
    Category("外墙", 1);
    CQVBSDataAdmin admin;
    BSNode* first = admin.GetBSNodes(0);
    TimbNode* firstTimb = admin.GetTimbNodes(0);
    ASSERT_EQ(first->Children.size(), 1u);
    ASSERT_TRUE(firstTimb->Children.empty());

    Category("屋面", 2);
    MaterialType("砌块");
    EXPECT_EQ(admin.GetBSNodes(0), first);
    EXPECT_EQ(first->Children.size(), 1u);
    EXPECT_EQ(admin.GetTimbNodes(0), firstTimb);
    EXPECT_TRUE(firstTimb->Children.empty());

    BSNode* refreshed = admin.GetBSNodes(1);
    ExpectRoot(refreshed, kBSRootName);
    EXPECT_EQ(refreshed->Children.size(), 2u);
    EXPECT_EQ(admin.GetTimbNodes(1)->Children.size(), 1u);

    Category("楼板", 3);
    MaterialType("金属");
    admin.Release();
    EXPECT_EQ(admin.GetBSNodes(0)->Children.size(), 3u);
    EXPECT_EQ(admin.GetTimbNodes(0)->Children.size(), 2u);
}

TEST_F(CatalogTreeTest, LookUpsFindNothingWithoutATree)
{
    const int wall = Category("外墙", 1);
    const int brick = Type("砖墙", wall);
    const int stone = MaterialType("石材");
    Material("花岗岩", stone);
    CQVBSDataAdmin admin;
    CQVBSCategory c = CategoryKey("外墙", wall);
    CQVBSType t = TypeKey("砖墙", brick);
    EXPECT_EQ(admin.FindBSDLNode(c), nullptr);
    EXPECT_EQ(admin.FindBSTNode(c, t), nullptr);
    TimbNode typeKey = NameKey("石材");
    TimbNode key = NameKey("花岗岩");
    EXPECT_EQ(admin.FindTimbTypeNode(typeKey), nullptr);
    EXPECT_EQ(admin.FindTimbNode(typeKey, key), nullptr);

    admin.GetBSNodes(0);
    admin.GetTimbNodes(0);
    admin.Release();
    EXPECT_EQ(admin.FindBSDLNode(c), nullptr);
    EXPECT_EQ(admin.FindTimbNode(typeKey, key), nullptr);
}

TEST_F(CatalogTreeTest, BSLookUpsByNameOrIdFirstMatchWins)
{
    const int first = Category("外墙", 1);
    const int second = Category("外墙", 2);
    const int other = Category("屋面", 3);
    const int brick = Type("砖墙", first);
    const int brick2 = Type("砖墙", first);
    const int flat = Type("平屋面", other);
    Code("240砖墙", brick);

    CQVBSDataAdmin admin;
    admin.GetBSNodes(1);

    // A name match on an earlier child wins over an id match on a later one.
    CQVBSCategory byNameFirst = CategoryKey("外墙", second);
    ASSERT_NE(admin.FindBSDLNode(byNameFirst), nullptr);
    EXPECT_EQ(admin.FindBSDLNode(byNameFirst)->Id, first);
    // By id alone when the name matches nothing.
    CQVBSCategory byId = CategoryKey("不存在", other);
    ASSERT_NE(admin.FindBSDLNode(byId), nullptr);
    EXPECT_EQ(admin.FindBSDLNode(byId)->Id, other);
    CQVBSCategory none = CategoryKey("不存在", 999);
    EXPECT_EQ(admin.FindBSDLNode(none), nullptr);

    CQVBSType dup = TypeKey("砖墙", brick2);
    ASSERT_NE(admin.FindBSTNode(byNameFirst, dup), nullptr);
    EXPECT_EQ(admin.FindBSTNode(byNameFirst, dup)->Id, brick);
    CQVBSType flatKey = TypeKey("平屋面", flat);
    EXPECT_EQ(admin.FindBSTNode(byNameFirst, flatKey), nullptr); // in another category
    ASSERT_NE(admin.FindBSTNode(byId, flatKey), nullptr);
    EXPECT_EQ(admin.FindBSTNode(byId, flatKey)->Parent->Id, other);

    // Type nodes have no children, so a construction is never found.
    CQVBSType brickKey = TypeKey("砖墙", brick);
    CQVBSCode code;
    code.Name = "240砖墙";
    code.ID = 1;
    code.BSTId = brick;
    EXPECT_EQ(admin.FindBSCNode(byNameFirst, brickKey, code), nullptr);
}

TEST_F(CatalogTreeTest, MaterialTreeHasTypesAndMaterialsById)
{
    const int stone = MaterialType("石材");
    const int metal = MaterialType("金属");
    const int empty = MaterialType("空类型");
    const int granite = Material("花岗岩", stone);
    const int steel = Material("钢", metal);
    const int marble = Material("大理石", stone);
    const int alu = Material("铝", metal);

    CQVBSDataAdmin admin;
    TimbNode* root = admin.GetTimbNodes(1);
    ExpectRoot(root, kTimbRootName);
    using Kids = std::vector<std::pair<std::string, int>>;
    ASSERT_EQ(Children(root), (Kids{{"石材", stone}, {"金属", metal}, {"空类型", empty}}));
    EXPECT_EQ(Children(root->Children[0]), (Kids{{"花岗岩", granite}, {"大理石", marble}}));
    EXPECT_EQ(Children(root->Children[1]), (Kids{{"钢", steel}, {"铝", alu}}));
    EXPECT_TRUE(root->Children[2]->Children.empty());
    for (const TimbNode* t : root->Children)
    {
        EXPECT_EQ(t->Expand, 0) << t->Name;
        EXPECT_EQ(t->Parent, root);
        for (const TimbNode* m : t->Children)
        {
            EXPECT_EQ(m->Expand, 1) << m->Name;
            EXPECT_EQ(m->Parent, t);
            EXPECT_TRUE(m->Children.empty());
        }
    }
}

TEST_F(CatalogTreeTest, EmptyOrMissingMaterialTypeTableGivesBareRoot)
{
    CQVBSDataAdmin admin;
    ExpectRoot(admin.GetTimbNodes(1), kTimbRootName);
    EXPECT_TRUE(admin.GetTimbNodes(0)->Children.empty());
    Drop(MaterialTypeTable());
    ExpectRoot(admin.GetTimbNodes(1), kTimbRootName);
    EXPECT_TRUE(admin.GetTimbNodes(0)->Children.empty());
}

TEST_F(CatalogTreeTest, MaterialLookUpsByNameOnlyFirstWins)
{
    const int stone = MaterialType("石材");
    const int stone2 = MaterialType("石材");
    const int metal = MaterialType("金属");
    const int granite = Material("花岗岩", stone);
    Material("花岗岩", stone);
    Material("玄武岩", stone2);
    Material("钢", metal);

    CQVBSDataAdmin admin;
    admin.GetTimbNodes(1);
    TimbNode stoneKey = NameKey("石材");
    ASSERT_NE(admin.FindTimbTypeNode(stoneKey), nullptr);
    EXPECT_EQ(admin.FindTimbTypeNode(stoneKey)->Id, stone);
    TimbNode graniteKey = NameKey("花岗岩");
    ASSERT_NE(admin.FindTimbNode(stoneKey, graniteKey), nullptr);
    EXPECT_EQ(admin.FindTimbNode(stoneKey, graniteKey)->Id, granite);
    // Only the first type of that name is searched.
    TimbNode basaltKey = NameKey("玄武岩");
    EXPECT_EQ(admin.FindTimbNode(stoneKey, basaltKey), nullptr);
    // Names are compared byte for byte: the key's Id plays no part.
    TimbNode metalKey = NameKey("金属");
    metalKey.Id = stone;
    ASSERT_NE(admin.FindTimbTypeNode(metalKey), nullptr);
    EXPECT_EQ(admin.FindTimbTypeNode(metalKey)->Id, metal);
    TimbNode steelKey = NameKey("钢");
    EXPECT_EQ(admin.FindTimbNode(stoneKey, steelKey), nullptr);
    TimbNode none = NameKey("石");
    EXPECT_EQ(admin.FindTimbTypeNode(none), nullptr);
}
} // namespace
