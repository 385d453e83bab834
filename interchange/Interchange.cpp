#include "Interchange.h"

#include "AtomicFile.h"
#include "CQVRecordSource.h"
#include "CatalogCsv.h"
#include "CatalogIdf.h"
#include "CatalogJson.h"
#include "CatalogStore.h"
#include "ExportStream.h"
#include "InputText.h"
#include "SystemCalls.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>

namespace envcat::interchange
{
namespace
{
std::string LowerExtension(const std::string& path)
{
    std::string ext = Nerova::sys::Utf8Of(Nerova::sys::PathOf(path).extension());
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

long long CountConstructions(const CatalogDocument& doc)
{
    long long n = 0;
    for (const auto& c : doc.categories)
        for (const auto& t : c.types)
            n += static_cast<long long>(t.constructions.size());
    return n;
}

long long CountMaterials(const CatalogDocument& doc)
{
    long long n = 0;
    for (const auto& t : doc.materialTypes)
        n += static_cast<long long>(t.materials.size());
    return n;
}

// A category's or type's boundary when it comes in two files: the first given stands,
// another one is refused.
template <class Entry> void JoinBoundary(Entry& into, const Entry& from, const char* what)
{
    if (!into.boundary)
        into.boundary = from.boundary;
    else if (from.boundary && *from.boundary != *into.boundary)
        throw InputError(from.place, "boundary",
                         std::string("the ") + what + " \"" + from.name +
                             "\" has another boundary in " + into.place.File() + ":" +
                             std::to_string(into.place.line));
}

// Adds one file's document to the import's: a material type, category or type of a
// name the import already has takes the file's entries beside its own (an entry given
// twice is refused when the whole is checked); the first category order given stands.
void AppendDocument(CatalogDocument& doc, CatalogDocument&& part)
{
    if (doc.materialTypes.empty() && doc.categories.empty())
    {
        doc = std::move(part);
        return;
    }
    std::map<std::string, size_t> types, categories;
    for (size_t t = 0; t < doc.materialTypes.size(); ++t)
        types.emplace(doc.materialTypes[t].name, t);
    for (size_t c = 0; c < doc.categories.size(); ++c)
        categories.emplace(doc.categories[c].name, c);
    for (MaterialTypeEntry& t : part.materialTypes)
    {
        const auto [at, added] = types.emplace(t.name, doc.materialTypes.size());
        if (added)
        {
            doc.materialTypes.push_back(std::move(t));
            continue;
        }
        auto& materials = doc.materialTypes[at->second].materials;
        std::move(t.materials.begin(), t.materials.end(), std::back_inserter(materials));
    }
    for (CategoryEntry& c : part.categories)
    {
        const auto [at, added] = categories.emplace(c.name, doc.categories.size());
        if (added)
        {
            doc.categories.push_back(std::move(c));
            continue;
        }
        CategoryEntry& into = doc.categories[at->second];
        if (into.order < 0)
            into.order = c.order;
        JoinBoundary(into, c, "category");
        for (TypeEntry& t : c.types)
        {
            TypeEntry* same = nullptr;
            for (TypeEntry& mine : into.types)
                same = mine.name == t.name ? &mine : same;
            if (!same)
            {
                into.types.push_back(std::move(t));
                continue;
            }
            JoinBoundary(*same, t, "type");
            std::move(t.constructions.begin(), t.constructions.end(),
                      std::back_inserter(same->constructions));
        }
    }
}

bool ReadForExport(Tavrel::CADODatabase* db, const ExportOptions& options, CatalogDocument& doc,
                   ExportResult& result)
{
    if (!ReadCatalog(db, options.category, doc, result.error))
        return false;
    result.materials = CountMaterials(doc);
    result.constructions = CountConstructions(doc);
    return true;
}
} // namespace

CatalogFormat FormatFromPath(const std::string& path)
{
    std::error_code ec;
    if (std::filesystem::is_directory(Nerova::sys::PathOf(path), ec))
        return CatalogFormat::Csv;
    const std::string ext = LowerExtension(path);
    if (ext == ".json")
        return CatalogFormat::Json;
    if (ext == ".csv")
        return CatalogFormat::Csv;
    if (ext == ".idf")
        return CatalogFormat::Idf;
    return CatalogFormat::Unknown;
}

bool ExportCatalogText(Tavrel::CADODatabase* db, const ExportOptions& options, std::string& text,
                       ExportResult& result)
{
    result = ExportResult();
    CatalogDocument doc;
    if (!ReadForExport(db, options, doc, result))
        return false;
    try
    {
        switch (options.format)
        {
        case CatalogFormat::Json:
            text = WriteCatalogJson(doc);
            return true;
        case CatalogFormat::Idf:
        {
            IdfWritten written;
            text = WriteCatalogIdf(doc, options.idfVersion, written, result.notes);
            result.materials = written.materials;
            result.materialObjects = written.materialObjects;
            result.constructions = written.constructions;
            return true;
        }
        default:
            result.error = "this format is not written as one text";
            return false;
        }
    }
    catch (const InputError& e)
    {
        result.error = e.what();
        return false;
    }
}

bool ExportCatalogJsonPieces(Tavrel::CADODatabase* db,
                             const std::function<void(std::string_view)>& write,
                             ExportResult& result)
{
    result = ExportResult();
    bool first = true, any = false;
    try
    {
        if (!ReadCatalogInParts(
                db,
                [&](const CatalogDocument& part)
                {
                    result.materials += CountMaterials(part);
                    result.constructions += CountConstructions(part);
                    if (first)
                        write(WriteCatalogJsonHead(part));
                    else if (!part.categories.empty())
                        write(WriteCatalogJsonCategories(part, !any));
                    any = any || !part.categories.empty();
                    first = false;
                },
                result.error))
            return false;
    }
    catch (const InputError& e)
    {
        result.error = e.what();
        return false;
    }
    write(WriteCatalogJsonTail(any));
    return true;
}

bool ExportCatalogFile(Tavrel::CADODatabase* db, const std::string& path,
                       const ExportOptions& options, ExportResult& result)
{
    result = ExportResult();
    if (options.format == CatalogFormat::Json && options.category.empty())
    {
        // The file is written by category as it is read: neither the catalog nor its
        // text is held whole.
        std::string error;
        if (!Nerova::StreamFileAtomically(
                path,
                [&](const Nerova::WritePiece& write, std::string& why)
                {
                    bool written = true;
                    if (ExportCatalogJsonPieces(
                            db, [&](std::string_view piece) { written = written && write(piece); },
                            result))
                        return written;
                    why = result.error;
                    return false;
                },
                error))
        {
            result.error = error;
            return false;
        }
        result.files.push_back(path);
        return true;
    }
    if (options.format != CatalogFormat::Csv)
    {
        std::string text;
        if (!ExportCatalogText(db, options, text, result))
            return false;
        if (!Nerova::WriteFileAtomically(path, text, result.error))
            return false;
        result.files.push_back(path);
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(Nerova::sys::PathOf(path), ec))
    {
        result.error = path + ": a CSV export goes into a folder (it writes " + kCsvMaterialsFile +
                       " and " + kCsvConstructionsFile + "), and there is no folder of that name";
        return false;
    }
    const std::string materials =
        Nerova::sys::Utf8Of(Nerova::sys::PathOf(path) / kCsvMaterialsFile);
    const std::string constructions =
        Nerova::sys::Utf8Of(Nerova::sys::PathOf(path) / kCsvConstructionsFile);
    // The whole catalog is read in parts (one category alone is read whole): the
    // constructions' rows are written as they are read; the materials, which come in
    // the first part, are kept for their file.
    const auto read = [&](const CatalogPart& take)
    {
        if (options.category.empty())
            return ReadCatalogInParts(db, take, result.error);
        CatalogDocument doc;
        if (!ReadCatalog(db, options.category, doc, result.error))
            return false;
        take(doc);
        return true;
    };
    std::string materialsCsv;
    const auto writeConstructions = [&](const Nerova::WritePiece& write, std::string& why)
    {
        bool written = write(WriteConstructionsCsv(CatalogDocument()));
        bool first = true;
        if (!read(
                [&](const CatalogDocument& part)
                {
                    result.materials += CountMaterials(part);
                    result.constructions += CountConstructions(part);
                    if (first)
                        materialsCsv = WriteMaterialsCsv(part);
                    first = false;
                    written = written && write(WriteConstructionsCsvRows(part));
                }))
        {
            why = result.error;
            return false;
        }
        return written;
    };
    const auto writeMaterials = [&](const Nerova::WritePiece& write, std::string&)
    { return write(materialsCsv); };
    // Both files or neither: a folder with one new and one old file would import as a
    // mix of two catalogs.
    std::string error;
    if (!Nerova::StreamFilesAtomically(
            {{constructions, writeConstructions}, {materials, writeMaterials}}, error))
    {
        result.error = error;
        return false;
    }
    result.files = {materials, constructions};
    return true;
}

bool ImportCatalogFiles(Tavrel::CADODatabase* db, const std::vector<std::string>& paths,
                        const ImportOptions& options, ImportResult& result)
{
    result = ImportResult();
    if (paths.empty())
    {
        result.error = "no file to import";
        return false;
    }
    CatalogDocument doc;
    try
    {
        // A folder stands for its two spreadsheet files, materials first so that the
        // constructions can name them.
        std::vector<std::string> files;
        for (const std::string& p : paths)
        {
            std::error_code ec;
            if (!std::filesystem::is_directory(Nerova::sys::PathOf(p), ec))
            {
                files.push_back(p);
                continue;
            }
            bool any = false;
            for (const char* name : {kCsvMaterialsFile, kCsvConstructionsFile})
            {
                const std::string f = Nerova::sys::Utf8Of(Nerova::sys::PathOf(p) / name);
                if (std::filesystem::exists(Nerova::sys::PathOf(f), ec))
                {
                    files.push_back(f);
                    any = true;
                }
            }
            if (!any)
                throw InputError({p, 0}, "",
                                 std::string("the folder holds neither ") + kCsvMaterialsFile +
                                     " nor " + kCsvConstructionsFile);
        }
        // Every file is read into the one document, so the files are one import: one
        // transaction, nothing of any of them written when one is refused. A file's
        // bytes are let go once it is read.
        bool onlyJson = true;
        std::string skippedNotes;
        for (const std::string& f : files)
        {
            const CatalogFormat format = FormatFromPath(f);
            if (format == CatalogFormat::Unknown)
                throw InputError({f, 0}, "",
                                 "unknown file type (the name must end in .json, .csv or .idf)");
            std::string bytes = ReadImportFile(f);
            std::string encoding, text;
            switch (format)
            {
            case CatalogFormat::Json:
                CheckIsText(bytes, f);
                AppendDocument(doc, ReadCatalogJson(bytes, f));
                break;
            case CatalogFormat::Csv:
                text = DecodeText(bytes, f, true, encoding);
                std::string().swap(bytes);
                ReadCatalogCsv(text, f, doc);
                result.notes.push_back(f + ": read as " + encoding);
                onlyJson = false;
                break;
            case CatalogFormat::Idf:
            {
                text = DecodeCommentedText(bytes, f, '!', encoding);
                std::string().swap(bytes);
                if (encoding != "UTF-8" && encoding != "UTF-8 (BOM)")
                    result.notes.push_back(f + ": names and fields read as " + encoding +
                                           " (they are not UTF-8)");
                const IdfSkipped skipped = ReadCatalogIdf(
                    text, f, {options.idfCategory, options.idfType, options.idfMaterialType}, doc,
                    result.notes);
                if (skipped.objects > 0)
                {
                    result.skipped += skipped.objects;
                    result.notes.push_back(skipped.note);
                    skippedNotes += (skippedNotes.empty() ? "" : "; ") + skipped.note;
                }
                onlyJson = false;
                break;
            }
            case CatalogFormat::Unknown:
                break;
            }
        }
        if (result.skipped > 0 && doc.materialTypes.empty() && doc.categories.empty())
            throw InputError({}, "", "nothing could be imported: " + skippedNotes);
        // The JSON reader checks its file as it reads; several files are checked
        // together (an entry may be in two of them).
        if (!onlyJson || files.size() > 1)
            ValidateDocument(doc);
        // Further material properties have no column in this catalog yet: say so
        // rather than drop them silently.
        std::set<std::string> properties;
        for (const auto& t : doc.materialTypes)
            for (const auto& m : t.materials)
                for (const auto& [name, value] : m.properties)
                {
                    if (std::find(std::begin(kVapourProperties), std::end(kVapourProperties),
                                  name) == std::end(kVapourProperties))
                        properties.insert(name);
                }
        for (const std::string& name : properties)
            result.notes.push_back("the material property \"" + name +
                                   "\" is not kept: this catalog has no place for it");
        if (HasSources(doc) && !CQVRecordSource::IsKept(db))
            result.notes.push_back("the sources are not kept: this catalog has no table for them "
                                   "yet (envcat upgrade adds it)");
    }
    catch (const InputError& e)
    {
        result.error = e.what();
        return false;
    }
    MergeOptions merge;
    merge.replace = options.replace;
    merge.dryRun = options.dryRun;
    merge.progress = options.progress;
    return MergeCatalog(db, doc, merge, result.report, result.error);
}
} // namespace envcat::interchange
