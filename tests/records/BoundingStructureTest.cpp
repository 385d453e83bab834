// The composition record on the test engine: the comma lists unpacked into layers,
// existence by BSCId, insert or update, and the look-up by a column the table lacks.

#include "CQVBSCode.h"
#include "CQVBoundingStructure.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "DBStatusCode.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
struct Material
{
    std::string name;
    double gmd;  // kg/m³
    double drXs; // W/(m·K)
    double bRr;  // kJ/(kg·K)
};

// The catalog's materials by id; any other id has no row.
const std::map<int, Material> kMaterials = {
    {7, {"Brick", 1800.0, 0.81, 1.05}},
    {12, {"Mortar", 1700.0, 0.87, 1.05}},
};

class BoundingStructureTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        const CString table = CQVDBGlobalSetting::GetGlobalSetting()->GetTimberingTableName();
        for (const auto& [id, m] : kMaterials)
            ASSERT_TRUE(Db()->RunSql("insert into " + table +
                                         " (ID, Name, TTId, GMD, DrXs, BRr) values (?,?,?,?,?,?)",
                                     {id, m.name, 1, m.gmd, m.drXs, m.bRr}))
                << Db()->GetLastError();
    }

    static CString Table()
    {
        return CQVDBGlobalSetting::GetGlobalSetting()->GetBoundingStructureTableName();
    }

    // Inserts a composition row directly and gives its ID.
    int Insert(int bscId, const char* tids, const char* houdus = "", const char* xzxss = "")
    {
        CQVBoundingStructure b;
        b.BSCId = bscId;
        b.TIdS = tids;
        b.HouDuS = houdus;
        b.XzXsS = xzxss;
        EXPECT_EQ(b.InsertData(), 1) << Db()->GetLastError();
        return b.ID;
    }

    CQVBoundingStructure Stored(int id)
    {
        CQVBoundingStructure b;
        EXPECT_EQ(b.ReadData(id), 1) << "row " << id;
        return b;
    }
};

struct ListCase
{
    const char* what;
    const char* tids;
    const char* houdus;
    const char* xzxss;
    std::vector<int> ids;       // material id of each layer
    std::vector<double> houDu;  // HouDuAry, mm
    std::vector<double> xzXs;   // XzXsAry
    std::vector<double> thick;  // GetLayerThick of each layer, mm
    std::vector<double> factor; // GetLayerXzXs of each layer
};

const ListCase kListCases[] = {
    {"two layers as the editor writes them",
     "7,12",
     "240.00,20.50",
     "1.00,1.00",
     {7, 12},
     {240.0, 20.5},
     {1.0, 1.0},
     {240.0, 20.5},
     {1.0, 1.0}},
    {"no layers", "", "", "", {}, {}, {}, {}, {}},
    {"lists of different lengths",
     "7,12",
     "240",
     "1.00,1.00,1.00",
     {7, 12},
     {240.0},
     {1.0, 1.0, 1.0},
     {240.0, 0.0},
     {1.0, 1.0}},
    {"a missing correction factor counts as 1",
     "7,12",
     "240,20",
     "0.8",
     {7, 12},
     {240.0, 20.0},
     {0.8},
     {240.0, 20.0},
     {0.8, 1.0}},
    {"leading white space is skipped",
     " 7, 12",
     " 240, 20",
     " 0.9,\t1.1",
     {7, 12},
     {240.0, 20.0},
     {0.9, 1.1},
     {240.0, 20.0},
     {0.9, 1.1}},
    {"the longest leading number, 0 when none",
     "12x,abc",
     "20mm,",
     ",0.5.5",
     {12, 0},
     {20.0, 0.0},
     {0.0, 0.5},
     {20.0, 0.0},
     {0.0, 0.5}},
    {"an id without a material row",
     "7,99,12",
     "240,20,10",
     "1,1,1",
     {7, 99, 12},
     {240.0, 20.0, 10.0},
     {1.0, 1.0, 1.0},
     {240.0, 20.0, 10.0},
     {1.0, 1.0, 1.0}},
    {"a missing first material",
     "99,7",
     "10,240",
     "1,1",
     {99, 7},
     {10.0, 240.0},
     {1.0, 1.0},
     {10.0, 240.0},
     {1.0, 1.0}},
};

void ExpectArrays(const CQVBoundingStructureData& d, const ListCase& c)
{
    ASSERT_EQ(d.TimberingAry.GetSize(), static_cast<int>(c.ids.size()));
    ASSERT_EQ(d.GetLayerCount(), static_cast<int>(c.ids.size()));
    for (int i = 0; i < d.TimberingAry.GetSize(); ++i)
    {
        SCOPED_TRACE(i);
        const CQVMateralData& m = d.TimberingAry[i];
        EXPECT_EQ(m.GetStuffID(), c.ids[i]);
        // A layer whose material has no row shows no name and no properties, never
        // another layer's material.
        const auto found = kMaterials.find(c.ids[i]);
        const Material expected = found != kMaterials.end() ? found->second : Material{"", 0, 0, 0};
        EXPECT_EQ(m.GetStuffName(), expected.name);
        EXPECT_DOUBLE_EQ(m.GetGMD(), expected.gmd);
        EXPECT_DOUBLE_EQ(m.GetDrXs(), expected.drXs);
        EXPECT_DOUBLE_EQ(m.GetBRr(), expected.bRr);
        EXPECT_DOUBLE_EQ(d.GetLayerThick(i), c.thick[i]);
        EXPECT_DOUBLE_EQ(d.GetLayerXzXs(i), c.factor[i]);
    }
    ASSERT_EQ(d.HouDuAry.GetSize(), static_cast<int>(c.houDu.size()));
    for (int i = 0; i < d.HouDuAry.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(d.HouDuAry[i], c.houDu[i]);
    ASSERT_EQ(d.XzXsAry.GetSize(), static_cast<int>(c.xzXs.size()));
    for (int i = 0; i < d.XzXsAry.GetSize(); ++i)
        EXPECT_DOUBLE_EQ(d.XzXsAry[i], c.xzXs[i]);
}

TEST_F(BoundingStructureTest, MakeArrayUnpacksTheLists)
{
    for (const ListCase& c : kListCases)
    {
        SCOPED_TRACE(c.what);
        CQVBoundingStructureData d;
        d.TIdS = c.tids;
        d.HouDuS = c.houdus;
        d.XzXsS = c.xzxss;
        d.MakeArray();
        ExpectArrays(d, c);
        d.MakeArray(); // rebuilds rather than appends
        ExpectArrays(d, c);
    }
}

TEST_F(BoundingStructureTest, ALoadSetsBSIdAndMakesTheArrays)
{
    for (const ListCase& c : kListCases)
    {
        SCOPED_TRACE(c.what);
        const int id = Insert(40, c.tids, c.houdus, c.xzxss);
        const CQVBoundingStructure b = Stored(id);
        EXPECT_EQ(b.ID, id);
        EXPECT_EQ(b.BSId, id);
        EXPECT_EQ(b.BSCId, 40);
        EXPECT_EQ(b.TIdS, c.tids);
        EXPECT_EQ(b.HouDuS, c.houdus);
        EXPECT_EQ(b.XzXsS, c.xzxss);
        ExpectArrays(b, c);

        Tavrel::CADORecordset rs;
        ASSERT_TRUE(
            rs.OpenSql(Db()->Connection(), "select * from " + Table() + " where ID=?", 0, {id}));
        CQVBoundingStructure fromRs;
        EXPECT_EQ(fromRs.MakeObjectFromRS(rs), 1);
        EXPECT_EQ(fromRs.BSId, id);
        ExpectArrays(fromRs, c);
    }
}

TEST_F(BoundingStructureTest, LayerAccessorsOutsideTheListsGiveTheNeutralValues)
{
    CQVBoundingStructureData d;
    d.HouDuS = "240";
    d.XzXsS = "0.8";
    d.MakeArray();
    EXPECT_DOUBLE_EQ(d.GetLayerThick(-1), 0.0);
    EXPECT_DOUBLE_EQ(d.GetLayerThick(1), 0.0);
    EXPECT_DOUBLE_EQ(d.GetLayerXzXs(-1), 1.0);
    EXPECT_DOUBLE_EQ(d.GetLayerXzXs(1), 1.0);
    EXPECT_DOUBLE_EQ(d.GetLayerThick(0), 240.0);
    EXPECT_DOUBLE_EQ(d.GetLayerXzXs(0), 0.8);
}

TEST_F(BoundingStructureTest, IsExistTakesTheIdOfTheOnlyRowAndLoadsNothingElse)
{
    const int id = Insert(5, "7", "240", "1");
    CQVBoundingStructure b;
    b.BSCId = 5;
    b.TIdS = "12";
    EXPECT_EQ(b.IsExist(nullptr), Nerova::DBStatusExist);
    EXPECT_EQ(b.ID, id);
    EXPECT_EQ(b.TIdS, "12");
    EXPECT_EQ(b.HouDuS, "");
    EXPECT_EQ(b.BSId, 0);

    CQVBoundingStructure none;
    none.BSCId = 6;
    none.ID = 33;
    EXPECT_EQ(none.IsExist(Db()), Nerova::DBStatusNotExist);
    EXPECT_EQ(none.ID, 33);
}

TEST_F(BoundingStructureTest, TwoRowsForOneBSCIdUpdateTheRowTheObjectHolds)
{
    const int first = Insert(5, "7", "240", "1");
    const int second = Insert(5, "12", "20", "1");

    CQVBoundingStructure unsaved;
    unsaved.BSCId = 5;
    EXPECT_EQ(unsaved.IsExist(nullptr), Nerova::DBStatusExist);
    EXPECT_EQ(unsaved.ID, 0) << "several rows: the id is left as it was";

    CQVBoundingStructure edited = Stored(second);
    edited.TIdS = "7,12";
    edited.HouDuS = "240.00,20.00";
    edited.XzXsS = "1.00,1.00";
    edited.HaveDemoBMP = 1;
    EXPECT_EQ(edited.IsExist(nullptr), Nerova::DBStatusExist);
    EXPECT_EQ(edited.ID, second);
    EXPECT_EQ(edited.AddOrUpdate(nullptr), Nerova::DBStatusUpdated);

    const CQVBoundingStructure s = Stored(second);
    EXPECT_EQ(s.TIdS, "7,12");
    EXPECT_EQ(s.HouDuS, "240.00,20.00");
    EXPECT_EQ(s.XzXsS, "1.00,1.00");
    EXPECT_EQ(s.HaveDemoBMP, 1);
    const CQVBoundingStructure f = Stored(first);
    EXPECT_EQ(f.TIdS, "7");
    EXPECT_EQ(f.HouDuS, "240");
    EXPECT_EQ(envcat::CountRows(Db(), Table()), 2);
}

TEST_F(BoundingStructureTest, AddOrUpdateInsertsANewBSCIdThenUpdatesIt)
{
    CQVBoundingStructure b;
    b.BSCId = 8;
    b.TIdS = "7,12";
    b.HouDuS = "240.00,20.00";
    b.XzXsS = "1.00,1.00";
    b.HaveDemoBMP = 1;
    EXPECT_EQ(b.AddOrUpdate(nullptr), Nerova::DBStatusAdded);
    ASSERT_GT(b.ID, 0);
    const CQVBoundingStructure s = Stored(b.ID);
    EXPECT_EQ(s.BSCId, 8);
    EXPECT_EQ(s.TIdS, "7,12");
    EXPECT_EQ(s.HouDuS, "240.00,20.00");
    EXPECT_EQ(s.XzXsS, "1.00,1.00");
    EXPECT_EQ(s.HaveDemoBMP, 1);

    // The editor saves a fresh object with the same BSCId: it finds the row and
    // updates it.
    CQVBoundingStructure again;
    again.BSCId = 8;
    again.TIdS = "12";
    again.HouDuS = "20.00";
    again.XzXsS = "1.00";
    EXPECT_EQ(again.AddOrUpdate(Db()), Nerova::DBStatusUpdated);
    EXPECT_EQ(again.ID, b.ID);
    EXPECT_EQ(envcat::CountRows(Db(), Table()), 1);
    const CQVBoundingStructure u = Stored(b.ID);
    EXPECT_EQ(u.TIdS, "12");
    EXPECT_EQ(u.HaveDemoBMP, 0);
}

TEST_F(BoundingStructureTest, HasBoundingStructureFailsOnTheMissingTIdColumn)
{
    Insert(5, "7", "240", "1");
    EXPECT_EQ(CQVBoundingStructure::HasBoundingStructure(5, 7, nullptr), -1);
    EXPECT_EQ(CQVBoundingStructure::HasBoundingStructure(5, 7, Db()), -1);
    // The failed query leaves the connection usable.
    CQVBoundingStructure b;
    b.BSCId = 5;
    EXPECT_EQ(b.IsExist(nullptr), Nerova::DBStatusExist);
}

TEST_F(BoundingStructureTest, AMissingTableGivesFailure)
{
    ASSERT_TRUE(Db()->RunSql("drop table " + Table()));
    CQVBoundingStructure b;
    b.BSCId = 5;
    b.ID = 33;
    EXPECT_EQ(b.IsExist(nullptr), Nerova::DBStatusFailed);
    EXPECT_EQ(b.ID, 33);
    EXPECT_EQ(b.AddOrUpdate(nullptr), Nerova::DBStatusFailed);
    EXPECT_EQ(CQVBoundingStructure::HasBoundingStructure(5, 7, nullptr), -1);
}
// A record reused across rows (as the administrator does) never keeps an earlier
// row's value: a NULL reads as the empty value, text in a number column fails the load.
TEST_F(BoundingStructureTest, ReusedRecordTakesNullAsEmptyAndFailsOnText)
{
    CQVBSCode code;
    code.Name = "上一个构造";
    code.BSTId = 9;
    Tavrel::CADORecordset rs(Db());
    ASSERT_EQ(rs.OpenSql("select 5 as ID, cast(null as text) as Name, 3 as BSTId"), 1)
        << rs.GetLastError();
    EXPECT_EQ(code.MakeObjectFromRS(rs), 1);
    EXPECT_EQ(code.ID, 5);
    EXPECT_EQ(code.Name, "");
    EXPECT_EQ(code.BSTId, 3);

    ASSERT_EQ(rs.OpenSql("select 6 as ID, 'x' as Name, 'abc' as BSTId"), 1) << rs.GetLastError();
    EXPECT_EQ(code.MakeObjectFromRS(rs), 0);
}
} // namespace
