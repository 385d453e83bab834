// envcat export: the catalog (or one category) as the catalog's own JSON file, the
// spreadsheet CSV pair or EnergyPlus IDF.

#include "CQVDBGlobalSetting.h"
#include "CatalogIdf.h"
#include "CliCommon.h"
#include "ExportStream.h"
#include "Interchange.h"

#include <cstdio>

namespace
{
using envcat::interchange::CatalogFormat;

CatalogFormat FormatOption(const std::string& name)
{
    if (name == "json")
        return CatalogFormat::Json;
    if (name == "csv")
        return CatalogFormat::Csv;
    if (name == "idf")
        return CatalogFormat::Idf;
    throw cli::Error("--format must be json, csv or idf, got " + name);
}
} // namespace

int RunExport(const std::vector<std::string>& argvIn)
{
    // "-o FILE" is the short form of "--output FILE".
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    const cli::Args args(argv, {"db", "output", "category", "format", "idf-version"}, {});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    const std::string output = args.Get("output", "-");
    envcat::interchange::ExportOptions options;
    options.category = args.Get("category");
    if (args.Has("format"))
        options.format = FormatOption(args.Get("format"));
    else if (output != "-")
    {
        options.format = envcat::interchange::FormatFromPath(output);
        if (options.format == CatalogFormat::Unknown)
            throw cli::Error("cannot tell the format of " + output +
                             " (use .json, .idf, a folder for CSV, or --format)");
    }
    if (args.Has("idf-version"))
    {
        options.idfVersion = args.Get("idf-version");
        if (options.format != CatalogFormat::Idf)
            throw cli::Error("--idf-version is for an IDF export");
        if (!envcat::interchange::IsIdfVersion(options.idfVersion))
            throw cli::Error("--idf-version must be written X.Y (such as 9.6), got " +
                             options.idfVersion);
    }
    if (options.format == CatalogFormat::Csv && output == "-")
        throw cli::Error("a CSV export writes two files: give the folder with -o DIR");

    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    envcat::interchange::ExportResult result;
    std::string text;
    // The whole catalog in JSON goes out as it is read, category by category; a read
    // that fails on the way ends the command with exit 1.
    const bool streamed =
        output == "-" && options.format == CatalogFormat::Json && options.category.empty();
    const bool ok =
        streamed ? envcat::interchange::ExportCatalogJsonPieces(
                       db, [](std::string_view piece) { cli::Output::Write(piece); }, result)
        : output == "-" ? envcat::interchange::ExportCatalogText(db, options, text, result)
                        : envcat::interchange::ExportCatalogFile(db, output, options, result);
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "envcat export: %s\n", cli::Printable(note).c_str());
    if (!ok)
        throw cli::Error(cli::OneLine(result.error), 1);
    if (output != "-" && options.format == CatalogFormat::Idf)
        std::fprintf(stderr,
                     "envcat export: %lld Material objects for %lld materials, %lld constructions "
                     "written to %s\n",
                     result.materialObjects, result.materials, result.constructions,
                     cli::Printable(output).c_str());
    else if (output != "-")
        std::fprintf(stderr, "envcat export: %lld materials, %lld constructions written to %s\n",
                     result.materials, result.constructions, cli::Printable(output).c_str());
    else if (!streamed)
        cli::Output::Write(text);
    return 0;
}
