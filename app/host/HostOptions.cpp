#include "HostOptions.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CatalogSchema.h"
#include "ConnInfo.h"
#include "StarterCatalog.h"
#include "SystemCalls.h"

#include <cstdio>
#include <filesystem>

namespace envcat::host
{
const char* const kHostUsage =
    "usage: envcat-host [--db URI] [--config FILE] [--open constructions|materials]\n"
    "                   [--screenshot FILE]\n"
    "\n"
    "  --db URI          the catalog database: sqlite:PATH or postgresql://...; it must\n"
    "                    exist (only the default catalog is created on first use)\n"
    "  --config FILE     the settings file (its folder must exist)\n"
    "  --open WHAT       open the construction picker (on the first construction) or the\n"
    "                    material picker at start\n"
    "  --screenshot FILE write a PNG of that browser (or of the main window) and exit\n"
    "  -h, --help        show this text\n"
    "\n"
    "Exit codes: 0 success, 1 a failure (no library, no catalog, a screenshot not\n"
    "written), 2 bad arguments.\n";

namespace
{
// The forms Tavrel::CADODatabase opens, checked without opening anything: a URI of
// another form is a usage error, not a failure to connect.
bool CheckDatabaseUri(const std::string& uri, std::string& error)
{
    if (uri.rfind("sqlite:", 0) == 0)
    {
        if (uri.size() > 7)
            return true;
        error = "--db sqlite: needs a file path (sqlite:PATH)";
        return false;
    }
    if (uri.rfind("postgresql://", 0) == 0 || uri.rfind("postgres://", 0) == 0)
    {
        std::string conninfo, why;
        if (Tavrel::PostgresConnectString(uri, conninfo, why))
            return true;
        error = "--db " + Tavrel::RedactUri(uri) + ": " + why;
        return false;
    }
    error = "--db " + Tavrel::RedactUri(uri) +
            " is not a database URI (expected sqlite:PATH or postgresql://...)";
    return false;
}

// libpq's messages run over several lines and hold tabs; an error of the host is one
// line without control characters: line breaks and tabs become one space, any other
// control character (below U+0020, and DEL) a visible \xHH.
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        }
        else if (c != ' ' || (!out.empty() && out.back() != ' '))
            out += c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

bool CheckConfigFile(const std::string& path, std::string& error)
{
    std::error_code ec;
    const std::filesystem::path file = Nerova::sys::PathOf(path);
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec))
    {
        error = "--config " + path + ": no such folder " + Nerova::sys::Utf8Of(folder);
        return false;
    }
    if (std::filesystem::is_directory(file, ec))
    {
        error = "--config " + path + " is a folder, not a settings file";
        return false;
    }
    return true;
}
} // namespace

bool ParseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
        {
            options.help = true;
            continue;
        }
        std::string* target = arg == "--db"           ? &options.dbUri
                              : arg == "--config"     ? &options.configFile
                              : arg == "--screenshot" ? &options.screenshot
                              : arg == "--open"       ? &options.open
                                                      : nullptr;
        if (!target)
        {
            error = "unknown option " + Tavrel::RedactUri(arg) + " (see envcat-host --help)";
            return false;
        }
        if (i + 1 >= args.size() || args[i + 1].find_first_not_of(" \t") == std::string::npos)
        {
            error = arg + " needs a value";
            return false;
        }
        *target = args[++i];
    }
    if (options.help)
        return true;
    if (!options.open.empty() && options.open != "constructions" && options.open != "materials")
    {
        error = "--open takes constructions or materials, not " + options.open;
        return false;
    }
    if (!options.dbUri.empty() && !CheckDatabaseUri(options.dbUri, error))
        return false;
    if (!options.configFile.empty() && !CheckConfigFile(options.configFile, error))
        return false;
    return true;
}

bool OpenHostCatalog(const HostOptions& options, std::string& openedUri, std::string& error)
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    if (!options.configFile.empty())
        settings->SetIniPath(options.configFile); // a missing file is a new, empty one
    const CString uri = options.dbUri.empty() ? settings->GetDatabaseUri() : options.dbUri;
    // What the user is told on failure names the catalog, never its password.
    openedUri = Tavrel::RedactUri(uri);
    const bool isDefault = uri == CQVDBGlobalSetting::DefaultDatabaseUri();
    if (isDefault)
    {
        const std::string dir = CQVDBGlobalSetting::DefaultDataDir();
        if (!Tavrel::EnsureDirectory(dir.c_str()))
        {
            error = "cannot create the data folder " + dir;
            return false;
        }
    }
    if (!settings->OpenDatabase(uri, isDefault))
    {
        const std::string why = OneLine(settings->GetLastError());
        error = "cannot open the catalog database " + Tavrel::RedactUri(uri) + ": " + why;
        if (why.rfind("no catalog at ", 0) == 0)
            error += " (envcat init creates one)";
        return false;
    }
    Tavrel::CADODatabase* db = settings->GetLoadParamDatabase();
    if (isDefault)
    {
        bool hasRows = false;
        CString initError;
        if (!envcat::CatalogHasRows(db, hasRows, initError))
        {
            error = "cannot read the catalog database " + Tavrel::RedactUri(uri) + ": " +
                    OneLine(initError);
            return false;
        }
        if (!hasRows)
        {
            if (envcat::InitCatalog(db, false, initError) == envcat::InitResult::Failed)
            {
                error = "cannot load the starter catalog: " + OneLine(initError);
                return false;
            }
        }
    }
    else
    {
        for (const CString& table : envcat::CatalogTableNames())
        {
            if (!db->TableExists(table))
            {
                error = "the catalog tables are missing in " + Tavrel::RedactUri(uri) +
                        " (envcat init creates them)";
                settings->CloseDatabase();
                return false;
            }
        }
    }
    openedUri = uri;
    return true;
}
} // namespace envcat::host
