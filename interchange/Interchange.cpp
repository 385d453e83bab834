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
            text = WriteCatalogIdf(doc, result.notes);
            return true;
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
        bool json = false;
        for (const std::string& f : files)
        {
            const CatalogFormat format = FormatFromPath(f);
            if (format == CatalogFormat::Unknown)
                throw InputError({f, 0}, "",
                                 "unknown file type (the name must end in .json, .csv or .idf)");
            const std::string bytes = ReadImportFile(f);
            std::string encoding;
            switch (format)
            {
            case CatalogFormat::Json:
                if (files.size() > 1)
                    throw InputError({f, 0}, "",
                                     "a catalog JSON file is imported on its own, not with other "
                                     "files");
                CheckIsText(bytes, f);
                doc = ReadCatalogJson(bytes, f);
                json = true;
                break;
            case CatalogFormat::Csv:
                ReadCatalogCsv(DecodeText(bytes, f, true, encoding), f, doc);
                result.notes.push_back(f + ": read as " + encoding);
                break;
            case CatalogFormat::Idf:
                ReadCatalogIdf(DecodeText(bytes, f, false, encoding), f, options.idfCategory,
                               options.idfType, doc, result.notes);
                break;
            case CatalogFormat::Unknown:
                break;
            }
        }
        if (!json)
            ValidateDocument(doc);
        // Further material properties have no column in this catalog yet: say so
        // rather than drop them silently.
        std::set<std::string> properties;
        for (const auto& t : doc.materialTypes)
            for (const auto& m : t.materials)
                for (const auto& [name, value] : m.properties)
                {
                    if (name != kVapourPermeability && name != kMaxGain)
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
