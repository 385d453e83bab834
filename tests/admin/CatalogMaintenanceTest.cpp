// Cascading deletes with their results, messages and rollback, the material
// reference check, and the demo-picture paths.

#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "CQVBoundary.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using envcat_test::AdminDbTest;
using envcat_test::CodeTable;
using envcat_test::CompositionTable;
using envcat_test::MaterialTable;
using envcat_test::MaterialTypeTable;
using envcat_test::TypeTable;

CString DeleteFailed(const CString& table)
{
    return "删除表 \"" + table + "\" 时出错！";
}

class CatalogMaintenanceTest : public AdminDbTest
{
protected:
    void ExpectOneMessage(const CString& text, Nerova::MessageIcon icon)
    {
        ASSERT_EQ(m_messages.Shown().size(), 1u);
        EXPECT_EQ(m_messages.Shown()[0].text, text);
        EXPECT_EQ(m_messages.Shown()[0].icon, icon);
        EXPECT_EQ(m_messages.Shown()[0].buttons, Nerova::MessageButtons::Ok);
    }

    CQVBSCode CodeRecord(int id)
    {
        CQVBSCode c;
        c.ID = id;
        return c;
    }
    CQVBSType TypeRecord(int id)
    {
        CQVBSType t;
        t.ID = id;
        return t;
    }
};

TEST_F(CatalogMaintenanceTest, DeleteBSCodeRemovesTheCodeAndAllItsCompositionRows)
{
    const int type = Type("砖墙", 1);
    const int code = Code("240砖墙", type);
    const int other = Code("370砖墙", type);
    Composition(code, "1");
    Composition(code, "2");
    Composition(other, "1");

    CQVBSDataAdmin admin;
    CQVBSCode rec = CodeRecord(code);
    CString message = "untouched";
    EXPECT_EQ(admin.DeleteBSCode(rec, message), 0);
    EXPECT_EQ(Rows(CodeTable(), code), 0);
    EXPECT_EQ(CompositionRows(code), 0);
    EXPECT_EQ(Rows(CodeTable(), other), 1);
    EXPECT_EQ(CompositionRows(other), 1);
    EXPECT_TRUE(m_messages.Shown().empty());
}

struct FailingTableCase
{
    const char* what;
    bool dropComposition; // else the code table is dropped
};

class DeleteBSCodeFailureTest : public CatalogMaintenanceTest,
                                public ::testing::WithParamInterface<FailingTableCase>
{
};

TEST_P(DeleteBSCodeFailureTest, FailsWithMessageAndLeavesTheRows)
{
    const int type = Type("砖墙", 1);
    const int code = Code("240砖墙", type);
    Composition(code, "1");
    const CString dropped = GetParam().dropComposition ? CompositionTable() : CodeTable();
    Drop(dropped);

    CQVBSDataAdmin admin;
    CQVBSCode rec = CodeRecord(code);
    CString message;
    EXPECT_EQ(admin.DeleteBSCode(rec, message), 1);
    EXPECT_EQ(message, DeleteFailed(dropped));
    ExpectOneMessage(DeleteFailed(dropped), Nerova::MessageIcon::Stop);
    // Rolled back: the code row deleted before the failing statement is back.
    if (GetParam().dropComposition)
        EXPECT_EQ(Rows(CodeTable(), code), 1);
    else
        EXPECT_EQ(CompositionRows(code), 1);
}

INSTANTIATE_TEST_SUITE_P(Tables, DeleteBSCodeFailureTest,
                         ::testing::Values(FailingTableCase{"composition", true},
                                           FailingTableCase{"code", false}),
                         [](const auto& tc) { return std::string(tc.param.what); });

// A delete that fails inside the caller's transaction undoes exactly its own part: the
// caller's transaction goes on and commits without half a cascade.
TEST_F(CatalogMaintenanceTest, FailedDeleteInsideACallersTransactionUndoesItsPart)
{
    const int type = Type("砖墙", 1);
    const int code = Code("240砖墙", type);
    Drop(CompositionTable());
    {
        Tavrel::CADOTransaction caller(Db());
        ASSERT_TRUE(caller.IsActive());
        const int mine = Type("调用者的类型", 1);
        CQVBSDataAdmin admin;
        CQVBSCode rec = CodeRecord(code);
        CString message;
        EXPECT_EQ(admin.DeleteBSCode(rec, message), 1);
        EXPECT_EQ(Rows(TypeTable(), mine), 1) << "the caller's own work is still there";
        EXPECT_EQ(caller.Commit(), 1) << Db()->GetLastError();
    }
    EXPECT_EQ(Rows(CodeTable(), code), 1) << "the code row deleted before the failure is back";
    EXPECT_EQ(Rows(TypeTable()), 2);
}

TEST_F(CatalogMaintenanceTest, DeleteBSTypeRemovesTypeCodesAndCompositions)
{
    const int type = Type("砖墙", 1);
    const int keep = Type("混凝土墙", 1);
    const int a = Code("240砖墙", type);
    const int b = Code("370砖墙", type);
    const int c = Code("200混凝土墙", keep);
    Composition(a, "1");
    Composition(b, "1,2");
    Composition(c, "3");

    // The type's own boundary, and the kept type's.
    ASSERT_TRUE(CQVBoundary::Store(CQVBoundary::kType, type,
                                   ElementBoundary{ElementBoundary::Kind::Interior}, Db()));
    ASSERT_TRUE(CQVBoundary::Store(CQVBoundary::kType, keep, ElementBoundary(), Db()));

    CQVBSDataAdmin admin;
    CQVBSType rec = TypeRecord(type);
    EXPECT_EQ(admin.DeleteBSType(rec), 1);
    std::map<int, ElementBoundary> boundaries;
    ASSERT_TRUE(CQVBoundary::ReadAll(CQVBoundary::kType, boundaries, Db()));
    EXPECT_EQ(boundaries.count(type), 0u) << "the boundary goes with its type";
    EXPECT_EQ(boundaries.count(keep), 1u);
    EXPECT_EQ(Rows(TypeTable(), type), 0);
    EXPECT_EQ(Rows(CodeTable(), a), 0);
    EXPECT_EQ(Rows(CodeTable(), b), 0);
    EXPECT_EQ(CompositionRows(a), 0);
    EXPECT_EQ(CompositionRows(b), 0);
    EXPECT_EQ(Rows(TypeTable(), keep), 1);
    EXPECT_EQ(Rows(CodeTable(), c), 1);
    EXPECT_EQ(CompositionRows(c), 1);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogMaintenanceTest, DeleteBSTypeWithoutCodesDeletesOnlyTheTypeRow)
{
    const int type = Type("砖墙", 1);
    const int keep = Type("混凝土墙", 1);
    const int c = Code("200混凝土墙", keep);
    CQVBSDataAdmin admin;
    CQVBSType rec = TypeRecord(type);
    EXPECT_EQ(admin.DeleteBSType(rec), 1);
    EXPECT_EQ(Rows(TypeTable()), 1);
    EXPECT_EQ(Rows(CodeTable(), c), 1);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(CatalogMaintenanceTest, DeleteBSTypeRollsBackWhenACompositionDeleteFails)
{
    const int type = Type("砖墙", 1);
    const int a = Code("240砖墙", type);
    const int b = Code("370砖墙", type);
    Drop(CompositionTable());

    CQVBSDataAdmin admin;
    CQVBSType rec = TypeRecord(type);
    EXPECT_EQ(admin.DeleteBSType(rec), 0);
    ExpectOneMessage(DeleteFailed(CompositionTable()), Nerova::MessageIcon::Stop);
    EXPECT_EQ(Rows(TypeTable(), type), 1);
    EXPECT_EQ(Rows(CodeTable(), a), 1);
    EXPECT_EQ(Rows(CodeTable(), b), 1);
}

TEST_F(CatalogMaintenanceTest, DeleteBSTypeFailsWhenTheTypeTableIsMissing)
{
    const int type = Type("砖墙", 1);
    const int a = Code("240砖墙", type);
    Drop(TypeTable());
    CQVBSDataAdmin admin;
    CQVBSType rec = TypeRecord(type);
    EXPECT_EQ(admin.DeleteBSType(rec), 0);
    ExpectOneMessage(DeleteFailed(TypeTable()), Nerova::MessageIcon::Stop);
    EXPECT_EQ(Rows(CodeTable(), a), 1);
}

TEST_F(CatalogMaintenanceTest, DeleteBSTypeFailsWhenTheCodeTableIsMissing)
{
    const int type = Type("砖墙", 1);
    Drop(CodeTable());
    CQVBSDataAdmin admin;
    CQVBSType rec = TypeRecord(type);
    EXPECT_EQ(admin.DeleteBSType(rec), 0);
    ExpectOneMessage(DeleteFailed(CodeTable()), Nerova::MessageIcon::Stop);
    EXPECT_EQ(Rows(TypeTable(), type), 1);
}

TEST_F(CatalogMaintenanceTest, DeleteTimberingTypeGivesOneOnSuccessZeroOnFailure)
{
    const int stone = MaterialType("石材");
    const int metal = MaterialType("金属");
    const int granite = Material("花岗岩", metal);
    CQVBSDataAdmin admin;
    CQVTimberingType rec;
    rec.ID = stone;
    EXPECT_EQ(admin.DeleteTimberingType(rec), 1);
    EXPECT_EQ(Rows(MaterialTypeTable(), stone), 0);
    EXPECT_EQ(Rows(MaterialTypeTable(), metal), 1);
    EXPECT_TRUE(m_messages.Shown().empty());

    // A type that still has materials is refused, and nothing is deleted.
    rec.ID = metal;
    EXPECT_EQ(admin.DeleteTimberingType(rec), 0);
    ExpectOneMessage("请先删除该类型下的材质！", Nerova::MessageIcon::Exclamation);
    EXPECT_EQ(Rows(MaterialTypeTable(), metal), 1);
    EXPECT_EQ(Rows(MaterialTable(), granite), 1);

    m_messages.Clear();
    const int empty = MaterialType("空类型");
    Drop(MaterialTypeTable());
    rec.ID = empty;
    EXPECT_EQ(admin.DeleteTimberingType(rec), 0);
    ExpectOneMessage(DeleteFailed(MaterialTypeTable()), Nerova::MessageIcon::Stop);

    m_messages.Clear();
    Drop(MaterialTable());
    EXPECT_EQ(admin.DeleteTimberingType(rec), 0);
    ExpectOneMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
}

// The tree says the type is empty, but another user has added a material to it since:
// the delete tests the database, so the material keeps its type.
TEST_F(CatalogMaintenanceTest, DeleteTimberingTypeSeesAMaterialAddedByAnotherConnection)
{
    const int stone = MaterialType("石材");
    CQVBSDataAdmin admin;
    const CQVBSDataAdmin::tagTimbNode* root = admin.GetTimbNodes(1);
    ASSERT_TRUE(admin.IsTimbNodesRead());
    ASSERT_EQ(root->Children.size(), 1u);
    ASSERT_TRUE(root->Children[0]->Children.empty());

    Tavrel::CADODatabase other;
    ASSERT_EQ(other.Open(Uri()), 1) << other.GetLastError();
    ASSERT_EQ(other.RunSql("insert into " + MaterialTable() +
                               " (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)",
                           {std::string("花岗岩"), stone, 2800.0, 3.49, 0.92}),
              1)
        << other.GetLastError();

    CQVTimberingType rec;
    rec.ID = stone;
    rec.Name = "石材";
    EXPECT_EQ(admin.DeleteTimberingType(rec), 0);
    ExpectOneMessage("请先删除该类型下的材质！", Nerova::MessageIcon::Exclamation);
    EXPECT_EQ(Rows(MaterialTypeTable(), stone), 1);
    // The material is still reachable through its type.
    const CQVBSDataAdmin::tagTimbNode* fresh = admin.GetTimbNodes(1);
    ASSERT_EQ(fresh->Children.size(), 1u);
    ASSERT_EQ(fresh->Children[0]->Children.size(), 1u);
    EXPECT_EQ(fresh->Children[0]->Children[0]->Name, "花岗岩");
}

// Another user is adding a material to the type right now (not yet committed): the
// delete waits for it and gives up after the lock timeout, so the material never ends
// up in a type that no longer exists.
TEST_F(CatalogMaintenanceTest, DeleteTimberingTypeDoesNotRaceAMaterialBeingAdded)
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_EQ(settings->WriteSysIni("Database", "LockTimeout", "0.3"), 1);
    ASSERT_EQ(settings->OpenDatabase(Uri()), 1) << settings->GetLastError();
    const int stone = MaterialType("石材");
    Tavrel::CADODatabase other;
    ASSERT_EQ(other.Open(Uri()), 1) << other.GetLastError();
    ASSERT_EQ(other.BeginTrans(), 1) << other.GetLastError();
    ASSERT_EQ(other.RunSql("insert into " + MaterialTable() +
                               " (Name,TTId,GMD,DrXs,BRr) values (?,?,?,?,?)",
                           {std::string("花岗岩"), stone, 2800.0, 3.49, 0.92}),
              1)
        << other.GetLastError();

    CQVBSDataAdmin admin;
    CQVTimberingType rec;
    rec.ID = stone;
    EXPECT_EQ(admin.DeleteTimberingType(rec), 0);
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].icon, Nerova::MessageIcon::Stop);
    ASSERT_EQ(other.CommitTrans(), 1) << other.GetLastError();
    EXPECT_EQ(Rows(MaterialTypeTable(), stone), 1) << "the new material keeps its type";
}

// ---- the material reference check ----------------------------------------------

constexpr int kMaterial = 12;

enum class MaterialFault
{
    None,
    NoCompositionTable, // the reference query fails
    UserRowMissing,     // a composition whose construction row does not exist
    UserTypeMissing,    // the using construction's type does not exist
    NoMaterialTable,    // the delete itself fails
};

struct ReferenceCase
{
    const char* what;
    std::vector<const char*> lists; // material lists of the stored compositions
    int result;
    int user; // index into lists of the composition named in the message; -1 none
    MaterialFault fault = MaterialFault::None;
    // With a fault: the one message shown with the stop icon ("" none), and whether
    // the message argument holds it (else it stays untouched).
    const char* shown = "";
    bool messageIsShown = false;
};

class MaterialReferenceTest : public CatalogMaintenanceTest,
                              public ::testing::WithParamInterface<ReferenceCase>
{
};

TEST_P(MaterialReferenceTest, DeletesOnlyWhenNoListHoldsTheIdAsAnElement)
{
    const ReferenceCase& c = GetParam();
    const int stone = MaterialType("石材");
    MaterialWithId(kMaterial, "花岗岩", stone);
    const int type = Type("石墙", 1);
    std::vector<std::string> names;
    for (size_t i = 0; i < c.lists.size(); ++i)
    {
        names.push_back("构造" + std::to_string(i));
        Composition(Code(names.back(), type), c.lists[i]);
    }
    switch (c.fault)
    {
    case MaterialFault::None:
        break;
    case MaterialFault::NoCompositionTable:
        Drop(CompositionTable());
        break;
    case MaterialFault::UserRowMissing:
        Composition(4242, "3,12");
        break;
    case MaterialFault::UserTypeMissing:
        Composition(Code("无类型", 4242), "12");
        break;
    case MaterialFault::NoMaterialTable:
        Drop(MaterialTable());
        break;
    }

    CQVBSDataAdmin admin;
    CQVTimbering rec;
    rec.ID = kMaterial;
    CString message = "untouched";
    EXPECT_EQ(admin.DeleteTimbering(rec, message), c.result);
    if (c.fault != MaterialFault::None)
    {
        // The delete's message names the configured material table.
        const CString shown = c.fault == MaterialFault::NoMaterialTable
                                  ? DeleteFailed(MaterialTable())
                                  : CString(c.shown);
        if (shown.IsEmpty())
        {
            EXPECT_TRUE(m_messages.Shown().empty());
        }
        else
        {
            ExpectOneMessage(shown, Nerova::MessageIcon::Stop);
        }
        EXPECT_EQ(message, c.messageIsShown ? shown : CString("untouched"));
        if (c.fault != MaterialFault::NoMaterialTable)
        {
            EXPECT_EQ(Rows(MaterialTable(), kMaterial), 1);
        }
        return;
    }
    EXPECT_EQ(message, "untouched");
    if (c.result == 0)
    {
        EXPECT_EQ(Rows(MaterialTable(), kMaterial), 0);
        EXPECT_TRUE(m_messages.Shown().empty());
    }
    else
    {
        EXPECT_EQ(Rows(MaterialTable(), kMaterial), 1);
        ExpectOneMessage("围护结构 [石墙] - [" + names[c.user] + "] 用到了该材质！",
                         Nerova::MessageIcon::Exclamation);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, MaterialReferenceTest,
    ::testing::Values(
        ReferenceCase{"LongerNumbers", {"5,112", "120,7"}, 0, -1},
        ReferenceCase{"NearMisses", {"1212", "212,3", "3,121", "1,2"}, 0, -1},
        ReferenceCase{"NoCompositions", {}, 0, -1},
        ReferenceCase{"Middle", {"5,112", "3,12,7"}, 5, 1}, ReferenceCase{"Whole", {"12"}, 5, 0},
        ReferenceCase{"First", {"120,7", "12,4"}, 5, 1}, ReferenceCase{"Last", {"4,12"}, 5, 0},
        ReferenceCase{"AfterASpace", {"22, 12,24"}, 5, 0},
        ReferenceCase{"SpacesAround", {"5,112", " 12 "}, 5, 1},
        ReferenceCase{"DeleteFails", {}, 1, -1, MaterialFault::NoMaterialTable, "", true},
        ReferenceCase{"ReferenceQueryFails",
                      {},
                      2,
                      -1,
                      MaterialFault::NoCompositionTable,
                      "操作数据库时出错！"},
        ReferenceCase{
            "UserRowMissing", {}, 3, -1, MaterialFault::UserRowMissing, "操作数据库时出错！"},
        ReferenceCase{"UserTypeMissing", {}, 4, -1, MaterialFault::UserTypeMissing}),
    [](const auto& tc) { return std::string(tc.param.what); });

TEST_F(CatalogMaintenanceTest, SeveralUsersNameOneOfThem)
{
    const int stone = MaterialType("石材");
    MaterialWithId(kMaterial, "花岗岩", stone);
    const int type = Type("石墙", 1);
    Composition(Code("甲", type), "12");
    Composition(Code("乙", type), "3,12");
    Composition(Code("丙", type), "12,4");

    CQVBSDataAdmin admin;
    CQVTimbering rec;
    rec.ID = kMaterial;
    CString message;
    EXPECT_EQ(admin.DeleteTimbering(rec, message), 5);
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    const CString& text = m_messages.Shown()[0].text;
    EXPECT_TRUE(text == "围护结构 [石墙] - [甲] 用到了该材质！" ||
                text == "围护结构 [石墙] - [乙] 用到了该材质！" ||
                text == "围护结构 [石墙] - [丙] 用到了该材质！")
        << text;
    EXPECT_EQ(Rows(MaterialTable(), kMaterial), 1);
}

// ---- picture paths -------------------------------------------------------------

struct PathCase
{
    const char* what;
    const char* typeName;
    const char* codeName;
    const char* codePath; // below the picture folder
    const char* typePath;
};

class PicturePathTest : public CatalogMaintenanceTest,
                        public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(PicturePathTest, PathsStayInsideThePictureFolder)
{
    const PathCase& c = GetParam();
    const CString dir = CQVEnviroment::GetEnviroment()->GetWallBmpDir();
    ASSERT_EQ(dir, Temp().Path() + "/WallBmp/");
    CQVBSType type;
    type.Name = c.typeName;
    CQVBSCode code;
    code.Name = c.codeName;
    CQVBSDataAdmin admin;
    const CString codePath = admin.GetBSDemoBMPPath(type, code);
    const CString typePath = admin.GetBSTDemoBMPPath(type);
    EXPECT_EQ(codePath, dir + c.codePath);
    EXPECT_EQ(typePath, dir + c.typePath);

    // Whatever the names, the file lies in the folder (type picture) or in one
    // sub-folder of it (construction picture).
    namespace fs = std::filesystem;
    const fs::path base = fs::path(std::string(dir)).lexically_normal();
    const auto depth = [&](const CString& p)
    {
        const fs::path rel = fs::path(std::string(p)).lexically_normal().lexically_relative(base);
        int n = 0;
        for (const auto& part : rel)
        {
            EXPECT_NE(part, "..") << p;
            EXPECT_NE(part, ".") << p;
            ++n;
        }
        return n;
    };
    EXPECT_EQ(depth(codePath), 2) << codePath;
    EXPECT_EQ(depth(typePath), 1) << typePath;
}

INSTANTIATE_TEST_SUITE_P(
    Names, PicturePathTest,
    ::testing::Values(PathCase{"Plain", "A", "B", "A/B.jpg", "A.jpg"},
                      PathCase{"Chinese", "外墙砖墙", "240厚粘土砖", "外墙砖墙/240厚粘土砖.jpg",
                               "外墙砖墙.jpg"},
                      PathCase{"Slashes", "a/b", "c\\d", "a%2Fb/c%5Cd.jpg", "a%2Fb.jpg"},
                      PathCase{"Underscores", "a_b", "_", "a_b/_.jpg", "a_b.jpg"},
                      PathCase{"Percent", "a%2Fb", "%", "a%252Fb/%25.jpg", "a%252Fb.jpg"},
                      PathCase{"BackslashUp", "..\\x", "..", "..%5Cx/%2E%2E.jpg", "..%5Cx.jpg"},
                      PathCase{"Dots", ".", ".", "%2E/%2E.jpg", "%2E.jpg"},
                      PathCase{"DotDot", "..", "../../etc/passwd",
                               "%2E%2E/..%2F..%2Fetc%2Fpasswd.jpg", "%2E%2E.jpg"},
                      PathCase{"Absolute", "/etc", "\\\\server\\share",
                               "%2Fetc/%5C%5Cserver%5Cshare.jpg", "%2Fetc.jpg"}),
    [](const auto& tc) { return std::string(tc.param.what); });

// Names that one escaping rule would map to one file ("a/b" and "a_b", "." and "_") get
// files of their own.
TEST_F(CatalogMaintenanceTest, DifferentNamesNeverShareAPicture)
{
    const std::vector<CString> names = {"a/b", "a_b", "a\\b", "a%2Fb", ".",    "_",
                                        "..",  "__",  "%2E",  "a%b",   "a%25b"};
    CQVBSDataAdmin admin;
    CQVBSType type;
    std::vector<CString> paths;
    for (const CString& n : names)
    {
        type.Name = n;
        paths.push_back(admin.GetBSTDemoBMPPath(type));
    }
    for (size_t i = 0; i < paths.size(); ++i)
        for (size_t j = i + 1; j < paths.size(); ++j)
            EXPECT_NE(paths[i], paths[j]) << names[i] << " / " << names[j];
}
} // namespace
