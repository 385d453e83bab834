// Export and import against a real catalog on both engines: the lossless round trip,
// the merge rules, the single transaction, every kind of bad input, and the
// spreadsheet files with their encodings.

#include "CQVBoundary.h"
#include "CQVTimberingVapour.h"
#include "CatalogBuilder.h"
#include "CatalogCsv.h"
#include "CatalogJson.h"
#include "CatalogStore.h"
#include "CatalogTestDb.h"
#include "ExportStream.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"
#include "StarterCatalog.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <unistd.h>

namespace
{
using namespace envcat::interchange;
using envcat_test::DumpCatalog;
using envcat_test::ReadFile;
using envcat_test::ToGb18030;
using envcat_test::WriteFile;

class InterchangeTest : public envcat_test::CatalogDbTest
{
protected:
    void LoadStarter()
    {
        CString error;
        ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    }

    std::string ExportJson(const std::string& category = "")
    {
        ExportOptions options;
        options.category = category;
        ExportResult result;
        std::string text;
        EXPECT_TRUE(ExportCatalogText(Db(), options, text, result)) << result.error;
        return text;
    }

    std::string Path(const std::string& name) const { return Temp().Path() + "/" + name; }

    ImportResult Import(const std::vector<std::string>& paths, bool replace = false,
                        bool dryRun = false)
    {
        ImportOptions options;
        options.replace = replace;
        options.dryRun = dryRun;
        ImportResult result;
        EXPECT_TRUE(ImportCatalogFiles(Db(), paths, options, result)) << result.error;
        return result;
    }

    std::string ImportError(const std::vector<std::string>& paths)
    {
        ImportResult result;
        EXPECT_FALSE(ImportCatalogFiles(Db(), paths, ImportOptions(), result));
        EXPECT_TRUE(result.report.added.empty());
        return result.error;
    }

    double Number(const std::string& sql, const Tavrel::SqlParams& params = {})
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query(sql, params, rs)) << Db()->GetLastError();
        double v = NAN;
        if (rs.Rows() == 1)
            Tavrel::ToDouble(rs.cells[0], v);
        return v;
    }

    std::string Text(const std::string& sql, const Tavrel::SqlParams& params = {})
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query(sql, params, rs)) << Db()->GetLastError();
        std::string v;
        if (rs.Rows() == 1)
            Tavrel::ToText(rs.cells[0], v);
        return v;
    }
};

std::vector<std::string> Names(const std::vector<MergeEntry>& entries)
{
    std::vector<std::string> out;
    for (const MergeEntry& e : entries)
        out.push_back(std::string(KindName(e.kind)) + " " + e.name);
    return out;
}

TEST_F(InterchangeTest, StarterCatalogRoundTripsThroughJson)
{
    LoadStarter();
    const std::string first = ExportJson();
    ASSERT_NE(first.find("\"format\": \"envcat-catalog\""), std::string::npos);
    WriteFile(Path("catalog.json"), first);
    envcat_test::EmptyCatalog(Db());

    const ImportResult r = Import({Path("catalog.json")});
    EXPECT_TRUE(r.report.refused.empty());
    EXPECT_EQ(r.report.unchanged, 0);
    EXPECT_EQ(ExportJson(), first);

    // The same file again changes nothing: every entry is already there.
    const std::string rows = DumpCatalog(Db());
    const ImportResult again = Import({Path("catalog.json")});
    EXPECT_TRUE(again.report.added.empty());
    EXPECT_EQ(again.report.unchanged, 82 + 22);
    EXPECT_EQ(DumpCatalog(Db()), rows);
}

// Files given together are one import: a category and a type in two of them join,
// an entry in two of them is refused with its place, and a refusal writes nothing of
// any of them.
TEST_F(InterchangeTest, SeveralFilesAreOneImport)
{
    LoadStarter();
    const std::string starter = ExportJson();
    const CatalogDocument doc = ReadCatalogJson(starter, "starter.json");
    ASSERT_GE(doc.categories.size(), 2u);
    CatalogDocument first, second, third;
    first.materialTypes = doc.materialTypes;
    first.categories.assign(doc.categories.begin(), doc.categories.begin() + 1);
    second.categories.assign(doc.categories.begin() + 1, doc.categories.end());
    // The last construction of a type of the second file comes in a file of its own.
    CategoryEntry* found = nullptr;
    TypeEntry* of = nullptr;
    for (CategoryEntry& c : second.categories)
        for (TypeEntry& t : c.types)
            if (!of && t.constructions.size() >= 2)
            {
                found = &c;
                of = &t;
            }
    ASSERT_TRUE(of);
    CategoryEntry& category = *found;
    TypeEntry& type = *of;
    third.categories.push_back({category.name, category.order, {}, {}, category.boundary});
    third.categories[0].types.push_back(
        {type.name, {type.constructions.back()}, {}, type.boundary});
    type.constructions.pop_back();
    const std::vector<std::string> files = {
        WriteFile(Path("first.json"), WriteCatalogJson(first)),
        WriteFile(Path("second.json"), WriteCatalogJson(second)),
        WriteFile(Path("third.json"), WriteCatalogJson(third))};
    envcat_test::EmptyCatalog(Db());
    const std::string empty = DumpCatalog(Db());
    Import(files);
    EXPECT_EQ(ExportJson(), starter);

    // The third file's construction in the second one too.
    type.constructions.push_back(third.categories[0].types[0].constructions[0]);
    WriteFile(files[1], WriteCatalogJson(second));
    envcat_test::EmptyCatalog(Db());
    const std::string error = ImportError(files);
    EXPECT_EQ(error.rfind(files[2] + ":", 0), 0u) << error;
    EXPECT_NE(error.find("appears twice in the file"), std::string::npos) << error;
    EXPECT_EQ(DumpCatalog(Db()), empty);
}

TEST_F(InterchangeTest, BoundariesTravelWithTheirCategoriesAndTypesAndDifferencesAreConflicts)
{
    LoadStarter();
    CatalogDocument doc = ReadCatalogJson(ExportJson(), "starter.json");
    CategoryEntry* floors = nullptr;
    for (CategoryEntry& c : doc.categories)
        if (c.name == "楼板")
            floors = &c;
    ASSERT_NE(floors, nullptr);
    ASSERT_TRUE(floors->boundary.has_value());
    EXPECT_EQ(floors->boundary->side, "interior");
    // The floors over a basement at 5 °C, and their raised type between heated rooms.
    floors->boundary = BoundaryEntry{"unheated", 5.0};
    for (TypeEntry& t : floors->types)
        if (t.name == "架空楼板")
            t.boundary = BoundaryEntry{"interior", NAN};
    WriteFile(Path("floors.json"), WriteCatalogJson(doc));

    const ImportResult refused = Import({Path("floors.json")});
    EXPECT_EQ(Names(refused.report.refused),
              (std::vector<std::string>{"category 楼板", "type 楼板/架空楼板"}));
    EXPECT_EQ(refused.report.refused[0].reason,
              "boundary interior in the catalog, unheated 5 in the file");
    ElementBoundary b;
    ASSERT_TRUE(CQVBoundary::ReadForConstruction(13, b, Db()));
    EXPECT_EQ(b.Side, ElementBoundary::Kind::Interior) << "a refused conflict changes nothing";

    const ImportResult replaced = Import({Path("floors.json")}, true);
    EXPECT_EQ(Names(replaced.report.replaced),
              (std::vector<std::string>{"category 楼板", "type 楼板/架空楼板"}));
    ASSERT_TRUE(CQVBoundary::ReadForConstruction(13, b, Db()));
    EXPECT_EQ(b.Side, ElementBoundary::Kind::Unheated);
    EXPECT_EQ(b.TemperatureC, 5.0);
    EXPECT_EQ(ExportJson(), WriteCatalogJson(doc)) << "what was replaced exports as imported";
    EXPECT_TRUE(Import({Path("floors.json")}).report.refused.empty());
}

TEST_F(InterchangeTest, ProgressCountsEveryRowWrittenAndEndsAtItsTotal)
{
    LoadStarter();
    WriteFile(Path("catalog.json"), ExportJson());
    envcat_test::EmptyCatalog(Db());
    std::vector<std::pair<long long, long long>> calls;
    ImportOptions options;
    options.progress = [&](long long done, long long total) { calls.emplace_back(done, total); };
    ImportResult result;
    ASSERT_TRUE(ImportCatalogFiles(Db(), {Path("catalog.json")}, options, result)) << result.error;
    ASSERT_FALSE(calls.empty());
    // 6 material types, 82 materials, 6 categories and the types; each of the 22
    // constructions is its name and its layers.
    const long long rows = static_cast<long long>(result.report.added.size()) + 22;
    for (const auto& [done, total] : calls)
    {
        EXPECT_EQ(total, rows);
        EXPECT_LE(done, total);
    }
    EXPECT_EQ(calls.back().first, rows);
}

TEST_F(InterchangeTest, NumbersRoundTripExactly)
{
    envcat_test::CatalogBuilder b(Db());
    const double conductivity = 0.1 + 0.2; // 0.30000000000000004
    const double density = 1234.5678901234567;
    const double heat = 1.0 / 3.0;
    const int type = b.Insert("TimberingType", "Name", {std::string("类")});
    const int m = b.Insert("Timbering", "Name,TTId,GMD,DrXs,BRr",
                           {std::string("料"), type, density, conductivity, heat});
    const int cat = b.Category("外墙", 1);
    b.Code("墙", b.Type("型", cat), std::to_string(m), ShortestNumber(100.0 / 3.0),
           ShortestNumber(1.1 * 1.1));
    WriteFile(Path("n.json"), ExportJson());
    envcat_test::EmptyCatalog(Db());
    Import({Path("n.json")});

    EXPECT_EQ(Number("select DrXs from Timbering"), conductivity);
    EXPECT_EQ(Number("select GMD from Timbering"), density);
    EXPECT_EQ(Number("select BRr from Timbering"), heat);
    EXPECT_EQ(std::stod(Text("select HouDuS from BoundingStructure")), 100.0 / 3.0);
    EXPECT_EQ(std::stod(Text("select XzXsS from BoundingStructure")), 1.1 * 1.1);
}

TEST_F(InterchangeTest, VapourDataRoundTripsAndOtherPropertiesAreNamedNotDropped)
{
    const std::string path = WriteFile(
        Path("p.json"), "{\"format\": \"envcat-catalog\", \"version\": 1, \"material_types\": "
                        "[{\"name\": \"保温\", \"materials\": [{\"name\": \"聚苯板\", "
                        "\"density\": 30, \"conductivity\": 0.042, \"specific_heat\": 1.38, "
                        "\"properties\": {\"max_gain\": 15, \"thermal_emissivity\": 0.9, "
                        "\"vapour_permeability\": 1.62e-05}}, {\"name\": \"玻璃\", "
                        "\"density\": 2500, \"conductivity\": 0.76, \"specific_heat\": 0.84, "
                        "\"properties\": {\"vapour_permeability\": 0}}]}], "
                        "\"categories\": []}");
    const ImportResult r = Import({path});
    EXPECT_EQ(r.notes, (std::vector<std::string>{"the material property \"thermal_emissivity\" "
                                                 "is not kept: this catalog has no place for it"}));
    // What the catalog keeps comes back out, the rest does not.
    const std::string exported = ExportJson();
    EXPECT_NE(exported.find("\"properties\": {\"max_gain\": 15, \"vapour_permeability\": "
                            "1.62e-05}"),
              std::string::npos)
        << exported;
    EXPECT_NE(exported.find("\"properties\": {\"vapour_permeability\": 0}"), std::string::npos);
    EXPECT_EQ(exported.find("thermal_emissivity"), std::string::npos);

    // Other vapour data in a file is a conflict like any other value.
    std::string changed = exported;
    changed.replace(changed.find("1.62e-05"), 8, "2e-05");
    WriteFile(Path("q.json"), changed);
    const ImportResult q = Import({Path("q.json")});
    ASSERT_EQ(q.report.refused.size(), 1u);
    EXPECT_EQ(q.report.refused[0].reason, "vapour data 1.62e-05/15 in the catalog, 2e-05/15 in "
                                          "the file (vapour_permeability/max_gain)");
    EXPECT_EQ(Import({Path("q.json")}, true).report.replaced.size(), 1u);
    EXPECT_NE(ExportJson().find("2e-05"), std::string::npos);
}

TEST_F(InterchangeTest, AThinSheetsResistanceTravelsInEveryFormat)
{
    // A felt with its resistance H in a construction, and a mortar with a permeability.
    envcat_test::CatalogBuilder b(Db());
    const int type = b.Insert("TimberingType", "Name", {std::string("其他")});
    const int felt = b.Insert("Timbering", "Name,TTId,GMD,DrXs,BRr",
                              {std::string("油毡"), type, 600.0, 0.17, 1.47});
    const int mortar = b.Insert("Timbering", "Name,TTId,GMD,DrXs,BRr",
                                {std::string("砂浆"), type, 1800.0, 0.93, 1.05});
    b.Code("油毡屋面", b.Type("平屋面", b.Category("屋面", 1)),
           std::to_string(felt) + "," + std::to_string(mortar), "4.00,20.00", "1.00,1.00");
    CQVTimberingVapour sheet;
    sheet.TimberingId = felt;
    sheet.Resistance = 1107.0;
    ASSERT_TRUE(CQVTimberingVapour::Store(sheet)) << Db()->GetLastError();
    CQVTimberingVapour perm;
    perm.TimberingId = mortar;
    perm.Permeability = 2.1e-5;
    ASSERT_TRUE(CQVTimberingVapour::Store(perm));
    std::map<int, CQVTimberingVapour> rows;
    // JSON carries it as its own property and brings it back.
    const std::string path = WriteFile(Path("h.json"), ExportJson());
    envcat_test::EmptyCatalog(Db());
    Import({path});
    const int imported =
        static_cast<int>(Number("select ID from Timbering where Name = ?", {std::string("油毡")}));
    ASSERT_TRUE(CQVTimberingVapour::ReadByIds({imported}, rows));
    ASSERT_TRUE(rows[imported].IsThinSheet());
    EXPECT_EQ(rows[imported].Resistance, 1107.0);
    EXPECT_EQ(rows[imported].Permeability, 0.0);
    const std::string json = ExportJson();
    EXPECT_NE(json.find("\"properties\": {\"vapour_resistance\": 1107}"), std::string::npos)
        << json;

    // CSV (the materials' last column) and IDF (the !envcat comment) give it back.
    for (const CatalogFormat format : {CatalogFormat::Csv, CatalogFormat::Idf})
    {
        const std::string dir = Temp().Path() + (format == CatalogFormat::Csv ? "/csv" : "/idf");
        std::filesystem::create_directories(dir);
        ExportOptions options;
        options.format = format;
        ExportResult exported;
        const std::string target = format == CatalogFormat::Csv ? dir : dir + "/c.idf";
        ASSERT_TRUE(ExportCatalogFile(Db(), target, options, exported)) << exported.error;
        if (format == CatalogFormat::Csv)
        {
            EXPECT_NE(
                ReadFile(dir + "/materials.csv").find("\r\n其他,油毡,600,0.17,1.47,,,,,,1107\r\n"),
                std::string::npos);
        }
        envcat_test::EmptyCatalog(Db());
        Import({target});
        rows.clear();
        const int id = static_cast<int>(
            Number("select ID from Timbering where Name like ?", {std::string("油毡%")}));
        ASSERT_TRUE(CQVTimberingVapour::ReadByIds({id}, rows));
        EXPECT_TRUE(rows[id].IsThinSheet()) << static_cast<int>(format);
        EXPECT_EQ(rows[id].Resistance, 1107.0) << static_cast<int>(format);
        envcat_test::EmptyCatalog(Db());
        Import({path});
    }

    // A permeability where the catalog has H is a conflict naming both kinds; a material
    // with both, and a [Δw] beside H alone, are refused.
    std::string changed = json;
    changed.replace(changed.find("\"vapour_resistance\": 1107"), 25,
                    "\"vapour_permeability\": 1.44e-08");
    WriteFile(Path("k.json"), changed);
    const ImportResult k = Import({Path("k.json")});
    ASSERT_EQ(k.report.refused.size(), 1u);
    EXPECT_EQ(k.report.refused[0].reason,
              "vapour data vapour_resistance 1107/none in the catalog, vapour_permeability "
              "1.44e-08/none in the file (value/max_gain)");
    for (const char* both : {"\"vapour_resistance\": 1107, \"vapour_permeability\": 1.44e-08",
                             "\"vapour_resistance\": 1107, \"max_gain\": 4"})
    {
        std::string bad = json;
        bad.replace(bad.find("\"vapour_resistance\": 1107"), 25, both);
        const std::string error = ImportError({WriteFile(Path("b.json"), bad)});
        EXPECT_NE(error.find(std::string(both).find("max_gain") == std::string::npos
                                 ? "not both"
                                 : "needs the vapour_permeability"),
                  std::string::npos)
            << error;
    }
}

TEST_F(InterchangeTest, StoredListsReadAsTheirDecimalNumbers)
{
    // Texts the editor and older catalogs store, each read as the double nearest to it.
    const std::vector<std::string> texts = {"240.00",
                                            "0.1",
                                            "20.5",
                                            "1.005",
                                            "123456789012.345",
                                            "0.000001",
                                            "7",
                                            "3e2",
                                            "1.23456789012345678",
                                            " 12.5",
                                            "+4.25",
                                            "9007199254740993"};
    envcat_test::CatalogBuilder b(Db());
    const int m = b.Material("料", 1.0);
    std::string ids, thick, factors;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        ids += (i ? "," : "") + std::to_string(m);
        thick += (i ? "," : "") + texts[i];
        factors += i ? ",1" : "1";
    }
    b.Code("墙", b.Type("型", b.Category("外墙", 1)), ids, thick, factors);
    const CatalogDocument doc = ReadCatalogJson(ExportJson(), "t.json");
    const auto& layers = doc.categories.at(0).types.at(0).constructions.at(0).layers;
    ASSERT_EQ(layers.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(layers[i].thicknessMm, std::strtod(texts[i].c_str(), nullptr)) << texts[i];
}

TEST_F(InterchangeTest, ListNumbersKeepTheEditorsTwoDecimalsWhenExact)
{
    EXPECT_EQ(ListNumber(240.0), "240.00");
    EXPECT_EQ(ListNumber(20.5), "20.50");
    EXPECT_EQ(ListNumber(0.1), "0.10");
    EXPECT_EQ(ListNumber(100.0 / 3.0), ShortestNumber(100.0 / 3.0));
    EXPECT_EQ(ListNumber(1.125), "1.125");
}

TEST_F(InterchangeTest, CategoryExportCarriesItsConstructionsAndTheirMaterialsOnly)
{
    LoadStarter();
    const CatalogDocument doc = ReadCatalogJson(ExportJson("门"), "door.json");
    ASSERT_EQ(doc.categories.size(), 1u);
    EXPECT_EQ(doc.categories[0].name, "门");
    std::set<std::pair<std::string, std::string>> used, exported;
    for (const auto& t : doc.categories[0].types)
        for (const auto& k : t.constructions)
            for (const auto& l : k.layers)
                used.insert({l.materialType, l.material});
    for (const auto& t : doc.materialTypes)
        for (const auto& m : t.materials)
            exported.insert({t.name, m.name});
    EXPECT_FALSE(used.empty());
    EXPECT_EQ(exported, used);

    ExportOptions options;
    options.category = "没有";
    ExportResult result;
    std::string text;
    EXPECT_FALSE(ExportCatalogText(Db(), options, text, result));
    EXPECT_EQ(result.error, "the catalog has no category \"没有\"");
}

// The export written category by category gives the bytes of the whole document, for
// the starter catalog with an empty category and a category whose type is empty added,
// and for a catalog without categories; a read that fails gives no catalog.
TEST_F(InterchangeTest, JsonWrittenByCategoryIsTheWholeDocument)
{
    const auto pieces = [&](std::string& text)
    {
        text.clear();
        ExportResult result;
        const bool ok = ExportCatalogJsonPieces(
            Db(), [&](std::string_view piece) { text.append(piece); }, result);
        return std::make_pair(ok, result);
    };
    std::string text;
    ASSERT_TRUE(pieces(text).first);
    EXPECT_EQ(text, ExportJson());

    LoadStarter();
    envcat_test::CatalogBuilder b(Db());
    b.Category("空大类", 0);
    b.Type("空类型", b.Category("只有类型", 99));
    const auto [ok, result] = pieces(text);
    ASSERT_TRUE(ok) << result.error;
    EXPECT_EQ(text, ExportJson());
    ExportResult whole;
    std::string wholeText;
    ASSERT_TRUE(ExportCatalogText(Db(), ExportOptions(), wholeText, whole));
    EXPECT_EQ(result.materials, whole.materials);
    EXPECT_EQ(result.constructions, whole.constructions);

    ASSERT_TRUE(Db()->RunSql("drop table BoundingStructure"));
    EXPECT_FALSE(pieces(text).first);
}

// A catalog with the material 砂浆/水泥砂浆 (conductivity 0.93) and the construction
// 外墙/砖墙/老墙 of it; the file changes the mortar's conductivity, adds a material and
// two constructions, and changes the old wall.
class MergeTest : public InterchangeTest
{
protected:
    void SetUp() override
    {
        InterchangeTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int type = b.Insert("TimberingType", "Name", {std::string("砂浆")});
        m_mortar = b.Insert("Timbering", "Name,TTId,GMD,DrXs,BRr",
                            {std::string("水泥砂浆"), type, 1800.0, 0.93, 1.05});
        b.Code("老墙", b.Type("砖墙", b.Category("外墙", 1)), std::to_string(m_mortar), "20.00",
               "1.00");
        WriteFile(Path("merge.json"), R"({"format": "envcat-catalog", "version": 1,
 "material_types": [{"name": "砂浆", "materials": [
   {"name": "水泥砂浆", "density": 1800, "conductivity": 0.87, "specific_heat": 1.05},
   {"name": "石灰砂浆", "density": 1600, "conductivity": 0.81, "specific_heat": 1.05}]}],
 "categories": [{"name": "外墙", "order": 1, "types": [{"name": "砖墙", "constructions": [
   {"name": "老墙", "demo_picture": false, "layers": [
     {"material_type": "砂浆", "material": "水泥砂浆", "thickness_mm": 30, "factor": 1}]},
   {"name": "水泥墙", "demo_picture": false, "layers": [
     {"material_type": "砂浆", "material": "水泥砂浆", "thickness_mm": 20, "factor": 1}]},
   {"name": "石灰墙", "demo_picture": true, "layers": [
     {"material_type": "砂浆", "material": "石灰砂浆", "thickness_mm": 20, "factor": 1}]}]}]}]}
)");
    }
    int m_mortar = 0;
};

TEST_F(MergeTest, AddsWhatIsNewAndRefusesEveryConflict)
{
    const ImportResult r = Import({Path("merge.json")});
    EXPECT_EQ(Names(r.report.added), (std::vector<std::string>{"material 砂浆/石灰砂浆",
                                                               "construction 外墙/砖墙/石灰墙"}));
    EXPECT_EQ(Names(r.report.refused),
              (std::vector<std::string>{"material 砂浆/水泥砂浆", "construction 外墙/砖墙/老墙",
                                        "construction 外墙/砖墙/水泥墙"}));
    EXPECT_EQ(r.report.refused[0].reason, "conductivity 0.93 in the catalog, 0.87 in the file");
    EXPECT_EQ(r.report.refused[2].reason,
              "it uses the material \"砂浆/水泥砂浆\", whose conflict was refused");
    EXPECT_TRUE(r.report.replaced.empty());
    EXPECT_EQ(Number("select DrXs from Timbering where ID=?", {m_mortar}), 0.93);
    EXPECT_EQ(Text("select HouDuS from BoundingStructure where BSCId=(select ID from BSCode "
                   "where Name=?)",
                   {std::string("老墙")}),
              "20.00");
    EXPECT_EQ(Number("select HaveDemoBMP from BoundingStructure where BSCId=(select ID from "
                     "BSCode where Name=?)",
                     {std::string("石灰墙")}),
              1);
}

TEST_F(MergeTest, ReplaceOverwritesTheConflicts)
{
    const ImportResult r = Import({Path("merge.json")}, true);
    EXPECT_EQ(Names(r.report.replaced),
              (std::vector<std::string>{"material 砂浆/水泥砂浆", "construction 外墙/砖墙/老墙"}));
    EXPECT_TRUE(r.report.refused.empty());
    EXPECT_EQ(r.report.added.size(), 3u);
    EXPECT_EQ(Number("select DrXs from Timbering where ID=?", {m_mortar}), 0.87);
    EXPECT_EQ(Text("select HouDuS from BoundingStructure where BSCId=(select ID from BSCode "
                   "where Name=?)",
                   {std::string("老墙")}),
              "30.00");
    EXPECT_EQ(Number("select count(*) from BoundingStructure"), 3);
}

TEST_F(MergeTest, DryRunReportsTheSameAndChangesNothing)
{
    const std::string before = DumpCatalog(Db());
    for (const bool replace : {false, true})
    {
        const ImportResult dry = Import({Path("merge.json")}, replace, true);
        EXPECT_EQ(DumpCatalog(Db()), before);
        const std::vector<std::string> refused = Names(dry.report.refused);
        const std::vector<std::string> replaced = Names(dry.report.replaced);
        EXPECT_EQ(replaced.size(), replace ? 2u : 0u);
        EXPECT_EQ(refused.size(), replace ? 0u : 3u);
        EXPECT_EQ(dry.report.added.size(), replace ? 3u : 2u);
    }
}

TEST_F(InterchangeTest, AFailedWriteLeavesTheCatalogAsItWas)
{
    LoadStarter();
    std::string json = ExportJson();
    // A construction the database refuses, near the end of the file: by then every
    // material, category and type and most constructions were written.
    json.replace(json.rfind("\"name\": \""), 0,
                 "\"name\": \"坏\", \"demo_picture\": false, "
                 "\"layers\": []}, {");
    envcat_test::EmptyCatalog(Db());
    if (envcat_test::IsPostgres())
    {
        ASSERT_TRUE(Db()->RunSql("create function refuse_bad() returns trigger language plpgsql as "
                                 "'begin if new.Name = ''坏'' then raise exception ''refused by "
                                 "test''; end if; return new; end'"))
            << Db()->GetLastError();
        ASSERT_TRUE(Db()->RunSql("create trigger refuse_bad before insert on BSCode for each row "
                                 "execute function refuse_bad()"))
            << Db()->GetLastError();
    }
    else
    {
        ASSERT_TRUE(Db()->RunSql("create trigger refuse_bad before insert on BSCode when "
                                 "new.Name = '坏' begin select raise(abort, 'refused by test'); "
                                 "end"))
            << Db()->GetLastError();
    }
    const std::string before = DumpCatalog(Db());
    const std::string file = Uri().substr(7);
    const std::string bytes = envcat_test::IsPostgres() ? "" : ReadFile(file);
    WriteFile(Path("bad.json"), json);
    ImportResult result;
    EXPECT_FALSE(ImportCatalogFiles(Db(), {Path("bad.json")}, ImportOptions(), result));
    EXPECT_NE(result.error.find("refused by test"), std::string::npos) << result.error;
    EXPECT_TRUE(result.report.added.empty());
    EXPECT_EQ(DumpCatalog(Db()), before);
    if (!envcat_test::IsPostgres())
    {
        EXPECT_EQ(ReadFile(file), bytes);
    }
}

struct BadInput
{
    const char* file;
    std::string content;
    const char* error; // the whole message, with file and line
};

const std::string kHead = "{\"format\": \"envcat-catalog\", \"version\": 1,\n";
const std::string kMortar = "{\"name\": \"砂浆\", \"materials\": [\n"
                            "{\"name\": \"水泥砂浆\", \"density\": 1800, \"conductivity\": 0.93, "
                            "\"specific_heat\": 1.05}]}";
std::string Catalog(const std::string& materials, const std::string& layer)
{
    return kHead + "\"material_types\": [" + materials +
           "],\n\"categories\": [{\"name\": \"外墙\", \"order\": 1, \"types\": [{\"name\": \"T\",\n"
           "\"constructions\": [{\"name\": \"W\", \"demo_picture\": false, \"layers\": [\n" +
           layer + "]}]}]}]}\n";
}
const std::string kLayer = "{\"material_type\": \"砂浆\", \"material\": \"水泥砂浆\", "
                           "\"thickness_mm\": 20, \"factor\": 1}";

const BadInput kBadInputs[] = {
    {"syntax.json", kHead + "\"material_types\": [,]}",
     "syntax.json:2: malformed JSON: unexpected character ','"},
    {"unclosed.json", kHead + "\"material_types\": [\n",
     "unclosed.json:3: malformed JSON: the "
     "document ends where a value was expected"},
    {"format.json", "{\"format\": \"other\", \"version\": 1}",
     "format.json:1: field format: this is not an envcat catalog (\"other\", expected "
     "\"envcat-catalog\")"},
    {"version.json", "{\"format\": \"envcat-catalog\", \"version\": 2}",
     "version.json:1: field version: version 2 is not one this program reads (it reads version 1)"},
    {"misspelt.json",
     Catalog("{\"name\": \"砂浆\", \"materials\": [\n{\"name\": \"水泥砂浆\", \"density\": 1800, "
             "\"conductivty\": 0.93, \"specific_heat\": 1.05}]}",
             kLayer),
     "misspelt.json:3: field conductivty: unknown member \"conductivty\""},
    {"negative.json",
     Catalog("{\"name\": \"砂浆\", \"materials\": [\n{\"name\": \"水泥砂浆\", \"density\": 1800, "
             "\"conductivity\": -0.93, \"specific_heat\": 1.05}]}",
             kLayer),
     "negative.json:3: field conductivity: the value must be greater than 0, got -0.93"},
    {"zero.json",
     Catalog(kMortar, "{\"material_type\": \"砂浆\", \"material\": \"水泥砂浆\", "
                      "\"thickness_mm\": 0, \"factor\": 1}"),
     "zero.json:6: field thickness_mm: the value must be greater than 0, got 0"},
    {"huge.json",
     Catalog("{\"name\": \"砂浆\", \"materials\": [\n{\"name\": \"水泥砂浆\", \"density\": 1e999, "
             "\"conductivity\": 0.93, \"specific_heat\": 1.05}]}",
             kLayer),
     "huge.json:3: malformed JSON: the number 1e999 is out of range"},
    {"null.json",
     Catalog("{\"name\": \"砂浆\", \"materials\": [\n{\"name\": \"水泥砂浆\", \"density\": null, "
             "\"conductivity\": 0.93, \"specific_heat\": 1.05}]}",
             kLayer),
     "null.json:3: field density: the value is not a finite number"},
    {"twice.json", Catalog(kMortar + ",\n" + kMortar, kLayer),
     "twice.json:4: field type: material type \"砂浆\" appears twice in the file"},
    {"unknown.json",
     Catalog(kMortar, "{\"material_type\": \"砂浆\", \"material\": \"石灰砂浆\", "
                      "\"thickness_mm\": 20, \"factor\": 1}"),
     "unknown.json:6: field material: unknown material \"砂浆/石灰砂浆\": neither the file nor "
     "the catalog has it"},
    {"binary.json", std::string("{\"format\"\0: 1}\n", 15),
     "binary.json:1: the file is not text (it holds a NUL byte)"},
    {"latin1.json", "{\"format\": \"envcat-catalog\",\n\"version\": \"\xE9\"}",
     "latin1.json:2: the file is not valid UTF-8 text"},
    {"quote.csv", "type,name,density,conductivity,specific_heat,source\n砂浆,\"水泥,1,2,3,\n",
     "quote.csv:2: malformed CSV: a quoted field is not closed"},
    {"stray.csv", "type,name,density,conductivity,specific_heat,source\n砂浆,水泥\"砂浆,1,2,3,\n",
     "stray.csv:2: malformed CSV: a quote inside an unquoted field (quote the whole field and "
     "double the quote)"},
    {"density.csv",
     "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,重,0.93,1.05,\n",
     "density.csv:2: field density: \"重\" is not a finite number"},
    {"inf.csv",
     "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,inf,0.93,1.05,\n",
     "inf.csv:2: field density: \"inf\" is not a finite number"},
    {"hex.csv",
     "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,1800,0x1,1.05,\n",
     "hex.csv:2: field conductivity: \"0x1\" is not a finite number"},
    {"comma.csv",
     "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,1800,\"0,93\",1.05,\n",
     "comma.csv:2: field conductivity: \"0,93\" is not a finite number"},
    {"short.csv", "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,1800\n",
     "short.csv:2: field conductivity: the row has 3 fields, the header 6"},
    {"header.csv", "类型,名称\n砂浆,水泥砂浆\n",
     "header.csv:1: unknown header \"类型,名称\"; expected \"type,name,density,conductivity,"
     "specific_heat,source,source_edition,source_note,vapour_permeability,max_gain,"
     "vapour_resistance\" or "
     "\"category,type,name,layer,material_type,material,thickness_mm,factor,source,"
     "source_edition,source_note\" (older files end before vapour_permeability or "
     "source_edition, or for constructions have no material_type or end before source)"},
    {"layers.csv",
     "category,type,name,layer,material,thickness_mm,factor\n外墙,T,W,1,钢筋混凝土,200,1\n"
     "外墙,T,W,3,钢筋混凝土,200,1\n",
     "layers.csv:3: field layer: layer 3 follows layer 1 (the layers of a construction are "
     "numbered 1, 2, … in consecutive rows)"},
    {"dup.csv",
     "type,name,density,conductivity,specific_heat,source\n砂浆,水泥砂浆,1800,0.93,1.05,\n"
     "砂浆,水泥砂浆,1800,0.93,1.05,\n",
     "dup.csv:3: field name: material \"水泥砂浆\" of type \"砂浆\" appears twice in the file"},
    {"nocsv.csv",
     "category,type,name,layer,material,thickness_mm,factor\n外墙,T,W,1,没有的材料,20,1\n",
     "nocsv.csv:2: field material: unknown material \"没有的材料\": neither the file nor the "
     "catalog has it"},
    {"open.idf", "Material,\n  M1,\n  Rough,\n  0.1,\n  1.0,\n  2000,\n  900\n",
     "open.idf:1: malformed IDF: the object Material is not ended with ';' before the end of the "
     "file"},
    {"negative.idf", "Material,M1,Rough,0.1,\n  -1.0,  ! conductivity\n  2000,900;\n",
     "negative.idf:2: field Material Conductivity: must be greater than 0, got -1.0"},
    {"hex.idf", "Material,M1,Rough,0x10,1.0,2000,900;\n",
     "hex.idf:1: field Material Thickness: \"0x10\" is not a number"},
    {"nan.idf", "Material,M1,Rough,0.1,nan,2000,900;\n",
     "nan.idf:1: field Material Conductivity: \"nan\" is not a number"},
    {"heat.idf", "Material,M1,Rough,0.1,1.0,2000,\n50;\n",
     "heat.idf:2: field Material Specific Heat: must be at least 100, got 50"},
    {"rough.idf", "Material,M1,Bumpy,0.1,1.0,2000,900;\n",
     "rough.idf:1: field Material Roughness: \"Bumpy\" is none of VeryRough, Rough, MediumRough, "
     "MediumSmooth, Smooth, VerySmooth"},
    {"layer.idf", "Material,M1,Rough,0.1,1.0,2000,900;\nConstruction,C1,\n  M1,\n  M2;\n",
     "layer.idf:4: field Construction Layer 2: unknown material \"M2\": the file defines no "
     "material of that name"},
    {"case.idf", "Material,Brick,Rough,0.1,1.0,2000,900;\nMATERIAL:NOMASS,BRICK,Rough,0.2;\n",
     "case.idf:2: field Name: the material name \"BRICK\" appears twice in the file (names are "
     "compared without regard to case)"},
    {"place.idf", "Material,M1,Rough,0.1,1.0,2000,900;\nConstruction,C1,M1;\n",
     "place.idf:2: field Construction Name: the construction C1 has no envcat comment: name the "
     "category and type its constructions go into"},
    {"notes.txt", "hello\n",
     "notes.txt: unknown file type (the name must end in .json, .csv or "
     ".idf)"},
};

TEST_F(InterchangeTest, BadInputIsRefusedWithFileLineAndFieldAndChangesNothing)
{
    LoadStarter();
    const std::string before = DumpCatalog(Db());
    for (const BadInput& bad : kBadInputs)
    {
        const std::string path = WriteFile(Path(bad.file), bad.content);
        EXPECT_EQ(ImportError({path}),
                  path.substr(0, path.size() - std::strlen(bad.file)) + bad.error)
            << bad.file;
    }
    EXPECT_EQ(DumpCatalog(Db()), before);
}

TEST_F(InterchangeTest, AFileTooLargeIsRefusedBeforeItIsRead)
{
    const std::string path = Path("huge.json");
    WriteFile(path, "");
    // A sparse file: reading it whole would take a GiB of memory.
    ASSERT_EQ(truncate(path.c_str(), (1LL << 30) + 1), 0);
    EXPECT_EQ(ImportError({path}), path + ": the file is 1073741825 bytes, too large to be a "
                                          "catalog (at most 1024 MiB)");
}

// A catalog file without the materials' further properties (the vapour data) and the
// boundaries of categories and types, which the spreadsheet and IDF forms do not carry.
std::string WithoutProperties(const std::string& json)
{
    CatalogDocument doc = ReadCatalogJson(json, "catalog.json");
    for (auto& t : doc.materialTypes)
        for (auto& m : t.materials)
            m.properties.clear();
    for (auto& c : doc.categories)
    {
        c.boundary.reset();
        for (auto& t : c.types)
            t.boundary.reset();
    }
    return WriteCatalogJson(doc);
}

TEST_F(InterchangeTest, StarterCsvFilesReadToTheStarterCatalog)
{
    LoadStarter();
    const std::string starter = WithoutProperties(ExportJson());
    envcat_test::EmptyCatalog(Db());
    const ImportResult r = Import(
        {ENVCAT_SOURCE_DIR "/data/materials.csv", ENVCAT_SOURCE_DIR "/data/constructions.csv"});
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           ENVCAT_SOURCE_DIR "/data/materials.csv: read as UTF-8",
                           ENVCAT_SOURCE_DIR "/data/constructions.csv: read as UTF-8"}));
    EXPECT_EQ(WithoutProperties(ExportJson()), starter);
}

TEST_F(InterchangeTest, CsvCarriesTheVapourDataAndReadsTheLayoutBeforeIt)
{
    LoadStarter();
    const std::string json = ExportJson();
    ExportOptions options;
    options.format = CatalogFormat::Csv;
    ExportResult result;
    ASSERT_TRUE(ExportCatalogFile(Db(), Temp().Path(), options, result)) << result.error;
    const std::string materials = ReadFile(Path("materials.csv"));
    EXPECT_NE(materials.find("\r\n混凝土,加气混凝土、泡沫混凝土(ρ=500),500,0.19,1.05,GB 50176-93 "
                             "附表4.1,,,0.000111,4,\r\n"),
              std::string::npos)
        << "the aerated concrete's permeability and [Δw]";
    envcat_test::EmptyCatalog(Db());
    Import({Temp().Path()});
    // CSV has no category order, demo flag or boundaries; the vapour data comes back.
    CatalogDocument back = ReadCatalogJson(ExportJson(), "back.json");
    CatalogDocument first = ReadCatalogJson(json, "first.json");
    ASSERT_EQ(back.materialTypes.size(), first.materialTypes.size());
    for (size_t t = 0; t < first.materialTypes.size(); ++t)
        for (size_t m = 0; m < first.materialTypes[t].materials.size(); ++m)
            EXPECT_EQ(back.materialTypes[t].materials[m].properties,
                      first.materialTypes[t].materials[m].properties)
                << first.materialTypes[t].materials[m].name;

    // A value that is no number is refused with its field; the layout before the vapour
    // columns is still read.
    EXPECT_EQ(
        ImportError({WriteFile(Path("bad.csv"), std::string(kCsvMaterialsHeader) +
                                                    "\n砂浆,水泥砂浆,1800,0.93,1.05,,,,x,,\n")}),
        Path("bad.csv") + ":2: field vapour_permeability: \"x\" is not a finite number");
    const ImportResult old =
        Import({WriteFile(Path("old.csv"), std::string(kCsvMaterialsHeaderV2) +
                                               "\n砂浆,新砂浆,1800,0.93,1.05,,,\n")});
    EXPECT_EQ(Names(old.report.added),
              (std::vector<std::string>{"material type 砂浆", "material 砂浆/新砂浆"}));
    // The layout before the thin sheets' column: permeability and [Δw] as before.
    const ImportResult v3 =
        Import({WriteFile(Path("v3.csv"), std::string(kCsvMaterialsHeaderV3) +
                                              "\n砂浆,第三砂浆,1800,0.93,1.05,,,,0.000021,\n")});
    EXPECT_EQ(Names(v3.report.added), (std::vector<std::string>{"material 砂浆/第三砂浆"}));
}

TEST_F(InterchangeTest, CsvExportQuotesAndReadsBack)
{
    envcat_test::CatalogBuilder b(Db());
    const std::string tricky = "水泥砂浆,\"特\"\n二号";
    const int type = b.Insert("TimberingType", "Name", {std::string("砂浆")});
    const int m =
        b.Insert("Timbering", "Name,TTId,GMD,DrXs,BRr", {tricky, type, 1800.0, 0.93, 1.05});
    b.Code("墙, \"甲\"", b.Type("型", b.Category("外墙", 1)),
           std::to_string(m) + "," + std::to_string(m), "20.00,30.00", "1.00,1.20");
    const std::string json = ExportJson();
    ExportOptions options;
    options.format = CatalogFormat::Csv;
    ExportResult result;
    ASSERT_TRUE(ExportCatalogFile(Db(), Temp().Path(), options, result)) << result.error;
    const std::string materials = ReadFile(Path("materials.csv"));
    EXPECT_EQ(materials, std::string("\xEF\xBB\xBF") + kCsvMaterialsHeader +
                             "\r\n砂浆,\"水泥砂浆,\"\"特\"\"\n二号\",1800,0.93,1.05,,,,,,\r\n");
    EXPECT_EQ(ReadFile(Path("constructions.csv")),
              std::string("\xEF\xBB\xBF") + kCsvConstructionsHeader +
                  "\r\n外墙,型,\"墙, \"\"甲\"\"\",1,砂浆,\"水泥砂浆,\"\"特\"\"\n二号\",20,1,,,\r\n"
                  "外墙,型,\"墙, \"\"甲\"\"\",2,砂浆,\"水泥砂浆,\"\"特\"\"\n二号\",30,1.2,,,\r\n");

    envcat_test::EmptyCatalog(Db());
    const ImportResult r = Import({Temp().Path()});
    // The folder's file, named as the system joins a folder and a name.
    EXPECT_EQ(r.notes[0], (std::filesystem::path(Temp().Path()) / "materials.csv").string() +
                              ": read as UTF-8 (BOM)");
    EXPECT_EQ(ExportJson(), json);
}

TEST_F(InterchangeTest, Gb18030CsvIsDetectedAndConverted)
{
    const std::string utf8 = std::string(kCsvMaterialsHeader) +
                             "\r\n保温材料,聚苯乙烯泡沫塑料,30,0.042,1.38,GB 50176,,,,,\r\n";
    const std::string gb = ToGb18030(utf8);
    ASSERT_NE(gb, utf8);
    const std::string path = WriteFile(Path("gb.csv"), gb);
    const ImportResult r = Import({path});
    EXPECT_EQ(r.notes, (std::vector<std::string>{path + ": read as GB 18030"}));
    EXPECT_EQ(Number("select DrXs from Timbering where Name=?", {std::string("聚苯乙烯泡沫塑料")}),
              0.042);
    EXPECT_EQ(Text("select Name from TimberingType"), "保温材料");
}
} // namespace
