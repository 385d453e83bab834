// envcat init: create the catalog database and load the starter catalog.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogRoles.h"
#include "CliCommon.h"
#include "StarterCatalog.h"

#include <cstdio>
#include <filesystem>

int RunInit(const std::vector<std::string>& argv)
{
    std::vector<std::string> rest = argv;
    const std::optional<std::string> prefix =
        cli::TakeOptionalValue(rest, "roles", envcat::kDefaultRolePrefix);
    const cli::Args args(rest, {"db"}, {"force"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (prefix && !envcat::CheckRolePrefix(*prefix).empty())
        throw cli::Error("option --roles: " + envcat::CheckRolePrefix(*prefix));
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    const CString uri = args.Has("db") ? CString(args.Get("db")) : s->GetDatabaseUri();
    // The default catalog lives in a folder of ours that may not exist yet.
    if (!args.Has("db") && uri == CQVDBGlobalSetting::DefaultDatabaseUri())
    {
        const std::string dir = CQVDBGlobalSetting::DefaultDataDir();
        if (!Tavrel::EnsureDirectory(dir.c_str()))
            throw cli::Error("cannot create folder " + dir, 1);
    }
    cli::OpenCatalog(uri, cli::OpenMode::Create);
    CString error;
    const envcat::InitResult result =
        envcat::InitCatalog(s->GetLoadParamDatabase(), args.Has("force"), error);
    // The read and edit roles of a shared PostgreSQL catalog, when asked for.
    if (result != envcat::InitResult::Failed && prefix &&
        !envcat::CreateCatalogRoles(s->GetLoadParamDatabase(), error, *prefix))
        throw cli::Error("cannot create the catalog roles: " + cli::OneLine(error), 1);
    const auto roles = [&]
    {
        if (prefix)
            std::printf("roles %s and %s are set up\n", envcat::ReadRoleName(*prefix).c_str(),
                        envcat::EditRoleName(*prefix).c_str());
    };
    switch (result)
    {
    case envcat::InitResult::Created:
        std::printf("created the starter catalog in %s\n",
                    cli::Printable(Tavrel::RedactUri(uri)).c_str());
        roles();
        return 0;
    case envcat::InitResult::NotEmpty:
        std::printf("%s already holds a catalog; left unchanged (use --force to replace it)\n",
                    cli::Printable(Tavrel::RedactUri(uri)).c_str());
        roles();
        return 0;
    case envcat::InitResult::Failed:
        break;
    }
    throw cli::Error(
        "cannot create the catalog in " + Tavrel::RedactUri(uri) + ": " + cli::OneLine(error), 1);
}
