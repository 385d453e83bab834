// Two writers at once, on two real connections: while B (another user) holds a write
// transaction in which it added an entry, a writer on A (the settings' catalog, as the
// dialogs and the command line use it) adding or naming the same entry waits for B and
// then sees B's row, so the catalog never holds an entry twice. A writer that waits in
// vain fails with a plain cause. And a restore that would leave rows pointing at what
// it removes: refused with their names, or with --cascade removed in the same change.

#include "../interchange/InterchangeTestSupport.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CatalogBuilder.h"
#include "CatalogHistory.h"
#include "CatalogTestDb.h"
#include "ConstructionCopy.h"
#include "ConstructionSave.h"
#include "QVMessage.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>

namespace
{
using envcat_test::CliRun;
using envcat_test::IsPostgres;
using namespace std::chrono_literals;

class ConcurrentWriteTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_category = b.Category("外墙", 1);
        m_type = b.Type("砖墙", m_category);
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_wall = b.Code("240砖墙", m_type, std::to_string(m_brick), "240.00", "1.00");
        ASSERT_EQ(m_b.Open(Uri()), 1) << m_b.GetLastError();
        m_previous = Nerova::SetMessageHandler(
            [this](const CString& text, const CString&, Nerova::MessageIcon, Nerova::MessageButtons)
            {
                m_shown.push_back(text);
                return static_cast<int>(Nerova::IDOK);
            });
    }
    void TearDown() override
    {
        Nerova::SetMessageHandler(m_previous);
        m_b.Close();
        CatalogDbTest::TearDown();
    }

    int Count(const std::string& table, const std::string& name)
    {
        Tavrel::ResultSet rs;
        EXPECT_EQ(Db()->Query("select count(*) from " + table + " where Name=?", {name}, rs), 1)
            << Db()->GetLastError();
        int n = -1;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], n);
        return n;
    }

    // B adds a construction of this name to the wall's type, in its open transaction.
    void AddConstructionOnB(const char* name)
    {
        CQVBSCode code;
        code.Name = name;
        code.BSTId = m_type;
        ASSERT_EQ(code.AddIfNotExist(&m_b, 1), Nerova::DBStatusAdded) << m_b.GetLastError();
    }

    // B adds the material 砌体/name, in its open transaction.
    void AddMaterialOnB(const char* name, double conductivity)
    {
        CQVTimberingType type;
        type.Name = "砌体";
        ASSERT_NE(type.AddIfNotExist(&m_b, 1), Nerova::DBStatusFailed) << m_b.GetLastError();
        CQVTimbering m;
        m.SetStuffName(name);
        m.TTId = type.ID;
        m.SetGMD(1800);
        m.SetDrXs(conductivity);
        m.SetBRr(1.05);
        ASSERT_EQ(m.AddIfNotExist(&m_b, 1), Nerova::DBStatusAdded) << m_b.GetLastError();
    }

    // Runs write on A while B's transaction (begun, with B's rows added, by hold) is
    // open, and commits B 700 ms later. True when write waited for that commit.
    bool WhileBWrites(const std::function<void()>& hold, const std::function<void()>& write)
    {
        Tavrel::CADOTransaction tx(&m_b);
        EXPECT_TRUE(tx.IsActive()) << m_b.GetLastError();
        hold();
        const auto start = std::chrono::steady_clock::now();
        std::thread commit(
            [&]
            {
                std::this_thread::sleep_for(700ms);
                EXPECT_EQ(tx.Commit(), 1) << m_b.GetLastError();
            });
        write();
        const auto took = std::chrono::steady_clock::now() - start;
        commit.join();
        return took >= 600ms;
    }

    CliRun Envcat(const std::string& args)
    {
        const std::string errFile = Temp().Path() + "/stderr";
        const std::string cmd = "env ENVCAT_CONFIG='" + Temp().Path() +
                                "/envcat.ini' timeout 60 " ENVCAT_CLI " " + args + " --db '" +
                                Uri() + "' 2>'" + errFile + "'";
        return envcat_test::RunCommand(cmd, errFile);
    }

    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = Temp().Path() + "/" + name;
        std::ofstream(path) << text;
        return path;
    }

    // A file with the material 砌体/name.
    std::string MaterialFile(const char* name, double conductivity)
    {
        return File("m.json",
                    "{\"format\": \"envcat-catalog\", \"version\": 1, "
                    "\"material_types\": [{\"name\": \"砌体\", \"materials\": [{\"name\": "
                    "\"" +
                        std::string(name) +
                        "\", \"density\": 1800, "
                        "\"conductivity\": " +
                        std::to_string(conductivity) +
                        ", \"specific_heat\": 1.05}]}], \"categories\": []}");
    }

    int LastHistoryId()
    {
        std::vector<Nerova::HistoryEntry> h;
        EXPECT_EQ(Nerova::ReadHistory(Db(), {}, h), 1);
        return h.empty() ? 0 : h.back().Id;
    }

    Tavrel::CADODatabase m_b;
    int m_category = 0, m_type = 0, m_brick = 0, m_wall = 0;
    std::vector<CString> m_shown;
    Nerova::MessageHandler m_previous;
};

// Two imports of the same file at once leave one entry: the second reports it
// unchanged.
TEST_F(ConcurrentWriteTest, AnImportWaitsForAnotherWriterAndFindsItsEntry)
{
    const std::string file = MaterialFile("页岩砖", 0.5);
    CliRun r;
    const bool waited = WhileBWrites([&] { AddMaterialOnB("页岩砖", 0.5); },
                                     [&] { r = Envcat("import '" + file + "'"); });
    EXPECT_TRUE(waited);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("0 added, 0 replaced, 0 refused (conflicts), 1 unchanged"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Count("TimberingType", "砌体"), 1);
    EXPECT_EQ(Count("Timbering", "页岩砖"), 1);
}

// import --replace overwrites the other writer's entry instead of adding a second one.
TEST_F(ConcurrentWriteTest, AReplacingImportWaitsAndReplacesTheOtherWritersEntry)
{
    const std::string file = MaterialFile("页岩砖", 0.87);
    CliRun r;
    EXPECT_TRUE(WhileBWrites([&] { AddMaterialOnB("页岩砖", 0.5); },
                             [&] { r = Envcat("import --replace '" + file + "'"); }));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("replaced material 砌体/页岩砖: conductivity 0.5 in the catalog, 0.87"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Count("Timbering", "页岩砖"), 1);
}

// A restore that would bring back a deleted material while another writer adds one of
// that name is refused once it sees the other row; and an import while a restore
// writes finds the restored row.
TEST_F(ConcurrentWriteTest, RestoreAndImportAtOnceNeverDuplicate)
{
    const std::string file = MaterialFile("页岩砖", 0.5);
    CliRun r = Envcat("import '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    CQVTimbering m;
    m.SetStuffName("页岩砖");
    ASSERT_EQ(m.IsExist(nullptr), Nerova::DBStatusExist);
    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(m, message), 0);
    const int deleted = LastHistoryId();

    EXPECT_TRUE(WhileBWrites([&] { AddMaterialOnB("页岩砖", 0.5); },
                             [&] { r = Envcat("restore " + std::to_string(deleted)); }));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("another row is named \"页岩砖\" now"), std::string::npos) << r.err;
    EXPECT_EQ(Count("Timbering", "页岩砖"), 1);

    // The other way round: B restores (the delete of B's row), A imports the file.
    CQVTimbering added;
    added.SetStuffName("页岩砖");
    ASSERT_EQ(added.IsExist(nullptr), Nerova::DBStatusExist);
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(added, message), 0);
    const int second = LastHistoryId();
    EXPECT_TRUE(WhileBWrites(
        [&]
        {
            CString reason;
            int rows = 0;
            ASSERT_EQ(Nerova::RestoreChange(&m_b, second, reason, rows), 1) << reason;
        },
        [&] { r = Envcat("import '" + file + "'"); }));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("1 unchanged"), std::string::npos) << r.out;
    EXPECT_EQ(Count("Timbering", "页岩砖"), 1);
}

// The construction editor's add and rename and the browser's copy wait for the other
// writer and then find its construction's name taken.
TEST_F(ConcurrentWriteTest, TheDialogsAddRenameAndCopyWaitAndSeeTheOtherWritersName)
{
    CQVBSDataAdmin admin;
    CQVBSCategory category;
    ASSERT_EQ(category.ReadData(m_category, nullptr), 1);
    const auto composition = [&]
    {
        CQVBoundingStructure bs;
        bs.TIdS = std::to_string(m_brick);
        bs.HouDuS = "370.00";
        bs.XzXsS = "1.00";
        return bs;
    };
    {
        SCOPED_TRACE("add");
        envcat::ConstructionRecords records{category,      {},           {},
                                            composition(), std::nullopt, std::nullopt};
        records.Type.Name = "砖墙";
        records.Code.Name = "370砖墙";
        envcat::ConstructionSaveResult result;
        EXPECT_TRUE(WhileBWrites([&] { AddConstructionOnB("370砖墙"); },
                                 [&] {
                                     result = envcat::SaveConstruction(
                                         envcat::ConstructionSaveMode::Add, records, {}, admin);
                                 }));
        EXPECT_EQ(result.Status, envcat::SaveStatus::NameExists);
        EXPECT_EQ(Count("BSCode", "370砖墙"), 1);
    }
    {
        SCOPED_TRACE("rename");
        envcat::ConstructionRecords records{category,      {},           {},
                                            composition(), std::nullopt, std::nullopt};
        ASSERT_EQ(records.Type.ReadData(m_type, nullptr), 1);
        ASSERT_EQ(records.Code.ReadData(m_wall, nullptr), 1);
        records.Code.Name = "490砖墙";
        envcat::ConstructionSaveResult result;
        EXPECT_TRUE(WhileBWrites([&] { AddConstructionOnB("490砖墙"); },
                                 [&] {
                                     result = envcat::SaveConstruction(
                                         envcat::ConstructionSaveMode::Modify, records, {}, admin);
                                 }));
        EXPECT_EQ(result.Status, envcat::SaveStatus::NameExists);
        EXPECT_EQ(Count("BSCode", "490砖墙"), 1);
        EXPECT_EQ(Count("BSCode", "240砖墙"), 1);
    }
    {
        SCOPED_TRACE("copy");
        CQVBSType type;
        ASSERT_EQ(type.ReadData(m_type, nullptr), 1);
        CQVBSCode source, copy;
        ASSERT_EQ(source.ReadData(m_wall, nullptr), 1);
        envcat::CopyStatus status = envcat::CopyStatus::DatabaseError;
        EXPECT_TRUE(
            WhileBWrites([&] { AddConstructionOnB("复件 240砖墙"); },
                         [&] { status = envcat::CopyConstruction(admin, type, source, copy); }));
        EXPECT_EQ(status, envcat::CopyStatus::Copied);
        EXPECT_EQ(copy.Name, "复件 复件 240砖墙");
        EXPECT_EQ(Count("BSCode", "复件 240砖墙"), 1);
    }
}

// The material editor's save by name: the type and the material are added unless
// their names exist, in one transaction (as the editor writes them).
TEST_F(ConcurrentWriteTest, AMaterialSavedByNameWaitsAndSeesTheOtherWritersMaterial)
{
    Nerova::DBStatusCode typeStatus = Nerova::DBStatusFailed, status = Nerova::DBStatusFailed;
    EXPECT_TRUE(WhileBWrites([&] { AddMaterialOnB("页岩砖", 0.5); },
                             [&]
                             {
                                 Tavrel::CADOTransaction tx(Db());
                                 ASSERT_TRUE(tx.IsActive()) << Db()->GetLastError();
                                 CQVTimberingType type;
                                 type.Name = "砌体";
                                 typeStatus = type.AddIfNotExist(nullptr, 1);
                                 CQVTimbering m;
                                 m.SetStuffName("页岩砖");
                                 m.TTId = type.ID;
                                 m.SetGMD(1700);
                                 m.SetDrXs(0.6);
                                 m.SetBRr(1.05);
                                 status = m.AddIfNotExist(nullptr, 1);
                                 EXPECT_EQ(tx.Commit(), 1) << Db()->GetLastError();
                             }));
    EXPECT_EQ(typeStatus, Nerova::DBStatusExist);
    EXPECT_EQ(status, Nerova::DBStatusExist);
    EXPECT_EQ(Count("TimberingType", "砌体"), 1);
    EXPECT_EQ(Count("Timbering", "页岩砖"), 1);
    // The record functions alone (a host's own call, no transaction around them) hold
    // the lock between their test and their write too.
    EXPECT_TRUE(WhileBWrites([&] { AddMaterialOnB("多孔砖", 0.5); },
                             [&]
                             {
                                 CQVTimbering m;
                                 m.SetStuffName("多孔砖");
                                 m.TTId = m_brick;
                                 m.SetGMD(1700);
                                 m.SetDrXs(0.6);
                                 m.SetBRr(1.05);
                                 status = m.AddIfNotExist(nullptr, 1);
                             }));
    EXPECT_EQ(status, Nerova::DBStatusExist);
    EXPECT_EQ(Count("Timbering", "多孔砖"), 1);
}

// A writer that waits longer than the lock timeout gives up with a plain cause, exit 1,
// and nothing written; the dialogs say it in Chinese.
TEST_F(ConcurrentWriteTest, AWriterThatWaitsInVainSaysAnotherUserWasWriting)
{
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("Database", "LockTimeout", "0.3");
    const std::string file = MaterialFile("页岩砖", 0.5);
    CString message;
    CQVTimbering brick;
    ASSERT_EQ(brick.ReadData(m_brick, nullptr), 1);
    Tavrel::CADOTransaction tx(&m_b);
    ASSERT_TRUE(tx.IsActive());
    AddMaterialOnB("空心砖", 0.5);
    for (const std::string& args : {"import '" + file + "'", std::string("restore 1")})
    {
        const CliRun r = Envcat(args);
        EXPECT_EQ(r.code, 1) << args;
        EXPECT_NE(r.err.find(": another user was writing the same entries; nothing was changed; "
                             "try again\n"),
                  std::string::npos)
            << r.err;
    }
    // The dialogs' connection, opened with the same settings.
    ASSERT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->OpenDatabase(Uri()), 1);
    CQVBSDataAdmin admin;
    CQVBSType type;
    ASSERT_EQ(type.ReadData(m_type, nullptr), 1);
    CQVBSCode source, copy;
    ASSERT_EQ(source.ReadData(m_wall, nullptr), 1);
    EXPECT_EQ(envcat::CopyConstruction(admin, type, source, copy),
              envcat::CopyStatus::DatabaseError);
    EXPECT_TRUE(Db()->IsWriteConflict()) << Db()->GetLastError();
    Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0], CString(Nerova::kDatabaseErrorText) + "\n" + Nerova::kWriteConflictText);
    ASSERT_EQ(tx.Commit(), 1);
    EXPECT_EQ(Count("TimberingType", "砌体"), 1);
    EXPECT_EQ(Count("Timbering", "页岩砖"), 0);
    EXPECT_EQ(Count("BSCode", "复件 240砖墙"), 0);
    // The next message, after a write that went through, is plain again.
    EXPECT_EQ(envcat::CopyConstruction(admin, type, source, copy), envcat::CopyStatus::Copied);
    Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
    EXPECT_EQ(m_shown.back(), Nerova::kDatabaseErrorText);
}

// A deadlock the server breaks is named for what it is, and counts as a write conflict.
TEST_F(ConcurrentWriteTest, ADeadlockIsNamedAsAnotherUsersWriteNotInTheServersWords)
{
    if (!IsPostgres())
        GTEST_SKIP() << "SQLite has one writer at a time and no deadlock";
    // Two sessions taking two locks in opposite order, outside the catalog's own lock.
    ASSERT_EQ(Db()->RunSql("begin"), 1);
    ASSERT_EQ(m_b.RunSql("begin"), 1);
    ASSERT_EQ(Db()->RunSql("select pg_advisory_xact_lock(1, 1)"), 1) << Db()->GetLastError();
    ASSERT_EQ(m_b.RunSql("select pg_advisory_xact_lock(1, 2)"), 1) << m_b.GetLastError();
    auto a = std::async(std::launch::async,
                        [&] { return Db()->RunSql("select pg_advisory_xact_lock(1, 2)"); });
    std::this_thread::sleep_for(200ms);
    const int b = m_b.RunSql("select pg_advisory_xact_lock(1, 1)");
    const int aOk = a.get();
    ASSERT_NE(aOk, b) << "the server breaks the deadlock by failing one of the two";
    Tavrel::CADODatabase& loser = aOk ? m_b : *Db();
    EXPECT_TRUE(loser.IsWriteConflict());
    EXPECT_EQ(loser.GetLastError().find("another user was writing the same rows at the same "
                                        "time: deadlock detected"),
              0u)
        << loser.GetLastError();
    m_b.RunSql("rollback");
    Db()->RunSql("rollback");
}

// A restore that would write back a row whose parent was deleted since (a material of a
// deleted material type, a construction whose layer names a deleted material) is
// refused with the row named, and writes nothing.
TEST_F(ConcurrentWriteTest, RestoreRefusesToBringBackRowsThatNeedWhatWasDeletedSince)
{
    CQVBSDataAdmin admin;
    CString message;
    CQVTimberingType type;
    type.Name = "新类";
    ASSERT_EQ(type.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    CQVTimbering m;
    m.SetStuffName("甲");
    m.TTId = type.ID;
    m.SetGMD(1800);
    m.SetDrXs(0.5);
    m.SetBRr(1.05);
    ASSERT_EQ(m.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    CQVTimbering deleted = m;
    ASSERT_EQ(admin.DeleteTimbering(deleted, message), 0);
    const int materialDelete = LastHistoryId();
    ASSERT_EQ(admin.DeleteTimberingType(type), 1);

    CQVBSCode wall;
    ASSERT_EQ(wall.ReadData(m_wall, nullptr), 1);
    ASSERT_EQ(admin.DeleteBSCode(wall, message), 0);
    const int wallDelete = LastHistoryId();
    CQVTimbering brick;
    ASSERT_EQ(brick.ReadData(m_brick, nullptr), 1);
    ASSERT_EQ(admin.DeleteTimbering(brick, message), 0);

    const struct
    {
        int history;
        std::string named;
    } cases[] = {
        {materialDelete, "material \"甲\" (its material type, ID " + std::to_string(type.ID) +
                             ", no longer exists)"},
        {wallDelete,
         "the layers of construction \"外墙/砖墙/240砖墙\" (layer 1 names material ID " +
             std::to_string(m_brick) + ", which no longer exists)"},
    };
    for (const auto& c : cases)
    {
        const std::string before = envcat_test::DumpCatalog(Db());
        const CliRun r = Envcat("restore " + std::to_string(c.history));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.named + "; nothing was changed"), std::string::npos) << r.err;
        EXPECT_EQ(envcat_test::DumpCatalog(Db()), before);
    }
}

// What a restore would leave pointing at a removed row refuses it, with the names;
// --cascade removes those rows too, as one change with the restore.
TEST_F(ConcurrentWriteTest, RestoreRefusesOrCascadesOverRowsThatNeedWhatItRemoves)
{
    // Change A adds a material type, a material, a category with a type and a
    // construction of that material.
    const std::string a = File("a.json",
                               R"({"format": "envcat-catalog", "version": 1,
 "material_types": [{"name": "新类", "materials": [
   {"name": "甲", "density": 1800, "conductivity": 0.5, "specific_heat": 1.05}]}],
 "categories": [{"name": "新墙", "order": 5, "types": [{"name": "新型", "constructions": [
   {"name": "墙甲", "demo_picture": false, "layers": [
     {"material_type": "新类", "material": "甲", "thickness_mm": 30, "factor": 1}]}]}]}]})");
    const struct
    {
        const char* name;
        const char* later; // what a later change adds, in the catalog's JSON
        const char* named; // how the refusal names the row that needs A's rows
        const char* left;  // an entry that stays after the cascade, by name (or "")
    } cases[] = {
        {"material of a removed material type",
         R"("material_types": [{"name": "新类", "materials": [
   {"name": "乙", "density": 1800, "conductivity": 0.6, "specific_heat": 1.05}]}], "categories": [])",
         "material \"新类/乙\" (its material type \"新类\" is removed)", ""},
        {"construction of a removed type",
         R"("material_types": [], "categories": [{"name": "新墙", "order": 5, "types": [
   {"name": "新型", "constructions": [{"name": "墙乙", "demo_picture": false, "layers": [
     {"material_type": "测试", "material": "粘土砖", "thickness_mm": 30, "factor": 1}]}]}]}])",
         "construction \"新墙/新型/墙乙\" (its type \"新墙/新型\" is removed)", ""},
        {"type of a removed category",
         R"("material_types": [], "categories": [{"name": "新墙", "order": 5, "types": [
   {"name": "另型", "constructions": []}]}])",
         "type \"新墙/另型\" (its category \"新墙\" is removed)", ""},
        {"construction with a layer of a removed material",
         R"("material_types": [], "categories": [{"name": "外墙", "order": 1, "types": [
   {"name": "砖墙", "constructions": [{"name": "墙丙", "demo_picture": false, "layers": [
     {"material_type": "测试", "material": "粘土砖", "thickness_mm": 240, "factor": 1},
     {"material_type": "新类", "material": "甲", "thickness_mm": 20, "factor": 1}]}]}]}])",
         "construction \"外墙/砖墙/墙丙\" (a layer of material \"新类/甲\", which is removed)",
         "240砖墙"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        envcat_test::EmptyCatalog(Db());
        ASSERT_EQ(Db()->RunSql("delete from EnvcatHistory"), 1);
        envcat_test::CatalogBuilder b(Db());
        const int type = b.Type("砖墙", b.Category("外墙", 1));
        b.Code("240砖墙", type, std::to_string(b.Material("粘土砖", 0.81)), "240.00", "1.00");
        CliRun r = Envcat("import '" + a + "'");
        ASSERT_EQ(r.code, 0) << r.err;
        const int changeA = LastHistoryId();
        r = Envcat(
            "import '" +
            File("later.json",
                 std::string(R"({"format": "envcat-catalog", "version": 1, )") + c.later + "}") +
            "'");
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string before = envcat_test::DumpCatalog(Db());

        r = Envcat("restore " + std::to_string(changeA));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was changed (--cascade removes them too)"), std::string::npos)
            << r.err;
        EXPECT_EQ(envcat_test::DumpCatalog(Db()), before);

        r = Envcat("restore --cascade " + std::to_string(changeA));
        ASSERT_EQ(r.code, 0) << r.err;
        const std::string removed = std::string(c.named).substr(0, std::string(c.named).find(" ("));
        EXPECT_NE(r.out.find("removed with it: " + removed), std::string::npos) << r.out;
        // Nothing of A nor of what needed it is left; the catalog exports whole.
        r = Envcat("export -o '" + Temp().Path() + "/all.json'");
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(Count("TimberingType", "新类"), 0);
        EXPECT_EQ(Count("BSDaLei", "新墙"), 0);
        for (const char* name : {"墙甲", "墙乙", "墙丙"})
            EXPECT_EQ(Count("BSCode", name), 0) << name;
        EXPECT_EQ(Count("Timbering", "乙"), 0);
        if (*c.left)
        {
            EXPECT_EQ(Count("BSCode", c.left), 1);
        }
        // One change: every row the restore wrote shares its change id.
        std::vector<Nerova::HistoryEntry> h;
        ASSERT_EQ(Nerova::ReadHistory(Db(), {}, h), 1);
        std::set<std::string> changes;
        for (const auto& e : h)
            if (e.Action == "restore")
                changes.insert(e.ChangeId);
        EXPECT_EQ(changes.size(), 1u);
    }
}
} // namespace
