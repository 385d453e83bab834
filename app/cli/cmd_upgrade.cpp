// envcat upgrade: bring an existing catalog up to this version's tables (the
// history, the sources of materials and constructions, the boundaries of elements), and on
// PostgreSQL give it the read and edit roles.

#include "CQVDBGlobalSetting.h"
#include "CatalogRoles.h"
#include "CatalogSchema.h"
#include "CliCommon.h"

#include <cstdio>

int RunUpgrade(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {"roles"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    const std::string where = cli::Printable(db->GetUri());
    CString error;
    {
        Tavrel::CADOTransaction unit(db);
        if (!unit.IsActive() || !envcat::CreateHistorySchema(db, error) ||
            !envcat::CreateSourceSchema(db, error) || !envcat::CreateBoundarySchema(db, error) ||
            !unit.Commit())
            throw cli::Error("cannot upgrade the catalog in " + where + ": " +
                                 cli::OneLine(error.empty() ? db->GetLastError() : error),
                             1);
    }
    if (args.Has("roles") && !envcat::CreateCatalogRoles(db, error))
        throw cli::Error("cannot create the catalog roles: " + cli::OneLine(error), 1);
    std::printf("%s keeps a history of its changes, the sources of its entries and the "
                "boundaries of its elements%s\n",
                where.c_str(),
                args.Has("roles") ? "; roles envcat_read and envcat_edit are set up" : "");
    return 0;
}
