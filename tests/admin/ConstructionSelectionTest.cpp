// The browser's current selection without a window: each transition from a given
// state, the anchor a full refresh reads, the evaluation a hand-back takes, and the
// rule for a typed surface coefficient.

#include "ConstructionSelection.h"
#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using envcat::ConstructionSelection;
using envcat_test::AdminDbTest;
using Deleted = ConstructionSelection::Deleted;
using Evaluation = ConstructionSelection::Evaluation;

// Two categories: 外墙 (id c1) with 砖墙 (t1: 砖墙240 with layers, 砖墙370 with layers)
// and 石墙 (t2: 石墙300 with layers); 屋面 (c2) with 平屋面 (t3: 平屋面100 with layers,
// 无构造 without a composition row).
class ConstructionSelectionTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        c1 = Category("外墙", 1);
        c2 = Category("屋面", 2);
        t1 = Type("砖墙", c1);
        t2 = Type("石墙", c1);
        t3 = Type("平屋面", c2);
        const int mt = MaterialType("测试");
        const std::string brick = std::to_string(Material("粘土砖", mt));
        k1 = Code("砖墙240", t1);
        Composition(k1, brick, "240", "1");
        k2 = Code("砖墙370", t1);
        Composition(k2, brick, "370", "1");
        k3 = Code("石墙300", t2);
        Composition(k3, brick, "300", "1");
        k4 = Code("平屋面100", t3);
        Composition(k4, brick, "100", "1");
        bare = Code("无构造", t3);
    }

    // The wall of a construction as the names grid gets it, evaluated with crXs.
    CQVWallData Row(int typeId, int codeId, const CQVCrXs& crXs = CQVCrXs())
    {
        CQVBSType type;
        type.ID = typeId;
        CQVArray<CQVWallData> walls;
        EXPECT_EQ(m_admin.GetBSCodeCWallDataAryChecked(type, walls, true, crXs), 1);
        for (const CQVWallData& w : walls)
            if (w.BSCId == codeId)
                return w;
        ADD_FAILURE() << "no row " << codeId;
        return CQVWallData();
    }

    CQVBSDataAdmin m_admin;
    int c1 = 0, c2 = 0, t1 = 0, t2 = 0, t3 = 0, k1 = 0, k2 = 0, k3 = 0, k4 = 0, bare = 0;
};

// What is current after the steps: ids of category, type, construction and of the wall,
// and whether a construction is current (its wall taken, so it has a name).
// The wall id of a wall that stands for no construction.
const int kNoWall = -1;

struct State
{
    int category, type, code, wall;
    bool current;
};

TEST_F(ConstructionSelectionTest, Transitions)
{
    using Step = std::function<void(ConstructionSelection&)>;
    const Step takeK1 = [&](ConstructionSelection& s) { s.TakeRow(Row(t1, k1), m_admin); };
    const Step typeT3 = [&](ConstructionSelection& s) { s.SelectType(c2, t3); };
    const Step anchor = [](ConstructionSelection& s) { s.ReadAnchor(); };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        State want;
    };
    const Case cases[] = {
        {"a row's wall is taken with its records", {takeK1}, {0, 0, k1, k1, true}},
        {"the root clears everything",
         {takeK1, [](ConstructionSelection& s) { s.SelectRoot(); }},
         {0, 0, 0, kNoWall, false}},
        {"a category clears type and construction",
         {takeK1, [&](ConstructionSelection& s) { s.SelectCategory(c2); }},
         {c2, 0, 0, kNoWall, false}},
        {"a type clicked away keeps the construction's wall",
         {takeK1, typeT3},
         {c2, t3, 0, k1, true}},
        {"after a construction delete the type is left",
         {[&](ConstructionSelection& s) { s.SelectType(c1, t1); }, takeK1,
          [](ConstructionSelection& s) { s.AnchorAfterDelete(Deleted::Construction); }},
         {c1, t1, 0, kNoWall, false}},
        {"after a type delete the category is left, not another type's construction",
         {takeK1, typeT3, [](ConstructionSelection& s) { s.AnchorAfterDelete(Deleted::Type); }},
         {c2, 0, 0, kNoWall, false}},
        {"the anchor reads a preset construction with its type and category",
         {[&](ConstructionSelection& s) { s.PresetConstruction(k3, false); }, anchor},
         {c1, t2, k3, k3, false}},
        {"the anchor reads the construction of the wall's id",
         {[&](ConstructionSelection& s) { s.m_wallData.BSCId = k4; }, anchor},
         {c2, t3, k4, k4, false}},
        {"the anchor of the current construction keeps its wall",
         {takeK1, typeT3, [&](ConstructionSelection& s) { s.PresetConstruction(k1, false); },
          anchor},
         {c1, t1, k1, k1, true}},
        {"an anchor construction that is gone falls to the type",
         {[&](ConstructionSelection& s) { s.SelectType(c1, t2); },
          [](ConstructionSelection& s) { s.PresetConstruction(99999, true); }, anchor},
         {c1, t2, 0, kNoWall, false}},
        {"an anchor type that is gone falls to the category",
         {[&](ConstructionSelection& s) { s.SelectType(c1, t2); },
          [](ConstructionSelection& s) { s.m_bsType.ID = 99999; }, anchor},
         {c1, 0, 0, kNoWall, false}},
        {"a saved or picked construction anchors the next refresh",
         {takeK1,
          [&](ConstructionSelection& s)
          {
              CQVBSType type;
              type.ReadData(t3, nullptr);
              CQVBSCode code;
              code.ReadData(k4, nullptr);
              s.SelectConstruction(type, code);
          },
          anchor},
         {c2, t3, k4, k4, false}},
        {"a preset category is read",
         {[&](ConstructionSelection& s) { s.PresetCategory(c2); }},
         {c2, 0, 0, kNoWall, false}},
        {"a preset category that names no row leaves none",
         {[](ConstructionSelection& s) { s.PresetCategory(99999); }},
         {0, 0, 0, kNoWall, false}},
        {"preset names select nothing",
         {[](ConstructionSelection& s) { s.PresetNames("砖墙", "砖墙240"); }, anchor},
         {0, 0, 0, kNoWall, false}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConstructionSelection s;
        for (const Step& step : c.steps)
            step(s);
        EXPECT_EQ(s.m_bsCategory.ID, c.want.category);
        EXPECT_EQ(s.m_bsType.ID, c.want.type);
        EXPECT_EQ(s.m_bsCode.ID, c.want.code);
        EXPECT_EQ(s.m_wallData.BSCId, c.want.wall);
        EXPECT_EQ(s.IsConstructionCurrent(), c.want.current);
        // The composition row is the current construction's, or none.
        EXPECT_TRUE(s.m_boundingStructure.BSCId == 0 || s.m_boundingStructure.BSCId == c.want.code)
            << s.m_boundingStructure.BSCId;
    }
}

TEST_F(ConstructionSelectionTest, EvaluateCurrentGivesTheGridsWallOrSaysWhyNot)
{
    CQVCrXs crXs;
    crXs.SetWHrXs(25.0);
    crXs.SetNHrXs(9.0);
    struct Case
    {
        const char* name;
        int type, code;                  // the row taken (code 0: none)
        std::function<void()> meanwhile; // what happens in the catalog after the take
        Evaluation want;
    };
    const Case cases[] = {
        {"nothing current", 0, 0, [] {}, Evaluation::Nothing},
        {"a construction with layers", t1, k1, [] {}, Evaluation::Evaluated},
        {"a construction without a composition row", t3, bare, [] {}, Evaluation::Undefined},
        {"a construction deleted meanwhile", t1, k2,
         [&] { ASSERT_TRUE(Db()->RunSql("delete from BSCode where ID=?", {k2})); },
         Evaluation::Gone},
        {"the compositions cannot be read", t2, k3, [&] { Drop(envcat_test::CompositionTable()); },
         Evaluation::ReadFailed},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ConstructionSelection s;
        CQVWallData taken;
        if (c.code)
        {
            // Taken unevaluated, as with auto-calculate off.
            CQVBSType type;
            type.ID = c.type;
            CQVArray<CQVWallData> walls;
            m_admin.GetBSCodeCWallDataAryChecked(type, walls, false, crXs);
            for (const CQVWallData& w : walls)
                if (w.BSCId == c.code)
                    taken = w;
            ASSERT_EQ(taken.BSCId, c.code);
            s.TakeRow(taken, m_admin);
        }
        const CQVWallData want =
            c.want == Evaluation::Evaluated ? Row(c.type, c.code, crXs) : taken;
        c.meanwhile();
        EXPECT_EQ(s.EvaluateCurrent(m_admin, crXs), c.want);
        // Only a defined evaluation replaces the wall.
        EXPECT_EQ(s.m_wallData.BSCId, want.BSCId);
        if (c.want == Evaluation::Evaluated)
        {
            EXPECT_DOUBLE_EQ(s.m_wallData.WallCharacter.CrXs, want.WallCharacter.CrXs);
            EXPECT_DOUBLE_EQ(s.m_wallData.DjCrXs, want.DjCrXs);
            EXPECT_DOUBLE_EQ(s.m_wallData.NCrXs, want.NCrXs);
            EXPECT_DOUBLE_EQ(s.m_wallData.GetWHrXsData(), 25.0);
            EXPECT_TRUE(envcat::IsWallEvaluated(s.m_wallData));
        }
        else if (c.code)
        {
            EXPECT_FALSE(envcat::IsWallEvaluated(s.m_wallData));
        }
    }
}

TEST(SurfaceCoefficientTest, AFiniteNumberGreaterThanZeroIsAccepted)
{
    const std::pair<const char*, double> accepted[] = {
        {"19", 19.0}, {" 8.7 ", 8.7}, {"1e1", 10.0}, {"+23", 23.0}, {".5", 0.5}};
    for (const auto& [text, want] : accepted)
    {
        SCOPED_TRACE(text);
        double v = -1;
        EXPECT_TRUE(envcat::ParseSurfaceCoefficient(text, v));
        EXPECT_DOUBLE_EQ(v, want);
    }
    for (const char* text : {"", " ", "-", "1e", "1e+", "0", "-0", "-3", "1e400", "1e-400", "inf",
                             "nan", "abc", "1.2.3", "12x", "1,5"})
    {
        SCOPED_TRACE(text);
        double v = 7.0;
        EXPECT_FALSE(envcat::ParseSurfaceCoefficient(text, v));
        EXPECT_EQ(v, 7.0);
    }
}
} // namespace
