// The office's tables of locations and limits on the test engine: every column written
// and read back, the table's checks refusing a row before it is written, a damaged row
// failing the read, updates and removals through the history.

#include "OfficeTables.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "OfficeColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
class OfficeTablesTest : public envcat_test::CatalogDbTest
{
};

// A location with every figure given, each a different value, so a column read into
// the wrong member shows.
LocationClimate FullLocation()
{
    LocationClimate l;
    l.Name = "甲市";
    l.Zone = "夏热冬冷A";
    l.WinterDesignC = -2.5;
    l.HeatingMeanC = 4.25;
    l.HeatingRH = 75;
    l.HeatingDays = 62;
    l.SummerMaxC = 37.5;
    l.SummerMeanC = 31.25;
    l.SummerAmplitudeK = 6.25;
    l.SummerMaxHour = 15;
    for (std::size_t i = 0; i < kSolarOrientations; ++i)
    {
        l.SolarMax[i] = 500 + 10.0 * i;
        l.SolarMean[i] = 100 + 10.0 * i;
        l.SolarMaxHour[i] = 8.0 + i;
    }
    l.Standard = "某标准";
    l.Edition = "2016";
    l.SourceTable = "表A";
    l.Note = "测试行";
    return l;
}

void ExpectSame(const LocationClimate& a, const LocationClimate& b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Zone, b.Zone);
    const auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || x == y; };
    EXPECT_TRUE(same(a.WinterDesignC, b.WinterDesignC));
    EXPECT_TRUE(same(a.HeatingMeanC, b.HeatingMeanC));
    EXPECT_TRUE(same(a.HeatingRH, b.HeatingRH));
    EXPECT_TRUE(same(a.HeatingDays, b.HeatingDays));
    EXPECT_TRUE(same(a.SummerMaxC, b.SummerMaxC));
    EXPECT_TRUE(same(a.SummerMeanC, b.SummerMeanC));
    EXPECT_TRUE(same(a.SummerAmplitudeK, b.SummerAmplitudeK));
    EXPECT_TRUE(same(a.SummerMaxHour, b.SummerMaxHour));
    for (std::size_t i = 0; i < kSolarOrientations; ++i)
    {
        EXPECT_TRUE(same(a.SolarMax[i], b.SolarMax[i])) << i;
        EXPECT_TRUE(same(a.SolarMean[i], b.SolarMean[i])) << i;
        EXPECT_TRUE(same(a.SolarMaxHour[i], b.SolarMaxHour[i])) << i;
    }
    EXPECT_EQ(a.Standard, b.Standard);
    EXPECT_EQ(a.Edition, b.Edition);
    EXPECT_EQ(a.SourceTable, b.SourceTable);
    EXPECT_EQ(a.Note, b.Note);
}

TEST_F(OfficeTablesTest, LocationRoundTripsEveryColumnAndNaNAsNull)
{
    LocationClimate full = FullLocation();
    LocationClimate sparse = FullLocation();
    sparse.Name = "乙市";
    sparse.SummerMaxC = sparse.SummerMeanC = sparse.SummerAmplitudeK = LocationClimate::kNone;
    sparse.SolarMax.fill(LocationClimate::kNone);
    sparse.SolarMean.fill(LocationClimate::kNone);
    sparse.SummerMaxHour = LocationClimate::kNone;
    sparse.SolarMaxHour.fill(LocationClimate::kNone);
    std::string error;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), full, error)) << error;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), sparse, error)) << error;
    EXPECT_GT(full.Id, 0);

    std::vector<LocationClimate> rows;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    const bool fullFirst = rows[0].Name == full.Name;
    ExpectSame(rows[fullFirst ? 0 : 1], full);
    ExpectSame(rows[fullFirst ? 1 : 0], sparse); // summer figures NULL, read as not given
    EXPECT_EQ(rows[fullFirst ? 0 : 1].Id, full.Id);

    // The history keeps the write.
    Tavrel::ResultSet rs;
    ASSERT_TRUE(Db()->Query(CString("select count(*) from ") + Nerova::kHistoryTable +
                                " where TableKey = ?",
                            {std::string(envcat::kLocationTable)}, rs))
        << Db()->GetLastError();
    int n = 0;
    ASSERT_TRUE(Tavrel::ToInt(rs.cells[0], n));
    EXPECT_EQ(n, 2);
}

TEST_F(OfficeTablesTest, ChecksRefuseARowBeforeItIsWritten)
{
    struct Case
    {
        const char* what;
        void (*change)(LocationClimate&);
        const char* problem;
    } cases[] = {
        {"unknown zone", [](LocationClimate& l) { l.Zone = "寒冷C"; }, "zone"},
        {"no source", [](LocationClimate& l) { l.Standard.clear(); }, "standard"},
        {"no table", [](LocationClimate& l) { l.SourceTable.clear(); }, "source_table"},
        {"no name", [](LocationClimate& l) { l.Name.clear(); }, "name"},
        {"humidity over 100", [](LocationClimate& l) { l.HeatingRH = 101; }, "heating_rh"},
        {"days over a year", [](LocationClimate& l) { l.HeatingDays = 400; }, "heating_days"},
        {"mean above maximum", [](LocationClimate& l) { l.SummerMeanC = 40; }, "summer_mean_c"},
        {"radiation mean above max",
         [](LocationClimate& l) { l.SolarMean[static_cast<int>(SolarOrientation::West)] = 900; },
         "solar_mean_w"},
        {"infinite", [](LocationClimate& l) { l.WinterDesignC = INFINITY; }, "winter_design_c"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocationClimate l = FullLocation();
        c.change(l);
        std::string error;
        EXPECT_FALSE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), l, error));
        EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    }
    std::vector<LocationClimate> rows;
    std::string error;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error));
    EXPECT_TRUE(rows.empty());
}

TEST_F(OfficeTablesTest, DamagedRowFailsTheRead)
{
    LocationClimate l = FullLocation();
    std::string error;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), l, error)) << error;
    // Written around the checks, as another program could.
    ASSERT_TRUE(Db()->RunSql(CString("update ") + envcat::kLocationTable + " set zone = '寒冷C'"));
    std::vector<LocationClimate> rows;
    EXPECT_FALSE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error));
    EXPECT_NE(error.find("damaged location row"), std::string::npos) << error;
    EXPECT_TRUE(rows.empty());
}

TEST_F(OfficeTablesTest, LimitUpdateAndRemove)
{
    EnvelopeLimit l;
    l.Standard = "某标准";
    l.Edition = "2015";
    l.Clause = "表3";
    l.Zone = "寒冷A";
    l.ElementKind = "外墙";
    l.BuildingKind = "公共";
    l.Condition = EnvelopeLimit::kWindowWallRatio;
    l.ConditionAbove = 0.2;
    l.ConditionUpTo = 0.4;
    l.LimitKind = EnvelopeLimit::kKMax;
    l.Limit = 0.45;
    std::string error;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), l, error)) << error;
    l.Limit = 0.4;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), l, error)) << error;
    std::vector<EnvelopeLimit> rows;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LimitTable(), rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Limit, 0.4);
    EXPECT_EQ(rows[0].ConditionAbove, 0.2);
    EXPECT_EQ(rows[0].Condition, EnvelopeLimit::kWindowWallRatio);

    EnvelopeLimit bad = l;
    bad.ConditionAbove = 0.5; // above its upper end
    EXPECT_FALSE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), bad, error));
    bad = l;
    bad.Condition.clear(); // a band without a condition
    EXPECT_FALSE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), bad, error));
    bad = l;
    bad.Id = l.Id + 100; // no such row
    EXPECT_FALSE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), bad, error));
    EXPECT_NE(error.find("no limit has id"), std::string::npos) << error;

    EXPECT_FALSE(envcat::RemoveOfficeRow(Db(), envcat::LimitTable(), l.Id + 100, error));
    ASSERT_TRUE(envcat::RemoveOfficeRow(Db(), envcat::LimitTable(), l.Id, error)) << error;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LimitTable(), rows, error)) << error;
    EXPECT_TRUE(rows.empty());
}

TEST_F(OfficeTablesTest, CatalogWithoutTheTablesReadsNoneAndGetsThemOnFirstWrite)
{
    ASSERT_TRUE(Db()->RunSql(CString("drop table ") + envcat::kLimitTable));
    Nerova::ForgetCatalogState(Db());
    std::vector<EnvelopeLimit> rows;
    std::string error;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LimitTable(), rows, error)) << error;
    EXPECT_TRUE(rows.empty());
    EnvelopeLimit l;
    l.Standard = "某标准";
    l.Edition = "1";
    l.Clause = "表1";
    l.Zone = "温和A";
    l.ElementKind = "屋面";
    l.BuildingKind = "居住";
    l.LimitKind = EnvelopeLimit::kRMin;
    l.Limit = 1.0;
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LimitTable(), l, error)) << error;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LimitTable(), rows, error)) << error;
    EXPECT_EQ(rows.size(), 1u);
}

TEST_F(OfficeTablesTest, LocationTableOfVersion8GetsTheHourColumnsAndKeepsItsRows)
{
    // The table as version 8 made it: every column but the hours of the maxima.
    std::vector<envcat::OfficeColumn> old;
    for (const envcat::OfficeColumn& c : envcat::kLocationColumns)
        if (std::string(c.Key).find("hour") == std::string::npos)
            old.push_back(c);
    ASSERT_EQ(old.size() + 10, std::size(envcat::kLocationColumns));
    ASSERT_TRUE(Db()->RunSql(CString("drop table ") + envcat::kLocationTable));
    ASSERT_TRUE(Db()->RunSql(envcat::OfficeTableDdl(envcat::kLocationTable, old.data(), old.size(),
                                                    ", unique (name)", Db()->GetEngine())));
    ASSERT_TRUE(Db()->RunSql(CString("insert into ") + envcat::kLocationTable +
                                 " (name, zone, summer_max_c, standard, edition, source_table) "
                                 "values (?, ?, ?, ?, ?, ?)",
                             {std::string("旧市"), std::string("寒冷A"), 35.0,
                              std::string("某标准"), std::string("1"), std::string("表1")}))
        << Db()->GetLastError();
    Nerova::ForgetCatalogState(Db());
    std::vector<LocationClimate> rows;
    std::string error;
    EXPECT_FALSE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error));

    CString schemaError;
    ASSERT_TRUE(envcat::CreateOfficeSchema(Db(), schemaError)) << schemaError;
    ASSERT_TRUE(envcat::CreateOfficeSchema(Db(), schemaError)) << schemaError; // again: nothing
    Nerova::ForgetCatalogState(Db());
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error)) << error;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].SummerMaxC, 35.0);
    EXPECT_TRUE(std::isnan(rows[0].SummerMaxHour));
    EXPECT_TRUE(std::isnan(rows[0].SolarMaxHourAt(SolarOrientation::West)));
    LocationClimate full = FullLocation();
    ASSERT_TRUE(envcat::StoreOfficeRow(Db(), envcat::LocationTable(), full, error)) << error;
    ASSERT_TRUE(envcat::ReadOfficeRows(Db(), envcat::LocationTable(), rows, error)) << error;
    ASSERT_EQ(rows.size(), 2u);
    ExpectSame(rows[0].Name == full.Name ? rows[0] : rows[1], full);
}
} // namespace
