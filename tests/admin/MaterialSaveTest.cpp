// The material editor's save and the browser's read, without a window: what is
// written, what a name clash keeps, and another user's change.

#include "MaterialSave.h"
#include "AdminTestSupport.h"
#include "CQVTimberingVapour.h"
#include "MaterialRead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using envcat::MaterialSaveStatus;
using envcat_test::AdminDbTest;
using envcat_test::MaterialTable;
using envcat_test::MaterialTypeTable;

class MaterialSaveTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        m_masonry = MaterialType("砌体");
        m_brick = Material("粘土砖", m_masonry);
    }
    // The editor's records of a new material.
    static void NewMaterial(CQVTimberingType& type, CQVTimbering& material, const char* typeName,
                            const char* name)
    {
        type.Name = typeName;
        material.SetStuffName(name);
        material.SetGMD(1600.0);
        material.SetDrXs(0.7);
        material.SetBRr(1.0);
    }
    std::map<int, CQVTimberingVapour> Vapour(int id)
    {
        std::map<int, CQVTimberingVapour> rows;
        EXPECT_EQ(CQVTimberingVapour::ReadByIds({id}, rows), 1);
        return rows;
    }
    int m_masonry = 0;
    int m_brick = 0;
};

// Added with vapour data and a source: the rows are written in one save.
TEST_F(MaterialSaveTest, AnAddWritesTheMaterialItsVapourRowAndSource)
{
    CQVTimberingType type;
    CQVTimbering material;
    NewMaterial(type, material, "砌体", "多孔砖");
    envcat::MaterialVapourEdit vapour;
    vapour.Has = true;
    vapour.Permeability = 1.5e-5;
    vapour.MaxGain = std::nan("");
    const CQVRecordSource source(CQVRecordSource::kMaterial, 0, "GB 50176-2016", "", "");
    const envcat::MaterialSaveResult r =
        envcat::SaveMaterial(true, type, material, vapour, &source);
    ASSERT_EQ(r.Status, MaterialSaveStatus::Saved);
    EXPECT_TRUE(r.CatalogChanged);
    EXPECT_EQ(type.ID, m_masonry); // the type of that name takes it
    ASSERT_GT(material.ID, 0);
    EXPECT_EQ(material.TTId, m_masonry);
    const auto rows = Vapour(material.ID);
    ASSERT_EQ(rows.count(material.ID), 1u);
    EXPECT_DOUBLE_EQ(rows.at(material.ID).Permeability, 1.5e-5);
    EXPECT_EQ(rows.at(material.ID).Source, CString("用户输入"));
    CQVRecordSource stored;
    ASSERT_EQ(CQVRecordSource::Read(CQVRecordSource::kMaterial, material.ID, stored), 1);
    EXPECT_EQ(stored.Document, CString("GB 50176-2016"));
}

// A name that another material has stops the save after the new type was written: the
// type stays, and the catalog counts as changed.
TEST_F(MaterialSaveTest, ANameClashKeepsTheNewTypeAndReportsACatalogChange)
{
    CQVTimberingType type;
    CQVTimbering material;
    NewMaterial(type, material, "新类型", "粘土砖");
    const int materials = Rows(MaterialTable());
    const envcat::MaterialSaveResult r = envcat::SaveMaterial(true, type, material, {});
    ASSERT_EQ(r.Status, MaterialSaveStatus::NameExists);
    EXPECT_TRUE(r.CatalogChanged);
    EXPECT_EQ(r.ClashTypeName, CString("砌体"));
    EXPECT_EQ(r.ClashName, CString("粘土砖"));
    EXPECT_EQ(Rows(MaterialTypeTable()), 2);
    EXPECT_EQ(Rows(MaterialTable()), materials);

    // A clash that follows no written row changes nothing.
    CQVTimberingType same;
    CQVTimbering again;
    NewMaterial(same, again, "砌体", "粘土砖");
    const envcat::MaterialSaveResult second = envcat::SaveMaterial(true, same, again, {});
    EXPECT_EQ(second.Status, MaterialSaveStatus::NameExists);
    EXPECT_FALSE(second.CatalogChanged);
}

// Modify: a clash puts the editor's records back; another user's change stops the save
// before anything is written, with the material as stored now.
TEST_F(MaterialSaveTest, AModifyStopsOnAClashOrAChangeMeanwhile)
{
    const int mortar = Material("水泥砂浆", m_masonry);
    CQVTimberingType type;
    ASSERT_EQ(type.ReadData(m_masonry, nullptr), 1);
    CQVTimbering material;
    ASSERT_EQ(material.ReadData(mortar, nullptr), 1);
    const envcat::MaterialVersion read = envcat::MaterialVersionOf(material, nullptr, &type);

    material.SetStuffName("粘土砖");
    envcat::MaterialSaveResult r = envcat::SaveMaterial(false, type, material, {}, nullptr, &read);
    ASSERT_EQ(r.Status, MaterialSaveStatus::NameExists);
    EXPECT_TRUE(r.CatalogChanged); // the type row was written before the clash
    EXPECT_EQ(material.GetStuffName(), CString("粘土砖")); // as the editor shows it
    // ... the record itself is the one read, so a later save still modifies row `mortar`.
    EXPECT_EQ(material.ID, mortar);

    ASSERT_EQ(Db()->RunSql("update " + MaterialTable() + " set GMD=? where ID=?", {1900.0, mortar}),
              1);
    material.SetStuffName("砂浆");
    r = envcat::SaveMaterial(false, type, material, {}, nullptr, &read);
    ASSERT_EQ(r.Status, MaterialSaveStatus::ChangedMeanwhile);
    EXPECT_DOUBLE_EQ(r.Conflict.Current.GMD, 1900.0);
    CQVTimbering stored;
    ASSERT_EQ(stored.ReadData(mortar, nullptr), 1);
    EXPECT_EQ(stored.GetStuffName(), CString("水泥砂浆"));

    // Saved over the version the conflict found.
    r = envcat::SaveMaterial(false, type, material, {}, nullptr, &r.Conflict.Current);
    ASSERT_EQ(r.Status, MaterialSaveStatus::Saved);
    ASSERT_EQ(stored.ReadData(mortar, nullptr), 1);
    EXPECT_EQ(stored.GetStuffName(), CString("砂浆"));
}

TEST_F(MaterialSaveTest, AReadTellsAGoneMaterialFromAFailedRead)
{
    CQVTimbering material;
    EXPECT_EQ(envcat::ReadMaterial(m_brick, material), envcat::MaterialReadStatus::Read);
    EXPECT_EQ(material.GetStuffName(), CString("粘土砖"));
    EXPECT_EQ(envcat::ReadMaterial(m_brick + 100, material), envcat::MaterialReadStatus::Gone);
    EXPECT_EQ(material.ID, m_brick); // left as it was
    Drop(MaterialTable());
    EXPECT_EQ(envcat::ReadMaterial(m_brick, material), envcat::MaterialReadStatus::DatabaseError);
}
} // namespace

// A check that cannot read the stored rows stops the save and the browser's checked
// delete with DatabaseError; admin shows nothing (the dialogs tell the user).
TEST_F(MaterialSaveTest, AFailedCheckIsADatabaseErrorToldByNoOneInAdmin)
{
    CQVTimberingType type;
    ASSERT_EQ(type.ReadData(m_masonry, nullptr), 1);
    CQVTimbering material;
    ASSERT_EQ(material.ReadData(m_brick, nullptr), 1);
    const envcat::MaterialVersion read = envcat::MaterialVersionOf(material, nullptr, &type);
    Drop(MaterialTable());
    m_messages.Clear();
    material.SetStuffName("砖");
    EXPECT_EQ(envcat::SaveMaterial(false, type, material, {}, nullptr, &read).Status,
              MaterialSaveStatus::DatabaseError);
    EXPECT_EQ(material.GetStuffName(), CString("砖")); // the editor's records as they were
    CQVBSDataAdmin admin;
    envcat::MaterialCheck check;
    EXPECT_EQ(envcat::DeleteMaterialIfUnchanged(admin, material, read, check),
              envcat::CheckedDelete::DatabaseError);
    EXPECT_EQ(check.Kind, envcat::EditConflictKind::CheckFailed);
    EXPECT_TRUE(m_messages.Shown().empty());
}
