// Cost of the summer heat-insulation check of one construction, beside the ISO 13786
// evaluation it builds on (WallCalculatorBench.cpp): the same five-layer wall, already
// evaluated, checked against a day given by maximum and mean (the mean and the 24 h
// wave) and against an hourly day (twelve harmonics). Goal: ≤ 20 µs per construction.

#include "CQVMateralData.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "ConstructionEvaluation.h"
#include "SummerCheck.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
CQVWallData EvaluatedFiveLayers()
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
    CQVWallData wall;
    envcat::FillAndCalculate(wall, layers, {19.0, 23.0, 8.7}, Nerova::ThermalMethodISO13786);
    return wall;
}

envcat::SummerDesignDay Day(bool hourly)
{
    envcat::SummerDesignDay d;
    d.AirMaxC = 37.0;
    d.AirMeanC = 32.0;
    d.AirMaxHour = 15.0;
    d.SolarMax = 900.0;
    d.SolarMean = 300.0;
    d.SolarMaxHour = 12.0;
    if (hourly)
        for (int k = 1; k <= 24; ++k)
        {
            d.AirHourly.push_back(32.0 + 5.0 * std::cos((k - 15) * 3.14159265 / 12));
            d.SolarHourly.push_back(std::max(0.0, 900.0 * std::cos((k - 12) * 3.14159265 / 13)));
        }
    return d;
}

void Check(benchmark::State& state, bool hourly)
{
    const CQVWallData wall = EvaluatedFiveLayers();
    const envcat::SummerDesignDay day = Day(hourly);
    envcat::SummerRoom room;
    room.Ventilation = envcat::SummerRoom::Kind::AirConditioned;
    room.RoomC = 26.0;
    room.AllowanceK = 2.5;
    for (auto _ : state)
    {
        const envcat::SummerCheck c = envcat::CheckSummer(wall, 0.7, day, room);
        benchmark::DoNotOptimize(c.InnerMaxC);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SummerCheck_MaxMean(benchmark::State& state)
{
    Check(state, false);
}
void BM_SummerCheck_Hourly(benchmark::State& state)
{
    Check(state, true);
}
BENCHMARK(BM_SummerCheck_MaxMean);
BENCHMARK(BM_SummerCheck_Hourly);
} // namespace
