#include "CatalogCsv.h"

#include "InputText.h"
#include "NumberText.h"

#include <cmath>
#include <map>

namespace envcat::interchange
{
namespace
{
void Field(std::string& out, const std::string& v)
{
    if (v.find_first_of(",\"\r\n") == std::string::npos &&
        (v.empty() || (v.front() != ' ' && v.back() != ' ')))
    {
        out += v;
        return;
    }
    out += '"';
    for (char c : v)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void Row(std::string& out, std::initializer_list<std::string> fields,
         const std::optional<SourceEntry>& source = std::nullopt,
         std::initializer_list<std::string> after = {})
{
    bool first = true;
    for (const std::string& f : fields)
    {
        if (!first)
            out += ',';
        first = false;
        Field(out, f);
    }
    // The three source columns (empty without a source).
    const SourceEntry none;
    const SourceEntry& s = source ? *source : none;
    for (const std::string* f : {&s.document, &s.edition, &s.note})
    {
        out += ',';
        Field(out, *f);
    }
    for (const std::string& f : after)
    {
        out += ',';
        Field(out, f);
    }
    out += "\r\n";
}

// The source of three columns; all of them empty is no source (an empty entry, which
// the import stores as none).
SourceEntry SourceAt(const std::vector<std::string>& f, size_t first)
{
    return {f[first], f[first + 1], f[first + 2]};
}
} // namespace

std::string WriteMaterialsCsv(const CatalogDocument& doc)
{
    std::string out = kUtf8Bom;
    out += kCsvMaterialsHeader;
    out += "\r\n";
    for (const MaterialTypeEntry& t : doc.materialTypes)
    {
        for (const MaterialEntry& m : t.materials)
        {
            const auto property = [&](const char* key)
            {
                const auto v = m.properties.find(key);
                return v == m.properties.end() ? std::string() : ShortestNumber(v->second);
            };
            Row(out,
                {t.name, m.name, ShortestNumber(m.density), ShortestNumber(m.conductivity),
                 ShortestNumber(m.specificHeat)},
                m.source,
                {property(kVapourPermeability), property(kMaxGain), property(kVapourResistance)});
        }
    }
    return out;
}

std::string WriteConstructionsCsv(const CatalogDocument& doc)
{
    std::string out = kUtf8Bom;
    out += kCsvConstructionsHeader;
    out += "\r\n";
    return out + WriteConstructionsCsvRows(doc);
}

std::string WriteConstructionsCsvRows(const CatalogDocument& doc)
{
    std::string out;
    for (const CategoryEntry& c : doc.categories)
        for (const TypeEntry& t : c.types)
            for (const ConstructionEntry& k : t.constructions)
                for (size_t l = 0; l < k.layers.size(); ++l)
                    Row(out,
                        {c.name, t.name, k.name, std::to_string(l + 1), k.layers[l].material,
                         ShortestNumber(k.layers[l].thicknessMm),
                         ShortestNumber(k.layers[l].factor)},
                        l == 0 ? k.source : std::nullopt);
    return out;
}

std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& file)
{
    std::vector<CsvRecord> records;
    size_t i = 0;
    int line = 1;
    const size_t n = text.size();
    while (i < n)
    {
        CsvRecord rec;
        rec.line = line;
        std::string field;
        for (;;)
        {
            if (i < n && text[i] == '"')
            {
                const int opened = line;
                ++i;
                for (;;)
                {
                    if (i >= n)
                        throw InputError({file, opened}, "",
                                         "malformed CSV: a quoted field is not closed");
                    if (text[i] == '"')
                    {
                        if (i + 1 < n && text[i + 1] == '"')
                        {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (text[i] == '\n')
                        ++line;
                    field += text[i++];
                }
                if (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                    throw InputError({file, line}, "",
                                     "malformed CSV: text after the closing quote of a field");
            }
            else
            {
                while (i < n && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                {
                    if (text[i] == '"')
                        throw InputError({file, line}, "",
                                         "malformed CSV: a quote inside an unquoted field (quote "
                                         "the whole field and double the quote)");
                    field += text[i++];
                }
            }
            rec.fields.push_back(std::move(field));
            field.clear();
            if (i < n && text[i] == ',')
            {
                ++i;
                continue;
            }
            if (i < n && text[i] == '\r')
                ++i;
            if (i < n && text[i] == '\n')
            {
                ++i;
                ++line;
            }
            break;
        }
        // Blank lines (a spreadsheet's trailing ones) are no records.
        if (!(rec.fields.size() == 1 && rec.fields[0].empty()))
            records.push_back(std::move(rec));
    }
    return records;
}

namespace
{
double Number(const CsvRecord& r, size_t column, const char* field, const std::string& file)
{
    std::string s = r.fields[column];
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    double v = 0.0;
    if (!Nerova::ParsePlainDecimal(s, v))
        throw InputError({file, r.line}, field,
                         "\"" + r.fields[column] + "\" is not a finite number");
    return v;
}

std::string Header(const CsvRecord& r)
{
    std::string h;
    for (size_t i = 0; i < r.fields.size(); ++i)
        h += (i ? "," : "") + r.fields[i];
    return h;
}
} // namespace

void ReadCatalogCsv(const std::string& text, const std::string& file, CatalogDocument& doc)
{
    const std::vector<CsvRecord> records = ParseCsv(text, file);
    if (records.empty())
        throw InputError({file, 1}, "", "the file is empty (a header row was expected)");
    const std::string header = Header(records[0]);
    const bool materials = header == kCsvMaterialsHeader || header == kCsvMaterialsHeaderV3 ||
                           header == kCsvMaterialsHeaderV2 || header == kCsvMaterialsHeaderV1;
    // The layouts with the three source columns (else the one before the sources), and
    // the materials' with the vapour data after them.
    const bool sources = header == kCsvMaterialsHeader || header == kCsvMaterialsHeaderV3 ||
                         header == kCsvMaterialsHeaderV2 || header == kCsvConstructionsHeader;
    // The vapour columns the layout has: permeability and [Δw], then H.
    const size_t vapourEnd = header == kCsvMaterialsHeader     ? 11
                             : header == kCsvMaterialsHeaderV3 ? 10
                                                               : 8;
    if (!materials && header != kCsvConstructionsHeader && header != kCsvConstructionsHeaderV1)
        throw InputError({file, records[0].line}, "",
                         "unknown header \"" + header + "\"; expected \"" + kCsvMaterialsHeader +
                             "\" or \"" + kCsvConstructionsHeader +
                             "\" (older files end before vapour_permeability or source_edition, "
                             "or for constructions before source)");
    const size_t width = records[0].fields.size();
    static const char* const kMaterialFields[] = {"type",
                                                  "name",
                                                  "density",
                                                  "conductivity",
                                                  "specific_heat",
                                                  "source",
                                                  "source_edition",
                                                  "source_note",
                                                  "vapour_permeability",
                                                  "max_gain",
                                                  "vapour_resistance"};
    static const char* const kConstructionFields[] = {
        "category",     "type",   "name",   "layer",          "material",
        "thickness_mm", "factor", "source", "source_edition", "source_note"};
    const char* const* names = materials ? kMaterialFields : kConstructionFields;

    std::map<std::string, size_t> typeIndex;
    for (size_t t = 0; t < doc.materialTypes.size(); ++t)
        typeIndex.emplace(doc.materialTypes[t].name, t);
    std::map<std::string, size_t> categoryIndex;
    for (size_t c = 0; c < doc.categories.size(); ++c)
        categoryIndex.emplace(doc.categories[c].name, c);
    ConstructionEntry* current = nullptr;
    std::string currentKey;

    for (size_t r = 1; r < records.size(); ++r)
    {
        const CsvRecord& rec = records[r];
        const SourcePlace place{file, rec.line};
        if (rec.fields.size() != width)
            throw InputError(place, rec.fields.size() < width ? names[rec.fields.size()] : "",
                             "the row has " + std::to_string(rec.fields.size()) +
                                 " fields, the header " + std::to_string(width));
        const auto& f = rec.fields;
        if (materials)
        {
            auto [it, added] = typeIndex.emplace(f[0], doc.materialTypes.size());
            if (added)
                doc.materialTypes.push_back({f[0], {}, place});
            MaterialEntry m;
            m.name = f[1];
            m.density = Number(rec, 2, "density", file);
            m.conductivity = Number(rec, 3, "conductivity", file);
            m.specificHeat = Number(rec, 4, "specific_heat", file);
            if (sources)
                m.source = SourceAt(f, 5);
            else if (!f[5].empty())
                m.source = SourceEntry{f[5], "", ""};
            // An empty vapour column is no value (the catalog's stays).
            static const char* const kVapourKeys[] = {kVapourPermeability, kMaxGain,
                                                      kVapourResistance};
            for (size_t c = 8; c < vapourEnd; ++c)
                if (!f[c].empty())
                    m.properties[kVapourKeys[c - 8]] = Number(rec, c, kMaterialFields[c], file);
            m.place = place;
            doc.materialTypes[it->second].materials.push_back(std::move(m));
            continue;
        }
        const double layerNo = Number(rec, 3, "layer", file);
        const std::string key = f[0] + '\x1f' + f[1] + '\x1f' + f[2];
        if (key != currentKey || layerNo == 1)
        {
            if (layerNo != 1)
                throw InputError(place, "layer",
                                 "a construction's first row must be layer 1, got " + f[3]);
            auto [ci, cAdded] = categoryIndex.emplace(f[0], doc.categories.size());
            if (cAdded)
                doc.categories.push_back({f[0], -1, {}, place, {}});
            CategoryEntry& cat = doc.categories[ci->second];
            TypeEntry* type = nullptr;
            for (TypeEntry& t : cat.types)
                type = t.name == f[1] ? &t : type;
            if (!type)
            {
                cat.types.push_back({f[1], {}, place, {}});
                type = &cat.types.back();
            }
            type->constructions.push_back({f[2], false, {}, place, std::nullopt});
            current = &type->constructions.back();
            currentKey = key;
            if (sources)
                current->source = SourceAt(f, 7);
        }
        else if (sources && SourceAt(f, 7) != SourceEntry())
        {
            throw InputError(place, "source",
                             "a construction's source belongs on its first row (layer 1)");
        }
        else if (layerNo != static_cast<double>(current->layers.size() + 1))
        {
            throw InputError(place, "layer",
                             "layer " + f[3] + " follows layer " +
                                 std::to_string(current->layers.size()) +
                                 " (the layers of a construction are numbered 1, 2, … in "
                                 "consecutive rows)");
        }
        LayerEntry layer;
        layer.material = f[4];
        layer.thicknessMm = Number(rec, 5, "thickness_mm", file);
        layer.factor = Number(rec, 6, "factor", file);
        layer.place = place;
        current->layers.push_back(std::move(layer));
    }
}
} // namespace envcat::interchange
