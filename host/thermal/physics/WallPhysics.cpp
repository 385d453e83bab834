#include "WallPhysics.h"

#include "PeriodicLayerMatrix.h"

#include <cmath>
#include <complex>

namespace WallPhysics
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kSqrt2 = 1.41421356237309504880;
constexpr double kDegreesPerRadian = 180.0 / kPi;
// The 3.6 of the GB formula for S: s per h over J per kJ (c is given in kJ/(kg·K), T in h).
constexpr double kGbHeatStorageUnitFactor = Units::kSecondsPerHour / Units::kJoulesPerKilojoule;

// Largest ξ = d/δ (rad) of one layer: e^700 is near the end of the double range, so a
// thicker layer cannot give a finite transfer matrix.
constexpr double kMaxLayerXi = 700.0;
// Largest ξ of one step of the matrix product: small enough that the phase of Z12 moves
// by well under π per step, so that the unwrapped phase is unambiguous.
constexpr double kMaxStepXi = 0.5;

using Complex = std::complex<double>;

bool IsEmptyLayer(const Layer& layer)
{
    return layer.Thick == 0.0;
}

// The bodies of LayerResistance and HeatStorageCoefficient, kept here so that the loops
// below inline them (an evaluation runs on every keystroke of the editor).
inline double ResistanceOf(const Layer& layer)
{
    return IsEmptyLayer(layer) ? 0.0 : layer.Thick / layer.EffectiveConductivity();
}

inline double StorageOf(const Layer& layer);

// atan in degrees, as the GB 50176 delay formula writes its angles.
double AtanDegrees(double x)
{
    return std::atan(x) * kDegreesPerRadian;
}

// GB 50176 (1993 edition, Appendix 2; kept in the 2016 edition): surface heat-storage
// coefficient of a layer on top of the layers already passed,
// Y_j = (R_j·S_j² + Y_{j−1})/(1 + R_j·Y_{j−1}), W/(m²·K); a heavy layer (D_j ≥ 1) is
// taken as semi-infinite: Y_j = S_j.
double NextSurfaceY(const Layer& layer, double previousY_W_m2K)
{
    if (layer.D >= 1.0)
        return layer.S;
    return (layer.R * layer.S * layer.S + previousY_W_m2K) / (1.0 + layer.R * previousY_W_m2K);
}
} // namespace

Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaE_W_m2K)
{
    return CheckInputs(layers, count, alphaI_W_m2K, alphaE_W_m2K, alphaE_W_m2K);
}

Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaEs_W_m2K, double alphaEw_W_m2K)
{
    double sumR_m2K_W = 0.0;
    return CheckInputs(layers, count, alphaI_W_m2K, alphaEs_W_m2K, alphaEw_W_m2K, sumR_m2K_W);
}

Nerova::ErrorType CheckInputs(const Layer* layers, int count, double alphaI_W_m2K,
                              double alphaEs_W_m2K, double alphaEw_W_m2K, double& sumR_m2K_W)
{
    // Nearly every wall is valid: test all conditions at once without branches, and
    // look for the first fault (whose code the caller reports) only when one fails.
    // The resistances are summed on the way, as SumResistance sums them.
    bool valid = std::isfinite(alphaI_W_m2K) & std::isfinite(alphaEs_W_m2K) &
                 std::isfinite(alphaEw_W_m2K) & (alphaI_W_m2K > 0.0) & (alphaEs_W_m2K > 0.0) &
                 (alphaEw_W_m2K > 0.0);
    double sum = 0.0;
    for (int j = 0; j < count; ++j)
    {
        const Layer& layer = layers[j];
        const double lambdaC_W_mK = layer.EffectiveConductivity();
        valid &= std::isfinite(layer.Thick) & std::isfinite(layer.DrXs) &
                 std::isfinite(layer.DrXsXz) & std::isfinite(layer.GMD) & std::isfinite(layer.BRr) &
                 std::isfinite(lambdaC_W_mK) & (layer.Thick >= 0.0) & (layer.GMD >= 0.0) &
                 (layer.BRr >= 0.0) & ((layer.Thick == 0.0) | (lambdaC_W_mK > 0.0));
        sum += ResistanceOf(layer);
    }
    sumR_m2K_W = valid ? sum : 0.0;
    if (valid)
        return Nerova::ErrorNone;
    for (int j = 0; j < count; ++j)
    {
        const Layer& layer = layers[j];
        if (!std::isfinite(layer.Thick) || !std::isfinite(layer.DrXs) ||
            !std::isfinite(layer.DrXsXz) || !std::isfinite(layer.GMD) ||
            !std::isfinite(layer.BRr) || !std::isfinite(layer.EffectiveConductivity()))
            return Nerova::ErrorNotFinite;
        if (layer.Thick < 0.0)
            return Nerova::ErrorNegativeThickness;
        if (layer.GMD < 0.0 || layer.BRr < 0.0)
            return Nerova::ErrorNegativeMaterial;
        if (layer.Thick > 0.0 && !(layer.EffectiveConductivity() > 0.0))
            return Nerova::ErrorNoConductivity;
    }
    if (!std::isfinite(alphaI_W_m2K) || !std::isfinite(alphaEs_W_m2K) ||
        !std::isfinite(alphaEw_W_m2K))
        return Nerova::ErrorNotFinite;
    if (alphaI_W_m2K <= 0.0 || alphaEs_W_m2K <= 0.0 || alphaEw_W_m2K <= 0.0)
        return Nerova::ErrorSurfaceCoefficient;
    return Nerova::ErrorNone;
}

// GB 50176 thermal resistance of a single layer, R = d/λc with the corrected
// conductivity λc = λ·a (ISO 6946 uses the same definition).
double LayerResistance(const Layer& layer)
{
    return ResistanceOf(layer);
}

double SumResistance(const Layer* layers, int count)
{
    double sumR_m2K_W = 0.0;
    for (int j = 0; j < count; ++j)
        sumR_m2K_W += ResistanceOf(layers[j]);
    return sumR_m2K_W;
}

// GB 50176 / ISO 6946: total resistance R0 = Ri + ΣR + Re with Ri = 1/αi, Re = 1/αe
// (exact reciprocals), K = 1/R0.
double SteadyCoefficient(double alphaI_W_m2K, double sumR_m2K_W, double alphaE_W_m2K)
{
    return 1.0 / (1.0 / alphaI_W_m2K + sumR_m2K_W + 1.0 / alphaE_W_m2K);
}

// Element between two rooms: the inner surface resistance on both faces.
double InnerCoefficient(double alphaI_W_m2K, double sumR_m2K_W)
{
    return 1.0 / (2.0 / alphaI_W_m2K + sumR_m2K_W);
}

// GB 50176 (1993 edition, Appendix 2): material heat-storage coefficient
// S = √(2π·λc·c·ρ / (3.6·T)), c in kJ/(kg·K), T in h, S in W/(m²·K)
// (= 0.2697·√(λc·c·ρ) for T = 24 h).
double HeatStorageCoefficient(const Layer& layer)
{
    return StorageOf(layer);
}

namespace
{
inline double StorageOf(const Layer& layer)
{
    const double lambdaC_W_mK = layer.EffectiveConductivity();
    return std::sqrt(2.0 * kPi * lambdaC_W_mK * layer.BRr * layer.GMD /
                     (kGbHeatStorageUnitFactor * kPeriod_h));
}
} // namespace

HarmonicResult HarmonicGB50176(Layer* layers, int count, double alphaI_W_m2K, double alphaEs_W_m2K)
{
    HarmonicResult out{};

    // Per layer: R (m²·K/W), S (W/(m²·K)) and the thermal inertia index D_j = R_j·S_j
    // (GB 50176, 1993 edition, Appendix 2); D = ΣD_j. An empty layer adds nothing.
    for (int j = 0; j < count; ++j)
    {
        Layer& layer = layers[j];
        if (IsEmptyLayer(layer))
        {
            layer.R = 0.0;
            layer.S = 0.0;
            layer.D = 0.0;
            continue;
        }
        layer.R = ResistanceOf(layer);
        layer.S = StorageOf(layer);
        layer.D = layer.R * layer.S;
        out.D += layer.D;
    }

    // Outer-surface heat-storage coefficient Ye: from the room side (Y_0 = αi) outwards,
    // i.e. from the last array element to the first. On the way, the product
    // Π (S_j + Y_{j−1})/(S_j + Y_j) of the attenuation formula.
    double y_W_m2K = alphaI_W_m2K;
    double product = 1.0;
    for (int j = count - 1; j >= 0; --j)
    {
        const Layer& layer = layers[j];
        if (IsEmptyLayer(layer))
            continue;
        const double next_W_m2K = NextSurfaceY(layer, y_W_m2K);
        product *= (layer.S + y_W_m2K) / (layer.S + next_W_m2K);
        y_W_m2K = next_W_m2K;
    }
    out.Ye = y_W_m2K;

    // Inner-surface heat-storage coefficient Yi: the same recursion from the outdoor
    // side (start αe,s) inwards, i.e. in array order.
    y_W_m2K = alphaEs_W_m2K;
    for (int j = 0; j < count; ++j)
    {
        if (!IsEmptyLayer(layers[j]))
            y_W_m2K = NextSurfaceY(layers[j], y_W_m2K);
    }
    out.Yi = y_W_m2K;

    // GB 50176 (1993 edition, Appendix 2): attenuation of the outdoor temperature wave
    // ν0 = 0.9·e^(D/√2)·Π (S_j + Y_{j−1})/(S_j + Y_j)·(Ye + αe)/αe, dimensionless.
    out.attenuation =
        0.9 * std::exp(out.D / kSqrt2) * product * (out.Ye + alphaEs_W_m2K) / alphaEs_W_m2K;

    // GB 50176 (1993 edition, Appendix 2): delay
    // ξ0 = [40.5·D − atan(αi/(αi + √2·Yi)) + atan(Ye/(Ye + √2·αe))]/15, angles in
    // degrees, 15°/h; very light constructions can give a negative value, shown as 0.
    const double delayDegrees = 40.5 * out.D -
                                AtanDegrees(alphaI_W_m2K / (alphaI_W_m2K + kSqrt2 * out.Yi)) +
                                AtanDegrees(out.Ye / (out.Ye + kSqrt2 * alphaEs_W_m2K));
    out.delay_h = delayDegrees / 15.0;
    if (out.delay_h <= 0.0)
        out.delay_h = 0.0; // also turns -0 into 0, which would print as "-0.0"
    return out;
}

Nerova::ErrorType PeriodicISO13786(const Layer* layers, int count, double alphaI_W_m2K,
                                   double alphaEs_W_m2K, double& attenuation, double& delay_h)
{
    // ISO 13786 clause 6: heat transfer matrix Z = Z_se·Z_n·…·Z_1·Z_si, side 1 = inside,
    // surface layers [[1, −R], [0, 1]] with Rsi = 1/αi, Rse = 1/αe. Only the second
    // column of the running product (M12, M22) is needed for Z12, so only it is kept.
    // Start: Z_si, whose second column is (−Rsi, 1).
    Complex m12 = Complex(-1.0 / alphaI_W_m2K, 0.0);
    Complex m22 = Complex(1.0, 0.0);
    // Phase of −M12 (rad), followed continuously as layers are added: it starts at 0
    // (−M12 = Rsi > 0) and each step adds the principal angle between successive values.
    double phase_rad = 0.0;

    auto advance =
        [&](const Complex& z11, const Complex& z12, const Complex& z21, const Complex& z22)
    {
        const Complex next12 = z11 * m12 + z12 * m22;
        const Complex next22 = z21 * m12 + z22 * m22;
        phase_rad += std::arg(next12 * std::conj(m12));
        m12 = next12;
        m22 = next22;
    };

    for (int j = count - 1; j >= 0; --j) // inside (last element) to outside
    {
        const Layer& layer = layers[j];
        if (IsEmptyLayer(layer))
            continue;
        const double lambdaC_W_mK = layer.EffectiveConductivity();
        const double rhoC_J_m3K =
            layer.GMD * Units::kJoulesPerKilojoule * layer.BRr; // ρ·c', c' in J/(kg·K)
        if (rhoC_J_m3K == 0.0)
        {
            // A layer without heat capacity is a pure resistance [[1, −R], [0, 1]] (the
            // limit of the layer matrix for δ → ∞).
            const double r_m2K_W = layer.Thick / lambdaC_W_mK;
            advance(Complex(1.0), Complex(-r_m2K_W), Complex(0.0), Complex(1.0));
            continue;
        }
        // ISO 13786 clause 6: periodic penetration depth δ = √(λc·P/(π·ρ·c')), m, and
        // ξ = d/δ.
        const double delta_m = std::sqrt(lambdaC_W_mK * kPeriod_s / (kPi * rhoC_J_m3K));
        const double xi = layer.Thick / delta_m;
        if (!(xi <= kMaxLayerXi))
            return Nerova::ErrorHarmonicOverflow;

        // A homogeneous layer of thickness d is the product of m identical sub-layers of
        // thickness d/m; the steps keep the phase increments small.
        const int steps = xi > kMaxStepXi ? static_cast<int>(std::ceil(xi / kMaxStepXi)) : 1;
        const LayerMatrix z = LayerMatrixOf(xi / steps, delta_m, lambdaC_W_mK);
        for (int k = 0; k < steps; ++k)
            advance(z.Z11, z.Z12, z.Z21, z.Z11);
    }
    // Outer surface resistance. The path M12 − r·M22 for r from 0 to Rse is a straight
    // segment, so its principal angle is the exact increment.
    advance(Complex(1.0), Complex(-1.0 / alphaEs_W_m2K), Complex(0.0), Complex(1.0));

    // ISO 13786 clause 7: periodic thermal transmittance Y12 = −1/Z12, W/(m²·K);
    // |Y12| = 1/|Z12| and arg(Y12) = −phase(−Z12). Attenuation ν0 = αi/|Y12| (room-air
    // amplitude per unit outdoor amplitude, inverted); delay −(P/2π)·arg(Y12).
    attenuation = alphaI_W_m2K * std::abs(m12);
    delay_h = phase_rad * kPeriod_h / (2.0 * kPi);
    if (!std::isfinite(attenuation) || !std::isfinite(delay_h))
        return Nerova::ErrorHarmonicOverflow;
    return Nerova::ErrorNone;
}

Nerova::ErrorType CorrectThickness(const Layer* layers, int count, double alphaI_W_m2K,
                                   double alphaE_W_m2K, double otherAlphaE_W_m2K,
                                   double target_W_m2K, int& index, double& thick_m)
{
    index = -1;
    if (!std::isfinite(target_W_m2K) || target_W_m2K <= 0.0)
        return Nerova::ErrorInvalidTarget;
    const Nerova::ErrorType error =
        CheckInputs(layers, count, alphaI_W_m2K, alphaE_W_m2K, otherAlphaE_W_m2K);
    if (error != Nerova::ErrorNone)
        return error;

    // The insulation: the smallest λc among the layers with λc > 0, the first on a tie.
    int chosen = -1;
    for (int j = 0; j < count; ++j)
    {
        const double lambdaC_W_mK = layers[j].EffectiveConductivity();
        if (lambdaC_W_mK > 0.0 &&
            (chosen < 0 || lambdaC_W_mK < layers[chosen].EffectiveConductivity()))
            chosen = j;
    }
    if (chosen < 0)
        return Nerova::ErrorNoLayerToCorrect;

    // K* = 1/R0* and R0* = R0 − R_layer + d_new/λc, so d_new = λc·(1/K* − (R0 − R_layer)).
    const Layer& layer = layers[chosen];
    const double r0_m2K_W = 1.0 / alphaI_W_m2K + SumResistance(layers, count) + 1.0 / alphaE_W_m2K;
    const double lambdaC_W_mK = layer.EffectiveConductivity();
    thick_m = lambdaC_W_mK * (1.0 / target_W_m2K - (r0_m2K_W - LayerResistance(layer)));
    index = chosen;
    return Nerova::ErrorNone;
}
} // namespace WallPhysics
