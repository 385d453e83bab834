// envcat history: who changed what in the catalog, and when.

#include "CQVDBGlobalSetting.h"
#include "CatalogHistory.h"
#include "CliCommon.h"
#include "NumberText.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <regex>

namespace
{
// "YYYY-MM-DD" or "YYYY-MM-DD HH:MM[:SS]" (a "T" for the blank too), UTC, as
// "YYYY-MM-DD HH:MM:SS"; anything else is a usage error.
std::string SinceOption(const std::string& text)
{
    static const std::regex form(
        R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?Z?)");
    std::smatch m;
    if (!std::regex_match(text, m, form))
        throw cli::Error("--since needs a date YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS] (UTC): " +
                         cli::Printable(text));
    const int month = Nerova::LeadingInteger(m[2].str()), day = Nerova::LeadingInteger(m[3].str());
    const int hour = m[4].matched ? Nerova::LeadingInteger(m[4].str()) : 0;
    const int minute = m[5].matched ? Nerova::LeadingInteger(m[5].str()) : 0;
    const int second = m[6].matched ? Nerova::LeadingInteger(m[6].str()) : 0;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59)
        throw cli::Error("--since is no valid date: " + cli::Printable(text));
    char out[64];
    std::snprintf(out, sizeof out, "%s-%02d-%02d %02d:%02d:%02d", m[1].str().c_str(), month, day,
                  hour, minute, second);
    return out;
}

nlohmann::ordered_json RowOrNull(const std::string& text)
{
    if (text.empty())
        return nullptr;
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

// The columns whose values differ, as "name: old → new"; for an added or deleted row
// what names it: its name, a layer row's thicknesses, a vapour row's permeability, a
// source's document.
std::string Summary(const Nerova::HistoryEntry& e)
{
    const auto before = RowOrNull(e.Before), after = RowOrNull(e.After);
    const auto text = [](const nlohmann::ordered_json& v)
    { return v.is_string() ? v.get<std::string>() : v.dump(); };
    const auto& row = after.is_object() ? after : before;
    if (!before.is_object() || !after.is_object())
    {
        if (!row.is_object())
            return "";
        if (row.contains("name"))
            return text(row["name"]);
        for (const char* column : {"houdus", "permeability", "document"})
        {
            if (row.contains(column))
                return std::string(column) + ": " + text(row[column]);
        }
        return "";
    }
    std::string out;
    for (const auto& [column, value] : after.items())
    {
        if (before.contains(column) && before[column] == value)
            continue;
        out += (out.empty() ? "" : "; ") + column + ": " +
               (before.contains(column) ? text(before[column]) : "") + " → " + text(value);
    }
    return out;
}
} // namespace

int RunHistory(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "construction", "material", "since"}, {"json"});
    if (!args.Positional().empty())
        throw cli::Error("unexpected argument " + args.Positional()[0]);
    if (args.Has("construction") && args.Has("material"))
        throw cli::Error("--construction and --material exclude each other");
    Nerova::HistoryFilter filter;
    if (args.Has("construction"))
    {
        filter.Subject = "construction";
        filter.SubjectId = args.GetInt("construction", 0);
    }
    else if (args.Has("material"))
    {
        filter.Subject = "material";
        filter.SubjectId = args.GetInt("material", 0);
    }
    if (args.Has("since"))
        filter.Since = SinceOption(args.Get("since"));
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (!Nerova::IsHistoryKept(db))
        throw cli::Error("this catalog keeps no history yet (envcat upgrade adds it)", 1);
    const bool json = args.Has("json");
    cli::JsonStream out;
    if (json)
        out.BeginArray();
    const auto take = [&](const Nerova::HistoryEntry& e)
    {
        if (json)
        {
            out.Value(nlohmann::ordered_json{{"id", e.Id},
                                             {"time", e.ChangedAt},
                                             {"db_user", e.DbUser.empty()
                                                             ? nlohmann::ordered_json()
                                                             : nlohmann::ordered_json(e.DbUser)},
                                             {"os_user", e.OsUser},
                                             {"action", e.Action},
                                             {"subject", e.Subject},
                                             {"subject_id", e.SubjectId},
                                             {"table", e.TableKey},
                                             {"record_id", e.RecordId},
                                             {"change", e.ChangeId},
                                             {"before", RowOrNull(e.Before)},
                                             {"after", RowOrNull(e.After)}});
            return;
        }
        const std::string who =
            e.DbUser.empty() ? std::string(e.OsUser) : e.DbUser + " (" + e.OsUser + ")";
        cli::Output::Printf("%6d  %s  %-20s %-8s %s %d (%s %d)  %s\n", e.Id, e.ChangedAt.c_str(),
                            cli::Printable(who).c_str(), e.Action.c_str(), e.Subject.c_str(),
                            e.SubjectId, e.TableKey.c_str(), e.RecordId,
                            cli::Printable(Summary(e)).c_str());
    };
    // Rows go out as they are read; a read that fails on the way ends with exit 1.
    if (!Nerova::ForEachHistoryEntry(db, filter, take))
        throw cli::Error("cannot read the history: " + cli::OneLine(db->GetLastError()), 1);
    if (json)
        out.End();
    return 0;
}
