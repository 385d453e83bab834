#pragma once
// The physics of the summer heat-insulation check: the sol-air temperature, the
// harmonics of a 24 h design day, and the inner-surface temperature of a wall under a
// periodic outside and inside temperature, by the transfer matrices of ISO 13786
// (the same layer matrices as WallPhysics::PeriodicISO13786) for every harmonic.
//
// Layers in array order, outer face first, units as in WallPhysics.h. Time of day in h
// (0…24), temperatures °C, radiation W/m².

#include "ErrorType.h"
#include "tagQVTIMBERINGCHARACTER.h"

#include <complex>

namespace SummerPhysics
{
using Layer = QVTheory::tagQVTIMBERINGCHARACTER;
using Complex = std::complex<double>;

// 24 hourly values carry the harmonics up to the 12th (the sampling limit).
constexpr int kHoursPerDay = 24;
constexpr int kMaxHarmonics = 12;

// A 24 h periodic quantity: f(t) = Mean + Σ_{n=1..Count} Re(Amplitude[n−1]·e^{i·n·ω·t}),
// ω = 2π/24 h, t in h.
struct DailyHarmonics
{
    double Mean = 0.0;
    int Count = 0;
    Complex Amplitude[kMaxHarmonics] = {};
};

// A cosine of this mean and amplitude (max − mean) peaking at hourOfMax.
DailyHarmonics FromMeanAndMaximum(double mean, double maximum, double hourOfMax);
// The harmonics 1…harmonics (at most 12) of 24 values, value k at hour k + 1 (1:00 …
// 24:00, as hourly design-day tables list them).
DailyHarmonics FromHourly(const double (&values)[kHoursPerDay], int harmonics);
// The value at a time of day.
double ValueAt(const DailyHarmonics& f, double hour);
// a·f + b·g + c (the sol-air temperature is the air temperature plus ρs/αe times the
// radiation); Count is the larger of the two.
DailyHarmonics Combine(double a, const DailyHarmonics& f, double b, const DailyHarmonics& g,
                       double c = 0.0);

// The largest value over the day and its time (0 ≤ hour < 24), found on a 0.1 h grid
// and refined by the parabola through the grid's three best points.
void DailyMaximum(const DailyHarmonics& f, double& maximum, double& hourOfMax);

// The air-to-air transfer matrix Z = Z_se·Z_n·…·Z_1·Z_si of ISO 13786 for a period
// (s): [θ_outside; q] = Z·[θ_inside; q] with q the heat-flow density from inside to
// outside, side 1 the room.
struct TransferMatrix
{
    Complex Z11, Z12, Z21, Z22;
};
Nerova::ErrorType AirToAirMatrix(const Layer* layers, int count, double alphaI_W_m2K,
                                 double alphaE_W_m2K, double period_s, TransferMatrix& z);

// The inner-surface temperature of the wall, harmonic by harmonic, when the outer
// surface sees `outside` (the sol-air temperature, through 1/αe) and the inner surface
// `inside` (the room air, through 1/αi): θsi = θi − Rsi·(θe − Z11·θi)/Z12 for each
// harmonic, and the steady form with the total resistance for the mean. Inputs must be
// ones WallPhysics::CheckInputs accepted; ErrorHarmonicOverflow for a layer too thick
// for a finite matrix at the highest harmonic.
Nerova::ErrorType InnerSurfaceTemperature(const Layer* layers, int count, double alphaI_W_m2K,
                                          double alphaE_W_m2K, const DailyHarmonics& outside,
                                          const DailyHarmonics& inside, DailyHarmonics& surface);
} // namespace SummerPhysics
