// The evaluation's fixed orders (setters, coefficient setters, Cal runs), the grid-text
// conversion and the thickness correction's decisions, with recording test doubles.

#include "CQVMateralData.h"
#include "ConstructionEvaluation.h"
#include "ThicknessCorrection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using envcat::LayerIdentity;

struct RecordingLayer
{
    std::vector<std::string> calls;
    void SetStuffID(long) { calls.push_back("SetStuffID"); }
    void SetStuffName(const CString&) { calls.push_back("SetStuffName"); }
    void SetBRr(double) { calls.push_back("SetBRr"); }
    void SetDrXs(double) { calls.push_back("SetDrXs"); }
    void SetGMD(double) { calls.push_back("SetGMD"); }
    void SetThick(double) { calls.push_back("SetThick"); }
    void SetDrXsXz(double) { calls.push_back("SetDrXsXz"); }
};

TEST(FillLayer, SetterOrderPerCallSite)
{
    struct Case
    {
        LayerIdentity identity;
        std::vector<std::string> calls;
    } cases[] = {
        {LayerIdentity::None, {"SetBRr", "SetDrXs", "SetGMD", "SetThick", "SetDrXsXz"}},
        {LayerIdentity::IdAndNameFirst,
         {"SetStuffID", "SetStuffName", "SetBRr", "SetDrXs", "SetGMD", "SetThick", "SetDrXsXz"}},
        {LayerIdentity::IdLast,
         {"SetBRr", "SetDrXs", "SetGMD", "SetThick", "SetDrXsXz", "SetStuffID"}},
    };
    CQVMateralData material;
    for (const Case& c : cases)
    {
        RecordingLayer layer;
        envcat::FillLayer(layer, material, 240, 1.0, c.identity);
        EXPECT_EQ(layer.calls, c.calls) << static_cast<int>(c.identity);
    }
}

TEST(FillLayer, ThicknessInMetresAndIdentity)
{
    CQVMateralData material;
    material.SetStuffID(7);
    material.SetStuffName("钢筋混凝土");
    material.SetGMD(2500);
    material.SetDrXs(1.74);
    material.SetBRr(0.92);
    CQVTimberingData layer;
    envcat::FillLayer(layer, material, 240, 1.2, LayerIdentity::IdAndNameFirst);
    EXPECT_DOUBLE_EQ(layer.GetThick(), 0.24);
    EXPECT_DOUBLE_EQ(layer.GetDrXsXz(), 1.2);
    EXPECT_EQ(layer.GetStuffID(), 7);
    EXPECT_EQ(layer.GetStuffName(), "钢筋混凝土");
    CQVTimberingData editor;
    envcat::FillLayer(editor, material, 1.00, 1.0, LayerIdentity::None);
    EXPECT_DOUBLE_EQ(editor.GetThick(), 0.001);
    EXPECT_TRUE(editor.GetStuffName().IsEmpty()) << "the editor's layers carry no name";
}

// A wall that records what the evaluation and the thickness correction ask of it.
struct RecordingWall
{
    std::vector<std::string> calls;
    QVTheory::tagQVWALLCHARACTER WallCharacter;
    double DjCrXs = 0.0;
    int answerPosition = -1;
    double answerThick = 0.0;
    Nerova::ErrorType winterError = Nerova::ErrorNone;
    Nerova::ErrorType summerError = Nerova::ErrorNone;

    void SetTimbering(const CQVArray<CQVTimberingData>& l, bool)
    {
        calls.push_back("SetTimbering:" + std::to_string(l.GetSize()));
    }
    void SetDjWHrXsData(double v, bool) { calls.push_back("SetDjWHrXsData:" + Num(v)); }
    void SetWHrXsData(double v, bool) { calls.push_back("SetWHrXsData:" + Num(v)); }
    void SetNHrXsData(double v, bool) { calls.push_back("SetNHrXsData:" + Num(v)); }
    void SetThermalMethod(Nerova::ThermalMethod m)
    {
        calls.push_back(std::string("SetThermalMethod:") + Nerova::ThermalMethodName(m));
    }
    Nerova::ErrorType Cal(int season)
    {
        calls.push_back("Cal:" + std::to_string(season));
        return season ? winterError : summerError;
    }
    void CurrectThick(double, int& position, double& thick)
    {
        calls.push_back("CurrectThick");
        position = answerPosition;
        thick = answerThick;
    }
    void CurrectDjThick(double, int& position, double& thick)
    {
        calls.push_back("CurrectDjThick");
        position = answerPosition;
        thick = answerThick;
    }
    static std::string Num(double v) { return std::to_string(static_cast<int>(v * 10)); }
};

const envcat::SurfaceCoefficients kCoefficients{19.0, 23.0, 8.7};

TEST(FillAndCalculate, OneFillingOrderThenTheSeasonsAsked)
{
    using envcat::Seasons;
    const std::vector<std::string> filling = {"SetTimbering:1", "SetDjWHrXsData:230",
                                              "SetWHrXsData:190", "SetNHrXsData:87",
                                              "SetThermalMethod:ISO13786"};
    const struct
    {
        Seasons seasons;
        std::vector<std::string> cals;
    } cases[] = {
        {Seasons::WinterThenSummer, {"Cal:1", "Cal:0"}},
        {Seasons::WinterOnly, {"Cal:1"}},
        {Seasons::SummerOnly, {"Cal:0"}},
    };
    CQVArray<CQVTimberingData> layers;
    layers.Add(CQVTimberingData());
    for (const auto& c : cases)
    {
        RecordingWall wall;
        envcat::FillAndCalculate(wall, layers, kCoefficients, Nerova::ThermalMethodISO13786,
                                 c.seasons);
        std::vector<std::string> expected = filling;
        expected.insert(expected.end(), c.cals.begin(), c.cals.end());
        EXPECT_EQ(wall.calls, expected) << static_cast<int>(c.seasons);
    }
}

TEST(FillAndCalculate, GivesTheFirstErrorOfTheCalculationsThatRan)
{
    using envcat::Seasons;
    const CQVArray<CQVTimberingData> none;
    RecordingWall wall;
    wall.winterError = Nerova::ErrorSurfaceCoefficient;
    wall.summerError = Nerova::ErrorOverflow;
    EXPECT_EQ(envcat::FillAndCalculate(wall, none, kCoefficients, Nerova::ThermalMethodGB50176),
              Nerova::ErrorSurfaceCoefficient);
    EXPECT_EQ(envcat::FillAndCalculate(wall, none, kCoefficients, Nerova::ThermalMethodGB50176,
                                       Seasons::SummerOnly),
              Nerova::ErrorOverflow);
    wall.winterError = Nerova::ErrorNone;
    EXPECT_EQ(envcat::FillAndCalculate(wall, none, kCoefficients, Nerova::ThermalMethodGB50176),
              Nerova::ErrorOverflow);
    wall.summerError = Nerova::ErrorNone;
    EXPECT_EQ(envcat::FillAndCalculate(wall, none, kCoefficients, Nerova::ThermalMethodGB50176),
              Nerova::ErrorNone);
}

TEST(CorrectThicknessOn, Decisions)
{
    struct Case
    {
        const char* what;
        int season;
        double current, target;
        int answerPosition;
        double answerThick;
        bool insideDeadBand;
        int position;
        const char* text;
        bool unreachable;
        const char* cal;
        const char* hostCall; // "" when the host is not asked
    } cases[] = {
        {"summer equal", 0, 0.50, 0.50, 1, 0.1, true, -1, "", false, "Cal:0", ""},
        {"summer within 0.01", 0, 0.50, 0.509, 1, 0.1, true, -1, "", false, "Cal:0", ""},
        {"summer 0.01 away", 0, 0.50, 0.51, 1, 0.24, false, 1, "240", false, "Cal:0",
         "CurrectThick"},
        {"winter answer", 1, 0.80, 0.40, 1, 0.24, false, 1, "240", false, "Cal:1",
         "CurrectDjThick"},
        {"exactly 0 m is reachable", 0, 0.50, 0.60, 2, 0.0, false, 2, "0", false, "Cal:0",
         "CurrectThick"},
        {"no layer", 0, 0.50, 0.20, -1, 0.3, false, -1, "", false, "Cal:0", "CurrectThick"},
        {"rounds to whole mm", 0, 0.50, 0.20, 0, 0.0456, false, 0, "46", false, "Cal:0",
         "CurrectThick"},
    };
    for (const Case& c : cases)
    {
        RecordingWall wall;
        wall.WallCharacter.CrXs = c.season ? 9.9 : c.current;
        wall.DjCrXs = c.season ? c.current : 9.9;
        wall.answerPosition = c.answerPosition;
        wall.answerThick = c.answerThick;
        const envcat::ThicknessCorrection r =
            envcat::CorrectThicknessOn(wall, CQVArray<CQVTimberingData>(), kCoefficients,
                                       Nerova::ThermalMethodGB50176, c.season, c.target);
        EXPECT_EQ(r.InsideDeadBand, c.insideDeadBand) << c.what;
        EXPECT_EQ(r.Position, c.position) << c.what;
        EXPECT_EQ(r.ThickText, c.text) << c.what;
        EXPECT_EQ(r.Unreachable, c.unreachable) << c.what;
        std::vector<std::string> expected = {"SetTimbering:0",           "SetDjWHrXsData:230",
                                             "SetWHrXsData:190",         "SetNHrXsData:87",
                                             "SetThermalMethod:GB50176", c.cal};
        if (*c.hostCall)
            expected.push_back(c.hostCall); // exactly one host call, never an iteration
        EXPECT_EQ(wall.calls, expected) << c.what;
    }
}

// A negative or undefined thickness from the host means the target cannot be reached:
// no cell text (never "0"), and the coefficient of the wall with that layer at 0 mm,
// calculated for the same season only.
TEST(CorrectThicknessOn, UnreachableTargetGivesNoTextAndTheReachableCoefficient)
{
    struct Case
    {
        const char* what;
        int season;
        double answerThick;
        const char* cal;
        const char* hostCall;
    } cases[] = {
        {"summer negative", 0, -0.05, "Cal:0", "CurrectThick"},
        {"winter NaN", 1, std::nan(""), "Cal:1", "CurrectDjThick"},
    };
    for (const Case& c : cases)
    {
        struct ThinWall : RecordingWall
        {
            double thickOfLayer1 = -1.0;
            void SetTimbering(const CQVArray<CQVTimberingData>& l, bool b)
            {
                RecordingWall::SetTimbering(l, b);
                thickOfLayer1 = l[1].GetThick();
            }
            Nerova::ErrorType Cal(int season)
            {
                const Nerova::ErrorType error = RecordingWall::Cal(season);
                if (thickOfLayer1 == 0.0) // the second fill: the layer at 0 mm
                    (season ? DjCrXs : WallCharacter.CrXs) = 0.75;
                return error;
            }
        } wall;
        wall.WallCharacter.CrXs = 0.5;
        wall.DjCrXs = 0.5;
        wall.answerPosition = 1;
        wall.answerThick = c.answerThick;
        CQVArray<CQVTimberingData> layers;
        for (int i = 0; i < 3; ++i)
        {
            CQVTimberingData layer;
            layer.SetThick(0.1);
            layers.Add(layer);
        }
        const envcat::ThicknessCorrection r = envcat::CorrectThicknessOn(
            wall, layers, kCoefficients, Nerova::ThermalMethodGB50176, c.season, 2.0);
        EXPECT_TRUE(r.Unreachable) << c.what;
        EXPECT_EQ(r.Position, 1) << c.what;
        EXPECT_EQ(r.ThickText, "") << c.what;
        EXPECT_DOUBLE_EQ(r.ReachableU, 0.75) << c.what;
        const std::vector<std::string> expected = {
            "SetTimbering:3",  "SetDjWHrXsData:230",       "SetWHrXsData:190",
            "SetNHrXsData:87", "SetThermalMethod:GB50176", c.cal,
            c.hostCall,        "SetTimbering:3",           c.cal};
        EXPECT_EQ(wall.calls, expected) << c.what;
    }
}

TEST(LayerGrid, TextsConvertLikeAtoiAndAtof)
{
    std::vector<envcat::LayerGridRow> grid = {
        {"水泥砂浆", "20", "1.00", "7"},
        {"砖", "240", "1.0", "12"},
        {"砖", "-20", "1.00", "12"},      // negative thickness
        {"?", "abc", "", "x"},            // letters, empty factor, no id
        {"空格", " 1.00", " 1.2x", " 5"}, // leading white space, trailing junk
    };
    EXPECT_TRUE(envcat::CurrectHouDu(grid));
    EXPECT_EQ(grid[2].ThickText, "0");
    EXPECT_EQ(grid[3].ThickText, "abc") << "texts that are not numbers stay";
    EXPECT_FALSE(envcat::CurrectHouDu(grid)) << "nothing left to repair";

    const std::vector<envcat::LayerRow> rows = envcat::LayerRowsFromGrid(grid);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].MaterialId, 7) << "the top row is the outer face";
    EXPECT_DOUBLE_EQ(rows[1].ThickMm, 240.0);
    EXPECT_EQ(rows[1].MaterialId, rows[2].MaterialId) << "the same material twice: two layers";
    EXPECT_DOUBLE_EQ(rows[2].ThickMm, 0.0);
    EXPECT_DOUBLE_EQ(rows[3].ThickMm, 0.0);
    EXPECT_DOUBLE_EQ(rows[3].XzXs, 0.0);
    EXPECT_EQ(rows[3].MaterialId, 0);
    EXPECT_DOUBLE_EQ(rows[4].ThickMm, 1.0);
    EXPECT_DOUBLE_EQ(rows[4].XzXs, 1.2);
    EXPECT_EQ(rows[4].MaterialId, 5);
}

TEST(ThicknessText, WholeMillimetres)
{
    EXPECT_EQ(envcat::ThicknessText(0.24), "240");
    EXPECT_EQ(envcat::ThicknessText(0.0004), "0");
    EXPECT_EQ(envcat::ThicknessText(-0.1), "0");
    EXPECT_EQ(envcat::ThicknessText(std::nan("")), "0");
}
} // namespace
