// Geometry and physics of a section drawing, read from the layout before anything is
// drawn, and the structure of the SVG output.

#include "SectionLayout.h"
#include "SectionModel.h"
#include "SectionRender.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace envcat::drawing;

namespace
{
// The insulated 370 brick wall of the thermal notes, outer face first, with the
// printed surface resistances Ri 0.11 and Re 0.04 m²·K/W.
SectionInput BrickWall()
{
    SectionInput in;
    in.Layers = {SectionLayer{"水泥砂浆", "砂浆和砌体", 20, 1.0, 0.93},
                 SectionLayer{"聚苯乙烯泡沫塑料", "热绝缘材料", 80, 1.2, 0.039},
                 SectionLayer{"重砂浆砌筑粘土砖砌体", "砂浆和砌体", 370, 1.0, 0.57},
                 SectionLayer{"水泥砂浆", "砂浆和砌体", 20, 1.0, 0.93}};
    in.AlphaInner = 1.0 / 0.11;
    in.AlphaOuterWinter = 1.0 / 0.04;
    // R0 = 0.11 + 0.02/0.93 + 0.08/(0.039·1.2) + 0.37/0.57 + 0.02/0.93 + 0.04
    //    = 0.11 + 0.021505 + 1.709402 + 0.649123 + 0.021505 + 0.04 = 2.551535
    in.WinterU = 1.0 / 2.551535;
    in.SummerU = in.WinterU;
    in.Attenuation = 12.3;
    in.DelayH = 9.1;
    in.D = 4.56;
    return in;
}
} // namespace

TEST(SectionLayoutTest, LayerBoundariesAreProportionalToThickness)
{
    const SectionLayout L = LayoutSection(BrickWall(), 800, 500);
    ASSERT_EQ(L.Layers.size(), 4u);
    EXPECT_FALSE(L.AnyBroken);
    EXPECT_DOUBLE_EQ(L.Layers.front().X0, L.Wall.X);
    const double thick[] = {20, 80, 370, 20};
    for (std::size_t i = 0; i < 4; ++i)
    {
        if (i > 0)
        {
            EXPECT_DOUBLE_EQ(L.Layers[i].X0, L.Layers[i - 1].X1) << "layer " << i;
        }
        EXPECT_NEAR(L.Layers[i].X1 - L.Layers[i].X0, thick[i] * L.PxPerMm, 1e-9) << "layer " << i;
    }
    EXPECT_NEAR(L.Layers.back().X1 - L.Layers.front().X0, 490 * L.PxPerMm, 1e-9);
    EXPECT_LE(L.Layers.back().X1, L.Width);
}

TEST(SectionLayoutTest, InterfaceTemperaturesMatchTheHandCalculation)
{
    // q = K·Δt = 28 / 2.551535 = 10.97377 W/m²; from the inside, t falls by q·R:
    // inner surface 18 − q·0.11 = 16.7929; then −q·0.021505 → 16.5569;
    // −q·0.649123 → 9.4336; −q·1.709402 → −9.3251; −q·0.021505 → −9.5611
    // (= −10 + q·0.04, the outer surface).
    const SectionLayout L = LayoutSection(BrickWall(), 800, 500);
    ASSERT_TRUE(L.ProfileValid);
    EXPECT_NEAR(L.HeatFluxWm2, 10.97377, 1e-4);
    const double expected[] = {-9.5611, -9.3251, 9.4336, 16.5569, 16.7929};
    ASSERT_EQ(L.InterfaceC.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(L.InterfaceC[i], expected[i], 0.01) << "interface " << i;
    // The line falls from inside to outside and is steepest through the insulation.
    for (std::size_t i = 1; i < L.Profile.size(); ++i)
        EXPECT_GE(L.Profile[i - 1].Y, L.Profile[i].Y - 1e-9) << "point " << i;
    double steepest = 0.0;
    std::size_t steepestLayer = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const double slope =
            (L.InterfaceC[i + 1] - L.InterfaceC[i]) / (L.Layers[i].X1 - L.Layers[i].X0);
        if (slope > steepest)
        {
            steepest = slope;
            steepestLayer = i;
        }
    }
    EXPECT_EQ(steepestLayer, 1u);
    EXPECT_EQ(L.TemperatureLabels.size(), 5u);
    EXPECT_EQ(L.TemperatureLabels[0].Text, "-9.6°C");
    EXPECT_EQ(L.TemperatureLabels[4].Text, "16.8°C");
}

TEST(SectionLayoutTest, ThinLayerIsDrawnAtTheMinimumWidthWithABreakMark)
{
    SectionInput in = BrickWall();
    in.Layers.insert(in.Layers.begin() + 1, SectionLayer{"聚乙烯薄膜", "其他材料", 0.1, 1.0, 0.4});
    const SectionLayout L = LayoutSection(in, 800, 500);
    ASSERT_EQ(L.Layers.size(), 5u);
    EXPECT_TRUE(L.Layers[1].Broken);
    EXPECT_NEAR(L.Layers[1].X1 - L.Layers[1].X0, L.MinLayerWidth, 1e-9);
    EXPECT_TRUE(L.AnyBroken);
    for (std::size_t i : {0u, 2u, 3u, 4u})
        EXPECT_FALSE(L.Layers[i].Broken) << i;
    ASSERT_EQ(L.ScaleTexts.size(), 2u);
    EXPECT_NE(L.ScaleTexts[1].Text.find("最小宽度"), std::string::npos) << L.ScaleTexts[1].Text;
    // The label still names the true thickness.
    EXPECT_NE(L.Layers[1].Label.back().Text.find("0.1 mm"), std::string::npos);
}

TEST(SectionLayoutTest, HatchTable)
{
    struct Case
    {
        const char* type;
        const char* name;
        Hatch hatch;
    };
    const Case cases[] = {
        {"混凝土", "钢筋混凝土", Hatch::Concrete},
        {"砂浆和砌体", "水泥砂浆", Hatch::Mortar},
        {"砂浆和砌体", "重砂浆砌筑粘土砖砌体", Hatch::Masonry},
        {"砂浆和砌体", "灰砂砖砌体", Hatch::Masonry},
        {"热绝缘材料", "挤塑聚苯板", Hatch::Insulation},
        {"木材、建筑板材", "石膏板", Hatch::Wood},
        {"松散材料", "膨胀珍珠岩(ρ=120)", Hatch::LooseFill},
        {"空气间层与玻璃(当量)", "6+12A+6中空玻璃(当量)", Hatch::AirGlass},
        {"其他材料", "建筑钢材", Hatch::Other},
        {"其他材料", "平板玻璃", Hatch::AirGlass},
        {"其他材料", "玻璃钢", Hatch::Other},
        {"自定义类型", "某材料", Hatch::Plain},
        {"", "", Hatch::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HatchForMaterial(c.type, c.name), c.hatch) << c.type << " / " << c.name;
    SectionInput in = BrickWall();
    in.Layers[2].MaterialType = "自定义类型";
    EXPECT_EQ(LayoutSection(in, 800, 500).Layers[2].Pattern, Hatch::Plain);
}

TEST(SectionLayoutTest, TextsDoNotOverlapAtLargeAndSmallSizes)
{
    for (double width : {1000.0, 800.0, 400.0, 300.0})
    {
        SectionInput in = BrickWall();
        in.Layers.insert(in.Layers.begin() + 1,
                         SectionLayer{"聚乙烯薄膜", "其他材料", 0.1, 1.0, 0.4});
        const SectionLayout L = LayoutSection(in, width, width * 0.62);
        const auto texts = L.AllTexts();
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_GE(texts[i]->Bounds.X, 0.0) << width << ": " << texts[i]->Text;
            EXPECT_LE(texts[i]->Bounds.Right(), L.Width + 0.5) << width << ": " << texts[i]->Text;
            EXPECT_LE(texts[i]->Bounds.Bottom(), L.Height) << width << ": " << texts[i]->Text;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->Bounds.Overlaps(texts[j]->Bounds))
                    << width << ": '" << texts[i]->Text << "' and '" << texts[j]->Text << "'";
        }
    }
}

TEST(SectionLayoutTest, TheCaptionGivesTheCoefficientsOfWhatLiesOutside)
{
    SectionInput in = BrickWall();
    in.WinterU = 0.40;
    in.SummerU = 0.39;
    in.InnerU = 0.38;
    struct Case
    {
        SectionInput::CaptionKind kind;
        std::vector<const char*> shown, absent;
    } const cases[] = {
        {SectionInput::CaptionKind::Outdoor,
         {"冬季 K 0.40", "夏季 K 0.39", "衰减", "延迟"},
         {"两侧内表面"}},
        {SectionInput::CaptionKind::Unheated,
         {"冬季 K 0.40", "两侧内表面 K 0.38", "D "},
         {"夏季", "衰减", "延迟"}},
        {SectionInput::CaptionKind::Interior,
         {"两侧内表面 K 0.38 W/(m²·K)", "D "},
         {"冬季", "夏季", "衰减", "延迟"}},
    };
    for (const Case& c : cases)
    {
        in.Caption = c.kind;
        std::string caption;
        for (const TextItem& t : LayoutSection(in, 800, 500).Caption)
            caption += t.Text + "\n";
        for (const char* part : c.shown)
            EXPECT_NE(caption.find(part), std::string::npos) << part << " in " << caption;
        for (const char* part : c.absent)
            EXPECT_EQ(caption.find(part), std::string::npos) << part << " in " << caption;
    }
}

TEST(SectionLayoutTest, UndefinedResultsDrawNoProfile)
{
    SectionInput in = BrickWall();
    in.WinterU = std::numeric_limits<double>::quiet_NaN();
    SectionLayout L = LayoutSection(in, 800, 500);
    EXPECT_FALSE(L.ProfileValid);
    EXPECT_TRUE(L.Profile.empty());
    EXPECT_NE(L.Caption[0].Text.find("冬季 K -"), std::string::npos) << L.Caption[0].Text;

    in = BrickWall();
    in.Layers[1].Conductivity = 0.0; // a layer without conductivity: no steady profile
    EXPECT_FALSE(LayoutSection(in, 800, 500).ProfileValid);

    in = BrickWall();
    in.Layers.clear();
    in.WinterU = 1.0 / (0.11 + 0.04);
    L = LayoutSection(in, 800, 500);
    EXPECT_TRUE(L.Layers.empty());
    ASSERT_TRUE(L.ProfileValid);
    ASSERT_EQ(L.InterfaceC.size(), 1u);
    EXPECT_NEAR(L.InterfaceC[0], 18.0 - 28.0 / 0.15 * 0.11, 1e-9);
}

namespace
{
// Collects the groups of an SVG document and the texts inside each.
struct SvgGroups
{
    std::vector<std::string> ids;
    std::vector<std::vector<std::string>> texts;
    std::vector<int> open; // index into ids of each open <g>, -1 for unnamed
    bool inText = false;
    std::string text;
};

void XMLCALL Start(void* data, const XML_Char* name, const XML_Char** attrs)
{
    auto* g = static_cast<SvgGroups*>(data);
    if (std::string(name) == "g")
    {
        int index = -1;
        for (int i = 0; attrs[i]; i += 2)
            if (std::string(attrs[i]) == "id")
            {
                g->ids.push_back(attrs[i + 1]);
                g->texts.emplace_back();
                index = static_cast<int>(g->ids.size()) - 1;
            }
        g->open.push_back(index);
    }
    else if (std::string(name) == "text")
    {
        g->inText = true;
        g->text.clear();
    }
}

void XMLCALL End(void* data, const XML_Char* name)
{
    auto* g = static_cast<SvgGroups*>(data);
    if (std::string(name) == "g")
        g->open.pop_back();
    else if (std::string(name) == "text")
    {
        g->inText = false;
        for (int index : g->open)
            if (index >= 0)
                g->texts[index].push_back(g->text);
    }
}

void XMLCALL Chars(void* data, const XML_Char* s, int len)
{
    auto* g = static_cast<SvgGroups*>(data);
    if (g->inText)
        g->text.append(s, len);
}
} // namespace

TEST(SectionRenderTest, SvgParsesWithOneGroupPerLayerHoldingItsLabels)
{
    SectionInput in = BrickWall();
    in.Layers[0].Material = "砂浆 <A&B>"; // markup in a name stays text
    const std::string svg = RenderSvg(in, 800, 500);
    SvgGroups groups;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &groups);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Chars);
    const bool parsed =
        XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
    EXPECT_TRUE(parsed) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                        << XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    ASSERT_TRUE(parsed);

    const char* labels[] = {"砂浆 <A&B>  20 mm", "聚苯乙烯泡沫塑料  80 mm",
                            "重砂浆砌筑粘土砖砌体  370 mm", "水泥砂浆  20 mm"};
    for (int i = 0; i < 4; ++i)
    {
        const std::string id = "layer-" + std::to_string(i + 1);
        std::size_t found = groups.ids.size();
        for (std::size_t k = 0; k < groups.ids.size(); ++k)
            if (groups.ids[k] == id)
                found = k;
        ASSERT_LT(found, groups.ids.size()) << id;
        std::string joined;
        for (const auto& t : groups.texts[found])
            joined += t + "|";
        // A label inside the box is split over two lines; a leader label is one line.
        const std::string label = labels[i];
        const std::string name = label.substr(0, label.find("  "));
        EXPECT_NE(joined.find(name), std::string::npos) << id << ": " << joined;
        EXPECT_NE(joined.find(label.substr(label.find("  ") + 2)), std::string::npos)
            << id << ": " << joined;
    }
    EXPECT_EQ(std::count(groups.ids.begin(), groups.ids.end(), "layer-5"), 0);
}

TEST(SectionRenderTest, FormatsByExtension)
{
    SectionFormat f = SectionFormat::Png;
    EXPECT_TRUE(FormatOfPath("a/b.SVG", f));
    EXPECT_EQ(f, SectionFormat::Svg);
    EXPECT_TRUE(FormatOfPath("x.pdf", f));
    EXPECT_EQ(f, SectionFormat::Pdf);
    EXPECT_TRUE(FormatOfPath("x.Png", f));
    EXPECT_EQ(f, SectionFormat::Png);
    EXPECT_FALSE(FormatOfPath("x.jpg", f));
    EXPECT_FALSE(FormatOfPath("noext", f));
}
