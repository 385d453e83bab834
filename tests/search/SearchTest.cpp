// The construction search over a small catalog whose one-layer walls have known
// summer coefficients.

#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "ConstructionSearch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
using envcat::ConstructionSearch;
using envcat_test::ThickForU;

class SearchTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_material = b.Material("保温材料", 0.05);
        // Two categories; B is listed first by its OrderId, so the tree order is B, A.
        m_catA = b.Category("A类", 2);
        m_catB = b.Category("B类", 1);
        const int typeA1 = b.Type("A1", m_catA);
        const int typeB1 = b.Type("B1", m_catB);
        const int typeA2 = b.Type("A2", m_catA);
        for (double u : {0.30, 0.40, 0.50})
            m_codes.push_back(b.Wall(FormatString("A1-%.2f", u), typeA1, m_material, ThickFor(u)));
        m_codes.push_back(b.Wall("A2-0.45", typeA2, m_material, ThickFor(0.45)));
        m_codes.push_back(b.Wall("B1-0.45", typeB1, m_material, ThickFor(0.45)));
        m_codes.push_back(b.Code("B1-empty", typeB1, "", "", "")); // no layers: undefined
        b.Wall("A2-invalid", typeA2, 99999, 100.0);                // no such material: U is NaN

        m_search.m_boundsSource = [this](double& lo, double& hi)
        {
            lo = m_min;
            hi = m_max;
        };
        m_search.m_clearRows = [this] { m_rows.clear(); };
        m_search.m_addRow = [this](const ConstructionSearch::Row& r) { m_rows.push_back(r); };
    }

    // The thickness that gives the wall exactly this U after the "%.2f" of the
    // stored list, so the test's bounds are meaningful to 1e-3.
    double ThickFor(double u) const { return std::round(ThickForU(u, 0.05) * 100) / 100; }

    void SearchAll(double lo, double hi)
    {
        m_min = lo;
        m_max = hi;
        m_search.InitCalculate(m_search.m_bsDataAdmin.GetBSNodes(1));
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& r : m_rows)
            names.push_back(r[3]);
        return names;
    }

    ConstructionSearch m_search;
    std::vector<ConstructionSearch::Row> m_rows;
    std::vector<int> m_codes;
    double m_min = 0, m_max = 0;
    int m_material = 0, m_catA = 0, m_catB = 0;
};

TEST_F(SearchTest, HitsInTreeOrderWithConsecutivePositions)
{
    SearchAll(0.35, 0.55);
    const std::vector<std::string> expected = {"B1-0.45", "A1-0.40", "A1-0.50", "A2-0.45"};
    EXPECT_EQ(Names(), expected);
    ASSERT_EQ(m_search.GetHitCount(), 4);
    for (size_t i = 0; i < m_rows.size(); ++i)
    {
        ASSERT_EQ(m_rows[i].size(), 8u);
        EXPECT_EQ(m_rows[i][0], std::to_string(i + 1));
        EXPECT_EQ(m_rows[i][7], std::to_string(i)) << "the hidden cell is the position";
    }
    EXPECT_EQ(m_rows[0][1], "B类");
    EXPECT_EQ(m_rows[1][2], "A1");
    EXPECT_EQ(m_rows[1][4], "0.40") << "coefficients with the default 2 decimals";
    EXPECT_EQ(m_search.GetHits()[0].CategoryId, m_catB);
    EXPECT_EQ(m_search.GetHits()[1].CategoryId, m_catA);
    EXPECT_EQ(m_search.GetHits()[1].CodeId, m_codes[1]);
}

TEST_F(SearchTest, BoundsAreInclusiveAndNaNNeverMatches)
{
    // The hit walls are exactly 0.40 and 0.50 up to the rounding of their thickness.
    const double u40 = envcat_test::OneLayerU(ThickFor(0.40), 0.05);
    const double u50 = envcat_test::OneLayerU(ThickFor(0.50), 0.05);
    SearchAll(u40, u50);
    const std::vector<std::string> expected = {"B1-0.45", "A1-0.40", "A1-0.50", "A2-0.45"};
    EXPECT_EQ(Names(), expected);
    SearchAll(-1e9, 1e9);
    EXPECT_EQ(m_search.GetHitCount(), 5)
        << "every wall but the invalid one and the one without layers (undefined)";
    for (const std::string& name : Names())
    {
        EXPECT_NE(name, "A2-invalid");
        EXPECT_NE(name, "B1-empty");
    }
    EXPECT_TRUE(m_search.IsComplete());
}

// A failed read ends the scan as incomplete, on both engines (on PostgreSQL a failed
// statement would poison the rest of the snapshot); hits found so far are no result.
TEST_F(SearchTest, AFailedReadMakesTheSearchIncomplete)
{
    CQVBSDataAdmin::tagBSNode* root = m_search.m_bsDataAdmin.GetBSNodes(1);
    ASSERT_TRUE(Db()->RunSql("drop table BoundingStructure"));
    m_min = -1e9;
    m_max = 1e9;
    m_search.InitCalculate(root);
    EXPECT_FALSE(m_search.IsComplete());
    m_search.Calculate(root, 0);
    EXPECT_FALSE(m_search.IsComplete());
}

// The tree and the scan in one snapshot see one catalog, whatever another connection
// commits in between.
TEST_F(SearchTest, OneSnapshotDoesNotSeeAConcurrentChange)
{
    if (envcat_test::EngineName() != "postgresql")
        GTEST_SKIP() << "SQLite's writer waits for the reader instead (its lock)";
    Tavrel::CADOReadSnapshot snapshot(Db());
    ASSERT_TRUE(snapshot.IsActive());
    // The snapshot is taken by its first query.
    ASSERT_FALSE(m_search.m_bsDataAdmin.GetBSNodes(1)->Children.empty());
    Tavrel::CADODatabase other;
    ASSERT_TRUE(other.Open(Uri())) << other.GetLastError();
    ASSERT_TRUE(other.RunSql("delete from BoundingStructure")) << other.GetLastError();
    SearchAll(0.35, 0.55);
    EXPECT_TRUE(m_search.IsComplete());
    EXPECT_EQ(m_search.GetHitCount(), 4);
}

TEST_F(SearchTest, EqualBoundsWidenAndAreRestored)
{
    const double u = envcat_test::OneLayerU(ThickFor(0.45), 0.05);
    SearchAll(u + 0.0009, u + 0.0009);
    const std::vector<std::string> expected = {"B1-0.45", "A2-0.45"};
    EXPECT_EQ(Names(), expected);
    EXPECT_NEAR(m_search.m_dMinValue, u + 0.0009, 1e-12);
    EXPECT_NEAR(m_search.m_dMaxValue, u + 0.0009, 1e-12);
}

TEST_F(SearchTest, ReversedBoundsAreSwappedAndStaySwapped)
{
    SearchAll(0.55, 0.35);
    EXPECT_EQ(m_search.GetHitCount(), 4);
    EXPECT_DOUBLE_EQ(m_search.m_dMinValue, 0.35);
    EXPECT_DOUBLE_EQ(m_search.m_dMaxValue, 0.55);
}

TEST_F(SearchTest, OneCategoryByPositionAndANewSearchStartsEmpty)
{
    m_min = 0.0;
    m_max = 10.0;
    CQVBSDataAdmin::tagBSNode* root = m_search.m_bsDataAdmin.GetBSNodes(1);
    m_search.Calculate(root, 1); // the second category in tree order: A
    EXPECT_EQ(m_search.GetHitCount(), 4);
    for (const auto& hit : m_search.GetHits())
        EXPECT_EQ(hit.CategoryId, m_catA);
    m_search.Calculate(root, 0);
    const std::vector<std::string> expected = {"B1-0.45"};
    EXPECT_EQ(Names(), expected) << "the first search's hits are gone";
    m_search.Calculate(root, 5); // no such category
    EXPECT_EQ(m_search.GetHitCount(), 0);
    EXPECT_TRUE(m_rows.empty());
}

TEST_F(SearchTest, RedisplayReEvaluatesAndShowsADeletedConstructionAsEmpty)
{
    SearchAll(0.35, 0.55);
    ASSERT_EQ(m_search.GetHitCount(), 4);
    const auto before = m_rows;
    // Delete the second hit (A1-0.40) with its composition.
    ASSERT_TRUE(Db()->RunSql("delete from BSCode where ID=?", {m_codes[1]}));
    ASSERT_TRUE(Db()->RunSql("delete from BoundingStructure where BSCId=?", {m_codes[1]}));
    m_rows.clear();
    m_search.RedisplayHits();
    ASSERT_EQ(m_rows.size(), 4u);
    EXPECT_EQ(m_rows[0], before[0]) << "the same values on the second evaluation path";
    EXPECT_EQ(m_rows[1][3], "") << "not the previous hit's name";
    EXPECT_EQ(m_rows[1][2], "A1");
    EXPECT_EQ(m_rows[2], before[2]);
    EXPECT_EQ(m_search.GetHitCount(), 4) << "the list itself is unchanged";
}

// A hit whose stored composition was damaged after the search (here its thickness
// list lost its only entry) shows undefined values, as the search itself would, never
// a coefficient made of what was left of it.
TEST_F(SearchTest, RedisplayShowsADamagedCompositionAsUndefined)
{
    SearchAll(0.35, 0.55);
    ASSERT_EQ(m_search.GetHitCount(), 4);
    const auto before = m_rows;
    ASSERT_TRUE(Db()->RunSql("update BoundingStructure set HouDuS='' where BSCId=?", {m_codes[1]}));
    m_rows.clear();
    m_search.RedisplayHits();
    ASSERT_EQ(m_rows.size(), 4u);
    EXPECT_EQ(m_rows[1][3], "A1-0.40") << "the construction itself is still there";
    for (size_t column : {4u, 5u, 6u})
        EXPECT_EQ(m_rows[1][column], std::string("-")) << "column " << column;
    EXPECT_EQ(m_rows[0], before[0]);
    EXPECT_EQ(m_rows[2], before[2]);
}

TEST_F(SearchTest, MoreThanAThousandHitsAreAllKept)
{
    envcat_test::CatalogBuilder b(Db());
    const int type = b.Type("大量", m_catA);
    {
        Tavrel::CADOTransaction tx(Db());
        for (int i = 0; i < 1005; ++i)
            b.Wall(FormatString("W%04d", i), type, m_material, ThickFor(0.45));
        ASSERT_EQ(tx.Commit(), 1);
    }
    SearchAll(0.44, 0.46);
    ASSERT_EQ(m_search.GetHitCount(), 1007);
    ASSERT_EQ(m_rows.size(), 1007u);
    EXPECT_EQ(m_rows.back()[7], "1006");
    EXPECT_EQ(m_rows.back()[3], "W1004");
}

TEST_F(SearchTest, ProgressCountsTheTypesOfTheWholeSearchAfterEachTypesRows)
{
    // (types scanned, types of the search, rows listed when reported)
    std::vector<std::array<size_t, 3>> reports;
    m_search.m_progress = [&](int done, int total) {
        reports.push_back({size_t(done), size_t(total), m_rows.size()});
    };
    using Reports = std::vector<std::array<size_t, 3>>;

    SearchAll(0.35, 0.55); // B1 (1 hit), then A1 (2 hits) and A2 (1 hit)
    EXPECT_EQ(reports, (Reports{{1, 3, 1}, {2, 3, 3}, {3, 3, 4}}));

    reports.clear();
    CQVBSDataAdmin::tagBSNode* root = m_search.m_bsDataAdmin.GetBSNodes(1);
    m_search.Calculate(root, 1); // A alone: its two types
    EXPECT_EQ(reports, (Reports{{1, 2, 2}, {2, 2, 3}}));

    reports.clear();
    m_search.NewCalulate(root->Children[0]); // B, outside a planned search
    EXPECT_EQ(reports, (Reports{{1, 1, 4}}));
}
} // namespace
