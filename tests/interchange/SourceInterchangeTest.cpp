// The sources of materials and constructions through export and import: lossless in
// JSON, CSV and IDF (in its envcat comments), compared as any other value when merged,
// kept when a file gives none, and named when the catalog has no place for them.

#include "CQVRecordSource.h"
#include "CQVTimberingVapour.h"
#include "CatalogBuilder.h"
#include "CatalogCsv.h"
#include "CatalogHistory.h"
#include "CatalogJson.h"
#include "CatalogSchema.h"
#include "CatalogTestDb.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
using namespace envcat::interchange;
using envcat_test::WriteFile;

constexpr const char* kMaterial = CQVRecordSource::kMaterial;
constexpr const char* kConstruction = CQVRecordSource::kConstruction;

class SourceInterchangeTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_brick = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_board = b.Material("挤塑板", 0.03, 30, 1.38);
        m_plain = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        const int type = b.Type("砖墙", b.Category("外墙", 1));
        m_wall = b.Code("240砖墙", type, std::to_string(m_brick), "240", "1");
        m_bare = b.Code("保温墙", type, std::to_string(m_board) + "," + std::to_string(m_plain),
                        "50,20", "1.2,1");
        Store(kMaterial, m_brick, "GB 50176-2016 附录B 表B.1", "", "");
        // Texts a spreadsheet and an IDF comment must quote.
        Store(kMaterial, m_board, "某厂 产品样本, \"XPS\"", "2024", "第1行\n第2行; !注");
        Store(kConstruction, m_wall, "", "", "考题构造");
    }

    void Store(const char* kind, int id, const char* document, const char* edition,
               const char* note)
    {
        ASSERT_EQ(CQVRecordSource::Store(CQVRecordSource(kind, id, document, edition, note), Db()),
                  1)
            << Db()->GetLastError();
    }

    // Every source of the catalog, by kind and record name.
    std::map<std::string, std::string> Sources()
    {
        std::map<std::string, std::string> out;
        for (const char* kind : {kMaterial, kConstruction})
        {
            Tavrel::ResultSet rs;
            const std::string names = kind == std::string(kMaterial) ? "Timbering" : "BSCode";
            EXPECT_TRUE(Db()->Query("select n.Name, s.Document, s.Edition, s.Note from " +
                                        std::string(CQVRecordSource::GetTableName()) + " s join " +
                                        names + " n on n.ID = s.RecordId where s.RecordKind = ?",
                                    {std::string(kind)}, rs))
                << Db()->GetLastError();
            for (size_t r = 0; r < rs.Rows(); ++r)
            {
                std::string f[4];
                for (int c = 0; c < 4; ++c)
                    Tavrel::ToText(rs.cells[r * 4 + c], f[c]);
                out[std::string(kind) + " " + f[0]] = f[1] + "|" + f[2] + "|" + f[3];
            }
        }
        return out;
    }

    std::string ExportTo(CatalogFormat format, const std::string& name)
    {
        ExportOptions options;
        options.format = format;
        ExportResult result;
        const std::string path = Temp().Path() + "/" + name;
        if (format == CatalogFormat::Csv)
            std::filesystem::create_directory(path);
        EXPECT_TRUE(ExportCatalogFile(Db(), path, options, result)) << result.error;
        return path;
    }

    ImportResult Import(const std::string& path, bool replace = false)
    {
        ImportOptions options;
        options.replace = replace;
        if (path.size() > 4 && path.substr(path.size() - 4) == ".idf")
        {
            options.idfCategory = "外墙";
            options.idfType = "砖墙";
        }
        ImportResult result;
        EXPECT_TRUE(ImportCatalogFiles(Db(), {path}, options, result)) << result.error;
        return result;
    }

    // The catalog's rows and their sources gone.
    void Empty()
    {
        envcat_test::EmptyCatalog(Db());
        ASSERT_EQ(Db()->RunSql(std::string("delete from ") + CQVRecordSource::GetTableName()), 1);
    }

    int m_brick = 0, m_board = 0, m_plain = 0, m_wall = 0, m_bare = 0;
};

TEST_F(SourceInterchangeTest, EveryFormatCarriesTheSourcesBackUnchanged)
{
    const std::map<std::string, std::string> sources = Sources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources.at("material 挤塑板"), "某厂 产品样本, \"XPS\"|2024|第1行\n第2行; !注");
    const struct
    {
        CatalogFormat format;
        const char* name;
    } cases[] = {{CatalogFormat::Json, "c.json"},
                 {CatalogFormat::Csv, "csv"},
                 {CatalogFormat::Idf, "c.idf"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = ExportTo(c.format, c.name);
        Empty();
        const ImportResult r = Import(path);
        EXPECT_TRUE(r.report.refused.empty());
        EXPECT_EQ(Sources(), sources);
    }
    // The JSON document itself: a member only for an entry with a source.
    std::string text;
    ExportResult result;
    ASSERT_TRUE(ExportCatalogText(Db(), ExportOptions(), text, result)) << result.error;
    EXPECT_NE(text.find("\"source\": {\"document\": \"GB 50176-2016 附录B 表B.1\", "
                        "\"edition\": \"\", \"note\": \"\"}"),
              std::string::npos)
        << text;
    int members = 0;
    for (size_t at = text.find("\"source\""); at != std::string::npos;
         at = text.find("\"source\"", at + 1))
        ++members;
    EXPECT_EQ(members, 3);
}

TEST_F(SourceInterchangeTest, AnotherSourceIsAConflictAndNoneKeepsTheCatalogs)
{
    const std::string file = Temp().Path() + "/m.json";
    WriteFile(file, R"({"format": "envcat-catalog", "version": 1,
 "material_types": [{"name": "测试", "materials": [
   {"name": "粘土砖", "density": 1800, "conductivity": 0.81, "specific_heat": 1.05,
    "source": {"document": "GB 50176-93"}},
   {"name": "挤塑板", "density": 30, "conductivity": 0.03, "specific_heat": 1.38},
   {"name": "水泥砂浆", "density": 1800, "conductivity": 0.93, "specific_heat": 1.05,
    "source": {"note": "厂家"}}]}],
 "categories": []})");
    ImportResult r = Import(file);
    ASSERT_EQ(r.report.refused.size(), 2u);
    EXPECT_EQ(r.report.refused[0].name, "测试/粘土砖");
    EXPECT_EQ(r.report.refused[0].reason,
              "source \"GB 50176-2016 附录B 表B.1\" in the catalog, \"GB 50176-93\" in the file");
    EXPECT_EQ(r.report.refused[1].reason, "source \"\" in the catalog, \"厂家\" in the file");
    EXPECT_EQ(r.report.unchanged, 1) << "the board, for which the file gives no source";
    EXPECT_EQ(Sources().at("material 粘土砖"), "GB 50176-2016 附录B 表B.1||");

    r = Import(file, true);
    EXPECT_EQ(r.report.replaced.size(), 2u);
    const auto sources = Sources();
    EXPECT_EQ(sources.at("material 粘土砖"), "GB 50176-93||");
    EXPECT_EQ(sources.at("material 水泥砂浆"), "||厂家");
    EXPECT_EQ(sources.at("material 挤塑板"), "某厂 产品样本, \"XPS\"|2024|第1行\n第2行; !注");
}

TEST_F(SourceInterchangeTest, BadSourcesAreRefusedWithTheirLine)
{
    const struct
    {
        const char* source;
        const char* error;
    } cases[] = {
        {R"({"document": 5})", "b.json:3: field document: must be a text"},
        {R"({"page": "12"})", "b.json:3: field page: unknown member \"page\""},
        {R"("GB 50176")", "b.json:3: field source: a source is an object"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.source);
        const std::string file =
            WriteFile(Temp().Path() + "/b.json",
                      std::string(R"({"format": "envcat-catalog", "version": 1, "material_types": [
 {"name": "测试", "materials": [
  {"name": "新材料", "density": 1, "conductivity": 1, "specific_heat": 1, "source": )") +
                          c.source + "}]}],\n \"categories\": []}");
        ImportResult result;
        EXPECT_FALSE(ImportCatalogFiles(Db(), {file}, ImportOptions(), result));
        EXPECT_EQ(result.error, Temp().Path() + "/" + c.error);
    }
    // A construction's source belongs on its first row.
    const std::string csv =
        WriteFile(Temp().Path() + "/constructions.csv",
                  std::string(kCsvConstructionsHeaderV2) +
                      "\n外墙,砖墙,新墙,1,粘土砖,240,1,,,\n外墙,砖墙,新墙,2,粘土砖,20,1,GB,,\n");
    ImportResult result;
    EXPECT_FALSE(ImportCatalogFiles(Db(), {csv}, ImportOptions(), result));
    EXPECT_EQ(result.error, csv + ":3: field source: a construction's source belongs on its "
                                  "first row (layer 1)");
}

TEST_F(SourceInterchangeTest, ACatalogWithoutTheTableSaysItKeepsNone)
{
    const std::string path = ExportTo(CatalogFormat::Json, "c.json");
    Empty();
    ASSERT_EQ(Db()->RunSql(std::string("drop table ") + CQVRecordSource::GetTableName()), 1);
    const ImportResult r = Import(path);
    EXPECT_TRUE(r.report.refused.empty());
    EXPECT_EQ(envcat::CountRows(Db(), "BSCode"), 2);
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           "the sources are not kept: this catalog has no table for them yet "
                           "(envcat upgrade adds it)"}));
    EXPECT_FALSE(CQVRecordSource::IsKept(Db()));
}
// A replace lists every difference of an entry, each layer that differs with all of
// its differences, and writes only what differs: the brick's vapour row, the same in
// the file, keeps its source text, and its source row stays untouched.
TEST_F(SourceInterchangeTest, AReplaceReportsEveryDifferenceAndRewritesOnlyWhatDiffers)
{
    CQVTimberingVapour vapour;
    vapour.TimberingId = m_brick;
    vapour.Permeability = 1.1e-4;
    vapour.Source = "GB 50176-2016 附录B";
    ASSERT_EQ(CQVTimberingVapour::Store(vapour, Db()), 1) << Db()->GetLastError();
    const std::string file = Temp().Path() + "/r.json";
    WriteFile(file, R"({"format": "envcat-catalog", "version": 1,
 "material_types": [{"name": "测试", "materials": [
   {"name": "粘土砖", "density": 1800, "conductivity": 0.5, "specific_heat": 1.05,
    "properties": {"vapour_permeability": 0.00011},
    "source": {"document": "GB 50176-2016 附录B 表B.1"}}]}],
 "categories": [{"name": "外墙", "order": 1, "types": [{"name": "砖墙", "constructions": [
   {"name": "保温墙", "demo_picture": false, "source": {"note": "厂家"}, "layers": [
     {"material_type": "测试", "material": "挤塑板", "thickness_mm": 60, "factor": 1.2},
     {"material_type": "测试", "material": "粘土砖", "thickness_mm": 20, "factor": 1.1}]}]}]}]})");
    std::vector<Nerova::HistoryEntry> before;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {}, before), 1);

    const ImportResult r = Import(file, true);
    ASSERT_EQ(r.report.replaced.size(), 2u);
    EXPECT_EQ(r.report.replaced[0].reason, "conductivity 0.81 in the catalog, 0.5 in the file");
    EXPECT_EQ(r.report.replaced[1].reason,
              "layer 1: thickness 50 mm in the catalog, 60 mm in the file; layer 2: material "
              "\"测试/水泥砂浆\" in the catalog, \"测试/粘土砖\" in the file, factor 1 in the "
              "catalog, 1.1 in the file; source \"\" in the catalog, \"厂家\" in the file");

    Tavrel::ResultSet rs;
    ASSERT_EQ(Db()->Query("select Source from EnvcatVapour where TimberingId=?", {m_brick}, rs), 1);
    ASSERT_EQ(rs.Rows(), 1u);
    EXPECT_EQ(std::get<std::string>(rs.cells[0]), "GB 50176-2016 附录B");
    // The import's change: the brick's row, the wall's layers and its new source.
    std::vector<Nerova::HistoryEntry> after;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {}, after), 1);
    std::vector<std::string> written;
    for (size_t i = before.size(); i < after.size(); ++i)
        written.push_back(after[i].TableKey + " " + after[i].Subject);
    EXPECT_EQ(written,
              (std::vector<std::string>{"Timbering material", "BoundingStructure construction",
                                        "EnvcatSource construction"}));
    EXPECT_EQ(Sources().at("material 粘土砖"), "GB 50176-2016 附录B 表B.1||");
}

} // namespace
