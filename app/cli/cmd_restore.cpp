// envcat restore: write back what a change of the history replaced, as a new change.

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CliCommon.h"

#include <cstdio>

int RunRestore(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db"}, {});
    if (args.Positional().size() != 1)
        throw cli::Error("restore takes one history id");
    const cli::Args id({"--id", args.Positional()[0]}, {"id"}, {});
    const int historyId = id.GetInt("id", 0);
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    CString reason;
    int rows = 0;
    if (!Nerova::RestoreChange(db, historyId, reason, rows))
        throw cli::Error(
            "cannot restore history " + std::to_string(historyId) + ": " + cli::OneLine(reason), 1);
    std::printf("restored %d row%s of the change of history %d\n", rows, rows == 1 ? "" : "s",
                historyId);
    return 0;
}
