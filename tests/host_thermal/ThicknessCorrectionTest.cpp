// Thickness correction: the insulation layer is chosen, the returned thickness reaches
// the target, an unreachable target gives a negative thickness, no answer gives −1.

#include "TestLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using thermal_test::EvaluateWall;
using thermal_test::FillWall;
using thermal_test::MakeLayers;

// Mortar 20 / EPS 80 (a 1.2) / brick 370 / mortar 20, outer face first.
CQVArray<CQVTimberingData> InsulatedBrick()
{
    return MakeLayers({{20, 0.93, 1.0, 1800, 1.05},
                       {80, 0.039, 1.2, 20, 1.38},
                       {370, 0.57, 1.0, 1700, 1.05},
                       {20, 0.93, 1.0, 1800, 1.05}});
}

CQVArray<CQVTimberingData> WithThickness(CQVArray<CQVTimberingData> layers, int index,
                                         double thick_m)
{
    layers[index].SetThick(thick_m);
    return layers;
}

TEST(ThicknessCorrection, SummerTargetIsReachedByTheInsulationLayer)
{
    for (const double target : {0.25, 0.30, 0.60})
    {
        CQVWallData wall;
        FillWall(wall, InsulatedBrick(), 19.0, 23.0, 8.7);
        int index = -1;
        double thick = 0.0;
        EXPECT_EQ(wall.CurrectThick(target, index, thick), Nerova::ErrorNone);
        EXPECT_EQ(index, 1) << target;
        ASSERT_GT(thick, 0.0) << target;
        const CQVWallData after =
            EvaluateWall(WithThickness(InsulatedBrick(), index, thick), 19.0, 23.0, 8.7);
        EXPECT_NEAR(after.WallCharacter.CrXs, target, 1e-12) << target;
        // The winter coefficient is not the target: the outer coefficients differ.
        EXPECT_GT(std::fabs(after.DjCrXs - target), 1e-4) << target;
    }
}

TEST(ThicknessCorrection, WinterTargetIsReachedWithTheWinterCoefficient)
{
    CQVWallData wall;
    FillWall(wall, InsulatedBrick(), 19.0, 23.0, 8.7);
    int index = -1;
    double thick = 0.0;
    EXPECT_EQ(wall.CurrectDjThick(0.30, index, thick), Nerova::ErrorNone);
    EXPECT_EQ(index, 1);
    const CQVWallData after =
        EvaluateWall(WithThickness(InsulatedBrick(), index, thick), 19.0, 23.0, 8.7);
    EXPECT_NEAR(after.DjCrXs, 0.30, 1e-12);

    // Summer and winter answers differ by λc·(1/αe,s − 1/αe,w).
    int summerIndex = -1;
    double summerThick = 0.0;
    wall.CurrectThick(0.30, summerIndex, summerThick);
    EXPECT_NEAR(thick - summerThick, 0.039 * 1.2 * (1.0 / 19.0 - 1.0 / 23.0), 1e-12);
}

TEST(ThicknessCorrection, TieTakesTheOuterLayer)
{
    // Two equal insulation layers at positions 1 and 3; the corrected one is position 1.
    CQVWallData wall;
    FillWall(wall,
             MakeLayers({{20, 0.93, 1.0, 1800, 1.05},
                         {50, 0.04, 1.0, 20, 1.38},
                         {240, 0.81, 1.0, 1800, 1.05},
                         {50, 0.04, 1.0, 20, 1.38}}),
             19.0, 23.0, 8.7);
    int index = -1;
    double thick = 0.0;
    wall.CurrectThick(0.3, index, thick);
    EXPECT_EQ(index, 1);
}

TEST(ThicknessCorrection, LayersWithoutConductivityAreNotChosen)
{
    // An empty layer with λ = 0 is valid but has no λc > 0; the insulation is chosen.
    CQVWallData wall;
    FillWall(
        wall,
        MakeLayers({{0, 0.0, 1.0, 0, 0}, {240, 0.81, 1.0, 1800, 1.05}, {60, 0.03, 1.0, 30, 1.38}}),
        19.0, 23.0, 8.7);
    int index = -1;
    double thick = 0.0;
    EXPECT_EQ(wall.CurrectThick(0.4, index, thick), Nerova::ErrorNone);
    EXPECT_EQ(index, 2);
}

TEST(ThicknessCorrection, UnreachableTargetGivesANegativeThickness)
{
    // 1/K* = 0.5 m²·K/W, but the other layers and the surfaces already give
    // 1/8.7 + 1/19 + 2·0.02/0.93 + 0.37/0.57 = 0.859708 m²·K/W, so the EPS would need
    // 0.0468·(0.5 − 0.859708) = −0.016834 m.
    CQVWallData wall;
    FillWall(wall, InsulatedBrick(), 19.0, 23.0, 8.7);
    int index = -1;
    double thick = 0.0;
    EXPECT_EQ(wall.CurrectThick(2.0, index, thick), Nerova::ErrorNone);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(thick, -0.016834, 1e-6);
}

TEST(ThicknessCorrection, NoAnswerLeavesPositionMinusOneAndThicknessUnchanged)
{
    struct Case
    {
        const char* name;
        CQVArray<CQVTimberingData> layers;
        double target;
        Nerova::ErrorType error;
        double outerSummer = 19.0, outerWinter = 23.0;
    };
    const Case cases[] = {
        {"target_zero", InsulatedBrick(), 0.0, Nerova::ErrorInvalidTarget},
        {"target_negative", InsulatedBrick(), -0.5, Nerova::ErrorInvalidTarget},
        {"target_nan", InsulatedBrick(), std::numeric_limits<double>::quiet_NaN(),
         Nerova::ErrorInvalidTarget},
        {"no_layers", CQVArray<CQVTimberingData>(), 0.5, Nerova::ErrorNoLayerToCorrect},
        {"invalid_layer", MakeLayers({{50, 0.0, 1.0, 30, 1.38}}), 0.5, Nerova::ErrorNoConductivity},
        // The wall is invalid as a whole when either season's coefficient is.
        {"winter_coefficient_zero", InsulatedBrick(), 0.5, Nerova::ErrorSurfaceCoefficient, 19.0,
         0.0},
        {"summer_coefficient_zero", InsulatedBrick(), 0.5, Nerova::ErrorSurfaceCoefficient, 0.0,
         23.0},
    };
    for (const Case& c : cases)
    {
        CQVWallData wall;
        FillWall(wall, c.layers, c.outerSummer, c.outerWinter, 8.7);
        int index = -1;
        double thick = 0.0;
        EXPECT_EQ(wall.CurrectThick(c.target, index, thick), c.error) << c.name;
        EXPECT_EQ(index, -1) << c.name;
        EXPECT_EQ(thick, 0.0) << c.name;
        EXPECT_EQ(wall.CurrectDjThick(c.target, index, thick), c.error) << c.name;
        EXPECT_EQ(index, -1) << c.name;
        EXPECT_EQ(thick, 0.0) << c.name;
    }
}
} // namespace
