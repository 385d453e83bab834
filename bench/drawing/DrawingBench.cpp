// Time to draw one section: the layout alone, and layout plus painting into an image
// (what the dialogs show) or into SVG text. Goal: one drawing in at most 10 ms.

#include "SectionLayout.h"
#include "SectionRender.h"

#include <benchmark/benchmark.h>

using namespace envcat::drawing;

namespace
{
SectionLayer Layer(const char* name, const char* type, double mm, double lambda, double a = 1.0)
{
    SectionLayer l;
    l.Material = name;
    l.MaterialType = type;
    l.ThickMm = mm;
    l.Conductivity = lambda;
    l.XzXs = a;
    return l;
}

// A five-layer insulated wall with one thin layer (break mark) and long names.
SectionInput Wall()
{
    SectionInput in;
    in.Layers = {Layer("水泥砂浆", "砂浆和砌体", 20, 0.93),
                 Layer("挤塑聚苯板(XPS)", "热绝缘材料", 50, 0.030, 1.1),
                 Layer("沥青油毡、油毡纸", "其他材料", 4, 0.17),
                 Layer("重砂浆砌筑粘土砖砌体", "砂浆和砌体", 240, 0.81),
                 Layer("石灰水泥砂浆(混合砂浆)", "砂浆和砌体", 20, 0.87)};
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
    in.Layers = {Layer("x", types[state.range(0)], 300, 1.0)};
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderImage(in, 800, 496));
}
BENCHMARK(BM_Hatch)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
} // namespace
