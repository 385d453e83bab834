// Saving a construction from the editor: add, modify, rename, move and a renamed type,
// name clashes, refused input, a failure at each write (everything rolled back, the
// retry goes through), and the demo picture placed after the commit. Also which
// picture stands for a construction.

#include "ConstructionSave.h"
#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "ConstructionPicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
using envcat::SaveStatus;
using envcat_test::AdminDbTest;
using envcat_test::CodeTable;
using envcat_test::CompositionTable;
using envcat_test::TypeTable;

using Edit = envcat::ConstructionRecords;

class SaveFixture : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        m_category = Category("外墙", 1);
        m_brick = Type("砖墙", m_category);
        m_concrete = Type("混凝土墙", m_category);
        const int materialType = MaterialType("砌体");
        m_material = Material("粘土砖", materialType);
        const std::string ids = std::to_string(m_material);
        m_wall = Code("240砖墙", m_brick);
        Composition(m_wall, ids, "240", "1.00");
        m_insulated = Code("保温砖墙", m_brick);
        Composition(m_insulated, ids + "," + ids, "240,50", "1.00,1.00");
        m_concreteWall = Code("200混凝土墙", m_concrete);
        Composition(m_concreteWall, ids, "200", "1.00");
    }

    // The records as the browser hands them to the editor.
    Edit Load(int codeId)
    {
        Edit e;
        e.Code.ReadData(codeId, nullptr);
        e.Type.ReadData(e.Code.BSTId, nullptr);
        e.Category.ReadData(e.Type.BSDLId, nullptr);
        long id = codeId;
        m_admin.GetBS(e.Composition, id);
        return e;
    }

    envcat::ConstructionSaveResult Save(envcat::ConstructionSaveMode mode, Edit& e,
                                        const envcat::ChosenPicture& picture = {})
    {
        return envcat::SaveConstruction(mode, e, picture, m_admin);
    }

    // Every row of the catalog's construction tables, in ID order.
    std::string Dump()
    {
        std::string text;
        for (const CString& table :
             {envcat_test::CategoryTable(), TypeTable(), CodeTable(), CompositionTable()})
        {
            Tavrel::ResultSet rs;
            EXPECT_TRUE(Db()->Query("select * from " + table + " order by ID", {}, rs))
                << Db()->GetLastError();
            text += table + ":";
            for (const Tavrel::SqlValue& cell : rs.cells)
            {
                std::string value = "NULL";
                Tavrel::ToText(cell, value);
                text += value + "|";
            }
            text += "\n";
        }
        return text;
    }

    // Makes the next insert or update ("insert", "update") of the table fail.
    void FailOn(const CString& table, const std::string& op)
    {
        if (envcat_test::IsPostgres())
        {
            ASSERT_TRUE(Db()->RunSql("create or replace function envcat_refuse() returns trigger "
                                     "language plpgsql as $$ begin raise exception 'refused'; "
                                     "end $$"))
                << Db()->GetLastError();
            ASSERT_TRUE(Db()->RunSql("create trigger refuse_write before " + op + " on " + table +
                                     " for each row execute function envcat_refuse()"))
                << Db()->GetLastError();
        }
        else
        {
            ASSERT_TRUE(Db()->RunSql("create trigger refuse_write before " + op + " on " + table +
                                     " begin select raise(abort, 'refused'); end"))
                << Db()->GetLastError();
        }
        m_failing = table;
    }
    void StopFailing()
    {
        ASSERT_TRUE(Db()->RunSql(envcat_test::IsPostgres()
                                     ? CString("drop trigger refuse_write on " + m_failing)
                                     : CString("drop trigger refuse_write")))
            << Db()->GetLastError();
    }

    CString WallBmp(const CString& relative) const
    {
        return Temp().Path() + "/WallBmp/" + relative;
    }
    static void WriteFile(const CString& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path());
        std::ofstream(std::string(path), std::ios::binary) << bytes;
    }
    static std::string ReadFile(const CString& path)
    {
        std::ifstream in(std::string(path), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool Exists(const CString& path) { return std::filesystem::exists(std::string(path)); }

    int StoredFlag(int codeId)
    {
        CQVBoundingStructure bs;
        long id = codeId;
        EXPECT_EQ(m_admin.GetBS(bs, id), 1);
        return bs.HaveDemoBMP;
    }

    CQVBSDataAdmin m_admin;
    CString m_failing;
    int m_category = 0, m_brick = 0, m_concrete = 0, m_material = 0;
    int m_wall = 0, m_insulated = 0, m_concreteWall = 0;
};

// ---- the save rules --------------------------------------------------------------

struct RuleCase
{
    const char* what;
    envcat::ConstructionSaveMode
        mode; // the edit starts from 240砖墙 (own picture 砖墙/240砖墙.jpg)
    const char* typeName;
    const char* codeName;
    SaveStatus status;
    // Saved: the type the construction is under, the type rows afterwards, and the
    // construction's picture (relative to the picture folder; "" for none).
    const char* savedUnder;
    int typeRows;
    const char* picture;
    // NameExists: the type named in the message.
    const char* clashType;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.what;
}

class SaveRulesTest : public SaveFixture, public ::testing::WithParamInterface<RuleCase>
{
};

TEST_P(SaveRulesTest, SavesOrLeavesTheCatalogAsItWas)
{
    const RuleCase& c = GetParam();
    const std::string ownPicture = "own picture";
    WriteFile(WallBmp("砖墙/240砖墙.jpg"), ownPicture);
    WriteFile(WallBmp("砖墙/保温砖墙.jpg"), "sibling");
    WriteFile(WallBmp("砖墙.jpg"), "type picture");
    const std::string before = Dump();

    Edit e = Load(m_wall);
    const int keptTypeId = e.Type.ID;
    e.Type.Name = c.typeName;
    e.Code.Name = c.codeName;
    const envcat::ConstructionSaveResult r = Save(c.mode, e);

    ASSERT_EQ(r.Status, c.status);
    EXPECT_TRUE(m_messages.Shown().empty()) << "the caller shows the messages";
    if (c.status != SaveStatus::Saved)
    {
        EXPECT_EQ(Dump(), before) << "nothing written";
        EXPECT_FALSE(r.CatalogChanged);
        EXPECT_EQ(e.Type.ID, keptTypeId) << "the type record is put back";
        EXPECT_TRUE(Exists(WallBmp("砖墙/240砖墙.jpg"))) << "no picture moved";
        if (c.status == SaveStatus::NameExists)
        {
            EXPECT_EQ(r.ClashTypeName, CString(c.clashType));
            EXPECT_EQ(r.ClashName, CString(e.Code.Name));
            // Add keeps the construction that has the name; modify puts its own back.
            EXPECT_EQ(e.Code.ID, c.mode == envcat::ConstructionSaveMode::Add
                                     ? CQVBSCode::HasBSCode(c.codeName)
                                     : m_wall);
        }
        return;
    }

    CString name = c.codeName;
    name.Trim();
    const int id = CQVBSCode::HasBSCode(name.c_str());
    ASSERT_GT(id, 0);
    EXPECT_EQ(e.Code.ID, id);
    EXPECT_EQ(e.Code.Name, name);
    EXPECT_EQ(id == m_wall, c.mode == envcat::ConstructionSaveMode::Modify)
        << "modify keeps the row";
    CQVBSCode saved;
    ASSERT_TRUE(saved.ReadData(id, nullptr));
    CQVBSType under;
    ASSERT_TRUE(under.ReadData(saved.BSTId, nullptr));
    EXPECT_EQ(under.Name, CString(c.savedUnder));
    EXPECT_EQ(under.BSDLId, m_category);
    EXPECT_EQ(e.Type.ID, under.ID);
    EXPECT_EQ(Rows(TypeTable()), c.typeRows);
    EXPECT_EQ(CompositionRows(id), 1);
    EXPECT_TRUE(r.CatalogChanged);

    const CString picture = c.picture;
    EXPECT_EQ(StoredFlag(id), picture.empty() ? 0 : 1) << "the flag says whether the file is there";
    if (!picture.empty())
    {
        EXPECT_EQ(ReadFile(WallBmp(picture)), ownPicture);
    }
    if (c.mode == envcat::ConstructionSaveMode::Add)
    {
        EXPECT_EQ(ReadFile(WallBmp("砖墙/240砖墙.jpg")), ownPicture) << "the source keeps its own";
    }
    else if (picture != "砖墙/240砖墙.jpg")
    {
        EXPECT_FALSE(Exists(WallBmp("砖墙/240砖墙.jpg"))) << "no picture under the old name";
    }
}

const RuleCase kRuleCases[] = {
    {"add under a new type", envcat::ConstructionSaveMode::Add, "多孔砖墙", "190多孔砖墙",
     SaveStatus::Saved, "多孔砖墙", 3, "", nullptr},
    {"add under another existing type", envcat::ConstructionSaveMode::Add, "混凝土墙", "新墙",
     SaveStatus::Saved, "混凝土墙", 2, "", nullptr},
    {"add with names trimmed", envcat::ConstructionSaveMode::Add, " 砖墙\t", "  新砖墙 ",
     SaveStatus::Saved, "砖墙", 2, "", nullptr},
    {"modify without changes keeps the picture", envcat::ConstructionSaveMode::Modify, "砖墙",
     "240砖墙", SaveStatus::Saved, "砖墙", 2, "砖墙/240砖墙.jpg", nullptr},
    {"rename carries the picture", envcat::ConstructionSaveMode::Modify, "砖墙", "改名砖墙",
     SaveStatus::Saved, "砖墙", 2, "砖墙/改名砖墙.jpg", nullptr},
    {"move to an existing type carries the picture", envcat::ConstructionSaveMode::Modify,
     "混凝土墙", "240砖墙", SaveStatus::Saved, "混凝土墙", 2, "混凝土墙/240砖墙.jpg", nullptr},
    {"a free type name renames the type", envcat::ConstructionSaveMode::Modify, "实心砖墙",
     "240砖墙", SaveStatus::Saved, "实心砖墙", 2, "实心砖墙/240砖墙.jpg", nullptr},
    {"a type name with a trailing blank is the same type", envcat::ConstructionSaveMode::Modify,
     "砖墙 ", "240砖墙", SaveStatus::Saved, "砖墙", 2, "砖墙/240砖墙.jpg", nullptr},
    {"add clash under a new type", envcat::ConstructionSaveMode::Add, "新类型", "200混凝土墙",
     SaveStatus::NameExists, nullptr, 0, nullptr, "混凝土墙"},
    {"modify clash with a move", envcat::ConstructionSaveMode::Modify, "混凝土墙", "保温砖墙",
     SaveStatus::NameExists, nullptr, 0, nullptr, "砖墙"},
    {"modify clash with a type rename", envcat::ConstructionSaveMode::Modify, "实心砖墙",
     "200混凝土墙", SaveStatus::NameExists, nullptr, 0, nullptr, "混凝土墙"},
    {"blank name", envcat::ConstructionSaveMode::Modify, "砖墙", " \t ", SaveStatus::EmptyName,
     nullptr, 0, nullptr, nullptr},
    {"blank type name", envcat::ConstructionSaveMode::Add, "  ", "新墙", SaveStatus::EmptyTypeName,
     nullptr, 0, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Rules, SaveRulesTest, ::testing::ValuesIn(kRuleCases));

// A renamed type takes its own picture and its other constructions' pictures along.
TEST_F(SaveFixture, ARenamedTypeTakesAllItsPicturesAlong)
{
    WriteFile(WallBmp("砖墙/240砖墙.jpg"), "own");
    WriteFile(WallBmp("砖墙/保温砖墙.jpg"), "sibling");
    WriteFile(WallBmp("砖墙.jpg"), "type");
    Edit e = Load(m_wall);
    e.Type.Name = "实心砖墙";
    e.Code.Name = "改名砖墙";
    ASSERT_EQ(Save(envcat::ConstructionSaveMode::Modify, e).Status, SaveStatus::Saved);
    EXPECT_EQ(ReadFile(WallBmp("实心砖墙/改名砖墙.jpg")), "own");
    EXPECT_EQ(ReadFile(WallBmp("实心砖墙/保温砖墙.jpg")), "sibling");
    EXPECT_EQ(ReadFile(WallBmp("实心砖墙.jpg")), "type");
    EXPECT_FALSE(Exists(WallBmp("砖墙"))) << "the old folder is gone";
    EXPECT_FALSE(Exists(WallBmp("砖墙.jpg")));
}

TEST_F(SaveFixture, AConstructionWithoutLayersIsRefused)
{
    const std::string before = Dump();
    Edit e = Load(m_wall);
    e.Composition.TIdS = e.Composition.HouDuS = e.Composition.XzXsS = "";
    EXPECT_EQ(Save(envcat::ConstructionSaveMode::Modify, e).Status, SaveStatus::NoLayers);
    EXPECT_EQ(Dump(), before);
}

// ---- a failure at each write --------------------------------------------------------

struct FailCase
{
    const char* what;
    envcat::ConstructionSaveMode mode;
    const char* table; // "type", "code" or "composition"
    const char* op;
};

void PrintTo(const FailCase& c, std::ostream* os)
{
    *os << c.what;
}

class SaveFailureTest : public SaveFixture, public ::testing::WithParamInterface<FailCase>
{
};

// Whatever write fails, nothing of the save stays and the records are as they were, so
// the retry is not refused by a half-saved row of its own.
TEST_P(SaveFailureTest, RollsBackEverythingAndTheRetrySucceeds)
{
    const FailCase& c = GetParam();
    WriteFile(WallBmp("砖墙/240砖墙.jpg"), "own");
    const CString table = CString(c.table) == "type"   ? TypeTable()
                          : CString(c.table) == "code" ? CodeTable()
                                                       : CompositionTable();
    FailOn(table, c.op);
    const std::string before = Dump();

    Edit e = Load(m_wall);
    e.Type.Name = "实心砖墙";
    e.Code.Name = "改名砖墙";
    const CQVBSType keptType = e.Type;
    const CQVBSCode keptCode = e.Code;
    const envcat::ConstructionSaveResult r = Save(c.mode, e);
    EXPECT_EQ(r.Status, SaveStatus::DatabaseError);
    EXPECT_FALSE(r.CatalogChanged);
    EXPECT_EQ(Dump(), before);
    EXPECT_EQ(e.Type.ID, keptType.ID);
    EXPECT_EQ(e.Code.ID, keptCode.ID);
    EXPECT_EQ(e.Code.BSTId, keptCode.BSTId);
    EXPECT_TRUE(Exists(WallBmp("砖墙/240砖墙.jpg")));
    EXPECT_FALSE(Exists(WallBmp("实心砖墙")));

    StopFailing();
    ASSERT_EQ(Save(c.mode, e).Status, SaveStatus::Saved);
    const int id = CQVBSCode::HasBSCode("改名砖墙");
    ASSERT_GT(id, 0);
    EXPECT_EQ(CompositionRows(id), 1);
}

const FailCase kFailCases[] = {
    {"add: the type insert", envcat::ConstructionSaveMode::Add, "type", "insert"},
    {"add: the name insert", envcat::ConstructionSaveMode::Add, "code", "insert"},
    {"add: the composition insert", envcat::ConstructionSaveMode::Add, "composition", "insert"},
    {"modify: the type update", envcat::ConstructionSaveMode::Modify, "type", "update"},
    {"modify: the name update", envcat::ConstructionSaveMode::Modify, "code", "update"},
    {"modify: the composition update", envcat::ConstructionSaveMode::Modify, "composition",
     "update"},
};

INSTANTIATE_TEST_SUITE_P(EachWrite, SaveFailureTest, ::testing::ValuesIn(kFailCases));

// ---- the demo picture -----------------------------------------------------------

TEST_F(SaveFixture, AChosenPictureIsWrittenUnlessItIsTheConstructionsOwn)
{
    struct Case
    {
        const char* what;
        bool chooseOwn; // the chosen file is the construction's own picture
    };
    for (const Case& c : {Case{"another file", false}, Case{"its own file", true}})
    {
        SCOPED_TRACE(c.what);
        const CString own = WallBmp("砖墙/240砖墙.jpg");
        WriteFile(own, "old picture");
        const CString chosen = c.chooseOwn ? own : CString(Temp().Path() + "/chosen.png");
        if (!c.chooseOwn)
            WriteFile(chosen, "png bytes");
        Edit e = Load(m_wall);
        const envcat::ConstructionSaveResult r =
            Save(envcat::ConstructionSaveMode::Modify, e,
                 envcat::ChosenPicture{chosen, "converted jpeg"});
        EXPECT_EQ(r.Status, SaveStatus::Saved);
        EXPECT_EQ(ReadFile(own), c.chooseOwn ? "old picture" : "converted jpeg");
        EXPECT_EQ(StoredFlag(m_wall), 1);
    }
}

// Without a picture chosen the flag follows the file, whatever was stored before.
TEST_F(SaveFixture, TheFlagIsOneExactlyWhenThePictureFileExists)
{
    for (const bool file : {true, false})
    {
        SCOPED_TRACE(file);
        const CString own = WallBmp("砖墙/240砖墙.jpg");
        std::filesystem::remove(std::string(own));
        if (file)
            WriteFile(own, "picture");
        ASSERT_TRUE(
            Db()->RunSql("update " + CompositionTable() + " set HaveDemoBMP=? where BSCId=?",
                         {file ? 0 : 1, m_wall}));
        Edit e = Load(m_wall);
        ASSERT_EQ(Save(envcat::ConstructionSaveMode::Modify, e).Status, SaveStatus::Saved);
        EXPECT_EQ(StoredFlag(m_wall), file ? 1 : 0);
    }
}

// The rows are committed first; a picture that cannot be written is reported and not
// flagged.
TEST_F(SaveFixture, APictureThatCannotBeWrittenLeavesTheRowsSavedAndUnflagged)
{
    WriteFile(WallBmp("砖墙"), "a file where the type's folder must go");
    Edit e = Load(m_wall);
    e.Composition.HouDuS = "370";
    const envcat::ConstructionSaveResult r =
        Save(envcat::ConstructionSaveMode::Modify, e,
             envcat::ChosenPicture{Temp().Path() + "/x.jpg", "jpeg"});
    EXPECT_EQ(r.Status, SaveStatus::SavedWithoutPicture);
    EXPECT_TRUE(r.CatalogChanged);
    CQVBoundingStructure bs;
    long id = m_wall;
    ASSERT_EQ(m_admin.GetBS(bs, id), 1);
    EXPECT_EQ(bs.HouDuS, CString("370"));
    EXPECT_EQ(bs.HaveDemoBMP, 0);
}

// Own picture, else the type's, else the chosen one in place of both; "" when no file.
TEST_F(SaveFixture, PictureToShowTakesOwnThenTypeThenNone)
{
    struct Case
    {
        bool own, type;
        const char* chosen;   // relative to the temp folder, "" none
        const char* expected; // relative to the picture folder or the temp folder
    };
    const Case cases[] = {
        {true, true, "", "WallBmp/砖墙/240砖墙.jpg"},
        {false, true, "", "WallBmp/砖墙.jpg"},
        {false, false, "", ""},
        {true, true, "chosen.jpg", "chosen.jpg"},
        {true, true, "missing.jpg", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.own << c.type << c.chosen);
        std::filesystem::remove_all(WallBmp("").c_str());
        if (c.own)
            WriteFile(WallBmp("砖墙/240砖墙.jpg"), "own");
        if (c.type)
            WriteFile(WallBmp("砖墙.jpg"), "type");
        WriteFile(Temp().Path() + "/chosen.jpg", "chosen");
        Edit e = Load(m_wall);
        const CString chosen = *c.chosen ? Temp().Path() + "/" + c.chosen : CString();
        const CString expected = *c.expected ? Temp().Path() + "/" + c.expected : CString();
        EXPECT_EQ(envcat::PictureToShow(m_admin, e.Type, e.Code, chosen), expected);
    }
}
} // namespace
