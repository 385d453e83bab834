// Cost of both moisture checks of a five-layer construction (goal: at most 5 µs) and of
// one evaluation sheet, laid out and rendered to PDF in memory (goal: at most 50 ms).

#include "EvaluationSheet.h"
#include "MoistureCheck.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
envcat::MoistureLayer Layer(const char* name, double mm, double lambdaC, double rho, double mu,
                            double gain = 0.0)
{
    envcat::MoistureLayer l;
    l.Name = name;
    l.ThickM = mm / 1000.0;
    l.ConductivityC = lambdaC;
    l.Density = rho;
    l.HasVapour = true;
    l.Permeability = mu;
    if (gain > 0.0)
        l.MaxGain = gain;
    return l;
}

// Outer face first: the calculator bench's five layers, with vapour data; the mortar
// outside the EPS makes the EPS's outer face a condensation plane at these conditions
// when the room air is humid, so that the plane's judgement is part of the cost.
std::vector<envcat::MoistureLayer> FiveLayers()
{
    return {Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5),
            Layer("EPS", 80, 0.039 * 1.2, 20, 1.2e-5, 15), Layer("砖", 240, 0.81, 1800, 1.05e-4),
            Layer("钢筋混凝土", 100, 1.74, 2500, 1.58e-5),
            Layer("石灰石膏砂浆", 20, 0.76, 1500, 4.43e-5)};
}

void BM_MoistureChecks(benchmark::State& state)
{
    const std::vector<envcat::MoistureLayer> layers = FiveLayers();
    envcat::MoistureConditions m;
    m.InsideRH = static_cast<double>(state.range(0));
    const envcat::SurfaceCoefficients c{19.0, 23.0, 8.7};
    std::size_t planes = 0;
    for (auto _ : state)
    {
        const envcat::MoistureChecks k = envcat::CheckMoisture(layers, c, m);
        planes = k.Condensation.Planes.size();
        benchmark::DoNotOptimize(k.Surface.MarginK);
    }
    state.counters["planes"] = static_cast<double>(planes);
}
BENCHMARK(BM_MoistureChecks)->Arg(60)->Arg(95)->Unit(benchmark::kMicrosecond);

void BM_SheetPdf(benchmark::State& state)
{
    const std::vector<envcat::MoistureLayer> layers = FiveLayers();
    envcat::drawing::SheetInput in;
    in.Name = "砖墙外保温（基准）";
    in.Date = "2026-12-18";
    in.Surfaces = {19.0, 23.0, 8.7};
    for (const auto& l : layers)
    {
        envcat::drawing::SheetLayer s;
        s.Name = l.Name;
        s.ThickMm = l.ThickM * 1000.0;
        s.Lambda = l.ConductivityC;
        s.Density = l.Density;
        s.SpecificHeat = 1.05;
        s.R = l.ThickM / l.ConductivityC;
        s.HasVapour = true;
        s.Permeability = l.Permeability;
        in.Layers.push_back(s);
        in.Section.Layers.push_back({l.Name, "砂浆和砌体", s.ThickMm, 1.0, l.ConductivityC});
    }
    in.Gb = {0.42, 0.43, 0.41, 40.0, 11.0, 4.2};
    in.Iso = in.Gb;
    in.Checks = envcat::CheckMoisture(layers, in.Surfaces, envcat::MoistureConditions());
    in.Section.WinterU = 0.43;
    in.Section.Vapour = envcat::drawing::VapourBandFromCheck(in.Checks.Condensation);
    std::size_t bytes = 0;
    for (auto _ : state)
        bytes = envcat::drawing::RenderSheetPdf(in).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SheetPdf)->Unit(benchmark::kMillisecond);
} // namespace
