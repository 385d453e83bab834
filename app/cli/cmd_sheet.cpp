// envcat sheet: the evaluation sheet of one construction as an A4 PDF page — layers,
// results by both methods, the moisture checks and the section drawing.

#include "CheckInput.h"
#include "CliCommon.h"
#include "ConstructionInput.h"
#include "EnvelopeInput.h"
#include "EvaluationSheet.h"
#include "ThermalSettings.h"

#include <cstdio>
#include <string>
#include <vector>

int RunSheet(const std::vector<std::string>& argvIn)
{
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    std::vector<std::string> options = {"outer-summer", "outer-winter", "inner",    "id",
                                        "name",         "db",           "boundary", "temperature",
                                        "output",       "location"};
    options.insert(options.end(), cli::kSummerOptions.begin(), cli::kSummerOptions.end());
    options.insert(options.end(), cli::kEnvelopeOptions.begin(), cli::kEnvelopeOptions.end());
    const cli::Args args(argv, options, {});
    if (!args.Has("output"))
        throw cli::Error("give the sheet's file with -o FILE.pdf");
    const std::string output = args.Get("output");
    if (!cli::EndsWithPdf(output))
        throw cli::Error("the sheet is a PDF: " + output + " must end in .pdf");

    // Both methods over the same layers: the checks' construction is evaluated by GB 50176.
    std::optional<cli::CatalogSnapshot> catalog; // every catalog read in one snapshot
    const cli::CheckedConstruction c =
        cli::LoadAndCheck(args, Nerova::ThermalMethodGB50176, catalog);
    CQVWallData iso;
    iso.Name = c.Wall.Name;
    iso.BSCId = c.Wall.BSCId;
    const Nerova::ErrorType isoError = envcat::FillAndCalculate(
        iso, c.Wall.GetTimbering(), c.Surfaces, Nerova::ThermalMethodISO13786);

    const cli::ConstructionEnvelope given =
        cli::EnvelopeFor(args, c.Wall, c.FromCatalog, c.Document);
    envcat::drawing::SheetEnvelope envelope;
    envelope.Bridges = given.Bridges;
    envelope.SummerKm = envcat::AverageCoefficientOf(c.Wall.WallCharacter.CrXs, given.Bridges);
    envelope.WinterKm = envcat::AverageCoefficientOf(c.Wall.DjCrXs, given.Bridges);
    envelope.AbsorptanceSource = given.AbsorptanceSource;
    envelope.HasSummer =
        cli::SummerFromArgs(args, c.Location, envelope.Day, envelope.Room, envelope.Summer.Reason);
    if (envelope.HasSummer && envelope.Summer.Reason.empty())
        envelope.Summer =
            envcat::CheckSummer(c.Wall, given.Absorptance, envelope.Day, envelope.Room);

    std::string readError;
    envcat::drawing::SheetInput sheet =
        envcat::drawing::SheetFromWalls(c.Wall, iso, c.Layers, c.Checks, cli::Today(), readError);
    if (!readError.empty())
        throw cli::Error(readError, 1);
    sheet.Method = Nerova::GetThermalMethod();
    sheet.Envelope = envelope;
    catalog.reset();
    for (std::size_t i = 0; i < c.Types.size() && i < sheet.Section.Layers.size(); ++i)
        sheet.Section.Layers[i].MaterialType = c.Types[i];
    std::string why;
    if (!envcat::drawing::WriteSheet(sheet, output, why))
        throw cli::Error(why, 1);

    // The sheet shows what could not be calculated; the exit code says so too.
    int code = 0;
    if (c.Error != Nerova::ErrorNone || isoError != Nerova::ErrorNone)
    {
        std::fprintf(stderr, "envcat sheet: results undefined: %s\n",
                     cli::ErrorText(c.Error != Nerova::ErrorNone ? c.Error : isoError));
        code = 1;
    }
    const std::string problem = cli::CheckProblem(c.Checks);
    if (!problem.empty())
    {
        std::fprintf(stderr, "envcat sheet: %s\n", problem.c_str());
        code = 1;
    }
    if (envelope.HasSummer && !envelope.Summer.Possible)
    {
        std::fprintf(stderr, "envcat sheet: summer heat check not possible: %s\n",
                     envelope.Summer.Reason.c_str());
        code = 1;
    }
    if (!envelope.Bridges.empty() && !envelope.WinterKm.Valid)
    {
        std::fprintf(stderr, "envcat sheet: average coefficient undefined: %s\n",
                     envelope.WinterKm.Reason.c_str());
        code = 1;
    }
    return code;
}
