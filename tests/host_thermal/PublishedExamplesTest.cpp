// Published examples: each case gives its source, the printed figures and the tolerance
// (published figures are rounded: we compare within their last printed digit unless the
// comment says otherwise). The printed surface coefficients are fed in as printed
// (αi = 1/Rsi, αe = 1/Rse) for both the summer and the winter outer coefficient.

#include "TestLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using thermal_test::EvaluateWall;
using thermal_test::LayerSpec;
using thermal_test::MakeLayers;

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Published
{
    double value;
    double tolerance;
};

struct Example
{
    const char* name;
    CQVArray<CQVTimberingData> layers; // outer face first
    double alphaI_W_m2K;
    double alphaE_W_m2K;
    Published u;       // W/(m²·K)
    Published sumR;    // ΣR of the layers, m²·K/W
    Published r0;      // total resistance, m²·K/W
    Published y12;     // |Y12|, W/(m²·K) (exact method only)
    Published delay_h; // time lag of Y12, h (exact method only)
};

std::vector<Example> Examples()
{
    return {
        // ISO 13786, Annex D.1: 200 mm concrete, Rsi 0.13, Rse 0.04. Printed: U 3.56,
        // |Y12| 1.83 W/(m²·K), time shift of Y12 −5.7 h (a lag of 5.7 h).
        {"ISO13786_D1_concrete",
         MakeLayers({{200, 1.8, 1.0, 2400, 1.0}}),
         1.0 / 0.13,
         1.0 / 0.04,
         {3.56, 0.005},
         {kNone, 0},
         {kNone, 0},
         {1.83, 0.005},
         {5.7, 0.05}},
        // Insulated 370 mm brick wall (building-physics exam problem): cement mortar 20
        // (λ 0.93) / EPS 80 (λ 0.039, a 1.2) / red brick 370 (λ 0.57) / cement mortar 20,
        // Ri 0.11, Re 0.04. Printed: ΣR 2.403, K 0.39. The printed ΣR adds per-layer
        // resistances rounded to three decimals (0.022 + 1.709 + 0.650 + 0.022); the exact
        // sum is 2.4015, so ΣR is compared within 0.002. Densities and specific heats are
        // not printed (they do not enter K); GB 50176 table values are used.
        {"exam_insulated_brick_370",
         MakeLayers({{20, 0.93, 1.0, 1800, 1.05},
                     {80, 0.039, 1.2, 20, 1.38},
                     {370, 0.57, 1.0, 1700, 1.05},
                     {20, 0.93, 1.0, 1800, 1.05}}),
         1.0 / 0.11,
         1.0 / 0.04,
         {0.39, 0.005},
         {2.403, 0.002},
         {kNone, 0},
         {kNone, 0},
         {kNone, 0}},
        // Sandwich wall (calculation sheet): tile 10 (1.10) / mortar 20 (0.93) / RC 60
        // (1.74) / EPS 50 (0.042, a 1.10) / RC 60 / XPS 40 (0.030, a 1.10) / gypsum 10
        // (0.33), Ri 0.11, Re 0.05. Printed: ΣR 2.42, R0 2.58, K 0.39. Densities and
        // specific heats are not printed; GB 50176 table values are used.
        {"sheet_sandwich_wall",
         MakeLayers({{10, 1.10, 1.0, 2000, 0.92},
                     {20, 0.93, 1.0, 1800, 1.05},
                     {60, 1.74, 1.0, 2500, 0.92},
                     {50, 0.042, 1.10, 20, 1.38},
                     {60, 1.74, 1.0, 2500, 0.92},
                     {40, 0.030, 1.10, 30, 1.38},
                     {10, 0.33, 1.0, 1050, 1.05}}),
         1.0 / 0.11,
         1.0 / 0.05,
         {0.39, 0.005},
         {2.42, 0.005},
         {2.58, 0.005},
         {kNone, 0},
         {kNone, 0}},
        // ANSI/ASHRAE Standard 140 (BESTEST), light-weight case exterior wall: wood siding
        // 9 mm (0.14, 530, 0.90) / fiberglass 66 mm (0.04, 12, 0.84) / plasterboard 12 mm
        // (0.16, 950, 0.84), hi 8.29, he 29.3. Printed: U 0.514.
        {"BESTEST_light_wall",
         MakeLayers(
             {{9, 0.14, 1.0, 530, 0.90}, {66, 0.04, 1.0, 12, 0.84}, {12, 0.16, 1.0, 950, 0.84}}),
         8.29,
         29.3,
         {0.514, 0.0005},
         {kNone, 0},
         {kNone, 0},
         {kNone, 0},
         {kNone, 0}},
        // ANSI/ASHRAE Standard 140 (BESTEST), heavy-weight case exterior wall: wood siding
        // 9 mm / foam 61.5 mm (0.04, 10, 1.4) / concrete block 100 mm (0.51, 1400, 1.0),
        // hi 8.29, he 29.3. Printed: U 0.512.
        {"BESTEST_heavy_wall",
         MakeLayers(
             {{9, 0.14, 1.0, 530, 0.90}, {61.5, 0.04, 1.0, 10, 1.4}, {100, 0.51, 1.0, 1400, 1.0}}),
         8.29,
         29.3,
         {0.512, 0.0005},
         {kNone, 0},
         {kNone, 0},
         {kNone, 0},
         {kNone, 0}},
    };
}

void ExpectPublished(double actual, const Published& published, const std::string& what)
{
    if (std::isnan(published.value))
        return;
    EXPECT_NEAR(actual, published.value, published.tolerance) << what;
}

TEST(PublishedExamples, SteadyAndPeriodicFiguresMatch)
{
    for (const Example& example : Examples())
    {
        for (const Nerova::ThermalMethod method :
             {Nerova::ThermalMethodGB50176, Nerova::ThermalMethodISO13786})
        {
            const std::string what =
                std::string(example.name) + " / " + Nerova::ThermalMethodName(method);
            const CQVWallData wall =
                EvaluateWall(example.layers, example.alphaE_W_m2K, example.alphaE_W_m2K,
                             example.alphaI_W_m2K, method);
            ASSERT_EQ(wall.WallCharacter.GetLastError(), Nerova::ErrorNone) << what;

            const double u = wall.WallCharacter.CrXs;
            ExpectPublished(u, example.u, what + " summer U");
            ExpectPublished(wall.DjCrXs, example.u, what + " winter U");
            ExpectPublished(1.0 / u, example.r0, what + " R0");
            ExpectPublished(1.0 / u - 1.0 / example.alphaI_W_m2K - 1.0 / example.alphaE_W_m2K,
                            example.sumR, what + " sum R");
            if (method == Nerova::ThermalMethodISO13786)
            {
                // ν0 = αi/|Y12|, so |Y12| = αi/ν0.
                ExpectPublished(example.alphaI_W_m2K / wall.WallCharacter.CrSj, example.y12,
                                what + " |Y12|");
                ExpectPublished(wall.WallCharacter.CrYc, example.delay_h, what + " delay");
            }
        }
    }
}
} // namespace
