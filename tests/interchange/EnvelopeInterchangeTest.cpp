// The constructions' absorptance and thermal bridges: stored and read back in order,
// refused when invalid, carried by a JSON export and import, a differing one a conflict
// and an entry without them keeping the catalog's.

#include "CQVBSCode.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace envcat::interchange;

ThermalBridge Bridge(const char* kind, double psi, double length, const char* source = "")
{
    ThermalBridge b;
    b.Kind = kind;
    b.Psi = psi;
    b.LengthPerArea = length;
    b.Source = source;
    return b;
}

class EnvelopeInterchangeTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        const int concrete = b.Material("钢筋混凝土", 1.74, 2500, 0.92);
        const int type = b.Type("平屋面", b.Category("屋面", 1));
        m_roof = b.Code("120板屋面", type, std::to_string(concrete), "120", "1");
        m_other = b.Code("150板屋面", type, std::to_string(concrete), "150", "1");
        CQVSolarAbsorptance a;
        a.BSCId = m_roof;
        a.Absorptance = 0.7;
        a.Source = "某涂料样本";
        ASSERT_EQ(CQVSolarAbsorptance::Store(a, Db()), 1) << Db()->GetLastError();
        m_bridges = {Bridge("女儿墙", 0.45, 0.2, "计算书 表2"), Bridge("檐口", 0.3, 0.1),
                     Bridge("外角", -0.05, 0.05, "计算书 表3")};
        ASSERT_EQ(CQVThermalBridge::Store(m_roof, m_bridges, Db()), 1) << Db()->GetLastError();
    }

    ImportResult Import(const std::string& path, bool replace = false)
    {
        ImportOptions options;
        options.replace = replace;
        ImportResult result;
        EXPECT_TRUE(ImportCatalogFiles(Db(), {path}, options, result)) << result.error;
        return result;
    }

    std::vector<ThermalBridge> Bridges(int id)
    {
        std::vector<ThermalBridge> out;
        EXPECT_EQ(CQVThermalBridge::Read(id, out, Db()), 1);
        return out;
    }

    int m_roof = 0, m_other = 0;
    std::vector<ThermalBridge> m_bridges;
};

TEST_F(EnvelopeInterchangeTest, StoredInOrderAndInvalidRowsRefused)
{
    EXPECT_EQ(Bridges(m_roof), m_bridges);
    EXPECT_TRUE(Bridges(m_other).empty());
    CQVSolarAbsorptance a;
    bool found = true;
    ASSERT_EQ(CQVSolarAbsorptance::Read(m_other, a, found, Db()), 1);
    EXPECT_FALSE(found);
    // A bridge of zero length or an unsourced negative ψ writes nothing.
    for (const ThermalBridge& bad : {Bridge("窗洞口", 0.1, 0.0), Bridge("外角", -0.05, 0.5)})
    {
        EXPECT_EQ(CQVThermalBridge::Store(m_roof, {Bridge("檐口", 0.3, 0.1), bad}, Db()), 0);
        EXPECT_EQ(Bridges(m_roof), m_bridges);
    }
    a.BSCId = m_other;
    a.Absorptance = 1.5;
    EXPECT_EQ(CQVSolarAbsorptance::Store(a, Db()), 0);
    // Copies go with the construction; removing clears them.
    ASSERT_EQ(CQVThermalBridge::Copy(m_roof, m_other, Db()), 1);
    ASSERT_EQ(CQVSolarAbsorptance::Copy(m_roof, m_other, Db()), 1);
    EXPECT_EQ(Bridges(m_other), m_bridges);
    ASSERT_EQ(CQVSolarAbsorptance::Read(m_other, a, found, Db()), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(a.Absorptance, 0.7);
    ASSERT_EQ(CQVThermalBridge::Remove(m_other, Db()), 1);
    EXPECT_TRUE(Bridges(m_other).empty());
}

TEST_F(EnvelopeInterchangeTest, JsonCarriesThemAndADifferenceIsAConflict)
{
    std::string text;
    ExportResult exported;
    ASSERT_TRUE(ExportCatalogText(Db(), ExportOptions(), text, exported)) << exported.error;
    EXPECT_NE(text.find("\"absorptance\": {\"value\": 0.7, \"source\": \"某涂料样本\"}"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("{\"kind\": \"外角\", \"psi\": -0.05, \"length_per_area\": 0.05, "
                        "\"source\": \"计算书 表3\"}"),
              std::string::npos)
        << text;
    const std::string file = Temp().Path() + "/c.json";
    envcat_test::WriteFile(file, text);
    envcat_test::EmptyCatalog(Db());
    ASSERT_EQ(Db()->RunSql("delete from EnvcatAbsorptance"), 1);
    ASSERT_EQ(Db()->RunSql("delete from EnvcatBridge"), 1);
    ImportResult r = Import(file);
    EXPECT_TRUE(r.report.refused.empty());
    const int roof = CQVBSCode::HasBSCode("120板屋面", Db());
    EXPECT_EQ(Bridges(roof), m_bridges);

    // Another absorptance in a file is a conflict; replaced, it is written; a file
    // without bridges keeps the catalog's.
    std::string changed = text;
    changed.replace(changed.find("\"value\": 0.7"), 12, "\"value\": 0.4");
    const std::size_t bridges = changed.find(", \"bridges\": [");
    changed.erase(bridges, changed.find(']', bridges) + 1 - bridges);
    envcat_test::WriteFile(file, changed);
    r = Import(file);
    ASSERT_EQ(r.report.refused.size(), 1u);
    EXPECT_EQ(r.report.refused[0].reason, "absorptance 0.7 in the catalog, 0.4 in the file");
    r = Import(file, true);
    EXPECT_EQ(r.report.replaced.size(), 1u);
    CQVSolarAbsorptance a;
    bool found = false;
    ASSERT_EQ(CQVSolarAbsorptance::Read(roof, a, found, Db()), 1);
    EXPECT_EQ(a.Absorptance, 0.4);
    EXPECT_EQ(Bridges(roof), m_bridges);
}

TEST_F(EnvelopeInterchangeTest, BadBridgesInAFileAreRefusedWithTheirLine)
{
    const std::string file = Temp().Path() + "/bad.json";
    envcat_test::WriteFile(file, R"({"format": "envcat-catalog", "version": 1,
 "material_types": [],
 "categories": [{"name": "屋面", "order": 1, "types": [{"name": "平屋面", "constructions": [
   {"name": "新屋面", "demo_picture": false, "layers": [],
    "bridges": [{"kind": "檐口", "psi": 0.3, "length_per_area": 0}]}]}]}]})");
    ImportOptions options;
    ImportResult result;
    EXPECT_FALSE(ImportCatalogFiles(Db(), {file}, options, result));
    EXPECT_NE(result.error.find("bad.json:5"), std::string::npos) << result.error;
    EXPECT_NE(result.error.find("长度须大于 0"), std::string::npos) << result.error;
}
} // namespace
