#include "CatalogIdf.h"

#include "JsonText.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>

namespace envcat::interchange
{
namespace
{
std::string Upper(std::string s)
{
    for (char& c : s)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

std::string Trim(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string RightTrim(const std::string& s)
{
    const size_t e = s.find_last_not_of(" \t\r\n");
    return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// The export's comment starts with the first marker; a comment too long for one line
// goes on in lines with the second, each taken up to its end (no blank ends a piece).
constexpr const char* kMetaMarker = "envcat ";
constexpr const char* kMetaMoreMarker = "envcat+";

// The value times 10^places, taken from its shortest decimal text, so that a unit
// change (m to mm, J to kJ) gives the decimal number the file states rather than the
// product's binary rounding (0.1016 m reads as 101.6 mm, not 101.60000000000001).
double ShiftDecimal(double v, int places)
{
    std::string s = ShortestNumber(v);
    const size_t e = s.find('e');
    int exponent = places;
    if (e != std::string::npos)
    {
        int written = 0;
        Nerova::ParsePlainInteger(std::string_view(s).substr(e + 1), written);
        exponent += written;
        s.erase(e);
    }
    s += "e" + std::to_string(exponent);
    double out = 0;
    Nerova::ParsePlainDecimal(s, out);
    return out;
}
} // namespace

std::vector<IdfObject> ParseIdf(const std::string& text, const std::string& file)
{
    std::vector<IdfObject> objects;
    IdfObject current;
    bool inObject = false;
    std::string field;
    int fieldLine = 0;
    std::string meta;
    int line = 1;
    size_t i = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;

    auto endField = [&](char sep)
    {
        std::string value = Trim(field);
        if (!inObject)
        {
            if (value.empty())
                throw InputError({file, line}, "",
                                 std::string("malformed IDF: '") + sep +
                                     "' where an object's class name was expected");
            inObject = true;
            current = IdfObject();
            current.className = value;
            current.line = fieldLine;
            current.meta = std::move(meta);
            meta.clear();
        }
        else
        {
            current.fields.push_back({value, fieldLine ? fieldLine : line});
        }
        field.clear();
        fieldLine = 0;
    };

    while (i < text.size())
    {
        const char c = text[i];
        if (c == '!')
        {
            const size_t end = text.find('\n', i);
            const std::string comment =
                text.substr(i + 1, (end == std::string::npos ? text.size() : end) - i - 1);
            if (!inObject && Trim(field).empty() && comment.compare(0, 7, kMetaMarker) == 0)
                meta = Trim(comment.substr(7));
            else if (!inObject && Trim(field).empty() &&
                     comment.compare(0, 7, kMetaMoreMarker) == 0)
                meta += RightTrim(comment.substr(7));
            i = end == std::string::npos ? text.size() : end;
            continue;
        }
        if (c == '\n')
            ++line;
        if (c == ',' || c == ';')
        {
            endField(c);
            if (c == ';')
            {
                objects.push_back(std::move(current));
                inObject = false;
            }
            ++i;
            continue;
        }
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && fieldLine == 0)
            fieldLine = line;
        field += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
        ++i;
    }
    if (inObject || !Trim(field).empty())
    {
        const std::string name = inObject ? current.className : Trim(field);
        throw InputError({file, inObject ? current.line : fieldLine}, "",
                         "malformed IDF: the object " + name +
                             " is not ended with ';' before the end of the file");
    }
    return objects;
}

namespace
{
// A name as IDF allows it: no field separator, terminator or comment mark, no
// control character, at most 100 bytes (cut at a character boundary).
std::string IdfName(const std::string& name)
{
    std::string out;
    for (const char ch : name)
    {
        const auto c = static_cast<unsigned char>(ch);
        out += (ch == ',' || ch == ';' || ch == '!' || c < 0x20 || c == 0x7F) ? '_' : ch;
    }
    out = Trim(out);
    if (out.size() > kIdfMaxNameBytes)
    {
        size_t cut = kIdfMaxNameBytes;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = Trim(out.substr(0, cut));
    }
    return out.empty() ? "_" : out;
}

// Hands out names that are unique without regard to case, as EnergyPlus compares them.
class NameTable
{
public:
    std::string Take(const std::string& wanted, std::vector<std::string>& notes,
                     const std::string& what)
    {
        std::string name = IdfName(wanted);
        for (int n = 2; m_used.count(Upper(name)); ++n)
        {
            const std::string suffix = " " + std::to_string(n);
            name =
                IdfName(IdfName(wanted).substr(0, kIdfMaxNameBytes - suffix.size() - 3) + suffix);
        }
        m_used.insert(Upper(name));
        if (name != wanted)
            notes.push_back(what + " \"" + wanted + "\" is named \"" + name +
                            "\" in the IDF file (a name there may not hold , ; ! or control "
                            "characters, is at most 100 bytes and unique without regard to case)");
        return name;
    }

private:
    std::set<std::string> m_used;
};

void Line(std::string& out, const std::string& value, char end, const char* comment)
{
    std::string f = "    " + value + end;
    if (f.size() < 30)
        f.resize(30, ' ');
    else
        f += ' ';
    out += f + "!- " + comment + "\n";
}

std::string MetaJson(std::initializer_list<std::pair<const char*, std::string>> texts,
                     std::initializer_list<std::pair<const char*, double>> numbers)
{
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : texts)
    {
        out += first ? "" : ", ";
        first = false;
        AppendJsonString(out, key);
        out += ": ";
        AppendJsonString(out, value);
    }
    for (const auto& [key, value] : numbers)
    {
        out += ", ";
        AppendJsonString(out, key);
        out += ": " + ShortestNumber(value);
    }
    return out + "}";
}

// The comment object of an entry with its source added (the IDF objects have no field
// for it); unchanged for an entry without one.
std::string WithSource(std::string meta, const std::optional<SourceEntry>& source)
{
    if (!source)
        return meta;
    meta.pop_back(); // the closing brace
    meta += ", \"source\": {";
    AppendJsonString(meta, "document");
    meta += ": ";
    AppendJsonString(meta, source->document);
    meta += ", ";
    AppendJsonString(meta, "edition");
    meta += ": ";
    AppendJsonString(meta, source->edition);
    meta += ", ";
    AppendJsonString(meta, "note");
    meta += ": ";
    AppendJsonString(meta, source->note);
    return meta + "}}";
}

// The comment that carries an object's catalog data, in lines of at most
// kIdfMaxLineBytes: "!envcat " and its first piece, then "!envcat+" and the next. A
// piece ends at a character boundary and, where it can, not at a blank, which an
// editor may strip from the end of a line.
void AppendMeta(std::string& out, const std::string& json)
{
    const size_t room = kIdfMaxLineBytes - 8;
    const char* marker = "!envcat ";
    for (size_t at = 0; at < json.size();)
    {
        size_t end = std::min(json.size(), at + room);
        const auto boundary = [&](size_t e)
        { return e == json.size() || (static_cast<unsigned char>(json[e]) & 0xC0) != 0x80; };
        size_t cut = end;
        while (cut > at && (!boundary(cut) || json[cut - 1] == ' ' || json[cut - 1] == '\t'))
            --cut;
        if (cut == at)
        {
            cut = end;
            while (cut > at + 1 && !boundary(cut))
                --cut;
        }
        out += marker + json.substr(at, cut - at) + "\n";
        marker = "!envcat+";
        at = cut;
    }
}

// Why a layer cannot be a Material object (its values outside the object's limits),
// or empty when it can.
std::string LayerOutOfLimits(const MaterialEntry& m, double thicknessMm, double factor)
{
    const double thickness = thicknessMm / 1000.0, conductivity = m.conductivity * factor,
                 specificHeat = m.specificHeat * 1000.0;
    if (!(thickness > 0.0) || !(thickness <= 3.0))
        return "a thickness of " + ShortestNumber(thickness) +
               " m, where a Material's lies above 0 and at most 3";
    if (!(conductivity > 0.0) || !std::isfinite(conductivity))
        return "a conductivity of " + ShortestNumber(conductivity) +
               " W/(m-K), where a Material's lies above 0";
    if (!(m.density > 0.0) || !std::isfinite(m.density))
        return "a density of " + ShortestNumber(m.density) +
               " kg/m3, where a Material's lies above 0";
    if (!(specificHeat >= 100.0) || !std::isfinite(specificHeat))
        return "a specific heat of " + ShortestNumber(specificHeat) +
               " J/(kg-K), where a Material's is at least 100";
    return "";
}
} // namespace

bool IsIdfVersion(const std::string& version)
{
    const size_t dot = version.find('.');
    const auto digits = [](std::string_view s)
    { return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == s.npos; };
    return dot != std::string::npos && digits(std::string_view(version).substr(0, dot)) &&
           digits(std::string_view(version).substr(dot + 1));
}

std::string WriteCatalogIdf(const CatalogDocument& doc, const std::string& version,
                            IdfWritten& written, std::vector<std::string>& notes)
{
    written = IdfWritten();
    // Materials by type and name, with their place in the catalog's order.
    struct Source
    {
        const MaterialEntry* entry;
        size_t order;
    };
    std::map<std::pair<std::string, std::string>, Source> materials;
    for (const MaterialTypeEntry& t : doc.materialTypes)
        for (const MaterialEntry& m : t.materials)
            materials.emplace(std::make_pair(t.name, m.name), Source{&m, materials.size()});

    // The constructions the format can hold, and the distinct layers they use.
    using LayerKey = std::tuple<std::string, std::string, double, double>;
    struct Layer
    {
        LayerKey key;
        const MaterialEntry* material;
        size_t order, firstUse;
        std::string name;
    };
    std::map<LayerKey, size_t> layerIndex;
    std::vector<Layer> layers;
    struct Written
    {
        const CategoryEntry* category;
        const TypeEntry* type;
        const ConstructionEntry* code;
    };
    std::vector<Written> codes;
    for (const CategoryEntry& c : doc.categories)
        for (const TypeEntry& t : c.types)
            for (const ConstructionEntry& k : t.constructions)
            {
                const std::string path = c.name + "/" + t.name + "/" + k.name;
                if (k.layers.size() > kIdfMaxLayers)
                {
                    notes.push_back("construction \"" + path + "\" is left out: it has " +
                                    std::to_string(k.layers.size()) +
                                    " layers, an EnergyPlus construction at most " +
                                    std::to_string(kIdfMaxLayers));
                    continue;
                }
                if (k.layers.empty())
                {
                    notes.push_back("construction \"" + path +
                                    "\" is left out: it has no layers, and an EnergyPlus "
                                    "construction needs one");
                    continue;
                }
                std::string outside;
                for (size_t i = 0; i < k.layers.size() && outside.empty(); ++i)
                {
                    const LayerEntry& l = k.layers[i];
                    const auto m = materials.find({l.materialType, l.material});
                    if (m == materials.end())
                        throw InputError({}, "material",
                                         "construction \"" + path + "\" names the material \"" +
                                             l.materialType + "/" + l.material +
                                             "\", which the catalog does not have");
                    const std::string why =
                        LayerOutOfLimits(*m->second.entry, l.thicknessMm, l.factor);
                    if (!why.empty())
                        outside = "its layer " + std::to_string(i + 1) + ", \"" + l.materialType +
                                  "/" + l.material + "\" " + ShortestNumber(l.thicknessMm) +
                                  " mm, has " + why;
                }
                if (!outside.empty())
                {
                    notes.push_back("construction \"" + path + "\" is left out: " + outside);
                    continue;
                }
                for (const LayerEntry& l : k.layers)
                {
                    const LayerKey key{l.materialType, l.material, l.thicknessMm, l.factor};
                    if (layerIndex.count(key))
                        continue;
                    const auto m = materials.find({l.materialType, l.material});
                    layerIndex.emplace(key, layers.size());
                    layers.push_back({key, m->second.entry, m->second.order, layers.size(), ""});
                }
                codes.push_back({&c, &t, &k});
            }

    std::string out =
        "! Bounding-structure catalog exported by envcat for EnergyPlus.\n"
        "! One Material per distinct material, thickness and conductivity correction factor\n"
        "! (Conductivity = catalog conductivity x factor, Specific Heat in J/(kg-K)); one\n"
        "! Construction per catalog construction, outside layer first. The \"!envcat\" comments\n"
        "! carry the catalog's own names, values and sources for reading the file back.\n\n";
    if (!version.empty())
    {
        if (!IsIdfVersion(version))
            throw InputError({}, "",
                             "the IDF version must be written X.Y (such as 9.6), got \"" + version +
                                 "\"");
        out += "Version,\n";
        Line(out, version, ';', "Version Identifier");
        out += "\n";
    }
    // Materials in the catalog's order, so that a file read back lists them the same way.
    std::vector<size_t> sorted(layers.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](size_t a, size_t b) { return layers[a].order < layers[b].order; });
    NameTable materialNames, constructionNames;
    for (size_t i : sorted)
    {
        Layer& l = layers[i];
        const auto& [type, material, thicknessMm, factor] = l.key;
        const MaterialEntry& mat = *l.material;
        std::string wanted = material + " " + ShortestNumber(thicknessMm) + "mm";
        if (factor != 1.0)
            wanted += " x" + ShortestNumber(factor);
        l.name = materialNames.Take(wanted, notes, "the layer material");
        std::string meta = MetaJson({{"material_type", type}, {"material", material}},
                                    {{"thickness_mm", thicknessMm},
                                     {"conductivity", mat.conductivity},
                                     {"factor", factor},
                                     {"density", mat.density},
                                     {"specific_heat", mat.specificHeat}});
        // The vapour data (permeability or a thin sheet's resistance, allowed gain [Δw])
        // where the material has it.
        for (const char* key : kVapourProperties)
        {
            const auto v = mat.properties.find(key);
            if (v == mat.properties.end())
                continue;
            meta.pop_back();
            meta += ", ";
            AppendJsonString(meta, key);
            meta += ": " + ShortestNumber(v->second) + "}";
        }
        AppendMeta(out, WithSource(meta, mat.source));
        out += "Material,\n";
        Line(out, l.name, ',', "Name");
        Line(out, "MediumRough", ',', "Roughness");
        Line(out, ShortestNumber(thicknessMm / 1000.0), ',', "Thickness {m}");
        Line(out, ShortestNumber(mat.conductivity * factor), ',', "Conductivity {W/m-K}");
        Line(out, ShortestNumber(mat.density), ',', "Density {kg/m3}");
        Line(out, ShortestNumber(mat.specificHeat * 1000.0), ';', "Specific Heat {J/kg-K}");
        out += "\n";
    }
    for (const Written& w : codes)
    {
        const ConstructionEntry& k = *w.code;
        const std::string name = constructionNames.Take(k.name, notes, "the construction");
        AppendMeta(out, WithSource(MetaJson({{"category", w.category->name},
                                             {"type", w.type->name},
                                             {"name", k.name}},
                                            {{"order", w.category->order},
                                             {"demo_picture", k.demoPicture ? 1.0 : 0.0}}),
                                   k.source));
        out += "Construction,\n";
        Line(out, name, ',', "Name");
        for (size_t l = 0; l < k.layers.size(); ++l)
        {
            const LayerEntry& e = k.layers[l];
            const std::string label = l == 0 ? "Outside Layer" : "Layer " + std::to_string(l + 1);
            Line(
                out,
                layers[layerIndex.at(LayerKey{e.materialType, e.material, e.thicknessMm, e.factor})]
                    .name,
                l + 1 == k.layers.size() ? ';' : ',', label.c_str());
        }
        out += "\n";
    }
    std::set<std::pair<std::string, std::string>> catalogMaterials;
    for (const Layer& l : layers)
        catalogMaterials.insert({std::get<0>(l.key), std::get<1>(l.key)});
    written.materials = static_cast<long long>(catalogMaterials.size());
    written.materialObjects = static_cast<long long>(layers.size());
    written.constructions = static_cast<long long>(codes.size());
    return out;
}

namespace
{
struct IdfMaterial
{
    std::string type, name; // in the catalog
    double density = 0, conductivity = 0, specificHeat = 0;
    double thicknessMm = 0, factor = 1;
    SourcePlace place;
    std::optional<SourceEntry> source;        // from the export's comment
    std::map<std::string, double> properties; // the vapour data, from the export's comment
};

class IdfReader
{
public:
    IdfReader(const std::string& file, CatalogDocument& doc, std::vector<std::string>& notes)
        : m_file(file), m_fileName(std::make_shared<const std::string>(file)), m_doc(doc),
          m_notes(notes)
    {
    }

    IdfSkipped Read(const std::vector<IdfObject>& objects, const IdfImportPlace& place)
    {
        m_materialType = place.materialType.empty() ? kIdfMaterialType : place.materialType;
        // Objects of other classes by upper-case name, with their class.
        std::map<std::string, std::string> skippedNames;
        for (const IdfObject& o : objects)
        {
            const std::string cls = Upper(o.className);
            if (cls == "MATERIAL")
                Material(o);
            else if (cls == "MATERIAL:NOMASS" || cls == "MATERIAL:AIRGAP")
                Resistance(o, cls == "MATERIAL:AIRGAP");
            else if (cls != "CONSTRUCTION")
            {
                ++m_skipped[KindOf(cls)][o.className];
                if (!o.fields.empty())
                    skippedNames.emplace(Upper(o.fields[0].value), cls);
            }
        }
        // Every material of the file, used by a construction or not: a file of
        // materials alone is a material library.
        for (const IdfMaterial* m : m_inOrder)
            UseMaterial(*m);
        for (const IdfObject& o : objects)
        {
            if (Upper(o.className) == "CONSTRUCTION")
                Construction(o, place.category, place.type, skippedNames);
        }
        // The materials in the order of the file's objects.
        for (const IdfMaterial* m : m_inOrder)
        {
            const auto used = m_used.find({m->type, m->name});
            if (used->second.place.line < 0)
                continue;
            MaterialTypeEntry* te = nullptr;
            for (MaterialTypeEntry& t : m_doc.materialTypes)
                te = t.name == m->type ? &t : te;
            if (!te)
            {
                m_doc.materialTypes.push_back({m->type, {}, m->place});
                te = &m_doc.materialTypes.back();
            }
            te->materials.push_back(used->second);
            used->second.place.line = -1; // added
        }
        if (!m_resistances.empty())
        {
            std::string list;
            for (const auto& [cls, n] : m_resistances)
                list += (list.empty() ? "" : ", ") + cls + " " + std::to_string(n);
            m_notes.push_back(m_file + ": " + list + " become materials of a " +
                              ShortestNumber(kIdfNominalThicknessMm) +
                              " mm layer whose conductivity gives the object's thermal "
                              "resistance (0.01 m / R), with the density and specific heat of air");
        }
        return Skipped();
    }

private:
    // What a skipped object is, for the report.
    enum Kind
    {
        WindowConstructions,
        OtherLayerConstructions,
        WindowMaterials,
        OtherMaterials,
        OtherConstructions,
        OtherObjects
    };

    static Kind KindOf(const std::string& upperClass)
    {
        const auto starts = [&](const char* prefix)
        { return upperClass.compare(0, std::strlen(prefix), prefix) == 0; };
        if (starts("WINDOWMATERIAL:") || starts("WINDOWGAP:"))
            return WindowMaterials;
        if (starts("MATERIAL:") || starts("MATERIALPROPERTY:"))
            return OtherMaterials;
        if (starts("CONSTRUCTION:"))
            return OtherConstructions;
        return OtherObjects;
    }

    IdfSkipped Skipped() const
    {
        IdfSkipped out;
        std::string list;
        for (const auto& [kind, classes] : m_skipped)
        {
            static const char* const kWhat[] = {
                "window constructions", "constructions with other layers",
                "window materials",     "other materials",
                "other constructions",  "other objects"};
            std::string reason;
            switch (kind)
            {
            case WindowConstructions:
                reason = m_undefinedLayer.empty()
                             ? "a layer is a window material"
                             : "the file defines no opaque material, and their layers, such "
                               "as \"" +
                                   m_undefinedLayer +
                                   "\", are defined in another file, as window glass and "
                                   "gas are";
                break;
            case OtherLayerConstructions:
                reason = "a layer is a material of another class, which the catalog cannot hold";
                break;
            case WindowMaterials:
                reason = "not opaque: the catalog holds opaque layers";
                break;
            case OtherMaterials:
                reason = "not a layer of density, conductivity and specific heat";
                break;
            case OtherConstructions:
                reason = "not made of layers";
                break;
            case OtherObjects:
                reason = "no catalog data";
                break;
            }
            long long n = 0;
            std::string byClass;
            for (const auto& [cls, count] : classes)
            {
                n += count;
                byClass += (byClass.empty() ? "" : ", ") + cls + " " + std::to_string(count);
            }
            out.objects += n;
            list += std::string(list.empty() ? "" : "; ") + kWhat[kind] + " " + std::to_string(n) +
                    " (" + byClass + ": " + reason + ")";
        }
        if (out.objects > 0)
            out.note = m_file + ": skipped " + std::to_string(out.objects) +
                       (out.objects == 1 ? " object: " : " objects: ") + list;
        return out;
    }

    [[noreturn]] void Fail(const IdfObject& o, size_t field, const std::string& name,
                           const std::string& what)
    {
        const int line = field < o.fields.size() ? o.fields[field].line : o.line;
        throw InputError({m_fileName, line}, o.className + " " + name, what);
    }

    // The number of fields within the class's: names are the class's fields, the
    // first min of them required.
    void Count(const IdfObject& o, size_t min, const std::vector<std::string>& names)
    {
        const size_t n = o.fields.size();
        if (n > names.size())
            Fail(o, names.size(), "(field " + std::to_string(names.size() + 1) + ")",
                 "the object has " + std::to_string(n) + " fields, the class at most " +
                     std::to_string(names.size()));
        if (n < min)
            Fail(o, n ? n - 1 : 0, names[n],
                 "the field is missing: the object has " + std::to_string(n) +
                     " fields, the class needs " + std::to_string(min));
    }

    // A numeric field: a finite number within the class's limits.
    double Number(const IdfObject& o, size_t i, const char* name, double min, bool exclusiveMin,
                  double max = INFINITY)
    {
        const std::string& s = o.fields[i].value;
        double v = 0;
        if (!Nerova::ParsePlainDecimal(s, v))
            Fail(o, i, name, "\"" + s + "\" is not a number");
        if (exclusiveMin ? !(v > min) : !(v >= min))
            Fail(o, i, name,
                 "must be " + std::string(exclusiveMin ? "greater than " : "at least ") +
                     ShortestNumber(min) + ", got " + s);
        if (v > max)
            Fail(o, i, name, "must be at most " + ShortestNumber(max) + ", got " + s);
        return v;
    }

    void Optional(const IdfObject& o, size_t first)
    {
        // Thermal, solar and visible absorptance: optional, within their limits.
        static const char* const kNames[] = {"Thermal Absorptance", "Solar Absorptance",
                                             "Visible Absorptance"};
        for (size_t i = first; i < o.fields.size(); ++i)
        {
            if (o.fields[i].value.empty())
                continue;
            const size_t k = i - first;
            Number(o, i, kNames[k], 0.0, k == 0, k == 0 ? 0.99999 : 1.0);
        }
    }

    void Roughness(const IdfObject& o, size_t i)
    {
        static const char* const kValues[] = {"VERYROUGH",    "ROUGH",  "MEDIUMROUGH",
                                              "MEDIUMSMOOTH", "SMOOTH", "VERYSMOOTH"};
        const std::string v = Upper(o.fields[i].value);
        for (const char* k : kValues)
        {
            if (v == k)
                return;
        }
        Fail(o, i, "Roughness",
             "\"" + o.fields[i].value +
                 "\" is none of VeryRough, Rough, MediumRough, MediumSmooth, Smooth, VerySmooth");
    }

    std::string Name(const IdfObject& o)
    {
        if (o.fields.empty() || o.fields[0].value.empty())
            Fail(o, 0, "Name", "the name is missing");
        return o.fields[0].value;
    }

    // The export's comment as a JSON object, or null when there is none or it is not one.
    std::unique_ptr<JsonValue> Meta(const IdfObject& o)
    {
        if (o.meta.empty())
            return nullptr;
        try
        {
            auto v = std::make_unique<JsonValue>(ParseJson(o.meta, m_file));
            if (v->kind == JsonValue::Kind::Object)
                return v;
        }
        catch (const InputError&)
        {
        }
        return nullptr;
    }

    static bool Near(double a, double b)
    {
        return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
    }

    static bool MetaText(const JsonValue& m, const char* key, std::string& out)
    {
        const JsonValue* v = m.Find(key);
        if (!v || v->kind != JsonValue::Kind::String || v->text.empty())
            return false;
        out = v->text;
        return true;
    }

    // The source an export's comment gives; none when it gives none (or a damaged one).
    static std::optional<SourceEntry> MetaSource(const JsonValue& m)
    {
        const JsonValue* v = m.Find("source");
        if (!v || v->kind != JsonValue::Kind::Object)
            return std::nullopt;
        SourceEntry source;
        for (auto [key, text] : {std::pair<const char*, std::string*>{"document", &source.document},
                                 {"edition", &source.edition},
                                 {"note", &source.note}})
        {
            const JsonValue* t = v->Find(key);
            if (t && t->kind != JsonValue::Kind::String)
                return std::nullopt;
            if (t)
                *text = t->text;
        }
        return source;
    }

    static bool MetaNumber(const JsonValue& m, const char* key, double& out)
    {
        const JsonValue* v = m.Find(key);
        if (!v || v->kind != JsonValue::Kind::Number)
            return false;
        out = v->number;
        return true;
    }

    void AddMaterial(const std::string& idfName, IdfMaterial mat)
    {
        const auto [it, added] = m_byName.emplace(Upper(idfName), mat);
        if (added)
            m_inOrder.push_back(&it->second);
        else
            throw InputError(mat.place, "Name",
                             "the material name \"" + idfName +
                                 "\" appears twice in the file (names are compared without "
                                 "regard to case)");
    }

    void Material(const IdfObject& o)
    {
        Count(o, 6,
              {"Name", "Roughness", "Thickness", "Conductivity", "Density", "Specific Heat",
               "Thermal Absorptance", "Solar Absorptance", "Visible Absorptance"});
        const std::string name = Name(o);
        Roughness(o, 1);
        const double thickness = Number(o, 2, "Thickness", 0.0, true);
        const double conductivity = Number(o, 3, "Conductivity", 0.0, true);
        const double density = Number(o, 4, "Density", 0.0, true);
        const double specificHeat = Number(o, 5, "Specific Heat", 100.0, false);
        Optional(o, 6);
        IdfMaterial mat;
        mat.place = {m_fileName, o.line};
        if (auto meta = Meta(o))
        {
            IdfMaterial m = mat;
            if (MetaText(*meta, "material_type", m.type) && MetaText(*meta, "material", m.name) &&
                MetaNumber(*meta, "thickness_mm", m.thicknessMm) &&
                MetaNumber(*meta, "conductivity", m.conductivity) &&
                MetaNumber(*meta, "factor", m.factor) && MetaNumber(*meta, "density", m.density) &&
                MetaNumber(*meta, "specific_heat", m.specificHeat) &&
                Near(m.thicknessMm / 1000.0, thickness) &&
                Near(m.conductivity * m.factor, conductivity) && Near(m.density, density) &&
                Near(m.specificHeat * 1000.0, specificHeat))
            {
                m.source = MetaSource(*meta);
                // The vapour data the comment carries (the IDF object has no field for it).
                for (const char* key : kVapourProperties)
                {
                    double v = 0.0;
                    if (MetaNumber(*meta, key, v))
                        m.properties[key] = v;
                }
                AddMaterial(name, m);
                return;
            }
        }
        mat.type = m_materialType;
        mat.name = name;
        mat.conductivity = conductivity;
        mat.density = density;
        mat.specificHeat = ShiftDecimal(specificHeat, -3);
        mat.thicknessMm = ShiftDecimal(thickness, 3);
        AddMaterial(name, mat);
    }

    void Resistance(const IdfObject& o, bool airGap)
    {
        if (airGap)
            Count(o, 2, {"Name", "Thermal Resistance"});
        else
            Count(o, 3,
                  {"Name", "Roughness", "Thermal Resistance", "Thermal Absorptance",
                   "Solar Absorptance", "Visible Absorptance"});
        const std::string name = Name(o);
        if (!airGap)
            Roughness(o, 1);
        const size_t rField = airGap ? 1 : 2;
        const double r = airGap ? Number(o, rField, "Thermal Resistance", 0.0, true)
                                : Number(o, rField, "Thermal Resistance", 0.001, false);
        if (!airGap)
            Optional(o, 3);
        IdfMaterial mat;
        mat.place = {m_fileName, o.line};
        mat.type = m_materialType;
        mat.name = name;
        mat.thicknessMm = kIdfNominalThicknessMm;
        mat.conductivity = kIdfNominalThicknessMm / 1000.0 / r;
        // The properties of air: a layer without mass in EnergyPlus.
        mat.density = 1.2;
        mat.specificHeat = 1.005;
        ++m_resistances[airGap ? "Material:AirGap" : "Material:NoMass"];
        AddMaterial(name, mat);
    }

    void Construction(const IdfObject& o, const std::string& category, const std::string& type,
                      const std::map<std::string, std::string>& skippedNames)
    {
        std::vector<std::string> fields = {"Name", "Outside Layer"};
        for (size_t i = 2; i <= kIdfMaxLayers; ++i)
            fields.push_back("Layer " + std::to_string(i));
        Count(o, 2, fields);
        const std::string idfName = Name(o);
        if (!m_constructionNames.insert(Upper(idfName)).second)
            Fail(o, 0, "Name",
                 "the construction name \"" + idfName + "\" appears twice in the file");
        ConstructionEntry code;
        code.name = idfName;
        code.place = {m_fileName, o.line};
        // A construction with a layer that is no opaque material of the file is skipped:
        // a window (a window material, or any layer in a file without opaque materials)
        // or one with a layer of another material class.
        std::optional<Kind> skip;
        for (size_t i = 1; i < o.fields.size(); ++i)
        {
            const std::string upper = Upper(o.fields[i].value);
            if (m_byName.count(upper))
                continue;
            const auto other = skippedNames.find(upper);
            const Kind kind =
                other != skippedNames.end() && KindOf(other->second) != WindowMaterials
                    ? OtherLayerConstructions
                    : WindowConstructions;
            if (other != skippedNames.end() || m_inOrder.empty())
                skip = skip == WindowConstructions ? *skip : kind;
            if (other == skippedNames.end() && m_inOrder.empty() && m_undefinedLayer.empty())
                m_undefinedLayer = o.fields[i].value;
        }
        if (skip)
        {
            ++m_skipped[*skip]["Construction"];
            return;
        }
        for (size_t i = 1; i < o.fields.size(); ++i)
        {
            const std::string label = i == 1 ? "Outside Layer" : "Layer " + std::to_string(i);
            const std::string& layerName = o.fields[i].value;
            const auto found = m_byName.find(Upper(layerName));
            if (found == m_byName.end())
                Fail(o, i, label,
                     "unknown material \"" + layerName +
                         "\": the file defines no material of "
                         "that name");
            const IdfMaterial& m = found->second;
            LayerEntry layer;
            layer.materialType = m.type;
            layer.material = m.name;
            layer.thicknessMm = m.thicknessMm;
            layer.factor = m.factor;
            layer.place = {m_fileName, o.fields[i].line};
            code.layers.push_back(layer);
        }
        std::string cat = category, typ = type;
        int order = -1;
        if (auto meta = Meta(o))
        {
            std::string c, t, n;
            double o2 = -1, demo = 0;
            if (MetaText(*meta, "category", c) && MetaText(*meta, "type", t) &&
                MetaText(*meta, "name", n) && MetaNumber(*meta, "order", o2) &&
                MetaNumber(*meta, "demo_picture", demo))
            {
                cat = c;
                typ = t;
                code.name = n;
                order = static_cast<int>(o2);
                code.demoPicture = demo != 0;
                code.source = MetaSource(*meta);
            }
        }
        if (cat.empty() || typ.empty())
            throw InputError({m_fileName, o.line}, "Construction Name",
                             "the construction " + idfName +
                                 " has no envcat comment: name the category and type its "
                                 "constructions go into");
        CategoryEntry* ce = nullptr;
        for (CategoryEntry& e : m_doc.categories)
            ce = e.name == cat ? &e : ce;
        if (!ce)
        {
            m_doc.categories.push_back({cat, order, {}, code.place, {}});
            ce = &m_doc.categories.back();
        }
        TypeEntry* te = nullptr;
        for (TypeEntry& e : ce->types)
            te = e.name == typ ? &e : te;
        if (!te)
        {
            ce->types.push_back({typ, {}, code.place, {}});
            te = &ce->types.back();
        }
        te->constructions.push_back(std::move(code));
    }

    // Adds the catalog material an IDF material stands for, once; two IDF materials that
    // stand for one catalog material (the export's, one per thickness) must agree on its values.
    void UseMaterial(const IdfMaterial& m)
    {
        const auto key = std::make_pair(m.type, m.name);
        const auto found = m_used.find(key);
        if (found != m_used.end())
        {
            const MaterialEntry& e = found->second;
            if (e.density != m.density || e.conductivity != m.conductivity ||
                e.specificHeat != m.specificHeat)
                throw InputError(m.place, "Conductivity",
                                 "the material \"" + m.type + "/" + m.name +
                                     "\" is given twice with different values");
            return;
        }
        MaterialEntry e;
        e.name = m.name;
        e.density = m.density;
        e.conductivity = m.conductivity;
        e.specificHeat = m.specificHeat;
        e.place = m.place;
        e.source = m.source;
        e.properties = m.properties;
        m_used.emplace(key, e);
    }

    const std::string& m_file;
    const std::shared_ptr<const std::string> m_fileName; // shared by its places
    CatalogDocument& m_doc;
    std::vector<std::string>& m_notes;
    std::map<std::string, IdfMaterial> m_byName; // by upper-case IDF name
    std::vector<const IdfMaterial*> m_inOrder;   // as the file lists them
    std::set<std::string> m_constructionNames;
    std::map<std::pair<std::string, std::string>, MaterialEntry> m_used;
    std::string m_materialType;
    std::map<std::string, int> m_resistances;                   // converted objects by class
    std::map<Kind, std::map<std::string, long long>> m_skipped; // by kind, then class
    std::string m_undefinedLayer; // the first layer of a window construction defined nowhere
};
} // namespace

IdfSkipped ReadCatalogIdf(const std::string& text, const std::string& file,
                          const IdfImportPlace& place, CatalogDocument& doc,
                          std::vector<std::string>& notes)
{
    return IdfReader(file, doc, notes).Read(ParseIdf(text, file), place);
}
} // namespace envcat::interchange
