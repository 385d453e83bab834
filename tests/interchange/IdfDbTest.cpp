// EnergyPlus IDF out and in on both engines: every exported object checked against
// the published object definitions, an exported file read back to the same catalog,
// the format's limits, and constructions of EnergyPlus' own example files evaluated
// to the thermal resistance their layers give by hand.

#include "CatalogBuilder.h"
#include "CatalogIdf.h"
#include "CatalogJson.h"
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
    EXPECT_EQ(r.notes.back(), path + ": skipped 2 objects of other classes (WindowMaterial:Glazing "
                                     "1, Zone 1)");
    int converted = 0, skipped = 0;
    for (const std::string& n : r.notes)
    {
        converted += n.find("becomes a 10 mm layer") != std::string::npos;
        skipped += n.find("construction SGL CLR 3MM is skipped") != std::string::npos;
    }
    EXPECT_EQ(converted, 2);
    EXPECT_EQ(skipped, 1);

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
} // namespace
