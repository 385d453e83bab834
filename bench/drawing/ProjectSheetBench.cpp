// Time to make a project's 计算书 of 30 elements over the starter catalog — every element
// read, evaluated by both methods, checked and laid out, the PDF painted with one cut
// face — beside 30 single-construction sheets made one by one. Goal: the 30-element
// 计算书 in at most 1 s.

#include "BenchCatalog.h"
#include "CQVDBGlobalSetting.h"
#include "OfficeTables.h"
#include "ProjectSheet.h"
#include "StarterCatalog.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace envcat;

namespace
{
// The starter catalog with one location and a limit per element kind (figures of no
// standard: the bench measures the work, not the verdicts).
bool Fill(Tavrel::CADODatabase* db)
{
    CString error;
    if (InitCatalog(db, true, error) != InitResult::Created)
        return false;
    LocationClimate l;
    l.Name = "基准市";
    l.Zone = "寒冷B";
    l.WinterDesignC = -9.5;
    l.HeatingMeanC = -0.5;
    l.HeatingRH = 45;
    l.HeatingDays = 120;
    l.Standard = "基准";
    l.Edition = "1";
    l.SourceTable = "表1";
    std::string why;
    if (!StoreOfficeRow(db, LocationTable(), l, why))
        return false;
    for (const char* kind : {"外墙", "屋面", "架空楼板"})
    {
        EnvelopeLimit k;
        k.Standard = "基准";
        k.Edition = "1";
        k.Clause = "表2";
        k.Zone = "寒冷B";
        k.ElementKind = kind;
        k.BuildingKind = "公共";
        k.LimitKind = EnvelopeLimit::kKMax;
        k.Limit = 0.6;
        if (!StoreOfficeRow(db, LimitTable(), k, why))
            return false;
    }
    return true;
}

interchange::ProjectDocument Project(int elements)
{
    // The starter catalog's walls, roofs and floor over outdoor air, in turn.
    const std::pair<int, const char*> constructions[] = {
        {1, "外墙"},  {3, "外墙"},  {4, "外墙"},     {5, "外墙"},
        {10, "屋面"}, {11, "屋面"}, {14, "架空楼板"}};
    interchange::ProjectDocument p;
    p.File = "bench.json";
    p.Header.Project = "基准工程";
    p.Header.Date = "2027-01-04";
    p.Location = "基准市";
    p.BuildingKind = "公共";
    for (int i = 0; i < elements; ++i)
    {
        interchange::ProjectElement e;
        e.Name = "构件" + std::to_string(i + 1);
        e.Construction.Id = constructions[i % 7].first;
        e.Kind = constructions[i % 7].second;
        p.Elements.push_back(e);
    }
    return p;
}

bool Open(benchmark::State& state)
{
    const std::string error = bench::OpenCatalog(Tavrel::Engine::Sqlite, "project", Fill);
    if (!error.empty())
        state.SkipWithError(error.c_str());
    return error.empty();
}

void BM_ProjectSheet30(benchmark::State& state)
{
    if (!Open(state))
        return;
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const interchange::ProjectDocument project = Project(30);
    for (auto _ : state)
    {
        Tavrel::CADOReadSnapshot snapshot(db);
        const drawing::ProjectReport report =
            drawing::BuildProjectReport(project, db, "2027-01-04");
        std::string error;
        const std::string pdf = drawing::RenderProjectPdf(report, error);
        if (pdf.empty())
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_ProjectSheet30)->Unit(benchmark::kMillisecond);

// The same 30 constructions, each as its own one-element project and one-page sheet.
void BM_SingleSheetsTimes30(benchmark::State& state)
{
    if (!Open(state))
        return;
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const interchange::ProjectDocument all = Project(30);
    for (auto _ : state)
    {
        for (const interchange::ProjectElement& e : all.Elements)
        {
            interchange::ProjectDocument one = all;
            one.Elements = {e};
            Tavrel::CADOReadSnapshot snapshot(db);
            const drawing::ProjectReport report =
                drawing::BuildProjectReport(one, db, "2027-01-04");
            std::string error;
            const std::string pdf = drawing::RenderSheetPdf(report.Elements[0].Sheet, &error);
            if (pdf.empty())
                state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(pdf.data());
        }
    }
}
BENCHMARK(BM_SingleSheetsTimes30)->Unit(benchmark::kMillisecond);
} // namespace
