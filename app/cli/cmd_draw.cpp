// envcat draw: the section drawing of one construction — its layers to scale with their
// hatches and labels, the steady winter temperature profile and, for a catalog
// construction, the vapour band — as SVG, PNG or PDF.

#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionInput.h"
#include "EvaluationSheet.h"
#include "MoistureCheck.h"
#include "SectionRender.h"
#include "SectionSource.h"

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int RunDraw(const std::vector<std::string>& argvIn)
{
    // "-o FILE" is the short form of "--output FILE".
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    const cli::Args args(
        argv,
        {"outer-summer", "outer-winter", "inner", "method", "id", "name", "db", "output", "width"},
        {});
    const envcat::SurfaceCoefficients surfaces = cli::SurfacesFromArgs(args);
    const Nerova::ThermalMethod method = cli::MethodFromArgs(args);
    const int width = args.GetInt("width", 800);
    if (width < 100 || width > 10000)
        throw cli::Error("--width must be between 100 and 10000 pixels");
    const std::string output = args.Get("output", "-");
    envcat::drawing::SectionFormat format = envcat::drawing::SectionFormat::Svg;
    if (output != "-" && !envcat::drawing::FormatOfPath(output, format))
        throw cli::Error("cannot tell the format of " + output + " (use .svg, .png or .pdf)");

    CQVWallData wall;
    CQVArray<CQVTimberingData> layers;
    std::vector<std::string> types;
    const bool fromCatalog = args.Has("id") || args.Has("name");
    std::optional<cli::CatalogSnapshot> catalog; // every catalog read in one snapshot
    if (fromCatalog)
        layers = cli::LayersFromCatalog(args, wall, catalog);
    else
        layers = cli::LayersFromJson(cli::ReadDocument(args.Positional()), &types);
    const Nerova::ErrorType error = envcat::FillAndCalculate(wall, layers, surfaces, method);

    std::string readError;
    envcat::drawing::SectionInput input =
        envcat::drawing::SectionFromWall(wall, nullptr, &readError);
    if (!readError.empty())
        throw cli::Error(readError, 1);
    // A catalog construction carries its materials' vapour data: the drawing shows the
    // vapour band (or says why it cannot), read in the same snapshot.
    if (fromCatalog && error == Nerova::ErrorNone)
        input.Vapour = envcat::drawing::VapourBandFromCheck(
            envcat::CheckWallMoisture(wall, surfaces).Condensation);
    catalog.reset();
    if (!fromCatalog)
        for (std::size_t i = 0; i < types.size() && i < input.Layers.size(); ++i)
            input.Layers[i].MaterialType = types[i];

    if (output == "-")
    {
        std::string why;
        const std::string svg = envcat::drawing::RenderSvg(input, width, width * 0.62, &why);
        if (svg.empty())
            throw cli::Error(why, 1);
        std::cout << svg;
    }
    else
    {
        std::string why;
        if (!envcat::drawing::WriteSection(input, output, format, width, why))
            throw cli::Error(why, 1);
    }
    // The drawing shows undefined results as "-" and no profile; say why and fail.
    if (error != Nerova::ErrorNone)
    {
        std::fprintf(stderr, "envcat draw: results undefined: %s\n", cli::ErrorText(error));
        return 1;
    }
    return 0;
}
