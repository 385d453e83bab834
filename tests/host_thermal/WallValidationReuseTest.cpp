// The wall validates its inputs once for a winter and a summer calculation on the same
// inputs; every way of changing an input must make the next calculation check again.

#include "TestLayers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using thermal_test::EvaluateWall;
using thermal_test::MakeLayers;

CQVArray<CQVTimberingData> Concrete()
{
    return MakeLayers({{200, 1.74, 1.0, 2500, 0.92}});
}

TEST(WallValidationReuse, EveryChangedInputIsCheckedAgain)
{
    struct Change
    {
        const char* what;
        void (*apply)(CQVWallData&);
    };
    const Change changes[] = {
        {"inner coefficient on the wall", [](CQVWallData& w) { w.SetNHrXsData(0.0, false); }},
        {"winter coefficient", [](CQVWallData& w) { w.SetDjWHrXsData(-1.0, false); }},
        {"summer coefficient", [](CQVWallData& w) { w.SetWHrXsData(NAN, false); }},
        {"inner coefficient on the record",
         [](CQVWallData& w) { w.WallCharacter.SetNHrXs(0.0, false); }},
        {"layers",
         [](CQVWallData& w) {
             w.SetTimbering(MakeLayers({{200, 0.0, 1.0, 2500, 0.92}}), false);
         }},
        {"the record replaced by an invalid one's",
         [](CQVWallData& w)
         {
             CQVWallData bad = EvaluateWall(Concrete(), 19.0, 23.0, -8.7);
             w.WallCharacter = bad.WallCharacter;
         }},
    };
    for (const auto& c : changes)
    {
        CQVWallData wall = EvaluateWall(Concrete(), 19.0, 23.0, 8.7);
        ASSERT_TRUE(std::isfinite(wall.DjCrXs)) << c.what;
        c.apply(wall);
        EXPECT_NE(wall.Cal(1), Nerova::ErrorNone) << c.what;
        EXPECT_TRUE(std::isnan(wall.DjCrXs)) << c.what;
        EXPECT_NE(wall.Cal(0), Nerova::ErrorNone) << c.what;
        EXPECT_TRUE(std::isnan(wall.WallCharacter.CrXs)) << c.what;
    }
}

TEST(WallValidationReuse, AValidWallAfterAnInvalidOneIsCalculated)
{
    CQVWallData wall = EvaluateWall(Concrete(), 19.0, 23.0, -8.7);
    ASSERT_TRUE(std::isnan(wall.DjCrXs));
    wall.SetNHrXsData(8.7, false);
    EXPECT_EQ(wall.Cal(1), Nerova::ErrorNone);
    EXPECT_EQ(wall.Cal(0), Nerova::ErrorNone);
    // K = 1/(1/8.7 + 0.2/1.74 + 1/23) = 1/0.273364 = 3.6581 (hand-worked).
    EXPECT_NEAR(wall.DjCrXs, 3.6581, 1e-4);
    // A copy calculates the same as its original.
    CQVWallData copy = wall;
    EXPECT_EQ(copy.Cal(1), Nerova::ErrorNone);
    EXPECT_DOUBLE_EQ(copy.DjCrXs, wall.DjCrXs);
}
} // namespace
