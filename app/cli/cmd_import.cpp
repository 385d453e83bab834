// envcat import: merges catalog files (the catalog's JSON, the spreadsheet CSV files,
// EnergyPlus IDF) into the catalog in one transaction, reporting what it added,
// replaced and refused.

#include "CQVDBGlobalSetting.h"
#include "CatalogStore.h"
#include "CliCommon.h"
#include "Interchange.h"
#include "SystemCalls.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
// Progress on stderr, only on a terminal and only once the work has taken a second.
class TerminalProgress
{
public:
    TerminalProgress() : m_start(std::chrono::steady_clock::now()), m_tty(isatty(2) != 0) {}
    ~TerminalProgress()
    {
        if (m_shown)
            std::fputs("\r\033[K", stderr);
    }

    void operator()(long long done, long long total)
    {
        if (!m_tty || total <= 0)
            return;
        if (std::chrono::steady_clock::now() - m_start < std::chrono::seconds(1))
            return;
        m_shown = true;
        std::fprintf(stderr, "\rimporting: %lld of %lld rows written (%lld%%)", done, total,
                     done * 100 / total);
        std::fflush(stderr);
    }

private:
    std::chrono::steady_clock::time_point m_start;
    bool m_tty;
    bool m_shown = false;
};

void PrintEntries(const char* verb, const std::vector<envcat::interchange::MergeEntry>& entries)
{
    for (const auto& e : entries)
        std::printf("%s %s %s%s%s\n", verb, envcat::interchange::KindName(e.kind),
                    cli::Printable(e.name).c_str(), e.reason.empty() ? "" : ": ",
                    cli::Printable(e.reason).c_str());
}
} // namespace

int RunImport(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "category", "type", "material-type"}, {"dry-run", "replace"});
    if (args.Positional().empty())
        throw cli::Error("no file to import given");
    envcat::interchange::ImportOptions options;
    options.dryRun = args.Has("dry-run");
    options.replace = args.Has("replace");
    options.idfCategory = args.Get("category");
    options.idfType = args.Get("type");
    options.idfMaterialType = args.Get("material-type");
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();

    envcat::interchange::ImportResult result;
    bool ok = false;
    {
        TerminalProgress progress;
        options.progress = [&progress](long long done, long long total) { progress(done, total); };
        ok = envcat::interchange::ImportCatalogFiles(db, args.Positional(), options, result);
    }
    if (!ok)
        throw cli::Error(cli::WriteFailure(db, result.error), 1);
    for (const std::string& note : result.notes)
        std::printf("note: %s\n", cli::Printable(note).c_str());
    const bool dry = options.dryRun;
    PrintEntries(dry ? "would add" : "added", result.report.added);
    PrintEntries(dry ? "would replace" : "replaced", result.report.replaced);
    PrintEntries(dry ? "would refuse" : "refused", result.report.refused);
    const std::string skipped =
        result.skipped > 0 ? ", " + std::to_string(result.skipped) + " skipped (see the notes)"
                           : std::string();
    std::printf("%s%zu added, %zu replaced, %zu refused (conflicts), %lld unchanged%s%s\n",
                dry ? "dry run: " : "", result.report.added.size(), result.report.replaced.size(),
                result.report.refused.size(), result.report.unchanged, skipped.c_str(),
                dry ? "; nothing was changed" : "");
    if (!result.report.refused.empty() && !options.replace)
        std::printf("conflicting entries were kept as the catalog has them; --replace "
                    "overwrites them\n");
    errno = 0;
    if (!dry && (std::fflush(stdout) != 0 || std::ferror(stdout)))
    {
        // The change is in the catalog: a user told only "cannot write" would import
        // again and be told everything is unchanged.
        const int err = errno;
        std::fprintf(stderr,
                     "envcat import: the import was committed (%zu added, %zu replaced); only "
                     "its report could not be written: %s\n",
                     result.report.added.size(), result.report.replaced.size(),
                     err ? std::strerror(err) : "write error");
        // The report is given up, so the closing check of the output stays quiet.
        Nerova::sys::DiscardBufferedOutput(stdout);
        std::clearerr(stdout);
        return 1;
    }
    return 0;
}
