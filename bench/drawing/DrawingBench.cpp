// Time to draw one section: the layout alone, and layout plus painting into an image
// (what the dialogs show) or into SVG text. Goal: one drawing in at most 10 ms.

#include "SectionLayout.h"
#include "SectionRender.h"

#include <benchmark/benchmark.h>

using namespace envcat::drawing;

namespace
{
// A five-layer insulated wall with one thin layer (break mark) and long names.
SectionInput Wall()
{
    SectionInput in;
    in.Layers = {SectionLayer{"水泥砂浆", "砂浆和砌体", 20, 1.0, 0.93},
                 SectionLayer{"挤塑聚苯板(XPS)", "热绝缘材料", 50, 1.1, 0.030},
                 SectionLayer{"沥青油毡、油毡纸", "其他材料", 4, 1.0, 0.17},
                 SectionLayer{"重砂浆砌筑粘土砖砌体", "砂浆和砌体", 240, 1.0, 0.81},
                 SectionLayer{"石灰水泥砂浆(混合砂浆)", "砂浆和砌体", 20, 1.0, 0.87}};
    in.WinterU = 0.52;
    in.SummerU = 0.51;
    in.Attenuation = 25.3;
    in.DelayH = 9.4;
    in.D = 3.9;
    return in;
}

void BM_Layout(benchmark::State& state)
{
    const SectionInput in = Wall();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LayoutSection(in, static_cast<double>(state.range(0)), state.range(0) * 0.62));
}
BENCHMARK(BM_Layout)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_RenderImage(benchmark::State& state)
{
    const SectionInput in = Wall();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderImage(in, static_cast<int>(state.range(0)),
                                             static_cast<int>(state.range(0) * 0.62)));
}
BENCHMARK(BM_RenderImage)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond);

void BM_RenderSvg(benchmark::State& state)
{
    const SectionInput in = Wall();
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderSvg(in, 800, 500));
}
BENCHMARK(BM_RenderSvg)->Unit(benchmark::kMillisecond);
} // namespace
namespace
{
// One 300 mm layer of each hatch (the last one the plain fill).
void BM_Hatch(benchmark::State& state)
{
    const char* types[] = {"混凝土",   "砂浆和砌体",           "热绝缘材料", "木材、建筑板材",
                           "松散材料", "空气间层与玻璃(当量)", "其他材料",   ""};
    SectionInput in = Wall();
    in.Layers = {SectionLayer{"x", types[state.range(0)], 300, 1.0, 1.0}};
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderImage(in, 800, 496));
}
BENCHMARK(BM_Hatch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
} // namespace
