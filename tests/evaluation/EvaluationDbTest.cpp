// Evaluation with materials read from the catalog, and the thickness correction with
// the real wall calculator.

#include "CQVBoundingStructure.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "ConstructionEvaluation.h"
#include "ThicknessCorrection.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using envcat::LayerRow;

class EvaluationDbTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_eps = b.Material("EPS", 0.039, 20, 1.38);
        m_brick = b.Material("砖", 0.81, 1800, 1.05);
    }
    int m_mortar = 0, m_eps = 0, m_brick = 0;
    const envcat::SurfaceCoefficients m_c{19.0, 23.0, 8.7};
};

TEST_F(EvaluationDbTest, LayersAreReadByIdInListOrder)
{
    const std::vector<LayerRow> rows = {{m_mortar, 20, 1.0}, {m_eps, 80, 1.2}, {m_brick, 240, 1.0}};
    const CQVArray<CQVTimberingData> layers = envcat::BuildTimberingArray(rows);
    ASSERT_EQ(layers.GetSize(), 3);
    EXPECT_DOUBLE_EQ(layers[0].GetDrXs(), 0.93) << "the first row is the outer face";
    EXPECT_DOUBLE_EQ(layers[1].GetDrXs(), 0.039);
    EXPECT_DOUBLE_EQ(layers[1].GetDrXsXz(), 1.2);
    EXPECT_DOUBLE_EQ(layers[2].GetThick(), 0.24);
    EXPECT_DOUBLE_EQ(layers[2].GetGMD(), 1800);

    CQVWallData wall;
    const envcat::EvaluationResults r = envcat::EvaluateConstruction(rows, m_c, wall);
    const double sumR = 0.020 / 0.93 + 0.080 / (0.039 * 1.2) + 0.240 / 0.81;
    EXPECT_NEAR(r.SummerU, 1.0 / (1 / 8.7 + sumR + 1 / 19.0), 1e-9);
    EXPECT_NEAR(r.WinterU, 1.0 / (1 / 8.7 + sumR + 1 / 23.0), 1e-9);
    EXPECT_NEAR(r.InnerU, 1.0 / (2 / 8.7 + sumR), 1e-9);
    EXPECT_GT(r.Attenuation, 1.0);
    EXPECT_GT(r.DelayH, 0.0);
}

TEST_F(EvaluationDbTest, AMissingMaterialIsNotThePreviousLayersMaterial)
{
    const std::vector<LayerRow> rows = {{m_brick, 240, 1.0}, {m_brick + 1000, 20, 1.0}};
    const CQVArray<CQVTimberingData> layers = envcat::BuildTimberingArray(rows);
    ASSERT_EQ(layers.GetSize(), 2);
    EXPECT_DOUBLE_EQ(layers[1].GetDrXs(), 0.0);
    CQVWallData wall;
    const envcat::EvaluationResults r = envcat::EvaluateConstruction(rows, m_c, wall);
    EXPECT_TRUE(std::isnan(r.SummerU)) << "a layer without conductivity makes the wall invalid";
}

TEST_F(EvaluationDbTest, NoLayersStillEvaluates)
{
    CQVWallData wall;
    const envcat::EvaluationResults r = envcat::EvaluateConstruction({}, m_c, wall);
    EXPECT_NEAR(r.SummerU, 1.0 / (1 / 8.7 + 1 / 19.0), 1e-9);
}

// A stored composition that is damaged says why, so that no coefficient is made of it;
// a sound one (blanks around an element included) is not damaged.
TEST_F(EvaluationDbTest, DamagedCompositionsNameTheirReason)
{
    const std::string brick = std::to_string(m_brick), eps = std::to_string(m_eps);
    const std::string two = brick + "," + eps;
    struct Case
    {
        std::string ids, thick, factors;
        const char* damage; // empty: sound
    };
    const Case cases[] = {
        {two, "240.00,80.00", "1.00,1.20", ""},
        {" " + brick + ", " + eps, " 240 ,80", "1,1.2", ""},
        {"", "", "", "it has no layers"},
        {two, "240.00", "1.00,1.00",
         "its lists differ in length (2 materials, 1 thicknesses, 2 correction factors)"},
        {two, "240.00,80.00", "1.00,1.00,1.00",
         "its lists differ in length (2 materials, 2 thicknesses, 3 correction factors)"},
        {brick, "", "",
         "its lists differ in length (1 materials, 0 thicknesses, 0 correction "
         "factors)"},
        {two, "240.00,abc", "1.00,1.00", "the thickness 'abc' of layer 2 is not a number"},
        {two, "0x10,80", "1.00,1.00", "the thickness '0x10' of layer 1 is not a number"},
        {two, "240.00,", "1.00,1.00", "the thickness '' of layer 2 is not a number"},
        {two, "240,80", "1.00,inf", "the correction factor 'inf' of layer 2 is not a number"},
        {brick + ",7a", "240,80", "1,1", "the material id '7a' of layer 2 is not a number"},
        {brick + ",99999999999", "240,80", "1,1",
         "the material id '99999999999' of layer 2 is not a number"},
        {two, "240,1e400", "1,1", "the thickness '1e400' of layer 2 is not a number"},
        {brick + ",99999", "240,80", "1,1", "layer 2 uses material 99999, which does not exist"},
    };
    envcat_test::CatalogBuilder b(Db());
    const int type = b.Type("墙", b.Category("外墙", 1));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ids + " | " + c.thick + " | " + c.factors);
        const int code = b.Code("构造", type, c.ids, c.thick, c.factors);
        CQVBoundingStructure stored;
        Tavrel::CADORecordset rs(Db());
        ASSERT_TRUE(
            rs.OpenSql("select * from " + stored.GetTableName() + " where BSCId=?", {code}));
        ASSERT_EQ(stored.MakeObjectFromRS(rs), 1);
        EXPECT_EQ(stored.GetDamage(), CString(c.damage));
    }
}

TEST_F(EvaluationDbTest, CorrectedThicknessReachesTheTarget)
{
    const std::vector<LayerRow> rows = {{m_mortar, 20, 1.0}, {m_eps, 50, 1.0}, {m_brick, 240, 1.0}};
    for (int season : {0, 1})
    {
        const double target = 0.40;
        const envcat::ThicknessCorrection c = envcat::CorrectThickness(rows, m_c, season, target);
        ASSERT_FALSE(c.InsideDeadBand);
        EXPECT_EQ(c.Position, 1) << "the insulation layer changes";
        std::vector<LayerRow> applied = rows;
        applied[1].ThickMm = std::atof(c.ThickText.c_str());
        CQVWallData wall;
        const envcat::EvaluationResults r = envcat::EvaluateConstruction(applied, m_c, wall);
        // Whole millimetres of EPS move U by about 0.003 here.
        EXPECT_NEAR(season ? r.WinterU : r.SummerU, target, 0.005) << season;
    }
}

// With the EPS layer gone the wall still keeps U below 5: the target is out of reach,
// no thickness is offered, and the best U is that of the wall without the EPS.
TEST_F(EvaluationDbTest, AnUnreachableTargetOffersNoThickness)
{
    const std::vector<LayerRow> rows = {{m_mortar, 20, 1.0}, {m_eps, 50, 1.0}, {m_brick, 240, 1.0}};
    for (int season : {0, 1})
    {
        const envcat::ThicknessCorrection c = envcat::CorrectThickness(rows, m_c, season, 5.0);
        EXPECT_TRUE(c.Unreachable) << season;
        EXPECT_EQ(c.Position, 1) << season;
        EXPECT_TRUE(c.ThickText.IsEmpty()) << season;
        const double sumR = 0.020 / 0.93 + 0.240 / 0.81;
        const double outer = season ? 23.0 : 19.0;
        EXPECT_NEAR(c.ReachableU, 1.0 / (1 / 8.7 + sumR + 1 / outer), 1e-9) << season;
    }
}
} // namespace
