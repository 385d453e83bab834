// envcat boundary: list and set what lies outside the elements of each category and
// type (the outdoor air, a heated room, an unheated space or the ground at a set
// temperature), which decides the moisture checks.

#include "CQVBoundary.h"
#include "CQVDBGlobalSetting.h"
#include "CliCommon.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace
{
struct Node
{
    int Id = 0;
    int Parent = 0; // a type's category
    std::string Name;
};

std::vector<Node> ReadNodes(Tavrel::CADODatabase* db, const CString& sql)
{
    Tavrel::ResultSet rs;
    if (!db->Query(sql, {}, rs))
        throw cli::Error("cannot read the catalog: " + cli::OneLine(db->GetLastError()), 1);
    std::vector<Node> out;
    for (std::size_t r = 0; r < rs.Rows(); ++r)
    {
        const Tavrel::SqlValue* cells = &rs.cells[r * rs.Width()];
        Node n;
        if (!Tavrel::ToInt(cells[0], n.Id) || !Tavrel::ToText(cells[1], n.Name) ||
            (rs.Width() > 2 && !Tavrel::ToInt(cells[2], n.Parent)))
            throw cli::Error("cannot read the catalog: a damaged category or type row", 1);
        out.push_back(n);
    }
    return out;
}

struct Tree
{
    std::vector<Node> Categories, Types;
    std::map<int, ElementBoundary> OfCategory, OfType;
};

Tree ReadTree(Tavrel::CADODatabase* db)
{
    const CQVDBGlobalSetting* s = CQVDBGlobalSetting::GetGlobalSetting();
    Tree t;
    t.Categories =
        ReadNodes(db, "select ID, Name from " + s->GetBSDaLeiTableName() + " order by OrderId, ID");
    t.Types = ReadNodes(db, "select ID, Name, BSDLId from " + s->GetBSTypeTableName() +
                                " order by BSDLId, ID");
    if (!CQVBoundary::ReadAll(CQVBoundary::kCategory, t.OfCategory, db) ||
        !CQVBoundary::ReadAll(CQVBoundary::kType, t.OfType, db))
        throw cli::Error("cannot read the boundaries: " + cli::OneLine(db->GetLastError()), 1);
    return t;
}

std::string Shown(const ElementBoundary& b)
{
    std::string text = ElementBoundary::Word(b.Side);
    if (b.Side == ElementBoundary::Kind::Unheated)
        text += " " + cli::Fixed(b.TemperatureC, 1) + " °C";
    return text;
}

nlohmann::ordered_json ToJson(const ElementBoundary& b)
{
    return {{"side", ElementBoundary::Word(b.Side)},
            {"temperature_c", cli::NumberOrNull(b.TemperatureC)}};
}

void List(const Tree& t, bool json)
{
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Node& c : t.Categories)
    {
        const auto own = t.OfCategory.find(c.Id);
        const ElementBoundary cat = own == t.OfCategory.end() ? ElementBoundary() : own->second;
        nlohmann::ordered_json types = nlohmann::ordered_json::array();
        if (!json)
            std::printf("%s  %s\n", cli::Printable(c.Name).c_str(), Shown(cat).c_str());
        for (const Node& ty : t.Types)
        {
            if (ty.Parent != c.Id)
                continue;
            const auto set = t.OfType.find(ty.Id);
            const bool has = set != t.OfType.end();
            if (json)
                types.push_back({{"name", ty.Name},
                                 {"boundary", ToJson(has ? set->second : cat)},
                                 {"own", has}});
            else
                std::printf("  %s  %s%s\n", cli::Printable(ty.Name).c_str(),
                            Shown(has ? set->second : cat).c_str(),
                            has ? "" : " (of the category)");
        }
        if (json)
            out.push_back({{"category", c.Name},
                           {"boundary", ToJson(cat)},
                           {"own", own != t.OfCategory.end()},
                           {"types", types}});
    }
    if (json)
        std::cout << cli::DumpJson(out, 2) << "\n";
}

// The category and, when named, the type the options name; throws when either is not
// in the catalog.
void Find(const Tree& t, const cli::Args& args, int& category, int& type)
{
    if (!args.Has("category"))
        throw cli::Error("--category NAME is needed");
    category = type = 0;
    for (const Node& c : t.Categories)
        if (c.Name == args.Get("category"))
            category = c.Id;
    if (!category)
        throw cli::Error("no category named '" + args.Get("category") + "'");
    if (!args.Has("type"))
        return;
    for (const Node& ty : t.Types)
        if (ty.Parent == category && ty.Name == args.Get("type"))
            type = ty.Id;
    if (!type)
        throw cli::Error("no type named '" + args.Get("type") + "' in category '" +
                         args.Get("category") + "'");
}
} // namespace

int RunBoundary(const std::vector<std::string>& argv)
{
    const cli::Args args(argv, {"db", "category", "type", "temperature"}, {"json"});
    const std::vector<std::string>& words = args.Positional();
    const std::string action = words.empty() ? "list" : words[0];
    cli::OpenCatalog(args.Get("db"));
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (action == "list")
    {
        if (words.size() > 1)
            throw cli::Error("unexpected argument " + words[1]);
        Tavrel::CADOReadSnapshot snapshot(db);
        List(ReadTree(db), args.Has("json"));
        return 0;
    }
    if (action != "set" && action != "clear")
        throw cli::Error("unknown action '" + action + "' (list, set or clear)");
    ElementBoundary boundary;
    if (action == "set")
    {
        if (words.size() != 2 || !ElementBoundary::FromWord(words[1], boundary.Side))
            throw cli::Error("set takes one of exterior, interior, unheated");
        if (boundary.Side == ElementBoundary::Kind::Unheated)
        {
            if (!args.Has("temperature"))
                throw cli::Error("unheated needs --temperature C");
            boundary.TemperatureC = args.GetDouble("temperature", 0.0);
            if (!boundary.IsValid())
                throw cli::Error("--temperature must be a number in [-60, 60]");
        }
        else if (args.Has("temperature"))
            throw cli::Error("--temperature goes only with unheated");
    }
    else if (words.size() != 1 || args.Has("temperature"))
        throw cli::Error("clear takes only --category NAME [--type NAME]");
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        throw cli::Error("cannot write the catalog: " + cli::OneLine(db->GetLastError()), 1);
    int category = 0, type = 0;
    Find(ReadTree(db), args, category, type);
    const char* kind = type ? CQVBoundary::kType : CQVBoundary::kCategory;
    const int id = type ? type : category;
    const int ok = action == "set" ? CQVBoundary::Store(kind, id, boundary, db)
                                   : CQVBoundary::Remove(kind, id, db);
    if (!ok || !unit.Commit())
        throw cli::Error("cannot write the boundary: " + cli::OneLine(db->GetLastError()), 1);
    // What the elements now take: a cleared type its category's, a cleared category
    // exterior.
    ElementBoundary now = boundary;
    if (action == "clear" && type && !CQVBoundary::ReadForType(type, now, db))
        throw cli::Error("cannot read the boundary back: " + cli::OneLine(db->GetLastError()), 1);
    std::printf("%s%s: %s\n", cli::Printable(args.Get("category")).c_str(),
                type ? (" / " + cli::Printable(args.Get("type"))).c_str() : "", Shown(now).c_str());
    return 0;
}
