// envcat backup: a consistent copy of a SQLite catalog while others read and write it,
// written beside the output file and renamed over it when complete. A PostgreSQL
// catalog is backed up with the server's own tools, which the refusal names.

#include "ADODatabase.h"
#include "AtomicFile.h"
#include "CQVDBGlobalSetting.h"
#include "CliCommon.h"
#include "SystemCalls.h"

#include <cstdio>
#include <filesystem>

int RunBackup(const std::vector<std::string>& argvIn)
{
    // "-o FILE" is the short form of "--output FILE".
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    const cli::Args args(argv, {"db", "output"}, {});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (!args.Has("output"))
        throw cli::Error("backup needs -o FILE");
    const std::string output = args.Get("output");
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const std::string where = cli::Printable(db->GetUri());
    if (db->GetEngine() == Tavrel::Engine::PostgreSQL)
        throw cli::Error("a PostgreSQL catalog is backed up with the server's tools: pg_dump "
                         "--format=custom --file=catalog.dump '" +
                             where +
                             "' for the catalog, and pg_dumpall --globals-only "
                             "--file=roles.sql as a superuser for the roles and logins; "
                             "pg_restore --dbname=URI catalog.dump restores it",
                         1);
    const std::string source = std::string(db->GetUri()).substr(std::string("sqlite:").size());
    namespace fs = std::filesystem;
    std::error_code ec;
    // The copy renamed over the catalog itself would cut off every writer that has it
    // open.
    if (fs::equivalent(Nerova::sys::PathOf(source), Nerova::sys::PathOf(output), ec))
        throw cli::Error("the backup cannot replace the catalog itself: " + cli::Printable(output));
    // The copy is no more open to others than the catalog.
    Nerova::sys::FileStatus st{};
    const unsigned mode =
        Nerova::sys::Stat(Nerova::sys::PathOf(source), st) == 0 ? (st.st_mode & 0666u) : 0600u;
    std::string error;
    const bool ok = Nerova::FillFileAtomically(
        output,
        [&](const std::string& file, std::string& why)
        {
            if (db->BackupInto(file))
                return true;
            why = db->GetLastError();
            return false;
        },
        error, mode);
    if (!ok)
        throw cli::Error("cannot back up " + where + " to " + cli::Printable(output) + ": " +
                             cli::OneLine(error),
                         1);
    std::printf("backed up %s to %s\n", where.c_str(), cli::Printable(output).c_str());
    return 0;
}
