// EnergyPlus IDF out and in on both engines: every exported object checked against
// the published object definitions, an exported file read back to the same catalog,
// the format's limits, and constructions of EnergyPlus' own example files evaluated
// to the thermal resistance their layers give by hand.

#include "CatalogBuilder.h"
#include "CatalogIdf.h"
#include "CatalogJson.h"
#include "CatalogStore.h"
#include "CatalogTestDb.h"
#include "ConstructionEvaluation.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <set>

namespace
{
using namespace envcat::interchange;

// The fields of the four classes as the EnergyPlus Input Output Reference and its
// Energy+.idd define them (Material, Material:NoMass, Material:AirGap,
// Construction): an alpha field or a number with its lower limit (exclusive or not)
// and upper limit, whether it is required, and the number of fields an object must
// have.
struct FieldDef
{
    const char* name;
    bool numeric;
    bool required;
    double min;
    bool exclusiveMin;
    double max;
};
struct ClassDef
{
    size_t minFields;
    std::vector<FieldDef> fields;
};
const std::map<std::string, ClassDef>& Definitions()
{
    static const std::map<std::string, ClassDef> defs = {
        {"Material",
         {6,
          {{"Name", false, true, 0, false, 0},
           {"Roughness", false, true, 0, false, 0},
           {"Thickness", true, true, 0, true, 3.0},
           {"Conductivity", true, true, 0, true, INFINITY},
           {"Density", true, true, 0, true, INFINITY},
           {"Specific Heat", true, true, 100, false, INFINITY},
           {"Thermal Absorptance", true, false, 0, true, 0.99999},
           {"Solar Absorptance", true, false, 0, false, 1},
           {"Visible Absorptance", true, false, 0, false, 1}}}},
        {"Material:NoMass",
         {3,
          {{"Name", false, true, 0, false, 0},
           {"Roughness", false, true, 0, false, 0},
           {"Thermal Resistance", true, true, 0.001, false, INFINITY},
           {"Thermal Absorptance", true, false, 0, true, 0.99999},
           {"Solar Absorptance", true, false, 0, false, 1},
           {"Visible Absorptance", true, false, 0, false, 1}}}},
        {"Material:AirGap",
         {2,
          {{"Name", false, true, 0, false, 0},
           {"Thermal Resistance", true, true, 0, true, INFINITY}}}},
        {"Version", {1, {{"Version Identifier", false, true, 0, false, 0}}}},
        {"Construction",
         {2,
          {{"Name", false, true, 0, false, 0},
           {"Outside Layer", false, true, 0, false, 0},
           {"Layer 2", false, false, 0, false, 0},
           {"Layer 3", false, false, 0, false, 0},
           {"Layer 4", false, false, 0, false, 0},
           {"Layer 5", false, false, 0, false, 0},
           {"Layer 6", false, false, 0, false, 0},
           {"Layer 7", false, false, 0, false, 0},
           {"Layer 8", false, false, 0, false, 0},
           {"Layer 9", false, false, 0, false, 0},
           {"Layer 10", false, false, 0, false, 0}}}},
    };
    return defs;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    return s;
}

// Checks every object of an IDF text against the definitions and the rules for names
// and references; gives the faults found, one line each.
std::vector<std::string> Faults(const std::string& idf)
{
    std::vector<std::string> faults;
    const std::vector<IdfObject> objects = ParseIdf(idf, "export.idf");
    std::set<std::string> materials, constructions;
    static const std::set<std::string> kRoughness = {"VeryRough",    "Rough",  "MediumRough",
                                                     "MediumSmooth", "Smooth", "VerySmooth"};
    for (const IdfObject& o : objects)
    {
        const auto def = Definitions().find(o.className);
        const std::string at = o.className + " at line " + std::to_string(o.line) + ": ";
        if (def == Definitions().end())
        {
            faults.push_back(at + "a class the export should not write");
            continue;
        }
        if (o.fields.size() < def->second.minFields || o.fields.size() > def->second.fields.size())
            faults.push_back(at + std::to_string(o.fields.size()) + " fields");
        for (size_t i = 0; i < o.fields.size() && i < def->second.fields.size(); ++i)
        {
            const FieldDef& f = def->second.fields[i];
            const std::string& v = o.fields[i].value;
            if (v.empty())
            {
                if (f.required)
                    faults.push_back(at + f.name + " is empty");
                continue;
            }
            if (f.numeric)
            {
                double x = 0;
                const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
                if (r.ec != std::errc() || r.ptr != v.data() + v.size() ||
                    (f.exclusiveMin ? !(x > f.min) : !(x >= f.min)) || x > f.max)
                    faults.push_back(at + f.name + " " + v + " is out of its limits");
            }
            else if (std::string(f.name) == "Name")
            {
                if (v.size() > 100 || v.find_first_of(",;!") != std::string::npos)
                    faults.push_back(at + "name " + v + " breaks the rules for names");
                auto& seen = o.className == "Construction" ? constructions : materials;
                if (!seen.insert(Upper(v)).second)
                    faults.push_back(at + "name " + v + " is not unique");
            }
            else if (std::string(f.name) == "Roughness" && !kRoughness.count(v))
                faults.push_back(at + "roughness " + v);
            else if (o.className == "Construction" && !materials.count(Upper(v)))
                faults.push_back(at + "layer " + v + " names no material before it");
        }
    }
    return faults;
}

class IdfTest : public envcat_test::CatalogDbTest
{
protected:
    std::string Export(std::vector<std::string>* notes = nullptr)
    {
        ExportOptions options;
        options.format = CatalogFormat::Idf;
        ExportResult result;
        std::string text;
        EXPECT_TRUE(ExportCatalogText(Db(), options, text, result)) << result.error;
        if (notes)
            *notes = result.notes;
        return text;
    }

    std::string Json()
    {
        ExportResult result;
        std::string text;
        EXPECT_TRUE(ExportCatalogText(Db(), ExportOptions(), text, result)) << result.error;
        return text;
    }

    ImportResult Import(const std::string& path, const std::string& category = "",
                        const std::string& type = "")
    {
        ImportOptions options;
        options.idfCategory = category;
        options.idfType = type;
        ImportResult result;
        EXPECT_TRUE(ImportCatalogFiles(Db(), {path}, options, result)) << result.error;
        return result;
    }
};

// The document with only the materials its constructions use (with their vapour data)
// and without the boundaries of categories and types: what an IDF carries.
CatalogDocument UsedOnly(CatalogDocument doc)
{
    for (auto& c : doc.categories)
    {
        c.boundary.reset();
        for (auto& t : c.types)
            t.boundary.reset();
    }
    std::set<std::pair<std::string, std::string>> used;
    for (const auto& c : doc.categories)
        for (const auto& t : c.types)
            for (const auto& k : t.constructions)
                for (const auto& l : k.layers)
                    used.insert({l.materialType, l.material});
    std::vector<MaterialTypeEntry> types;
    for (auto& t : doc.materialTypes)
    {
        MaterialTypeEntry kept{t.name, {}, {}};
        for (auto& m : t.materials)
            if (used.count({t.name, m.name}))
                kept.materials.push_back(m);
        if (!kept.materials.empty())
            types.push_back(kept);
    }
    doc.materialTypes = types;
    return doc;
}

TEST_F(IdfTest, ExportKeepsToTheObjectDefinitionsAndReadsBackToTheSameCatalog)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    const std::string idf = Export();
    EXPECT_EQ(Faults(idf), std::vector<std::string>());
    // One Material per distinct layer and one Construction per construction.
    const std::vector<IdfObject> objects = ParseIdf(idf, "export.idf");
    int constructions = 0;
    for (const IdfObject& o : objects)
        constructions += o.className == "Construction";
    EXPECT_EQ(constructions, 22);

    const std::string expected = WriteCatalogJson(UsedOnly(ReadCatalogJson(Json(), "a.json")));
    envcat_test::EmptyCatalog(Db());
    const ImportResult r = Import(envcat_test::WriteFile(Temp().Path() + "/c.idf", idf));
    EXPECT_TRUE(r.report.refused.empty());
    EXPECT_EQ(WriteCatalogJson(UsedOnly(ReadCatalogJson(Json(), "b.json"))), expected);
}

TEST_F(IdfTest, LayerLimitAndNameRulesAreKeptAndReported)
{
    envcat_test::CatalogBuilder b(Db());
    const int brick = b.Material("砖", 0.81, 1800, 1.05);
    const int type = b.Type("型", b.Category("外墙", 1));
    std::string ids, thick, factors;
    for (int i = 0; i < 11; ++i)
    {
        ids += (i ? "," : "") + std::to_string(brick);
        thick += (i ? "," : "") + std::to_string(10 + i) + ".00";
        factors += i ? ",1.00" : "1.00";
    }
    b.Code("十一层墙", type, ids, thick, factors);
    b.Code("墙,一;二!三", type, std::to_string(brick), "240.00", "1.00");
    b.Code(std::string(40, 'W') + "墙" + std::string(70, 'W'), type, std::to_string(brick),
           "120.00", "1.00");
    b.Code(std::string(40, 'W') + "墙" + std::string(71, 'W'), type, std::to_string(brick),
           "120.00", "1.00");

    std::vector<std::string> notes;
    const std::string idf = Export(&notes);
    EXPECT_EQ(Faults(idf), std::vector<std::string>());
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0], "construction \"外墙/型/十一层墙\" is left out: it has 11 layers, an "
                        "EnergyPlus construction at most 10");
    EXPECT_NE(notes[1].find("\"墙_一_二_三\""), std::string::npos) << notes[1];
    EXPECT_EQ(idf.find("十一层墙"), std::string::npos);

    // Read back, the constructions keep their catalog names.
    envcat_test::EmptyCatalog(Db());
    Import(envcat_test::WriteFile(Temp().Path() + "/n.idf", idf));
    const CatalogDocument back = ReadCatalogJson(Json(), "b.json");
    std::vector<std::string> names;
    for (const auto& k : back.categories.at(0).types.at(0).constructions)
        names.push_back(k.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "墙,一;二!三", std::string(40, 'W') + "墙" + std::string(70, 'W'),
                         std::string(40, 'W') + "墙" + std::string(71, 'W')}));
}

// Objects as EnergyPlus' example input files define them (INT-WALL-1 and
// FLOOR-SLAB-1 with their materials, values as published there), with a zone and a
// window construction the import skips; comments and line breaks as those files
// have them, and class names in another case.
const char* const kExampleIdf = R"(! Example objects
  Zone,
    ZONE ONE;                !- Name

  MATERIAL,
    GP02,                    !- Name
    MediumSmooth,            !- Roughness
    1.5900001E-02,           !- Thickness {m}
    0.1600000,               !- Conductivity {W/m-K}
    801.0000,                !- Density {kg/m3}
    837.0000,                !- Specific Heat {J/kg-K}
    0.9000000,               !- Thermal Absorptance
    0.7500000,               !- Solar Absorptance
    0.7500000;               !- Visible Absorptance

  Material:AirGap,
    AL21,                    !- Name
    0.1570000;               !- Thermal Resistance {m2-K/W}

  Material, CC03, MediumRough, 0.1016000, 1.310000,
    2243.000, 837.0000, 0.9000000, 0.6500000, 0.6500000;

  material:nomass,
    CP01,                    !- Name
    Rough,                   !- Roughness
    0.3670000,               !- Thermal Resistance {m2-K/W}
    0.9000000,               !- Thermal Absorptance
    0.7500000,               !- Solar Absorptance
    0.7500000;               !- Visible Absorptance

  WindowMaterial:Glazing, CLEAR 3MM, SpectralAverage, , 0.003, 0.837, 0.075, 0.075, 0.898,
    0.081, 0.081, 0.0, 0.84, 0.84, 0.9;

  Construction,
    INT-WALL-1,              !- Name
    GP02,                    !- Outside Layer
    AL21,                    !- Layer 2
    GP02;                    !- Layer 3

  CONSTRUCTION,
    FLOOR-SLAB-1,            !- Name
    CC03,                    !- Outside Layer
    CP01;                    !- Layer 2

  Construction, SGL CLR 3MM, CLEAR 3MM;
)";

TEST_F(IdfTest, ImportedExampleConstructionsGiveTheResistanceOfTheirLayers)
{
    const std::string path = envcat_test::WriteFile(Temp().Path() + "/example.idf", kExampleIdf);
    const ImportResult r = Import(path, "内墙", "EnergyPlus 示例");
    EXPECT_EQ(r.notes, (std::vector<std::string>{
                           path + ": Material:AirGap 1, Material:NoMass 1 become materials of a 10 "
                                  "mm layer whose conductivity gives the object's thermal "
                                  "resistance (0.01 m / R), with the density and specific heat "
                                  "of air",
                           path + ": skipped 3 objects: window constructions 1 (Construction 1: a "
                                  "layer is a window material); window materials 1 "
                                  "(WindowMaterial:Glazing 1: not opaque: the catalog holds opaque "
                                  "layers); other objects 1 (Zone 1: no catalog data)"}));
    EXPECT_EQ(r.skipped, 3);

    // By hand: R = Σ thickness / conductivity, plus the stated resistances.
    const std::map<std::string, double> byHand = {
        {"INT-WALL-1", 1.5900001E-02 / 0.16 + 0.157 + 1.5900001E-02 / 0.16},
        {"FLOOR-SLAB-1", 0.1016 / 1.31 + 0.367},
    };
    for (const auto& [name, resistance] : byHand)
    {
        Tavrel::ResultSet rs;
        ASSERT_TRUE(Db()->Query("select b.TIdS,b.HouDuS,b.XzXsS from BSCode c join "
                                "BoundingStructure b on b.BSCId=c.ID where c.Name=?",
                                {name}, rs))
            << Db()->GetLastError();
        ASSERT_EQ(rs.Rows(), 1u) << name;
        std::string ids, thick, factors;
        Tavrel::ToText(rs.cells[0], ids);
        Tavrel::ToText(rs.cells[1], thick);
        Tavrel::ToText(rs.cells[2], factors);
        std::vector<envcat::LayerRow> rows;
        for (size_t a = 0, b = 0, c = 0; a <= ids.size();)
        {
            const size_t ea = std::min(ids.find(',', a), ids.size());
            const size_t eb = std::min(thick.find(',', b), thick.size());
            const size_t ec = std::min(factors.find(',', c), factors.size());
            rows.push_back({std::stoi(ids.substr(a, ea - a)), std::stod(thick.substr(b, eb - b)),
                            std::stod(factors.substr(c, ec - c))});
            a = ea + 1, b = eb + 1, c = ec + 1;
        }
        CQVWallData wall;
        const envcat::SurfaceCoefficients s{19.0, 23.0, 8.7};
        envcat::FillAndCalculate(wall, envcat::BuildTimberingArray(rows), s,
                                 Nerova::ThermalMethodGB50176);
        const double k = envcat::ReadResults(wall).SummerU;
        EXPECT_NEAR(1.0 / k - 1.0 / 8.7 - 1.0 / 19.0, resistance, 1e-9) << name;
    }
}

// An opaque material of each class used by a construction, and one of each unused.
const char* const kEachClass = "Material,Brick,Rough,0.1,0.8,1800,900;\n"
                               "Material,Spare Brick,Rough,0.05,0.7,1700,840;\n"
                               "Material:NoMass,Board R,Smooth,0.2;\n"
                               "Material:NoMass,Spare Board,Smooth,0.5;\n"
                               "Material:AirGap,Gap R,0.18;\n"
                               "Material:AirGap,Spare Gap,0.15;\n";
const char* const kResistanceNote =
    "$1: Material:AirGap 2, Material:NoMass 2 become materials of a 10 mm layer whose "
    "conductivity gives the object's thermal resistance (0.01 m / R), with the density and "
    "specific heat of air";
// Window constructions alone, their layers defined in another file (as EnergyPlus'
// data sets keep glass and gas apart from the constructions).
const char* const kGlazingOnly = "! Window constructions\n"
                                 "Construction,Dbl Clr 3mm/6mm Air,CLEAR 3MM,AIR 6MM,CLEAR 3MM;\n"
                                 "Construction,Sgl Clr 6mm,CLEAR 6MM;\n";
const char* const kGlazingOnlyNote =
    ": skipped 2 objects: window constructions 2 (Construction 2: the file defines no opaque "
    "material, and their layers, such as \"CLEAR 3MM\", are defined in another file, as window "
    "glass and gas are)";

struct IdfImportCase
{
    const char* what;
    std::vector<std::string> files; // contents, written as 1.idf, 2.idf, ...
    std::string materialType;
    std::vector<std::string> added; // materials and constructions, "KIND PATH"
    long long skipped;
    std::vector<std::string> notes; // "$1" for the first file's path, ...
    std::string error;              // the import fails with it when given
};

const IdfImportCase kIdfImportCases[] = {
    {"a used and an unused material of each class",
     {std::string(kEachClass) + "Construction,Wall,Brick,Gap R,Board R;\n"},
     "",
     {"material EnergyPlus/Brick", "material EnergyPlus/Spare Brick", "material EnergyPlus/Board R",
      "material EnergyPlus/Spare Board", "material EnergyPlus/Gap R",
      "material EnergyPlus/Spare Gap", "construction 外墙/示例/Wall"},
     0,
     {kResistanceNote},
     ""},
    {"a material library alone, into the material type named",
     {kEachClass},
     "ASHRAE 2005",
     {"material ASHRAE 2005/Brick", "material ASHRAE 2005/Spare Brick",
      "material ASHRAE 2005/Board R", "material ASHRAE 2005/Spare Board",
      "material ASHRAE 2005/Gap R", "material ASHRAE 2005/Spare Gap"},
     0,
     {kResistanceNote},
     ""},
    {"a Latin-1 degree sign and a Windows quote in comments of a UTF-8 file",
     {"! Temperatures in \xB0"
      "C\nMaterial,\xE7\xA0\x96,Rough,0.24,0.81,1800,1050; ! the architect\x92s brick\n"},
     "",
     {"material EnergyPlus/砖"},
     0,
     {},
     ""},
    {"a Windows-1252 name",
     {"! 20 \xB0"
      "C\nMaterial,B\xE9ton \x96 dense,Rough,0.2,1.75,2400,880;\n"},
     "",
     {"material EnergyPlus/Béton – dense"},
     0,
     {"$1: names and fields read as Windows-1252 (they are not UTF-8)"},
     ""},
    {"a GB 18030 name",
     {"Material,\xCB\xAE\xC4\xE0\xC9\xB0\xBD\xAC,Rough,0.02,0.93,1800,1050;\n"},
     "",
     {"material EnergyPlus/水泥砂浆"},
     0,
     {"$1: names and fields read as GB 18030 (they are not UTF-8)"},
     ""},
    {"a name no encoding reads",
     {"Material,M1,Rough,0.1,1.0,2000,900;\nMaterial,M\x81,Rough,0.1,1.0,2000,900;\n"},
     "",
     {},
     0,
     {},
     "$1:2: the line holds bytes that are not UTF-8, and the file's names and fields read neither "
     "as Windows-1252 nor as GB 18030 (only comments may hold other bytes)"},
    {"a glazing-only file",
     {kGlazingOnly},
     "",
     {},
     2,
     {},
     std::string("nothing could be imported: $1") + kGlazingOnlyNote},
    {"a glazing-only file beside a material library",
     {kEachClass, kGlazingOnly},
     "",
     {"material EnergyPlus/Brick", "material EnergyPlus/Spare Brick", "material EnergyPlus/Board R",
      "material EnergyPlus/Spare Board", "material EnergyPlus/Gap R",
      "material EnergyPlus/Spare Gap"},
     2,
     {kResistanceNote, std::string("$2") + kGlazingOnlyNote},
     ""},
    {"a window construction inside a model",
     {"Version,9.6;\nZone,ZONE ONE;\n"
      "Material,Brick,Rough,0.1,0.8,1800,900;\n"
      "WindowMaterial:Glazing,CLEAR 3MM,SpectralAverage,,0.003,0.837,0.075,0.075,0.898,0.081,"
      "0.081,0.0,0.84,0.84,0.9;\n"
      "WindowMaterial:Gas,AIR 6MM,Air,0.0063;\n"
      "Material:RoofVegetation,Sedum,0.2,1,0.95,0.18,Smooth,0.1,0.35,1100,1200,0.9,0.7,0.75,"
      "0.3,0.01,0.01,Simple;\n"
      "Construction,Window,CLEAR 3MM,AIR 6MM,CLEAR 3MM;\n"
      "Construction,Green Roof,Sedum,Brick;\n"
      "Construction,Wall,Brick;\n"
      "Construction:FfactorGroundFloor,Slab,0.5,10,20;\n"},
     "",
     {"material EnergyPlus/Brick", "construction 外墙/示例/Wall"},
     8,
     {"$1: skipped 8 objects: window constructions 1 (Construction 1: a layer is a window "
      "material); constructions with other layers 1 (Construction 1: a layer is a material of "
      "another class, which the catalog cannot hold); window materials 2 (WindowMaterial:Gas 1, "
      "WindowMaterial:Glazing 1: not opaque: the catalog holds opaque layers); other materials 1 "
      "(Material:RoofVegetation 1: not a layer of density, conductivity and specific heat); other "
      "constructions 1 (Construction:FfactorGroundFloor 1: not made of layers); other objects 2 "
      "(Version 1, Zone 1: no catalog data)"},
     ""},
    {"a missing field, named",
     {"Material,M1,Rough,0.1,1.0,\n  2000;\n"},
     "",
     {},
     0,
     {},
     "$1:2: field Material Specific Heat: the field is missing: the object has 5 fields, the "
     "class needs 6"},
};

TEST_F(IdfTest, ImportCases)
{
    for (const IdfImportCase& c : kIdfImportCases)
    {
        SCOPED_TRACE(c.what);
        envcat_test::EmptyCatalog(Db());
        std::vector<std::string> paths;
        for (const std::string& content : c.files)
            paths.push_back(envcat_test::WriteFile(
                Temp().Path() + "/" + std::to_string(paths.size() + 1) + ".idf", content));
        const auto expand = [&](std::string text)
        {
            for (size_t i = 0; i < paths.size(); ++i)
            {
                const std::string mark = "$" + std::to_string(i + 1);
                for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark))
                    text.replace(p, mark.size(), paths[i]);
            }
            return text;
        };
        ImportOptions options;
        options.idfCategory = "外墙";
        options.idfType = "示例";
        options.idfMaterialType = c.materialType;
        ImportResult r;
        const bool ok = ImportCatalogFiles(Db(), paths, options, r);
        if (!c.error.empty())
        {
            EXPECT_FALSE(ok);
            EXPECT_EQ(r.error, expand(c.error));
            continue;
        }
        ASSERT_TRUE(ok) << r.error;
        std::vector<std::string> added, notes;
        for (const MergeEntry& e : r.report.added)
        {
            if (e.kind == MergeEntry::Kind::Material || e.kind == MergeEntry::Kind::Construction)
                added.push_back(std::string(KindName(e.kind)) + " " + e.name);
        }
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(r.skipped, c.skipped);
        for (const std::string& n : c.notes)
            notes.push_back(expand(n));
        EXPECT_EQ(r.notes, notes);
        EXPECT_TRUE(r.report.refused.empty());
    }
}

// A catalog of edge values out through IDF and back: a specific heat below a
// Material's minimum (its construction left out and named), a source of 300
// characters (the comment that carries it split into lines of at most 500 bytes), and
// one material name in two types.
TEST_F(IdfTest, EdgeValuesGoOutAndComeBack)
{
    std::string longText;
    while (longText.size() < 300 * 3)
        longText += "热工 表";
    const auto place = [](int line) { return SourcePlace{"edge.json", line}; };
    CatalogDocument doc;
    doc.materialTypes = {
        {"砂浆",
         {{"水泥砂浆", 1800, 0.93, 1.05, {}, place(1), SourceEntry{longText, "2016", longText}}},
         place(1)},
        {"保温", {{"水泥砂浆", 1600, 0.87, 1.05, {}, place(2), std::nullopt}}, place(2)},
        {"轻料", {{"气凝胶毡", 150, 0.02, 0.05, {}, place(3), std::nullopt}}, place(3)},
    };
    ConstructionEntry kept{
        "两种砂浆",
        false,
        {{"砂浆", "水泥砂浆", 20, 1, place(4)}, {"保温", "水泥砂浆", 30, 1.2, place(4)}},
        place(4),
        SourceEntry{"", "", longText}};
    ConstructionEntry out{
        "气凝胶",
        false,
        {{"砂浆", "水泥砂浆", 20, 1, place(5)}, {"轻料", "气凝胶毡", 10, 1, place(5)}},
        place(5),
        std::nullopt};
    doc.categories = {
        {"外墙", 1, {{"砖墙", {kept, out}, place(4), std::nullopt}}, place(4), std::nullopt}};
    Import(envcat_test::WriteFile(Temp().Path() + "/edge.json", WriteCatalogJson(doc)));

    ExportOptions options;
    options.format = CatalogFormat::Idf;
    options.idfVersion = "9.6";
    ExportResult result;
    std::string idf;
    ASSERT_TRUE(ExportCatalogText(Db(), options, idf, result)) << result.error;
    EXPECT_EQ(Faults(idf), std::vector<std::string>());
    const std::vector<IdfObject> objects = ParseIdf(idf, "edge.idf");
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(objects[0].className, "Version");
    EXPECT_EQ(objects[0].fields.at(0).value, "9.6");
    for (size_t at = 0, end = 0; at < idf.size(); at = end + 1)
    {
        end = std::min(idf.find('\n', at), idf.size());
        EXPECT_LE(end - at, kIdfMaxLineBytes) << idf.substr(at, end - at);
    }
    EXPECT_EQ(result.notes, std::vector<std::string>{
                                "construction \"外墙/砖墙/气凝胶\" is left out: its layer 2, "
                                "\"轻料/气凝胶毡\" 10 mm, has a specific heat of 50 J/(kg-K), "
                                "where a Material's is at least 100"});
    // What was written: two Material objects for the two materials of one construction.
    EXPECT_EQ(result.materials, 2);
    EXPECT_EQ(result.materialObjects, 2);
    EXPECT_EQ(result.constructions, 1);

    CatalogDocument expected = ReadCatalogJson(Json(), "a.json");
    auto& constructions = expected.categories.at(0).types.at(0).constructions;
    ASSERT_EQ(constructions.size(), 2u);
    constructions.pop_back();
    envcat_test::EmptyCatalog(Db());
    const ImportResult r = Import(envcat_test::WriteFile(Temp().Path() + "/edge.idf", idf));
    EXPECT_EQ(r.notes, std::vector<std::string>{Temp().Path() +
                                                "/edge.idf: skipped 1 object: other objects 1 "
                                                "(Version 1: no catalog data)"});
    const CatalogDocument back = ReadCatalogJson(Json(), "b.json");
    EXPECT_EQ(WriteCatalogJson(UsedOnly(back)), WriteCatalogJson(UsedOnly(expected)));
    ASSERT_EQ(back.materialTypes.size(), 2u);
    EXPECT_EQ(back.materialTypes[0].materials.at(0).source->note, longText);
}
} // namespace
