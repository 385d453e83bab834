#include "CatalogJson.h"

#include "CQVBoundary.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"

#include "JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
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
        std::memcpy(m_buf.data() + m_n, s, n);
        m_n += n;
    }
    // A literal: its length known where it is written, so the copy is inlined.
    template <size_t N> TextOut& operator+=(const char (&s)[N])
    {
        Put(s, N - 1);
        return *this;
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
        m_n = static_cast<size_t>(WriteShortestNumber(m_buf.data() + m_n, v) - m_buf.data());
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

// ", \"boundary\": {...}" of a category or type that has its own boundary.
void Boundary(TextOut& out, const std::optional<BoundaryEntry>& boundary)
{
    if (!boundary)
        return;
    out += ", \"boundary\": {\"side\": ";
    out.JsonString(boundary->side);
    if (boundary->side == "unheated")
        out += ", \"temperature_c\": " + ShortestNumber(boundary->temperatureC);
    out += "}";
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

void JsonText(TextOut& out, const char* field, const std::string& text)
{
    if (!IsValidUtf8(text))
        throw InputError({}, field, "the text \"" + text + "\" is not valid UTF-8");
    out.JsonString(text);
}

// ", \"absorptance\": {...}" and ", \"bridges\": [...]" of a construction that has them.
void Envelope(TextOut& out, const ConstructionEntry& code)
{
    if (code.absorptance)
    {
        out += ", \"absorptance\": {\"value\": " + ShortestNumber(code.absorptance->value) +
               ", \"source\": ";
        JsonText(out, "absorptance", code.absorptance->source);
        out += "}";
    }
    if (!code.bridges)
        return;
    out += ", \"bridges\": [";
    for (size_t i = 0; i < code.bridges->size(); ++i)
    {
        const BridgeEntry& b = (*code.bridges)[i];
        out += i ? ", {\"kind\": " : "{\"kind\": ";
        JsonText(out, "bridges", b.kind);
        Number(out, "psi", b.psi);
        Number(out, "length_per_area", b.lengthPerArea);
        out += ", \"source\": ";
        JsonText(out, "bridges", b.source);
        out += "}";
    }
    out += "]";
}

void WriteHead(TextOut& out, const CatalogDocument& doc)
{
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
}

// About 120 bytes a layer and 200 a construction: one allocation for most files.
size_t CategoriesSize(const CatalogDocument& doc)
{
    size_t layers = 0, codes = 0;
    for (const CategoryEntry& c : doc.categories)
        for (const TypeEntry& t : c.types)
        {
            codes += t.constructions.size();
            for (const ConstructionEntry& k : t.constructions)
                layers += k.layers.size();
        }
    return codes * 200 + layers * 120;
}

void WriteCategories(TextOut& out, const CatalogDocument& doc, bool first)
{
    for (size_t c = 0; c < doc.categories.size(); ++c)
    {
        const CategoryEntry& cat = doc.categories[c];
        out += c || !first ? ",\n    {\n      " : "\n    {\n      ";
        Member(out, "name");
        Name(out, cat.name, "category");
        out += ",\n      \"order\": " + std::to_string(cat.order);
        Boundary(out, cat.boundary);
        out += ",\n      \"types\": [";
        for (size_t t = 0; t < cat.types.size(); ++t)
        {
            const TypeEntry& type = cat.types[t];
            out += t ? ",\n        {\n          " : "\n        {\n          ";
            Member(out, "name");
            Name(out, type.name, "type");
            Boundary(out, type.boundary);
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
                Envelope(out, code);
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
}
} // namespace

std::string WriteCatalogJsonHead(const CatalogDocument& doc)
{
    TextOut out(65536);
    WriteHead(out, doc);
    return out.Take();
}

std::string WriteCatalogJsonCategories(const CatalogDocument& doc, bool first)
{
    TextOut out(4096 + CategoriesSize(doc));
    WriteCategories(out, doc, first);
    return out.Take();
}

std::string WriteCatalogJsonTail(bool anyCategory)
{
    return anyCategory ? "\n  ]\n}\n" : "]\n}\n";
}

std::string WriteCatalogJson(const CatalogDocument& doc)
{
    TextOut out(65536 + CategoriesSize(doc));
    WriteHead(out, doc);
    WriteCategories(out, doc, true);
    out += WriteCatalogJsonTail(!doc.categories.empty());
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
    Reader(std::string_view text, const std::string& file)
        : m_c(text, file), m_file(file), m_fileName(std::make_shared<const std::string>(file))
    {
    }

    CatalogDocument Read()
    {
        CatalogDocument doc;
        const int line = Start();
        Object(line, "", "the document must be a JSON object",
               {"format", "version", "material_types", "categories"},
               [&](int member, int at)
               {
                   if (member == 0)
                   {
                       std::string format;
                       Text(at, "format", format);
                       if (format != kJsonFormatName)
                           Fail(at, "format",
                                "this is not an envcat catalog (\"" + format + "\", expected \"" +
                                    kJsonFormatName + "\")");
                   }
                   else if (member == 1)
                   {
                       const double version = Num(at, "version");
                       if (version != kJsonFormatVersion)
                           Fail(at, "version",
                                "version " + ShortestNumber(version) +
                                    " is not one this program reads (it reads version " +
                                    std::to_string(kJsonFormatVersion) + ")");
                   }
                   else if (member == 2)
                       Array(at, "material_types",
                             [&](int item)
                             { MaterialType(doc.materialTypes.emplace_back(), item); });
                   else
                       Array(at, "categories",
                             [&](int item) { Category(doc.categories.emplace_back(), item); });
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

    void MaterialType(MaterialTypeEntry& type, int line)
    {
        type.place = {m_fileName, line};
        Object(line, "material_types", "a material type is an object", {"name", "materials"},
               [&](int member, int at)
               {
                   if (member == 0)
                       Text(at, "name", type.name);
                   else
                       Array(at, "materials",
                             [&](int item) { Material(type.materials.emplace_back(), item); });
               });
    }

    void Material(MaterialEntry& m, int line)
    {
        m.place = {m_fileName, line};
        Object(line, "materials", "a material is an object",
               {"name", "density", "conductivity", "specific_heat"},
               [&](int member, int at)
               {
                   switch (member)
                   {
                   case 0:
                       Text(at, "name", m.name);
                       break;
                   case 1:
                       m.density = Num(at, "density");
                       break;
                   case 2:
                       m.conductivity = Num(at, "conductivity");
                       break;
                   case 3:
                       m.specificHeat = Num(at, "specific_heat");
                       break;
                   case 5:
                       Source(m.source, at);
                       break;
                   default:
                       Map(at, "properties", "the properties are an object of numbers",
                           [&](const std::string& name, int p)
                           { m.properties[name] = Num(p, name); });
                   }
               },
               {"properties", "source"});
    }

    void Category(CategoryEntry& cat, int line)
    {
        cat.place = {m_fileName, line};
        Object(line, "categories", "a category is an object", {"name", "order", "types"},
               [&](int member, int at)
               {
                   if (member == 0)
                       Text(at, "name", cat.name);
                   else if (member == 1)
                   {
                       const double order = Num(at, "order");
                       if (order != std::floor(order) || std::fabs(order) > 2.0e9)
                           Fail(at, "order", "the order must be a whole number");
                       cat.order = static_cast<int>(order);
                   }
                   else if (member == 2)
                       Array(at, "types", [&](int item) { Type(cat.types.emplace_back(), item); });
                   else
                       Boundary(cat.boundary, at);
               },
               {"boundary"});
    }

    void Boundary(std::optional<BoundaryEntry>& into, int line)
    {
        BoundaryEntry& b = into.emplace();
        ElementBoundary checked;
        Object(line, "boundary", "a boundary is an object", {"side"},
               [&](int member, int at)
               {
                   if (member == 0)
                   {
                       Text(at, "side", b.side);
                       if (!ElementBoundary::FromWord(b.side, checked.Side))
                           Fail(at, "side", "the side must be exterior, interior or unheated");
                   }
                   else
                       b.temperatureC = Num(at, "temperature_c");
               },
               {"temperature_c"});
        // The stored boundary's own rule: a temperature (still NaN when not given) in
        // range for an unheated side, none for the others.
        checked.TemperatureC = b.temperatureC;
        if (!checked.IsValid())
            Fail(line, "temperature_c",
                 checked.Side == ElementBoundary::Kind::Unheated
                     ? "an unheated side needs a temperature_c in [-60, 60] °C"
                     : "only an unheated side has a temperature");
    }

    void Type(TypeEntry& type, int line)
    {
        type.place = {m_fileName, line};
        Object(line, "types", "a type is an object", {"name", "constructions"},
               [&](int member, int at)
               {
                   if (member == 0)
                       Text(at, "name", type.name);
                   else if (member == 1)
                       Array(at, "constructions",
                             [&](int item)
                             { Construction(type.constructions.emplace_back(), item); });
                   else
                       Boundary(type.boundary, at);
               },
               {"boundary"});
    }

    void Construction(ConstructionEntry& code, int line)
    {
        code.place = {m_fileName, line};
        Object(line, "constructions", "a construction is an object",
               {"name", "demo_picture", "layers"},
               [&](int member, int at)
               {
                   if (member == 0)
                       Text(at, "name", code.name);
                   else if (member == 1)
                       code.demoPicture = Bool(at, "demo_picture");
                   else if (member == 3)
                       Source(code.source, at);
                   else if (member == 4)
                       Absorptance(code.absorptance, at);
                   else if (member == 5)
                   {
                       auto& bridges = code.bridges.emplace();
                       Array(at, "bridges",
                             [&](int item) { Bridge(bridges.emplace_back(), item); });
                   }
                   else
                   {
                       // Gathered in a list kept for all constructions, then moved into
                       // one of the right size.
                       m_layers.clear();
                       Array(at, "layers", [&](int item) { Layer(m_layers.emplace_back(), item); });
                       code.layers.assign(std::make_move_iterator(m_layers.begin()),
                                          std::make_move_iterator(m_layers.end()));
                   }
               },
               {"source", "absorptance", "bridges"});
    }

    void Absorptance(std::optional<AbsorptanceEntry>& into, int line)
    {
        AbsorptanceEntry& a = into.emplace();
        Object(line, "absorptance", "an absorptance is an object", {"value"},
               [&](int member, int at)
               {
                   if (member == 0)
                   {
                       a.value = Num(at, "absorptance");
                       if (!CQVSolarAbsorptance::IsValidValue(a.value))
                           Fail(at, "absorptance", "the absorptance must be in [0, 1]");
                   }
                   else
                       Text(at, "source", a.source);
               },
               {"source"});
    }

    void Bridge(BridgeEntry& b, int line)
    {
        Object(line, "bridges", "a thermal bridge is an object", {"kind", "psi", "length_per_area"},
               [&](int member, int at)
               {
                   if (member == 0)
                       Text(at, "kind", b.kind);
                   else if (member == 1)
                       b.psi = Num(at, "psi");
                   else if (member == 2)
                       b.lengthPerArea = Num(at, "length_per_area");
                   else
                       Text(at, "source", b.source);
               },
               {"source"});
        ThermalBridge check;
        check.Kind = b.kind;
        check.Psi = b.psi;
        check.LengthPerArea = b.lengthPerArea;
        check.Source = b.source;
        const std::string problem = check.Problem();
        if (!problem.empty())
            Fail(line, "bridges", problem);
    }

    // A source: its texts, each optional (an absent one is empty).
    void Source(std::optional<SourceEntry>& into, int line)
    {
        SourceEntry& source = into.emplace();
        Object(line, "source", "a source is an object", {},
               [&](int member, int at)
               {
                   static const char* const kNames[] = {"document", "edition", "note"};
                   Text(at, kNames[member],
                        member == 0   ? source.document
                        : member == 1 ? source.edition
                                      : source.note);
               },
               {"document", "edition", "note"});
    }

    void Layer(LayerEntry& layer, int line)
    {
        layer.place = {m_fileName, line};
        Object(line, "layers", "a layer is an object",
               {"material_type", "material", "thickness_mm", "factor"},
               [&](int member, int at)
               {
                   switch (member)
                   {
                   case 0:
                       Text(at, "material_type", layer.materialType);
                       break;
                   case 1:
                       Text(at, "material", layer.material);
                       break;
                   case 2:
                       layer.thicknessMm = Num(at, "thickness_mm");
                       break;
                   default:
                       layer.factor = Num(at, "factor");
                   }
               });
    }

    [[noreturn]] void Fail(int line, const std::string& field, const std::string& what)
    {
        throw InputError({m_fileName, line}, field, what);
    }

    // A value of the wrong kind: malformed JSON is reported as such first.
    [[noreturn]] void Mismatch(int line, const std::string& field, const std::string& what)
    {
        m_c.Value(0);
        Fail(line, field, what);
    }

    // An object whose members are the required ones (all of them, each once) and the
    // optional ones; member gets the index of each in that order (required first). A
    // member the reader does not know is refused: a misspelt key would otherwise lose
    // its value.
    template <class F>
    void Object(int line, const char* field, const char* what,
                std::initializer_list<std::string_view> required, F member,
                std::initializer_list<std::string_view> optional = {})
    {
        if (!m_c.Consume('{'))
            Mismatch(line, field, what);
        unsigned seen = 0; // a bit per member, by index
        if (!m_c.Consume('}'))
        {
            for (;;)
            {
                if (m_c.Peek() != '"')
                    m_c.Fail("a member name in double quotes was expected");
                m_c.String(m_key);
                const int index = IndexOf(m_key, required, optional);
                if (index >= 0 && (seen >> index & 1u))
                    m_c.Fail("the member \"" + m_key + "\" is given twice");
                if (!m_c.Consume(':'))
                    m_c.Fail("':' was expected after the member name \"" + m_key + "\"");
                const int at = Start();
                if (index < 0)
                    Fail(at, m_key, "unknown member \"" + m_key + "\"");
                seen |= 1u << index;
                member(index, at);
                if (m_c.Consume(','))
                    continue;
                if (m_c.Consume('}'))
                    break;
                m_c.Fail("',' or '}' was expected");
            }
        }
        unsigned bit = 1;
        for (const std::string_view k : required)
        {
            if (!(seen & bit))
                Fail(line, std::string(k), "the member \"" + std::string(k) + "\" is missing");
            bit <<= 1;
        }
    }

    // The index of key among the required, then the optional names; -1 for neither.
    static int IndexOf(std::string_view key, std::initializer_list<std::string_view> required,
                       std::initializer_list<std::string_view> optional)
    {
        int i = 0;
        for (const auto& names : {required, optional})
            for (const std::string_view k : names)
            {
                if (k == key)
                    return i;
                ++i;
            }
        return -1;
    }

    // An object of named values, any names, each once.
    template <class F> void Map(int line, const char* field, const char* what, F member)
    {
        if (!m_c.Consume('{'))
            Mismatch(line, field, what);
        if (m_c.Consume('}'))
            return;
        std::set<std::string> seen;
        for (;;)
        {
            if (m_c.Peek() != '"')
                m_c.Fail("a member name in double quotes was expected");
            std::string key = m_c.String();
            if (seen.count(key))
                m_c.Fail("the member \"" + key + "\" is given twice");
            if (!m_c.Consume(':'))
                m_c.Fail("':' was expected after the member name \"" + key + "\"");
            member(key, Start());
            seen.insert(std::move(key));
            if (m_c.Consume(','))
                continue;
            if (m_c.Consume('}'))
                return;
            m_c.Fail("',' or '}' was expected");
        }
    }

    template <class F> void Array(int line, const char* field, F item)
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

    void Text(int line, std::string_view key, std::string& out)
    {
        if (m_c.Peek() != '"')
            Mismatch(line, std::string(key), "must be a text");
        m_c.String(out);
    }

    double Num(int line, std::string_view key)
    {
        const char c = m_c.Peek();
        if (c == '-' || (c >= '0' && c <= '9'))
            return m_c.Number();
        if (m_c.Literal("null"))
            Fail(line, std::string(key), "the value is not a finite number");
        Mismatch(line, std::string(key), "must be a number");
    }

    bool Bool(int line, std::string_view key)
    {
        if (m_c.Literal("true"))
            return true;
        if (m_c.Literal("false"))
            return false;
        Mismatch(line, std::string(key), "must be true or false");
    }

    JsonCursor m_c;
    const std::string& m_file;
    const std::shared_ptr<const std::string> m_fileName; // shared by its places
    std::string m_key;                                   // the member name being read
    std::vector<LayerEntry> m_layers; // the layers of the construction being read
};
} // namespace

CatalogDocument ReadCatalogJson(std::string_view text, const std::string& file)
{
    return Reader(text, file).Read();
}
} // namespace envcat::interchange
