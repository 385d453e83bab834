// The average heat-transfer coefficient Km = K + Σψ·l/A over a table of bridge lists.

#include "ThermalBridges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
ThermalBridge Bridge(const char* kind, double psi, double length, const char* source = "")
{
    ThermalBridge b;
    b.Kind = kind;
    b.Psi = psi;
    b.LengthPerArea = length;
    b.Source = source;
    return b;
}

TEST(ThermalBridgesTest, AverageCoefficientCases)
{
    const struct
    {
        const char* name;
        double k;
        std::vector<ThermalBridge> bridges;
        bool valid;
        double km;        // when valid
        const char* text; // part of the reason when not
    } cases[] = {
        {"no bridge", 0.5, {}, true, 0.5, ""},
        {"one", 0.5, {Bridge("楼板与外墙", 0.3, 0.6)}, true, 0.68, ""},
        {"several, a negative ψ with its source",
         0.5,
         {Bridge("楼板与外墙", 0.3, 0.6), Bridge("窗洞口", 0.1, 1.2),
          Bridge("外墙外角", -0.05, 0.5, "某热桥计算书 第3页")},
         true,
         0.775,
         ""},
        {"zero length", 0.5, {Bridge("窗洞口", 0.1, 0.0)}, false, 0, "长度须大于 0"},
        {"negative length", 0.5, {Bridge("窗洞口", 0.1, -1.0)}, false, 0, "长度须大于 0"},
        {"negative ψ without source",
         0.5,
         {Bridge("楼板与外墙", 0.3, 0.6), Bridge("外墙外角", -0.05, 0.5)},
         false,
         0,
         "第 2 个热桥：负的线传热系数"},
        {"no kind", 0.5, {Bridge(" ", 0.1, 1.0)}, false, 0, "热桥类型为空"},
        {"ψ not a number", 0.5, {Bridge("窗洞口", NAN, 1.0)}, false, 0, "ψ 须在"},
        {"ψ beyond 10", 0.5, {Bridge("窗洞口", 12.0, 1.0)}, false, 0, "ψ 须在"},
        {"length beyond 100", 0.5, {Bridge("窗洞口", 0.1, 150.0)}, false, 0, "100 m/m²"},
        {"undefined K", NAN, {Bridge("窗洞口", 0.1, 1.0)}, false, 0, "K 无效"},
        {"bridges outweigh K",
         0.2,
         {Bridge("外墙外角", -0.5, 1.0, "计算书")},
         false,
         0,
         "不大于 0"},
    };
    for (const auto& c : cases)
    {
        const envcat::AverageCoefficient a = envcat::AverageCoefficientOf(c.k, c.bridges);
        EXPECT_EQ(a.Valid, c.valid) << c.name << ": " << a.Reason;
        if (c.valid)
        {
            EXPECT_NEAR(a.Km, c.km, 1e-12) << c.name;
            EXPECT_EQ(a.Count, static_cast<int>(c.bridges.size())) << c.name;
        }
        else
            EXPECT_NE(a.Reason.find(c.text), std::string::npos) << c.name << ": " << a.Reason;
    }
}
} // namespace

namespace
{
// The editor's one-line form: read as typed (Chinese or ASCII separators, a source with
// commas), written back the same, and refused with the bridge's number.
TEST(ThermalBridgesTest, TextFormReadsAndWritesBack)
{
    std::vector<ThermalBridge> bridges;
    std::string error;
    ASSERT_TRUE(envcat::ParseBridgesText(
        " 楼板与外墙，0.45，0.6，计算书 表2, 第3行； 窗洞口, 0.1, 1.2 ;", bridges, error))
        << error;
    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bridges[0].Kind, "楼板与外墙");
    EXPECT_EQ(bridges[0].Psi, 0.45);
    EXPECT_EQ(bridges[0].LengthPerArea, 0.6);
    EXPECT_EQ(bridges[0].Source, "计算书 表2, 第3行");
    EXPECT_EQ(bridges[1].Source, "");
    const std::string text = envcat::BridgesText(bridges);
    EXPECT_EQ(text, "楼板与外墙, 0.45, 0.6, 计算书 表2, 第3行; 窗洞口, 0.1, 1.2");
    std::vector<ThermalBridge> again;
    ASSERT_TRUE(envcat::ParseBridgesText(text, again, error));
    EXPECT_EQ(again, bridges);
    EXPECT_TRUE(envcat::ParseBridgesText("  ", again, error));
    EXPECT_TRUE(again.empty());

    const struct
    {
        const char* text;
        const char* reason;
    } bad[] = {{"窗洞口, 0.1", "第 1 个热桥：须写作"},
               {"檐口, 0.3, 0.1; 窗洞口, 0.1,", "第 2 个热桥：须写作"},
               {"窗洞口, 0x1, 1", "须为数字"},
               {"窗洞口, 0.1, 0", "长度须大于 0"},
               {"外角, -0.05, 0.5", "负的线传热系数 ψ 须注明来源"}};
    for (const auto& b : bad)
    {
        EXPECT_FALSE(envcat::ParseBridgesText(b.text, again, error)) << b.text;
        EXPECT_NE(error.find(b.reason), std::string::npos) << b.text << ": " << error;
    }
}
} // namespace
