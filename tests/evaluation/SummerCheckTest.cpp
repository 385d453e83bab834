// The summer heat-insulation check on evaluated walls: hand-worked sol-air and
// inner-surface figures, the ISO 13786 example, both room kinds' verdicts, and "not
// possible" with its reason when an input is missing.

#include "SummerCheck.h"
#include "CQVMateralData.h"
#include "ConstructionEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Spec
{
    double mm, lambda, rho, c;
};

CQVWallData Evaluated(std::initializer_list<Spec> specs, double alphaE, double alphaI)
{
    CQVArray<CQVTimberingData> layers;
    for (const Spec& s : specs)
    {
        CQVMateralData material;
        material.SetBRr(s.c);
        material.SetDrXs(s.lambda);
        material.SetGMD(s.rho);
        CQVTimberingData layer;
        envcat::FillLayer(layer, material, s.mm, 1.0, envcat::LayerIdentity::None);
        layers.Add(layer);
    }
    CQVWallData wall;
    envcat::FillAndCalculate(wall, layers, {alphaE, 23.0, alphaI}, Nerova::ThermalMethodISO13786);
    return wall;
}

// The day of the hand-worked case: air mean 32 °C, max 38 °C at 15:00; radiation on
// the roof mean 300, max 600 W/m² at 12:00.
envcat::SummerDesignDay HandDay()
{
    envcat::SummerDesignDay d;
    d.Orientation = "屋面";
    d.AirMaxC = 38.0;
    d.AirMeanC = 32.0;
    d.AirMaxHour = 15.0;
    d.SolarMax = 600.0;
    d.SolarMean = 300.0;
    d.SolarMaxHour = 12.0;
    d.Source = "hand-worked case";
    return d;
}

envcat::SummerRoom Conditioned(double roomC, double allowanceK)
{
    envcat::SummerRoom r;
    r.Ventilation = envcat::SummerRoom::Kind::AirConditioned;
    r.RoomC = roomC;
    r.AllowanceK = allowanceK;
    return r;
}

// Worked by hand, ρs 0.7, αe 19, αi 8.7, a board of R 2.0 without heat capacity:
// sol-air mean 32 + 0.7·300/19 = 43.0526 °C; its wave is the sum of 6 K at 15:00 and
// 0.7·300/19 = 11.0526 K at 12:00, the phasor (−15.2953, 4.2426): amplitude 15.8727 K,
// peak 58.925 °C at 13.03 h. Rsi/R0 = 0.114943/2.167575 = 0.053028.
// Air-conditioned at 26 °C: θsi mean 26 + 0.053028·17.0526 = 26.9043, amplitude
// 0.053028·15.8727 = 0.8417: θi,max 27.746 °C at 13.03 h.
// Naturally ventilated (room air = outdoor air): θsi = 0.946972·θe + 0.053028·θsa: mean
// 32.5861, phasor (−4.8287, 4.2426), amplitude 6.4278: θi,max 39.014 °C at 14.75 h,
// above the outdoor 38 °C.
TEST(SummerCheckTest, HandWorkedMasslessRoof)
{
    const CQVWallData board = Evaluated({{80, 0.04, 0, 0}}, 19.0, 8.7);
    const envcat::SummerCheck ac = envcat::CheckSummer(board, 0.7, HandDay(), Conditioned(26, 2));
    ASSERT_TRUE(ac.Possible) << ac.Reason;
    EXPECT_EQ(ac.Harmonics, 1);
    EXPECT_NEAR(ac.SolAirMeanC, 43.0526, 1e-4);
    EXPECT_NEAR(ac.SolAirMaxC, 58.925, 1e-3);
    EXPECT_NEAR(ac.SolAirMaxHour, 13.03, 0.01);
    EXPECT_NEAR(ac.InnerMeanC, 26.9043, 1e-4);
    EXPECT_NEAR(ac.InnerMaxC, 27.746, 1e-3);
    EXPECT_NEAR(ac.InnerMaxHour, 13.03, 0.01);
    EXPECT_DOUBLE_EQ(ac.LimitC, 28.0);
    EXPECT_TRUE(ac.Passes);
    // The same roof against a smaller allowance fails.
    EXPECT_FALSE(envcat::CheckSummer(board, 0.7, HandDay(), Conditioned(26, 1.5)).Passes);

    const envcat::SummerCheck nv = envcat::CheckSummer(board, 0.7, HandDay(), envcat::SummerRoom());
    ASSERT_TRUE(nv.Possible) << nv.Reason;
    EXPECT_NEAR(nv.InnerMeanC, 32.5861, 1e-4);
    EXPECT_NEAR(nv.InnerMaxC, 39.014, 1e-3);
    EXPECT_NEAR(nv.InnerMaxHour, 14.75, 0.01);
    EXPECT_DOUBLE_EQ(nv.LimitC, 38.0);
    EXPECT_FALSE(nv.Passes);
    EXPECT_NE(envcat::SummerSummaryLine(nv).find("不满足"), std::string::npos);
}

// ISO 13786 Annex D.1 (200 mm concrete, Rsi 0.13, Rse 0.04; printed U 3.56,
// |Y12| 1.83, time shift −5.7 h) as a roof of an air-conditioned room at 26 °C, with a
// black surface (ρs 1) under a radiation wave that makes the sol-air temperature
// mean 30 °C, peak 40 °C at 12:00 with constant air at 30 °C: by the printed figures
// θi,max = 26 + 0.13·(3.56·4 + 1.83·10) = 30.23 °C at 17.7 h.
TEST(SummerCheckTest, Iso13786ExampleAsAConditionedRoof)
{
    const CQVWallData concrete = Evaluated({{200, 1.8, 2400, 1.0}}, 1 / 0.04, 1 / 0.13);
    envcat::SummerDesignDay d;
    d.AirMaxC = d.AirMeanC = 30.0;
    d.AirMaxHour = 15.0;
    d.SolarMean = 0.0;
    d.SolarMax = 10.0 / 0.04; // ρs·ΔI/αe = 10 K
    d.SolarMaxHour = 12.0;
    const envcat::SummerCheck c = envcat::CheckSummer(concrete, 1.0, d, Conditioned(26, 3));
    ASSERT_TRUE(c.Possible) << c.Reason;
    EXPECT_NEAR(c.InnerMaxC, 30.23, 0.01);
    EXPECT_NEAR(c.InnerMaxHour, 17.7, 0.06);
    EXPECT_FALSE(c.Passes); // 30.23 > 29
}

// A heavy roof delays and damps the wave: with hourly data the check takes twelve
// harmonics, and a day given hour by hour as a cosine gives the same answer as the day
// given by its maximum and mean.
TEST(SummerCheckTest, HourlyDayMatchesItsCosine)
{
    const CQVWallData roof = Evaluated(
        {{40, 0.93, 1800, 1.05}, {50, 0.03, 35, 1.38}, {120, 1.74, 2500, 0.92}}, 19.0, 8.7);
    envcat::SummerDesignDay hourly = HandDay();
    const double kOmega = 2 * 3.14159265358979323846 / 24;
    for (int k = 1; k <= 24; ++k)
    {
        hourly.AirHourly.push_back(32 + 6 * std::cos(kOmega * (k - 15)));
        hourly.SolarHourly.push_back(300 + 300 * std::cos(kOmega * (k - 12)));
    }
    const envcat::SummerCheck a = envcat::CheckSummer(roof, 0.7, HandDay(), envcat::SummerRoom());
    const envcat::SummerCheck b = envcat::CheckSummer(roof, 0.7, hourly, envcat::SummerRoom());
    ASSERT_TRUE(a.Possible && b.Possible) << a.Reason << b.Reason;
    EXPECT_EQ(b.Harmonics, 12);
    EXPECT_NEAR(a.InnerMaxC, b.InnerMaxC, 1e-9);
    EXPECT_NEAR(a.InnerMaxHour, b.InnerMaxHour, 1e-6);
    // Damped far below the massless board's 39 °C: passes.
    EXPECT_LT(a.InnerMaxC, 38.0);
    EXPECT_TRUE(a.Passes);
}

TEST(SummerCheckTest, MissingInputsMakeItNotPossible)
{
    const CQVWallData board = Evaluated({{80, 0.04, 0, 0}}, 19.0, 8.7);
    envcat::SummerDesignDay noHour = HandDay();
    noHour.SolarMaxHour = envcat::SummerDesignDay::kNone;
    envcat::SummerDesignDay shortHourly = HandDay();
    shortHourly.AirHourly = {30, 31};
    envcat::SummerDesignDay inverted = HandDay();
    inverted.AirMaxC = 30.0; // below the mean
    const struct
    {
        double rho;
        envcat::SummerDesignDay day;
        envcat::SummerRoom room;
        const char* reason;
    } cases[] = {
        {NAN, HandDay(), envcat::SummerRoom(), "ρs"},
        {1.2, HandDay(), envcat::SummerRoom(), "ρs"},
        {0.7, noHour, envcat::SummerRoom(), "太阳辐射照度"},
        {0.7, shortHourly, envcat::SummerRoom(), "24 个"},
        {0.7, inverted, envcat::SummerRoom(), "最高值小于平均值"},
        {0.7, HandDay(), Conditioned(26, NAN), "允许温升"},
        {0.7, HandDay(), Conditioned(NAN, 2), "室内空气温度"},
    };
    for (const auto& c : cases)
    {
        const envcat::SummerCheck s = envcat::CheckSummer(board, c.rho, c.day, c.room);
        EXPECT_FALSE(s.Possible) << c.reason;
        EXPECT_NE(s.Reason.find(c.reason), std::string::npos) << s.Reason;
        EXPECT_NE(envcat::SummerSummaryLine(s).find("无法进行"), std::string::npos);
    }
    // An invalid wall (a layer without conductivity) has no check.
    const CQVWallData broken = Evaluated({{80, 0.0, 0, 0}}, 19.0, 8.7);
    EXPECT_FALSE(envcat::CheckSummer(broken, 0.7, HandDay(), envcat::SummerRoom()).Possible);
}

// A location row gives the day of an orientation: the air's figures, that orientation's
// radiation, the hours of both maxima and the source; a figure the row lacks is named,
// and the day it would give is not used.
TEST(SummerCheckTest, LocationRowGivesTheDayOfAnOrientation)
{
    LocationClimate full;
    full.Name = "甲市";
    full.SummerMaxC = 38.0;
    full.SummerMeanC = 32.0;
    full.SummerMaxHour = 15.0;
    for (std::size_t i = 0; i < kSolarOrientations; ++i)
    {
        full.SolarMax[i] = 100.0 * (i + 1);
        full.SolarMean[i] = 30.0 * (i + 1);
        full.SolarMaxHour[i] = 8.0 + i;
    }
    full.Standard = "某标准";
    full.Edition = "2016";
    full.SourceTable = "表A";
    LocationClimate noWest = full;
    noWest.SolarMax[static_cast<std::size_t>(SolarOrientation::West)] = LocationClimate::kNone;
    LocationClimate noHours = full;
    noHours.SummerMaxHour = LocationClimate::kNone;
    noHours.SolarMaxHour.fill(LocationClimate::kNone);
    const struct
    {
        const LocationClimate* row;
        SolarOrientation orientation;
        double solarMax, solarMean, solarHour;
        const char* caption;
        const char* missing; // "" for a usable day
    } cases[] = {
        {&full, SolarOrientation::Horizontal, 100, 30, 8, "水平面", ""},
        {&full, SolarOrientation::East, 400, 120, 11, "东向", ""},
        {&full, SolarOrientation::West, 800, 240, 15, "西向", ""},
        {&noWest, SolarOrientation::West, NAN, 240, 15, "西向",
         "西向太阳辐射照度最高值（solar_max_w）"},
        {&noWest, SolarOrientation::East, 400, 120, 11, "东向", ""},
        {&noHours, SolarOrientation::Horizontal, 100, 30, NAN, "水平面",
         "夏季室外最高气温出现时刻（summer_max_hour）、水平面太阳辐射照度最高值出现时刻"},
    };
    for (const auto& c : cases)
    {
        envcat::SummerDesignDay day;
        const std::string missing = envcat::SummerDayAtLocation(*c.row, c.orientation, day);
        EXPECT_EQ(day.Orientation, c.caption);
        EXPECT_EQ(day.AirMaxC, 38.0);
        EXPECT_EQ(day.AirMeanC, 32.0);
        EXPECT_EQ(day.Source, "某标准-2016 表A");
        const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
        EXPECT_TRUE(same(day.SolarMax, c.solarMax)) << c.caption;
        EXPECT_TRUE(same(day.SolarMean, c.solarMean)) << c.caption;
        EXPECT_TRUE(same(day.SolarMaxHour, c.solarHour)) << c.caption;
        if (*c.missing == '\0')
        {
            EXPECT_EQ(missing, "") << c.caption;
            EXPECT_EQ(day.Problem(), "") << c.caption;
        }
        else
        {
            EXPECT_NE(missing.find("地点「甲市」的气候数据缺少"), std::string::npos) << missing;
            EXPECT_NE(missing.find(c.missing), std::string::npos) << missing;
            EXPECT_NE(day.Problem(), "") << c.caption; // the day itself is not usable
        }
    }
    // The orientation words of the options and of project documents.
    SolarOrientation o = SolarOrientation::North;
    EXPECT_TRUE(envcat::OrientationFromWord("sw", o));
    EXPECT_EQ(o, SolarOrientation::SouthWest);
    EXPECT_FALSE(envcat::OrientationFromWord("西", o));
    EXPECT_TRUE(envcat::OrientationFromChinese("水平", o));
    EXPECT_EQ(o, SolarOrientation::Horizontal);
    EXPECT_FALSE(envcat::OrientationFromChinese("h", o));
}
} // namespace
