// The wall calculator against hand calculations with the GB 50176 formulas, its handling
// of invalid input, the empty wall, the delay clamp, phase unwrapping of the exact method,
// the method given and the record semantics (seasons, recalculation, copies).

#include "CQVCrXs.h"
#include "DisplayText.h"
#include "TestLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using thermal_test::EvaluateWall;
using thermal_test::FillWall;
using thermal_test::MakeLayers;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every result of a wall after Cal(1) and Cal(0).
std::vector<double> AllResults(const CQVWallData& wall)
{
    const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
    return {w.CrXs, w.CrSj, w.CrYc, w.D, w.Ye, w.Yi, wall.DjCrXs, wall.NCrXs};
}

struct HandCase
{
    const char* name;
    CQVArray<CQVTimberingData> layers;
    double u_summer, u_winter, u_inner, D, Ye, Yi, attenuation, delay_h;
};

// Worked by hand with αi 8.7, αe,s 19.0, αe,w 23.0 (the defaults) and
// S = √(2π·λc·c·ρ/(3.6·24)) = 0.269670·√(λc·c·ρ).
std::vector<HandCase> HandCases()
{
    return {
        // 200 mm reinforced concrete (λ 1.74, ρ 2500, c 0.92): R = 0.2/1.74 = 0.114943;
        // S = 0.269670·√4002 = 17.0597; D = 1.96089 ≥ 1, so Ye = Yi = S.
        // ν0 = 0.9·e^(1.96089/√2)·(17.0597 + 8.7)/(17.0597 + 17.0597)·(17.0597 + 19)/19
        //    = 0.9·4.00105·0.754987·1.897879 = 5.15969.
        // ξ0 = [40.5·1.96089 − atan(8.7/(8.7 + √2·17.0597)) + atan(17.0597/(17.0597 + √2·19))]/15
        //    = [79.4159 − 14.8440 + 21.2232]/15 = 5.71967 h.
        // K summer = 1/(1/8.7 + 0.114943 + 1/19) = 3.53961; winter with 1/23: 3.65810;
        // inner 1/(2/8.7 + 0.114943) = 2.90000.
        {"concrete_200", MakeLayers({{200, 1.74, 1.0, 2500, 0.92}}), 3.53961, 3.65810, 2.90000,
         1.96089, 17.0597, 17.0597, 5.15969, 5.71967},
        // EPS 50 mm (λ 0.042, ρ 30, c 1.38) outside the same concrete. EPS: R = 1.190476,
        // S = 0.355597, D = 0.423330 < 1. Outwards from the room: Y(concrete) = 17.0597
        // (D ≥ 1), Y(EPS) = (1.190476·0.355597² + 17.0597)/(1 + 1.190476·17.0597) = 0.807645.
        // Inwards from outside: Y(EPS) = (0.150535 + 19)/(1 + 22.6190) = 0.810809, then the
        // concrete gives Yi = 17.0597. Π = (17.0597 + 8.7)/(17.0597 + 17.0597)·
        // (0.355597 + 17.0597)/(0.355597 + 0.807645) = 0.754987·14.97136 = 11.30318;
        // ν0 = 0.9·e^(2.384216/√2)·11.30318·(0.807645 + 19)/19 = 57.2397.
        // ξ0 = [96.5607 − 14.8440 + atan(0.807645/(0.807645 + 26.8701))]/15
        //    = [96.5607 − 14.8440 + 1.6714]/15 = 5.55921 h.
        {"eps_on_concrete", MakeLayers({{50, 0.042, 1.0, 30, 1.38}, {200, 1.74, 1.0, 2500, 0.92}}),
         0.678890, 0.683135, 0.651337, 2.38422, 0.807645, 17.0597, 57.2397, 5.55921},
    };
}

TEST(WallCalculator, MatchesHandCalculationWithGb50176Formulas)
{
    for (const HandCase& c : HandCases())
    {
        const CQVWallData wall = EvaluateWall(c.layers, 19.0, 23.0, 8.7);
        const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
        // Hand figures carry six significant digits.
        auto near = [](double expected) { return std::fabs(expected) * 2e-5; };
        EXPECT_NEAR(w.CrXs, c.u_summer, near(c.u_summer)) << c.name;
        EXPECT_NEAR(wall.DjCrXs, c.u_winter, near(c.u_winter)) << c.name;
        EXPECT_NEAR(wall.NCrXs, c.u_inner, near(c.u_inner)) << c.name;
        EXPECT_NEAR(w.D, c.D, near(c.D)) << c.name;
        EXPECT_NEAR(w.Ye, c.Ye, near(c.Ye)) << c.name;
        EXPECT_NEAR(w.Yi, c.Yi, near(c.Yi)) << c.name;
        EXPECT_NEAR(w.CrSj, c.attenuation, near(c.attenuation)) << c.name;
        EXPECT_NEAR(w.CrYc, c.delay_h, near(c.delay_h)) << c.name;
    }
}

TEST(WallCalculator, CorrectedConductivityEntersHeatStorageAndPenetrationDepth)
{
    // Outer face first: EPS 60 mm (λ 0.039, a 1.20, ρ 20, c 1.38) / aerated concrete
    // 200 mm (λ 0.18, a 1.25, ρ 600, c 1.05); αi 8.7, αe,s 19, αe,w 23. Both factors are
    // ≠ 1, so λc = λ·a must be used in R, in S (GB) and in δ and the layer matrix (ISO).
    //
    // Steady: λc = 0.0468 and 0.225; R = 0.06/0.0468 = 1.282051, 0.2/0.225 = 0.888889;
    // ΣR = 2.170940; K summer = 1/(0.114943 + 2.170940 + 0.052632) = 0.427622.
    //
    // GB 50176, S = 0.269670·√(λc·c·ρ):
    //   EPS      S = 0.269670·√(0.0468·1.38·20)   = 0.306486, D = 1.282051·0.306486 = 0.392931
    //   concrete S = 0.269670·√(0.225·1.05·600)   = 3.210662, D = 0.888889·3.210662 = 2.853922
    //   D = 3.246853.
    //   Ye, from the room: concrete D ≥ 1 → Y = S = 3.210662; EPS
    //   Y = (1.282051·0.306486² + 3.210662)/(1 + 1.282051·3.210662) = 0.651082 = Ye.
    //   Yi, from outside: EPS (1.282051·0.306486² + 19)/(1 + 1.282051·19) = 0.753991; then
    //   the concrete (D ≥ 1) gives Yi = 3.210662.
    //   Π = (3.210662 + 8.7)/(3.210662 + 3.210662) · (0.306486 + 3.210662)/(0.306486 + 0.651082)
    //     = 1.854861 · 3.672999 = 6.812902.
    //   ν0 = 0.9 · e^(3.246853/√2) · 6.812902 · (0.651082 + 19)/19
    //      = 0.9 · 9.933088 · 6.812902 · 1.034268 = 62.9929.
    //   ξ0 = [40.5·3.246853 − atan(8.7/(8.7 + √2·3.210662)) + atan(0.651082/(0.651082 + √2·19))]/15
    //      = [131.4975 − 33.3078 + 1.3552]/15 = 6.63633 h.
    //   With λ instead of λc in S: S = 0.279782 and 2.871703, ν0 = 50.59, ξ0 = 5.66 h.
    //
    // ISO 13786, δ = √(λc·86400/(π·ρ·1000·c)), ξ = d/δ:
    //   concrete (inside, first) δ = √(0.225·86400/(π·600·1050)) = 0.099107 m,
    //            ξ = 0.2/0.099107 = 2.018027;
    //   EPS      δ = √(0.0468·86400/(π·20·1380)) = 0.215949 m, ξ = 0.06/0.215949 = 0.277844.
    //   Layer matrices (Z22 = Z11):
    //   concrete Z11 = −1.655582 + 3.331839i, Z12 = −0.408228 − 1.112149i,
    //            Z21 = 11.464423 − 4.208158i;
    //   EPS      Z11 = 0.999007 + 0.077192i, Z12 = −1.281797 − 0.032989i,
    //            Z21 = 0.003099 − 0.120404i.
    //   Z = Z_se · Z_EPS · Z_concrete · Z_si gives Z12 = 4.016122 − 6.492784i,
    //   |Z12| = 7.634492, Y12 = −1/Z12 = −0.068904 − 0.111396i, |Y12| = 0.130984,
    //   arg Y12 = −121.7389° (no wrap: the lag is under 12 h).
    //   ν0 = 8.7 · 7.634492 = 66.4201; ξ0 = 121.7389/360 · 24 = 8.11593 h.
    //   With λ instead of λc in δ and the matrix: ν0 = 97.40, ξ0 = 9.01 h.
    const CQVArray<CQVTimberingData> layers =
        MakeLayers({{60, 0.039, 1.20, 20, 1.38}, {200, 0.18, 1.25, 600, 1.05}});
    const CQVWallData gb = EvaluateWall(layers, 19.0, 23.0, 8.7, Nerova::ThermalMethodGB50176);
    const CQVWallData iso = EvaluateWall(layers, 19.0, 23.0, 8.7, Nerova::ThermalMethodISO13786);
    auto near = [](double expected) { return std::fabs(expected) * 2e-5; };
    for (const CQVWallData* wall : {&gb, &iso})
    {
        EXPECT_NEAR(wall->WallCharacter.CrXs, 0.427622, near(0.427622));
        EXPECT_NEAR(wall->WallCharacter.D, 3.246853, near(3.246853));
    }
    const QVTheory::CQVTheroyArray& theory = gb.WallCharacter.GetTimberingData();
    EXPECT_NEAR(theory[0].S, 0.306486, near(0.306486));
    EXPECT_NEAR(theory[1].S, 3.210662, near(3.210662));
    EXPECT_NEAR(gb.WallCharacter.Ye, 0.651082, near(0.651082));
    EXPECT_NEAR(gb.WallCharacter.Yi, 3.210662, near(3.210662));
    EXPECT_NEAR(gb.WallCharacter.CrSj, 62.9929, near(62.9929));
    EXPECT_NEAR(gb.WallCharacter.CrYc, 6.63633, near(6.63633));
    EXPECT_NEAR(iso.WallCharacter.CrSj, 66.4201, near(66.4201));
    EXPECT_NEAR(iso.WallCharacter.CrYc, 8.11593, near(8.11593));
}

TEST(WallCalculator, PerLayerDataOfTheRecordHoldsRSAndD)
{
    const CQVWallData wall = EvaluateWall(
        MakeLayers({{50, 0.042, 1.0, 30, 1.38}, {200, 1.74, 1.0, 2500, 0.92}}), 19.0, 23.0, 8.7);
    const QVTheory::CQVTheroyArray& layers = wall.WallCharacter.GetTimberingData();
    ASSERT_EQ(layers.GetSize(), 2);
    EXPECT_NEAR(layers[0].R, 1.190476, 1e-6);
    EXPECT_NEAR(layers[0].S, 0.355597, 1e-6);
    EXPECT_NEAR(layers[1].D, 1.96089, 1e-5);
}

struct InvalidCase
{
    const char* name;
    CQVArray<CQVTimberingData> layers;
    double outerSummer, outerWinter, inner;
    Nerova::ErrorType error;
};

std::vector<InvalidCase> InvalidCases()
{
    const auto brick = [] { return thermal_test::LayerSpec{240, 0.81, 1.0, 1800, 1.05}; };
    return {
        {"no_conductivity", MakeLayers({brick(), {50, 0.0, 1.0, 30, 1.38}}), 19, 23, 8.7,
         Nerova::ErrorNoConductivity},
        {"factor_zero", MakeLayers({{50, 0.042, 0.0, 30, 1.38}}), 19, 23, 8.7,
         Nerova::ErrorNoConductivity},
        {"negative_conductivity", MakeLayers({{50, -0.042, 1.0, 30, 1.38}}), 19, 23, 8.7,
         Nerova::ErrorNoConductivity},
        {"inner_alpha_zero", MakeLayers({brick()}), 19, 23, 0.0, Nerova::ErrorSurfaceCoefficient},
        {"outer_alphas_zero", MakeLayers({brick()}), 0.0, 0.0, 8.7,
         Nerova::ErrorSurfaceCoefficient},
        {"alpha_negative", MakeLayers({brick()}), -19, -23, 8.7, Nerova::ErrorSurfaceCoefficient},
        // One invalid season invalidates the whole wall, the other season's K included.
        {"outer_winter_zero", MakeLayers({brick()}), 19, 0.0, 8.7, Nerova::ErrorSurfaceCoefficient},
        {"outer_summer_zero", MakeLayers({brick()}), 0.0, 23, 8.7, Nerova::ErrorSurfaceCoefficient},
        {"outer_winter_nan", MakeLayers({brick()}), 19, kNaN, 8.7, Nerova::ErrorNotFinite},
        {"thickness_nan", MakeLayers({brick(), {kNaN, 0.042, 1.0, 30, 1.38}}), 19, 23, 8.7,
         Nerova::ErrorNotFinite},
        {"density_nan", MakeLayers({{240, 0.81, 1.0, kNaN, 1.05}}), 19, 23, 8.7,
         Nerova::ErrorNotFinite},
        {"conductivity_infinite", MakeLayers({{240, kInf, 1.0, 1800, 1.05}}), 19, 23, 8.7,
         Nerova::ErrorNotFinite},
        {"alpha_nan", MakeLayers({brick()}), kNaN, kNaN, 8.7, Nerova::ErrorNotFinite},
        {"negative_thickness", MakeLayers({{-20, 0.81, 1.0, 1800, 1.05}}), 19, 23, 8.7,
         Nerova::ErrorNegativeThickness},
        {"negative_density", MakeLayers({{240, 0.81, 1.0, -1800, 1.05}}), 19, 23, 8.7,
         Nerova::ErrorNegativeMaterial},
    };
}

TEST(WallCalculator, InvalidInputGivesErrorCodeAndNaNEverywhere)
{
    for (const InvalidCase& c : InvalidCases())
    {
        for (const Nerova::ThermalMethod method :
             {Nerova::ThermalMethodGB50176, Nerova::ThermalMethodISO13786})
        {
            const std::string what =
                std::string(c.name) + " / " + Nerova::ThermalMethodName(method);
            CQVWallData wall;
            FillWall(wall, c.layers, c.outerSummer, c.outerWinter, c.inner, method);
            EXPECT_EQ(wall.Cal(1), c.error) << what;
            EXPECT_EQ(wall.Cal(0), c.error) << what;
            for (const double v : AllResults(wall))
            {
                EXPECT_TRUE(std::isnan(v)) << what << ": " << v;
                EXPECT_EQ(Nerova::DblToStr(v, 2), "-") << what;
            }
            for (const QVTheory::tagQVTIMBERINGCHARACTER& layer :
                 wall.WallCharacter.GetTimberingData())
                EXPECT_TRUE(std::isnan(layer.R) && std::isnan(layer.S) && std::isnan(layer.D))
                    << what;
            // Summer alone, then winter alone: each still invalidates everything.
            CQVWallData summerFirst;
            FillWall(summerFirst, c.layers, c.outerSummer, c.outerWinter, c.inner, method);
            EXPECT_EQ(summerFirst.Cal(0), c.error) << what;
            EXPECT_TRUE(std::isnan(summerFirst.NCrXs)) << what;
            EXPECT_TRUE(std::isnan(summerFirst.WallCharacter.CrXs)) << what;
            EXPECT_EQ(summerFirst.Cal(1), c.error) << what;
            EXPECT_TRUE(std::isnan(summerFirst.DjCrXs)) << what;
        }
    }
}

TEST(WallCalculator, InvalidResultsAreClearedByAValidRecalculation)
{
    CQVWallData wall;
    FillWall(wall, MakeLayers({{200, 1.74, 1.0, 2500, 0.92}}), 19.0, 23.0, 0.0);
    EXPECT_NE(wall.Cal(0), Nerova::ErrorNone);
    wall.SetNHrXsData(8.7, true);
    EXPECT_EQ(wall.WallCharacter.GetLastError(), Nerova::ErrorNone);
    EXPECT_NEAR(wall.WallCharacter.CrXs, 3.53961, 1e-4);
    EXPECT_NEAR(wall.DjCrXs, 3.65810, 1e-4);
}

TEST(WallCalculator, BecomingInvalidClearsTheResultsOfTheOtherSeason)
{
    // A valid wall, then an invalid winter coefficient: the summer values of the last
    // calculation must not survive as if they were still valid.
    CQVWallData wall;
    FillWall(wall, MakeLayers({{200, 1.74, 1.0, 2500, 0.92}}), 19.0, 23.0, 8.7);
    ASSERT_EQ(wall.Cal(1), Nerova::ErrorNone);
    ASSERT_EQ(wall.Cal(0), Nerova::ErrorNone);
    EXPECT_EQ(wall.SetDjWHrXsData(0.0, true), Nerova::ErrorSurfaceCoefficient);
    for (const double v : AllResults(wall))
        EXPECT_TRUE(std::isnan(v)) << v;
    EXPECT_EQ(wall.WallCharacter.GetLastError(), Nerova::ErrorSurfaceCoefficient);
}

TEST(WallCalculator, ZeroThicknessLayerContributesNothing)
{
    // A layer of zero thickness counts for nothing, even without conductivity or mass.
    for (const Nerova::ThermalMethod method :
         {Nerova::ThermalMethodGB50176, Nerova::ThermalMethodISO13786})
    {
        const CQVWallData plain =
            EvaluateWall(MakeLayers({{240, 0.81, 1.0, 1800, 1.05}}), 19, 23, 8.7, method);
        const CQVWallData withEmpty = EvaluateWall(
            MakeLayers(
                {{0, 0.0, 1.0, 0, 0}, {240, 0.81, 1.0, 1800, 1.05}, {0, 0.04, 1.0, 20, 1.4}}),
            19, 23, 8.7, method);
        EXPECT_EQ(withEmpty.WallCharacter.GetLastError(), Nerova::ErrorNone);
        const std::vector<double> a = AllResults(plain), b = AllResults(withEmpty);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_DOUBLE_EQ(a[i], b[i]) << i;
    }
}

TEST(WallCalculator, NoLayersEvaluatesTheTwoSurfaces)
{
    const CQVArray<CQVTimberingData> none;
    const CQVWallData gb = EvaluateWall(none, 19.0, 23.0, 8.7);
    const QVTheory::tagQVWALLCHARACTER& w = gb.WallCharacter;
    EXPECT_EQ(w.GetLastError(), Nerova::ErrorNone);
    EXPECT_DOUBLE_EQ(w.CrXs, 1.0 / (1.0 / 8.7 + 1.0 / 19.0));
    EXPECT_DOUBLE_EQ(gb.DjCrXs, 1.0 / (1.0 / 8.7 + 1.0 / 23.0));
    EXPECT_DOUBLE_EQ(gb.NCrXs, 8.7 / 2.0);
    EXPECT_EQ(w.D, 0.0);
    EXPECT_EQ(w.Ye, 8.7);
    EXPECT_EQ(w.Yi, 19.0);
    EXPECT_DOUBLE_EQ(w.CrSj, 0.9 * (8.7 + 19.0) / 19.0);
    EXPECT_NEAR(w.CrYc, 0.0, 1e-12);
    EXPECT_EQ(Nerova::DblToStr(w.CrYc, 1), "0.0");

    // Exact method: Z = Z_se·Z_si, Y12 = 1/(Rsi + Rse), no phase.
    const CQVWallData iso = EvaluateWall(none, 19.0, 23.0, 8.7, Nerova::ThermalMethodISO13786);
    EXPECT_DOUBLE_EQ(iso.WallCharacter.CrSj, 8.7 * (1.0 / 8.7 + 1.0 / 19.0));
    EXPECT_EQ(iso.WallCharacter.CrYc, 0.0);
}

TEST(WallCalculator, LightConstructionDelayIsClampedAtZero)
{
    // 66 mm fiberglass alone (λ 0.04, ρ 12, c 0.84): R 1.65, S 0.171235, D 0.282538;
    // Ye = (1.65·0.171235² + 8.7)/(1 + 1.65·8.7) = 0.569741, Yi = 0.588822;
    // ξ0 = [11.4428 − atan(8.7/(8.7 + √2·0.588822)) + atan(0.569741/(0.569741 + √2·19))]/15
    //    = [11.4428 − 42.3850 + 1.1895]/15 = −1.98 h, shown as 0.
    const CQVWallData wall = EvaluateWall(MakeLayers({{66, 0.04, 1.0, 12, 0.84}}), 19, 23, 8.7);
    EXPECT_EQ(wall.WallCharacter.GetLastError(), Nerova::ErrorNone);
    EXPECT_NEAR(wall.WallCharacter.Yi, 0.588822, 1e-5);
    EXPECT_EQ(wall.WallCharacter.CrYc, 0.0);
    EXPECT_FALSE(std::signbit(wall.WallCharacter.CrYc));
}

TEST(WallCalculator, ExactDelayOfA370BrickWallExceedsTwelveHours)
{
    // 370 mm brick (λ 0.81, ρ 1800, c 1.05): δ = 0.10857 m, ξ = 3.41. The principal
    // argument of Y12 alone would say +11.28 h (a lead); followed through the wall the lag
    // is 24 − 11.28 = 12.72 h, which the GB formula confirms (12.72 h).
    const CQVArray<CQVTimberingData> one = MakeLayers({{370, 0.81, 1.0, 1800, 1.05}});
    const CQVWallData iso = EvaluateWall(one, 19, 23, 8.7, Nerova::ThermalMethodISO13786);
    const CQVWallData gb = EvaluateWall(one, 19, 23, 8.7, Nerova::ThermalMethodGB50176);
    EXPECT_GT(iso.WallCharacter.CrYc, 12.0);
    EXPECT_NEAR(iso.WallCharacter.CrYc, 12.72, 0.01);
    EXPECT_NEAR(gb.WallCharacter.CrYc, 12.72, 0.01);

    // The same brick as 37 layers of 10 mm is the same wall.
    CQVArray<CQVTimberingData> sliced;
    for (int i = 0; i < 37; ++i)
        sliced.Add(one[0]);
    for (CQVTimberingData& layer : sliced)
        layer.SetThick(0.010);
    const CQVWallData isoSliced = EvaluateWall(sliced, 19, 23, 8.7, Nerova::ThermalMethodISO13786);
    EXPECT_NEAR(isoSliced.WallCharacter.CrYc, iso.WallCharacter.CrYc, 1e-9);
    EXPECT_NEAR(isoSliced.WallCharacter.CrSj, iso.WallCharacter.CrSj, 1e-9);
}

TEST(WallCalculator, VeryHeavyWallLagsMoreThanOnePeriod)
{
    // 1 m of brick: ξ ≈ 9.2 rad; the lag passes 24 h and must keep growing with the
    // thickness instead of wrapping.
    double previous = 0.0;
    for (const double mm : {370.0, 700.0, 1000.0, 1300.0})
    {
        const CQVWallData wall = EvaluateWall(MakeLayers({{mm, 0.81, 1.0, 1800, 1.05}}), 19, 23,
                                              8.7, Nerova::ThermalMethodISO13786);
        EXPECT_GT(wall.WallCharacter.CrYc, previous) << mm;
        previous = wall.WallCharacter.CrYc;
    }
    EXPECT_GT(previous, 24.0);
}

TEST(WallCalculator, MasslessLayerIsAPureResistanceInTheExactMethod)
{
    // ρ = 0 has no penetration depth; the layer acts as its resistance, the limit of a
    // nearly massless layer.
    const CQVWallData massless =
        EvaluateWall(MakeLayers({{50, 0.04, 1.0, 0, 1.4}, {200, 1.74, 1.0, 2500, 0.92}}), 19, 23,
                     8.7, Nerova::ThermalMethodISO13786);
    const CQVWallData nearly =
        EvaluateWall(MakeLayers({{50, 0.04, 1.0, 1e-6, 1.4}, {200, 1.74, 1.0, 2500, 0.92}}), 19, 23,
                     8.7, Nerova::ThermalMethodISO13786);
    EXPECT_EQ(massless.WallCharacter.GetLastError(), Nerova::ErrorNone);
    EXPECT_NEAR(massless.WallCharacter.CrSj, nearly.WallCharacter.CrSj, 1e-6);
    EXPECT_NEAR(massless.WallCharacter.CrYc, nearly.WallCharacter.CrYc, 1e-6);
}

TEST(WallCalculator, HarmonicOverflowKeepsTheSteadyCoefficients)
{
    // 1000 m of brick (λ 0.81): ΣR = 1000/0.81 = 1234.5679 m²·K/W is finite, so the K
    // values are defined (K summer = 1/(1/8.7 + 1234.5679 + 1/19) = 8.098901e-4, winter
    // with 1/23: 8.098961e-4, inner 1/(2/8.7 + 1234.5679) = 8.098492e-4); D ≈ 1.3e4 makes
    // e^(D/√2) and the exact matrix overflow, so attenuation, delay, D, Ye and Yi are NaN.
    for (const Nerova::ThermalMethod method :
         {Nerova::ThermalMethodGB50176, Nerova::ThermalMethodISO13786})
    {
        const std::string what = Nerova::ThermalMethodName(method);
        CQVWallData wall;
        FillWall(wall, MakeLayers({{1e6, 0.81, 1.0, 1800, 1.05}}), 19, 23, 8.7, method);
        EXPECT_EQ(wall.Cal(1), Nerova::ErrorNone) << what;
        EXPECT_EQ(wall.Cal(0), Nerova::ErrorHarmonicOverflow) << what;
        const QVTheory::tagQVWALLCHARACTER& w = wall.WallCharacter;
        EXPECT_EQ(w.GetLastError(), Nerova::ErrorHarmonicOverflow) << what;
        EXPECT_NEAR(w.CrXs, 8.098901e-4, 1e-10) << what;
        EXPECT_NEAR(wall.DjCrXs, 8.098961e-4, 1e-10) << what;
        EXPECT_NEAR(wall.NCrXs, 8.098492e-4, 1e-10) << what;
        for (const double v : {w.CrSj, w.CrYc, w.D, w.Ye, w.Yi})
            EXPECT_TRUE(std::isnan(v)) << what << ": " << v;
        const QVTheory::tagQVTIMBERINGCHARACTER& layer = w.GetTimberingData()[0];
        EXPECT_NEAR(layer.R, 1234.5679, 1e-4) << what;
        EXPECT_TRUE(std::isnan(layer.S) && std::isnan(layer.D)) << what;

        // The recalculating setters give the same answer; summer first keeps K inner.
        CQVWallData again;
        FillWall(again, MakeLayers({{1e6, 0.81, 1.0, 1800, 1.05}}), 19, 23, 8.7, method);
        EXPECT_EQ(again.SetNHrXsData(8.7, true), Nerova::ErrorHarmonicOverflow) << what;
        EXPECT_NEAR(again.WallCharacter.CrXs, 8.098901e-4, 1e-10) << what;
        CQVWallData summerOnly;
        FillWall(summerOnly, MakeLayers({{1e6, 0.81, 1.0, 1800, 1.05}}), 19, 23, 8.7, method);
        EXPECT_EQ(summerOnly.Cal(0), Nerova::ErrorHarmonicOverflow) << what;
        EXPECT_NEAR(summerOnly.NCrXs, 8.098492e-4, 1e-10) << what;
    }
}

TEST(WallCalculator, MethodIsTheOneGivenAndNewLayersKeepIt)
{
    // The wall reads no setting: GB 50176 until a method is given; new layers keep it.
    const CQVArray<CQVTimberingData> concrete = MakeLayers({{200, 1.8, 1.0, 2400, 1.0}});
    CQVWallData fresh;
    EXPECT_EQ(fresh.GetThermalMethod(), Nerova::ThermalMethodGB50176);
    fresh.SetTimbering(concrete, false);
    EXPECT_EQ(fresh.GetThermalMethod(), Nerova::ThermalMethodGB50176);

    CQVWallData wall;
    wall.SetThermalMethod(Nerova::ThermalMethodISO13786);
    wall.SetTimbering(concrete, false);
    EXPECT_EQ(wall.GetThermalMethod(), Nerova::ThermalMethodISO13786);
    const CQVWallData iso = EvaluateWall(concrete, 19, 23, 8.7, Nerova::ThermalMethodISO13786);
    const CQVWallData gb = EvaluateWall(concrete, 19, 23, 8.7, Nerova::ThermalMethodGB50176);
    EXPECT_EQ(wall.Cal(0), Nerova::ErrorNone);
    EXPECT_EQ(wall.WallCharacter.CrYc, iso.WallCharacter.CrYc);
    EXPECT_NE(iso.WallCharacter.CrYc, gb.WallCharacter.CrYc);
}

TEST(WallCalculator, SeasonsAreComputedSeparately)
{
    CQVWallData wall;
    FillWall(wall, MakeLayers({{200, 1.74, 1.0, 2500, 0.92}}), 19.0, 23.0, 8.7);
    EXPECT_TRUE(std::isnan(wall.WallCharacter.CrXs));
    EXPECT_TRUE(std::isnan(wall.DjCrXs));
    EXPECT_EQ(wall.Cal(1), Nerova::ErrorNone);
    EXPECT_NEAR(wall.DjCrXs, 3.65810, 1e-4);
    EXPECT_NEAR(wall.NCrXs, 2.90000, 1e-4);
    EXPECT_TRUE(std::isnan(wall.WallCharacter.CrXs));
    EXPECT_EQ(wall.Cal(0), Nerova::ErrorNone);
    EXPECT_NEAR(wall.WallCharacter.CrXs, 3.53961, 1e-4);
}

TEST(WallCalculator, RecordRecalculatesOnSetWHrXsWithTrue)
{
    // The catalog search sets the layers on the wall, then the two summer coefficients on
    // its record, and reads the record.
    CQVWallData wall;
    wall.SetTimbering(MakeLayers({{200, 1.74, 1.0, 2500, 0.92}}), false);
    QVTheory::tagQVWALLCHARACTER& record = wall.WallCharacter;
    record.SetNHrXs(8.7, false);
    EXPECT_TRUE(std::isnan(record.CrXs));
    EXPECT_EQ(record.SetWHrXs(19.0, true), Nerova::ErrorNone);
    EXPECT_NEAR(record.CrXs, 3.53961, 1e-4);
    EXPECT_NEAR(record.CrSj, 5.15969, 1e-4);
    EXPECT_NEAR(record.CrYc, 5.71967, 1e-4);
    EXPECT_NEAR(record.D, 1.96089, 1e-4);
}

TEST(WallCalculator, CopyCarriesEverything)
{
    CQVWallData wall;
    wall.BSCId = 42;
    wall.Name = "外墙 240";
    FillWall(wall, MakeLayers({{240, 0.81, 1.0, 1800, 1.05}}), 18.0, 21.0, 8.0,
             Nerova::ThermalMethodISO13786);
    wall.Cal(1);
    wall.Cal(0);

    CQVWallData copy;
    copy = wall;
    EXPECT_EQ(copy.BSCId, 42);
    EXPECT_EQ(copy.Name, "外墙 240");
    EXPECT_EQ(copy.GetWHrXsData(), 18.0);
    EXPECT_EQ(copy.GetDjWHrXsData(), 21.0);
    EXPECT_EQ(copy.GetNHrXsData(), 8.0);
    EXPECT_EQ(copy.GetThermalMethod(), Nerova::ThermalMethodISO13786);
    EXPECT_EQ(copy.DjCrXs, wall.DjCrXs);
    EXPECT_EQ(copy.NCrXs, wall.NCrXs);
    EXPECT_EQ(copy.WallCharacter.CrYc, wall.WallCharacter.CrYc);
    ASSERT_EQ(copy.GetTimbering().GetSize(), 1);
    EXPECT_EQ(copy.GetTimbering()[0].GetThick(), 0.24);
    // The copy recalculates on its own data.
    copy.SetTimbering(CQVArray<CQVTimberingData>(), true);
    EXPECT_NE(copy.WallCharacter.CrXs, wall.WallCharacter.CrXs);
    EXPECT_EQ(wall.GetTimbering().GetSize(), 1);
}

TEST(WallCalculator, FreshWallStandsForNoConstruction)
{
    const CQVWallData wall;
    EXPECT_EQ(wall.BSCId, -1);
    EXPECT_TRUE(wall.Name.IsEmpty());
    EXPECT_EQ(wall.GetWHrXsData(), 19.0);
    EXPECT_EQ(wall.GetDjWHrXsData(), 23.0);
    EXPECT_EQ(wall.GetNHrXsData(), 8.7);
    EXPECT_EQ(wall.GetTimbering().GetSize(), 0);

    CQVCrXs crXs;
    crXs[0] = crXs[1] = crXs[2] = crXs[7] = 1.0;
    crXs.Init();
    EXPECT_EQ(crXs.GetWHrXs(), 19.0);
    EXPECT_EQ(crXs.GetDjWHrXs(), 23.0);
    EXPECT_EQ(crXs.GetNHrXs(), 8.7);
    EXPECT_EQ(crXs[7], 0.0);
}
} // namespace
