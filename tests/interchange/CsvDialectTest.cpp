// The spreadsheet files as spreadsheets save them: every encoding the import reads,
// every line ending, the empty trailing columns and separator-only rows Excel and
// LibreOffice leave, each in the current layout (layers name their material type) and
// the older one (a material by name alone), with a material name that two types hold.

#include "CatalogCsv.h"
#include "CatalogJson.h"
#include "CatalogSchema.h"
#include "CatalogStore.h"
#include "CatalogTestDb.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using namespace envcat::interchange;
using envcat_test::WriteFile;

struct Dialect
{
    const char* name;
    std::string (*encode)(const std::string& utf8);
    const char* note; // what the import says it read
};

std::string Plain(const std::string& utf8)
{
    return utf8;
}

std::string WithBom(const std::string& utf8)
{
    return "\xEF\xBB\xBF" + utf8;
}

const Dialect kEncodings[] = {
    {"UTF-8", Plain, "UTF-8"},
    {"UTF-8 with BOM", WithBom, "UTF-8 (BOM)"},
    {"GB 18030", envcat_test::ToGb18030, "GB 18030"},
};

const char* const kLineEnds[] = {"\r\n", "\n", "\r"};

// What a spreadsheet leaves after the data.
enum class Leftover
{
    None,
    EmptyColumns,  // two empty cells after the header's last one and every row's
    SeparatorRows, // rows of nothing but commas after the data
    Both,
};

// The layers' form and the material they name: the file has 水泥砂浆 in two types.
enum class Layout
{
    Typed,         // material_type,material: 保温砂浆/水泥砂浆
    ByName,        // the older layout, a name one type holds: 粘土砖
    AmbiguousName, // the older layout, a name two types hold: refused
};

// Rows joined with the line end, each with the leftover columns; then the leftover
// rows.
std::string FileOf(const std::vector<std::string>& rows, const char* end, Leftover leftover)
{
    const bool columns = leftover == Leftover::EmptyColumns || leftover == Leftover::Both;
    const bool separators = leftover == Leftover::SeparatorRows || leftover == Leftover::Both;
    std::string out;
    for (const std::string& row : rows)
        out += row + (columns ? ",," : "") + end;
    if (separators)
        out += std::string(",,,,,,,,,,") + end + ",,,," + end;
    return out;
}

class CsvDialectTest : public envcat_test::CatalogDbTest
{
protected:
    std::string Path(const std::string& name) const { return Temp().Path() + "/" + name; }
};

TEST_F(CsvDialectTest, EveryEncodingLineEndAndLeftoverReadsTheSameCatalog)
{
    const std::vector<std::string> materials = {
        kCsvMaterialsHeader,
        "砂浆,水泥砂浆,1800,0.93,1.05,,,,,,",
        "保温砂浆,水泥砂浆,800,0.29,1.05,,,,,,",
        "砌体,粘土砖,1800,0.81,1.05,GB 50176-2016,,,,,",
    };
    for (const Dialect& encoding : kEncodings)
        for (const char* end : kLineEnds)
            for (const Leftover leftover :
                 {Leftover::None, Leftover::EmptyColumns, Leftover::SeparatorRows, Leftover::Both})
                for (const Layout layout : {Layout::Typed, Layout::ByName, Layout::AmbiguousName})
                {
                    SCOPED_TRACE(::testing::Message()
                                 << encoding.name << ", line end " << ::testing::PrintToString(end)
                                 << ", leftover " << static_cast<int>(leftover) << ", layout "
                                 << static_cast<int>(layout));
                    envcat_test::EmptyCatalog(Db());
                    std::vector<std::string> constructions;
                    if (layout == Layout::Typed)
                        constructions = {kCsvConstructionsHeader,
                                         "外墙,砖墙,抹灰砖墙,1,保温砂浆,水泥砂浆,20,1,JGJ 26,,",
                                         "外墙,砖墙,抹灰砖墙,2,砌体,粘土砖,240,1,,,"};
                    else
                        constructions = {kCsvConstructionsHeaderV2,
                                         layout == Layout::ByName
                                             ? "外墙,砖墙,抹灰砖墙,1,粘土砖,20,1,JGJ 26,,"
                                             : "外墙,砖墙,抹灰砖墙,1,水泥砂浆,20,1,JGJ 26,,",
                                         "外墙,砖墙,抹灰砖墙,2,粘土砖,240,1,,,"};
                    const std::string m = WriteFile(
                        Path("materials.csv"), encoding.encode(FileOf(materials, end, leftover)));
                    const std::string c =
                        WriteFile(Path("constructions.csv"),
                                  encoding.encode(FileOf(constructions, end, leftover)));
                    ImportResult r;
                    const bool ok = ImportCatalogFiles(Db(), {m, c}, ImportOptions(), r);
                    if (layout == Layout::AmbiguousName)
                    {
                        EXPECT_FALSE(ok);
                        EXPECT_EQ(r.error,
                                  c + ":2: field material: the material name \"水泥砂浆\" is "
                                      "ambiguous: the file has it in the types \"砂浆\" and "
                                      "\"保温砂浆\"");
                        EXPECT_EQ(envcat::CountRows(Db(), "Timbering"), 0);
                        continue;
                    }
                    ASSERT_TRUE(ok) << r.error;
                    EXPECT_EQ(r.notes,
                              (std::vector<std::string>{m + ": read as " + encoding.note,
                                                        c + ": read as " + encoding.note}));
                    // 3 material types, 3 materials, the category, the type and the construction
                    EXPECT_EQ(r.report.added.size(), 9u);
                    CatalogDocument doc;
                    std::string error;
                    ASSERT_TRUE(ReadCatalog(Db(), "", doc, error)) << error;
                    ASSERT_EQ(doc.categories.size(), 1u);
                    ASSERT_EQ(doc.categories[0].types.size(), 1u);
                    ASSERT_EQ(doc.categories[0].types[0].constructions.size(), 1u);
                    const ConstructionEntry& k = doc.categories[0].types[0].constructions[0];
                    ASSERT_EQ(k.layers.size(), 2u);
                    EXPECT_EQ(k.layers[0].materialType,
                              layout == Layout::Typed ? "保温砂浆" : "砌体");
                    EXPECT_EQ(k.layers[0].material,
                              layout == Layout::Typed ? "水泥砂浆" : "粘土砖");
                    EXPECT_EQ(k.layers[0].thicknessMm, 20.0);
                    EXPECT_EQ(k.layers[1].materialType, "砌体");
                    EXPECT_EQ(k.layers[1].thicknessMm, 240.0);
                    ASSERT_TRUE(k.source.has_value());
                    EXPECT_EQ(k.source->document, "JGJ 26");
                    EXPECT_EQ(doc.materialTypes[2].materials[0].source->document, "GB 50176-2016");
                }
}

// A cell after the header's last one that is not empty is still an error, and so is a
// row that is short of cells.
TEST_F(CsvDialectTest, OnlyEmptyLeftoversAreIgnored)
{
    const std::string header = std::string(kCsvMaterialsHeader) + ",,\n";
    struct Case
    {
        const char* row;
        const char* error;
    } const cases[] = {
        {"砂浆,水泥砂浆,1800,0.93,1.05,,,,,,,x\n", ":2: the row has 12 fields, the header 11"},
        {"砂浆,水泥砂浆,1800\n", ":2: field conductivity: the row has 3 fields, the header 11"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.row);
        const std::string path = WriteFile(Path("m.csv"), header + c.row);
        ImportResult r;
        EXPECT_FALSE(ImportCatalogFiles(Db(), {path}, ImportOptions(), r));
        EXPECT_EQ(r.error, path + c.error);
    }
}

// A catalog whose construction uses a material name that two types hold goes out to
// the spreadsheet files and comes back as it was.
TEST_F(CsvDialectTest, ANameInTwoTypesRoundTrips)
{
    const std::string materials = std::string(kCsvMaterialsHeader) +
                                  "\n砂浆,水泥砂浆,1800,0.93,1.05,,,,,,"
                                  "\n保温砂浆,水泥砂浆,800,0.29,1.05,,,,,,\n";
    const std::string constructions = std::string(kCsvConstructionsHeader) +
                                      "\n外墙,砖墙,两种砂浆,1,砂浆,水泥砂浆,20,1,,,"
                                      "\n外墙,砖墙,两种砂浆,2,保温砂浆,水泥砂浆,50,1.2,,,\n";
    ImportResult r;
    ASSERT_TRUE(ImportCatalogFiles(Db(),
                                   {WriteFile(Path("materials.csv"), materials),
                                    WriteFile(Path("constructions.csv"), constructions)},
                                   ImportOptions(), r))
        << r.error;
    CatalogDocument before;
    std::string error;
    ASSERT_TRUE(ReadCatalog(Db(), "", before, error)) << error;
    ExportOptions options;
    options.format = CatalogFormat::Csv;
    const std::string dir = Path("out");
    std::filesystem::create_directory(dir);
    ExportResult exported;
    ASSERT_TRUE(ExportCatalogFile(Db(), dir, options, exported)) << exported.error;
    envcat_test::EmptyCatalog(Db());
    ASSERT_TRUE(ImportCatalogFiles(Db(), {dir}, ImportOptions(), r)) << r.error;
    CatalogDocument after;
    ASSERT_TRUE(ReadCatalog(Db(), "", after, error)) << error;
    EXPECT_EQ(WriteCatalogJson(after), WriteCatalogJson(before));
    EXPECT_EQ(after.categories[0].types[0].constructions[0].layers[1].materialType, "保温砂浆");
}

// A spreadsheet file as LibreOffice saves it again: every number with 15 significant
// digits, the text cells as they were (the names here need no quotes).
std::string AtFifteenDigits(const std::string& file)
{
    const std::string bom = "\xEF\xBB\xBF";
    std::string out;
    for (const CsvRecord& r : ParseCsv(file.substr(file.rfind(bom, 0) == 0 ? 3 : 0), "in.csv"))
    {
        for (size_t i = 0; i < r.fields.size(); ++i)
        {
            std::string cell = r.fields[i];
            double v = 0;
            if (r.line > 1 && Nerova::ParsePlainDecimal(cell, v))
            {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.15g", v);
                cell = buf;
            }
            out += (i ? "," : "") + cell;
        }
        out += "\r\n";
    }
    return out;
}

// An unedited round trip through a spreadsheet that keeps 15 significant digits makes
// no conflict; an edit, however small a user makes it, is one.
TEST_F(CsvDialectTest, FifteenDigitsBackFromASpreadsheetAreTheSameNumbers)
{
    const std::string materials = std::string(kCsvMaterialsHeader) + "\n保温,聚苯板," +
                                  ShortestNumber(1000.0 / 3) + "," + ShortestNumber(1.0 / 15) +
                                  ",1.38,,,," + ShortestNumber(1.0 / 90000) + ",15,\n";
    const std::string constructions =
        std::string(kCsvConstructionsHeader) + "\n外墙,保温墙,聚苯墙,1,保温,聚苯板," +
        ShortestNumber(100.0 / 3) + "," + ShortestNumber(1 / 0.9) + ",,,\n";
    const std::string dir = Path("sheet");
    std::filesystem::create_directory(dir);
    ImportResult r;
    ASSERT_TRUE(ImportCatalogFiles(Db(),
                                   {WriteFile(dir + "/materials.csv", materials),
                                    WriteFile(dir + "/constructions.csv", constructions)},
                                   ImportOptions(), r))
        << r.error;
    ExportOptions options;
    options.format = CatalogFormat::Csv;
    ExportResult exported;
    ASSERT_TRUE(ExportCatalogFile(Db(), dir, options, exported)) << exported.error;
    const std::string sheetMaterials =
        AtFifteenDigits(envcat_test::ReadFile(dir + "/materials.csv"));
    const std::string sheetConstructions =
        AtFifteenDigits(envcat_test::ReadFile(dir + "/constructions.csv"));
    ASSERT_NE(sheetMaterials.find(",0.0666666666666667,"), std::string::npos) << sheetMaterials;
    ASSERT_NE(sheetConstructions.find(",33.3333333333333,1.11111111111111,"), std::string::npos)
        << sheetConstructions;

    WriteFile(dir + "/materials.csv", sheetMaterials);
    WriteFile(dir + "/constructions.csv", sheetConstructions);
    ASSERT_TRUE(ImportCatalogFiles(Db(), {dir}, ImportOptions(), r)) << r.error;
    EXPECT_TRUE(r.report.refused.empty()) << r.report.refused[0].reason;
    EXPECT_TRUE(r.report.added.empty());
    EXPECT_EQ(r.report.unchanged, 2);

    // Edits, each on its own: a conductivity to 0.0667, a thickness in its tenth
    // significant digit.
    auto edit = [](std::string text, const std::string& from, const std::string& to)
    { return text.replace(text.find(from), from.size(), to); };
    struct Edit
    {
        std::string materials, constructions, reason;
    } const edits[] = {
        {edit(sheetMaterials, "0.0666666666666667", "0.0667"), sheetConstructions,
         "conductivity 0.06666666666666667 in the catalog, 0.0667 in the file"},
        {sheetMaterials, edit(sheetConstructions, "33.3333333333333", "33.33333334"),
         "layer 1: thickness 33.333333333333336 mm in the catalog, 33.33333334 mm in the file"},
    };
    for (const Edit& e : edits)
    {
        WriteFile(dir + "/materials.csv", e.materials);
        WriteFile(dir + "/constructions.csv", e.constructions);
        ASSERT_TRUE(ImportCatalogFiles(Db(), {dir}, ImportOptions(), r)) << r.error;
        ASSERT_EQ(r.report.refused.size(), 1u);
        EXPECT_EQ(r.report.refused[0].reason, e.reason);
        EXPECT_EQ(r.report.unchanged, 1);
    }
}
} // namespace
