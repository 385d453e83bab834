// The catalog's history: what each write records, that a write and its history row
// stand or fall together, the restore of a change, and catalogs that may not be
// written (a PostgreSQL user in the read role, a SQLite file without write rights).

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundary.h"
#include "CQVBoundingStructure.h"
#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "CatalogRoles.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "HistoryRows.h"
#include "QVMessage.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using envcat_test::CliRun;
using envcat_test::IsPostgres;
using Json = nlohmann::json;

// The oracle of the set-based recording: the rows of the table with these ids recorded
// as added, every row read back and written as JSON by the row-by-row path, which is
// what RecordAddedRows must write for every row. Nonzero when each was recorded.
int RecordAddedRowsOneByOne(Tavrel::CADODatabase* db, const CString& table,
                            const std::vector<int>& ids)
{
    if (Nerova::detail::AdmitWrite(db, table) <= 0)
        return 0;
    const CString keyColumn = Nerova::detail::KeyColumn(Nerova::detail::TableKey(table));
    const auto [inIds, idList] = Nerova::detail::IdsCondition(db, keyColumn, ids);
    return Nerova::detail::RecordRowsOneByOne(db, table, keyColumn, inIds, {idList}) ==
                   static_cast<long long>(ids.size())
               ? 1
               : 0;
}

class HistoryTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        envcat_test::CatalogDbTest::SetUp();
        // Message boxes of the administrator answer OK and are kept.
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
        for (const std::string& role : m_logins)
        {
            Db()->RunSql("drop owned by " + role);
            Db()->RunSql("drop role if exists " + role);
        }
        envcat_test::CatalogDbTest::TearDown();
    }

    std::vector<Nerova::HistoryEntry> History()
    {
        std::vector<Nerova::HistoryEntry> entries;
        EXPECT_EQ(Nerova::ReadHistory(Db(), {}, entries), 1) << Db()->GetLastError();
        return entries;
    }

    int Count(const std::string& table)
    {
        Tavrel::ResultSet rs;
        EXPECT_EQ(Db()->Query("select count(*) from " + table, {}, rs), 1) << Db()->GetLastError();
        int n = -1;
        Tavrel::ToInt(rs.cells.at(0), n);
        return n;
    }

    CQVTimbering AddMaterial(const char* name, int typeId, double drxs)
    {
        CQVTimbering m;
        m.SetStuffName(name);
        m.TTId = typeId;
        m.SetGMD(1800);
        m.SetDrXs(drxs);
        m.SetBRr(1.05);
        EXPECT_EQ(m.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded) << Db()->GetLastError();
        return m;
    }

    // A construction of one layer of the material under a new type.
    CQVBSCode AddConstruction(const char* name, int materialId)
    {
        CQVBSType type;
        type.Name = "砖墙";
        type.BSDLId = 1;
        EXPECT_NE(type.AddIfNotExist(nullptr, 1), Nerova::DBStatusFailed);
        CQVBSCode code;
        code.Name = name;
        code.BSTId = type.ID;
        EXPECT_EQ(code.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
        CQVBoundingStructure bs;
        bs.BSCId = code.ID;
        bs.TIdS = std::to_string(materialId);
        bs.HouDuS = "240.00";
        bs.XzXsS = "1.00";
        EXPECT_EQ(bs.AddOrUpdate(nullptr), Nerova::DBStatusAdded);
        return code;
    }

    // Makes every history insert fail, as a full disk or a revoked right would.
    void RefuseHistoryRows()
    {
        if (IsPostgres())
        {
            ASSERT_EQ(Db()->RunSql("create function refuse_history() returns trigger language "
                                   "plpgsql as $$ begin raise exception 'history refused'; end $$"),
                      1)
                << Db()->GetLastError();
            ASSERT_EQ(Db()->RunSql("create trigger refuse_history before insert on EnvcatHistory "
                                   "for each row execute function refuse_history()"),
                      1)
                << Db()->GetLastError();
        }
        else
        {
            ASSERT_EQ(Db()->RunSql("create trigger refuse_history before insert on EnvcatHistory "
                                   "begin select raise(abort, 'history refused'); end"),
                      1)
                << Db()->GetLastError();
        }
    }

    // A PostgreSQL login in one of the two catalog roles.
    std::string Login(const char* role)
    {
        const std::string login = "h" + std::to_string(getpid()) + "_" + role;
        m_logins.push_back(login);
        Db()->RunSql("drop role if exists " + login);
        EXPECT_EQ(Db()->RunSql("create role " + login + " login in role " + role), 1)
            << Db()->GetLastError();
        return login;
    }

    std::string UriAs(const std::string& login) const
    {
        std::string uri = Uri();
        const size_t from = uri.find("://") + 3;
        const size_t at = uri.find('@', from);
        uri.replace(from, at == std::string::npos ? 0 : at - from, login);
        return uri;
    }

    CliRun Envcat(const std::string& args, const std::string& prefix = "")
    {
        const std::string errFile = Temp().Path() + "/stderr";
        const std::string cmd = prefix + "env ENVCAT_CONFIG='" + Temp().Path() +
                                "/envcat.ini' timeout 60 " ENVCAT_CLI " " + args + " 2>'" +
                                errFile + "'";
        return envcat_test::RunCommand(cmd, errFile);
    }
    std::string DbArg() const { return "--db '" + Uri() + "'"; }

    std::vector<CString> m_shown;
    std::vector<std::string> m_logins;

private:
    Nerova::MessageHandler m_previous;
};

TEST_F(HistoryTest, EveryWriteIsRecordedWithItsRowBeforeAndAfter)
{
    CQVTimberingType mt;
    mt.Name = "砌体";
    ASSERT_EQ(mt.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    CQVTimbering brick = AddMaterial("粘土砖", mt.ID, 0.81);
    brick.SetDrXs(0.78);
    ASSERT_EQ(brick.UpdateIfNoOther(nullptr, 1), Nerova::DBStatusUpdated);
    // Saving a row unchanged changes nothing, so it records nothing.
    ASSERT_EQ(brick.UpdateIfNoOther(nullptr, 1), Nerova::DBStatusUpdated);
    const CQVBSCode wall = AddConstruction("240砖墙", brick.ID);
    CQVBSCode toDelete = wall;
    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteBSCode(toDelete, message), 0) << message;

    const struct
    {
        const char* action;
        const char* table;
        const char* subject;
        int subjectId;
    } expected[] = {
        {"add", "TimberingType", "material type", mt.ID},
        {"add", "Timbering", "material", brick.ID},
        {"modify", "Timbering", "material", brick.ID},
        {"add", "BSType", "type", wall.BSTId},
        {"add", "BSCode", "construction", wall.ID},
        {"add", "BoundingStructure", "construction", wall.ID},
        {"delete", "BSCode", "construction", wall.ID},
        {"delete", "BoundingStructure", "construction", wall.ID},
    };
    const auto h = History();
    ASSERT_EQ(h.size(), std::size(expected));
    for (size_t i = 0; i < h.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(h[i].Action, expected[i].action);
        EXPECT_EQ(h[i].TableKey, expected[i].table);
        EXPECT_EQ(h[i].Subject, expected[i].subject);
        EXPECT_EQ(h[i].SubjectId, expected[i].subjectId);
        EXPECT_FALSE(h[i].OsUser.empty());
        EXPECT_EQ(h[i].DbUser.empty(), !IsPostgres()); // SQLite has no users
        EXPECT_EQ(h[i].ChangedAt.size(), 20u) << h[i].ChangedAt;
    }
    const Json before = Json::parse(h[2].Before), after = Json::parse(h[2].After);
    EXPECT_DOUBLE_EQ(before["drxs"].get<double>(), 0.81);
    EXPECT_DOUBLE_EQ(after["drxs"].get<double>(), 0.78);
    EXPECT_EQ(after["name"], "粘土砖");
    EXPECT_TRUE(h[1].Before.empty());
    EXPECT_TRUE(h[6].After.empty());
    EXPECT_EQ(Json::parse(h[7].Before)["tids"], std::to_string(brick.ID));
    // The cascade is one change; every save of its own was another.
    EXPECT_EQ(h[6].ChangeId, h[7].ChangeId);
    EXPECT_NE(h[5].ChangeId, h[6].ChangeId);
    EXPECT_NE(h[4].ChangeId, h[5].ChangeId);

    // A construction's history is its name row and its composition, nothing else.
    std::vector<Nerova::HistoryEntry> own;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", wall.ID, ""}, own), 1);
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0].Id, h[4].Id);
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", wall.ID, "2999-01-01 00:00:00"}, own), 1);
    EXPECT_TRUE(own.empty());
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", wall.ID, "2000-01-01 00:00:00"}, own), 1);
    EXPECT_EQ(own.size(), 4u);
}

// The layer lists are compared as numbers: a save that writes the same thicknesses in
// another form records nothing, a changed number or layer count is recorded, and a
// restore of the change before goes through over the unrecorded form.
TEST_F(HistoryTest, ASaveThatChangesNoLayerValueRecordsNothing)
{
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    const CQVBSCode wall = AddConstruction("240砖墙", brick.ID);
    const std::string ids = std::to_string(brick.ID);
    CQVBoundingStructure bs;
    bs.BSCId = wall.ID;
    ASSERT_EQ(bs.IsExist(nullptr), Nerova::DBStatusExist);
    const struct
    {
        std::string tids, houdus, xzxss;
        bool recorded;
    } cases[] = {
        {ids + "," + ids + "," + ids, "20,240,20", "1,1,1", true},
        {ids + "," + ids + "," + ids, "20.00,240.00,20.00", "1.00,1.00,1.0", false},
        {ids + "," + ids + "," + ids, "20.00,240.00,20.01", "1.00,1.00,1.00", true},
        {ids + "," + ids + "," + ids, "20.00,240.00,20.01", "1.00,1.00,1.20", true},
        {ids + "," + ids, "20.00,240.00", "1.00,1.00", true},
        {ids + "," + ids, "20.00,240.00,", "1.00,1.00", true}, // an empty item is no number
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.houdus + " / " + c.xzxss);
        const size_t before = History().size();
        ASSERT_EQ(bs.ReadData(bs.ID, nullptr), 1);
        bs.TIdS = c.tids;
        bs.HouDuS = c.houdus;
        bs.XzXsS = c.xzxss;
        ASSERT_EQ(bs.AddOrUpdate(nullptr), Nerova::DBStatusUpdated) << Db()->GetLastError();
        ASSERT_EQ(bs.ReadData(bs.ID, nullptr), 1);
        EXPECT_EQ(bs.HouDuS, c.houdus); // stored as written
        EXPECT_EQ(History().size(), before + (c.recorded ? 1 : 0));
    }

    // "20,240,20" then, unrecorded, "20.00,240.00,20.00": the first change restores.
    ASSERT_EQ(bs.ReadData(bs.ID, nullptr), 1);
    bs.TIdS = ids + "," + ids + "," + ids;
    bs.HouDuS = "20,240,20";
    bs.XzXsS = "1,1,1";
    ASSERT_EQ(bs.AddOrUpdate(nullptr), Nerova::DBStatusUpdated);
    const int change = History().back().Id;
    bs.HouDuS = "20.00,240.00,20.00";
    ASSERT_EQ(bs.AddOrUpdate(nullptr), Nerova::DBStatusUpdated);
    EXPECT_EQ(History().back().Id, change);
    CString reason;
    int rows = 0;
    ASSERT_EQ(Nerova::RestoreChange(Db(), change, reason, rows), 1) << reason;
    ASSERT_EQ(bs.ReadData(bs.ID, nullptr), 1);
    EXPECT_EQ(bs.HouDuS, "20.00,240.00,");
}

// The history is read a page at a time: rows on both sides of page ends (and a filter
// that leaves a page short of rows) are each listed once, in order.
TEST_F(HistoryTest, ALongHistoryIsListedWholeAcrossItsPages)
{
    const int before = static_cast<int>(History().size());
    {
        Tavrel::CADOTransaction tx(Db());
        for (int i = 0; i < 4001; ++i)
            AddMaterial(("材料" + std::to_string(i)).c_str(), 1, 0.5);
        ASSERT_EQ(tx.Commit(), 1) << Db()->GetLastError();
    }
    const std::vector<Nerova::HistoryEntry> all = History();
    ASSERT_EQ(static_cast<int>(all.size()), before + 4001);
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_LT(all[i - 1].Id, all[i].Id) << i;
    EXPECT_EQ(all.back().After.find("材料4000") != CString::npos, true) << all.back().After;

    const int last = all.back().SubjectId;
    std::vector<Nerova::HistoryEntry> one;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"material", last, ""}, one), 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Id, all.back().Id);
}

TEST_F(HistoryTest, TheAdministratorsDeletesAreRecorded)
{
    CQVTimberingType mt;
    mt.Name = "保温";
    ASSERT_EQ(mt.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded);
    CQVTimbering unused = AddMaterial("岩棉", mt.ID, 0.04);
    const CQVTimbering used = AddMaterial("聚苯板", mt.ID, 0.03);
    const CQVBSCode a = AddConstruction("A", used.ID);
    const CQVBSCode b = AddConstruction("B", used.ID);
    const size_t before = History().size();

    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(unused, message), 0);
    CQVBSType type;
    ASSERT_EQ(type.ReadData(a.BSTId, nullptr), 1);
    ASSERT_EQ(CQVBSDataAdmin().DeleteBSType(type), 1);
    // No construction uses the material any more.
    CQVTimbering stillThere = used;
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(stillThere, message), 0);
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimberingType(mt), 1);

    const auto h = History();
    ASSERT_EQ(h.size(), before + 8);
    // The type's cascade: the type, then each construction with its composition, as one
    // change.
    std::vector<std::string> cascade;
    for (size_t i = before + 1; i < before + 6; ++i)
    {
        EXPECT_EQ(h[i].Action, "delete");
        EXPECT_EQ(h[i].ChangeId, h[before + 1].ChangeId);
        cascade.push_back(h[i].TableKey + ":" + std::to_string(h[i].SubjectId));
    }
    const std::string ta = std::to_string(a.ID), tb = std::to_string(b.ID),
                      tt = std::to_string(a.BSTId);
    EXPECT_EQ(cascade,
              (std::vector<std::string>{"BSType:" + tt, "BSCode:" + ta, "BoundingStructure:" + ta,
                                        "BSCode:" + tb, "BoundingStructure:" + tb}));
    EXPECT_EQ(h[before].TableKey, "Timbering");
    EXPECT_EQ(h[before + 6].TableKey, "Timbering");
    EXPECT_EQ(h[before + 7].TableKey, "TimberingType");
}

// A material's vapour data is part of the material's history, and a change of it can
// be restored like any other.
TEST_F(HistoryTest, VapourDataIsPartOfTheMaterialsHistory)
{
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    CQVTimberingVapour vapour;
    vapour.TimberingId = brick.ID;
    vapour.Permeability = 1.05e-4;
    vapour.Source = "GB 50176-2016";
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();
    vapour.Permeability = 2.0e-4;
    vapour.Source = "用户输入";
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();

    std::vector<Nerova::HistoryEntry> h;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"material", brick.ID, ""}, h), 1);
    // The material's add, the first store adding the row, the second changing it in
    // place; storing the same row again changes nothing and records nothing.
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[1].Action, "add");
    EXPECT_EQ(h[1].TableKey, "EnvcatVapour");
    EXPECT_EQ(h[1].RecordId, brick.ID);
    EXPECT_EQ(h[2].Action, "modify");
    EXPECT_EQ(h[2].RecordId, brick.ID);
    EXPECT_DOUBLE_EQ(Json::parse(h[2].Before)["permeability"].get<double>(), 1.05e-4);
    EXPECT_DOUBLE_EQ(Json::parse(h[2].After)["permeability"].get<double>(), 2.0e-4);
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"material", brick.ID, ""}, h), 1);
    EXPECT_EQ(h.size(), 3u);

    CString reason;
    int rows = 0;
    ASSERT_EQ(Nerova::RestoreChange(Db(), h[2].Id, reason, rows), 1) << reason;
    EXPECT_EQ(rows, 1);
    std::map<int, CQVTimberingVapour> stored;
    ASSERT_EQ(CQVTimberingVapour::ReadByIds({brick.ID}, stored, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.at(brick.ID).Permeability, 1.05e-4);
    EXPECT_EQ(stored.at(brick.ID).Source, "GB 50176-2016");
}

// A write and its history row stand or fall together: whichever fails, neither is
// there afterwards.
TEST_F(HistoryTest, AFailedWriteLeavesNoHistoryAndNoHistoryRowStandsAlone)
{
    CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    const int rows = Count("EnvcatHistory");

    // The caller's transaction rolls back after the write.
    {
        Tavrel::CADOTransaction unit(Db());
        ASSERT_TRUE(unit.IsActive());
        AddMaterial("砂浆", 1, 0.93);
        brick.SetDrXs(0.5);
        ASSERT_EQ(brick.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated);
    }
    EXPECT_EQ(Count("EnvcatHistory"), rows);
    EXPECT_EQ(CQVTimbering::HasTimbering("砂浆", nullptr), 0);
    // A write that touches no row records nothing.
    CQVTimbering ghost = brick;
    EXPECT_EQ(ghost.UpdateData(999999, nullptr), 0);
    EXPECT_EQ(Count("EnvcatHistory"), rows);

    // The history row cannot be written: the write is undone with it.
    RefuseHistoryRows();
    const size_t materials = static_cast<size_t>(Count(brick.GetTableName()));
    CQVTimbering mortar;
    mortar.SetStuffName("砂浆");
    EXPECT_EQ(mortar.AddIfNotExist(nullptr, 1), Nerova::DBStatusFailed);
    CQVTimbering changed = brick;
    changed.SetDrXs(0.2);
    EXPECT_EQ(changed.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusFailed);
    CQVTimbering gone = brick;
    CString message;
    EXPECT_EQ(CQVBSDataAdmin().DeleteTimbering(gone, message), 1);
    // The same inside a caller's transaction that goes on and commits: the failed
    // write is not in it (on PostgreSQL the failed statement spoils the whole
    // transaction, on SQLite the write's own savepoint is undone).
    {
        Tavrel::CADOTransaction unit(Db());
        ASSERT_TRUE(unit.IsActive());
        EXPECT_EQ(mortar.AddIfNotExist(nullptr, 1), Nerova::DBStatusFailed);
        unit.Commit();
    }
    EXPECT_EQ(static_cast<size_t>(Count(brick.GetTableName())), materials);
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(brick.ID, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.GetDrXs(), 0.81);
    EXPECT_EQ(Count("EnvcatHistory"), rows);
}

TEST_F(HistoryTest, ACatalogWithoutTheHistoryTableIsWrittenAsBeforeUntilUpgraded)
{
    ASSERT_EQ(Db()->RunSql("drop table EnvcatHistory"), 1);
    Nerova::ForgetCatalogState(Db());
    EXPECT_FALSE(Nerova::IsHistoryKept(Db()));
    CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    brick.SetDrXs(0.7);
    EXPECT_EQ(brick.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated);
    CString message;
    CQVTimbering copy = brick;
    EXPECT_EQ(CQVBSDataAdmin().DeleteTimbering(copy, message), 0);
    EXPECT_EQ(CQVTimbering::HasTimbering("粘土砖", nullptr), 0);
    CQVTimberingVapour vapour;
    vapour.TimberingId = AddMaterial("砂浆", 1, 0.93).ID;
    vapour.Permeability = 9.0e-5;
    EXPECT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();
    EXPECT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();

    // envcat upgrade adds it; the rows stay as they are.
    const CliRun r = Envcat("upgrade " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    CString error;
    ASSERT_EQ(envcat::CreateHistorySchema(Db(), error), 1) << error;
    EXPECT_TRUE(Nerova::IsHistoryKept(Db()));
    AddMaterial("石灰砂浆", 1, 0.81);
    const auto h = History();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].Action, "add");
}

TEST_F(HistoryTest, RestoreWritesTheOldValuesBackAsANewChange)
{
    CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    brick.SetDrXs(0.5);
    brick.SetStuffName("粘土砖（新）");
    ASSERT_EQ(brick.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated);
    const int modify = History().back().Id;

    CString reason;
    int rows = 0;
    ASSERT_EQ(Nerova::RestoreChange(Db(), modify, reason, rows), 1) << reason;
    EXPECT_EQ(rows, 1);
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(brick.ID, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.GetDrXs(), 0.81);
    EXPECT_EQ(stored.GetStuffName(), "粘土砖");
    const auto h = History();
    EXPECT_EQ(h.back().Action, "restore");
    EXPECT_EQ(Json::parse(h.back().Before), Json::parse(h[h.size() - 2].After));

    // The row is no longer as that change left it: a second restore is refused.
    EXPECT_EQ(Nerova::RestoreChange(Db(), modify, reason, rows), 0);
    EXPECT_NE(reason.find("changed since"), std::string::npos) << reason;
    EXPECT_EQ(History().size(), h.size());
    EXPECT_EQ(Nerova::RestoreChange(Db(), 999999, reason, rows), 0);
    EXPECT_NE(reason.find("no history entry"), std::string::npos) << reason;
}

TEST_F(HistoryTest, RestoreBringsBackADeletedConstructionWithItsLayers)
{
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    CQVBSCode wall = AddConstruction("240砖墙", brick.ID);
    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteBSCode(wall, message), 0);
    // Either row of the change restores the whole change.
    const int deleted = History().back().Id - 1;

    const CliRun r = Envcat("restore " + std::to_string(deleted) + " " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("restored 2 rows"), std::string::npos) << r.out;
    EXPECT_EQ(CQVBSCode::HasBSCode("240砖墙", nullptr), wall.ID);
    CQVBoundingStructure bs;
    bs.BSCId = wall.ID;
    ASSERT_EQ(bs.IsExist(nullptr), Nerova::DBStatusExist);
    ASSERT_EQ(bs.ReadData(bs.ID, nullptr), 1);
    EXPECT_EQ(bs.TIdS, std::to_string(brick.ID));
    EXPECT_EQ(bs.HouDuS, "240.00");

    // The construction's history shows the restore as a change of its own.
    std::vector<Nerova::HistoryEntry> own;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", wall.ID, ""}, own), 1);
    ASSERT_EQ(own.size(), 6u);
    EXPECT_EQ(own[4].Action, "restore");
    EXPECT_EQ(own[5].Action, "restore");
}

// A restore that would clash with what is there now is refused with its reason, and
// writes nothing.
TEST_F(HistoryTest, RestoreIsRefusedWhenItWouldClash)
{
    CString message, reason;
    int rows = 0;
    const struct
    {
        const char* name;
        const char* expect;
    } cases[] = {
        {"name taken", "is named"},
        {"row changed", "changed since"},
        {"row deleted", "deleted since"},
        {"id taken", "id is taken"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string tag = c.name;
        CQVTimbering m = AddMaterial(("材料" + tag).c_str(), 1, 0.5);
        int target = 0;
        if (tag == "name taken")
        {
            CQVTimbering del = m;
            ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(del, message), 0);
            target = History().back().Id;
            AddMaterial(("材料" + tag).c_str(), 1, 0.6);
        }
        else if (tag == "row changed" || tag == "row deleted")
        {
            target = History().back().Id; // the add
            if (tag == "row changed")
            {
                m.SetDrXs(0.9);
                ASSERT_EQ(m.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated);
            }
            else
            {
                CQVTimbering del = m;
                ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(del, message), 0);
            }
        }
        else
        {
            // The deleted row's id is in use again (written back by hand).
            CQVTimbering del = m;
            ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(del, message), 0);
            target = History().back().Id;
            ASSERT_EQ(Db()->RunSql("insert into " + m.GetTableName() +
                                       " (ID,Name,TTId,GMD,DrXs,BRr) values (?,?,1,1,1,1)",
                                   {m.ID, "其他"}),
                      1)
                << Db()->GetLastError();
        }
        const int history = Count("EnvcatHistory");
        const int materials = Count(m.GetTableName());
        EXPECT_EQ(Nerova::RestoreChange(Db(), target, reason, rows), 0);
        EXPECT_NE(reason.find(c.expect), std::string::npos) << reason;
        EXPECT_EQ(Count("EnvcatHistory"), history);
        EXPECT_EQ(Count(m.GetTableName()), materials);
    }
    // Through the command line: exit 1 and the reason on one line.
    const CliRun r = Envcat("restore 1 " + DbArg());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("cannot restore history 1: "), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(HistoryTest, TheCommandListsOneEntrysHistory)
{
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    CQVTimbering other = AddMaterial("砂浆", 1, 0.93);
    other.SetDrXs(0.87);
    ASSERT_EQ(other.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated);
    const CQVBSCode wall = AddConstruction("240砖墙", brick.ID);

    CliRun r = Envcat("history --material " + std::to_string(other.ID) + " --json " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    Json j = Json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[1]["action"], "modify");
    EXPECT_DOUBLE_EQ(j[1]["before"]["drxs"].get<double>(), 0.93);
    EXPECT_DOUBLE_EQ(j[1]["after"]["drxs"].get<double>(), 0.87);
    EXPECT_TRUE(j[0]["before"].is_null());

    r = Envcat("history --construction " + std::to_string(wall.ID) + " --json " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    j = Json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    EXPECT_EQ(j[0]["table"], "BSCode");
    EXPECT_EQ(j[1]["table"], "BoundingStructure");

    r = Envcat("history --material " + std::to_string(other.ID) + " " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("drxs: 0.93 → 0.87"), std::string::npos) << r.out;
    // An added row without a name says what it is: the layer row its thicknesses.
    r = Envcat("history --construction " + std::to_string(wall.ID) + " " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("240砖墙"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("houdus: "), std::string::npos) << r.out;
    // A vapour row added to the material is named by its permeability.
    CQVTimberingVapour vapour;
    vapour.TimberingId = other.ID;
    vapour.Permeability = 2.1e-5;
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, nullptr), 1) << Db()->GetLastError();
    r = Envcat("history --material " + std::to_string(other.ID) + " " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("permeability: 2.1e-05"), std::string::npos) << r.out;
    r = Envcat("history --since 2999-01-01 --json " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out).size(), 0u);
    // A time before every entry selects them all, through the time index.
    r = Envcat("history --json " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t all = Json::parse(r.out).size();
    EXPECT_GT(all, 0u);
    r = Envcat("history --since 2000-01-01 --json " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out).size(), all);

    for (const char* bad : {"--since yesterday", "--since 2026-13-01", "--construction x",
                            "--construction 1 --material 2"})
    {
        r = Envcat(std::string("history ") + bad + " " + DbArg());
        EXPECT_EQ(r.code, 2) << bad << ": " << r.err;
    }
    ASSERT_EQ(Db()->RunSql("drop table EnvcatHistory"), 1);
    r = Envcat("history " + DbArg());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("envcat upgrade"), std::string::npos) << r.err;
}

// An import is one change of many rows, each recorded as "import"; restoring it takes
// the imported catalog out again.
TEST_F(HistoryTest, AnImportIsRecordedAndCanBeTakenBack)
{
    const std::string starter = "sqlite:" + Temp().Path() + "/starter.db";
    CliRun r = Envcat("init --db '" + starter + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("export -o '" + Temp().Path() + "/catalog.json' --db '" + starter + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("import '" + Temp().Path() + "/catalog.json' " + DbArg());
    ASSERT_EQ(r.code, 0) << r.err;

    const auto h = History();
    const CString codes = CQVBSCode().GetTableName(), materials = CQVTimbering().GetTableName();
    ASSERT_GT(Count(codes), 0);
    size_t codeRows = 0, materialRows = 0;
    for (const auto& e : h)
    {
        EXPECT_EQ(e.Action, "import");
        EXPECT_EQ(e.ChangeId, h[0].ChangeId);
        codeRows += e.TableKey == "BSCode";
        materialRows += e.TableKey == "Timbering";
    }
    EXPECT_EQ(codeRows, static_cast<size_t>(Count(codes)));
    EXPECT_EQ(materialRows, static_cast<size_t>(Count(materials)));

    CString reason;
    int rows = 0;
    ASSERT_EQ(Nerova::RestoreChange(Db(), h.back().Id, reason, rows), 1) << reason;
    EXPECT_EQ(Count(codes), 0);
    EXPECT_EQ(Count(materials), 0);
    EXPECT_EQ(Count(CQVBoundingStructure().GetTableName()), 0);
}

// An import whose history cannot be written writes nothing: the rows recorded in one
// statement stand or fall with the rows themselves.
TEST_F(HistoryTest, AnImportWhoseHistoryCannotBeWrittenChangesNothing)
{
    const std::string starter = "sqlite:" + Temp().Path() + "/starter.db";
    CliRun r = Envcat("init --db '" + starter + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("export -o '" + Temp().Path() + "/catalog.json' --db '" + starter + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    RefuseHistoryRows();
    r = Envcat("import '" + Temp().Path() + "/catalog.json' " + DbArg());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("history refused"), std::string::npos) << r.err;
    for (const CString& table : {CQVBSCode().GetTableName(), CQVBSType().GetTableName(),
                                 CQVBoundingStructure().GetTableName(),
                                 CQVTimbering().GetTableName(), CString("EnvcatHistory")})
        EXPECT_EQ(Count(table), 0) << table;
}

// Rows recorded set-based (as an import records the rows it added, the history text
// made by the database) read exactly as the same rows recorded one by one, read back
// and written here; so do rows whose values only the row-by-row path writes (real
// numbers, and on SQLite whatever a column holds).
TEST_F(HistoryTest, RowsRecordedSetBasedReadAsRowsRecordedOneByOne)
{
    ASSERT_EQ(Db()->RunSql("create table HistoryProbe (" + IdColumnDdl() +
                           ", Note text, Amount integer)"),
              1)
        << Db()->GetLastError();
    const std::string awkward = "墙 \"引号\" \\ / \x01\x1f\x7f\b\f\n\r\t\u2028 é";
    struct Case
    {
        const char* key; // the history's name of the table
        CString table;
        Nerova::WrittenFields fields;
        int subjectId = 0; // the entry the row belongs to; 0: the row itself
    };
    std::vector<Case> cases = {
        {"BSCode", CQVBSCode().GetTableName(), {{"Name", awkward}, {"BSTId", 7}}},
        {"BSCode", CQVBSCode().GetTableName(), {{"Name", ""}, {"BSTId", -2147483647 - 1}}},
        {"BSCode", CQVBSCode().GetTableName(), {{"Name", "123"}, {"BSTId", 2147483647}}},
        {"BSType", CQVBSType().GetTableName(), {{"Name", "null"}, {"BSDLId", 0}}},
        {"BoundingStructure",
         CQVBoundingStructure().GetTableName(),
         {{"BSCId", 42},
          {"TIdS", "1,2"},
          {"HouDuS", "240.00,20.00"},
          {"XzXsS", "1.00,1.20"},
          {"HaveDemoBMP", 1}},
         42},
        {"EnvcatSource",
         "EnvcatSource",
         {{"RecordKind", "construction"}, {"RecordId", 42}, {"Document", "GB 50176"}},
         42},
        {"HistoryProbe",
         "HistoryProbe",
         {{"Note", Tavrel::SqlNull{}}, {"Amount", Tavrel::SqlNull{}}}},
        {"HistoryProbe", "HistoryProbe", {{"Note", "{\"a\":1}"}, {"Amount", -5}}},
        {"Timbering",
         CQVTimbering().GetTableName(),
         {{"Name", "粘土砖"}, {"TTId", 1}, {"GMD", 1800.0}, {"DrXs", 0.1 + 0.2}, {"BRr", 1e20}}},
    };
    if (!IsPostgres())
    {
        // SQLite keeps a real number in an integer column, and an integer beyond int.
        cases.push_back({"BoundingStructure",
                         CQVBoundingStructure().GetTableName(),
                         {{"BSCId", 43}, {"HaveDemoBMP", 0.5}},
                         43});
        cases.push_back({"HistoryProbe", "HistoryProbe", {{"Note", "大"}, {"Amount", 3e9}}});
    }

    std::vector<int> ids; // per case
    std::map<CString, std::vector<int>> idsOf;
    {
        Tavrel::CADOTransaction unit(Db());
        ASSERT_TRUE(unit.IsActive());
        for (const Case& c : cases)
        {
            CString columns, marks;
            Tavrel::SqlParams params;
            for (const auto& [column, value] : c.fields)
            {
                columns += (columns.empty() ? "" : ",") + column;
                marks += marks.empty() ? "?" : ",?";
                params.push_back(value);
            }
            Tavrel::ResultSet rs;
            ASSERT_EQ(Db()->Query("insert into " + c.table + " (" + columns + ") values (" + marks +
                                      ") returning ID",
                                  params, rs),
                      1)
                << Db()->GetLastError();
            ASSERT_TRUE(Tavrel::ToInt(rs.cells.at(0), ids.emplace_back()));
            idsOf[c.table].push_back(ids.back());
        }
        // Each row twice: one by one first, then set-based.
        for (const auto& [table, rows] : idsOf)
        {
            ASSERT_EQ(RecordAddedRowsOneByOne(Db(), table, rows), 1) << Db()->GetLastError();
            ASSERT_EQ(Nerova::RecordAddedRows(Db(), table, rows), 1) << Db()->GetLastError();
        }
        ASSERT_EQ(unit.Commit(), 1);
    }

    const auto h = History();
    ASSERT_EQ(h.size(), 2 * cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::vector<const Nerova::HistoryEntry*> rows;
        for (const auto& e : h)
            if (e.TableKey == cases[i].key && e.RecordId == ids[i])
                rows.push_back(&e);
        ASSERT_EQ(rows.size(), 2u);
        const Nerova::HistoryEntry &one = *rows[0], &set = *rows[1];
        EXPECT_EQ(set.After, one.After);
        EXPECT_NE(one.After.find("\"id\":" + std::to_string(ids[i]) + ","), std::string::npos)
            << one.After;
        EXPECT_TRUE(set.Before.empty());
        EXPECT_EQ(set.Action, "add");
        EXPECT_EQ(set.Action, one.Action);
        EXPECT_EQ(set.Subject, one.Subject);
        EXPECT_EQ(set.SubjectId, one.SubjectId);
        EXPECT_EQ(set.OsUser, one.OsUser);
        EXPECT_EQ(set.ChangeId, one.ChangeId);
        // A composition and a source belong to their construction, every other row
        // to itself.
        EXPECT_EQ(set.SubjectId, cases[i].subjectId ? cases[i].subjectId : ids[i]);
    }
    if (!IsPostgres())
    {
        // Every row's time as the table's default writes it, to the millisecond.
        Tavrel::ResultSet rs;
        ASSERT_EQ(Db()->Query("select count(*) from EnvcatHistory where ChangedAt not glob "
                              "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:"
                              "[0-9][0-9].[0-9][0-9][0-9]Z'",
                              {}, rs),
                  1);
        int odd = -1;
        ASSERT_TRUE(Tavrel::ToInt(rs.cells.at(0), odd));
        EXPECT_EQ(odd, 0);
    }
    // An id without a row is a failure, and (the caller rolling back) records nothing.
    {
        Tavrel::CADOTransaction unit(Db());
        EXPECT_EQ(Nerova::RecordAddedRows(Db(), CQVBSCode().GetTableName(), {ids[0], 999999}), 0);
    }
    EXPECT_EQ(History().size(), h.size());
}

// A user in the read role may read but every write is refused, with the reason,
// before anything reaches the catalog; a user in the edit role writes, and the
// history names them.
TEST_F(HistoryTest, ReadAndEditRolesOnAServer)
{
    if (!IsPostgres())
        GTEST_SKIP() << "roles are PostgreSQL's";
    CString error;
    ASSERT_EQ(envcat::CreateCatalogRoles(Db(), error), 1) << error;
    // A second run finds the roles there.
    ASSERT_EQ(envcat::CreateCatalogRoles(Db(), error), 1) << error;
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    const std::string reader = Login(envcat::kReadRole), editor = Login(envcat::kEditRole);
    const int modify = History().back().Id;

    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_EQ(s->OpenDatabase(UriAs(reader)), 1) << s->GetLastError();
    EXPECT_TRUE(Nerova::IsCatalogReadOnly(Db()));
    EXPECT_EQ(CQVTimbering::HasTimbering("粘土砖", nullptr), brick.ID);
    CQVTimbering m = brick;
    m.SetDrXs(0.1);
    EXPECT_EQ(m.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusFailed);
    EXPECT_NE(Db()->GetLastError().find("read-only"), std::string::npos) << Db()->GetLastError();
    CQVTimbering added;
    added.SetStuffName("砂浆");
    EXPECT_EQ(added.AddIfNotExist(nullptr, 0), Nerova::DBStatusFailed);
    CString message;
    EXPECT_EQ(CQVBSDataAdmin().DeleteTimbering(m, message), 1);
    EXPECT_EQ(CQVBoundary::Store(CQVBoundary::kCategory, 1, ElementBoundary()), 0);
    const CliRun r = Envcat("restore " + std::to_string(modify) + " --db '" + UriAs(reader) + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;

    ASSERT_EQ(s->OpenDatabase(UriAs(editor)), 1) << s->GetLastError();
    EXPECT_FALSE(Nerova::IsCatalogReadOnly(Db()));
    EXPECT_EQ(added.AddIfNotExist(nullptr, 1), Nerova::DBStatusAdded) << Db()->GetLastError();
    m.SetDrXs(0.7);
    EXPECT_EQ(m.UpdateIfNoOther(nullptr, 0), Nerova::DBStatusUpdated) << Db()->GetLastError();
    // The boundaries are edited with the catalog.
    EXPECT_EQ(CQVBoundary::Store(CQVBoundary::kCategory, 1,
                                 ElementBoundary{ElementBoundary::Kind::Interior}),
              1)
        << Db()->GetLastError();
    // The history is kept, not edited: an editor may not change or delete it.
    EXPECT_EQ(Db()->RunSql("delete from EnvcatHistory"), 0);
    const auto h = History();
    ASSERT_GE(h.size(), 4u);
    EXPECT_EQ(h.back().DbUser, editor);
    EXPECT_EQ(h[h.size() - 2].DbUser, editor);
    ASSERT_EQ(s->OpenDatabase(Uri()), 1);
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(brick.ID, nullptr), 1);
    EXPECT_DOUBLE_EQ(stored.GetDrXs(), 0.7);

    // An editor whose sessions are read-only by default cannot write either.
    const std::string standby = editor + "_ro";
    m_logins.push_back(standby);
    ASSERT_EQ(Db()->RunSql("create role " + standby + " login in role " + envcat::kEditRole), 1)
        << Db()->GetLastError();
    ASSERT_EQ(Db()->RunSql("alter role " + standby + " set default_transaction_read_only = on"), 1);
    ASSERT_EQ(s->OpenDatabase(UriAs(standby)), 1) << s->GetLastError();
    EXPECT_TRUE(Nerova::IsCatalogReadOnly(Db()));
    ASSERT_EQ(s->OpenDatabase(Uri()), 1);
}

// A catalog file its user may only read: every write is refused with the reason and
// the file is left as it was.
TEST_F(HistoryTest, AReadOnlyFileRefusesWrites)
{
    if (IsPostgres())
        GTEST_SKIP() << "file permissions are SQLite's";
    const CQVTimbering brick = AddMaterial("粘土砖", 1, 0.81);
    const std::string path = Uri().substr(7);
    const int modify = History().back().Id;
    std::string prefix;
    namespace fs = std::filesystem;
    if (geteuid() == 0)
    {
        // root writes any file: run the program as nobody, who may only read it.
        if (std::system("command -v setpriv >/dev/null") != 0)
            GTEST_SKIP() << "setpriv is needed to drop root's rights";
        fs::permissions(Temp().Path(),
                        fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    }
    fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(Temp().Path() + "/envcat.ini", fs::perms::owner_read | fs::perms::others_read);
    const auto size = fs::file_size(path);
    const CliRun r = Envcat("restore " + std::to_string(modify) + " " + DbArg(), prefix);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(path), size);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}
} // namespace
