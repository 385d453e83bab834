#include "CatalogJson.h"

#include "JsonText.h"

#include <cmath>

namespace envcat::interchange
{
namespace
{
void Name(std::string& out, const std::string& name, const char* what)
{
    if (!IsValidUtf8(name))
        throw InputError({}, "name",
                         std::string("the ") + what + " name \"" + name +
                             "\" is not valid UTF-8 (a legacy code page?); it cannot be written "
                             "to a JSON file unchanged");
    AppendJsonString(out, name);
}

void Member(std::string& out, const char* key)
{
    AppendJsonString(out, key);
    out += ": ";
}

void Number(std::string& out, const char* key, double v)
{
    out += ", ";
    Member(out, key);
    // JSON has no text for NaN or infinity; the catalog's own check refuses them on
    // import, so they are written as null and the import names the field.
    out += std::isfinite(v) ? ShortestNumber(v) : "null";
}
} // namespace

std::string WriteCatalogJson(const CatalogDocument& doc)
{
    std::string out;
    out.reserve(1 << 16);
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
                    AppendJsonString(out, key);
                    out += ": ";
                    out += std::isfinite(value) ? ShortestNumber(value) : "null";
                }
                out += "}";
            }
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
                out += ",\n              \"layers\": [";
                for (size_t l = 0; l < code.layers.size(); ++l)
                {
                    const LayerEntry& layer = code.layers[l];
                    out += l ? ",\n                {" : "\n                {";
                    Member(out, "material_type");
                    Name(out, layer.materialType, "material type");
                    out += ", ";
                    Member(out, "material");
                    Name(out, layer.material, "material");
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
    return out;
}

namespace
{
class Reader
{
public:
    explicit Reader(const std::string& file) : m_file(file) {}

    CatalogDocument Read(const JsonValue& root)
    {
        Expect(root, JsonValue::Kind::Object, "", "the document must be a JSON object");
        Keys(root, {"format", "version", "material_types", "categories"});
        const JsonValue& format = Required(root, "format", JsonValue::Kind::String);
        if (format.text != kJsonFormatName)
            Fail(format, "format",
                 "this is not an envcat catalog (\"" + format.text + "\", expected \"" +
                     kJsonFormatName + "\")");
        const JsonValue& version = Required(root, "version", JsonValue::Kind::Number);
        if (version.number != kJsonFormatVersion)
            Fail(version, "version",
                 "version " + ShortestNumber(version.number) +
                     " is not one this program reads (it reads version " +
                     std::to_string(kJsonFormatVersion) + ")");
        CatalogDocument doc;
        for (const JsonValue& t : Required(root, "material_types", JsonValue::Kind::Array).items)
        {
            Expect(t, JsonValue::Kind::Object, "material_types", "a material type is an object");
            Keys(t, {"name", "materials"});
            MaterialTypeEntry type;
            type.name = Text(t, "name");
            type.place = Place(t);
            for (const JsonValue& m : Required(t, "materials", JsonValue::Kind::Array).items)
            {
                Expect(m, JsonValue::Kind::Object, "materials", "a material is an object");
                Keys(m, {"name", "density", "conductivity", "specific_heat", "properties"});
                MaterialEntry mat;
                mat.name = Text(m, "name");
                mat.density = Num(m, "density");
                mat.conductivity = Num(m, "conductivity");
                mat.specificHeat = Num(m, "specific_heat");
                if (const JsonValue* props = m.Find("properties"))
                {
                    Expect(*props, JsonValue::Kind::Object, "properties",
                           "the properties are an object of numbers");
                    for (const auto& [key, value] : props->members)
                        mat.properties[key] = Num(*props, key.c_str());
                }
                mat.place = Place(m);
                type.materials.push_back(std::move(mat));
            }
            doc.materialTypes.push_back(std::move(type));
        }
        for (const JsonValue& c : Required(root, "categories", JsonValue::Kind::Array).items)
        {
            Expect(c, JsonValue::Kind::Object, "categories", "a category is an object");
            Keys(c, {"name", "order", "types"});
            CategoryEntry cat;
            cat.name = Text(c, "name");
            const JsonValue& order = Required(c, "order", JsonValue::Kind::Number);
            if (order.number != std::floor(order.number) || std::fabs(order.number) > 2.0e9)
                Fail(order, "order", "the order must be a whole number");
            cat.order = static_cast<int>(order.number);
            cat.place = Place(c);
            for (const JsonValue& t : Required(c, "types", JsonValue::Kind::Array).items)
            {
                Expect(t, JsonValue::Kind::Object, "types", "a type is an object");
                Keys(t, {"name", "constructions"});
                TypeEntry type;
                type.name = Text(t, "name");
                type.place = Place(t);
                for (const JsonValue& k :
                     Required(t, "constructions", JsonValue::Kind::Array).items)
                    type.constructions.push_back(Construction(k));
                cat.types.push_back(std::move(type));
            }
            doc.categories.push_back(std::move(cat));
        }
        ValidateDocument(doc);
        return doc;
    }

private:
    ConstructionEntry Construction(const JsonValue& k)
    {
        Expect(k, JsonValue::Kind::Object, "constructions", "a construction is an object");
        Keys(k, {"name", "demo_picture", "layers"});
        ConstructionEntry code;
        code.name = Text(k, "name");
        code.demoPicture = Required(k, "demo_picture", JsonValue::Kind::Bool).boolean;
        code.place = Place(k);
        for (const JsonValue& l : Required(k, "layers", JsonValue::Kind::Array).items)
        {
            Expect(l, JsonValue::Kind::Object, "layers", "a layer is an object");
            Keys(l, {"material_type", "material", "thickness_mm", "factor"});
            LayerEntry layer;
            layer.materialType = Text(l, "material_type");
            layer.material = Text(l, "material");
            layer.thicknessMm = Num(l, "thickness_mm");
            layer.factor = Num(l, "factor");
            layer.place = Place(l);
            code.layers.push_back(std::move(layer));
        }
        return code;
    }

    SourcePlace Place(const JsonValue& v) const { return {m_file, v.line}; }

    [[noreturn]] void Fail(const JsonValue& v, const std::string& field, const std::string& what)
    {
        throw InputError(Place(v), field, what);
    }

    void Expect(const JsonValue& v, JsonValue::Kind kind, const std::string& field,
                const std::string& what)
    {
        if (v.kind != kind)
            Fail(v, field, what);
    }

    // Unknown members are refused: a misspelt key would otherwise lose its value.
    void Keys(const JsonValue& obj, std::initializer_list<const char*> known)
    {
        for (const auto& [key, value] : obj.members)
        {
            bool ok = false;
            for (const char* k : known)
                ok = ok || key == k;
            if (!ok)
                Fail(value, key, "unknown member \"" + key + "\"");
        }
    }

    const JsonValue& Required(const JsonValue& obj, const char* key, JsonValue::Kind kind)
    {
        const JsonValue* v = obj.Find(key);
        if (!v)
            Fail(obj, key, std::string("the member \"") + key + "\" is missing");
        if (v->kind != kind)
        {
            static const char* const kNames[] = {"null",   "true or false", "a number",
                                                 "a text", "an array",      "an object"};
            Fail(*v, key, std::string("must be ") + kNames[static_cast<int>(kind)]);
        }
        return *v;
    }

    std::string Text(const JsonValue& obj, const char* key)
    {
        return Required(obj, key, JsonValue::Kind::String).text;
    }

    double Num(const JsonValue& obj, const char* key)
    {
        const JsonValue* v = obj.Find(key);
        if (v && v->kind == JsonValue::Kind::Null)
            Fail(*v, key, "the value is not a finite number");
        return Required(obj, key, JsonValue::Kind::Number).number;
    }

    const std::string& m_file;
};
} // namespace

CatalogDocument ReadCatalogJson(std::string_view text, const std::string& file)
{
    const JsonValue root = ParseJson(text, file);
    return Reader(file).Read(root);
}
} // namespace envcat::interchange
