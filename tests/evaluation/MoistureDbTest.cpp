// The vapour table beside the host's material table, the conditions from the settings,
// and the starter catalog's vapour data, on both engines.

#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingVapour.h"
#include "CatalogBuilder.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "ConstructionEvaluation.h"
#include "MoistureCheck.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
class MoistureDbTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_eps = b.Material("EPS", 0.039, 20, 1.38);
    }
    // The vapour table as a catalog made before the thin sheets had it, empty.
    void MakeVapourTableWithoutResistance()
    {
        ASSERT_TRUE(Db()->RunSql(CString("drop table ") + envcat::kVapourTable));
        ASSERT_TRUE(Db()->RunSql(CString("create table ") + envcat::kVapourTable +
                                 " (TimberingId integer primary key, Permeability double "
                                 "precision not null, MaxGain double precision, Source text not "
                                 "null default '')"));
    }
    int m_mortar = 0, m_eps = 0;
};

TEST_F(MoistureDbTest, StoredRowsReadBackByMaterialAndReplaceOnStore)
{
    CQVTimberingVapour eps;
    eps.TimberingId = m_eps;
    eps.Permeability = 1.2e-5;
    eps.MaxGain = 15.0;
    eps.Source = "ISO 10456";
    ASSERT_TRUE(CQVTimberingVapour::Store(eps)) << Db()->GetLastError();
    CQVTimberingVapour mortar;
    mortar.TimberingId = m_mortar;
    mortar.Permeability = 2.1e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(mortar));
    eps.Permeability = 1.0e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(eps)) << "a second store replaces the row";

    std::map<int, CQVTimberingVapour> rows;
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_eps, m_mortar, m_eps + 999}, rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[m_eps].Permeability, 1.0e-5);
    EXPECT_DOUBLE_EQ(rows[m_eps].MaxGain, 15.0);
    EXPECT_EQ(rows[m_eps].Source, "ISO 10456");
    EXPECT_TRUE(std::isnan(rows[m_mortar].MaxGain)) << "NULL reads as no allowance";

    ASSERT_TRUE(CQVTimberingVapour::Remove(m_eps));
    rows.clear();
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_eps, m_mortar}, rows));
    EXPECT_EQ(rows.count(m_eps), 0u);
}

TEST_F(MoistureDbTest, ACatalogWithoutTheTableHasNoVapourData)
{
    ASSERT_TRUE(Db()->RunSql(CString("drop table ") + envcat::kVapourTable));
    std::map<int, CQVTimberingVapour> rows;
    EXPECT_TRUE(CQVTimberingVapour::ReadByIds({m_eps}, rows));
    EXPECT_TRUE(rows.empty());
    // The first vapour row written makes the table, and the host's tables stay as they were.
    const int materials = envcat::CountRows(Db(), "Timbering");
    CQVTimberingVapour eps;
    eps.TimberingId = m_eps;
    eps.Permeability = 1.2e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(eps)) << Db()->GetLastError();
    rows.clear();
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_eps}, rows));
    EXPECT_DOUBLE_EQ(rows[m_eps].Permeability, 1.2e-5);
    EXPECT_EQ(envcat::CountRows(Db(), "Timbering"), materials);
}

TEST_F(MoistureDbTest, DamagedRowsAndBadValuesAreFailures)
{
    ASSERT_TRUE(
        Db()->RunSql(CString("insert into ") + envcat::kVapourTable +
                         " (TimberingId, Permeability, MaxGain, Source) values (?, ?, ?, ?)",
                     {m_eps, -1.0, Tavrel::SqlValue(Tavrel::SqlNull{}), std::string("")}));
    std::map<int, CQVTimberingVapour> rows;
    EXPECT_FALSE(CQVTimberingVapour::ReadByIds({m_eps}, rows)) << "a negative permeability";

    CQVTimberingVapour bad;
    bad.TimberingId = m_mortar;
    for (double mu : {-1e-5, std::nan(""), HUGE_VAL})
    {
        bad.Permeability = mu;
        EXPECT_FALSE(CQVTimberingVapour::Store(bad)) << mu;
    }
    bad.Permeability = 1e-5;
    bad.MaxGain = 0.0;
    EXPECT_FALSE(CQVTimberingVapour::Store(bad)) << "an allowance of 0";
}

TEST_F(MoistureDbTest, ThinSheetsKeepTheirResistanceAndAnOlderTableGetsItsColumn)
{
    // A vapour table as a catalog before the thin sheets had it, with one row.
    MakeVapourTableWithoutResistance();
    ASSERT_TRUE(Db()->RunSql(CString("insert into ") + envcat::kVapourTable +
                                 " (TimberingId, Permeability) values (?, ?)",
                             {m_mortar, 2.1e-5}));
    bool column = true;
    ASSERT_TRUE(envcat::FindVapourResistanceColumn(Db(), column));
    EXPECT_FALSE(column);
    std::map<int, CQVTimberingVapour> rows;
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_mortar}, rows)) << "read without the column";
    EXPECT_TRUE(std::isnan(rows[m_mortar].Resistance));
    // A permeability is stored as before, without adding the column.
    CQVTimberingVapour mortar = rows[m_mortar];
    mortar.Permeability = 2.0e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(mortar)) << Db()->GetLastError();
    ASSERT_TRUE(envcat::FindVapourResistanceColumn(Db(), column));
    EXPECT_FALSE(column);

    // A thin sheet and a row that is none are refused as they are.
    CQVTimberingVapour felt;
    felt.TimberingId = m_eps;
    felt.Resistance = 1107.0;
    struct Bad
    {
        const char* what;
        double permeability, maxGain, resistance;
    } const bad[] = {
        {"a permeability beside H", 1.44e-8, NAN, 1107.0},
        {"an allowance beside H", 0.0, 4.0, 1107.0},
        {"H 0", 0.0, NAN, 0.0},
        {"H negative", 0.0, NAN, -5.0},
    };
    for (const Bad& b : bad)
    {
        CQVTimberingVapour row = felt;
        row.Permeability = b.permeability;
        row.MaxGain = b.maxGain;
        row.Resistance = b.resistance;
        EXPECT_FALSE(CQVTimberingVapour::Store(row)) << b.what;
    }
    // The first thin sheet adds the column; its H reads back, the other row has none.
    ASSERT_TRUE(CQVTimberingVapour::Store(felt)) << Db()->GetLastError();
    ASSERT_TRUE(envcat::FindVapourResistanceColumn(Db(), column));
    EXPECT_TRUE(column);
    rows.clear();
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_mortar, m_eps}, rows));
    EXPECT_TRUE(rows[m_eps].IsThinSheet());
    EXPECT_EQ(rows[m_eps].Resistance, 1107.0);
    EXPECT_EQ(rows[m_eps].Permeability, 0.0);
    EXPECT_FALSE(rows[m_mortar].IsThinSheet());
    EXPECT_EQ(rows[m_mortar].Permeability, 2.0e-5);
    // Back to a permeability: the resistance is cleared.
    felt.Resistance = NAN;
    felt.Permeability = 1.2e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(felt));
    rows.clear();
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({m_eps}, rows));
    EXPECT_FALSE(rows[m_eps].IsThinSheet());

    // A damaged H in the table is a failed read, not a number.
    ASSERT_TRUE(Db()->RunSql(CString("update ") + envcat::kVapourTable +
                                 " set Permeability = 0, Resistance = ? where TimberingId = ?",
                             {-1.0, m_eps}));
    EXPECT_FALSE(CQVTimberingVapour::ReadByIds({m_eps}, rows));
}

TEST_F(MoistureDbTest, UpgradeAddsTheThinSheetColumnToAnOlderVapourTable)
{
    MakeVapourTableWithoutResistance();
    ASSERT_TRUE(
        Db()->RunSql(CString("update ") + envcat::kSchemaVersionTable + " set Version = 5"));
    CString error;
    ASSERT_TRUE(envcat::UpgradeSchema(Db(), error)) << error;
    bool column = false;
    ASSERT_TRUE(envcat::FindVapourResistanceColumn(Db(), column));
    EXPECT_TRUE(column);
    EXPECT_EQ(envcat::ReadSchemaVersion(Db()), envcat::kSchemaVersion);
    ASSERT_TRUE(envcat::UpgradeSchema(Db(), error))
        << "a second upgrade changes nothing: " << error;
}

TEST_F(MoistureDbTest, ConditionsComeFromTheSettingsAndBadOnesAreErrors)
{
    envcat::MoistureConditions m;
    std::string error;
    ASSERT_TRUE(envcat::ReadMoistureConditions(m, error)) << error;
    EXPECT_EQ(m.InsideC, 18.0);
    EXPECT_EQ(m.InsideRH, 60.0);
    EXPECT_EQ(m.OutsideDesignC, -10.0);
    EXPECT_EQ(m.HeatingDays, 125.0);

    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    ASSERT_TRUE(s->WriteSysIni("Moisture", "InsideHumidity", "45"));
    ASSERT_TRUE(s->WriteSysIni("Moisture", "HeatingOutsideTemperature", "-4.5"));
    ASSERT_TRUE(envcat::ReadMoistureConditions(m, error)) << error;
    EXPECT_EQ(m.InsideRH, 45.0);
    EXPECT_EQ(m.OutsideMeanC, -4.5);

    for (const char* bad : {"0", "120", "abc", "50%", "nan"})
    {
        ASSERT_TRUE(s->WriteSysIni("Moisture", "InsideHumidity", bad));
        error.clear();
        EXPECT_FALSE(envcat::ReadMoistureConditions(m, error)) << bad;
        EXPECT_NE(error.find("InsideHumidity"), std::string::npos) << error;
    }
}

class StarterVapourTest : public envcat_test::CatalogDbTest
{
};

TEST_F(StarterVapourTest, InitLoadsTheStarterVapourDataWithItsSources)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    const int concrete = CQVTimbering::HasTimbering("钢筋混凝土");
    const int xps = CQVTimbering::HasTimbering("挤塑聚苯板(XPS)");
    const int steel = CQVTimbering::HasTimbering("建筑钢材");
    ASSERT_GT(concrete, 0);
    std::map<int, CQVTimberingVapour> rows;
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({concrete, xps, steel}, rows));
    ASSERT_EQ(rows.size(), 3u);
    // The values of data/vapour.csv, each with where it came from.
    EXPECT_DOUBLE_EQ(rows[concrete].Permeability, 0.0000158);
    EXPECT_NE(rows[concrete].Source.find("GB 50176-93"), std::string::npos);
    // Extruded polystyrene has its own, stricter row (10 %) beside the moulded one (15 %).
    EXPECT_DOUBLE_EQ(rows[xps].MaxGain, 10.0);
    EXPECT_EQ(rows[steel].Permeability, 0.0);
    // --force replaces the vapour rows with the catalog's (no duplicate keys).
    ASSERT_EQ(envcat::InitCatalog(Db(), true, error), envcat::InitResult::Created) << error;
    EXPECT_EQ(envcat::CountRows(Db(), envcat::kVapourTable), 42);
}
} // namespace

namespace
{
TEST_F(MoistureDbTest, WallChecksReadVapourByTheGivenIdsAndSayWhyNot)
{
    // The editor's layers carry no material id: the ids come beside them.
    const std::vector<envcat::LayerRow> rows = {{m_mortar, 20, 1.0}, {m_eps, 80, 1.2}};
    const envcat::SurfaceCoefficients c{19.0, 23.0, 8.7};
    CQVWallData wall;
    envcat::EvaluateConstruction(rows, c, wall);
    const std::vector<int> ids = {m_mortar, m_eps};

    envcat::MoistureChecks k = envcat::CheckWallMoisture(wall, c, &ids);
    EXPECT_TRUE(k.Surface.Possible);
    EXPECT_FALSE(k.Condensation.Possible);
    EXPECT_NE(k.Condensation.Reason.find("没有蒸汽渗透系数"), std::string::npos)
        << k.Condensation.Reason;

    for (int id : ids)
    {
        CQVTimberingVapour v;
        v.TimberingId = id;
        v.Permeability = 2e-5;
        ASSERT_TRUE(CQVTimberingVapour::Store(v));
    }
    k = envcat::CheckWallMoisture(wall, c, &ids);
    EXPECT_TRUE(k.Condensation.Possible) << k.Condensation.Reason;

    ASSERT_TRUE(
        CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("Moisture", "HeatingDays", "0"));
    k = envcat::CheckWallMoisture(wall, c, &ids);
    EXPECT_FALSE(k.Surface.Possible);
    EXPECT_FALSE(k.Condensation.Possible);
    EXPECT_NE(k.Condensation.Reason.find("HeatingDays"), std::string::npos)
        << k.Condensation.Reason;
}
} // namespace
