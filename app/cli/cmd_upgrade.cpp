// envcat upgrade: bring an existing catalog up to this version's tables (the vapour
// data, the history, the sources of materials and constructions and the boundaries of
// elements), fill the sources
// and vapour data of the starter entries it still holds unchanged, give the users
// who read and edit the catalog their rights on what it adds, and on request create
// the PostgreSQL read and edit roles.

#include "CQVDBGlobalSetting.h"
#include "CatalogRoles.h"
#include "CatalogSchema.h"
#include "CliCommon.h"
#include "StarterFill.h"

#include <cstdio>

int RunUpgrade(const std::vector<std::string>& argv)
{
    std::vector<std::string> rest = argv;
    const std::optional<std::string> prefix =
        cli::TakeOptionalValue(rest, "roles", envcat::kDefaultRolePrefix);
    const cli::Args args(rest, {"db"}, {});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (prefix && !envcat::CheckRolePrefix(*prefix).empty())
        throw cli::Error("option --roles: " + envcat::CheckRolePrefix(*prefix));
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const std::string where = cli::Printable(db->GetUri());
    CString error;
    std::vector<std::string> granted;
    cli::StarterFillCount filled;
    std::string fillError;
    {
        // One transaction: a table is never added without the rights of those who
        // read and edit the catalog.
        Tavrel::CADOTransaction unit(db);
        if (!unit.IsActive() || !envcat::UpgradeSchema(db, error))
            throw cli::Error("cannot upgrade the catalog in " + where + ": " +
                                 cli::OneLine(error.empty() ? db->GetLastError() : error),
                             1);
        if (!cli::FillStarterData(db, filled, fillError))
            throw cli::Error(
                "cannot fill the starter entries' sources, vapour data and boundaries: " +
                    cli::OneLine(fillError),
                1);
        if (prefix && !envcat::CreateCatalogRoles(db, error, *prefix))
            throw cli::Error("cannot create the catalog roles: " + cli::OneLine(error), 1);
        if (!envcat::GrantOurTablesLikeMaterials(db, granted, error))
            throw cli::Error("cannot grant the rights on the added tables: " + cli::OneLine(error) +
                                 " (run envcat upgrade as the owner of the catalog's tables)",
                             1);
        if (!unit.Commit())
            throw cli::Error("cannot upgrade the catalog in " + where + ": " +
                                 cli::OneLine(db->GetLastError()),
                             1);
    }
    std::printf("%s is at schema version %d: it keeps the vapour data, a history of its "
                "changes, the sources of its entries and the boundaries of its elements\n",
                where.c_str(), envcat::kSchemaVersion);
    std::printf("starter entries unchanged in the catalog got what they lacked: the source of "
                "%d materials and %d constructions, the vapour data of %d materials, the "
                "boundary of %d categories and types\n",
                filled.materialSources, filled.constructionSources, filled.vapour,
                filled.boundaries);
    if (prefix)
        std::printf("roles %s and %s are set up\n", envcat::ReadRoleName(*prefix).c_str(),
                    envcat::EditRoleName(*prefix).c_str());
    if (!granted.empty())
    {
        std::string names;
        for (const std::string& r : granted)
            names += (names.empty() ? "" : ", ") + cli::Printable(r);
        std::printf(
            "rights on the vapour data, the history, the sources and the boundaries as on the "
            "materials: %s\n",
            names.c_str());
    }
    return 0;
}
