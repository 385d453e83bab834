#include "MoisturePhysics.h"

#include <cmath>
#include <limits>

namespace MoisturePhysics
{
namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// ISO 13788 Annex E: the constants of the two Magnus forms.
constexpr double kTriplePointPressure_Pa = 610.5;
constexpr double kWaterA = 17.269, kWaterB_C = 237.3;
constexpr double kIceA = 21.875, kIceB_C = 265.5;

constexpr double kHoursPerDay = 24.0;
// g of water per kg of dry material, over the 100 of a percentage: Δw in % is
// 100·(g kept)/(1000·ρ0·δ) = (g kept)/(10·ρ0·δ).
constexpr double kGainDivisor = 10.0;

// Twice the signed area of the triangle a, b, c: > 0 when a → b → c turns left.
double Cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}
} // namespace

double SaturationPressure_Pa(double theta_C)
{
    if (!std::isfinite(theta_C))
        return kNaN;
    if (theta_C >= 0.0)
        return kTriplePointPressure_Pa * std::exp(kWaterA * theta_C / (kWaterB_C + theta_C));
    return kTriplePointPressure_Pa * std::exp(kIceA * theta_C / (kIceB_C + theta_C));
}

double DewPoint_C(double vapourPressure_Pa)
{
    if (!std::isfinite(vapourPressure_Pa) || vapourPressure_Pa <= 0.0)
        return kNaN;
    // ln(p/610.5) = a·θ/(b + θ)  ⇒  θ = b·x/(a − x), on the branch the pressure lies on.
    const double x = std::log(vapourPressure_Pa / kTriplePointPressure_Pa);
    if (x >= 0.0)
        return kWaterB_C * x / (kWaterA - x);
    return kIceB_C * x / (kIceA - x);
}

double VapourPressure_Pa(double theta_C, double relativeHumidity_pct)
{
    if (!std::isfinite(relativeHumidity_pct) || relativeHumidity_pct <= 0.0 ||
        relativeHumidity_pct > 100.0)
        return kNaN;
    return relativeHumidity_pct / 100.0 * SaturationPressure_Pa(theta_C);
}

double LayerVapourResistance_m2hPa_g(double thick_m, double permeability_g_mhPa)
{
    if (thick_m == 0.0)
        return 0.0;
    if (!(permeability_g_mhPa > 0.0))
        return kNaN;
    return thick_m / permeability_g_mhPa;
}

double InnerSurfaceTemperature_C(double inside_C, double outside_C, double alphaI_W_m2K,
                                 double r0_m2K_W)
{
    return inside_C - (inside_C - outside_C) / (alphaI_W_m2K * r0_m2K_W);
}

DiffusionResult Diffuse(const DiffusionInput& in)
{
    DiffusionResult out;
    const int n = in.Count;
    const std::size_t points = static_cast<std::size_t>(n) + 1;
    out.Temperature_C.assign(points, 0.0);
    out.Saturation_Pa.assign(points, 0.0);
    out.Vapour_Pa.assign(points, 0.0);
    out.VapourCondensing_Pa.assign(points, 0.0);
    out.ResistanceFromInside_m2hPa_g.assign(points, 0.0);

    // Temperatures: the steady profile at these conditions, from the room outwards.
    double r0_m2K_W = 1.0 / in.AlphaI_W_m2K + 1.0 / in.AlphaE_W_m2K;
    for (int j = 0; j < n; ++j)
        r0_m2K_W += in.Layers[j].R_m2K_W;
    const double q_W_m2 = (in.Inside_C - in.Outside_C) / r0_m2K_W;
    out.Temperature_C[n] = in.Inside_C - q_W_m2 / in.AlphaI_W_m2K;
    for (int j = n; j-- > 0;)
        out.Temperature_C[j] = out.Temperature_C[j + 1] - q_W_m2 * in.Layers[j].R_m2K_W;

    // Vapour resistance from the room air to each interface.
    out.ResistanceFromInside_m2hPa_g[n] = in.InnerSurfaceH_m2hPa_g;
    for (int j = n; j-- > 0;)
        out.ResistanceFromInside_m2hPa_g[j] =
            out.ResistanceFromInside_m2hPa_g[j + 1] + in.Layers[j].H_m2hPa_g;
    out.TotalH_m2hPa_g = out.ResistanceFromInside_m2hPa_g[0] + in.OuterSurfaceH_m2hPa_g;

    out.InsideVapour_Pa = VapourPressure_Pa(in.Inside_C, in.InsideRH_pct);
    out.OutsideVapour_Pa = VapourPressure_Pa(in.Outside_C, in.OutsideRH_pct);
    out.InsideSaturation_Pa = SaturationPressure_Pa(in.Inside_C);
    out.OutsideSaturation_Pa = SaturationPressure_Pa(in.Outside_C);
    const double pi = out.InsideVapour_Pa, pe = out.OutsideVapour_Pa, h0 = out.TotalH_m2hPa_g;
    out.Flux_g_m2h = h0 > 0.0 ? (pi - pe) / h0 : kNaN;

    for (int j = 0; j < n; ++j)
        if (std::isinf(in.Layers[j].H_m2hPa_g) && in.Layers[j].H_m2hPa_g > 0.0)
        {
            if (out.TightOuter < 0)
                out.TightOuter = j;
            out.TightInner = j;
        }

    // GB 50176-2016, 7.1.3: Pm = Pi − (Pi − Pe)·ΣH/H0, ΣH from the room side.
    for (std::size_t k = 0; k < points; ++k)
    {
        out.Saturation_Pa[k] = SaturationPressure_Pa(out.Temperature_C[k]);
        out.Vapour_Pa[k] =
            h0 > 0.0 ? pi - (pi - pe) * out.ResistanceFromInside_m2hPa_g[k] / h0 : pi;
    }
    if (out.TightInner >= 0)
    {
        // No vapour passes: each side keeps the pressure of its air. Interface k is the
        // outer face of layer k, so k ≤ TightOuter lies outside and k > TightInner inside.
        out.Flux_g_m2h = 0.0;
        for (int k = 0; k <= n; ++k)
            out.Vapour_Pa[static_cast<std::size_t>(k)] = k > out.TightInner    ? pi
                                                         : k <= out.TightOuter ? pe
                                                                               : kNaN;
        out.VapourCondensing_Pa = out.Vapour_Pa;
        return out;
    }

    // Glaser: the vapour line is pulled taut from (0, Pi) to (H0, Pe) under the
    // saturation points, i.e. the lower convex hull of the points from the room side
    // outwards. Hull entries: -1 the room air, 0..n the interfaces, n + 1 the outdoor air.
    std::vector<int> hull;
    hull.reserve(points + 2);
    auto xOf = [&](int k)
    {
        if (k < 0)
            return 0.0;
        if (k > n)
            return h0;
        return out.ResistanceFromInside_m2hPa_g[k];
    };
    auto yOf = [&](int k)
    {
        if (k < 0)
            return pi;
        if (k > n)
            return pe;
        return out.Saturation_Pa[k];
    };
    auto push = [&](int k)
    {
        while (hull.size() >= 2)
        {
            const int a = hull[hull.size() - 2], b = hull.back();
            if (Cross(xOf(a), yOf(a), xOf(b), yOf(b), xOf(k), yOf(k)) > 0.0)
                break;
            hull.pop_back();
        }
        hull.push_back(k);
    };
    push(-1);
    for (int k = n; k >= 0; --k)
        push(k);
    push(n + 1);

    // The condensing line between the hull's corners; the corners inside are the planes.
    std::size_t segment = 0;
    for (int k = n; k >= 0; --k)
    {
        const double x = out.ResistanceFromInside_m2hPa_g[k];
        while (segment + 2 < hull.size() && xOf(hull[segment + 1]) < x)
            ++segment;
        const int a = hull[segment], b = hull[segment + 1];
        const double xa = xOf(a), xb = xOf(b);
        out.VapourCondensing_Pa[k] =
            xb > xa ? yOf(a) + (yOf(b) - yOf(a)) * (x - xa) / (xb - xa) : yOf(b);
    }
    for (std::size_t h = hull.size() - 1; h-- > 1;)
    {
        const int prev = hull[h - 1], k = hull[h], next = hull[h + 1];
        const double in_g_m2h = (yOf(prev) - yOf(k)) / (xOf(k) - xOf(prev));
        const double out_g_m2h = (yOf(k) - yOf(next)) / (xOf(next) - xOf(k));
        out.Planes.push_back({k, in_g_m2h - out_g_m2h});
        out.VapourCondensing_Pa[k] = yOf(k);
    }
    return out;
}

double MoistureGain_pct(double rate_g_m2h, double heatingDays, double density_kg_m3, double thick_m)
{
    if (!(density_kg_m3 > 0.0) || !(thick_m > 0.0))
        return kNaN;
    return kHoursPerDay * heatingDays * rate_g_m2h / (kGainDivisor * density_kg_m3 * thick_m);
}

double RequiredInnerVapourResistance_m2hPa_g(double inside_Pa, double planeSaturation_Pa,
                                             double outside_Pa, double outerH_m2hPa_g,
                                             double density_kg_m3, double thick_m,
                                             double allowedGain_pct, double heatingDays)
{
    if (!(heatingDays > 0.0) || !(outerH_m2hPa_g > 0.0))
        return kNaN;
    const double allowedRate_g_m2h =
        kGainDivisor * density_kg_m3 * thick_m * allowedGain_pct / (kHoursPerDay * heatingDays);
    return (inside_Pa - planeSaturation_Pa) /
           (allowedRate_g_m2h + (planeSaturation_Pa - outside_Pa) / outerH_m2hPa_g);
}
} // namespace MoisturePhysics
