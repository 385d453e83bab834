#include "OfficeTableFiles.h"

#include "CatalogCsv.h"
#include "InputText.h"
#include "JsonText.h"
#include "NumberText.h"

#include <cmath>

namespace envcat::interchange
{
namespace
{
std::string ListKey(const char* caption)
{
    return std::string(caption) + "s";
}

std::string Format(const char* caption)
{
    return "envcat-" + ListKey(caption);
}

void AppendNumber(std::string& out, double v)
{
    char text[40];
    out.append(text, WriteShortestNumber(text, v));
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
void AppendCsvField(std::string& out, const std::string& v)
{
    if (v.find_first_of(",\"\r\n") == std::string::npos)
    {
        out += v;
        return;
    }
    out += '"';
    for (const char c : v)
    {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

template <class Record>
void CheckRow(const OfficeTable<Record>& table, const Record& row, const SourcePlace& place)
{
    const std::string problem = OfficeRowProblem(table, row);
    if (!problem.empty())
        throw InputError(place, "", problem);
}

bool EndsWith(const std::string& s, const char* ext)
{
    const std::string e = ext;
    if (s.size() < e.size())
        return false;
    std::string tail = s.substr(s.size() - e.size());
    for (char& c : tail)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return tail == e;
}
} // namespace

template <class Record>
std::string WriteOfficeJson(const OfficeTable<Record>& table, const std::vector<Record>& rows)
{
    std::string out = "{\n  \"format\": ";
    AppendJsonString(out, Format(table.Caption));
    out += ",\n  \"version\": 1,\n  ";
    AppendJsonString(out, ListKey(table.Caption));
    out += ": [";
    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        Record row = rows[r];
        out += r ? ",\n    {" : "\n    {";
        for (std::size_t i = 0; i < table.Fields.size(); ++i)
        {
            const OfficeField<Record>& f = table.Fields[i];
            out += i ? ",\n      " : "\n      ";
            AppendJsonString(out, f.Key);
            out += ": ";
            if (!f.IsNumber)
                AppendJsonString(out, f.Text(row));
            else if (std::isnan(f.Number(row)))
                out += "null";
            else
                AppendNumber(out, f.Number(row));
        }
        out += "\n    }";
    }
    out += rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

template <class Record>
std::string WriteOfficeCsv(const OfficeTable<Record>& table, const std::vector<Record>& rows)
{
    std::string out = kUtf8Bom;
    for (std::size_t i = 0; i < table.Fields.size(); ++i)
        out += std::string(i ? "," : "") + table.Fields[i].Key;
    out += "\r\n";
    for (Record row : rows)
    {
        for (std::size_t i = 0; i < table.Fields.size(); ++i)
        {
            const OfficeField<Record>& f = table.Fields[i];
            if (i)
                out += ',';
            if (!f.IsNumber)
                AppendCsvField(out, f.Text(row));
            else if (!std::isnan(f.Number(row)))
                AppendNumber(out, f.Number(row));
        }
        out += "\r\n";
    }
    return out;
}

template <class Record>
std::vector<Record> ReadOfficeJson(const OfficeTable<Record>& table, const std::string& text,
                                   const std::string& file)
{
    const JsonValue doc = ParseJson(text, file);
    if (doc.kind != JsonValue::Kind::Object)
        throw InputError({file, doc.line}, "", "the document must be a JSON object");
    const JsonValue* format = doc.Find("format");
    if (!format || format->kind != JsonValue::Kind::String || format->text != Format(table.Caption))
        throw InputError({file, format ? format->line : doc.line}, "format",
                         "must be \"" + Format(table.Caption) + "\"");
    const JsonValue* version = doc.Find("version");
    if (!version || version->kind != JsonValue::Kind::Number || version->number != 1.0)
        throw InputError({file, version ? version->line : doc.line}, "version",
                         "must be 1 (this envcat reads version 1)");
    const std::string listKey = ListKey(table.Caption);
    for (const auto& [key, value] : doc.members)
        if (key != "format" && key != "version" && key != listKey)
            throw InputError({file, value.line}, key, "unknown key");
    const JsonValue* list = doc.Find(listKey);
    if (!list || list->kind != JsonValue::Kind::Array)
        throw InputError({file, list ? list->line : doc.line}, listKey, "must be an array");
    std::vector<Record> rows;
    for (const JsonValue& item : list->items)
    {
        if (item.kind != JsonValue::Kind::Object)
            throw InputError({file, item.line}, "", "each entry must be an object");
        Record row;
        for (const auto& [key, value] : item.members)
        {
            const OfficeField<Record>* field = nullptr;
            for (const OfficeField<Record>& f : table.Fields)
                if (key == f.Key)
                    field = &f;
            if (!field)
                throw InputError({file, value.line}, key, "unknown key");
            if (field->IsNumber)
            {
                if (value.kind == JsonValue::Kind::Number)
                    field->Number(row) = value.number;
                else if (value.kind != JsonValue::Kind::Null)
                    throw InputError({file, value.line}, key, "must be a number or null");
            }
            else if (value.kind == JsonValue::Kind::String)
                field->Text(row) = value.text;
            else
                throw InputError({file, value.line}, key, "must be a text");
        }
        CheckRow(table, row, {file, item.line});
        rows.push_back(row);
    }
    return rows;
}

template <class Record>
std::vector<Record> ReadOfficeCsv(const OfficeTable<Record>& table, const std::string& text,
                                  const std::string& file)
{
    const std::vector<CsvRecord> records = ParseCsv(text, file);
    if (records.empty())
        throw InputError({file, 1}, "", "no header row");
    // The header names the columns, in any order; each must be known and given once.
    std::vector<const OfficeField<Record>*> columns;
    for (const std::string& name : records[0].fields)
    {
        const OfficeField<Record>* field = nullptr;
        for (const OfficeField<Record>& f : table.Fields)
            if (name == f.Key)
                field = &f;
        if (!field)
            throw InputError({file, records[0].line}, name, "unknown column");
        for (const OfficeField<Record>* c : columns)
            if (c == field)
                throw InputError({file, records[0].line}, name, "column given twice");
        columns.push_back(field);
    }
    std::vector<Record> rows;
    for (std::size_t r = 1; r < records.size(); ++r)
    {
        const CsvRecord& rec = records[r];
        if (rec.fields.size() == 1 && rec.fields[0].empty())
            continue; // a blank line
        if (rec.fields.size() != columns.size())
            throw InputError({file, rec.line}, "",
                             "has " + std::to_string(rec.fields.size()) + " fields, the header " +
                                 std::to_string(columns.size()));
        Record row;
        for (std::size_t i = 0; i < columns.size(); ++i)
        {
            const OfficeField<Record>& f = *columns[i];
            const std::string& cell = rec.fields[i];
            if (!f.IsNumber)
                f.Text(row) = cell;
            else if (!cell.empty() && !Nerova::ParsePlainDecimal(cell, f.Number(row)))
                throw InputError({file, rec.line}, f.Key, "'" + cell + "' is no number");
        }
        CheckRow(table, row, {file, rec.line});
        rows.push_back(row);
    }
    return rows;
}

template <class Record>
std::vector<Record> ReadOfficeFile(const OfficeTable<Record>& table, const std::string& path)
{
    const bool json = EndsWith(path, ".json");
    if (!json && !EndsWith(path, ".csv"))
        throw InputError({path, 0}, "", "the file must end in .json or .csv");
    const std::string bytes = ReadImportFile(path, 16u << 20);
    std::string encoding;
    const std::string text = DecodeText(bytes, path, !json, encoding);
    return json ? ReadOfficeJson(table, text, path) : ReadOfficeCsv(table, text, path);
}

#define ENVCAT_OFFICE_FILES(Record)                                                                \
    template std::string WriteOfficeJson(const OfficeTable<Record>&, const std::vector<Record>&);  \
    template std::string WriteOfficeCsv(const OfficeTable<Record>&, const std::vector<Record>&);   \
    template std::vector<Record> ReadOfficeJson(const OfficeTable<Record>&, const std::string&,    \
                                                const std::string&);                               \
    template std::vector<Record> ReadOfficeCsv(const OfficeTable<Record>&, const std::string&,     \
                                               const std::string&);                                \
    template std::vector<Record> ReadOfficeFile(const OfficeTable<Record>&, const std::string&);
ENVCAT_OFFICE_FILES(LocationClimate)
ENVCAT_OFFICE_FILES(EnvelopeLimit)
#undef ENVCAT_OFFICE_FILES
} // namespace envcat::interchange
