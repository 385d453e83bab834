#include "CatalogJson.h"

#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace envcat::interchange
{
namespace
{
// The JSON text being written: a buffer filled in place. A catalog file is millions
// of short pieces, and std::string's out-of-line append costs more than the copying.
class TextOut
{
public:
    explicit TextOut(size_t reserve) { m_buf.resize(reserve); }

    void Put(const char* s, size_t n)
    {
        if (m_n + n > m_buf.size())
            Grow(n);
        std::memcpy(&m_buf[m_n], s, n);
        m_n += n;
    }
    TextOut& operator+=(const char* s)
    {
        Put(s, std::strlen(s));
        return *this;
    }
    TextOut& operator+=(const std::string& s)
    {
        Put(s.data(), s.size());
        return *this;
    }
    TextOut& operator+=(char c)
    {
        Put(&c, 1);
        return *this;
    }

    // The shortest form that reads back to the same double.
    void Number(double v)
    {
        if (m_n + 32 > m_buf.size())
            Grow(32);
        const auto r = std::to_chars(&m_buf[m_n], &m_buf[m_n] + 32, v);
        m_n = static_cast<size_t>(r.ptr - m_buf.data());
    }

    // s as a JSON string, escaped as AppendJsonString escapes it.
    void JsonString(std::string_view s)
    {
        bool plain = true;
        for (const char ch : s)
        {
            const auto c = static_cast<unsigned char>(ch);
            plain = plain && c >= 0x20 && c != '"' && c != '\\' && c != 0x7F;
        }
        if (plain)
        {
            *this += '"';
            Put(s.data(), s.size());
            *this += '"';
            return;
        }
        std::string piece;
        AppendJsonString(piece, s);
        Put(piece.data(), piece.size());
    }

    std::string Take()
    {
        m_buf.resize(m_n);
        return std::move(m_buf);
    }

private:
    void Grow(size_t n) { m_buf.resize(std::max(m_buf.size() * 2, m_n + n)); }

    std::string m_buf;
    size_t m_n = 0;
};

void Name(TextOut& out, const std::string& name, const char* what)
{
    if (!IsValidUtf8(name))
        throw InputError({}, "name",
                         std::string("the ") + what + " name \"" + name +
                             "\" is not valid UTF-8 (a legacy code page?); it cannot be written "
                             "to a JSON file unchanged");
    out.JsonString(name);
}

// A member name of the format (plain ASCII, nothing to escape).
void Member(TextOut& out, const char* key)
{
    out += '"';
    out += key;
    out += "\": ";
}

// ", \"source\": {...}" of an entry that has a source.
void Source(TextOut& out, const std::optional<SourceEntry>& source)
{
    if (!source)
        return;
    out += ", \"source\": {";
    const std::pair<const char*, const std::string*> texts[] = {
        {"document", &source->document}, {"edition", &source->edition}, {"note", &source->note}};
    for (const auto& [key, text] : texts)
    {
        if (!IsValidUtf8(*text))
            throw InputError({}, key, "the source text \"" + *text + "\" is not valid UTF-8");
        if (key != texts[0].first)
            out += ", ";
        Member(out, key);
        out.JsonString(*text);
    }
    out += "}";
}

void Number(TextOut& out, const char* key, double v)
{
    out += ", ";
    Member(out, key);
    // JSON has no text for NaN or infinity; the catalog's own check refuses them on
    // import, so they are written as null and the import names the field.
    if (std::isfinite(v))
        out.Number(v);
    else
        out += "null";
}
} // namespace

std::string WriteCatalogJson(const CatalogDocument& doc)
{
    // About 120 bytes a layer and 200 a construction: one allocation for most files.
    size_t layers = 0, codes = 0;
    for (const CategoryEntry& c : doc.categories)
        for (const TypeEntry& t : c.types)
        {
            codes += t.constructions.size();
            for (const ConstructionEntry& k : t.constructions)
                layers += k.layers.size();
        }
    TextOut out(65536 + codes * 200 + layers * 120);
    out += "{\n  \"format\": \"";
    out += kJsonFormatName;
    out += "\",\n  \"version\": " + std::to_string(kJsonFormatVersion) + ",\n";
    out += "  \"material_types\": [";
    for (size_t t = 0; t < doc.materialTypes.size(); ++t)
    {
        const MaterialTypeEntry& type = doc.materialTypes[t];
        out += t ? ",\n    {\n      " : "\n    {\n      ";
        Member(out, "name");
        Name(out, type.name, "material type");
        out += ",\n      \"materials\": [";
        for (size_t m = 0; m < type.materials.size(); ++m)
        {
            const MaterialEntry& mat = type.materials[m];
            out += m ? ",\n        {" : "\n        {";
            Member(out, "name");
            Name(out, mat.name, "material");
            Number(out, "density", mat.density);
            Number(out, "conductivity", mat.conductivity);
            Number(out, "specific_heat", mat.specificHeat);
            if (!mat.properties.empty())
            {
                out += ", \"properties\": {";
                bool first = true;
                for (const auto& [key, value] : mat.properties)
                {
                    if (!first)
                        out += ", ";
                    first = false;
                    out.JsonString(key);
                    out += ": ";
                    if (std::isfinite(value))
                        out.Number(value);
                    else
                        out += "null";
                }
                out += "}";
            }
            Source(out, mat.source);
            out += "}";
        }
        out += type.materials.empty() ? "]\n    }" : "\n      ]\n    }";
    }
    out += doc.materialTypes.empty() ? "],\n" : "\n  ],\n";
    out += "  \"categories\": [";
    for (size_t c = 0; c < doc.categories.size(); ++c)
    {
        const CategoryEntry& cat = doc.categories[c];
        out += c ? ",\n    {\n      " : "\n    {\n      ";
        Member(out, "name");
        Name(out, cat.name, "category");
        out += ",\n      \"order\": " + std::to_string(cat.order);
        out += ",\n      \"types\": [";
        for (size_t t = 0; t < cat.types.size(); ++t)
        {
            const TypeEntry& type = cat.types[t];
            out += t ? ",\n        {\n          " : "\n        {\n          ";
            Member(out, "name");
            Name(out, type.name, "type");
            out += ",\n          \"constructions\": [";
            for (size_t k = 0; k < type.constructions.size(); ++k)
            {
                const ConstructionEntry& code = type.constructions[k];
                out += k ? ",\n            {\n              " : "\n            {\n              ";
                Member(out, "name");
                Name(out, code.name, "construction");
                out += ",\n              \"demo_picture\": ";
                out += code.demoPicture ? "true" : "false";
                Source(out, code.source);
                out += ",\n              \"layers\": [";
                for (size_t l = 0; l < code.layers.size(); ++l)
                {
                    const LayerEntry& layer = code.layers[l];
                    out += l ? ",\n                {" : "\n                {";
                    // The names are those of the materials, checked where they were
                    // written.
                    Member(out, "material_type");
                    out.JsonString(layer.materialType);
                    out += ", ";
                    Member(out, "material");
                    out.JsonString(layer.material);
                    Number(out, "thickness_mm", layer.thicknessMm);
                    Number(out, "factor", layer.factor);
                    out += "}";
                }
                out +=
                    code.layers.empty() ? "]\n            }" : "\n              ]\n            }";
            }
            out += type.constructions.empty() ? "]\n        }" : "\n          ]\n        }";
        }
        out += cat.types.empty() ? "]\n    }" : "\n      ]\n    }";
    }
    out += doc.categories.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out.Take();
}

namespace
{
// Reads the file token by token straight into the document, checking each member
// where it stands: the line of an error is that of the value, or of the object for
// a missing member.
class Reader
{
public:
    Reader(std::string_view text, const std::string& file) : m_c(text, file), m_file(file) {}

    CatalogDocument Read()
    {
        CatalogDocument doc;
        const int line = Start();
        Object(line, "", "the document must be a JSON object",
               {"format", "version", "material_types", "categories"},
               [&](const std::string& key, int at)
               {
                   if (key == "format")
                   {
                       const std::string format = Text(at, key);
                       if (format != kJsonFormatName)
                           Fail(at, key,
                                "this is not an envcat catalog (\"" + format + "\", expected \"" +
                                    kJsonFormatName + "\")");
                   }
                   else if (key == "version")
                   {
                       const double version = Num(at, key);
                       if (version != kJsonFormatVersion)
                           Fail(at, key,
                                "version " + ShortestNumber(version) +
                                    " is not one this program reads (it reads version " +
                                    std::to_string(kJsonFormatVersion) + ")");
                   }
                   else if (key == "material_types")
                       Array(at, key,
                             [&](int item) { doc.materialTypes.push_back(MaterialType(item)); });
                   else
                       Array(at, key, [&](int item) { doc.categories.push_back(Category(item)); });
               });
        m_c.End();
        ValidateDocument(doc);
        return doc;
    }

private:
    int Start()
    {
        m_c.Peek();
        return m_c.Line();
    }

    MaterialTypeEntry MaterialType(int line)
    {
        MaterialTypeEntry type;
        type.place = {m_file, line};
        Object(line, "material_types", "a material type is an object", {"name", "materials"},
               [&](const std::string& key, int at)
               {
                   if (key == "name")
                       type.name = Text(at, key);
                   else
                       Array(at, key, [&](int item) { type.materials.push_back(Material(item)); });
               });
        return type;
    }

    MaterialEntry Material(int line)
    {
        MaterialEntry m;
        m.place = {m_file, line};
        Object(line, "materials", "a material is an object",
               {"name", "density", "conductivity", "specific_heat"},
               [&](const std::string& key, int at)
               {
                   if (key == "name")
                       m.name = Text(at, key);
                   else if (key == "density")
                       m.density = Num(at, key);
                   else if (key == "conductivity")
                       m.conductivity = Num(at, key);
                   else if (key == "specific_heat")
                       m.specificHeat = Num(at, key);
                   else if (key == "source")
                       m.source = Source(at);
                   else
                       Object(
                           at, key, "the properties are an object of numbers", {},
                           [&](const std::string& name, int p)
                           { m.properties[name] = Num(p, name); },
                           true);
               },
               false, {"properties", "source"});
        return m;
    }

    CategoryEntry Category(int line)
    {
        CategoryEntry cat;
        cat.place = {m_file, line};
        Object(line, "categories", "a category is an object", {"name", "order", "types"},
               [&](const std::string& key, int at)
               {
                   if (key == "name")
                       cat.name = Text(at, key);
                   else if (key == "order")
                   {
                       const double order = Num(at, key);
                       if (order != std::floor(order) || std::fabs(order) > 2.0e9)
                           Fail(at, key, "the order must be a whole number");
                       cat.order = static_cast<int>(order);
                   }
                   else
                       Array(at, key, [&](int item) { cat.types.push_back(Type(item)); });
               });
        return cat;
    }

    TypeEntry Type(int line)
    {
        TypeEntry type;
        type.place = {m_file, line};
        Object(line, "types", "a type is an object", {"name", "constructions"},
               [&](const std::string& key, int at)
               {
                   if (key == "name")
                       type.name = Text(at, key);
                   else
                       Array(at, key,
                             [&](int item) { type.constructions.push_back(Construction(item)); });
               });
        return type;
    }

    ConstructionEntry Construction(int line)
    {
        ConstructionEntry code;
        code.place = {m_file, line};
        Object(line, "constructions", "a construction is an object",
               {"name", "demo_picture", "layers"},
               [&](const std::string& key, int at)
               {
                   if (key == "name")
                       code.name = Text(at, key);
                   else if (key == "demo_picture")
                       code.demoPicture = Bool(at, key);
                   else if (key == "source")
                       code.source = Source(at);
                   else
                       Array(at, key, [&](int item) { code.layers.push_back(Layer(item)); });
               },
               false, {"source"});
        return code;
    }

    // A source: its texts, each optional (an absent one is empty).
    SourceEntry Source(int line)
    {
        SourceEntry source;
        Object(line, "source", "a source is an object", {},
               [&](const std::string& key, int at)
               {
                   (key == "document"  ? source.document
                    : key == "edition" ? source.edition
                                       : source.note) = Text(at, key);
               },
               false, {"document", "edition", "note"});
        return source;
    }

    LayerEntry Layer(int line)
    {
        LayerEntry layer;
        layer.place = {m_file, line};
        Object(line, "layers", "a layer is an object",
               {"material_type", "material", "thickness_mm", "factor"},
               [&](const std::string& key, int at)
               {
                   if (key == "material_type")
                       layer.materialType = Text(at, key);
                   else if (key == "material")
                       layer.material = Text(at, key);
                   else if (key == "thickness_mm")
                       layer.thicknessMm = Num(at, key);
                   else
                       layer.factor = Num(at, key);
               });
        return layer;
    }

    [[noreturn]] void Fail(int line, const std::string& field, const std::string& what)
    {
        throw InputError({m_file, line}, field, what);
    }

    // A value of the wrong kind: malformed JSON is reported as such first.
    [[noreturn]] void Mismatch(int line, const std::string& field, const std::string& what)
    {
        m_c.Value(0);
        Fail(line, field, what);
    }

    // An object whose members are the required ones (all of them, each once) and the
    // optional ones; anyKey takes every name (a map of named values). A member the
    // reader does not know is refused: a misspelt key would otherwise lose its value.
    template <class F>
    void Object(int line, const std::string& field, const std::string& what,
                std::initializer_list<const char*> required, F member, bool anyKey = false,
                std::initializer_list<const char*> optional = {})
    {
        if (!m_c.Consume('{'))
            Mismatch(line, field, what);
        std::vector<std::string> seen;
        if (!m_c.Consume('}'))
        {
            for (;;)
            {
                if (m_c.Peek() != '"')
                    m_c.Fail("a member name in double quotes was expected");
                std::string key = m_c.String();
                for (const std::string& k : seen)
                {
                    if (k == key)
                        m_c.Fail("the member \"" + key + "\" is given twice");
                }
                if (!m_c.Consume(':'))
                    m_c.Fail("':' was expected after the member name \"" + key + "\"");
                const int at = Start();
                bool known = anyKey;
                for (const char* k : required)
                    known = known || key == k;
                for (const char* k : optional)
                    known = known || key == k;
                if (!known)
                    Fail(at, key, "unknown member \"" + key + "\"");
                member(key, at);
                // Objects with many names (a map) are checked against a set instead.
                if (seen.size() < 64)
                    seen.push_back(std::move(key));
                else if (!m_many.insert(field + '\x1f' + key).second)
                    m_c.Fail("the member \"" + key + "\" is given twice");
                if (m_c.Consume(','))
                    continue;
                if (m_c.Consume('}'))
                    break;
                m_c.Fail("',' or '}' was expected");
            }
        }
        for (const char* k : required)
        {
            bool found = false;
            for (const std::string& s : seen)
                found = found || s == k;
            if (!found)
                Fail(line, k, std::string("the member \"") + k + "\" is missing");
        }
    }

    template <class F> void Array(int line, const std::string& field, F item)
    {
        if (!m_c.Consume('['))
            Mismatch(line, field, "must be an array");
        if (m_c.Consume(']'))
            return;
        for (;;)
        {
            item(Start());
            if (m_c.Consume(','))
                continue;
            if (m_c.Consume(']'))
                return;
            m_c.Fail("',' or ']' was expected");
        }
    }

    std::string Text(int line, const std::string& key)
    {
        if (m_c.Peek() != '"')
            Mismatch(line, key, "must be a text");
        return m_c.String();
    }

    double Num(int line, const std::string& key)
    {
        const char c = m_c.Peek();
        if (c == '-' || (c >= '0' && c <= '9'))
            return m_c.Number();
        if (m_c.Literal("null"))
            Fail(line, key, "the value is not a finite number");
        Mismatch(line, key, "must be a number");
    }

    bool Bool(int line, const std::string& key)
    {
        if (m_c.Literal("true"))
            return true;
        if (m_c.Literal("false"))
            return false;
        Mismatch(line, key, "must be true or false");
    }

    JsonCursor m_c;
    const std::string& m_file;
    std::set<std::string> m_many;
};
} // namespace

CatalogDocument ReadCatalogJson(std::string_view text, const std::string& file)
{
    return Reader(text, file).Read();
}
} // namespace envcat::interchange
