// The wall data of all constructions of a type: order, names and ids, layers read
// from the stored compositions, evaluation on request, and failed reads.

#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "WallReason.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using envcat_test::AdminDbTest;
using envcat_test::CodeTable;
using envcat_test::CompositionTable;

struct MaterialProps
{
    const char* name;
    double density;      // kg/m³
    double conductivity; // W/(m·K)
    double specificHeat; // kJ/(kg·K)
};
const MaterialProps kBrick = {"粘土砖", 1800.0, 0.81, 1.05};
const MaterialProps kMortar = {"水泥砂浆", 1700.0, 0.87, 1.05};

class TypeWallDataTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        m_materialType = MaterialType("砌体");
        m_brick = AddMaterial(kBrick);
        m_mortar = AddMaterial(kMortar);
        m_type.ID = Type("砖墙", 1);
        m_type.Name = "砖墙";
        m_crXs.SetWHrXs(18.0);
        m_crXs.SetDjWHrXs(25.0);
        m_crXs.SetNHrXs(9.0);
    }

    int AddMaterial(const MaterialProps& m)
    {
        return Material(m.name, m_materialType, m.density, m.conductivity, m.specificHeat);
    }

    static void ExpectLayer(const CQVTimberingData& layer, int id, const MaterialProps& m,
                            double thickM, double factor)
    {
        EXPECT_EQ(layer.GetStuffID(), id);
        EXPECT_EQ(layer.GetStuffName(), m.name);
        EXPECT_DOUBLE_EQ(layer.GetGMD(), m.density);
        EXPECT_DOUBLE_EQ(layer.GetDrXs(), m.conductivity);
        EXPECT_DOUBLE_EQ(layer.GetBRr(), m.specificHeat);
        EXPECT_DOUBLE_EQ(layer.GetThick(), thickM);
        EXPECT_DOUBLE_EQ(layer.GetDrXsXz(), factor);
    }

    int m_materialType = 0;
    int m_brick = 0;
    int m_mortar = 0;
    CQVBSType m_type;
    CQVCrXs m_crXs;
};

TEST_F(TypeWallDataTest, OneWallPerConstructionInIdOrderWithLayers)
{
    const int a = Code("240砖墙", m_type.ID);
    const int other = Code("别的类型", Type("混凝土墙", 1));
    const int b = Code("370砖墙加砂浆", m_type.ID);
    const int c = Code("无构成", m_type.ID);
    // Compositions inserted in another order than their constructions.
    Composition(b, std::to_string(m_brick) + "," + std::to_string(m_mortar), "370.00,20.00",
                "1.00,1.25");
    Composition(a, std::to_string(m_brick), "240.00", "1.00");
    Composition(other, std::to_string(m_brick), "100.00", "1.00");

    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(m_type, walls, false, m_crXs);
    ASSERT_EQ(walls.GetSize(), 3);
    EXPECT_EQ(walls[0].Name, "240砖墙");
    EXPECT_EQ(walls[0].BSCId, a);
    EXPECT_EQ(walls[1].Name, "370砖墙加砂浆");
    EXPECT_EQ(walls[1].BSCId, b);
    EXPECT_EQ(walls[2].Name, "无构成");
    EXPECT_EQ(walls[2].BSCId, c);

    const CQVArray<CQVTimberingData> one = walls[0].GetTimbering();
    ASSERT_EQ(one.GetSize(), 1);
    ExpectLayer(one[0], m_brick, kBrick, 240.0 * 0.001, 1.0);
    const CQVArray<CQVTimberingData> two = walls[1].GetTimbering();
    ASSERT_EQ(two.GetSize(), 2);
    ExpectLayer(two[0], m_brick, kBrick, 370.0 * 0.001, 1.0);
    ExpectLayer(two[1], m_mortar, kMortar, 20.0 * 0.001, 1.25);
    EXPECT_EQ(walls[2].GetTimbering().GetSize(), 0);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(TypeWallDataTest, WithoutCalculationResultsStayThoseOfAFreshWall)
{
    Composition(Code("240砖墙", m_type.ID), std::to_string(m_brick), "240.00", "1.00");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(m_type, walls, false, m_crXs);
    ASSERT_EQ(walls.GetSize(), 1);
    const CQVWallData fresh;
    const CQVWallData& w = walls[0];
    EXPECT_TRUE(std::isnan(w.WallCharacter.CrXs));
    EXPECT_TRUE(std::isnan(w.WallCharacter.CrSj));
    EXPECT_TRUE(std::isnan(w.WallCharacter.CrYc));
    EXPECT_TRUE(std::isnan(w.DjCrXs));
    EXPECT_TRUE(std::isnan(w.NCrXs));
    EXPECT_EQ(w.GetWHrXsData(), fresh.GetWHrXsData());
    EXPECT_EQ(w.GetDjWHrXsData(), fresh.GetDjWHrXsData());
    EXPECT_EQ(w.GetNHrXsData(), fresh.GetNHrXsData());
    EXPECT_EQ(w.GetTimbering().GetSize(), 1);
}

TEST_F(TypeWallDataTest, CalculationGivesTheSteadyCoefficientsOfTheLayers)
{
    Composition(Code("240砖墙", m_type.ID), std::to_string(m_brick), "240.00", "1.00");
    Composition(Code("两层", m_type.ID), std::to_string(m_brick) + "," + std::to_string(m_mortar),
                "200.00,20.00", "1.00,1.25");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(m_type, walls, true, m_crXs);
    ASSERT_EQ(walls.GetSize(), 2);

    // K = 1/(1/αi + Σ d/(λ·a) + 1/αe), inner element 1/(2/αi + Σ d/(λ·a)); αe,s 18,
    // αe,w 25, αi 9 W/(m²·K).
    const double r1 = 0.240 / 0.81;
    const double r2 = 0.200 / 0.81 + 0.020 / (0.87 * 1.25);
    const double rs[] = {r1, r2};
    for (int i = 0; i < 2; ++i)
    {
        const CQVWallData& w = walls[i];
        SCOPED_TRACE(w.Name);
        EXPECT_NEAR(w.WallCharacter.CrXs, 1.0 / (1.0 / 9.0 + rs[i] + 1.0 / 18.0), 1e-9);
        EXPECT_NEAR(w.DjCrXs, 1.0 / (1.0 / 9.0 + rs[i] + 1.0 / 25.0), 1e-9);
        EXPECT_NEAR(w.NCrXs, 1.0 / (2.0 / 9.0 + rs[i]), 1e-9);
        EXPECT_TRUE(std::isfinite(w.WallCharacter.CrSj));
        EXPECT_TRUE(std::isfinite(w.WallCharacter.CrYc));
        EXPECT_GT(w.WallCharacter.CrSj, 1.0);
        EXPECT_DOUBLE_EQ(w.GetWHrXsData(), 18.0);
        EXPECT_DOUBLE_EQ(w.GetDjWHrXsData(), 25.0);
        EXPECT_DOUBLE_EQ(w.GetNHrXsData(), 9.0);
    }
}

TEST_F(TypeWallDataTest, ConstructionWithoutCompositionIsUndefinedNotASurfaceOnlyWall)
{
    const int code = Code("无构成", m_type.ID);
    Composition(Code("空构成", m_type.ID), "", "", ""); // a row with empty lists
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 1);
    ASSERT_EQ(walls.GetSize(), 2);
    EXPECT_EQ(walls[0].Name, "无构成");
    EXPECT_EQ(walls[0].BSCId, code);
    EXPECT_EQ(walls[0].GetTimbering().GetSize(), 0);
    EXPECT_DOUBLE_EQ(walls[0].GetWHrXsData(), 18.0); // it was still filled
    EXPECT_TRUE(std::isnan(walls[0].WallCharacter.CrXs));
    EXPECT_TRUE(std::isnan(walls[0].DjCrXs));
    EXPECT_TRUE(std::isnan(walls[0].NCrXs));
    // A composition without layers is no construction either: not the surface
    // resistances alone.
    EXPECT_TRUE(std::isnan(walls[1].WallCharacter.CrXs));
    EXPECT_TRUE(std::isnan(walls[1].DjCrXs));
}

// Damaged compositions are undefined, each for its own row only: the sound
// construction beside them keeps its coefficient.
TEST_F(TypeWallDataTest, DamagedCompositionsAreUndefinedForTheirRowOnly)
{
    const std::string brick = std::to_string(m_brick), mortar = std::to_string(m_mortar);
    Composition(Code("完好", m_type.ID), brick, "240.00", "1.00");
    Composition(Code("长度不一", m_type.ID), brick + "," + mortar, "240.00", "1.00,1.00");
    Composition(Code("厚度非数", m_type.ID), brick + "," + mortar, "240.00,abc", "1.00,1.00");
    Composition(Code("无此材质", m_type.ID), brick + ",9999", "240.00,20.00", "1.00,1.00");
    Composition(Code("无层", m_type.ID), "", "", "");
    Composition(Code("完好2", m_type.ID), mortar, "20.00", "1.00");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    ASSERT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 1);
    ASSERT_EQ(walls.GetSize(), 6);
    for (int i = 0; i < walls.GetSize(); ++i)
    {
        SCOPED_TRACE(walls[i].Name);
        const bool sound = walls[i].Name == "完好" || walls[i].Name == "完好2";
        EXPECT_EQ(std::isfinite(walls[i].WallCharacter.CrXs), sound);
        EXPECT_EQ(std::isfinite(walls[i].DjCrXs), sound);
        EXPECT_EQ(std::isfinite(walls[i].NCrXs), sound);
        EXPECT_EQ(std::isfinite(walls[i].WallCharacter.CrSj), sound);
        EXPECT_EQ(std::isfinite(walls[i].WallCharacter.CrYc), sound);
    }
    EXPECT_NEAR(walls[0].WallCharacter.CrXs, 1.0 / (1.0 / 9.0 + 0.24 / 0.81 + 1.0 / 18.0), 1e-9);
}

// A failed read is reported and never gives numbers: the materials table missing, or a
// composition row with text in a number column.
TEST_F(TypeWallDataTest, FailedMaterialOrRowReadGivesNoNumbers)
{
    Composition(Code("240砖墙", m_type.ID), std::to_string(m_brick), "240.00", "1.00");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    ASSERT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 1);
    ASSERT_TRUE(std::isfinite(walls[0].WallCharacter.CrXs));

    CQVBoundingStructure s;
    long id = walls[0].BSCId;
    // Only SQLite stores text in a number column; PostgreSQL refuses it.
    if (envcat_test::EngineName() != "postgresql")
    {
        ASSERT_TRUE(Db()->RunSql("update " + CompositionTable() + " set HaveDemoBMP='x'"));
        EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 0);
        ASSERT_EQ(walls.GetSize(), 1);
        EXPECT_TRUE(std::isnan(walls[0].WallCharacter.CrXs));
        EXPECT_EQ(admin.GetBS(s, id), 0);
        ASSERT_TRUE(Db()->RunSql("update " + CompositionTable() + " set HaveDemoBMP=0"));
    }
    Drop(envcat_test::MaterialTable());
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 0);
    ASSERT_EQ(walls.GetSize(), 1);
    EXPECT_TRUE(std::isnan(walls[0].WallCharacter.CrXs));
    EXPECT_EQ(admin.GetBS(s, id), 0);
}

// One construction with one stored composition: the layers it gives and its summer
// coefficient.
enum class Mat
{
    Brick,
    Mortar,
    Missing, // an id no material row has
};

struct LayerExpect
{
    Mat material;
    double thickM;
    double factor;
};

struct CompositionCase
{
    const char* what;
    std::vector<Mat> materials;
    const char* thickMm;
    const char* factors;
    std::vector<LayerExpect> layers;
    double resistance; // Σ d/(λ·a) in m²·K/W; NaN: the wall is undefined
};

class CompositionWallTest : public TypeWallDataTest,
                            public ::testing::WithParamInterface<CompositionCase>
{
protected:
    static constexpr int kMissing = 9999;

    int IdOf(Mat m) const
    {
        return m == Mat::Brick ? m_brick : m == Mat::Mortar ? m_mortar : kMissing;
    }
    static MaterialProps PropsOf(Mat m)
    {
        return m == Mat::Brick ? kBrick : m == Mat::Mortar ? kMortar : MaterialProps{"", 0, 0, 0};
    }
};

TEST_P(CompositionWallTest, GivesTheStoredLayersAndTheirCoefficient)
{
    const CompositionCase& c = GetParam();
    std::string ids;
    for (Mat m : c.materials)
        ids += (ids.empty() ? "" : ",") + std::to_string(IdOf(m));
    Composition(Code(c.what, m_type.ID), ids, c.thickMm, c.factors);
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    admin.GetBSCodeCWallDataAry(m_type, walls, true, m_crXs);
    ASSERT_EQ(walls.GetSize(), 1);
    const CQVArray<CQVTimberingData> layers = walls[0].GetTimbering();
    ASSERT_EQ(layers.GetSize(), static_cast<int>(c.layers.size()));
    for (size_t i = 0; i < c.layers.size(); ++i)
    {
        SCOPED_TRACE(i);
        const LayerExpect& e = c.layers[i];
        ExpectLayer(layers[static_cast<int>(i)], IdOf(e.material), PropsOf(e.material), e.thickM,
                    e.factor);
    }
    if (std::isnan(c.resistance))
    {
        EXPECT_TRUE(std::isnan(walls[0].WallCharacter.CrXs));
        EXPECT_TRUE(std::isnan(walls[0].DjCrXs));
    }
    else
    {
        EXPECT_NEAR(walls[0].WallCharacter.CrXs, 1.0 / (1.0 / 9.0 + c.resistance + 1.0 / 18.0),
                    1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Compositions, CompositionWallTest,
                         ::testing::Values(
                             // A missing material gives an empty layer, not the previous material.
                             CompositionCase{"MissingMaterial",
                                             {Mat::Brick, Mat::Missing},
                                             "240.00,20.00",
                                             "1.00,1.00",
                                             {{Mat::Brick, 0.24, 1.0}, {Mat::Missing, 0.02, 1.0}},
                                             std::nan("")},
                             // Short thickness and factor lists give 0 mm and factor 1 for the rest
                             // in the layers shown, and the wall is undefined.
                             CompositionCase{"ShortThicknessList",
                                             {Mat::Brick, Mat::Mortar},
                                             "240.00",
                                             "1.10",
                                             {{Mat::Brick, 0.24, 1.1}, {Mat::Mortar, 0.0, 1.0}},
                                             std::nan("")},
                             CompositionCase{"TwoSoundLayers",
                                             {Mat::Brick, Mat::Mortar},
                                             "240.00,20.00",
                                             "1.10,1.00",
                                             {{Mat::Brick, 0.24, 1.1}, {Mat::Mortar, 0.02, 1.0}},
                                             0.24 / (0.81 * 1.1) + 0.02 / 0.87}),
                         [](const auto& tc) { return std::string(tc.param.what); });

TEST_F(TypeWallDataTest, TypeWithoutConstructionsEmptiesTheArray)
{
    Code("别的类型", Type("混凝土墙", 1));
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    walls.Add(CQVWallData());
    walls.Add(CQVWallData());
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 1);
    EXPECT_EQ(walls.GetSize(), 0);
    walls.Add(CQVWallData());
    admin.GetBSCodeCWallDataAry(m_type, walls, false, m_crXs);
    EXPECT_EQ(walls.GetSize(), 0);
}

// A category's walls are handed over type by type in the order of the tree node,
// whatever the order of the types' IDs: each type with its own walls, a type without
// constructions with none; a failed read hands nothing over.
TEST_F(TypeWallDataTest, CategoryWallsComeTypeByTypeInTheTreesOrder)
{
    const int concrete = Type("混凝土墙", 1);
    const int empty = Type("空类型", 1);
    const int a = Code("240砖墙", m_type.ID);
    const int b = Code("200混凝土墙", concrete);
    const int c = Code("370砖墙", m_type.ID);
    for (int code : {a, b, c})
        Composition(code, std::to_string(m_brick), "240.00", "1.00");
    const std::map<int, std::vector<int>> wallsOf = {
        {m_type.ID, {a, c}}, {concrete, {b}}, {empty, {}}};

    CQVBSDataAdmin admin;
    CQVBSDataAdmin::tagBSNode category;
    category.Id = 1;
    std::map<int, CQVBSDataAdmin::tagBSNode> nodes;
    for (const auto& entry : wallsOf)
        nodes[entry.first].Id = entry.first;
    using Seen = std::vector<std::pair<int, std::vector<int>>>;
    Seen seen;
    const auto take = [&](const CQVBSDataAdmin::tagBSNode& type, const CQVArray<CQVWallData>& walls)
    {
        std::vector<int> ids;
        for (const CQVWallData& w : walls)
            ids.push_back(w.BSCId);
        seen.emplace_back(type.Id, ids);
    };
    const std::vector<std::vector<int>> orders = {
        {m_type.ID, concrete, empty}, {empty, concrete, m_type.ID}, {concrete, empty, m_type.ID}};
    for (const std::vector<int>& order : orders)
    {
        category.Children.clear();
        Seen expected;
        for (int id : order)
        {
            category.Children.push_back(&nodes[id]);
            expected.emplace_back(id, wallsOf.at(id));
        }
        seen.clear();
        EXPECT_EQ(admin.ForEachTreeTypeWalls(category, true, m_crXs, take), 1);
        EXPECT_EQ(seen, expected) << order[0] << "," << order[1] << "," << order[2];
    }

    Drop(CompositionTable());
    seen.clear();
    EXPECT_EQ(admin.ForEachTreeTypeWalls(category, true, m_crXs, take), 0);
    EXPECT_TRUE(seen.empty());
}

TEST_F(TypeWallDataTest, CheckedReadTellsAFailedQueryFromAnEmptyType)
{
    Composition(Code("240砖墙", m_type.ID), std::to_string(m_brick), "240.00", "1.00");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 1);
    EXPECT_EQ(walls.GetSize(), 1);
    Drop(CodeTable());
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 0);
    EXPECT_EQ(walls.GetSize(), 0);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(TypeWallDataTest, CheckedReadReportsAFailedCompositionRead)
{
    Composition(Code("240砖墙", m_type.ID), std::to_string(m_brick), "240.00", "1.00");
    Drop("BoundingStructure");
    CQVBSDataAdmin admin;
    CQVArray<CQVWallData> walls;
    // The wall is still listed (by name and id), but the caller learns that its layers
    // could not be read instead of seeing the surface resistances as a construction.
    EXPECT_EQ(admin.GetBSCodeCWallDataAryChecked(m_type, walls, true, m_crXs), 0);
    ASSERT_EQ(walls.GetSize(), 1);
    EXPECT_EQ(walls[0].GetTimbering().GetSize(), 0);
    EXPECT_TRUE(std::isnan(walls[0].WallCharacter.CrXs));
}

TEST_F(TypeWallDataTest, GetBSLoadsTheCompositionOrResetsTheStructure)
{
    const int code = Code("240砖墙", m_type.ID);
    const int row = Composition(code, std::to_string(m_brick) + "," + std::to_string(m_mortar),
                                "240.00,20.00", "1.00,1.25");
    CQVBSDataAdmin admin;
    CQVBoundingStructure s;
    long id = code;
    EXPECT_EQ(admin.GetBS(s, id), 1);
    EXPECT_EQ(id, code);
    EXPECT_EQ(s.ID, row);
    EXPECT_EQ(s.BSCId, code);
    EXPECT_EQ(s.TIdS, std::to_string(m_brick) + "," + std::to_string(m_mortar));
    ASSERT_EQ(s.GetLayerCount(), 2);
    EXPECT_DOUBLE_EQ(s.HouDuAry[1], 20.0);
    EXPECT_DOUBLE_EQ(s.XzXsAry[1], 1.25);

    long none = code + 100;
    EXPECT_EQ(admin.GetBS(s, none), 1);
    EXPECT_EQ(s.ID, 0);
    EXPECT_EQ(s.BSCId, 0);
    EXPECT_TRUE(s.TIdS.IsEmpty());
    EXPECT_EQ(s.GetLayerCount(), 0);
    EXPECT_EQ(s.HouDuAry.GetSize(), 0);

    Drop(CompositionTable());
    long again = code;
    EXPECT_EQ(admin.GetBS(s, again), 0) << "a failed read is seen";
    EXPECT_EQ(s.GetLayerCount(), 0);
}
// Why a construction has no values, as the browser shows it instead of them.
TEST_F(TypeWallDataTest, TheReasonOfAWallWithoutValuesNamesTheLayer)
{
    const std::string brick = std::to_string(m_brick), mortar = std::to_string(m_mortar);
    const struct
    {
        const char* name;
        std::string ids, thick, factors;
        bool composition;
        const char* reason;
    } cases[] = {
        {"无构成", "", "", "", false, "没有构造层"},
        {"空层", "", "", "", true, "没有构造层"},
        {"第三层已删", mortar + "," + brick + ",99999", "20,240,20", "1,1,1", true,
         "第 3 层的材质已不存在"},
        {"长度不一", mortar + "," + brick, "20", "1,1", true, "构造层数据有误"},
        {"非数字", mortar + ",x", "20,240", "1,1", true, "构造层数据有误"},
        {"完好", mortar + "," + brick, "20,240", "1,1", true, "无法计算"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int code = Code(c.name, m_type.ID);
        if (c.composition)
            Composition(code, c.ids, c.thick, c.factors);
        EXPECT_EQ(envcat::UndefinedWallReason(code), CString(c.reason));
    }
}
} // namespace
