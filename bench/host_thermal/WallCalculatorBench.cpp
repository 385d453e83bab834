// Cost of one full evaluation of a wall (Cal(1) winter, then Cal(0) summer) on a
// five-layer wall, with each method for attenuation and delay. The wall is filled the
// way every evaluation fills it.

#include "CQVMateralData.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "ConstructionEvaluation.h"

#include <benchmark/benchmark.h>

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
} // namespace
