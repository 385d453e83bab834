// The vapour band of a section drawing, read from the layout before it is drawn.

#include "SectionLayout.h"
#include "SectionModel.h"
#include "SectionRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace envcat::drawing;

namespace
{
// The insulated brick wall of the thermal notes with a vapour profile that condenses
// at the EPS / brick interface (interface 2); pressures in Pa, outer surface first.
SectionInput WallWithVapour()
{
    SectionInput in;
    in.Layers = {SectionLayer{"水泥砂浆", "砂浆和砌体", 20, 1.0, 0.93},
                 SectionLayer{"聚苯乙烯泡沫塑料", "热绝缘材料", 80, 1.2, 0.039},
                 SectionLayer{"重砂浆砌筑粘土砖砌体", "砂浆和砌体", 370, 1.0, 0.57},
                 SectionLayer{"水泥砂浆", "砂浆和砌体", 20, 1.0, 0.93}};
    in.AlphaInner = 1.0 / 0.11;
    in.AlphaOuterWinter = 1.0 / 0.04;
    in.WinterU = 1.0 / 2.551535;
    in.SummerU = in.WinterU;
    SectionVapour& v = in.Vapour;
    v.Valid = true;
    v.SaturationPa = {548.5, 556.1, 1402.1, 1935.4, 1955.8};
    v.VapourPa = {267.3, 343.7, 878.6, 1161.3, 1237.7};
    v.InsideVapourPa = 1237.7;
    v.OutsideVapourPa = 267.3;
    v.InsideSaturationPa = 2062.8;
    v.OutsideSaturationPa = 534.7;
    v.Planes = {1};
    return in;
}

TEST(VapourBandTest, BandSitsBetweenTheLeaderRowsAndTheScale)
{
    const SectionLayout L = LayoutSection(WallWithVapour(), 800, 500);
    ASSERT_TRUE(L.VapourShown);
    ASSERT_TRUE(L.VapourValid);
    double lowestLabel = L.Wall.Bottom();
    for (const auto& layer : L.Layers)
        for (const auto& t : layer.Label)
            lowestLabel = std::max(lowestLabel, t.Bounds.Bottom());
    EXPECT_GT(L.VapourBand.Y, lowestLabel);
    EXPECT_LT(L.VapourBand.Bottom(), L.ScaleBar.Y);
    EXPECT_DOUBLE_EQ(L.VapourBand.X, L.Profile[0].X) << "the band spans the air like the profile";
    EXPECT_LE(L.VapourBand.Right(), L.Width);
}

TEST(VapourBandTest, PointsSitAtTheInterfacesAndScaleWithPressure)
{
    const SectionInput in = WallWithVapour();
    const SectionLayout L = LayoutSection(in, 800, 500);
    // Outside air (2 points), the five interfaces, inside air (2 points), as the
    // temperature profile.
    ASSERT_EQ(L.SaturationLine.size(), 9u);
    ASSERT_EQ(L.VapourLine.size(), 9u);
    const Box& b = L.VapourBand;
    for (std::size_t i = 0; i < 5; ++i)
    {
        const double x = i < 4 ? L.Layers[i].X0 : L.Layers.back().X1;
        EXPECT_DOUBLE_EQ(L.SaturationLine[i + 2].X, x) << i;
        EXPECT_DOUBLE_EQ(L.VapourLine[i + 2].X, x) << i;
        EXPECT_GE(L.SaturationLine[i + 2].Y, b.Y) << i;
        EXPECT_LE(L.SaturationLine[i + 2].Y, b.Bottom()) << i;
    }
    // Linear in pressure from 0 Pa at the foot (less the pad) to the largest at the top:
    // y(p) = top + pad + (max − p)/max·(H − 2·pad), pad = 0.08·H, max = 2062.8.
    const double pad = b.H * 0.08;
    EXPECT_NEAR(L.VapourMaxPa, 2062.8, 1e-9);
    EXPECT_NEAR(L.SaturationLine[4].Y, b.Y + pad + (2062.8 - 1402.1) / 2062.8 * (b.H - 2 * pad),
                1e-9);
    EXPECT_NEAR(L.VapourLine.back().Y, b.Y + pad + (2062.8 - 1237.7) / 2062.8 * (b.H - 2 * pad),
                1e-9);
    // The saturation pressure rises from outside to inside and the line stays below it
    // (a higher pressure is drawn higher, at a smaller y).
    for (std::size_t i = 3; i < 7; ++i)
        EXPECT_LT(L.SaturationLine[i].Y, L.SaturationLine[i - 1].Y) << i;
    for (std::size_t i = 2; i < 7; ++i)
        EXPECT_GT(L.VapourLine[i].Y, L.SaturationLine[i].Y) << i;
    ASSERT_EQ(L.PlaneX.size(), 1u);
    EXPECT_DOUBLE_EQ(L.PlaneX[0], L.Layers[1].X0);
}

TEST(VapourBandTest, ThePressureScaleHasRoundValuesAtTheirHeightLeftOfTheBand)
{
    // Up to 2062.8 Pa: steps of 500 Pa (five steps at most), 0 to 2000, each gridline at
    // the height of its pressure and its value left of the band, its middle on the line.
    const SectionLayout L = LayoutSection(WallWithVapour(), 800, 500);
    ASSERT_EQ(L.VapourTickPa, (std::vector<double>{0, 500, 1000, 1500, 2000}));
    const Box& b = L.VapourBand;
    const double pad = b.H * 0.08;
    for (std::size_t i = 0; i < L.VapourTickPa.size(); ++i)
    {
        const double p = L.VapourTickPa[i];
        EXPECT_NEAR(L.VapourTickY[i], b.Y + pad + (2062.8 - p) / 2062.8 * (b.H - 2 * pad), 1e-9);
        const std::string value = FormatNumber(p, 0);
        const auto t = std::find_if(L.VapourTexts.begin(), L.VapourTexts.end(),
                                    [&](const TextItem& x) { return x.Text == value; });
        ASSERT_NE(t, L.VapourTexts.end()) << value;
        EXPECT_LE(t->Bounds.Right(), b.X) << value;
        EXPECT_GE(t->Bounds.X, 0.0) << value;
        EXPECT_LT(t->Bounds.Y, L.VapourTickY[i]) << value;
        EXPECT_GT(t->Bounds.Bottom(), L.VapourTickY[i]) << value;
    }
    EXPECT_EQ(std::count_if(L.VapourTexts.begin(), L.VapourTexts.end(),
                            [](const TextItem& x)
                            { return x.Text.find("单位 Pa") != std::string::npos; }),
              1);
}

TEST(VapourBandTest, TextsStayClearAtEveryWidth)
{
    for (double width : {300.0, 500.0, 800.0, 1400.0})
    {
        const SectionLayout L = LayoutSection(WallWithVapour(), width, width * 0.62);
        const auto texts = L.AllTexts();
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_GE(texts[i]->Bounds.X, 0.0) << width << ": " << texts[i]->Text;
            EXPECT_LE(texts[i]->Bounds.Right(), L.Width + 0.5) << width << ": " << texts[i]->Text;
            EXPECT_LE(texts[i]->Bounds.Bottom(), L.Height) << width << ": " << texts[i]->Text;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->Bounds.Overlaps(texts[j]->Bounds))
                    << width << ": " << texts[i]->Text << " / " << texts[j]->Text;
        }
        EXPECT_FALSE(L.VapourBand.Overlaps(L.ScaleBar)) << width;
    }
}

TEST(VapourBandTest, NoteInsteadOfCurvesAndNoBandWithoutEither)
{
    SectionInput in = WallWithVapour();
    in.Vapour = SectionVapour();
    in.Vapour.Note = "材料「X」没有蒸汽渗透系数";
    SectionLayout L = LayoutSection(in, 800, 500);
    EXPECT_TRUE(L.VapourShown);
    EXPECT_FALSE(L.VapourValid);
    EXPECT_TRUE(L.SaturationLine.empty());
    ASSERT_EQ(L.VapourTexts.size(), 1u);
    EXPECT_EQ(L.VapourTexts[0].Text, in.Vapour.Note);

    // Curves that do not match the layers (or are not finite) are not drawn.
    in = WallWithVapour();
    in.Vapour.SaturationPa.pop_back();
    EXPECT_FALSE(LayoutSection(in, 800, 500).VapourValid);

    in.Vapour = SectionVapour();
    L = LayoutSection(in, 800, 500);
    EXPECT_FALSE(L.VapourShown);
    EXPECT_TRUE(L.VapourTexts.empty());
}

TEST(VapourBandTest, SvgHasTheBandAsAGroup)
{
    const std::string svg = RenderSvg(WallWithVapour(), 800, 500);
    EXPECT_NE(svg.find("vapour-profile"), std::string::npos);
    EXPECT_NE(svg.find("冷凝面"), std::string::npos);
}
} // namespace

namespace
{
TEST(VapourBandTest, ARoofIsAHorizontalSectionWithTheOutsideOnTop)
{
    SectionInput in = WallWithVapour();
    in.Horizontal = true;
    const SectionLayout L = LayoutSection(in, 800, 700);
    ASSERT_TRUE(L.Horizontal);
    ASSERT_EQ(L.Layers.size(), 4u);
    // The layers stacked downwards from the outer face, to scale (none drawn thicker):
    // 20, 80, 370, 20 mm.
    EXPECT_DOUBLE_EQ(L.Layers[0].Y0, L.Wall.Y);
    const double thick[] = {20, 80, 370, 20};
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(L.Layers[i].Y1 - L.Layers[i].Y0, thick[i] * L.PxPerMm, 1e-9) << i;
        if (i > 0)
        {
            EXPECT_DOUBLE_EQ(L.Layers[i].Y0, L.Layers[i - 1].Y1) << i;
        }
        // Each named beside the slab.
        EXPECT_GT(L.Layers[i].Label.front().Bounds.X, L.Wall.Right()) << i;
    }
    EXPECT_DOUBLE_EQ(L.Layers.back().Y1, L.Wall.Bottom());
    // Outside above the slab, inside under it.
    ASSERT_EQ(L.Faces.size(), 2u);
    EXPECT_EQ(L.Faces[0].Text.rfind("室外", 0), 0u);
    EXPECT_LT(L.Faces[0].Bounds.Bottom(), L.Wall.Y);
    EXPECT_GT(L.Faces[1].Bounds.Y, L.Wall.Bottom());
    // The temperature profile runs down through the interfaces, colder further up (at
    // the left), its values left of the slab.
    ASSERT_TRUE(L.ProfileValid);
    ASSERT_EQ(L.Profile.size(), 9u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_DOUBLE_EQ(L.Profile[i + 2].Y, L.Layers[i].Y0) << i;
        EXPECT_LT(L.Profile[i + 2].X, L.Profile[i + 3].X) << i;
        EXPECT_LE(L.TemperatureLabels[i].Bounds.Right(), L.Wall.X) << i;
    }
    // The vapour band beside the labels, pressure across it: at the same depths, the
    // saturation line right of the vapour line where nothing condenses.
    ASSERT_TRUE(L.VapourValid);
    EXPECT_GT(L.VapourBand.X, L.Layers[2].Label.front().Bounds.Right());
    ASSERT_EQ(L.VapourLine.size(), 9u);
    for (std::size_t i = 2; i < 7; ++i)
    {
        EXPECT_DOUBLE_EQ(L.VapourLine[i].Y, L.Profile[i].Y) << i;
        EXPECT_GT(L.SaturationLine[i].X, L.VapourLine[i].X) << i;
    }
    ASSERT_EQ(L.VapourTickPa, (std::vector<double>{0, 500, 1000, 1500, 2000}));
    for (std::size_t i = 1; i < L.VapourTickY.size(); ++i)
        EXPECT_GT(L.VapourTickY[i], L.VapourTickY[i - 1]) << "ticks run across, left to right";
    ASSERT_EQ(L.PlaneX.size(), 1u);
    EXPECT_DOUBLE_EQ(L.PlaneX[0], L.Layers[1].Y0) << "the plane at its depth";
    // Nothing overlaps, at the picture control's width too.
    for (double width : {190.0, 800.0})
    {
        const SectionLayout S = LayoutSection(in, width, width * 0.8);
        const auto texts = S.AllTexts();
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            EXPECT_GE(texts[i]->Bounds.X, 0.0) << width << ": " << texts[i]->Text;
            EXPECT_LE(texts[i]->Bounds.Right(), S.Width + 0.5) << width << ": " << texts[i]->Text;
            for (std::size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE(texts[i]->Bounds.Overlaps(texts[j]->Bounds))
                    << width << ": " << texts[i]->Text << " / " << texts[j]->Text;
        }
    }
}
} // namespace

namespace
{
// A steel door (steel, rock wool, steel): no vapour passes the sheets, the outdoor
// pressure stands on the outer face, the room's on the inner one, none between.
TEST(VapourBandTest, AVapourTightLayerBreaksTheLineBetweenTwoFlatOnes)
{
    for (const bool horizontal : {false, true})
    {
        SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
        SectionInput in;
        in.Horizontal = horizontal;
        in.Layers = {SectionLayer{"建筑钢材", "金属", 1.5, 1.0, 58.2},
                     SectionLayer{"岩棉", "热绝缘材料", 40, 1.0, 0.045},
                     SectionLayer{"建筑钢材", "金属", 1.5, 1.0, 58.2}};
        in.WinterU = in.SummerU = 0.955;
        SectionVapour& v = in.Vapour;
        v.Valid = true;
        v.SaturationPa = {572.1, 572.1, 1799.8, 1799.8};
        v.VapourPa = {267.3, NAN, NAN, 1237.7};
        v.InsideVapourPa = 1237.7;
        v.OutsideVapourPa = 267.3;
        v.InsideSaturationPa = 2062.8;
        v.OutsideSaturationPa = 534.7;
        v.TightOuter = 0;
        const SectionLayout L = LayoutSection(in, 800, 500);
        ASSERT_TRUE(L.VapourValid);
        // Outside air (2), interface 0, the break, interfaces 1–3, inside air (2).
        ASSERT_EQ(L.VapourLine.size(), 9u);
        const auto across = [&](const Point& p) { return horizontal ? p.X : p.Y; };
        EXPECT_DOUBLE_EQ(across(L.VapourLine[0]), across(L.VapourLine[2]));
        for (std::size_t i : {3u, 4u, 5u})
            EXPECT_TRUE(std::isnan(across(L.VapourLine[i]))) << i;
        EXPECT_DOUBLE_EQ(across(L.VapourLine[6]), across(L.VapourLine[8]));
        EXPECT_NE(across(L.VapourLine[2]), across(L.VapourLine[6]));
    }
}
} // namespace
