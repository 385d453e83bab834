#include "CatalogCsv.h"

#include "InputText.h"
#include "NumberText.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>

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
                        {c.name, t.name, k.name, std::to_string(l + 1), k.layers[l].materialType,
                         k.layers[l].material, ShortestNumber(k.layers[l].thicknessMm),
                         ShortestNumber(k.layers[l].factor)},
                        l == 0 ? k.source : std::nullopt);
    return out;
}

void ForEachCsvRecord(const std::string& text, const std::string& file,
                      const std::function<void(CsvRecord&)>& take)
{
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
            // CRLF, LF or a CR alone (as older Mac spreadsheets end their lines).
            const bool cr = i < n && text[i] == '\r';
            if (cr)
                ++i;
            const bool lf = i < n && text[i] == '\n';
            if (lf)
                ++i;
            if (cr || lf)
                ++line;
            break;
        }
        // Blank lines (a spreadsheet's trailing ones) are no records.
        if (!(rec.fields.size() == 1 && rec.fields[0].empty()))
            take(rec);
    }
}

std::vector<CsvRecord> ParseCsv(const std::string& text, const std::string& file)
{
    std::vector<CsvRecord> records;
    ForEachCsvRecord(text, file, [&](CsvRecord& r) { records.push_back(std::move(r)); });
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

bool AllEmpty(const std::vector<std::string>& fields, size_t from = 0)
{
    for (size_t i = from; i < fields.size(); ++i)
        if (!fields[i].empty())
            return false;
    return true;
}
} // namespace

namespace
{
// Reads one file's records in turn into the document: the header tells the layout,
// each further row adds a material or a construction's layer.
class CsvReader
{
public:
    CsvReader(const std::string& file, CatalogDocument& doc)
        : m_file(file), m_fileName(std::make_shared<const std::string>(file)), m_doc(doc)
    {
        for (size_t t = 0; t < doc.materialTypes.size(); ++t)
            m_typeIndex.emplace(doc.materialTypes[t].name, t);
        for (size_t c = 0; c < doc.categories.size(); ++c)
            m_categoryIndex.emplace(doc.categories[c].name, c);
    }

    void Take(CsvRecord& rec)
    {
        // Rows of nothing but separators are no rows.
        if (AllEmpty(rec.fields))
            return;
        if (m_columns.empty())
            Header(rec);
        else
            Row(rec);
    }

    bool HadHeader() const { return !m_columns.empty(); }

private:
    void Header(const CsvRecord& rec)
    {
        // Empty cells at the end of the header are no columns.
        std::vector<std::string> columns = rec.fields;
        while (!columns.empty() && columns.back().empty())
            columns.pop_back();
        const std::string header = envcat::interchange::Header({columns, rec.line});
        m_materials = header == kCsvMaterialsHeader || header == kCsvMaterialsHeaderV3 ||
                      header == kCsvMaterialsHeaderV2 || header == kCsvMaterialsHeaderV1;
        // The layouts with the three source columns (else the one before the sources),
        // the materials' with the vapour data after them, the constructions' whose
        // layers name their material type.
        m_sources = header == kCsvMaterialsHeader || header == kCsvMaterialsHeaderV3 ||
                    header == kCsvMaterialsHeaderV2 || header == kCsvConstructionsHeader ||
                    header == kCsvConstructionsHeaderV2;
        // The vapour columns the layout has: permeability and [Δw], then H.
        m_vapourEnd = header == kCsvMaterialsHeader ? 11 : header == kCsvMaterialsHeaderV3 ? 10 : 8;
        m_typed = header == kCsvConstructionsHeader;
        if (!m_materials && header != kCsvConstructionsHeader &&
            header != kCsvConstructionsHeaderV2 && header != kCsvConstructionsHeaderV1)
            throw InputError({m_fileName, rec.line}, "",
                             "unknown header \"" + header + "\"; expected \"" +
                                 kCsvMaterialsHeader + "\" or \"" + kCsvConstructionsHeader +
                                 "\" (older files end before vapour_permeability or "
                                 "source_edition, or for constructions have no material_type or "
                                 "end before source)");
        // The constructions' columns after the layer number: one further with the type.
        m_material = m_typed ? 5 : 4;
        m_columns = std::move(columns);
    }

    void Row(CsvRecord& rec)
    {
        const size_t width = m_columns.size();
        const SourcePlace place{m_fileName, rec.line};
        // The empty cells under the header's empty ones go.
        if (rec.fields.size() > width && AllEmpty(rec.fields, width))
            rec.fields.resize(width);
        if (rec.fields.size() != width)
            throw InputError(place, rec.fields.size() < width ? m_columns[rec.fields.size()] : "",
                             "the row has " + std::to_string(rec.fields.size()) +
                                 " fields, the header " + std::to_string(width));
        if (m_materials)
            Material(rec, place);
        else
            Layer(rec, place);
    }

    void Material(const CsvRecord& rec, const SourcePlace& place)
    {
        const auto& f = rec.fields;
        auto [it, added] = m_typeIndex.emplace(f[0], m_doc.materialTypes.size());
        if (added)
            m_doc.materialTypes.push_back({f[0], {}, place});
        MaterialEntry m;
        m.name = f[1];
        m.density = Number(rec, 2, "density", m_file);
        m.conductivity = Number(rec, 3, "conductivity", m_file);
        m.specificHeat = Number(rec, 4, "specific_heat", m_file);
        if (m_sources)
            m.source = SourceAt(f, 5);
        else if (!f[5].empty())
            m.source = SourceEntry{f[5], "", ""};
        // An empty vapour column is no value (the catalog's stays).
        for (size_t c = 8; c < m_vapourEnd; ++c)
            if (!f[c].empty())
                m.properties[kVapourProperties[c - 8]] =
                    Number(rec, c, kVapourProperties[c - 8], m_file);
        m.place = place;
        m_doc.materialTypes[it->second].materials.push_back(std::move(m));
    }

    void Layer(const CsvRecord& rec, const SourcePlace& place)
    {
        const auto& f = rec.fields;
        const size_t thickness = m_material + 1, factor = m_material + 2, source = m_material + 3;
        const double layerNo = Number(rec, 3, "layer", m_file);
        const std::string key = f[0] + '\x1f' + f[1] + '\x1f' + f[2];
        if (key != m_currentKey || layerNo == 1)
        {
            if (layerNo != 1)
                throw InputError(place, "layer",
                                 "a construction's first row must be layer 1, got " + f[3]);
            auto [ci, cAdded] = m_categoryIndex.emplace(f[0], m_doc.categories.size());
            if (cAdded)
                m_doc.categories.push_back({f[0], -1, {}, place, {}});
            CategoryEntry& cat = m_doc.categories[ci->second];
            TypeEntry* type = nullptr;
            for (TypeEntry& t : cat.types)
                type = t.name == f[1] ? &t : type;
            if (!type)
            {
                cat.types.push_back({f[1], {}, place, {}});
                type = &cat.types.back();
            }
            // The layers of the construction before are complete: no room kept for more
            // (with a million layers that room is tens of megabytes).
            if (m_current)
                m_current->layers.shrink_to_fit();
            type->constructions.push_back({f[2], false, {}, place, std::nullopt});
            m_current = &type->constructions.back();
            m_currentKey = key;
            if (m_sources)
                m_current->source = SourceAt(f, source);
        }
        else if (m_sources && SourceAt(f, source) != SourceEntry())
        {
            throw InputError(place, "source",
                             "a construction's source belongs on its first row (layer 1)");
        }
        else if (layerNo != static_cast<double>(m_current->layers.size() + 1))
        {
            throw InputError(place, "layer",
                             "layer " + f[3] + " follows layer " +
                                 std::to_string(m_current->layers.size()) +
                                 " (the layers of a construction are numbered 1, 2, … in "
                                 "consecutive rows)");
        }
        LayerEntry layer;
        if (m_typed)
            layer.materialType = f[4];
        layer.material = f[m_material];
        layer.thicknessMm = Number(rec, thickness, "thickness_mm", m_file);
        layer.factor = Number(rec, factor, "factor", m_file);
        layer.place = place;
        m_current->layers.push_back(std::move(layer));
    }

    const std::string& m_file;
    const std::shared_ptr<const std::string> m_fileName; // shared by its places
    CatalogDocument& m_doc;
    std::vector<std::string> m_columns; // the header's, once read
    bool m_materials = false, m_sources = false, m_typed = false;
    size_t m_vapourEnd = 8; // the materials' columns up to the last vapour one
    size_t m_material = 4;  // the constructions' material column
    std::map<std::string, size_t> m_typeIndex, m_categoryIndex;
    ConstructionEntry* m_current = nullptr;
    std::string m_currentKey;
};
} // namespace

void ReadCatalogCsv(const std::string& text, const std::string& file, CatalogDocument& doc)
{
    // Record by record: the file's rows are never held all at once beside the document.
    CsvReader reader(file, doc);
    ForEachCsvRecord(text, file, [&](CsvRecord& rec) { reader.Take(rec); });
    if (!reader.HadHeader())
        throw InputError({file, 1}, "", "the file is empty (a header row was expected)");
}
} // namespace envcat::interchange
