// envcat location and envcat limit: the office's own tables of climate data per location
// and of envelope limits — list, show, set, remove, import and export (JSON, CSV).

#include "AtomicFile.h"
#include "CQVDBGlobalSetting.h"
#include "CliCommon.h"
#include "EnvelopeLimits.h"
#include "OfficeTableFiles.h"
#include "OfficeTables.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

namespace
{
using envcat::OfficeField;
using envcat::OfficeTable;

std::string OptionOf(const char* key)
{
    std::string option = key;
    for (char& c : option)
        c = c == '_' ? '-' : c;
    return option;
}

// What makes two rows the same entry: a location's name; a limit's provenance, zone,
// element, building and band.
std::string KeyOf(const LocationClimate& r)
{
    return r.Name;
}

std::string KeyOf(const EnvelopeLimit& r)
{
    return r.Standard + "-" + r.Edition + " " + r.Clause + " " + r.Zone + " " + r.ElementKind +
           " " + r.BuildingKind + (r.Condition.empty() ? "" : " " + envcat::BandCaption(r));
}

bool SameKey(const LocationClimate& a, const LocationClimate& b)
{
    return a.Name == b.Name;
}

bool SameNumber(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

bool SameKey(const EnvelopeLimit& a, const EnvelopeLimit& b)
{
    return a.Standard == b.Standard && a.Edition == b.Edition && a.Clause == b.Clause &&
           a.Zone == b.Zone && a.ElementKind == b.ElementKind && a.BuildingKind == b.BuildingKind &&
           a.Condition == b.Condition && SameNumber(a.ConditionAbove, b.ConditionAbove) &&
           SameNumber(a.ConditionUpTo, b.ConditionUpTo);
}

template <class Record> bool SameValues(const OfficeTable<Record>& table, Record a, Record b)
{
    for (const OfficeField<Record>& f : table.Fields)
        if (f.IsNumber ? !SameNumber(f.Number(a), f.Number(b)) : f.Text(a) != f.Text(b))
            return false;
    return true;
}

std::string Shown(double v, int decimals)
{
    return std::isnan(v) ? std::string("-") : cli::Fixed(v, decimals);
}

void PrintLine(const LocationClimate& r)
{
    std::printf("%s  %s  冬季 %s °C  采暖期 %s °C %s %% %s 天  夏季 %s/%s °C  %s-%s %s\n",
                cli::Printable(r.Name).c_str(), cli::Printable(r.Zone).c_str(),
                Shown(r.WinterDesignC, 1).c_str(), Shown(r.HeatingMeanC, 1).c_str(),
                Shown(r.HeatingRH, 0).c_str(), Shown(r.HeatingDays, 0).c_str(),
                Shown(r.SummerMaxC, 1).c_str(), Shown(r.SummerMeanC, 1).c_str(),
                cli::Printable(r.Standard).c_str(), cli::Printable(r.Edition).c_str(),
                cli::Printable(r.SourceTable).c_str());
}

void PrintLine(const EnvelopeLimit& r)
{
    const std::string band = envcat::BandCaption(r);
    std::printf("[%d] %s %s %s%s: %s\n", r.Id, cli::Printable(r.Zone).c_str(),
                cli::Printable(r.ElementKind).c_str(), cli::Printable(r.BuildingKind).c_str(),
                band.empty() ? "" : (" " + band).c_str(),
                cli::Printable(envcat::LimitCaption(r)).c_str());
}

template <class Record> nlohmann::ordered_json ToJson(const OfficeTable<Record>& table, Record row)
{
    nlohmann::ordered_json out = {{"id", row.Id}};
    for (const OfficeField<Record>& f : table.Fields)
        if (f.IsNumber)
            out[f.Key] = cli::NumberOrNull(f.Number(row));
        else
            out[f.Key] = f.Text(row);
    return out;
}

template <class Record>
std::vector<Record> ReadRows(Tavrel::CADODatabase* db, const OfficeTable<Record>& table)
{
    std::vector<Record> rows;
    std::string error;
    if (!envcat::ReadOfficeRows(db, table, rows, error))
        throw cli::Error(
            std::string("cannot read the ") + table.Caption + " table: " + cli::OneLine(error), 1);
    return rows;
}

// The row a word names: a location by name, a limit by its id.
template <class Record> const Record* Find(const std::vector<Record>& rows, const std::string& word)
{
    for (const Record& r : rows)
        if constexpr (std::is_same_v<Record, LocationClimate>)
        {
            if (r.Name == word)
                return &r;
        }
        else if (std::to_string(r.Id) == word)
            return &r;
    return nullptr;
}

// The options of set onto a row: a text as given, a number as a plain decimal or
// "none" for a figure not given.
template <class Record>
void ApplyOptions(const OfficeTable<Record>& table, const cli::Args& args, Record& row)
{
    for (const OfficeField<Record>& f : table.Fields)
    {
        const std::string option = OptionOf(f.Key);
        if (!args.Has(option))
            continue;
        if (!f.IsNumber)
            f.Text(row) = args.Get(option);
        else if (args.Get(option) == "none")
            f.Number(row) = std::nan("");
        else
            f.Number(row) = args.GetDouble(option, 0.0);
    }
}

template <class Record>
int Import(Tavrel::CADODatabase* db, const OfficeTable<Record>& table, const cli::Args& args)
{
    const std::vector<std::string>& words = args.Positional();
    if (words.size() != 2)
        throw cli::Error("import takes one FILE (.json or .csv)");
    std::vector<Record> incoming;
    try
    {
        incoming = envcat::interchange::ReadOfficeFile(table, words[1]);
    }
    catch (const envcat::interchange::InputError& e)
    {
        throw cli::Error(e.what(), 1);
    }
    for (std::size_t i = 0; i < incoming.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (SameKey(incoming[i], incoming[j]))
                throw cli::Error(words[1] + ": " + table.Caption + " '" + KeyOf(incoming[i]) +
                                     "' is given twice",
                                 1);
    const bool dry = args.Has("dry-run"), replace = args.Has("replace");
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        throw cli::Error("cannot write the catalog: " + cli::OneLine(db->GetLastError()), 1);
    const std::vector<Record> stored = ReadRows(db, table);
    std::size_t added = 0, replaced = 0, refused = 0, unchanged = 0;
    for (Record row : incoming)
    {
        const Record* old = nullptr;
        for (const Record& s : stored)
            if (SameKey(s, row))
                old = &s;
        row.Id = old ? old->Id : 0;
        const char* verb = nullptr;
        if (old && SameValues(table, *old, row))
        {
            ++unchanged;
            continue;
        }
        if (old && !replace)
        {
            ++refused;
            verb = dry ? "would refuse" : "refused";
        }
        else
        {
            ++(old ? replaced : added);
            verb = old ? (dry ? "would replace" : "replaced") : (dry ? "would add" : "added");
            std::string error;
            if (!dry && !envcat::StoreOfficeRow(db, table, row, error))
                throw cli::Error(cli::WriteFailure(db, error), 1);
        }
        std::printf("%s %s %s\n", verb, table.Caption, cli::Printable(KeyOf(row)).c_str());
    }
    if (!dry && !unit.Commit())
        throw cli::Error(cli::WriteFailure(db, db->GetLastError()), 1);
    std::printf("%s%zu added, %zu replaced, %zu refused (conflicts), %zu unchanged%s\n",
                dry ? "dry run: " : "", added, replaced, refused, unchanged,
                dry ? "; nothing was changed" : "");
    if (refused && !replace)
        std::printf("conflicting entries were kept as the table has them; --replace "
                    "overwrites them\n");
    return 0;
}

template <class Record>
int Export(const std::vector<Record>& rows, const OfficeTable<Record>& table, const cli::Args& args)
{
    std::string format = args.Get("format");
    const std::string output = args.Get("output");
    if (format.empty())
        format = output.size() > 4 && output.substr(output.size() - 4) == ".csv" ? "csv" : "json";
    if (format != "json" && format != "csv")
        throw cli::Error("--format must be json or csv");
    const std::string text = format == "json" ? envcat::interchange::WriteOfficeJson(table, rows)
                                              : envcat::interchange::WriteOfficeCsv(table, rows);
    if (output.empty())
    {
        cli::Output::Write(text);
        cli::Output::Check();
        return 0;
    }
    std::string error;
    if (!Nerova::WriteFileAtomically(output, text, error))
        throw cli::Error(error, 1);
    return 0;
}

template <class Record>
int Run(const OfficeTable<Record>& table, const std::vector<std::string>& argvIn)
{
    constexpr bool isLocation = std::is_same_v<Record, LocationClimate>;
    std::vector<std::string> argv;
    for (const auto& a : argvIn)
        argv.push_back(a == "-o" ? std::string("--output") : a);
    std::vector<std::string> options = {"db", "output", "format"};
    for (const OfficeField<Record>& f : table.Fields)
        options.push_back(OptionOf(f.Key));
    const cli::Args args(argv, options, {"json", "replace", "dry-run"});
    const std::vector<std::string>& words = args.Positional();
    const std::string action = words.empty() ? "list" : words[0];
    const std::string naming = isLocation ? "NAME" : "ID";
    if (action != "list" && action != "show" && action != "set" && action != "remove" &&
        action != "import" && action != "export")
        throw cli::Error("unknown action '" + action +
                         "' (list, show, set, remove, import or export)");
    if (action != "set")
        for (const OfficeField<Record>& f : table.Fields)
            if (args.Has(OptionOf(f.Key)))
                throw cli::Error("--" + OptionOf(f.Key) + " goes only with set");
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (action == "import")
        return Import(db, table, args);
    if (action == "list" || action == "show" || action == "export")
    {
        Tavrel::CADOReadSnapshot snapshot(db);
        std::vector<Record> rows = ReadRows(db, table);
        if (action == "export")
        {
            if (words.size() != 1)
                throw cli::Error("export takes only [-o FILE] [--format json|csv]");
            return Export(rows, table, args);
        }
        if (action == "show")
        {
            if (words.size() != 2)
                throw cli::Error("show takes one " + naming);
            const Record* row = Find(rows, words[1]);
            if (!row)
                throw cli::Error(std::string("no ") + table.Caption + " " + words[1], 1);
            rows = {*row};
        }
        else if (words.size() != 1)
            throw cli::Error("unexpected argument " + words[1]);
        if (args.Has("json"))
        {
            nlohmann::ordered_json out = nlohmann::ordered_json::array();
            for (const Record& r : rows)
                out.push_back(ToJson(table, r));
            std::cout << cli::DumpJson(action == "show" ? out[0] : out, 2) << "\n";
        }
        else if (action == "show")
            for (const auto& [key, value] : ToJson(table, rows[0]).items())
                std::printf("%-20s %s\n", key.c_str(),
                            value.is_string()
                                ? cli::Printable(value.template get<std::string>()).c_str()
                            : value.is_null() ? "-"
                                              : value.dump().c_str());
        else
            for (const Record& r : rows)
                PrintLine(r);
        return 0;
    }
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        throw cli::Error("cannot write the catalog: " + cli::OneLine(db->GetLastError()), 1);
    const std::vector<Record> rows = ReadRows(db, table);
    std::string error;
    if (action == "remove")
    {
        if (words.size() != 2)
            throw cli::Error("remove takes one " + naming);
        const Record* row = Find(rows, words[1]);
        if (!row)
            throw cli::Error(std::string("no ") + table.Caption + " " + words[1], 1);
        if (!envcat::RemoveOfficeRow(db, table, row->Id, error) || !unit.Commit())
            throw cli::Error(
                cli::WriteFailure(db, error.empty() ? std::string(db->GetLastError()) : error), 1);
        std::printf("removed %s %s\n", table.Caption, cli::Printable(words[1]).c_str());
        return 0;
    }
    // set: a location by its name (added when new), a limit by --id or added.
    Record row;
    if constexpr (isLocation)
    {
        if (words.size() != 2)
            throw cli::Error("set takes one NAME and the figures to set");
        if (const Record* old = Find(rows, words[1]))
            row = *old;
        row.Name = words[1];
    }
    else if (words.size() == 2)
    {
        const Record* old = Find(rows, words[1]);
        if (!old)
            throw cli::Error(std::string("no ") + table.Caption + " " + words[1], 1);
        row = *old;
    }
    else if (words.size() != 1)
        throw cli::Error("set takes at most one ID");
    ApplyOptions(table, args, row);
    for (const Record& other : rows)
        if (other.Id != row.Id && SameKey(other, row))
            throw cli::Error(
                std::string("another ") + table.Caption + " has the same " +
                (isLocation ? "name" : "provenance, zone, element, building and band") + ": " +
                std::to_string(other.Id));
    const bool added = row.Id == 0;
    if (!envcat::StoreOfficeRow(db, table, row, error) || !unit.Commit())
    {
        const std::string problem = envcat::OfficeRowProblem(table, row);
        if (!problem.empty())
            throw cli::Error(problem);
        throw cli::Error(
            cli::WriteFailure(db, error.empty() ? std::string(db->GetLastError()) : error), 1);
    }
    std::printf("%s ", added ? "added" : "set");
    PrintLine(row);
    return 0;
}
} // namespace

int RunLocation(const std::vector<std::string>& argv)
{
    return Run(envcat::LocationTable(), argv);
}

int RunLimit(const std::vector<std::string>& argv)
{
    return Run(envcat::LimitTable(), argv);
}
