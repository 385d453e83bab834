#include "ProjectDocument.h"

#include "CQVEnvelopeLimit.h"
#include "CatalogDocument.h"
#include "InputText.h"
#include "JsonText.h"

#include <cmath>
#include <initializer_list>

namespace envcat::interchange
{
namespace
{
using Kind = JsonValue::Kind;

class Reader
{
public:
    explicit Reader(const std::string& file) : m_file(file) {}

    [[noreturn]] void Fail(const JsonValue& at, const std::string& field,
                           const std::string& message) const
    {
        throw InputError({m_file, at.line}, field, message);
    }

    void OnlyKeys(const JsonValue& object, const std::string& where,
                  std::initializer_list<const char*> keys) const
    {
        for (const auto& [key, value] : object.members)
        {
            bool known = false;
            for (const char* k : keys)
                known = known || key == k;
            if (!known)
                Fail(value, where.empty() ? key : where + "." + key, "unknown key");
        }
    }

    const JsonValue& Object(const JsonValue& v, const std::string& field) const
    {
        if (v.kind != Kind::Object)
            Fail(v, field, "must be an object");
        return v;
    }

    // A text member; "" when absent and not required.
    std::string Text(const JsonValue& object, const char* key, const std::string& where,
                     bool required) const
    {
        const JsonValue* v = object.Find(key);
        const std::string field = where.empty() ? key : where + "." + key;
        if (!v)
        {
            if (required)
                Fail(object, field, "is missing");
            return "";
        }
        if (v->kind != Kind::String)
            Fail(*v, field, "must be a text");
        if (required && v->text.empty())
            Fail(*v, field, "must not be empty");
        for (const char c : v->text)
            if (static_cast<unsigned char>(c) < 0x20)
                Fail(*v, field, "holds a control character");
        return v->text;
    }

    std::map<std::string, double> Conditions(const JsonValue& v, const std::string& field) const
    {
        Object(v, field);
        std::map<std::string, double> out;
        for (const auto& [key, value] : v.members)
        {
            const std::string at = field + "." + key;
            double high = 1.0;
            if (key == EnvelopeLimit::kStoreys)
                high = 200.0;
            else if (key != EnvelopeLimit::kShapeFactor && key != EnvelopeLimit::kWindowWallRatio)
                Fail(value, at, "unknown condition (shape_factor, storeys, window_wall_ratio)");
            if (value.kind != Kind::Number || !(value.number > 0.0) || value.number > high)
                Fail(value, at, "must be a number in (0, " + std::to_string(int(high)) + "]");
            if (key == EnvelopeLimit::kStoreys && value.number != std::floor(value.number))
                Fail(value, at, "must be a whole number of storeys");
            out[key] = value.number;
        }
        return out;
    }

    // "room": {"kind": "natural"} or {"kind": "conditioned", "temperature": C,
    // "allowance": K, "allowance_source": "…"}, each of the three required then.
    ProjectRoom Room(const JsonValue& v) const
    {
        Object(v, "room");
        OnlyKeys(v, "room", {"kind", "temperature", "allowance", "allowance_source"});
        ProjectRoom out;
        out.Given = true;
        const std::string kind = Text(v, "kind", "room", true);
        if (kind != "natural" && kind != "conditioned")
            Fail(*v.Find("kind"), "room.kind", "must be natural or conditioned");
        out.Conditioned = kind == "conditioned";
        const struct
        {
            const char* key;
            double low, high;
            double* value;
        } numbers[] = {{"temperature", 10.0, 40.0, &out.TemperatureC},
                       {"allowance", 0.0, 10.0, &out.AllowanceK}};
        for (const auto& n : numbers)
        {
            const JsonValue* x = v.Find(n.key);
            const std::string field = std::string("room.") + n.key;
            if (!out.Conditioned)
            {
                if (x)
                    Fail(*x, field, "goes only with a conditioned room");
                continue;
            }
            if (!x)
                Fail(v, field, "is missing (a conditioned room needs it)");
            if (x->kind != Kind::Number || !(x->number >= n.low && x->number <= n.high))
                Fail(*x, field,
                     "must be a number in [" + FormatBound(n.low) + ", " + FormatBound(n.high) +
                         "]");
            *n.value = x->number;
        }
        if (!out.Conditioned && v.Find("allowance_source"))
            Fail(*v.Find("allowance_source"), "room.allowance_source",
                 "goes only with a conditioned room");
        if (out.Conditioned)
            out.AllowanceSource = Text(v, "allowance_source", "room", true);
        return out;
    }

private:
    static std::string FormatBound(double v) { return std::to_string(static_cast<int>(v)); }
    const std::string& m_file;
};
} // namespace

const std::vector<std::string>& ProjectOrientations()
{
    static const std::vector<std::string> all = {"东",   "南",   "西",   "北",  "东南",
                                                 "东北", "西南", "西北", "水平"};
    return all;
}

ProjectDocument ParseProject(const std::string& text, const std::string& file)
{
    const Reader r(file);
    const JsonValue doc = ParseJson(text, file);
    r.Object(doc, "");
    r.OnlyKeys(doc, "",
               {"format", "version", "header", "location", "building", "room", "elements"});
    if (r.Text(doc, "format", "", true) != kProjectFormat)
        r.Fail(*doc.Find("format"), "format", std::string("must be \"") + kProjectFormat + "\"");
    const JsonValue* version = doc.Find("version");
    if (!version)
        r.Fail(doc, "version", "is missing");
    if (version->kind != Kind::Number || version->number != kProjectVersion)
        r.Fail(*version, "version", "must be 1 (this envcat reads version 1)");

    ProjectDocument out;
    out.File = file;
    if (const JsonValue* h = doc.Find("header"))
    {
        r.Object(*h, "header");
        r.OnlyKeys(*h, "header",
                   {"project", "design_number", "client", "calculated_by", "checked_by",
                    "approved_by", "date"});
        out.Header.Project = r.Text(*h, "project", "header", true);
        out.Header.DesignNumber = r.Text(*h, "design_number", "header", false);
        out.Header.Client = r.Text(*h, "client", "header", false);
        out.Header.CalculatedBy = r.Text(*h, "calculated_by", "header", false);
        out.Header.CheckedBy = r.Text(*h, "checked_by", "header", false);
        out.Header.ApprovedBy = r.Text(*h, "approved_by", "header", false);
        out.Header.Date = r.Text(*h, "date", "header", false);
    }
    else
        r.Fail(doc, "header", "is missing");
    if (const JsonValue* l = doc.Find("location"); l && l->kind != Kind::Null)
    {
        out.Location = r.Text(doc, "location", "", true);
        out.LocationLine = l->line;
    }
    const JsonValue* b = doc.Find("building");
    if (!b)
        r.Fail(doc, "building", "is missing");
    r.Object(*b, "building");
    r.OnlyKeys(*b, "building", {"kind", "conditions"});
    out.BuildingKind = r.Text(*b, "kind", "building", true);
    if (const JsonValue* c = b->Find("conditions"))
        out.Conditions = r.Conditions(*c, "building.conditions");
    if (const JsonValue* room = doc.Find("room"))
        out.Room = r.Room(*room);

    const JsonValue* list = doc.Find("elements");
    if (!list)
        r.Fail(doc, "elements", "is missing");
    if (list->kind != Kind::Array || list->items.empty())
        r.Fail(*list, "elements", "must be an array of at least one element");
    for (std::size_t i = 0; i < list->items.size(); ++i)
    {
        const JsonValue& e = list->items[i];
        const std::string where = "elements[" + std::to_string(i + 1) + "]";
        r.Object(e, where);
        r.OnlyKeys(e, where, {"name", "kind", "orientation", "construction", "conditions"});
        ProjectElement element;
        element.Line = e.line;
        element.Name = r.Text(e, "name", where, true);
        element.Kind = r.Text(e, "kind", where, true);
        element.Orientation = r.Text(e, "orientation", where, false);
        if (!element.Orientation.empty())
        {
            bool known = false;
            for (const std::string& o : ProjectOrientations())
                known = known || o == element.Orientation;
            if (!known)
                r.Fail(*e.Find("orientation"), where + ".orientation",
                       "must be one of 东 南 西 北 东南 东北 西南 西北 水平");
        }
        if (const JsonValue* c = e.Find("conditions"))
            element.Conditions = r.Conditions(*c, where + ".conditions");
        const JsonValue* c = e.Find("construction");
        if (!c)
            r.Fail(e, where + ".construction", "is missing");
        const std::string at = where + ".construction";
        r.Object(*c, at);
        r.OnlyKeys(*c, at, {"id", "path"});
        element.Construction.Line = c->line;
        const JsonValue* id = c->Find("id");
        const JsonValue* path = c->Find("path");
        if ((id != nullptr) == (path != nullptr))
            r.Fail(*c, at, "give either \"id\" or \"path\"");
        if (id)
        {
            if (id->kind != Kind::Number || id->number != std::floor(id->number) ||
                !(id->number >= 1) || id->number > 2147483647.0)
                r.Fail(*id, at + ".id", "must be a construction id (a whole number >= 1)");
            element.Construction.Id = static_cast<int>(id->number);
        }
        else
        {
            if (path->kind != Kind::Array || path->items.size() != 3)
                r.Fail(*path, at + ".path", "must be [category, type, construction]");
            for (const JsonValue& p : path->items)
            {
                if (p.kind != Kind::String || p.text.empty())
                    r.Fail(p, at + ".path", "each part must be a non-empty text");
                element.Construction.Path.push_back(p.text);
            }
        }
        out.Elements.push_back(element);
    }
    return out;
}

ProjectDocument ReadProjectFile(const std::string& path)
{
    const std::string bytes = ReadImportFile(path, 4u << 20);
    std::string encoding;
    return ParseProject(DecodeText(bytes, path, false, encoding), path);
}
} // namespace envcat::interchange
