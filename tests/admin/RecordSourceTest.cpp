// The sources of materials and constructions: stored, changed and removed through the
// history, gone with their record when a delete cascades, copied with a construction,
// absent from a catalog made before the table, and given to the starter catalog.

#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "CQVRecordSource.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "ConstructionCopy.h"
#include "ConstructionSave.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
using envcat_test::AdminDbTest;
using envcat_test::MessageRecorder;

constexpr const char* kMaterial = CQVRecordSource::kMaterial;
constexpr const char* kConstruction = CQVRecordSource::kConstruction;

class RecordSourceTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        const int category = Category("外墙", 1);
        m_type = Type("砖墙", category);
        const int mt = MaterialType("砌体");
        m_brick = Material("粘土砖", mt);
        m_spare = Material("水泥砂浆", mt);
        m_wall = Code("240砖墙", m_type);
        Composition(m_wall, std::to_string(m_brick), "240", "1");
    }

    CQVRecordSource Read(const char* kind, int id)
    {
        CQVRecordSource s;
        EXPECT_EQ(CQVRecordSource::Read(kind, id, s), 1) << Db()->GetLastError();
        return s;
    }
    int SourceRows() { return Rows(CQVRecordSource::GetTableName()); }
    // Makes every delete from (or insert into) the source table fail, as a revoked
    // right would.
    void RefuseSourceDeletes(const std::string& what = "delete")
    {
        const std::string table = CQVRecordSource::GetTableName();
        if (envcat_test::IsPostgres())
        {
            ASSERT_EQ(Db()->RunSql("create function refuse_source() returns trigger language "
                                   "plpgsql as $$ begin raise exception 'refused'; end $$"),
                      1)
                << Db()->GetLastError();
            ASSERT_EQ(Db()->RunSql("create trigger refuse_source before " + what + " on " + table +
                                   " for each row execute function refuse_source()"),
                      1)
                << Db()->GetLastError();
        }
        else
        {
            ASSERT_EQ(Db()->RunSql("create trigger refuse_source before " + what + " on " + table +
                                   " begin select raise(abort, 'refused'); end"),
                      1)
                << Db()->GetLastError();
        }
    }

    int m_type = 0, m_brick = 0, m_spare = 0, m_wall = 0;
};

TEST_F(RecordSourceTest, StoredChangedAndRemovedThroughTheHistory)
{
    ASSERT_EQ(
        CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "GB 50176-2016 附录B 表B.1")),
        1);
    // The same id under the other kind is another record.
    ASSERT_EQ(
        CQVRecordSource::Store(CQVRecordSource(kConstruction, m_brick, "某厂 产品样本", "2024")),
        1);
    EXPECT_EQ(Read(kMaterial, m_brick).Document, "GB 50176-2016 附录B 表B.1");
    EXPECT_EQ(Read(kConstruction, m_brick).GetText(), "某厂 产品样本 2024");
    EXPECT_TRUE(Read(kMaterial, m_spare).IsEmpty());

    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "", "", "实测值")), 1);
    // Storing it unchanged writes nothing.
    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "", "", "实测值")), 1);
    const CQVRecordSource changed = Read(kMaterial, m_brick);
    EXPECT_EQ(changed.Document, "");
    EXPECT_EQ(changed.Note, "实测值");
    EXPECT_EQ(SourceRows(), 2);

    std::map<int, CQVRecordSource> all;
    ASSERT_EQ(CQVRecordSource::ReadAll(kMaterial, all), 1);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.at(m_brick).Note, "实测值");

    // An empty source is no source: its row goes.
    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "")), 1);
    EXPECT_TRUE(Read(kMaterial, m_brick).IsEmpty());
    EXPECT_EQ(SourceRows(), 1);

    // The history lists the source rows under the material and the construction.
    std::vector<Nerova::HistoryEntry> material, construction;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"material", m_brick, ""}, material), 1);
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", m_brick, ""}, construction), 1);
    std::vector<std::string> actions;
    for (const auto& e : material)
        actions.push_back(e.Action);
    EXPECT_EQ(actions, (std::vector<std::string>{"add", "modify", "delete"}));
    ASSERT_EQ(construction.size(), 1u);
    EXPECT_EQ(construction[0].Action, "add");
    EXPECT_NE(construction[0].After.find("某厂 产品样本"), std::string::npos);
}

TEST_F(RecordSourceTest, ACatalogWithoutTheTableWorksAsBeforeUntilItIsUpgraded)
{
    ASSERT_EQ(Db()->RunSql(std::string("drop table ") + CQVRecordSource::GetTableName()), 1);
    EXPECT_FALSE(CQVRecordSource::IsKept());
    EXPECT_TRUE(Read(kMaterial, m_brick).IsEmpty());
    std::map<int, CQVRecordSource> all;
    EXPECT_EQ(CQVRecordSource::ReadAll(kConstruction, all), 1);
    EXPECT_TRUE(all.empty());
    // Nothing is written, and no table is made on the way.
    EXPECT_EQ(CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "GB 50176-93")), 1);
    EXPECT_FALSE(CQVRecordSource::IsKept());
    MessageRecorder messages;
    CQVBSCode wall;
    wall.ID = m_wall;
    CString message;
    EXPECT_EQ(CQVBSDataAdmin().DeleteBSCode(wall, message), 0) << message;

    // The upgrade adds the table; a second run changes nothing.
    CString error;
    ASSERT_EQ(envcat::CreateSourceSchema(Db(), error), 1) << error;
    ASSERT_EQ(envcat::CreateSourceSchema(Db(), error), 1) << error;
    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kMaterial, m_brick, "GB 50176-93")), 1);
    EXPECT_EQ(Read(kMaterial, m_brick).Document, "GB 50176-93");
}

TEST_F(RecordSourceTest, DeletesTakeTheSourceAlong)
{
    MessageRecorder messages;
    const int other = Code("370砖墙", m_type);
    Composition(other, std::to_string(m_spare), "370", "1");
    for (const auto& s : {CQVRecordSource(kConstruction, m_wall, "考题"),
                          CQVRecordSource(kConstruction, other, "a"),
                          CQVRecordSource(kMaterial, m_brick, "GB 50176-93"),
                          CQVRecordSource(kMaterial, m_spare, "GB 50176-93")})
        ASSERT_EQ(CQVRecordSource::Store(s), 1);

    CQVBSCode wall;
    wall.ID = m_wall;
    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteBSCode(wall, message), 0) << message;
    EXPECT_TRUE(Read(kConstruction, m_wall).IsEmpty());
    EXPECT_FALSE(Read(kConstruction, other).IsEmpty());

    // A material still in use is not deleted, and keeps its source.
    CQVTimbering spare;
    spare.ID = m_spare;
    EXPECT_EQ(CQVBSDataAdmin().DeleteTimbering(spare, message), 5);
    EXPECT_FALSE(Read(kMaterial, m_spare).IsEmpty());
    // The brick is no longer used.
    CQVTimbering brick;
    brick.ID = m_brick;
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(brick, message), 0) << message;
    EXPECT_TRUE(Read(kMaterial, m_brick).IsEmpty());

    // The type's cascade removes the sources of its constructions.
    CQVBSType type;
    type.ID = m_type;
    ASSERT_EQ(CQVBSDataAdmin().DeleteBSType(type), 1);
    EXPECT_TRUE(Read(kConstruction, other).IsEmpty());
    EXPECT_EQ(SourceRows(), 1); // the mortar's
}

// A deleted material's vapour row once stayed behind in the vapour table, describing
// a material that no longer exists.
TEST_F(RecordSourceTest, AMaterialDeleteTakesItsVapourRowAlong)
{
    CQVTimberingVapour vapour;
    vapour.TimberingId = m_spare;
    vapour.Permeability = 0.00021;
    vapour.Source = "GB 50176-93";
    ASSERT_EQ(CQVTimberingVapour::Store(vapour), 1) << Db()->GetLastError();
    CQVTimbering spare;
    spare.ID = m_spare;
    CString message;
    ASSERT_EQ(CQVBSDataAdmin().DeleteTimbering(spare, message), 0) << message;
    std::map<int, CQVTimberingVapour> rows;
    ASSERT_EQ(CQVTimberingVapour::ReadByIds({m_spare}, rows), 1);
    EXPECT_TRUE(rows.empty());
}

TEST_F(RecordSourceTest, ADeleteWhoseSourceCannotGoLeavesEverything)
{
    ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kConstruction, m_wall, "考题")), 1);
    RefuseSourceDeletes();
    MessageRecorder messages;
    CQVBSCode wall;
    wall.ID = m_wall;
    CString message;
    EXPECT_EQ(CQVBSDataAdmin().DeleteBSCode(wall, message), 1);
    EXPECT_EQ(Rows(envcat_test::CodeTable(), m_wall), 1);
    EXPECT_EQ(Rows(envcat_test::CompositionTable()), 1);
    EXPECT_EQ(Read(kConstruction, m_wall).Document, "考题");
    ASSERT_FALSE(messages.Shown().empty());
}

// The editor's save writes the source in its transaction: a source that cannot be
// written undoes the construction it belongs to.
TEST_F(RecordSourceTest, ASaveWhoseSourceCannotBeWrittenWritesNothing)
{
    CQVBSCategory category;
    CQVBSType type;
    ASSERT_TRUE(type.ReadData(m_type, nullptr));
    ASSERT_TRUE(category.ReadData(type.BSDLId, nullptr));
    CQVBoundingStructure layers;
    long id = m_wall;
    CQVBSDataAdmin admin;
    ASSERT_TRUE(admin.GetBS(layers, id));
    const CQVRecordSource source(kConstruction, 0, "JGJ 26-2010");
    for (const bool refused : {true, false})
    {
        SCOPED_TRACE(refused);
        if (refused)
            RefuseSourceDeletes("insert");
        else
            ASSERT_EQ(
                Db()->RunSql("drop trigger refuse_source" +
                             std::string(envcat_test::IsPostgres() ? " on " : "") +
                             (envcat_test::IsPostgres() ? CQVRecordSource::GetTableName() : "")),
                1);
        envcat::ConstructionRecords records{category, type, {}, layers, source, std::nullopt};
        records.Code.Name = "新墙";
        records.Composition.ID = 0;
        const envcat::ConstructionSaveResult r =
            envcat::SaveConstruction(envcat::ConstructionSaveMode::Add, records, {}, admin);
        EXPECT_EQ(r.Status,
                  refused ? envcat::SaveStatus::DatabaseError : envcat::SaveStatus::Saved);
        const int saved = CQVBSCode::HasBSCode("新墙", nullptr);
        EXPECT_EQ(saved > 0, !refused);
        if (!refused)
        {
            EXPECT_EQ(Read(kConstruction, saved).Document, "JGJ 26-2010");
        }
    }
}

TEST_F(RecordSourceTest, ACopyNamesTheSameSource)
{
    ASSERT_EQ(
        CQVRecordSource::Store(CQVRecordSource(kConstruction, m_wall, "教材", "第4版", "习题4-3")),
        1);
    CQVBSDataAdmin admin;
    CQVBSType type;
    ASSERT_TRUE(type.ReadData(m_type, nullptr));
    CQVBSCode original, copy;
    ASSERT_TRUE(original.ReadData(m_wall, nullptr));
    ASSERT_EQ(envcat::CopyConstruction(admin, type, original, copy), envcat::CopyStatus::Copied);
    ASSERT_NE(copy.ID, m_wall);
    const CQVRecordSource copied = Read(kConstruction, copy.ID);
    EXPECT_TRUE(copied.SameTexts(Read(kConstruction, m_wall)));
    EXPECT_EQ(copied.Note, "习题4-3");
}

TEST_F(RecordSourceTest, TheStarterCatalogCarriesItsSources)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), true, error), envcat::InitResult::Created) << error;
    const auto idOf = [this](const CString& table, const std::string& name)
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query("select ID from " + table + " where Name=?", {name}, rs));
        int id = 0;
        EXPECT_EQ(rs.Rows(), 1u) << name;
        if (rs.Rows() == 1)
            Tavrel::ToInt(rs.cells[0], id);
        return id;
    };
    // Every starter material has its source.
    std::map<int, CQVRecordSource> materials;
    ASSERT_EQ(CQVRecordSource::ReadAll(kMaterial, materials), 1);
    EXPECT_EQ(static_cast<int>(materials.size()), Rows(envcat_test::MaterialTable()));
    const struct
    {
        const char* material;
        const char* document;
        const char* note;
    } materialCases[] = {
        {"钢筋混凝土", "GB 50176-93 附表4.1", ""},
        // A material without vapour data notes why.
        {"膨胀矿渣珠混凝土(ρ=2000)", "JGJ 24-86", "蒸汽渗透数据暂缺：JGJ 24-86 未能对照原文核实"},
    };
    for (const auto& c : materialCases)
    {
        const CQVRecordSource& s = materials[idOf(envcat_test::MaterialTable(), c.material)];
        EXPECT_EQ(s.Document, c.document) << c.material;
        EXPECT_EQ(s.Note, c.note) << c.material;
    }
    // The equivalent materials' explanations are notes.
    int notes = 0;
    for (const auto& [id, s] : materials)
        notes += s.Document.empty() && s.Note.find("当量导热系数") == 0;
    EXPECT_EQ(notes, 4);

    // A construction's note in its name is its source too; the name stays.
    const struct
    {
        const char* construction;
        const char* note;
    } constructionCases[] = {
        {"240粉煤灰陶粒混凝土+35 XPS外保温(考题构造)", "考题构造"},
        {"加气混凝土保温钢筋混凝土板屋面(教材习题4-3构造)", "教材习题4-3构造"},
        {"正置式保温平屋面(公开节能报告构造)", "公开节能报告构造"},
        {"370实心粘土砖墙(双面抹灰)", ""},
        {"倒置式保温平屋面(60 XPS)", ""},
    };
    for (const auto& c : constructionCases)
    {
        const CQVRecordSource s =
            Read(kConstruction, idOf(envcat_test::CodeTable(), c.construction));
        EXPECT_EQ(s.Note, c.note) << c.construction;
        EXPECT_EQ(s.Document, "") << c.construction;
    }
    std::map<int, CQVRecordSource> constructions;
    ASSERT_EQ(CQVRecordSource::ReadAll(kConstruction, constructions), 1);
    EXPECT_EQ(constructions.size(), 4u);
    // A forced init replaces the sources with the starter catalog's.
    ASSERT_EQ(envcat::InitCatalog(Db(), true, error), envcat::InitResult::Created) << error;
    EXPECT_EQ(SourceRows(), static_cast<int>(materials.size() + constructions.size()));
}
} // namespace
