// envcat info: the database URI, its schema version and whether envcat upgrade would
// add to it, its table names and row counts, which of our own tables it has, how many
// materials and constructions name their source, and on request an integrity check.

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
#include "CatalogSchema.h"
#include "CliCommon.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>

int RunInfo(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {"json", "check"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    cli::OpenCatalog(args.Get("db"), cli::OpenMode::ExistingFile);
    CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tavrel::CADODatabase* db = s->GetLoadParamDatabase();
    // The check comes first: on a damaged copy every later read may fail too, and
    // the check says what is wrong.
    nlohmann::json integrity = nullptr;
    if (args.Has("check"))
    {
        std::vector<std::string> problems;
        CString error;
        if (!envcat::CheckIntegrity(db, problems, error))
            throw cli::Error("cannot check the catalog: " + cli::OneLine(error), 1);
        integrity = {{"ok", problems.empty()}, {"problems", problems}};
        if (!problems.empty())
        {
            if (args.Has("json"))
                std::cout << cli::DumpJson(nlohmann::json{{"database", db->GetUri()},
                                                          {"integrity", integrity}},
                                           2)
                          << "\n";
            throw cli::Error(
                "the catalog is damaged: " + cli::OneLine(problems.front()) +
                    (problems.size() > 1
                         ? " (and " + std::to_string(problems.size() - 1) + " more problems)"
                         : ""),
                1);
        }
    }
    const char* roles[] = {"categories",   "types",          "constructions",
                           "compositions", "material types", "materials"};
    const std::vector<CString> tables = envcat::CatalogTableNames();
    const int version = envcat::ReadSchemaVersion(db);
    if (version < 0)
        throw cli::Error("cannot read the schema version: " + cli::OneLine(db->GetLastError()), 1);
    nlohmann::json out = {{"database", db->GetUri()},
                          {"schema_version", version},
                          {"schema_version_current", envcat::kSchemaVersion},
                          {"tables", nlohmann::json::array()}};
    bool missing = false;
    for (size_t i = 0; i < tables.size(); ++i)
    {
        bool exists = false;
        if (!db->FindTable(tables[i], exists))
            throw cli::Error(
                "cannot look for table " + tables[i] + ": " + cli::OneLine(db->GetLastError()), 1);
        const int n = exists ? envcat::CountRows(db, tables[i]) : -1;
        if (exists && n < 0)
            throw cli::Error("cannot count the rows of " + tables[i] + ": " +
                                 cli::OneLine(db->GetLastError()),
                             1);
        missing = missing || n < 0;
        out["tables"].push_back({{"role", roles[i]},
                                 {"table", std::string(tables[i])},
                                 {"rows", n < 0 ? nlohmann::json() : nlohmann::json(n)}});
    }
    // Our own tables: an older catalog lacks some, and envcat upgrade adds them.
    nlohmann::json own = nlohmann::json::array();
    bool upgrade = version < envcat::kSchemaVersion;
    for (const CString& t : envcat::OwnTableNames())
    {
        bool exists = false;
        if (!db->FindTable(t, exists))
            throw cli::Error("cannot look for table " + t + ": " + cli::OneLine(db->GetLastError()),
                             1);
        upgrade = upgrade || !exists;
        own.push_back({{"table", std::string(t)}, {"exists", exists}});
    }
    out["own_tables"] = own;
    out["upgrade_needed"] = upgrade;
    // The sources: null for a catalog without their table (envcat upgrade adds it).
    nlohmann::json sources = nullptr;
    if (CQVRecordSource::IsKept(db))
    {
        sources = {{"table", CQVRecordSource::GetTableName()}};
        for (const char* kind : {CQVRecordSource::kMaterial, CQVRecordSource::kConstruction})
        {
            std::map<int, CQVRecordSource> rows;
            if (!CQVRecordSource::ReadAll(kind, rows, db))
                throw cli::Error("cannot read the sources: " + cli::OneLine(db->GetLastError()), 1);
            sources[std::string(kind) + "s"] = rows.size();
        }
    }
    out["sources"] = sources;
    if (!integrity.is_null())
        out["integrity"] = integrity;
    if (args.Has("json"))
    {
        std::cout << cli::DumpJson(out, 2) << "\n";
    }
    else
    {
        std::printf("database: %s\nschema version: %d (this envcat writes %d)\n",
                    cli::Printable(db->GetUri()).c_str(), version, envcat::kSchemaVersion);
        for (const auto& t : out["tables"])
        {
            const std::string rows =
                t["rows"].is_null() ? "missing" : std::to_string(t["rows"].get<int>());
            std::printf("  %-15s %-20s %s\n", t["role"].get<std::string>().c_str(),
                        t["table"].get<std::string>().c_str(), rows.c_str());
        }
        std::string ownText;
        for (const auto& t : own)
            ownText += "  " + t["table"].get<std::string>() +
                       (t["exists"].get<bool>() ? "" : " (missing)");
        std::printf("our tables:%s\n", ownText.c_str());
        if (sources.is_null())
            std::printf("sources: none kept (envcat upgrade adds their table)\n");
        else
            std::printf("sources: %d materials, %d constructions (%s)\n",
                        sources["materials"].get<int>(), sources["constructions"].get<int>(),
                        sources["table"].get<std::string>().c_str());
        std::printf("upgrade: %s\n", upgrade ? "needed (run envcat upgrade)" : "not needed");
        if (!integrity.is_null())
            std::printf("integrity: ok\n");
    }
    if (missing)
    {
        std::fprintf(stderr, "envcat info: the catalog tables are missing (run envcat init)\n");
        return 1;
    }
    return 0;
}
