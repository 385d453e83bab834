#include "SummerPhysics.h"

#include "PeriodicLayerMatrix.h"
#include "Units.h"

#include <algorithm>
#include <cmath>

namespace SummerPhysics
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kDay_h = 24.0;
constexpr double kOmega_rad_h = 2.0 * kPi / kDay_h;
constexpr double kDay_s = kDay_h * Units::kSecondsPerHour;
// Largest ξ of a layer for which the matrix stays finite (e^700 is near the end of the
// double range), as for the 24 h transmittance.
constexpr double kMaxLayerXi = 700.0;
// Grid of the search for the daily maximum: 240 points, 20 per period of the 12th
// harmonic, refined by a parabola.
constexpr double kGridStep_h = 0.1;
constexpr int kGridPoints = static_cast<int>(kDay_h / kGridStep_h);

struct Matrix
{
    Complex a, b, c, d; // [[a, b], [c, d]]
};

Matrix Times(const Matrix& l, const Matrix& r)
{
    return {l.a * r.a + l.b * r.c, l.a * r.b + l.b * r.d, l.c * r.a + l.d * r.c,
            l.c * r.b + l.d * r.d};
}

Matrix Resistance(double r_m2K_W)
{
    return {Complex(1.0), Complex(-r_m2K_W), Complex(0.0), Complex(1.0)};
}
} // namespace

DailyHarmonics FromMeanAndMaximum(double mean, double maximum, double hourOfMax)
{
    DailyHarmonics f;
    f.Mean = mean;
    f.Count = 1;
    // A·cos(ω(t − t_max)) = Re(A·e^{−iωt_max}·e^{iωt}).
    f.Amplitude[0] = std::polar(maximum - mean, -kOmega_rad_h * hourOfMax);
    return f;
}

DailyHarmonics FromHourly(const double (&values)[kHoursPerDay], int harmonics)
{
    DailyHarmonics f;
    f.Count = std::clamp(harmonics, 0, kMaxHarmonics);
    double sum = 0.0;
    for (double v : values)
        sum += v;
    f.Mean = sum / kHoursPerDay;
    // e^{−i·ω·m} for m = 0…23 h: every factor of the sums below is one of them.
    Complex twiddle[kHoursPerDay];
    for (int m = 0; m < kHoursPerDay; ++m)
        twiddle[m] = std::polar(1.0, -kOmega_rad_h * m);
    for (int n = 1; n <= f.Count; ++n)
    {
        // Discrete Fourier coefficient: c_n = (2/N)·Σ f_k·e^{−i·n·ω·t_k}, halved at the
        // Nyquist harmonic (n = 12), whose sine part 24 samples cannot carry.
        Complex c(0.0);
        for (int k = 0; k < kHoursPerDay; ++k)
            c += values[k] * twiddle[(n * (k + 1)) % kHoursPerDay];
        f.Amplitude[n - 1] = c * (n == kHoursPerDay / 2 ? 1.0 : 2.0) / double(kHoursPerDay);
    }
    return f;
}

double ValueAt(const DailyHarmonics& f, double hour)
{
    double v = f.Mean;
    for (int n = 1; n <= f.Count; ++n)
        v += (f.Amplitude[n - 1] * std::polar(1.0, kOmega_rad_h * n * hour)).real();
    return v;
}

DailyHarmonics Combine(double a, const DailyHarmonics& f, double b, const DailyHarmonics& g,
                       double c)
{
    DailyHarmonics out;
    out.Mean = a * f.Mean + b * g.Mean + c;
    out.Count = std::max(f.Count, g.Count);
    for (int n = 0; n < out.Count; ++n)
        out.Amplitude[n] = (n < f.Count ? a * f.Amplitude[n] : Complex(0.0)) +
                           (n < g.Count ? b * g.Amplitude[n] : Complex(0.0));
    return out;
}

void DailyMaximum(const DailyHarmonics& f, double& maximum, double& hourOfMax)
{
    // Each harmonic's phasor turns by e^{i·n·ω·Δt} per grid step: one complex product
    // per harmonic and point instead of a cosine.
    Complex phasor[kMaxHarmonics], turn[kMaxHarmonics];
    for (int n = 0; n < f.Count; ++n)
    {
        phasor[n] = f.Amplitude[n];
        turn[n] = std::polar(1.0, kOmega_rad_h * (n + 1) * kGridStep_h);
    }
    double grid[kGridPoints];
    int best = 0;
    for (int k = 0; k < kGridPoints; ++k)
    {
        double v = f.Mean;
        for (int n = 0; n < f.Count; ++n)
        {
            v += phasor[n].real();
            phasor[n] *= turn[n];
        }
        grid[k] = v;
        if (v > grid[best])
            best = k;
    }
    const double before = grid[(best + kGridPoints - 1) % kGridPoints];
    const double after = grid[(best + 1) % kGridPoints];
    const double curvature = before - 2.0 * grid[best] + after;
    // The vertex of the parabola through the three points, within half a step.
    const double shift =
        curvature < 0.0 ? std::clamp(0.5 * (before - after) / curvature, -0.5, 0.5) : 0.0;
    hourOfMax = std::fmod((best + shift) * kGridStep_h + kDay_h, kDay_h);
    maximum = std::max(grid[best], ValueAt(f, hourOfMax));
}

Nerova::ErrorType AirToAirMatrix(const Layer* layers, int count, double alphaI_W_m2K,
                                 double alphaE_W_m2K, double period_s, TransferMatrix& z)
{
    Matrix m = Resistance(1.0 / alphaI_W_m2K);
    for (int j = count - 1; j >= 0; --j) // inside (last element) to outside
    {
        const Layer& layer = layers[j];
        if (layer.Thick == 0.0)
            continue;
        const double lambdaC_W_mK = layer.EffectiveConductivity();
        const double rhoC_J_m3K = layer.GMD * Units::kJoulesPerKilojoule * layer.BRr;
        if (rhoC_J_m3K == 0.0)
        {
            // No heat capacity: a pure resistance.
            m = Times(Resistance(layer.Thick / lambdaC_W_mK), m);
            continue;
        }
        // ISO 13786 clause 6: penetration depth δ = √(λc·P/(π·ρ·c')), m.
        const double delta_m = std::sqrt(lambdaC_W_mK * period_s / (kPi * rhoC_J_m3K));
        const double xi = layer.Thick / delta_m;
        if (!(xi <= kMaxLayerXi))
            return Nerova::ErrorHarmonicOverflow;
        const WallPhysics::LayerMatrix l = WallPhysics::LayerMatrixOf(xi, delta_m, lambdaC_W_mK);
        m = Times({l.Z11, l.Z12, l.Z21, l.Z11}, m);
    }
    m = Times(Resistance(1.0 / alphaE_W_m2K), m);
    z = {m.a, m.b, m.c, m.d};
    if (!std::isfinite(std::abs(m.a)) || !std::isfinite(std::abs(m.b)))
        return Nerova::ErrorHarmonicOverflow;
    return Nerova::ErrorNone;
}

Nerova::ErrorType InnerSurfaceTemperature(const Layer* layers, int count, double alphaI_W_m2K,
                                          double alphaE_W_m2K, const DailyHarmonics& outside,
                                          const DailyHarmonics& inside, DailyHarmonics& surface)
{
    const double rsi_m2K_W = 1.0 / alphaI_W_m2K;
    // The mean: steady conduction through the total resistance R0.
    double r0_m2K_W = rsi_m2K_W + 1.0 / alphaE_W_m2K;
    for (int j = 0; j < count; ++j)
        if (layers[j].Thick != 0.0)
            r0_m2K_W += layers[j].Thick / layers[j].EffectiveConductivity();
    surface = DailyHarmonics();
    surface.Mean = inside.Mean - rsi_m2K_W * (inside.Mean - outside.Mean) / r0_m2K_W;
    surface.Count = std::max(outside.Count, inside.Count);
    for (int n = 1; n <= surface.Count; ++n)
    {
        TransferMatrix z;
        const Nerova::ErrorType error =
            AirToAirMatrix(layers, count, alphaI_W_m2K, alphaE_W_m2K, kDay_s / n, z);
        if (error != Nerova::ErrorNone)
            return error;
        const Complex te = n <= outside.Count ? outside.Amplitude[n - 1] : Complex(0.0);
        const Complex ti = n <= inside.Count ? inside.Amplitude[n - 1] : Complex(0.0);
        // θ_e = Z11·θ_i + Z12·q gives the flow q from the room; the inner surface lies
        // Rsi behind the room air: θsi = θi − Rsi·q.
        const Complex q = (te - z.Z11 * ti) / z.Z12;
        surface.Amplitude[n - 1] = ti - rsi_m2K_W * q;
        if (!std::isfinite(std::abs(surface.Amplitude[n - 1])))
            return Nerova::ErrorHarmonicOverflow;
    }
    return Nerova::ErrorNone;
}
} // namespace SummerPhysics
