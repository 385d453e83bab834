// envcat restore: write back what a change of the history replaced, as a new change.

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CliCommon.h"

#include <cstdio>

int RunRestore(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {"cascade"});
    if (args.Positional().size() != 1)
        throw cli::Error("restore takes one history id");
    const cli::Args id({"--id", args.Positional()[0]}, {"id"}, {});
    const int historyId = id.GetInt("id", 0);
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    Nerova::RestoreOptions options;
    options.Cascade = args.Has("cascade");
    Nerova::RestoreResult result;
    if (!Nerova::RestoreChange(db, historyId, options, result))
    {
        std::string reason = cli::WriteFailure(db, result.Reason);
        if (!result.Dependants.empty())
            reason += " (--cascade removes them too)";
        throw cli::Error("cannot restore history " + std::to_string(historyId) + ": " + reason, 1);
    }
    std::printf("restored %d row%s of the change of history %d\n", result.Rows,
                result.Rows == 1 ? "" : "s", historyId);
    for (const CString& name : result.RemovedToo)
        std::printf("removed with it: %s\n", cli::Printable(name).c_str());
    return 0;
}
