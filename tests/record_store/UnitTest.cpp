// Record-store pieces that need no database: IsNumeric, EnsureDirectory, the
// settings file, the picture folder and the SQLite URI checks.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"
#include "CatalogTestDb.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A name that is not a plain identifier is never written into a statement, and it
// does not silently switch to the default table (another catalog): the name is empty
// and the database does not open, with the key in the message.
TEST_F(SettingsTest, TableNameThatIsNotAnIdentifierIsAnErrorNamingTheKey)
{
    const std::string uri = "sqlite:" + m_tmp.Path() + "/c.db";
    const char* bad[] = {"x; drop table BSCode", "a b", "1abc", "名称", ""};
    for (const char* name : bad)
    {
        ASSERT_EQ(S()->WriteSysIni("Tables", "BSCode", name), 1);
        EXPECT_EQ(S()->GetBSCodeTableName(), "") << name;
        EXPECT_EQ(S()->OpenDatabase(uri), 0) << name;
        EXPECT_EQ(S()->GetLoadParamDatabase(), nullptr);
        EXPECT_NE(S()->GetLastError().find("[Tables] BSCode"), std::string::npos)
            << S()->GetLastError();
    }
    ASSERT_EQ(S()->WriteSysIni("Tables", "BSCode", "MyCodes"), 1);
    EXPECT_EQ(S()->GetBSCodeTableName(), "MyCodes");
    EXPECT_EQ(S()->OpenDatabase(uri), 1) << S()->GetLastError();
}

// A value with a line break would write "[Tables]" on a line of its own, and the next
// read would take the catalog from another table: such writes are refused.
TEST_F(SettingsTest, WritesThatWouldMakeOrBreakLinesAreRefused)
{
    struct Case
    {
        const char* section;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {"BSStruct", "MinValue", "1\n[Tables]\nBSCode=Other"},
        {"BSStruct", "MinValue", "1\r[Tables]"},
        {"BSStruct", "Min\nValue", "1"},
        {"BSStruct", "[Tables]", "x"},
        {"BSStruct", "MinValue", "[Tables]"},
        {"BSStruct", "MinValue", " [Tables]"},
        {"BSStruct", "Min=Value", "1"},
        {"BSStruct", "", "1"},
        {"BS]Struct", "MinValue", "1"},
        {"BS\nStruct", "MinValue", "1"},
        {"BSStruct", "; note", "1"},
    };
    ASSERT_EQ(S()->WriteSysIni("BSStruct", "MinValue", "0.5"), 1);
    for (const Case& c : cases)
    {
        EXPECT_EQ(S()->WriteSysIni(c.section, c.key, c.value), 0) << c.key << "=" << c.value;
        EXPECT_FALSE(S()->GetLastError().IsEmpty());
    }
    S()->SetIniPath(m_ini); // read back what the file holds
    EXPECT_EQ(S()->GetSysIni("BSStruct", "MinValue", "x"), "0.5");
    EXPECT_EQ(S()->GetSysIni("Tables", "BSCode", "none"), "none");
    std::ifstream in(m_ini);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[BSStruct]\nMinValue=0.5\n");
    EXPECT_EQ(S()->WriteSysIni("Paths", "WallBmpDir", "/data/[pics]/a=b; c"), 1)
        << "brackets, '=' and ';' inside a value are fine";
}

// The settings file may hold a database password: owner-only, even when an older
// file or temporary file was readable by others.
TEST_F(SettingsTest, TheSettingsFileIsWrittenOwnerOnly)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(m_ini).parent_path());
    std::ofstream(m_ini) << "[Database]\nURI=sqlite:x.db\n";
    std::ofstream(m_ini + ".tmp") << "stale";
    fs::permissions(m_ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    fs::permissions(m_ini + ".tmp", fs::perms::all);
    S()->SetIniPath(m_ini);
    ASSERT_EQ(S()->WriteSysIni("Database", "URI", "postgresql://u:pw@h/db"), 1);
    EXPECT_EQ(fs::status(m_ini).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->GetDatabaseUri(), "postgresql://u:pw@h/db");
}

// The save writes no fixed "<settings>.tmp" (a link planted there would make it
// overwrite the file the link names). And a save that cannot finish (a full disk, here the file
// size limit) keeps the old settings whole.
TEST_F(SettingsTest, SavingFollowsNoPlantedLinkAndKeepsTheOldFileOnFailure)
{
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(m_ini).parent_path());
    const std::string victim = m_tmp.Path() + "/victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, m_ini + ".tmp");
    std::ofstream(m_ini) << "[Database]\nURI=sqlite:old.db\n";
    S()->SetIniPath(m_ini);
    ASSERT_EQ(S()->WriteSysIni("Database", "URI", "sqlite:new.db"), 1) << S()->GetLastError();
    std::ifstream v(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(v), {}), "keep me");
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->GetDatabaseUri(), "sqlite:new.db");

    const auto readIni = [&]
    {
        std::ifstream in(m_ini, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = readIni();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // A write past the limit fails with EFBIG, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const int ok = S()->WriteSysIni("Display", "Note", std::string(4096, 'x').c_str());
        const bool named = S()->GetLastError().find("envcat.ini") != std::string::npos;
        ::_exit(ok ? 10 : named ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: reported as saved; 11: the reason lacks the file";
    EXPECT_EQ(readIni(), before);
    for (const auto& entry : fs::directory_iterator(fs::path(m_ini).parent_path()))
        EXPECT_TRUE(entry.path() == m_ini || entry.path() == m_ini + ".tmp")
            << "a temporary file was left: " << entry.path();
}

TEST_F(SettingsTest, AFailedOpenLeavesNoDatabaseCurrent)
{
    const std::string good = "sqlite:" + m_tmp.Path() + "/settings.db";
    ASSERT_EQ(S()->WriteSysIni("Database", "URI", good.c_str()), 1);
    // The settings' database exists: a read opens it but never creates one.
    ASSERT_EQ(S()->GetLoadParamDatabase(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/settings.db"));
    ASSERT_EQ(S()->OpenDatabase(good), 1);
    S()->CloseDatabase();
    ASSERT_NE(S()->GetLoadParamDatabase(), nullptr);
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + m_tmp.Path() + "/no/such/folder.db"), 0);
    EXPECT_EQ(S()->GetLoadParamDatabase(), nullptr)
        << "the settings' database must not stand in for the one asked for";
    EXPECT_EQ(S()->GetLoadParamDatabase(), nullptr);
    S()->CloseDatabase();
    EXPECT_NE(S()->GetLoadParamDatabase(), nullptr) << "closing starts over from the settings";
}

TEST_F(SettingsTest, OnlyAnOpenThatMayCreateMakesAFile)
{
    const std::string path = m_tmp.Path() + "/new.db";
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + path, false), 0);
    EXPECT_EQ(S()->GetLastError(), "no catalog at " + path);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + m_tmp.Path(), true), 0);
    EXPECT_NE(S()->GetLastError().find("is a directory"), std::string::npos);
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + path, true), 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + path, false), 1) << "an existing file opens";
}

TEST_F(SettingsTest, TimeoutSettingsMustBeSeconds)
{
    const std::string uri = "sqlite:" + m_tmp.Path() + "/t.db";
    for (const char* bad : {"", "abc", "-1", "5s", "1e3", "100000"})
    {
        ASSERT_EQ(S()->WriteSysIni("Database", "StatementTimeout", bad), 1);
        EXPECT_EQ(S()->OpenDatabase(uri), 0) << bad;
        EXPECT_NE(S()->GetLastError().find("[Database] StatementTimeout"), std::string::npos)
            << S()->GetLastError();
    }
    for (const char* good : {"0", "2.5", "60"})
    {
        ASSERT_EQ(S()->WriteSysIni("Database", "StatementTimeout", good), 1);
        EXPECT_EQ(S()->OpenDatabase(uri), 1) << good << ": " << S()->GetLastError();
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

// An office's system-wide file under each engineer's own: a key only in the system
// file is used, the user's file wins key by key, writes go to the user's file alone,
// and a bad value is an error naming the file it came from.
class SystemSettingsTest : public SettingsTest
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("ENVCAT_SYSTEM_CONFIG");
        m_hadOld = old != nullptr;
        m_old = old ? old : "";
        m_system = m_tmp.Path() + "/etc/envcat.ini";
        ::setenv("ENVCAT_SYSTEM_CONFIG", m_system.c_str(), 1);
        SettingsTest::SetUp();
    }
    void TearDown() override
    {
        if (m_hadOld)
            ::setenv("ENVCAT_SYSTEM_CONFIG", m_old.c_str(), 1);
        else
            ::unsetenv("ENVCAT_SYSTEM_CONFIG");
        SettingsTest::TearDown();
    }
    static void Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string m_system, m_old;
    bool m_hadOld = false;
};

TEST_F(SystemSettingsTest, TheUsersFileOverridesTheSystemFileKeyByKey)
{
    const std::string systemText = "[Database]\nURI=postgresql:///?service=office\n"
                                   "[Moisture]\nInsideTemperature=20\nInsideHumidity=55\n"
                                   "[Display]\nCrXsJd=3\n";
    Write(m_system, systemText);
    Write(m_ini, "[Moisture]\nInsideHumidity=65\n");
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->GetSystemIniPath(), m_system);
    EXPECT_EQ(S()->GetDatabaseUri(), "postgresql:///?service=office");
    EXPECT_EQ(S()->GetSysIniInt("Display", "CrXsJd", 2), 3);
    double inside = 0, humidity = 0;
    CString error;
    EXPECT_TRUE(S()->GetSysIniNumber("Moisture", "InsideTemperature", inside, error)) << error;
    EXPECT_TRUE(S()->GetSysIniNumber("Moisture", "InsideHumidity", humidity, error)) << error;
    EXPECT_EQ(inside, 20);
    EXPECT_EQ(humidity, 65) << "the user's value wins";
    EXPECT_EQ(S()->CheckNumberSettings(), "");

    // A write (a window placement, a chooser's folder, a user's own value) changes the
    // user's file only, and from then on the user's value is read.
    ASSERT_EQ(S()->WriteSysIni("FileChooser", "Documents", "/home/u/docs"), 1);
    ASSERT_EQ(S()->WriteSysIni("Display", "CrXsJd", "4"), 1);
    EXPECT_EQ(Read(m_system), systemText);
    EXPECT_EQ(Read(m_ini), "[Moisture]\nInsideHumidity=65\n\n[FileChooser]\nDocuments=/home/u/"
                           "docs\n\n[Display]\nCrXsJd=4\n");
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->GetSysIniInt("Display", "CrXsJd", 2), 4);
    EXPECT_EQ(S()->GetDatabaseUri(), "postgresql:///?service=office");
}

TEST_F(SystemSettingsTest, ABadValueIsAnErrorNamingTheFileItCameFrom)
{
    const std::string uri = "sqlite:" + m_tmp.Path() + "/c.db";
    Write(m_system, "[Display]\nCrSjJd=two\n[Moisture]\nInsideTemperature=0x14\n"
                    "OutsideTemperature=-10\n");
    Write(m_ini, "[Moisture]\nOutsideTemperature=cold\n");
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->CheckNumberSettings(),
              "setting [Display] CrSjJd in " + m_system + " is not a whole number: 'two'");
    EXPECT_EQ(S()->OpenDatabase(uri), 0);
    EXPECT_NE(S()->GetLastError().find(m_system), std::string::npos) << S()->GetLastError();
    double value = 0;
    CString error;
    EXPECT_FALSE(S()->GetSysIniNumber("Moisture", "InsideTemperature", value, error));
    EXPECT_EQ(error,
              "setting [Moisture] InsideTemperature in " + m_system + " is not a number: '0x14'");
    EXPECT_FALSE(S()->GetSysIniNumber("Moisture", "OutsideTemperature", value, error));
    EXPECT_EQ(error,
              "setting [Moisture] OutsideTemperature in " + m_ini + " is not a number: 'cold'");

    // The user's good value hides the system file's bad one.
    ASSERT_EQ(S()->WriteSysIni("Display", "CrSjJd", "2"), 1);
    EXPECT_EQ(S()->CheckNumberSettings(), "");
    EXPECT_EQ(S()->OpenDatabase(uri), 1) << S()->GetLastError();
}

// A system file that exists but cannot be read is no empty one: the settings it would
// give (another catalog, another climate) must not fall back to defaults in silence.
TEST_F(SystemSettingsTest, AnUnreadableSystemFileStopsTheCatalog)
{
    std::filesystem::create_directories(m_system); // a folder where the file should be
    S()->SetIniPath(m_ini);
    EXPECT_NE(S()->CheckNumberSettings().find("cannot read settings file " + m_system),
              std::string::npos)
        << S()->CheckNumberSettings();
    EXPECT_EQ(S()->OpenDatabase("sqlite:" + m_tmp.Path() + "/c.db"), 0);
    std::filesystem::remove(m_system);
    S()->SetIniPath(m_ini);
    EXPECT_EQ(S()->CheckNumberSettings(), "") << "a missing system file is none";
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
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://u:secret@h:5432/db", "postgresql://u:***@h:5432/db"},
        {"postgresql://u@h/db", "postgresql://u@h/db"},
        {"postgresql://h:5432/db", "postgresql://h:5432/db"},
        {"sqlite:/a:b@c.db", "sqlite:/a:b@c.db"},
        {"postgresql://u:p@ss@h/db", "postgresql://u:***@h/db"},  // raw '@'
        {"postgresql://u:p%zz@h/db", "postgresql://u:***@h/db"},  // bad escape
        {"postgresql://u:pa/ss@h/db", "postgresql://u:***@h/db"}, // raw '/'
        {"postgres://u:s?x@h/db?sslmode=disable", "postgres://u:***@h/db?sslmode=disable"},
        {"postgresql://u@h/db?password=secret", "postgresql://u@h/db?password=***"},
        {"postgresql://h/db?sslmode=require&password=s&port=5",
         "postgresql://h/db?sslmode=require&password=***&port=5"},
        {"postgresql://h/db?password=a&b&port=5", "postgresql://h/db?password=***&port=5"},
        {"postgresql://h/db?PassWord=x", "postgresql://h/db?PassWord=***"},
        {"postgresql://h/db?pass%77ord=x", "postgresql://h/db?pass%77ord=***"},
        {"postgresql://u:a@h/db?password=b", "postgresql://u:***@h/db?password=***"},
        {"host=h password=secret dbname=x", "host=h password=*** dbname=x"},
        {"host=h password = 'se cret' dbname=x", "host=h password = *** dbname=x"},
        {"password='it\\'s' host=h", "password=*** host=h"},
        {"mysql://root:toor@h/x", "mysql://root:***@h/x"},
        // Malformed: one slash, none, three, backslashes, capitals.
        {"postgresql:/u:secret@h/db", "postgresql:/u:***@h/db"},
        {"postgresql:u:secret@h/db", "postgresql:u:***@h/db"},
        {"postgres:///u:secret@h/db", "postgres:///u:***@h/db"},
        {"postgresql:\\\\u:secret@h/db", "postgresql:\\\\u:***@h/db"},
        {"POSTGRESQL://u:secret@h/db", "POSTGRESQL://u:***@h/db"},
        {"postgresql://u:se?cret@h/db?sslmode=x", "postgresql://u:***@h/db?sslmode=x"},
        {"postgresql://u@h/db?password=se?cr=et", "postgresql://u@h/db?password=***"},
        {"sqlite://a:b@c.db", "sqlite://a:b@c.db"},
    };
    for (const auto& [uri, redacted] : cases)
        EXPECT_EQ(Tavrel::RedactUri(uri), redacted) << uri;
}

// libpq repeats a malformed URI or pieces of it; the message shown keeps none of the
// password, and the wrapper's own message does not either.
TEST(DatabaseOpen, LibpqMessagesAreScrubbed)
{
    const char* uris[] = {
        "postgresql://u:p@ssw0rd@127.0.0.1:1/x",
        "postgresql://u:sec%zzret@127.0.0.1:1/x",
        "postgresql://u@127.0.0.1:1/x?password=sec%zzret",
        "postgresql://u@127.0.0.1:1/x?password=sec&ret&connect_timeout=2",
        "postgresql://u:sec/ret@127.0.0.1:1/x",
        "postgresql://u:secret@127.0.0.1:1/x?connect_timeout=2",
        "postgresql://u:secret@[::1/x",
        "mysql://u:secret@h/x",
        "host=h password=secret",
    };
    for (const char* uri : uris)
    {
        Tavrel::CADODatabase db;
        EXPECT_EQ(db.Open(uri), 0) << uri;
        const std::string error = db.GetLastError();
        EXPECT_FALSE(error.empty()) << uri;
        for (const char* piece : {"secret", "sec%zz", "ssw0rd", "p@ss", "ret\"", "\"ret"})
            EXPECT_EQ(error.find(piece), std::string::npos) << uri << "\n" << error;
    }
    EXPECT_EQ(Tavrel::ScrubSecrets("bad value \"p\" near \"x\"", "postgresql://u:p@q@h/x"),
              "bad value \"***\" near \"x\"");
}

TEST(DatabaseOpen, ConnectTimeoutIsTenSecondsUnlessTheUriSetsOne)
{
    std::string conninfo, error;
    ASSERT_TRUE(Tavrel::PostgresConnectString("postgresql://u@h:5/db", conninfo, error));
    EXPECT_NE(conninfo.find("connect_timeout='10'"), std::string::npos) << conninfo;
    EXPECT_NE(conninfo.find("host='h'"), std::string::npos) << conninfo;
    ASSERT_TRUE(
        Tavrel::PostgresConnectString("postgresql://u@h/db?connect_timeout=3", conninfo, error));
    EXPECT_NE(conninfo.find("connect_timeout='3'"), std::string::npos) << conninfo;
    EXPECT_EQ(conninfo.find("connect_timeout='10'"), std::string::npos) << conninfo;
    // Keepalives bound an idle connection to a vanished server; the URI's own win.
    ASSERT_TRUE(
        Tavrel::PostgresConnectString("postgresql://u@h/db?keepalives_idle=5", conninfo, error));
    for (const char* part : {"keepalives='1'", "keepalives_idle='5'", "keepalives_interval='10'",
                             "keepalives_count='3'", "tcp_user_timeout='60000'"})
        EXPECT_NE(conninfo.find(part), std::string::npos) << part << " in " << conninfo;
    EXPECT_EQ(conninfo.find("keepalives_idle='30'"), std::string::npos) << conninfo;
    EXPECT_FALSE(Tavrel::PostgresConnectString("postgresql://u:a@b@h/db", conninfo, error));
    EXPECT_NE(error.find("%40"), std::string::npos) << error;
}
} // namespace
