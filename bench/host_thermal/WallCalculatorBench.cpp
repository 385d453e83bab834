// Cost of one full evaluation of a wall (Cal(1) winter, then Cal(0) summer) on a
// five-layer wall, with each method for attenuation and delay. The wall is filled the
// way every evaluation fills it.

#include "CQVMateralData.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "ConstructionEvaluation.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Outer face first: mortar 20 / EPS 80 / brick 240 / concrete 100 / gypsum plaster 20.
CQVArray<CQVTimberingData> FiveLayers()
{
    struct Spec
    {
        double mm, lambda, factor, rho, c;
    };
    const Spec specs[] = {{20, 0.93, 1.0, 1800, 1.05},
                          {80, 0.039, 1.2, 20, 1.38},
                          {240, 0.81, 1.0, 1800, 1.05},
                          {100, 1.74, 1.0, 2500, 0.92},
                          {20, 0.76, 1.0, 1500, 1.05}};
    CQVArray<CQVTimberingData> layers;
    for (const Spec& s : specs)
    {
        CQVMateralData material;
        material.SetBRr(s.c);
        material.SetDrXs(s.lambda);
        material.SetGMD(s.rho);
        CQVTimberingData layer;
        envcat::FillLayer(layer, material, s.mm, s.factor, envcat::LayerIdentity::None);
        layers.Add(layer);
    }
    return layers;
}

void EvaluateBoth(benchmark::State& state, Nerova::ThermalMethod method)
{
    CQVWallData wall;
    envcat::SurfaceCoefficients coefficients;
    coefficients.OuterSummer = 19.0;
    coefficients.OuterWinter = 23.0;
    coefficients.Inner = 8.7;
    envcat::FillAndCalculate(wall, FiveLayers(), coefficients, method);
    for (auto _ : state)
    {
        // A coefficient set again, as every evaluation fills the wall afresh: the wall
        // validates its inputs once per pass, not once for the whole run.
        wall.SetNHrXsData(coefficients.Inner, false);
        benchmark::DoNotOptimize(wall.Cal(1));
        benchmark::DoNotOptimize(wall.Cal(0));
        benchmark::DoNotOptimize(wall.WallCharacter.CrYc);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Cal_GB50176(benchmark::State& state)
{
    EvaluateBoth(state, Nerova::ThermalMethodGB50176);
}
void BM_Cal_ISO13786(benchmark::State& state)
{
    EvaluateBoth(state, Nerova::ThermalMethodISO13786);
}
BENCHMARK(BM_Cal_GB50176);
BENCHMARK(BM_Cal_ISO13786);

// The floor of BM_Cal_GB50176: the same five layers and the same GB 50176 formulas
// (R, S, D, the three K values, Ye, Yi, attenuation and delay) written out over plain
// arrays, with no objects, no validation and no copies. The wall calculator should stay
// within twice this time.
void BM_BareFormula_GB50176(benchmark::State& state)
{
    constexpr int n = 5;
    double d[n] = {0.020, 0.080, 0.240, 0.100, 0.020};
    double lambda[n] = {0.93, 0.039, 0.81, 1.74, 0.76};
    double a[n] = {1.0, 1.2, 1.0, 1.0, 1.0};
    double rho[n] = {1800, 20, 1800, 2500, 1500};
    double c[n] = {1.05, 1.38, 1.05, 0.92, 1.05};
    double alphaI = 8.7, alphaEs = 19.0, alphaEw = 23.0;
    for (auto _ : state)
    {
        // The inputs count as changed on every pass, as the wall's do: nothing of the
        // calculation may be hoisted out of the loop.
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(lambda);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(rho);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(alphaI);
        benchmark::DoNotOptimize(alphaEs);
        benchmark::DoNotOptimize(alphaEw);
        double R[n], S[n], D[n], sumR = 0.0, sumD = 0.0;
        for (int j = 0; j < n; ++j)
        {
            const double lc = lambda[j] * a[j];
            R[j] = d[j] / lc;
            S[j] = std::sqrt(2.0 * 3.14159265358979 * lc * c[j] * rho[j] / (3.6 * 24.0));
            D[j] = R[j] * S[j];
            sumR += R[j];
            sumD += D[j];
        }
        const double kSummer = 1.0 / (1.0 / alphaI + sumR + 1.0 / alphaEs);
        const double kWinter = 1.0 / (1.0 / alphaI + sumR + 1.0 / alphaEw);
        const double kInner = 1.0 / (2.0 / alphaI + sumR);
        double y = alphaI, product = 1.0;
        for (int j = n - 1; j >= 0; --j)
        {
            const double next = D[j] >= 1.0 ? S[j] : (R[j] * S[j] * S[j] + y) / (1.0 + R[j] * y);
            product *= (S[j] + y) / (S[j] + next);
            y = next;
        }
        const double ye = y;
        y = alphaEs;
        for (int j = 0; j < n; ++j)
            y = D[j] >= 1.0 ? S[j] : (R[j] * S[j] * S[j] + y) / (1.0 + R[j] * y);
        const double yi = y;
        const double nu = 0.9 * std::exp(sumD / 1.41421356237) * product * (ye + alphaEs) / alphaEs;
        const double deg = 180.0 / 3.14159265358979;
        const double xi = (40.5 * sumD - std::atan(alphaI / (alphaI + 1.41421356237 * yi)) * deg +
                           std::atan(ye / (ye + 1.41421356237 * alphaEs)) * deg) /
                          15.0;
        benchmark::DoNotOptimize(kSummer);
        benchmark::DoNotOptimize(kWinter);
        benchmark::DoNotOptimize(kInner);
        benchmark::DoNotOptimize(nu);
        benchmark::DoNotOptimize(xi);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareFormula_GB50176);
} // namespace
