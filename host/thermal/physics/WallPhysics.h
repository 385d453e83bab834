#pragma once
// The physics of the wall calculator, in one place: steady heat-transfer coefficients,
// the harmonic method of the Chinese thermal design code (GB 50176), the exact periodic
// matrix method of ISO 13786 and the thickness correction.
//
// Layers are given in array order, outer face first. Units: thickness m, conductivity
// W/(m·K), density kg/m³, specific heat kJ/(kg·K), surface coefficients W/(m²·K),
// resistances m²·K/W, delay h. The period is 24 h.
//
// The functions below CheckInputs assume inputs that CheckInputs accepted.

#include "ErrorType.h"
#include "Units.h"
#include "tagQVTIMBERINGCHARACTER.h"

namespace WallPhysics
{
using Layer = QVTheory::tagQVTIMBERINGCHARACTER;

// Period of the outdoor temperature wave: 24 h = 86 400 s.
constexpr double kPeriod_h = 24.0;
constexpr double kPeriod_s = kPeriod_h * Units::kSecondsPerHour;

// Validates the layers and two surface coefficients (inner αi and one outer αe):
// every input finite; thickness ≥ 0; density and specific heat ≥ 0; a layer with
// d > 0 needs λc > 0; αi, αe > 0. Gives the first fault found, or ErrorNone.
Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaE_W_m2K);
// The same with both outer coefficients (summer αe,s and winter αe,w): a wall is only
// valid when all three surface coefficients are.
Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaEs_W_m2K, double alphaEw_W_m2K);
// The same, giving ΣR (as SumResistance) of valid inputs in the same pass; 0 otherwise.
Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaEs_W_m2K, double alphaEw_W_m2K, double& sumR_m2K_W);

// Thermal resistance of one layer R = d/λc, m²·K/W; 0 for a zero-thickness layer.
double LayerResistance(const Layer& layer);
// ΣR of all layers, m²·K/W.
double SumResistance(const Layer* layers, int count);
// K = 1/(1/αi + ΣR + 1/αe), W/(m²·K) — summer or winter by the αe passed.
double SteadyCoefficient(double alphaI_W_m2K, double sumR_m2K_W, double alphaE_W_m2K);
// K of an inner element (both faces to room air) = 1/(2/αi + ΣR), W/(m²·K).
double InnerCoefficient(double alphaI_W_m2K, double sumR_m2K_W);

// Heat-storage coefficient of a material for the 24 h period, W/(m²·K).
double HeatStorageCoefficient(const Layer& layer);

struct HarmonicResult
{
    double attenuation; // ν0, -
    double delay_h;     // ξ0, h (clamped at 0)
    double D;           // thermal inertia index ΣD_j, -
    double Ye;          // outer-surface heat-storage coefficient, W/(m²·K)
    double Yi;          // inner-surface heat-storage coefficient, W/(m²·K)
};

// GB 50176 harmonic method with the summer coefficients αi and αe,s. Writes each
// layer's R, S and D.
HarmonicResult HarmonicGB50176(Layer* layers, int count, double alphaI_W_m2K, double alphaEs_W_m2K);

// ISO 13786 exact periodic method: attenuation ν0 = αi/|Y12| and delay
// ξ0 = −(P/2π)·arg(Y12), the phase followed continuously through the wall.
// Gives ErrorHarmonicOverflow when a layer is too thick for the matrix product to stay
// finite.
Nerova::ErrorType PeriodicISO13786(const Layer* layers, int count, double alphaI_W_m2K,
                                   double alphaEs_W_m2K, double& attenuation, double& delay_h);

// Thickness correction: for a wanted coefficient K* (W/(m²·K)) with the season's outer
// coefficient αe, chooses the layer with the smallest λc > 0 (the first on a tie) and
// gives its index (0 = outer face) and the thickness (m) that makes K = K*. The thickness
// may be negative when the other layers alone exceed 1/K*. The other season's outer
// coefficient is only validated: a wall with an invalid coefficient has no answer. On an
// invalid target, invalid inputs or no layer with λc > 0, index becomes −1 and thick is
// not changed.
Nerova::ErrorType CorrectThickness(const Layer* layers, int count, double alphaI_W_m2K,
                                   double alphaE_W_m2K, double otherAlphaE_W_m2K,
                                   double target_W_m2K, int& index, double& thick_m);
} // namespace WallPhysics
