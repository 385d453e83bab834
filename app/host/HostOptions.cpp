#include "HostOptions.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "StarterCatalog.h"

namespace envcat::host
{
bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        std::string* target = arg == "--db"           ? &options.dbUri
                              : arg == "--config"     ? &options.configFile
                              : arg == "--screenshot" ? &options.screenshot
                              : arg == "--open"       ? &options.open
                                                      : nullptr;
        if (!target)
        {
            error = "unknown option " + arg +
                    " (expected --db URI, --config FILE, --screenshot FILE, "
                    "--open constructions|materials)";
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].empty())
        {
            error = arg + " needs a value";
            return false;
        }
        *target = args[++i];
    }
    if (!options.open.empty() && options.open != "constructions" && options.open != "materials")
    {
        error = "--open takes constructions or materials, not " + options.open;
        return false;
    }
    return true;
}

bool OpenHostCatalog(const HostOptions& options, std::string& openedUri, std::string& error)
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    if (!options.configFile.empty())
        settings->SetIniPath(options.configFile); // a missing file is a new, empty one
    const CString uri = options.dbUri.empty() ? settings->GetDatabaseUri() : options.dbUri;
    if (uri == CQVDBGlobalSetting::DefaultDatabaseUri())
    {
        const std::string dir = CQVDBGlobalSetting::DefaultDataDir();
        if (!Tavrel::EnsureDirectory(dir.c_str()))
        {
            error = "cannot create the data folder " + dir;
            return false;
        }
    }
    if (!settings->OpenDatabase(uri))
    {
        error = "cannot open the catalog database " + Tavrel::RedactUri(uri) + ": " +
                settings->GetLastError();
        return false;
    }
    Tavrel::CADODatabase* db = settings->GetLoadParamDatabase();
    if (!envcat::CatalogHasRows(db))
    {
        CString initError;
        if (envcat::InitCatalog(db, false, initError) == envcat::InitResult::Failed)
        {
            error = "cannot load the starter catalog: " + initError;
            return false;
        }
    }
    openedUri = uri;
    return true;
}
} // namespace envcat::host
