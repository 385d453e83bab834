// Cost of one full evaluation of a wall (Cal(1) winter, then Cal(0) summer) on a
// five-layer wall, with each method for attenuation and delay.

#include "CQVTimberingData.h"
#include "CQVWallData.h"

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
        CQVTimberingData layer;
        layer.SetBRr(s.c);
        layer.SetDrXs(s.lambda);
        layer.SetGMD(s.rho);
        layer.SetThick(s.mm * 0.001);
        layer.SetDrXsXz(s.factor);
        layers.Add(layer);
    }
    return layers;
}

void EvaluateBoth(benchmark::State& state, Nerova::ThermalMethod method)
{
    CQVWallData wall;
    wall.SetTimbering(FiveLayers(), false);
    wall.SetDjWHrXsData(23.0, false);
    wall.SetWHrXsData(19.0, false);
    wall.SetNHrXsData(8.7, false);
    wall.SetThermalMethod(method);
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
