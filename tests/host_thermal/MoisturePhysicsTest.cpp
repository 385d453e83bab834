// Moist air, the inner-surface temperature and the steady vapour diffusion (Glaser),
// each against a hand-worked value whose source the case names. Hand-worked values
// were evaluated from the formulas cited in MoisturePhysics.h to more digits than
// compared; printed values of a book are compared within their last digit.

#include "MoisturePhysics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MoisturePhysics;

namespace
{
struct PressureCase
{
    const char* source;
    double theta_C;
    double expected_Pa;
    double tolerance_Pa;
};

TEST(MoisturePhysicsTest, SaturationPressureMatchesTablesAndTheFormula)
{
    const PressureCase cases[] = {
        // The formula's own anchor: 610.5 Pa at 0 °C on both branches.
        {"ISO 13788 Annex E, θ = 0", 0.0, 610.5, 1e-9},
        // Hand-worked from ISO 13788 Annex E: 610.5·e^(17.269·20/257.3) = 2336.95 Pa.
        {"hand-worked, 20 °C over water", 20.0, 2336.95, 0.01},
        // Hand-worked: 610.5·e^(21.875·(−10)/255.5) = 259.33 Pa (over ice).
        {"hand-worked, −10 °C over ice", -10.0, 259.33, 0.01},
        // Printed table value (刘加平《建筑物理》appendix 2, quoted in its worked example
        // "求室内温度 18.5°C、相对湿度 70% 时的露点"): 2129.2 Pa; the formula agrees
        // within 1 Pa.
        {"textbook table, 18.5 °C", 18.5, 2129.2, 1.0},
        // Printed table value at 16 °C used by the same book's condensation example:
        // 1817.2 Pa.
        {"textbook table, 16 °C", 16.0, 1817.2, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(SaturationPressure_Pa(c.theta_C), c.expected_Pa, c.tolerance_Pa) << c.source;
}

TEST(MoisturePhysicsTest, DewPointInvertsTheSaturationPressureOnBothBranches)
{
    // Room air 18 °C, 60 %: p = 0.6·2062.83 = 1237.70 Pa; ln(p/610.5) = 0.706682;
    // td = 237.3·0.706682/(17.269 − 0.706682) = 10.13 °C (hand-worked; the usual printed
    // figure for these design conditions is 10.12 °C).
    EXPECT_NEAR(DewPoint_C(VapourPressure_Pa(18.0, 60.0)), 10.126, 0.001);
    // 200 Pa lies below the triple point: ice branch, ln(200/610.5) = −1.115976;
    // td = 265.5·(−1.115976)/(21.875 + 1.115976) = −12.887 °C (hand-worked).
    EXPECT_NEAR(DewPoint_C(200.0), -12.887, 0.001);
    for (double theta : {-25.0, -3.5, 0.0, 0.4, 10.0, 18.0, 30.0})
        EXPECT_NEAR(DewPoint_C(SaturationPressure_Pa(theta)), theta, 1e-9) << theta;
}

TEST(MoisturePhysicsTest, OutOfDomainInputsGiveNaN)
{
    EXPECT_TRUE(std::isnan(DewPoint_C(0.0)));
    EXPECT_TRUE(std::isnan(DewPoint_C(-5.0)));
    EXPECT_TRUE(std::isnan(DewPoint_C(std::nan(""))));
    EXPECT_TRUE(std::isnan(VapourPressure_Pa(18.0, 0.0)));
    EXPECT_TRUE(std::isnan(VapourPressure_Pa(18.0, 100.5)));
    EXPECT_TRUE(std::isnan(SaturationPressure_Pa(INFINITY)));
    // A vapour-tight layer has no finite resistance; a layer of no thickness has none.
    EXPECT_TRUE(std::isnan(LayerVapourResistance_m2hPa_g(0.01, 0.0)));
    EXPECT_EQ(LayerVapourResistance_m2hPa_g(0.0, 0.0), 0.0);
}

TEST(MoisturePhysicsTest, InnerSurfaceTemperatureOfTheInsulatedBrickWall)
{
    // The insulated 370 brick wall of the thermal notes: R0 = 2.551535 m²·K/W with
    // Ri = 0.11; θi = 18 − 28·0.11/2.551535 = 16.7929 °C (hand-worked).
    EXPECT_NEAR(InnerSurfaceTemperature_C(18.0, -10.0, 1.0 / 0.11, 2.551535), 16.7929, 1e-4);
}

// The condensation example of 刘加平《建筑物理》(热环境例题, 例 2): lime mortar 20 mm
// (λ 0.81, printed H 166.67), foam concrete 50 mm (λ 0.19, H 251.51), vibrated brick
// panel 140 mm (λ 0.81, H 2098.95), listed from the room side; room 16 °C / 60 %,
// heating-period mean outside −4.0 °C / 50 %, printed Ri 0.115 and Re 0.043 (fed in as
// αi = 1/0.115, αe = 1/0.043).
// Printed: R 0.025, 0.263, 0.173, ΣR 0.461. Hand-worked from there (ISO 13788 Annex E
// pressures, GB 50176-2016 7.1.3 line): R0 = 0.618689, q = 32.3264 W/m²; interface
// temperatures from the outer surface −2.610, 2.977, 11.484, 12.283 °C; saturation
// 491.32, 756.17, 1354.85, 1428.13 Pa; Pi = 1090.37, Pe = 218.44 Pa, H0 = 2517.13;
// straight line 218.44, 945.51, 1032.63, 1090.37 Pa. At the foam concrete / brick
// interface 945.51 > 756.17: condensation. Glaser: flow in (1090.37 − 756.17)/418.18
// = 0.79918, out (756.17 − 218.44)/2098.95 = 0.25619, rate 0.54299 g/(m²·h).
std::vector<VapourLayer> TextbookWall()
{
    return {{0.14 / 0.81, 2098.95}, {0.05 / 0.19, 251.51}, {0.02 / 0.81, 166.67}};
}

DiffusionInput TextbookConditions(const std::vector<VapourLayer>& layers)
{
    DiffusionInput in;
    in.Layers = layers.data();
    in.Count = static_cast<int>(layers.size());
    in.AlphaI_W_m2K = 1.0 / 0.115;
    in.AlphaE_W_m2K = 1.0 / 0.043;
    in.Inside_C = 16.0;
    in.InsideRH_pct = 60.0;
    in.Outside_C = -4.0;
    in.OutsideRH_pct = 50.0;
    return in;
}

TEST(MoisturePhysicsTest, TextbookWallCondensesAtTheFoamConcreteBrickInterface)
{
    const std::vector<VapourLayer> layers = TextbookWall();
    // The printed layer resistances, within their last digit.
    EXPECT_NEAR(layers[2].R_m2K_W, 0.025, 0.0005);
    EXPECT_NEAR(layers[1].R_m2K_W, 0.263, 0.0005);
    EXPECT_NEAR(layers[0].R_m2K_W, 0.173, 0.0005);

    const DiffusionResult r = Diffuse(TextbookConditions(layers));
    EXPECT_NEAR(r.TotalH_m2hPa_g, 2517.13, 0.005);
    EXPECT_NEAR(r.InsideVapour_Pa, 1090.37, 0.01);
    EXPECT_NEAR(r.OutsideVapour_Pa, 218.44, 0.01);
    const double temperature[] = {-2.610, 2.977, 11.484, 12.283};
    const double saturation[] = {491.32, 756.17, 1354.85, 1428.13};
    const double line[] = {218.44, 945.51, 1032.63, 1090.37};
    ASSERT_EQ(r.Temperature_C.size(), 4u);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(r.Temperature_C[k], temperature[k], 0.001) << k;
        EXPECT_NEAR(r.Saturation_Pa[k], saturation[k], 0.01) << k;
        EXPECT_NEAR(r.Vapour_Pa[k], line[k], 0.01) << k;
    }
    ASSERT_EQ(r.Planes.size(), 1u);
    EXPECT_EQ(r.Planes[0].Interface, 1);
    EXPECT_NEAR(r.Planes[0].Rate_g_m2h, 0.54299, 1e-4);
    // The condensing line is held at saturation at the plane and runs straight to
    // the room's pressure through the mortar and the foam concrete.
    EXPECT_NEAR(r.VapourCondensing_Pa[1], 756.17, 0.01);
    EXPECT_NEAR(r.VapourCondensing_Pa[3], 1090.37, 0.01);
    EXPECT_NEAR(r.VapourCondensing_Pa[2], 1090.37 - 0.79918 * 166.67, 0.05);
    EXPECT_NEAR(r.VapourCondensing_Pa[0], 218.44, 0.01);
}

TEST(MoisturePhysicsTest, InsulatedBrickWallStaysBelowSaturation)
{
    // Cement mortar 20 (μ 2.1e-5) / EPS 80 (λc 0.039·1.2, μ 1.2e-5) / brick 370 (λ 0.57,
    // μ 1.05e-4) / cement mortar 20, outer face first; 18 °C / 60 % inside, −1.6 °C /
    // 50 % outside, Ri 0.11, Re 0.04. Hand-worked: H 952.38, 6666.67, 3523.81, 952.38
    // (H0 12095.24); at the EPS / brick interface t = 12.004 °C, ps = 1402.13 Pa, the
    // line 878.59 Pa; at the mortar / EPS interface −1.128 °C, 556.12 Pa against
    // 343.74 Pa: no plane.
    const std::vector<VapourLayer> layers = {{0.02 / 0.93, 0.02 / 2.1e-5},
                                             {0.08 / (0.039 * 1.2), 0.08 / 1.2e-5},
                                             {0.37 / 0.57, 0.37 / 1.05e-4},
                                             {0.02 / 0.93, 0.02 / 2.1e-5}};
    DiffusionInput in;
    in.Layers = layers.data();
    in.Count = 4;
    in.AlphaI_W_m2K = 1.0 / 0.11;
    in.AlphaE_W_m2K = 1.0 / 0.04;
    in.Inside_C = 18.0;
    in.InsideRH_pct = 60.0;
    in.Outside_C = -1.6;
    in.OutsideRH_pct = 50.0;
    const DiffusionResult r = Diffuse(in);
    EXPECT_TRUE(r.Planes.empty());
    EXPECT_NEAR(r.TotalH_m2hPa_g, 12095.24, 0.01);
    EXPECT_NEAR(r.Temperature_C[2], 12.004, 0.001);
    EXPECT_NEAR(r.Saturation_Pa[2], 1402.13, 0.01);
    EXPECT_NEAR(r.Vapour_Pa[2], 878.59, 0.01);
    EXPECT_NEAR(r.Vapour_Pa[1], 343.74, 0.01);
    EXPECT_EQ(r.VapourCondensing_Pa, r.Vapour_Pa);
}

TEST(MoisturePhysicsTest, TwoPlanesWhenTwoTightLayersEachHaveAColdRoomSideFace)
{
    // Outer face first: a tight skin (R 0.05, H 2000), an insulating permeable layer
    // (R 1.0, H 10), a second tight layer (0.05, 2000) and another insulating permeable
    // layer (1.0, 10). Room 20 °C / 60 %, outside −5 °C / 80 %, αi 8, αe 25.
    // Hand-worked: R0 = 2.265, q = 11.0375 W/m²; interfaces from the outer surface
    // −4.559, −4.007, 7.031, 7.583, 18.620 °C; ps 416.60, 436.64, 1003.46, 1042.12,
    // 2144.67 Pa at x (from the room) 4020, 2020, 2010, 10, 0; Pi 1402.17, Pe 320.94.
    // The taut line bends at interface 3 (in (1402.17 − 1042.12)/10 = 36.0051, out
    // (1042.12 − 436.64)/2010 = 0.30123: 35.7039 g/(m²·h)) and at interface 1 (in
    // 0.30123, out (436.64 − 320.94)/2000 = 0.05785: 0.24339); interface 2 lies above it.
    const std::vector<VapourLayer> layers = {
        {0.05, 2000.0}, {1.0, 10.0}, {0.05, 2000.0}, {1.0, 10.0}};
    DiffusionInput in;
    in.Layers = layers.data();
    in.Count = 4;
    in.AlphaI_W_m2K = 8.0;
    in.AlphaE_W_m2K = 25.0;
    in.Inside_C = 20.0;
    in.InsideRH_pct = 60.0;
    in.Outside_C = -5.0;
    in.OutsideRH_pct = 80.0;
    const DiffusionResult r = Diffuse(in);
    ASSERT_EQ(r.Planes.size(), 2u);
    EXPECT_EQ(r.Planes[0].Interface, 1);
    EXPECT_EQ(r.Planes[1].Interface, 3);
    EXPECT_NEAR(r.Planes[0].Rate_g_m2h, 0.24339, 1e-4);
    EXPECT_NEAR(r.Planes[1].Rate_g_m2h, 35.7039, 1e-3);
    // Interface 2 lies 2000 further out on the line from plane 3 to plane 1.
    EXPECT_NEAR(r.VapourCondensing_Pa[2], 1042.12 - 0.30123 * 2000.0, 0.02);
}

TEST(MoisturePhysicsTest, GainAndRequiredResistanceOfTheTextbookWall)
{
    // Foam concrete ρ0 500, δ 0.05 m, the textbook wall's rate 0.54299 g/(m²·h), a
    // heating period of 125 days: Δw = 24·125·0.54299/(10·500·0.05) = 6.516 %
    // (hand-worked), above the 4 % GB 50176 allows porous concrete.
    EXPECT_NEAR(MoistureGain_pct(0.54299, 125.0, 500.0, 0.05), 6.516, 0.001);
    // H0,i = (1090.37 − 756.17)/(10·500·0.05·4/(24·125) + (756.17 − 218.44)/2098.95)
    //      = 334.20/(0.333333 + 0.256190) = 566.90 m²·h·Pa/g (hand-worked): the actual
    // 418.18 is too little.
    EXPECT_NEAR(RequiredInnerVapourResistance_m2hPa_g(1090.37, 756.17, 218.44, 2098.95, 500.0, 0.05,
                                                      4.0, 125.0),
                566.90, 0.01);
    // With exactly the required resistance inside the plane the gain is the allowance.
    const double required = RequiredInnerVapourResistance_m2hPa_g(1090.37, 756.17, 218.44, 2098.95,
                                                                  500.0, 0.05, 4.0, 125.0);
    const double rate = (1090.37 - 756.17) / required - (756.17 - 218.44) / 2098.95;
    EXPECT_NEAR(MoistureGain_pct(rate, 125.0, 500.0, 0.05), 4.0, 1e-9);
    EXPECT_TRUE(std::isnan(MoistureGain_pct(1.0, 120.0, 0.0, 0.05)));
}
} // namespace
