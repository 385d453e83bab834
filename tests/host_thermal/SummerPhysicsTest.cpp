// The summer check's physics: the ISO 13786 example through the air-to-air matrix, the
// harmonics of an hourly day, and the daily maximum of a sum of harmonics.

#include "SummerPhysics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kOmega = 2.0 * kPi / 24.0;

QVTheory::tagQVTIMBERINGCHARACTER Layer(double thickM, double lambda, double rho, double c)
{
    QVTheory::tagQVTIMBERINGCHARACTER l;
    l.Thick = thickM;
    l.DrXs = lambda;
    l.GMD = rho;
    l.BRr = c;
    return l;
}

// ISO 13786, Annex D.1: 200 mm concrete (λ 1.8, ρ 2400, c 1.0), Rsi 0.13, Rse 0.04.
// Printed: U 3.56, |Y12| 1.83 W/(m²·K), time shift of Y12 −5.7 h.
TEST(SummerPhysicsTest, Iso13786ExampleThroughTheAirToAirMatrix)
{
    const auto concrete = Layer(0.2, 1.8, 2400, 1.0);
    SummerPhysics::TransferMatrix z;
    ASSERT_EQ(SummerPhysics::AirToAirMatrix(&concrete, 1, 1 / 0.13, 1 / 0.04, 86400.0, z),
              Nerova::ErrorNone);
    const std::complex<double> y12 = -1.0 / z.Z12;
    EXPECT_NEAR(std::abs(y12), 1.83, 0.005);
    EXPECT_NEAR(std::arg(y12) * 24.0 / (2 * kPi), -5.7, 0.05);

    // An air-conditioned room at 26 °C behind it, a sol-air temperature of mean 30 °C
    // peaking at 40 °C at 12:00: by the printed figures the inner surface peaks at
    // 26 + Rsi·(U·4 + |Y12|·10) = 26 + 0.13·(14.24 + 18.3) = 30.23 °C, 5.7 h later.
    SummerPhysics::DailyHarmonics room;
    room.Mean = 26.0;
    SummerPhysics::DailyHarmonics surface;
    ASSERT_EQ(SummerPhysics::InnerSurfaceTemperature(
                  &concrete, 1, 1 / 0.13, 1 / 0.04,
                  SummerPhysics::FromMeanAndMaximum(30.0, 40.0, 12.0), room, surface),
              Nerova::ErrorNone);
    double maximum = 0, hour = 0;
    SummerPhysics::DailyMaximum(surface, maximum, hour);
    EXPECT_NEAR(maximum, 30.23, 0.01);
    EXPECT_NEAR(hour, 17.7, 0.06);
}

// 24 hourly samples of a mean and two harmonics give them back exactly, and the daily
// maximum of the sum is the one a fine scan of the cosines finds.
TEST(SummerPhysicsTest, HourlyValuesGiveTheirHarmonicsAndMaximum)
{
    const auto f = [](double t) {
        return 30.0 + 10.0 * std::cos(kOmega * (t - 14.0)) + 4.0 * std::cos(2 * kOmega * (t - 3.0));
    };
    double values[24];
    for (int k = 0; k < 24; ++k)
        values[k] = f(k + 1);
    const SummerPhysics::DailyHarmonics h = SummerPhysics::FromHourly(values, 12);
    EXPECT_NEAR(h.Mean, 30.0, 1e-12);
    EXPECT_NEAR(std::abs(h.Amplitude[0]), 10.0, 1e-12);
    EXPECT_NEAR(std::arg(h.Amplitude[0]), std::remainder(-kOmega * 14.0, 2 * kPi), 1e-12);
    EXPECT_NEAR(std::abs(h.Amplitude[1]), 4.0, 1e-12);
    for (int n = 3; n <= 12; ++n)
        EXPECT_NEAR(std::abs(h.Amplitude[n - 1]), 0.0, 1e-12) << n;
    for (double t : {0.0, 5.5, 13.25, 23.9})
        EXPECT_NEAR(SummerPhysics::ValueAt(h, t), f(t), 1e-9) << t;

    double best = -1e9, bestT = 0;
    for (int i = 0; i < 240000; ++i)
        if (f(i * 1e-4) > best)
        {
            best = f(i * 1e-4);
            bestT = i * 1e-4;
        }
    double maximum = 0, hour = 0;
    SummerPhysics::DailyMaximum(h, maximum, hour);
    EXPECT_NEAR(maximum, best, 1e-3);
    EXPECT_NEAR(hour, bestT, 0.01);
}

// The 12th harmonic of hourly data is a cosine at the sampling points: kept whole.
TEST(SummerPhysicsTest, NyquistHarmonicKeepsItsAmplitude)
{
    double values[24];
    for (int k = 0; k < 24; ++k)
        values[k] = 2.0 * std::cos(12 * kOmega * (k + 1));
    const SummerPhysics::DailyHarmonics h = SummerPhysics::FromHourly(values, 12);
    for (int k = 0; k < 24; ++k)
        EXPECT_NEAR(SummerPhysics::ValueAt(h, k + 1), values[k], 1e-12);
}

// A wall without heat capacity passes every harmonic unchanged in phase, each reduced
// to Rsi/R0 of the outside wave: θsi = θi + (Rsi/R0)·(θe − θi) at every hour.
TEST(SummerPhysicsTest, MasslessWallIsQuasiSteady)
{
    const auto board = Layer(0.08, 0.04, 0.0, 0.0); // R 2.0
    const double r0 = 1 / 8.7 + 2.0 + 1 / 19.0;
    SummerPhysics::DailyHarmonics outside = SummerPhysics::FromMeanAndMaximum(40.0, 55.0, 13.0);
    outside.Count = 3;
    outside.Amplitude[2] = std::polar(2.0, 0.7);
    SummerPhysics::DailyHarmonics room;
    room.Mean = 26.0;
    SummerPhysics::DailyHarmonics surface;
    ASSERT_EQ(SummerPhysics::InnerSurfaceTemperature(&board, 1, 8.7, 19.0, outside, room, surface),
              Nerova::ErrorNone);
    for (double t : {0.0, 6.0, 13.0, 18.5})
        EXPECT_NEAR(SummerPhysics::ValueAt(surface, t),
                    26.0 + (1 / 8.7) / r0 * (SummerPhysics::ValueAt(outside, t) - 26.0), 1e-9)
            << t;
}

// A layer far too thick for a finite matrix is an overflow, not a number.
TEST(SummerPhysicsTest, OverflowIsReported)
{
    const auto slab = Layer(200.0, 1.8, 2400, 1.0); // ξ ≈ 1400 at 24 h
    SummerPhysics::DailyHarmonics room, surface;
    EXPECT_EQ(SummerPhysics::InnerSurfaceTemperature(&slab, 1, 8.7, 19.0,
                                                     SummerPhysics::FromMeanAndMaximum(30, 40, 12),
                                                     room, surface),
              Nerova::ErrorHarmonicOverflow);
}
} // namespace
