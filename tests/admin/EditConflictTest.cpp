// No lost update: two real connections to one catalog. Connection A (the settings'
// catalog, as the dialogs use it) reads a construction or a material, connection B
// changes or deletes it and commits, then A saves, deletes or copies: A is stopped
// with who changed it and when, nothing of B's is touched, and A goes through only
// over the version it was shown. A save waiting for B's open transaction sees B's
// change, so the check and the write are one transaction.

#include "EditConflict.h"
#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CatalogRoles.h"
#include "ConstructionCopy.h"
#include "ConstructionSave.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using envcat::EditConflictKind;
using envcat::SaveStatus;
using envcat_test::AdminDbTest;
using envcat_test::CodeTable;
using envcat_test::CompositionTable;
using envcat_test::IsPostgres;
using envcat_test::MaterialTable;

using Edit = envcat::ConstructionRecords;

class EditConflictTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        const int category = Category("外墙", 1);
        m_type = Type("砖墙", category);
        m_materialType = MaterialType("砌体");
        m_material = Material("粘土砖", m_materialType);
        m_wall = Code("240砖墙", m_type);
        Composition(m_wall, std::to_string(m_material), "240", "1.00");
        // B: a second connection, on PostgreSQL as another user in the edit role.
        std::string uri = Uri();
        if (IsPostgres())
        {
            CString error;
            ASSERT_EQ(envcat::CreateCatalogRoles(Db(), error), 1) << error;
            m_login = "c" + std::to_string(getpid()) + "_editor";
            Db()->RunSql("drop role if exists " + m_login);
            ASSERT_EQ(
                Db()->RunSql("create role " + m_login + " login in role " + envcat::kEditRole), 1)
                << Db()->GetLastError();
            const size_t from = uri.find("://") + 3;
            const size_t at = uri.find('@', from);
            uri.replace(from, at == std::string::npos ? 0 : at - from, m_login);
        }
        ASSERT_EQ(m_b.Open(uri), 1) << m_b.GetLastError();
    }
    void TearDown() override
    {
        m_b.Close();
        if (!m_login.empty())
        {
            Db()->RunSql("drop owned by " + m_login);
            Db()->RunSql("drop role if exists " + m_login);
        }
        AdminDbTest::TearDown();
    }

    // The records as the browser hands them to the editor (read on A).
    Edit Load(int codeId)
    {
        Edit e;
        EXPECT_EQ(e.Code.ReadData(codeId, nullptr), 1);
        EXPECT_EQ(e.Type.ReadData(e.Code.BSTId, nullptr), 1);
        EXPECT_EQ(e.Category.ReadData(e.Type.BSDLId, nullptr), 1);
        long id = codeId;
        EXPECT_EQ(CQVBSDataAdmin().GetBS(e.Composition, id), 1);
        return e;
    }

    envcat::ConstructionSaveResult
    Save(Edit& e, const envcat::ConstructionVersion& read,
         envcat::ConstructionSaveMode mode = envcat::ConstructionSaveMode::Modify)
    {
        CQVBSDataAdmin admin;
        return envcat::SaveConstruction(mode, e, {}, admin, &read);
    }

    // B renames the construction and changes its layer, in one transaction.
    void ChangeOnB(const char* name, const char* thick)
    {
        Tavrel::CADOTransaction tx(&m_b);
        ASSERT_TRUE(tx.IsActive()) << m_b.GetLastError();
        CQVBSCode code;
        ASSERT_EQ(code.ReadData(m_wall, &m_b), 1);
        code.Name = name;
        ASSERT_EQ(code.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated) << m_b.GetLastError();
        CQVBoundingStructure bs;
        bs.BSCId = m_wall;
        ASSERT_EQ(bs.IsExist(&m_b), Nerova::DBStatusExist);
        ASSERT_EQ(bs.ReadData(bs.ID, &m_b), 1);
        bs.HouDuS = thick;
        ASSERT_EQ(bs.AddOrUpdate(&m_b), Nerova::DBStatusUpdated) << m_b.GetLastError();
        ASSERT_EQ(tx.Commit(), 1) << m_b.GetLastError();
    }

    void DeleteOnB()
    {
        Tavrel::CADOTransaction tx(&m_b);
        ASSERT_EQ(Nerova::RecordedDelete(&m_b, CodeTable(), "ID", m_wall), 1) << m_b.GetLastError();
        ASSERT_EQ(Nerova::RecordedDelete(&m_b, CompositionTable(), "BSCId", m_wall), 1);
        ASSERT_EQ(tx.Commit(), 1);
    }

    // The construction's two rows, every column as text (NULL as "<null>"), as A reads
    // them now.
    std::vector<std::string> StoredRows(int codeId)
    {
        Tavrel::ResultSet code, bs;
        EXPECT_EQ(Db()->Query("select * from " + CodeTable() + " where ID=?", {codeId}, code), 1);
        EXPECT_EQ(
            Db()->Query("select * from " + CompositionTable() + " where BSCId=?", {codeId}, bs), 1);
        std::vector<std::string> texts;
        for (const auto* rs : {&code, &bs})
            for (const Tavrel::SqlValue& cell : rs->cells)
            {
                std::string text = "<null>";
                Tavrel::ToText(cell, text);
                texts.push_back(text);
            }
        return texts;
    }

    std::vector<Nerova::HistoryEntry> HistoryOf(const char* subject, int id)
    {
        std::vector<Nerova::HistoryEntry> entries;
        EXPECT_EQ(Nerova::ReadHistory(Db(), {subject, id, ""}, entries), 1);
        return entries;
    }

    // Who the history names for B's writes: on PostgreSQL B's login.
    void ExpectB(const envcat::ChangeAuthor& by)
    {
        EXPECT_TRUE(by.Known);
        EXPECT_EQ(by.DbUser, IsPostgres() ? CString(m_login) : CString());
        EXPECT_FALSE(by.OsUser.empty());
        EXPECT_EQ(by.ChangedAt.size(), 20u) << by.ChangedAt;
    }

    Tavrel::CADODatabase m_b;
    std::string m_login;
    int m_type = 0, m_materialType = 0, m_material = 0, m_wall = 0;
};

// A reads, B changes and saves, A saves: stopped, B's rows stay as B left them; A
// overwrites only over the version it was shown, and the history holds both changes.
TEST_F(EditConflictTest, ASaveOverAnotherUsersChangeStopsAndOverwritesOnlyWhenAsked)
{
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    ChangeOnB("240砖墙（B）", "370");
    const auto bRows = StoredRows(m_wall);
    const size_t historyBefore = HistoryOf("construction", m_wall).size();

    a.Composition.HouDuS = "300";
    a.Code.Name = "240砖墙（A）";
    envcat::ConstructionSaveResult r = Save(a, read);
    ASSERT_EQ(r.Status, SaveStatus::ChangedMeanwhile);
    EXPECT_FALSE(r.CatalogChanged);
    EXPECT_EQ(r.Conflict.Kind, EditConflictKind::Changed);
    ExpectB(r.Conflict.By);
    EXPECT_EQ(r.Conflict.Current.Name, CString("240砖墙（B）"));
    EXPECT_EQ(r.Conflict.Current.HouDuS, CString("370"));
    EXPECT_EQ(StoredRows(m_wall), bRows);
    EXPECT_EQ(HistoryOf("construction", m_wall).size(), historyBefore);
    // The editor's records are as the user typed them.
    EXPECT_EQ(a.Code.Name, CString("240砖墙（A）"));

    // Saving with the old version again is stopped again: never a silent overwrite.
    EXPECT_EQ(Save(a, read).Status, SaveStatus::ChangedMeanwhile);
    // Over the version shown, A's edit goes through.
    r = Save(a, r.Conflict.Current);
    ASSERT_EQ(r.Status, SaveStatus::Saved);
    CQVBSCode stored;
    ASSERT_EQ(stored.ReadData(m_wall, nullptr), 1);
    EXPECT_EQ(stored.Name, CString("240砖墙（A）"));
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("300"));
    const auto history = HistoryOf("construction", m_wall);
    ASSERT_GE(history.size(), historyBefore + 2);
    // B's change, then A's, each with its rows before and after.
    const Nerova::HistoryEntry& last = history.back();
    EXPECT_NE(last.After.find("300"), std::string::npos) << last.After;
    EXPECT_NE(last.Before.find("370"), std::string::npos) << last.Before;
    bool bChange = false;
    for (const auto& e : history)
        bChange = bChange || (e.After.find("370") != std::string::npos &&
                              e.Before.find("\"240\"") != std::string::npos &&
                              e.DbUser == CString(IsPostgres() ? m_login : ""));
    EXPECT_TRUE(bChange);
}

// The editor's save writes the type's row too (a rename for all its constructions): a
// rename of the type by B is not undone unseen either.
TEST_F(EditConflictTest, ATypeRenamedMeanwhileStopsTheEditorsSave)
{
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read =
        envcat::ConstructionVersionOf(a.Code, a.Composition, a.Type);
    CQVBSType renamed;
    ASSERT_EQ(renamed.ReadData(m_type, &m_b), 1);
    renamed.Name = "砖墙（B）";
    ASSERT_EQ(renamed.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated) << m_b.GetLastError();

    a.Composition.HouDuS = "300";
    envcat::ConstructionSaveResult r = Save(a, read);
    ASSERT_EQ(r.Status, SaveStatus::ChangedMeanwhile);
    ExpectB(r.Conflict.By);
    EXPECT_EQ(r.Conflict.Current.TypeName, CString("砖墙（B）"));
    CQVBSType stored;
    ASSERT_EQ(stored.ReadData(m_type, nullptr), 1);
    EXPECT_EQ(stored.Name, CString("砖墙（B）"));
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("240"));
    // Overwritten on the user's word: the editor's type name and layers.
    r = Save(a, r.Conflict.Current);
    ASSERT_EQ(r.Status, SaveStatus::Saved);
    ASSERT_EQ(stored.ReadData(m_type, nullptr), 1);
    EXPECT_EQ(stored.Name, CString("砖墙"));
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("300"));
}

// The editors save the record's source too: B's change of only the source is found, for
// a construction and for a material, and the source as stored is what a retry is over.
TEST_F(EditConflictTest, ASourceChangedMeanwhileIsFound)
{
    ASSERT_TRUE(CQVRecordSource::IsKept(Db()));
    Edit a = Load(m_wall);
    envcat::ConstructionVersion construction = envcat::ConstructionVersionOf(a.Code, a.Composition);
    construction.SourceRead = true;
    construction.Source = CQVRecordSource(CQVRecordSource::kConstruction, m_wall);
    CQVTimbering m;
    ASSERT_EQ(m.ReadData(m_material, nullptr), 1);
    envcat::MaterialVersion material = envcat::MaterialVersionOf(m, nullptr);
    material.SourceRead = true;
    material.Source = CQVRecordSource(CQVRecordSource::kMaterial, m_material);
    {
        Tavrel::CADOTransaction tx(Db());
        EXPECT_EQ(envcat::CheckConstructionUnchanged(Db(), construction).Kind,
                  EditConflictKind::None);
        EXPECT_EQ(envcat::CheckMaterialUnchanged(Db(), material).Kind, EditConflictKind::None);
    }
    ASSERT_EQ(CQVRecordSource::Store(
                  CQVRecordSource(CQVRecordSource::kConstruction, m_wall, "GB 50176-2016"), &m_b),
              1)
        << m_b.GetLastError();
    ASSERT_EQ(CQVRecordSource::Store(
                  CQVRecordSource(CQVRecordSource::kMaterial, m_material, "", "", "B的备注"), &m_b),
              1);
    Tavrel::CADOTransaction tx(Db());
    const envcat::ConstructionCheck c = envcat::CheckConstructionUnchanged(Db(), construction);
    EXPECT_EQ(c.Kind, EditConflictKind::Changed);
    EXPECT_EQ(c.Current.Source.Document, CString("GB 50176-2016"));
    ExpectB(c.By);
    EXPECT_EQ(envcat::CheckConstructionUnchanged(Db(), c.Current).Kind, EditConflictKind::None);
    const envcat::MaterialCheck mc = envcat::CheckMaterialUnchanged(Db(), material);
    EXPECT_EQ(mc.Kind, EditConflictKind::Changed);
    EXPECT_EQ(mc.Current.Source.Note, CString("B的备注"));
    ExpectB(mc.By);
}

TEST_F(EditConflictTest, NoChangeMeanwhileSavesWithoutAQuestion)
{
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    // B writes another construction: not this one's business.
    CQVBSCode other;
    other.Name = "另一墙";
    other.BSTId = m_type;
    ASSERT_EQ(other.AddIfNotExist(&m_b, 1), Nerova::DBStatusAdded);
    a.Composition.HouDuS = "300";
    const envcat::ConstructionSaveResult r = Save(a, read);
    EXPECT_EQ(r.Status, SaveStatus::Saved);
    EXPECT_EQ(r.Conflict.Kind, EditConflictKind::None);
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("300"));
}

// Deleted meanwhile: stopped with who deleted it; saved as new it is added again.
TEST_F(EditConflictTest, ASaveOfAConstructionDeletedMeanwhileIsStoppedAndCanBeAddedAnew)
{
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    DeleteOnB();
    a.Composition.HouDuS = "300";
    envcat::ConstructionSaveResult r = Save(a, read);
    ASSERT_EQ(r.Status, SaveStatus::DeletedMeanwhile);
    ExpectB(r.Conflict.By);
    EXPECT_EQ(Rows(CodeTable(), m_wall), 0);
    EXPECT_EQ(Rows(CodeTable()), 0);

    r = Save(a, {}, envcat::ConstructionSaveMode::Add);
    ASSERT_EQ(r.Status, SaveStatus::Saved);
    EXPECT_NE(a.Code.ID, m_wall);
    EXPECT_EQ(a.Code.Name, CString("240砖墙"));
    EXPECT_EQ(Load(a.Code.ID).Composition.HouDuS, CString("300"));
}

// B's save is still open when A saves: A waits for it and then sees B's change. Were
// the check made outside A's write transaction (or without the row lock), A would have
// read the old rows and overwritten B's commit.
TEST_F(EditConflictTest, ASaveWaitingForAnotherUsersTransactionSeesItsChange)
{
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    Tavrel::CADOTransaction tx(&m_b);
    ASSERT_TRUE(tx.IsActive());
    CQVBoundingStructure bs;
    bs.BSCId = m_wall;
    ASSERT_EQ(bs.IsExist(&m_b), Nerova::DBStatusExist);
    ASSERT_EQ(bs.ReadData(bs.ID, &m_b), 1);
    bs.HouDuS = "370";
    ASSERT_EQ(bs.AddOrUpdate(&m_b), Nerova::DBStatusUpdated) << m_b.GetLastError();

    a.Composition.HouDuS = "300";
    auto saving = std::async(std::launch::async, [&] { return Save(a, read); });
    EXPECT_EQ(saving.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout)
        << "the save did not wait for the other transaction";
    ASSERT_EQ(tx.Commit(), 1);
    const envcat::ConstructionSaveResult r = saving.get();
    EXPECT_EQ(r.Status, SaveStatus::ChangedMeanwhile);
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("370"));
}

// A catalog without the history table: the conflict stands, told without a name.
TEST_F(EditConflictTest, WithoutHistoryTheUserIsToldAnotherUserChangedIt)
{
    ASSERT_EQ(Db()->RunSql(CString("drop table ") + Nerova::kHistoryTable), 1);
    Nerova::ForgetCatalogState(Db());
    Nerova::ForgetCatalogState(&m_b);
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    ChangeOnB("240砖墙（B）", "370");
    const envcat::ConstructionSaveResult r = Save(a, read);
    ASSERT_EQ(r.Status, SaveStatus::ChangedMeanwhile);
    EXPECT_FALSE(r.Conflict.By.Known);
    EXPECT_FALSE(r.Conflict.By.Unreadable);
}

// The browser's delete and copy check the construction it shows.
TEST_F(EditConflictTest, DeleteAndCopyOfAConstructionChangedOrDeletedMeanwhile)
{
    envcat_test::MessageRecorder messages;
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion shown = envcat::ConstructionVersionOf(a.Code, a.Composition);
    ChangeOnB("240砖墙（B）", "370");
    const auto bRows = StoredRows(m_wall);
    CQVBSDataAdmin admin;

    envcat::ConstructionCheck check;
    CQVBSCode copy;
    EXPECT_EQ(envcat::CopyConstruction(admin, a.Type, a.Code, copy, &shown, &check),
              envcat::CopyStatus::SourceChanged);
    ExpectB(check.By);
    EXPECT_EQ(Rows(CodeTable()), 1);
    ASSERT_EQ(envcat::CopyConstruction(admin, a.Type, a.Code, copy, &check.Current, &check),
              envcat::CopyStatus::Copied);
    // The copy is of the source as it is now.
    EXPECT_EQ(Load(copy.ID).Composition.HouDuS, CString("370"));

    EXPECT_EQ(envcat::DeleteConstructionIfUnchanged(admin, a.Code, shown, check),
              envcat::CheckedDelete::Changed);
    EXPECT_EQ(StoredRows(m_wall), bRows);
    EXPECT_EQ(envcat::DeleteConstructionIfUnchanged(admin, a.Code, check.Current, check),
              envcat::CheckedDelete::Deleted);
    EXPECT_EQ(Rows(CodeTable(), m_wall), 0);
    EXPECT_EQ(envcat::DeleteConstructionIfUnchanged(admin, a.Code, shown, check),
              envcat::CheckedDelete::Gone);
    EXPECT_EQ(envcat::CopyConstruction(admin, a.Type, a.Code, copy, &shown, &check),
              envcat::CopyStatus::SourceDeleted);
    EXPECT_TRUE(messages.Shown().empty());
}

// The browser lists the walls, B changes one, then a row click reads its records
// again: the browser still shows the old layers, so its delete is asked about.
TEST_F(EditConflictTest, TheBrowsersVersionIsTheListItShows)
{
    CQVBSDataAdmin admin;
    CQVBSType type;
    ASSERT_EQ(type.ReadData(m_type, nullptr), 1);
    CQVArray<CQVWallData> walls;
    CQVCrXs crXs;
    crXs.Init();
    admin.GetBSCodeCWallDataAry(type, walls, true, crXs);
    ASSERT_EQ(walls.GetSize(), 1);
    Edit unchanged = Load(m_wall);
    EXPECT_EQ(envcat::ShownConstructionVersion(unchanged.Code, unchanged.Composition, walls[0]),
              envcat::ConstructionVersionOf(unchanged.Code, unchanged.Composition));

    ChangeOnB("240砖墙", "370"); // the layers only
    Edit clicked = Load(m_wall); // read after the list
    const envcat::ConstructionVersion shown =
        envcat::ShownConstructionVersion(clicked.Code, clicked.Composition, walls[0]);
    EXPECT_EQ(shown.Name, CString("240砖墙"));
    envcat::ConstructionCheck check;
    EXPECT_EQ(envcat::DeleteConstructionIfUnchanged(admin, clicked.Code, shown, check),
              envcat::CheckedDelete::Changed);
    EXPECT_EQ(Rows(CodeTable(), m_wall), 1);
}

// A type delete removes the type with the constructions the browser lists; one that B
// added meanwhile makes it ask, with B named.
TEST_F(EditConflictTest, ATypeDeleteChecksTheTypeAndItsConstructions)
{
    envcat_test::MessageRecorder messages;
    CQVBSDataAdmin admin;
    CQVBSType type;
    ASSERT_EQ(type.ReadData(m_type, nullptr), 1);
    CQVArray<CQVWallData> walls;
    CQVCrXs crXs;
    crXs.Init();
    admin.GetBSCodeCWallDataAry(type, walls, true, crXs);
    const envcat::TypeVersion shown = envcat::ShownTypeVersion(type, walls);
    ASSERT_EQ(shown.Constructions.size(), 1u);

    CQVBSCode added;
    added.Name = "B的墙";
    added.BSTId = m_type;
    ASSERT_EQ(added.AddIfNotExist(&m_b, 1), Nerova::DBStatusAdded);
    envcat::TypeCheck check;
    EXPECT_EQ(envcat::DeleteTypeIfUnchanged(admin, type, shown, check),
              envcat::CheckedDelete::Changed);
    ExpectB(check.By);
    EXPECT_EQ(Rows(CodeTable()), 2);
    EXPECT_EQ(envcat::DeleteTypeIfUnchanged(admin, type, check.Current, check),
              envcat::CheckedDelete::Deleted);
    EXPECT_EQ(Rows(CodeTable()), 0);
    EXPECT_EQ(Rows(envcat_test::TypeTable(), m_type), 0);
    EXPECT_EQ(envcat::DeleteTypeIfUnchanged(admin, type, shown, check),
              envcat::CheckedDelete::Gone);
    EXPECT_TRUE(messages.Shown().empty());
}

// A material and its vapour row: a change of either by B is found, a delete too.
TEST_F(EditConflictTest, AMaterialChangedOrDeletedMeanwhileIsFound)
{
    CQVTimbering read;
    ASSERT_EQ(read.ReadData(m_material, nullptr), 1);
    const envcat::MaterialVersion version = envcat::MaterialVersionOf(read, nullptr);
    auto check = [&](const envcat::MaterialVersion& v)
    {
        Tavrel::CADOTransaction tx(Db());
        return envcat::CheckMaterialUnchanged(Db(), v);
    };
    EXPECT_EQ(check(version).Kind, EditConflictKind::None);

    CQVTimberingVapour vapour;
    vapour.TimberingId = m_material;
    vapour.Permeability = 0.000105;
    vapour.Source = "B";
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, &m_b), 1) << m_b.GetLastError();
    envcat::MaterialCheck found = check(version);
    EXPECT_EQ(found.Kind, EditConflictKind::Changed);
    ExpectB(found.By);
    EXPECT_TRUE(found.Current.HasVapour);
    EXPECT_EQ(check(found.Current).Kind, EditConflictKind::None);

    CQVTimbering m = read;
    m.SetDrXs(0.5);
    ASSERT_EQ(m.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);
    EXPECT_EQ(check(found.Current).Kind, EditConflictKind::Changed);

    // The editor remembers the material type too: B renames it.
    CQVTimberingType type;
    ASSERT_EQ(type.ReadData(m_materialType, nullptr), 1);
    ASSERT_EQ(m.ReadData(m_material, nullptr), 1);
    const envcat::MaterialVersion withType = envcat::MaterialVersionOf(m, &vapour, &type);
    EXPECT_EQ(check(withType).Kind, EditConflictKind::None);
    type.Name = "砌体（B）";
    ASSERT_EQ(type.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);
    found = check(withType);
    EXPECT_EQ(found.Kind, EditConflictKind::Changed);
    EXPECT_EQ(found.Current.TypeName, CString("砌体（B）"));
    ExpectB(found.By);

    ASSERT_EQ(Nerova::RecordedDelete(&m_b, MaterialTable(), "ID", m_material), 1);
    found = check(version);
    EXPECT_EQ(found.Kind, EditConflictKind::Deleted);
    ExpectB(found.By);
}

// The material browser's delete: a material B changed meanwhile is kept until the
// delete goes over the version now stored, one B deleted is gone; a vapour row the
// browser could not read is not compared, the material's own row still is.
TEST_F(EditConflictTest, AMaterialDeleteChecksTheMaterialAsShown)
{
    const int mortar = Material("水泥砂浆", m_materialType); // used by no construction
    CQVTimbering shown;
    ASSERT_EQ(shown.ReadData(mortar, nullptr), 1);
    const envcat::MaterialVersion version = envcat::MaterialVersionOf(shown, nullptr);
    CQVTimberingVapour vapour;
    vapour.TimberingId = mortar;
    vapour.Permeability = 0.00021;
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, &m_b), 1) << m_b.GetLastError();

    CQVBSDataAdmin admin;
    envcat::MaterialCheck check;
    EXPECT_EQ(envcat::DeleteMaterialIfUnchanged(admin, shown, version, check),
              envcat::CheckedDelete::Changed);
    ExpectB(check.By);
    EXPECT_EQ(CQVTimbering::HasTimbering("水泥砂浆"), mortar);

    envcat::MaterialVersion unread = version;
    unread.VapourRead = false;
    CQVTimbering m = shown;
    m.SetDrXs(0.5);
    ASSERT_EQ(m.UpdateIfNoOther(&m_b, 1), Nerova::DBStatusUpdated);
    EXPECT_EQ(envcat::DeleteMaterialIfUnchanged(admin, shown, unread, check),
              envcat::CheckedDelete::Changed);
    unread.DrXs = 0.5;
    EXPECT_EQ(envcat::DeleteMaterialIfUnchanged(admin, shown, unread, check),
              envcat::CheckedDelete::Deleted);
    EXPECT_EQ(CQVTimbering::HasTimbering("水泥砂浆"), 0);
    std::map<int, CQVTimberingVapour> left;
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({mortar}, left));
    EXPECT_TRUE(left.empty()) << "the vapour row goes with its material";

    const int lime = Material("石灰砂浆", m_materialType);
    ASSERT_EQ(shown.ReadData(lime, nullptr), 1);
    ASSERT_EQ(Nerova::RecordedDelete(&m_b, MaterialTable(), "ID", lime), 1);
    EXPECT_EQ(envcat::DeleteMaterialIfUnchanged(admin, shown,
                                                envcat::MaterialVersionOf(shown, nullptr), check),
              envcat::CheckedDelete::Gone);
    ExpectB(check.By);
}

// A save on a catalog the user may only read is refused as such, not as a database
// error: a read-only SQLite file, or a login in the read role.
TEST_F(EditConflictTest, ASaveOnAReadOnlyCatalogIsRefusedAsReadOnly)
{
    std::unique_ptr<envcat_test::ReadOnlyCatalog> file;
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    std::string reader;
    if (IsPostgres())
    {
        reader = "c" + std::to_string(getpid()) + "_reader";
        Db()->RunSql("drop role if exists " + reader);
        ASSERT_EQ(Db()->RunSql("create role " + reader + " login in role " + envcat::kReadRole), 1);
        std::string uri = Uri();
        const size_t from = uri.find("://") + 3;
        const size_t at = uri.find('@', from);
        uri.replace(from, at == std::string::npos ? 0 : at - from, reader);
        ASSERT_EQ(s->OpenDatabase(uri), 1) << s->GetLastError();
    }
    else
    {
        file = std::make_unique<envcat_test::ReadOnlyCatalog>(Uri());
        if (!file->Active())
            GTEST_SKIP() << "the catalog file cannot be made read-only here";
    }
    ASSERT_TRUE(Nerova::IsSettingsCatalogReadOnly());
    Edit a = Load(m_wall);
    const envcat::ConstructionVersion read = envcat::ConstructionVersionOf(a.Code, a.Composition);
    a.Composition.HouDuS = "300";
    EXPECT_EQ(Save(a, read).Status, SaveStatus::ReadOnly);
    EXPECT_EQ(Save(a, {}, envcat::ConstructionSaveMode::Add).Status, SaveStatus::ReadOnly);
    file.reset();
    if (IsPostgres())
    {
        ASSERT_EQ(s->OpenDatabase(Uri()), 1);
        Db()->RunSql("drop owned by " + reader);
        Db()->RunSql("drop role if exists " + reader);
    }
    EXPECT_EQ(Load(m_wall).Composition.HouDuS, CString("240"));
}
} // namespace
