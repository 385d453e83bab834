// The catalog schema and the starter catalog: init, its refusal to touch a catalog
// with rows, --force, and nothing half-written when loading fails.

#include "StarterCatalog.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
class StarterCatalogTest : public envcat_test::CatalogDbTest
{
protected:
    StarterCatalogTest() { m_createSchema = false; }

    std::map<std::string, int> Counts()
    {
        std::map<std::string, int> counts;
        for (const CString& t : envcat::CatalogTableNames())
            counts[t] = Db()->TableExists(t) ? envcat::CountRows(Db(), t) : -1;
        return counts;
    }
};

TEST_F(StarterCatalogTest, InitCreatesTheSchemaAndLoadsTheStarterCatalog)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    EXPECT_EQ(envcat::ReadSchemaVersion(Db()), envcat::kSchemaVersion);
    const auto counts = Counts();
    EXPECT_EQ(counts.at("BSDaLei"), 6);
    EXPECT_EQ(counts.at("TimberingType"), 7);
    EXPECT_EQ(counts.at("Timbering"), 82);
    EXPECT_EQ(counts.at("BSCode"), counts.at("BoundingStructure"));
    EXPECT_GT(counts.at("BSCode"), 0);

    // Categories in the documented order.
    Tavrel::ResultSet rs;
    ASSERT_EQ(Db()->Query("select Name from BSDaLei order by OrderId", {}, rs), 1);
    const char* order[] = {"外墙", "内墙", "屋面", "楼板", "门", "窗"};
    ASSERT_EQ(rs.Rows(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::get<std::string>(rs.cells[i]), order[i]);
}

// A count that could not be made is no empty catalog: the host would load the starter
// catalog into a catalog it merely could not read.
TEST_F(StarterCatalogTest, AFailedRowCountIsAnError)
{
    bool hasRows = true;
    CString error;
    Tavrel::CADODatabase closed;
    EXPECT_FALSE(envcat::CatalogHasRows(&closed, hasRows, error));
    EXPECT_NE(error.find("no database is open"), std::string::npos) << error;

    CString initError;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, initError), envcat::InitResult::Created)
        << initError;
    error.clear();
    ASSERT_TRUE(envcat::CatalogHasRows(Db(), hasRows, error)) << error;
    EXPECT_TRUE(hasRows);
    if (!envcat_test::IsPostgres())
        GTEST_SKIP() << "a table whose rows cannot be counted is made with a view on PostgreSQL";
    // The categories' table as a view that fails whenever it is read.
    ASSERT_TRUE(Db()->RunSql("drop table BSDaLei")) << Db()->GetLastError();
    ASSERT_TRUE(Db()->RunSql("create view BSDaLei as select 1 as ID from pg_catalog.pg_class "
                             "where 1/(select count(*) from pg_catalog.pg_class where false) = 1"))
        << Db()->GetLastError();
    error.clear();
    EXPECT_FALSE(envcat::CatalogHasRows(Db(), hasRows, error));
    EXPECT_NE(error.find("cannot count the rows of BSDaLei"), std::string::npos) << error;
}

TEST_F(StarterCatalogTest, CompositionsUseTheStoredListFormat)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    // 240 solid brick wall: cement mortar 20 / brick 240 / lime mortar 20, outer first.
    Tavrel::ResultSet rs;
    ASSERT_EQ(
        Db()->Query("select b.TIdS as t, b.HouDuS as h, b.XzXsS as x from BoundingStructure b "
                    "join BSCode c on c.ID=b.BSCId where c.Name=?",
                    {std::string("240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)")}, rs),
        1);
    ASSERT_EQ(rs.Rows(), 1u);
    EXPECT_EQ(std::get<std::string>(rs.cells[1]), "20.00,240.00,20.00");
    EXPECT_EQ(std::get<std::string>(rs.cells[2]), "1.00,1.00,1.00");
    const std::string ids = std::get<std::string>(rs.cells[0]);
    Tavrel::ResultSet m;
    ASSERT_EQ(Db()->Query("select ID from Timbering where Name=?", {std::string("水泥砂浆")}, m),
              1);
    ASSERT_EQ(m.Rows(), 1u);
    int mortar = 0;
    ASSERT_TRUE(Tavrel::ToInt(m.cells[0], mortar));
    EXPECT_EQ(ids.substr(0, ids.find(',')), std::to_string(mortar));
    EXPECT_EQ(ids.find(' '), std::string::npos);
}

TEST_F(StarterCatalogTest, InitIsIdempotentAndForceReplacesTheContents)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    const auto first = Counts();
    ASSERT_TRUE(
        Db()->RunSql("insert into TimberingType (Name) values (?)", {std::string("自定义")}));

    EXPECT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::NotEmpty);
    auto afterRefusal = Counts();
    EXPECT_EQ(afterRefusal.at("TimberingType"), first.at("TimberingType") + 1);

    ASSERT_EQ(envcat::InitCatalog(Db(), true, error), envcat::InitResult::Created) << error;
    EXPECT_EQ(Counts(), first);
}

TEST_F(StarterCatalogTest, AFailedLoadLeavesNothingHalfWritten)
{
    // A material table without the columns the loader writes: the load fails part
    // way, after categories and material types were inserted.
    ASSERT_TRUE(Db()->RunSql("create table Timbering (" + IdColumnDdl() + ", Name text)"));
    CString error;
    EXPECT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Failed);
    EXPECT_FALSE(error.IsEmpty());
    for (const auto& [table, rows] : Counts())
        EXPECT_LE(rows, 0) << table;
}
} // namespace
