// The evaluation sheet: its page read from the layout before it is painted, and the PDF
// as a viewer opens it.

#include "EvaluationSheet.h"
#include "MoistureCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace envcat::drawing;

namespace
{
envcat::MoistureLayer Moist(const char* name, double mm, double lambdaC, double rho, double mu,
                            double gain = NAN)
{
    envcat::MoistureLayer l;
    l.Name = name;
    l.ThickM = mm / 1000.0;
    l.ConductivityC = lambdaC;
    l.Density = rho;
    l.HasVapour = !std::isnan(mu);
    l.Permeability = std::isnan(mu) ? 0.0 : mu;
    l.MaxGain = gain;
    return l;
}

// A sheet of these layers (outer face first) under the editor's surface coefficients:
// its table, section and checks; the results are left to the caller.
SheetInput SheetOfLayers(const std::vector<envcat::MoistureLayer>& layers)
{
    SheetInput in;
    in.Surfaces = {19.0, 23.0, 8.7};
    for (const auto& l : layers)
    {
        SheetLayer s;
        s.Name = l.Name;
        s.ThickMm = l.ThickM * 1000.0;
        s.Lambda = l.ConductivityC;
        s.Density = l.Density;
        s.SpecificHeat = 1.05;
        s.R = l.ThickM / l.ConductivityC;
        s.HasVapour = l.HasVapour;
        s.Permeability = l.Permeability;
        in.Layers.push_back(s);
        in.Section.Layers.push_back({l.Name, "", s.ThickMm, 1.0, l.ConductivityC});
    }
    in.Checks = envcat::CheckMoisture(layers, in.Surfaces, envcat::MoistureConditions());
    in.Section.Vapour = VapourBandFromCheck(in.Checks.Condensation);
    return in;
}

// A sheet of the insulated brick wall (outer face first); results as the calculator gave
// them are not what is tested here, only where everything goes.
SheetInput BrickSheet(bool vapourOfEps = true)
{
    SheetInput in = SheetOfLayers(
        {Moist("水泥砂浆", 20, 0.93, 1800, 2.1e-5),
         Moist("模塑聚苯板(EPS)", 80, 0.039 * 1.2, 20, vapourOfEps ? 1.2e-5 : NAN, 15.0),
         Moist("重砂浆砌筑粘土砖砌体", 370, 0.81, 1800, 1.05e-4),
         Moist("石灰水泥砂浆(混合砂浆)", 20, 0.87, 1700, 9.75e-5)});
    in.Name = "370砖墙+80 EPS外保温";
    in.Date = "2026-12-18";
    in.Gb = {0.39, 0.39, 0.38, 30.0, 12.0, 4.5};
    in.Iso = {0.39, 0.39, 0.38, 28.0, 12.5, 4.5};
    in.Section.WinterU = 0.39;
    return in;
}

bool HasText(const SheetLayout& L, const std::string& part, bool red = false)
{
    for (const auto& t : L.Texts)
        if (t.Text.find(part) != std::string::npos && (!red || t.Red))
            return true;
    return false;
}

TEST(EvaluationSheetTest, EverythingFitsOnTheA4PageWithoutOverlaps)
{
    const SheetLayout L = LayoutSheet(BrickSheet());
    EXPECT_EQ(L.Width, 595.0);
    EXPECT_EQ(L.Height, 842.0);
    double lowestText = 0.0, detailTop = 842.0, footerTop = 842.0;
    for (std::size_t i = 0; i < L.Texts.size(); ++i)
    {
        const Box& b = L.Texts[i].Bounds;
        EXPECT_GE(b.X, 36.0 - 1e-9) << L.Texts[i].Text;
        EXPECT_LE(b.Right(), 595.0 - 36.0 + 0.5) << L.Texts[i].Text;
        EXPECT_LE(b.Bottom(), 842.0) << L.Texts[i].Text;
        for (std::size_t j = i + 1; j < L.Texts.size(); ++j)
            EXPECT_FALSE(b.Overlaps(L.Texts[j].Bounds))
                << L.Texts[i].Text << " / " << L.Texts[j].Text;
        if (L.Texts[i].Text.rfind("计算依据", 0) == 0)
            footerTop = b.Y;
        else if (b.Y >= L.Drawing.Y)
            detailTop = std::min(detailTop, b.Y);
        else
            lowestText = std::max(lowestText, b.Bottom());
    }
    // The drawing between the texts above it and the diffusion detail under it, inside
    // the page, not shrunk to nothing; the detail ends above the footer.
    EXPECT_GE(L.Drawing.Y, lowestText);
    EXPECT_GE(detailTop, L.Drawing.Bottom());
    EXPECT_TRUE(HasText(L, "蒸汽渗透计算（采暖期，各界面"));
    EXPECT_LE(L.Drawing.Right(), 595.0 - 36.0 + 1e-9);
    for (const auto& t : L.Texts)
    {
        if (t.Text.rfind("计算依据", 0) != 0)
        {
            EXPECT_LE(t.Bounds.Bottom(), footerTop) << t.Text;
        }
    }
    EXPECT_GT(L.DrawingScale, 0.5);
    EXPECT_TRUE(L.Section.VapourValid) << "the drawing carries the vapour band";
}

TEST(EvaluationSheetTest, TableResultsAndChecksAreOnThePage)
{
    const SheetLayout L = LayoutSheet(BrickSheet());
    for (const char* part :
         {"围护结构热工计算书", "日期：2026-12-18", "370砖墙+80 EPS外保温", "模塑聚苯板(EPS)",
          "0.0000120", "GB 50176", "ISO 13786", "0.390", "内表面结露验算", "内部冷凝验算",
          "冷凝计算界面：界面 1（保温层「模塑聚苯板(EPS)」外侧）", "外侧边界：室外", "结论：满足"})
        EXPECT_TRUE(HasText(L, part)) << part;
    // The inner surface line carries the hand-checked temperature of the check it shows.
    const envcat::SurfaceCheck& s = BrickSheet().Checks.Surface;
    ASSERT_TRUE(s.Possible);
    EXPECT_TRUE(HasText(L, "θi = " + FormatNumber(s.SurfaceC, 2) + "°C"));
}

TEST(EvaluationSheetTest, TheResultsNameTheConfiguredMethod)
{
    SheetInput in = BrickSheet();
    SheetLayout L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "计算结果（采用 GB 50176 谐波法；ISO 13786 周期传热矩阵法并列对照）"));
    EXPECT_TRUE(HasText(L, "GB 50176 谐波法（采用）"));
    in.Method = Nerova::ThermalMethodISO13786;
    L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "计算结果（采用 ISO 13786 周期传热矩阵法；GB 50176 谐波法并列对照）"));
    EXPECT_TRUE(HasText(L, "ISO 13786 矩阵法（采用）"));
    EXPECT_FALSE(HasText(L, "GB 50176 谐波法（采用）"));
}

TEST(EvaluationSheetTest, TheDiffusionDetailGivesEveryInterfaceUnderTheDrawing)
{
    const SheetInput in = BrickSheet();
    const SheetLayout L = LayoutSheet(in);
    const auto& d = in.Checks.Condensation.Diffusion;
    ASSERT_EQ(d.Temperature_C.size(), 5u);
    // A row per interface: its place, temperature, saturation and vapour pressures, the
    // resistance from the room; the plane's rate in red.
    const auto row = [&](const std::string& first)
    {
        std::vector<std::string> cells;
        for (const auto& t : L.Texts)
            if (t.Bounds.Y > L.Drawing.Bottom() && t.Text == first)
                for (const auto& u : L.Texts)
                    if (u.Baseline == t.Baseline)
                        cells.push_back(u.Text);
        return cells;
    };
    const auto has = [](const std::vector<std::string>& cells, const std::string& text)
    { return std::find(cells.begin(), cells.end(), text) != cells.end(); };
    const std::vector<std::string> outer = row("外表面 「水泥砂浆」");
    EXPECT_TRUE(has(outer, FormatNumber(d.Temperature_C[0], 2)));
    EXPECT_TRUE(has(outer, FormatNumber(d.Saturation_Pa[0], 1)));
    EXPECT_TRUE(has(outer, FormatNumber(d.ResistanceFromInside_m2hPa_g[0], 1)));
    EXPECT_TRUE(has(row("「水泥砂浆」|「模塑聚苯板(EPS)」"), FormatNumber(d.Vapour_Pa[1], 1)));
    EXPECT_TRUE(has(row("内表面 「石灰水泥砂浆(混合砂浆)」"), FormatNumber(d.Temperature_C[4], 2)));

    // The textbook wall (振动砖板, 泡沫混凝土, 石灰砂浆) condenses at the foam concrete's
    // outer face: its row gives the Glaser pressure and the rate, in red.
    const SheetInput wet = SheetOfLayers({Moist("振动砖板", 140, 0.81, 1800, 0.14 / 2098.95),
                                          Moist("泡沫混凝土", 50, 0.19, 500, 0.05 / 251.51, 4.0),
                                          Moist("石灰砂浆", 20, 0.81, 1600, 0.02 / 166.67)});
    const SheetLayout W = LayoutSheet(wet);
    const auto& planes = wet.Checks.Condensation.Diffusion.Planes;
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].Interface, 1);
    EXPECT_TRUE(HasText(W, "「振动砖板」|「泡沫混凝土」"));
    EXPECT_TRUE(HasText(W, FormatNumber(planes[0].Rate_g_m2h, 4), true));
}

// A vapour-tight layer decides the internal check on the sheet: glass alone passes with
// the reason; a steel sheet outside an insulation fails at the insulation's cold face,
// in red, and the drawing marks it. The page still has no overlaps.
TEST(EvaluationSheetTest, AVapourTightLayerGivesItsVerdictAndReason)
{
    const SheetLayout glass = LayoutSheet(SheetOfLayers({Moist("平板玻璃", 6, 0.76, 2500, 0.0)}));
    EXPECT_TRUE(HasText(glass, "「平板玻璃」不透水蒸气，构造内无水蒸气渗透，不产生内部冷凝：满足"));
    EXPECT_TRUE(HasText(glass, "结论：满足"));
    EXPECT_FALSE(HasText(glass, "无法验算"));

    const SheetInput in = SheetOfLayers({Moist("钢板", 1.5, 58.2, 7850, 0.0),
                                         Moist("岩棉板", 50, 0.05, 80, 7.2e-4, 5.0),
                                         Moist("纸面石膏板", 12, 0.33, 1050, 7.9e-5)});
    const SheetLayout L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "界面 1（「钢板」与「岩棉板」之间）", true));
    EXPECT_TRUE(HasText(L, "结论：不满足", true));
    EXPECT_EQ(in.Section.Vapour.Planes, std::vector<int>{1});
    EXPECT_EQ(in.Section.Vapour.TightOuter, 0);
    for (std::size_t i = 0; i < L.Texts.size(); ++i)
        for (std::size_t j = i + 1; j < L.Texts.size(); ++j)
            EXPECT_FALSE(L.Texts[i].Bounds.Overlaps(L.Texts[j].Bounds))
                << L.Texts[i].Text << " / " << L.Texts[j].Text;
}

// With thermal bridges and a summer day the sheet adds Km with each bridge and the
// summer check with its inputs, method and verdict (a failed one in red), and still
// fits the page without overlaps.
TEST(EvaluationSheetTest, BridgesAndTheSummerCheckAreAddedAndFit)
{
    SheetInput in = BrickSheet();
    ThermalBridge b;
    b.Kind = "楼板与外墙";
    b.Psi = 0.45;
    b.LengthPerArea = 0.6;
    b.Source = "热桥计算书 表2";
    in.Envelope.Bridges = {b};
    in.Envelope.WinterKm = envcat::AverageCoefficientOf(0.39, in.Envelope.Bridges);
    in.Envelope.SummerKm = envcat::AverageCoefficientOf(0.39, in.Envelope.Bridges);
    in.Envelope.HasSummer = true;
    in.Envelope.Day.Orientation = "西向";
    in.Envelope.Day.AirMaxC = 37.0;
    in.Envelope.Day.AirMeanC = 32.0;
    in.Envelope.Day.AirMaxHour = 15.0;
    in.Envelope.Day.SolarMax = 700.0;
    in.Envelope.Day.SolarMean = 200.0;
    in.Envelope.Day.SolarMaxHour = 16.0;
    envcat::SummerCheck& c = in.Envelope.Summer;
    c.Possible = true;
    c.Absorptance = 0.7;
    c.InnerMaxC = 37.42;
    c.InnerMaxHour = 19.5;
    c.LimitC = 37.0;
    c.LimitText = "室外最高气温 37.00°C";
    c.Passes = false;
    const SheetLayout L = LayoutSheet(in);
    for (const char* part : {"楼板与外墙：ψ = 0.450 W/(m·K)，l/A = 0.600 m/m²", "热桥计算书 表2",
                             "冬季 Km = 0.390 + 0.270 = 0.660 W/(m²·K)", "隔热验算",
                             "西向，自然通风房间", "ρs = 0.70", "ISO 13786 传递矩阵"})
        EXPECT_TRUE(HasText(L, part)) << part;
    EXPECT_TRUE(HasText(L, "θi,max = 37.42°C（19.5 时） > 室外最高气温 37.00°C：不满足", true));
    for (std::size_t i = 0; i < L.Texts.size(); ++i)
    {
        EXPECT_LE(L.Texts[i].Bounds.Right(), 595.0 - 36.0 + 0.5) << L.Texts[i].Text;
        for (std::size_t j = i + 1; j < L.Texts.size(); ++j)
            EXPECT_FALSE(L.Texts[i].Bounds.Overlaps(L.Texts[j].Bounds))
                << L.Texts[i].Text << " / " << L.Texts[j].Text;
    }
    EXPECT_GT(L.DrawingScale, 0.3);
    // Not possible: the reason in red, no verdict.
    c = envcat::SummerCheck();
    c.Reason = "未给出外表面太阳辐射吸收系数 ρs";
    EXPECT_TRUE(HasText(LayoutSheet(in), "无法验算：未给出外表面太阳辐射吸收系数 ρs", true));
}

TEST(EvaluationSheetTest, RowsAndChecksFollowTheBoundary)
{
    // Facing the outdoor air: summer and winter U, attenuation and delay; no U between rooms.
    SheetLayout L = LayoutSheet(BrickSheet());
    for (const char* part : {"夏季传热系数", "冬季传热系数", "衰减倍数", "延迟时间"})
        EXPECT_TRUE(HasText(L, part)) << part;
    EXPECT_FALSE(HasText(L, "两侧内表面传热系数"));
    // Between heated rooms: the U between rooms only, and no moisture check, with why.
    SheetInput in = BrickSheet();
    in.Checks = envcat::CheckMoisture({}, in.Surfaces, envcat::MoistureConditions(),
                                      ElementBoundary{ElementBoundary::Kind::Interior});
    L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "两侧内表面传热系数"));
    for (const char* part : {"夏季传热系数", "冬季传热系数", "衰减倍数", "无法验算", "结论"})
        EXPECT_FALSE(HasText(L, part)) << part;
    EXPECT_TRUE(HasText(L, "外侧边界：采暖房间"));
    EXPECT_TRUE(HasText(L, std::string("不验算：") + envcat::kInteriorNoChecksText));
    // Over an unheated space: winter U and the U between rooms, the checks at its 5 °C.
    in = BrickSheet();
    in.Checks = envcat::CheckMoisture({}, in.Surfaces, envcat::MoistureConditions(),
                                      ElementBoundary{ElementBoundary::Kind::Unheated, 5.0});
    L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "外侧边界：不采暖空间或地面 5.0°C"));
    EXPECT_TRUE(HasText(L, "冬季外侧计算温度 5.0°C"));
    EXPECT_TRUE(HasText(L, "两侧内表面传热系数"));
    EXPECT_FALSE(HasText(L, "夏季传热系数"));
}

TEST(EvaluationSheetTest, AMissingPermeabilityIsSaidAsSuchInRed)
{
    const SheetLayout L = LayoutSheet(BrickSheet(false));
    EXPECT_TRUE(HasText(L, "无数据", true));
    EXPECT_TRUE(HasText(L, "无法验算：材料「模塑聚苯板(EPS)」没有蒸汽渗透系数", true));
    EXPECT_FALSE(HasText(L, "不产生内部冷凝"));
    EXPECT_FALSE(L.Section.VapourValid);
    ASSERT_FALSE(L.Section.VapourTexts.empty());
    EXPECT_NE(L.Section.VapourTexts[0].Text.find("无法计算"), std::string::npos);
}

TEST(EvaluationSheetTest, ACondensationPlaneIsGivenWithItsRateAndItsUnnamedLayer)
{
    // The textbook wall of 刘加平《建筑物理》例 2 (outer face first), its foam concrete
    // left without a name; under the default conditions it condenses at that layer's
    // outer face beyond the 4 % allowed.
    SheetInput in = SheetOfLayers({Moist("振动砖板", 140, 0.81, 1800, 6.67e-5),
                                   Moist("", 50, 0.19, 500, 1.988e-4, 4.0),
                                   Moist("石灰砂浆", 20, 0.81, 1600, 1.2e-4)});
    in.Name = "教材例 2";
    ASSERT_EQ(in.Checks.Condensation.Planes.size(), 1u);
    const SheetLayout L = LayoutSheet(in);
    EXPECT_TRUE(HasText(L, "冷凝计算界面：界面 1（保温层「未命名材料」外侧）"));
    EXPECT_TRUE(HasText(L, "H0,i = 418.2，H0,e = 2099.0 m²·h·Pa/g"));
    EXPECT_TRUE(HasText(L, "冷凝强度 ωc = 0.5432 g/(m²·h)，采暖期重量湿度增量", true));
    EXPECT_TRUE(HasText(L, "Δw = 6.52% > 允许增量 [Δw] 4%", true));
    EXPECT_TRUE(
        HasText(L, "各界面（Glaser 图解）冷凝面：界面 1（「未命名材料」外侧） ωc = 0.5432"));
    EXPECT_TRUE(HasText(L, "结论：不满足", true));
}

std::string Command(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    std::array<char, 4096> buf;
    std::size_t n;
    while (p && (n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    if (p)
        pclose(p);
    return out;
}

TEST(EvaluationSheetTest, WritesOneA4PageThatAViewerOpens)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("envcat-sheet-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sheet.pdf").string();
    std::string error;
    ASSERT_TRUE(WriteSheet(BrickSheet(), path, error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    // poppler's view of it: one A4 page.
    const std::string info = Command("pdfinfo '" + path + "' 2>&1");
    const std::size_t pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::stoi(info.substr(pages + 6)), 1) << info;
    EXPECT_NE(info.find("595 x 842 pts (A4)"), std::string::npos) << info;

    // The texts are text a viewer finds and copies, in the one embedded face, which holds
    // only the glyphs the page uses: the whole CJK face's subroutines made a sheet of
    // about a megabyte.
    const std::string text = Command("pdftotext '" + path + "' - 2>&1");
    for (const char* part : {"围护结构热工计算书", "370砖墙+80 EPS外保温", "模塑聚苯板(EPS)",
                             "0.0000120", "内部冷凝验算（采暖期", "ISO 13786 矩阵法",
                             "饱和水蒸气分压", "GB 50176-93 附录二（谐波法"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const std::string fonts = Command("pdffonts '" + path + "' 2>&1");
    EXPECT_NE(fonts.find("NotoSansCJKsc-Regular"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("yes yes yes"), std::string::npos) << fonts; // embedded, subset, unicode
    EXPECT_EQ(fonts.find("no "), std::string::npos) << fonts;
    EXPECT_LT(bytes.size(), std::size_t{150} << 10);

    EXPECT_FALSE(WriteSheet(BrickSheet(), (dir / "missing" / "sheet.pdf").string(), error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}
} // namespace
