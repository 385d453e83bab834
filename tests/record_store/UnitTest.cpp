// Record-store pieces that need no database: IsNumeric, EnsureDirectory, the
// settings file, the picture folder and the SQLite URI checks.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"
#include "CatalogTestDb.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
struct NumericCase
{
    const char* text;
    bool numeric;
};

TEST(IsNumeric, Cases)
{
    const NumericCase cases[] = {
        {"0", true},    {"12", true},   {"-12", true},    {"+3.5", true},  {"3.", true},
        {".5", true},   {"1e5", true},  {"1.5E-3", true}, {" 42 ", true},  {"", false},
        {" ", false},   {"-", false},   {".", false},     {"1e", false},   {"e5", false},
        {"12a", false}, {"a12", false}, {"1.2.3", false}, {"0x10", false}, {"nan", false},
        {"inf", false}, {"1 2", false}, {"１２", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tavrel::IsNumeric(c.text), c.numeric) << "'" << c.text << "'";
    EXPECT_FALSE(Tavrel::IsNumeric(nullptr));
}

TEST(EnsureDirectory, CreatesMissingParents)
{
    envcat_test::TempDir tmp;
    const std::string nested = tmp.Path() + "/a/b/墙体";
    EXPECT_EQ(Tavrel::EnsureDirectory(nested.c_str()), 1);
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_EQ(Tavrel::EnsureDirectory(nested.c_str()), 1) << "an existing folder is fine";
}

TEST(EnsureDirectory, FailsWhereAFileIsInTheWay)
{
    envcat_test::TempDir tmp;
    const std::string file = tmp.Path() + "/file";
    std::ofstream(file) << "x";
    EXPECT_EQ(Tavrel::EnsureDirectory((file + "/sub").c_str()), 0);
    EXPECT_EQ(Tavrel::EnsureDirectory(""), 0);
}

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ini = m_tmp.Path() + "/conf/envcat.ini";
        S()->SetIniPath(m_ini);
    }
    void TearDown() override { S()->SetIniPath(m_tmp.Path() + "/none.ini"); }
    static CQVDBGlobalSetting* S() { return CQVDBGlobalSetting::GetGlobalSetting(); }

    envcat_test::TempDir m_tmp;
    std::string m_ini;
};

TEST_F(SettingsTest, DefaultTableNames)
{
    EXPECT_EQ(S()->GetBSDaLeiTableName(), "BSDaLei");
    EXPECT_EQ(S()->GetBSTypeTableName(), "BSType");
    EXPECT_EQ(S()->GetBSCodeTableName(), "BSCode");
    EXPECT_EQ(S()->GetBoundingStructureTableName(), "BoundingStructure");
    EXPECT_EQ(S()->GetTimberingTypeTableName(), "TimberingType");
    EXPECT_EQ(S()->GetTimberingTableName(), "Timbering");
    EXPECT_EQ(S()->GetSysIni("BSStruct", "MinValue", "0.5"), "0.5");
}

TEST_F(SettingsTest, WrittenValuesPersistInTheFile)
{
    ASSERT_EQ(S()->WriteSysIni("BSStruct", "MinValue", "0.35"), 1);
    ASSERT_EQ(S()->WriteSysIni("Tables", "BSType", "MyTypes"), 1);
    ASSERT_EQ(S()->WriteSysIni("BSStruct", "MaxValue", "1.2"), 1);
    ASSERT_EQ(S()->WriteSysIni("BSStruct", "MinValue", "0.4"), 1) << "overwrite keeps one key";
    ASSERT_EQ(S()->WriteSysIni("围护结构对话框位置", "Rect", "1 2 3 4"), 1);

    S()->SetIniPath(m_tmp.Path() + "/other.ini");
    EXPECT_EQ(S()->GetSysIni("BSStruct", "MinValue", "x"), "x");
    S()->SetIniPath(m_ini); // read back from the file
    EXPECT_EQ(S()->GetSysIni("BSStruct", "MinValue", "x"), "0.4");
    EXPECT_EQ(S()->GetSysIni("BSStruct", "MaxValue", "x"), "1.2");
    EXPECT_EQ(S()->GetSysIni("围护结构对话框位置", "Rect", ""), "1 2 3 4");
    EXPECT_EQ(S()->GetBSTypeTableName(), "MyTypes");

    std::ifstream in(m_ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("MinValue=0.35"), std::string::npos);
    EXPECT_EQ(text.find("MinValue"), text.rfind("MinValue")) << text;
}

TEST_F(SettingsTest, TableNameThatIsNotAnIdentifierFallsBackToTheDefault)
{
    const char* bad[] = {"x; drop table BSCode", "a b", "1abc", "名称", ""};
    for (const char* name : bad)
    {
        ASSERT_EQ(S()->WriteSysIni("Tables", "BSCode", name), 1);
        EXPECT_EQ(S()->GetBSCodeTableName(), "BSCode") << name;
    }
}

TEST_F(SettingsTest, KeepsCommentsAndOtherSections)
{
    {
        std::filesystem::create_directories(std::filesystem::path(m_ini).parent_path());
        std::ofstream out(m_ini);
        out << "; my notes\n[Display]\nCrXsJd=3\n\n[Other]\nKey=Value\n";
    }
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->GetSysIniInt("Display", "CrXsJd", 2), 3);
    ASSERT_EQ(S()->WriteSysIni("Display", "CrSjJd", "4"), 1);
    std::ifstream in(m_ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "; my notes\n[Display]\nCrXsJd=3\nCrSjJd=4\n\n[Other]\nKey=Value\n");
}

TEST_F(SettingsTest, UnwritableSettingsFileIsAFailedResult)
{
    const std::string blocker = m_tmp.Path() + "/blocker";
    std::ofstream(blocker) << "x";
    S()->SetIniPath(blocker + "/envcat.ini");
    EXPECT_EQ(S()->WriteSysIni("A", "B", "C"), 0);
}

TEST_F(SettingsTest, WallBmpDirEndsWithASeparator)
{
    ASSERT_EQ(S()->WriteSysIni("Paths", "WallBmpDir", "/data/pics"), 1);
    EXPECT_EQ(CQVEnviroment::GetEnviroment()->GetWallBmpDir(), "/data/pics/");
    ASSERT_EQ(S()->WriteSysIni("Paths", "WallBmpDir", "/data/pics/"), 1);
    EXPECT_EQ(CQVEnviroment::GetEnviroment()->GetWallBmpDir(), "/data/pics/");
}

TEST(DatabaseOpen, BadUrisAreFailedResults)
{
    envcat_test::TempDir tmp;
    const std::string notDb = tmp.Path() + "/not-a-db.db";
    std::ofstream(notDb) << "this is not a database file, just text that is long enough";
    const std::string cases[] = {
        "mysql://localhost/x",
        "",
        "sqlite:",
        "sqlite:" + tmp.Path() + "/missing/folder/x.db",
        "sqlite:" + notDb,
        "postgresql://nobody@127.0.0.1:1/none?connect_timeout=2",
    };
    for (const auto& uri : cases)
    {
        Tavrel::CADODatabase db;
        EXPECT_EQ(db.Open(uri), 0) << uri;
        EXPECT_FALSE(db.IsOpen()) << uri;
        EXPECT_FALSE(db.GetLastError().IsEmpty()) << uri;
        EXPECT_EQ(db.RunSql("select 1"), 0) << "a closed database fails, never crashes";
    }
}

TEST(DatabaseOpen, PasswordsNeverShowInTheUri)
{
    EXPECT_EQ(Tavrel::RedactUri("postgresql://u:secret@h:5432/db"), "postgresql://u:***@h:5432/db");
    EXPECT_EQ(Tavrel::RedactUri("postgresql://u@h/db"), "postgresql://u@h/db");
    EXPECT_EQ(Tavrel::RedactUri("sqlite:/a:b@c.db"), "sqlite:/a:b@c.db");
}
} // namespace
