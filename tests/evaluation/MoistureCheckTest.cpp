// The two moisture checks on layer lists: hand-worked values, and "not possible" with
// its reason whenever an input is missing.

#include "MoistureCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using envcat::MoistureLayer;

MoistureLayer Layer(const char* name, double thickMm, double lambdaC, double density, double mu,
                    double maxGain = NAN)
{
    MoistureLayer l;
    l.Name = name;
    l.ThickM = thickMm / 1000.0;
    l.ConductivityC = lambdaC;
    l.Density = density;
    l.HasVapour = !std::isnan(mu);
    l.Permeability = std::isnan(mu) ? 0.0 : mu;
    l.MaxGain = maxGain;
    return l;
}

// A thin sheet (felt, film): its vapour resistance H as a whole, no permeability.
MoistureLayer Sheet(const char* name, double thickMm, double lambdaC, double density, double h)
{
    MoistureLayer l = Layer(name, thickMm, lambdaC, density, 0.0);
    l.Resistance = h;
    return l;
}

// The condensation example of 刘加平《建筑物理》(热环境例题, 例 2), outer face first:
// vibrated brick panel 140 (λ 0.81, H 2098.95), foam concrete 50 (λ 0.19, H 251.51,
// taken as ρ0 500 with the 4 % GB 50176 allows porous concrete), lime mortar 20
// (λ 0.81, H 166.67); room 16 °C / 60 %, heating period −4.0 °C / 50 % for 125 days,
// Ri 0.115, Re 0.043. The physics suite hand-works its plane: rate 0.54299 g/(m²·h) at
// the foam concrete's outer face; Δw = 24·125·0.54299/(10·500·0.05) = 6.516 % > 4 %,
// and the needed H0,i = 566.90 against the actual 418.18 m²·h·Pa/g.
std::vector<MoistureLayer> TextbookWall()
{
    return {Layer("振动砖板", 140, 0.81, 1800, 0.14 / 2098.95),
            Layer("泡沫混凝土", 50, 0.19, 500, 0.05 / 251.51, 4.0),
            Layer("石灰砂浆", 20, 0.81, 1600, 0.02 / 166.67)};
}

envcat::MoistureConditions TextbookConditions()
{
    envcat::MoistureConditions m;
    m.InsideC = 16.0;
    m.InsideRH = 60.0;
    m.OutsideDesignC = -4.0;
    m.OutsideMeanC = -4.0;
    m.OutsideMeanRH = 50.0;
    m.HeatingDays = 125.0;
    return m;
}

const envcat::SurfaceCoefficients kTextbookSurfaces{1.0 / 0.043, 1.0 / 0.043, 1.0 / 0.115};

TEST(MoistureCheckTest, TextbookWallCondensesBeyondTheAllowance)
{
    const envcat::MoistureChecks c =
        envcat::CheckMoisture(TextbookWall(), kTextbookSurfaces, TextbookConditions());
    ASSERT_TRUE(c.Condensation.Possible) << c.Condensation.Reason;
    ASSERT_EQ(c.Condensation.Planes.size(), 1u);
    const envcat::CondensationPlaneCheck& p = c.Condensation.Planes[0];
    EXPECT_EQ(p.Interface, 1);
    EXPECT_EQ(p.Layer, 1);
    EXPECT_EQ(p.LayerName, "泡沫混凝土");
    EXPECT_NEAR(p.RateG_m2h, 0.54299, 1e-4);
    EXPECT_NEAR(p.GainPct, 6.516, 0.002);
    EXPECT_EQ(p.MaxGainPct, 4.0);
    EXPECT_NEAR(p.InnerH, 418.18, 0.005);
    EXPECT_NEAR(p.RequiredInnerH, 566.90, 0.1);
    EXPECT_TRUE(p.Judged);
    EXPECT_FALSE(p.Passes);
    // The standard's interface is the same plane here (the foam concrete's outer face,
    // the brick panel outside it), with the same figures; it gives the verdict.
    ASSERT_EQ(c.Condensation.Interfaces.size(), 1u);
    const envcat::CondensationInterfaceCheck& i = c.Condensation.Interfaces[0];
    EXPECT_EQ(i.Interface, 1);
    EXPECT_EQ(i.Layer, 1);
    EXPECT_NEAR(i.RateG_m2h, 0.54299, 1e-4);
    EXPECT_NEAR(i.GainPct, 6.516, 0.002);
    EXPECT_NEAR(i.InnerH, 418.18, 0.005);
    EXPECT_NEAR(i.OuterH, 2098.95, 0.005);
    EXPECT_NEAR(i.RequiredInnerH, 566.90, 0.1);
    EXPECT_TRUE(i.Judged);
    EXPECT_FALSE(i.Passes);
    EXPECT_TRUE(c.Condensation.Judged);
    EXPECT_FALSE(c.Condensation.Passes);

    // Inner surface: θi = 16 − 20·0.115/0.618689 = 12.2825 °C; dew point of 16 °C / 60 %
    // (p = 1090.37 Pa): ln(1090.37/610.5) = 0.579992, 237.3·0.579992/16.689008 = 8.247 °C;
    // margin 4.036 K (hand-worked).
    ASSERT_TRUE(c.Surface.Possible) << c.Surface.Reason;
    EXPECT_NEAR(c.Surface.SurfaceC, 12.2825, 1e-3);
    EXPECT_NEAR(c.Surface.DewPointC, 8.247, 1e-3);
    EXPECT_NEAR(c.Surface.MarginK, 4.036, 2e-3);
    EXPECT_TRUE(c.Surface.Passes);
}

TEST(MoistureCheckTest, InsulatedBrickWallPassesBoth)
{
    // The physics suite's insulated brick wall at 18 °C / 60 %, −10 °C design and
    // −1.6 °C / 50 % heating mean: no plane; θi = 16.7929 °C against a dew point of
    // 10.126 °C, margin 6.667 K (hand-worked).
    const std::vector<MoistureLayer> wall = {
        Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5), Layer("EPS", 80, 0.039 * 1.2, 20, 1.2e-5, 15.0),
        Layer("砖", 370, 0.57, 1800, 1.05e-4), Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5)};
    const envcat::MoistureChecks c =
        envcat::CheckMoisture(wall, envcat::SurfaceCoefficients{1.0 / 0.04, 1.0 / 0.04, 1.0 / 0.11},
                              envcat::MoistureConditions());
    ASSERT_TRUE(c.Condensation.Possible);
    EXPECT_TRUE(c.Condensation.Planes.empty());
    EXPECT_TRUE(c.Condensation.Passes);
    ASSERT_TRUE(c.Surface.Possible);
    EXPECT_NEAR(c.Surface.SurfaceC, 16.7929, 1e-3);
    EXPECT_NEAR(c.Surface.MarginK, 6.667, 2e-3);
    EXPECT_TRUE(c.Surface.Passes);
}

TEST(MoistureCheckTest, ColdSurfaceFailsTheSurfaceCheck)
{
    // 240 mm of concrete alone at −20 °C outside: R0 = 1/8.7 + 0.24/1.74 + 1/23 =
    // 0.296352; θi = 18 − 38·0.114943/0.296352 = 3.261 °C < 10.126 °C (hand-worked).
    envcat::MoistureConditions m;
    m.OutsideDesignC = -20.0;
    const envcat::MoistureChecks c =
        envcat::CheckMoisture({Layer("钢筋混凝土", 240, 1.74, 2500, 1.58e-5)},
                              envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, m);
    ASSERT_TRUE(c.Surface.Possible);
    EXPECT_NEAR(c.Surface.SurfaceC, 3.261, 1e-3);
    EXPECT_FALSE(c.Surface.Passes);
    EXPECT_LT(c.Surface.MarginK, 0.0);
}

struct NotPossibleCase
{
    const char* what;
    std::vector<MoistureLayer> layers;
    bool surfacePossible;
    const char* reasonPart;
};

TEST(MoistureCheckTest, MissingInputsMakeTheCheckNotPossible)
{
    const NotPossibleCase cases[] = {
        {"a layer without vapour data",
         {Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5), Layer("无数据板", 50, 0.04, 30, NAN)},
         true,
         "「无数据板」没有蒸汽渗透系数或蒸汽渗透阻"},
        {"two materials without vapour data, each named once",
         {Layer("无数据甲", 20, 0.93, 1800, NAN), Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5),
          Layer("无数据乙", 50, 0.04, 30, NAN), Layer("无数据甲", 20, 0.93, 1800, NAN)},
         true,
         "材料「无数据甲」、「无数据乙」没有蒸汽渗透系数或蒸汽渗透阻，"},
        {"a negative permeability",
         {Layer("钢板", 1.5, 58.2, 7850, -1e-5), Layer("岩棉", 40, 0.05, 80, 7.2e-4)},
         true,
         "「钢板」的蒸汽渗透系数无效"},
        {"a thin sheet with a permeability beside its resistance",
         {[]
          {
              MoistureLayer both = Sheet("油毡", 4, 0.17, 600, 1107.0);
              both.Permeability = 1.44e-8;
              return both;
          }()},
         true,
         "「油毡」的蒸汽渗透阻无效"},
        {"a thin sheet whose resistance is 0",
         {Sheet("薄膜", 0.2, 0.4, 900, 0.0), Layer("岩棉", 40, 0.05, 80, 7.2e-4)},
         true,
         "「薄膜」的蒸汽渗透阻无效"},
        {"no layers", {}, true, "无构造层"},
        {"a layer without conductivity",
         {Layer("坏材料", 20, 0.0, 1800, 2.1e-5)},
         false,
         "「坏材料」的厚度或导热系数无效"},
    };
    for (const auto& c : cases)
    {
        const envcat::MoistureChecks r = envcat::CheckMoisture(
            c.layers, envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions());
        EXPECT_FALSE(r.Condensation.Possible) << c.what;
        EXPECT_NE(r.Condensation.Reason.find(c.reasonPart), std::string::npos)
            << c.what << ": " << r.Condensation.Reason;
        EXPECT_TRUE(r.Condensation.Planes.empty()) << c.what;
        EXPECT_EQ(r.Surface.Possible, c.surfacePossible) << c.what << ": " << r.Surface.Reason;
    }
}

// A vapour-tight layer (permeability 0) lets no vapour through: the room's pressure
// stands on every interface on its room side, the outdoor one on its outdoor side, and
// vapour condenses only where an interface's saturation pressure lies below its side's.
struct TightCase
{
    const char* what;
    std::vector<MoistureLayer> layers;
    std::vector<int> saturated; // interfaces where the side's pressure exceeds saturation
    std::vector<char> side;     // per interface: 'e' outdoor, 'i' room, '-' enclosed
    const char* reasonPart;
};

TEST(MoistureCheckTest, AVapourTightLayerDecidesTheInternalCheckWithoutFlow)
{
    const MoistureLayer steel = Layer("钢板", 1.5, 58.2, 7850, 0.0);
    const MoistureLayer mortar = Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5);
    const MoistureLayer rockWool = Layer("岩棉", 50, 0.05, 80, 7.2e-4, 5.0);
    const TightCase cases[] = {
        {"tight on the room side",
         {Layer("钢筋混凝土", 200, 1.74, 2500, 1.58e-5), steel},
         {},
         {'e', 'e', 'i'},
         "「钢板」不透水蒸气，构造内无水蒸气渗透，不产生内部冷凝"},
        // The cold face of the insulation behind an outer sheet: R0 = 1/8.7 + 1/23 +
        // 1.0215 = 1.1800, q = 19.6/1.1800 = 16.61 W/m², θ = −1.6 + 16.61·0.0435 =
        // −0.88 °C, Ps (over ice) 567.8 Pa against the room's 0.6·2062.9 = 1237.7 Pa.
        {"tight on the outdoor side",
         {steel, rockWool, mortar},
         {1},
         {'e', 'i', 'i', 'i'},
         "界面 1（「钢板」与「岩棉」之间）温度 -0.88°C，饱和水蒸气分压 567.8 Pa 低于室内水蒸气分压 "
         "Pi 1237.7 Pa，产生冷凝"},
        // A foil between two insulations: its room-side face is at 8.17 °C (Ps 1084 Pa);
        // the outer insulation's faces only see the outdoor 267 Pa.
        {"tight between two porous layers",
         {mortar, Layer("EPS", 50, 0.047, 20, 1.2e-5, 15.0), Layer("铝箔", 1, 203, 2700, 0.0),
          rockWool, mortar},
         {3},
         {'e', 'e', 'e', 'i', 'i', 'i'},
         "界面 3（「铝箔」与「岩棉」之间）"},
        {"two tight layers enclosing an insulation",
         {steel, Layer("岩棉", 40, 0.05, 80, 7.2e-4, 5.0), steel},
         {},
         {'e', '-', '-', 'i'},
         "「钢板」不透水蒸气，构造内无水蒸气渗透，不产生内部冷凝"},
        {"a glass-only window",
         {Layer("平板玻璃", 6, 0.76, 2500, 0.0)},
         {},
         {'e', 'i'},
         "「平板玻璃」不透水蒸气"},
    };
    for (const TightCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const envcat::MoistureChecks r = envcat::CheckMoisture(
            c.layers, envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions());
        const envcat::CondensationCheck& d = r.Condensation;
        ASSERT_TRUE(d.Possible) << d.Reason;
        EXPECT_TRUE(d.VapourTight());
        EXPECT_TRUE(d.Judged);
        EXPECT_EQ(d.Passes, c.saturated.empty()) << d.Reason;
        EXPECT_EQ(d.SaturatedInterfaces, c.saturated);
        EXPECT_NE(d.Reason.find(c.reasonPart), std::string::npos) << d.Reason;
        EXPECT_TRUE(d.Interfaces.empty());
        EXPECT_TRUE(d.Planes.empty());
        EXPECT_EQ(d.Diffusion.Flux_g_m2h, 0.0);
        const std::vector<double>& p = d.Diffusion.Vapour_Pa;
        ASSERT_EQ(p.size(), c.side.size());
        for (std::size_t k = 0; k < p.size(); ++k)
        {
            SCOPED_TRACE(k);
            if (c.side[k] == '-')
                EXPECT_TRUE(std::isnan(p[k])) << p[k];
            else
                EXPECT_DOUBLE_EQ(p[k], c.side[k] == 'i' ? d.Diffusion.InsideVapour_Pa
                                                        : d.Diffusion.OutsideVapour_Pa);
            // The drawing's line is the same flat line: nothing is held at saturation.
            EXPECT_TRUE(std::isnan(p[k]) ? std::isnan(d.Diffusion.VapourCondensing_Pa[k])
                                         : d.Diffusion.VapourCondensing_Pa[k] == p[k]);
        }
        EXPECT_NE(
            envcat::MoistureSummaryLine(r).find(d.Reason + (d.Passes ? "，满足" : "，不满足")),
            std::string::npos)
            << envcat::MoistureSummaryLine(r);
    }
    // The single pane's own check is its inner surface: −1.35 °C against a 10.13 °C dew point.
    const envcat::MoistureChecks pane = envcat::CheckMoisture(
        {Layer("平板玻璃", 6, 0.76, 2500, 0.0)}, envcat::SurfaceCoefficients{19.0, 23.0, 8.7},
        envcat::MoistureConditions());
    ASSERT_TRUE(pane.Surface.Possible);
    EXPECT_NEAR(pane.Surface.SurfaceC, -1.35, 5e-3);
    EXPECT_FALSE(pane.Surface.Passes);
}

TEST(MoistureCheckTest, WithoutAnInsulationACondensingConstructionFailsTheVapourLine)
{
    // The foam concrete without an allowance is no insulation: there is no
    // condensation-calculation interface, and a vapour line crossing saturation fails
    // GB 50176-2016 7.1.3. Glaser's plane is still given, with its rate, as detail.
    std::vector<MoistureLayer> wall = TextbookWall();
    wall[1].MaxGain = NAN;
    const envcat::MoistureChecks c =
        envcat::CheckMoisture(wall, kTextbookSurfaces, TextbookConditions());
    ASSERT_TRUE(c.Condensation.Possible);
    EXPECT_TRUE(c.Condensation.Interfaces.empty());
    ASSERT_EQ(c.Condensation.Planes.size(), 1u);
    const envcat::CondensationPlaneCheck& p = c.Condensation.Planes[0];
    EXPECT_NEAR(p.RateG_m2h, 0.54299, 1e-4) << "the rate is still known";
    EXPECT_FALSE(p.Judged);
    EXPECT_TRUE(c.Condensation.Judged);
    EXPECT_FALSE(c.Condensation.Passes);
    EXPECT_EQ(c.Condensation.Reason, envcat::kNoInterfaceCondensesText);
}
} // namespace

namespace
{
TEST(MoistureCheckTest, SummaryLineSaysEachOutcomeInOneLine)
{
    const envcat::MoistureChecks fails =
        envcat::CheckMoisture(TextbookWall(), kTextbookSurfaces, TextbookConditions());
    EXPECT_EQ(envcat::MoistureSummaryLine(fails),
              "防潮验算：内表面 12.28°C ≥ 露点 8.25°C，满足；内部冷凝：冷凝计算界面 Δw 6.52%（允许 "
              "4%），不满足");

    std::vector<MoistureLayer> wall = TextbookWall();
    wall[1].MaxGain = NAN;
    EXPECT_EQ(
        envcat::MoistureSummaryLine(
            envcat::CheckMoisture(wall, kTextbookSurfaces, TextbookConditions())),
        "防潮验算：内表面 12.28°C ≥ 露点 8.25°C，满足；内部冷凝：有冷凝，不满足（第7.1.3条）");

    wall[1].HasVapour = false;
    const std::string missing = envcat::MoistureSummaryLine(
        envcat::CheckMoisture(wall, kTextbookSurfaces, TextbookConditions()));
    EXPECT_NE(missing.find("内部冷凝：无法验算（材料「泡沫混凝土」没有蒸汽渗透系数"),
              std::string::npos)
        << missing;

    wall = TextbookWall();
    envcat::MoistureConditions dry = TextbookConditions();
    dry.InsideRH = 30.0;
    EXPECT_NE(envcat::MoistureSummaryLine(envcat::CheckMoisture(wall, kTextbookSurfaces, dry))
                  .find("内部冷凝：冷凝计算界面不冷凝，满足"),
              std::string::npos);
}
} // namespace

namespace
{
// The roof of 教材习题 4-3 (the starter catalog's [12]), outer face first: bitumen felt
// 10 mm (μ 1.44e-8, ISO 10456's 50 000), cement mortar 20, aerated concrete 60 (ρ0 500,
// λ 0.19, [Δw] 4 %), cement mortar 10, reinforced concrete 30; room 18 °C / 60 %,
// heating period −1.6 °C / 50 % for 125 days, αi 8.7, αe 23.
std::vector<MoistureLayer> TextbookRoof()
{
    return {Layer("沥青油毡", 10, 0.17, 600, 1.44e-8), Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5),
            Layer("加气混凝土", 60, 0.19, 500, 1.11e-4, 4.0),
            Layer("水泥砂浆", 10, 0.93, 1800, 2.1e-5),
            Layer("钢筋混凝土", 30, 1.74, 2500, 1.58e-5)};
}

TEST(MoistureCheckTest, TextbookRoofIsJudgedAtTheInsulationsOuterFace)
{
    // Glaser finds two planes, the first in the cement mortar, which has no allowance;
    // the standard judges only the aerated concrete's outer face (interface 2), against
    // the whole resistance outside it. By hand: H0,i = 0.01/2.1e-5 + 0.06/1.11e-4 +
    // 0.03/1.58e-5 = 2915.5; ωc = (Pi − Ps,c)/H0,i − (Ps,c − Pe)/H0,e = 0.1720 g/(m²·h);
    // Δw = 24·125·0.1720/(10·500·0.06) = 1.72 % ≤ 4 %; H0,i needed 1256.3.
    const envcat::MoistureChecks c = envcat::CheckMoisture(
        TextbookRoof(), envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions());
    ASSERT_TRUE(c.Condensation.Possible) << c.Condensation.Reason;
    ASSERT_EQ(c.Condensation.Planes.size(), 2u);
    EXPECT_EQ(c.Condensation.Planes[0].Interface, 1);
    EXPECT_FALSE(c.Condensation.Planes[0].Judged) << "the mortar has no allowance";
    ASSERT_EQ(c.Condensation.Interfaces.size(), 1u);
    const envcat::CondensationInterfaceCheck& i = c.Condensation.Interfaces[0];
    EXPECT_EQ(i.Interface, 2);
    EXPECT_EQ(i.LayerName, "加气混凝土");
    EXPECT_NEAR(i.InnerH, 2915.5, 0.05);
    EXPECT_NEAR(i.RateG_m2h, 0.1720, 5e-5);
    EXPECT_NEAR(i.GainPct, 1.72, 5e-3);
    EXPECT_NEAR(i.RequiredInnerH, 1256.3, 0.05);
    EXPECT_TRUE(i.Judged);
    EXPECT_TRUE(i.Passes);
    EXPECT_TRUE(c.Condensation.Judged);
    EXPECT_TRUE(c.Condensation.Passes);
    EXPECT_NE(envcat::MoistureSummaryLine(c).find("冷凝计算界面 Δw 1.72%（允许 4%），满足"),
              std::string::npos)
        << envcat::MoistureSummaryLine(c);
}

TEST(MoistureCheckTest, InterfacesFollowTheInsulationLayers)
{
    const MoistureLayer dense = Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5);
    const MoistureLayer eps = Layer("EPS", 60, 0.047, 20, 1.2e-5, 15.0);
    const MoistureLayer xps = Layer("XPS", 40, 0.030, 30, 4.8e-6, 10.0);
    const MoistureLayer empty = Layer("空层", 0, 0.0, 0, NAN);
    const MoistureLayer concrete = Layer("钢筋混凝土", 200, 1.74, 2500, 1.58e-5);
    struct Case
    {
        const char* what;
        std::vector<MoistureLayer> layers;
        std::vector<int> interfaces;
    };
    const Case cases[] = {
        {"insulation behind a dense layer", {dense, eps, concrete}, {1}},
        {"a layer of no thickness between is skipped", {dense, empty, eps, concrete}, {2}},
        {"insulation outermost: nothing outside it", {eps, concrete}, {}},
        {"insulation on insulation: only the outer one", {dense, xps, eps, concrete}, {1}},
        {"two insulation layers, each behind a dense one",
         {dense, xps, concrete, eps, dense},
         {1, 3}},
        {"no insulation", {dense, concrete}, {}},
    };
    for (const Case& k : cases)
    {
        const envcat::MoistureChecks c = envcat::CheckMoisture(
            k.layers, envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions());
        ASSERT_TRUE(c.Condensation.Possible) << k.what << ": " << c.Condensation.Reason;
        std::vector<int> got;
        for (const auto& i : c.Condensation.Interfaces)
            got.push_back(i.Interface);
        EXPECT_EQ(got, k.interfaces) << k.what;
    }
}

TEST(MoistureCheckTest, TheBoundaryDecidesWhichChecksRunAndAtWhatTemperature)
{
    // Hand-worked by the same formulas as above: the exterior wall's R0 = 0.11494 + 2.4015
    // + 0.04348 = 2.5599, θi = 18 − 28·0.11494/2.5599 = 16.74 °C. R0 of the 120 floor (mortar 20,
    // RC 120, mixed mortar 20) = 1/8.7 + 0.0215 + 0.0690 + 0.0230 + 1/23 = 0.27200; at −10 °C θi =
    // 18 − 28·0.11494/0.27200 = 6.17 °C < 10.13 °C; over a basement at 5 °C θi = 18 −
    // 13·0.11494/0.27200 = 12.51 °C.
    const std::vector<MoistureLayer> floor = {Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5),
                                              Layer("钢筋混凝土", 120, 1.74, 2500, 1.58e-5),
                                              Layer("混合砂浆", 20, 0.87, 1700, 9.75e-5)};
    const std::vector<MoistureLayer> innerWall = {Layer("石灰砂浆", 20, 0.81, 1600, 4.43e-5),
                                                  Layer("砖", 120, 0.81, 1800, 1.05e-4),
                                                  Layer("石灰砂浆", 20, 0.81, 1600, 4.43e-5)};
    const std::vector<MoistureLayer> exteriorWall = {
        Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5), Layer("EPS", 80, 0.039 * 1.2, 20, 1.2e-5, 15.0),
        Layer("砖", 370, 0.57, 1800, 1.05e-4), Layer("水泥砂浆", 20, 0.93, 1800, 2.1e-5)};
    ElementBoundary outdoor, heated, basement;
    heated.Side = ElementBoundary::Kind::Interior;
    basement.Side = ElementBoundary::Kind::Unheated;
    basement.TemperatureC = 5.0;
    struct Case
    {
        const char* what;
        std::vector<MoistureLayer> layers;
        ElementBoundary boundary;
        bool applies;
        bool surfacePasses;
        double surfaceC;
        bool condensationPasses;
    };
    const Case cases[] = {
        {"exterior wall", exteriorWall, outdoor, true, true, 16.74, true},
        {"inner wall between heated rooms", innerWall, heated, false, false, NAN, false},
        {"floor between heated rooms", floor, heated, false, false, NAN, false},
        {"floor over an unheated basement at 5 °C", floor, basement, true, true, 12.51, true},
        {"floor facing the outdoor air", floor, outdoor, true, false, 6.17, false},
        {"textbook roof", TextbookRoof(), outdoor, true, true, 12.48, true},
    };
    for (const Case& k : cases)
    {
        const envcat::MoistureChecks c =
            envcat::CheckMoisture(k.layers, envcat::SurfaceCoefficients{19.0, 23.0, 8.7},
                                  envcat::MoistureConditions(), k.boundary);
        EXPECT_EQ(c.Applies, k.applies) << k.what;
        if (!k.applies)
        {
            EXPECT_EQ(c.NotApplied, envcat::kInteriorNoChecksText) << k.what;
            EXPECT_FALSE(c.Surface.Possible) << k.what;
            EXPECT_FALSE(c.Condensation.Possible) << k.what;
            EXPECT_EQ(envcat::MoistureSummaryLine(c),
                      std::string("防潮验算：") + envcat::kInteriorNoChecksText)
                << k.what;
            continue;
        }
        ASSERT_TRUE(c.Surface.Possible) << k.what;
        EXPECT_NEAR(c.Surface.SurfaceC, k.surfaceC, 0.01) << k.what;
        EXPECT_EQ(c.Surface.Passes, k.surfacePasses) << k.what;
        ASSERT_TRUE(c.Condensation.Possible) << k.what << ": " << c.Condensation.Reason;
        EXPECT_TRUE(c.Condensation.Judged) << k.what << ": " << c.Condensation.Reason;
        EXPECT_EQ(c.Condensation.Passes, k.condensationPasses) << k.what;
        if (k.boundary.Side == ElementBoundary::Kind::Unheated)
        {
            EXPECT_EQ(c.Conditions.OutsideDesignC, 5.0);
            EXPECT_EQ(c.Conditions.OutsideMeanC, 5.0);
        }
    }
    ElementBoundary bad = basement;
    bad.TemperatureC = NAN;
    const envcat::MoistureChecks c = envcat::CheckMoisture(
        floor, envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions(), bad);
    EXPECT_FALSE(c.Surface.Possible);
    EXPECT_FALSE(c.Condensation.Possible);
}
TEST(MoistureCheckTest, AThinSheetsResistanceIsItsHWhateverItsThickness)
{
    // The textbook roof with its felt as a thin sheet of H 1107 m²·h·Pa/g (a test value):
    // outside the aerated concrete lie the felt and 20 mm of cement mortar, so H0,e =
    // 1107 + 0.02/2.1e-5 = 2059.38, whether the felt is drawn 4 or 10 mm thick; the
    // whole construction's H0 adds the 2915.5 inside.
    for (const double felt : {4.0, 10.0})
    {
        std::vector<MoistureLayer> roof = TextbookRoof();
        roof[0] = Sheet("沥青油毡", felt, 0.17, 600, 1107.0);
        const envcat::MoistureChecks c = envcat::CheckMoisture(
            roof, envcat::SurfaceCoefficients{19.0, 23.0, 8.7}, envcat::MoistureConditions());
        ASSERT_TRUE(c.Condensation.Possible) << felt << ": " << c.Condensation.Reason;
        EXPECT_NEAR(c.Condensation.Diffusion.TotalH_m2hPa_g, 1107.0 + 952.38 + 2915.5, 0.05)
            << felt;
        ASSERT_EQ(c.Condensation.Interfaces.size(), 1u) << felt;
        const envcat::CondensationInterfaceCheck& i = c.Condensation.Interfaces[0];
        EXPECT_NEAR(i.OuterH, 2059.38, 0.01) << felt;
        EXPECT_NEAR(i.InnerH, 2915.5, 0.05) << felt;
        EXPECT_TRUE(i.Judged) << felt;
    }
}
} // namespace
