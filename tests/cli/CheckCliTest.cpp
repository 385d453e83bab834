// envcat check and envcat sheet as a script sees them: exit codes, the reason of a check
// that cannot be made, the JSON of the checks and the sheet's file.

#include "ADODatabase.h"
#include "CatalogTestDb.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{
using CliResult = envcat_test::CliRun;

class CheckCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const CliResult r = Envcat("init");
        ASSERT_EQ(r.code, 0) << r.err;
    }

    // envcat with the words given and stdin, on the test's own catalog and settings.
    CliResult Envcat(const std::string& words, const std::string& input = "")
    {
        const std::string dir = m_tmp.Path();
        std::ofstream(dir + "/stdin") << input;
        const std::string cmd =
            "ENVCAT_CONFIG='" + dir + "/envcat.ini' timeout 60 " ENVCAT_CLI " " + words +
            " --db 'sqlite:" + dir + "/c.db' <'" + dir + "/stdin' 2>'" + dir + "/stderr'";
        return envcat_test::RunCommand(cmd, dir + "/stderr");
    }
    void Settings(const std::string& text) { std::ofstream(m_tmp.Path() + "/envcat.ini") << text; }

    envcat_test::TempDir m_tmp;
};

// The insulated brick wall of the physics suite as a layer file (outer face first).
const std::string kBrickWall =
    R"({"layers":[)"
    R"({"thickness":20,"factor":1,"density":1800,"conductivity":0.93,"specific_heat":1.05,)"
    R"("vapour_permeability":2.1e-5},)"
    R"({"thickness":80,"factor":1.2,"density":20,"conductivity":0.039,"specific_heat":1.38,)"
    R"("vapour_permeability":1.2e-5,"max_gain":15},)"
    R"({"thickness":370,"factor":1,"density":1800,"conductivity":0.57,"specific_heat":1.05,)"
    R"("vapour_permeability":1.05e-4},)"
    R"({"thickness":20,"factor":1,"density":1800,"conductivity":0.93,"specific_heat":1.05,)"
    R"("vapour_permeability":2.1e-5}]})";

TEST_F(CheckCliTest, LayerFileGivesBothChecksAsJson)
{
    // Printed surface resistances as in the physics suite: θi = 16.7929 °C, no plane.
    const CliResult r = Envcat("check --json --inner 9.090909 --outer-winter 25 -", kBrickWall);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_NEAR(j["surface"]["surface_c"].get<double>(), 16.7929, 1e-3);
    EXPECT_NEAR(j["surface"]["dew_point_c"].get<double>(), 10.126, 1e-3);
    EXPECT_EQ(j["surface"]["passes"], true);
    EXPECT_EQ(j["condensation"]["possible"], true);
    EXPECT_EQ(j["condensation"]["passes"], true);
    EXPECT_TRUE(j["condensation"]["planes"].empty());
    ASSERT_EQ(j["condensation"]["interfaces"].size(), 5u);
    EXPECT_NEAR(j["condensation"]["interfaces"][2]["saturation_pa"].get<double>(), 1402.13, 0.01);
    EXPECT_EQ(j["conditions"]["heating_days"], 125.0);
}

TEST_F(CheckCliTest, SettingsChangeTheConditions)
{
    Settings("[Moisture]\nInsideHumidity=80\nHeatingDays=150\n");
    const CliResult r = Envcat("check --json -", kBrickWall);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["conditions"]["inside_rh"], 80.0);
    EXPECT_EQ(j["conditions"]["heating_days"], 150.0);

    Settings("[Moisture]\nInsideHumidity=eighty\n");
    const CliResult bad = Envcat("check -", kBrickWall);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("InsideHumidity"), std::string::npos) << bad.err;
    EXPECT_TRUE(bad.out.empty()) << "no checks at conditions that are not the settings'";
}

// A number setting that is no plain decimal number (in range) is an error naming the
// key and the file, wherever it is read, never a default taken in silence.
TEST_F(CheckCliTest, ANumberSettingThatIsNoNumberIsAnErrorNamingKeyAndFile)
{
    const struct
    {
        const char* settings;
        const char* command;
        const char* key;
    } cases[] = {
        {"[Moisture]\nInsideTemperature=0x14\n", "check -", "[Moisture] InsideTemperature"},
        {"[Moisture]\nInsideTemperature=\n", "check -", "[Moisture] InsideTemperature"},
        {"[Moisture]\nHeatingDays=1e400\n", "check -", "[Moisture] HeatingDays"},
        {"[Drawing]\nInsideTemperature=abc\n", "list", "[Drawing] InsideTemperature"},
        {"[Drawing]\nOutsideTemperature=-1000\n", "draw -", "[Drawing] OutsideTemperature"},
        {"[Display]\nCrXsJd=abc\n", "list", "[Display] CrXsJd"},
        {"[Display]\nCrYcJd=1.5\n", "evaluate -", "[Display] CrYcJd"},
        {"[Display]\nCrSjJd=16\n", "list", "[Display] CrSjJd"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        Settings(c.settings);
        const CliResult r = Envcat(c.command, kBrickWall);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(
            r.err.find(std::string("setting ") + c.key + " in " + m_tmp.Path() + "/envcat.ini"),
            std::string::npos)
            << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    Settings("[Moisture]\nInsideTemperature=20\n[Drawing]\nInsideTemperature=20\n"
             "[Display]\nCrXsJd=3\n");
    const CliResult good = Envcat("check -", kBrickWall);
    EXPECT_EQ(good.code, 0) << good.err;
}

struct NotPossible
{
    const char* args;
    const char* stderrPart;
};

TEST_F(CheckCliTest, AConstructionWithMissingDataExitsOneWithTheReason)
{
    const NotPossible cases[] = {
        // A starter roof with cement-expanded perlite, which has no vapour data.
        {"check --name '正置式保温平屋面(公开节能报告构造)'", "没有蒸汽渗透系数"},
        // The steel door: vapour-tight sheets.
        {"check --name '钢制保温门(1.5钢板+40岩棉+1.5钢板)'", "不透水蒸气"},
    };
    for (const auto& c : cases)
    {
        const CliResult r = Envcat(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_NE(r.err.find(c.stderrPart), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find("not possible"), std::string::npos) << r.out;
    }
    // A layer file without vapour data is not possible either, never a pass.
    const CliResult r =
        Envcat("check --json -", R"({"layers":[{"thickness":200,"factor":1,)"
                                 R"("density":2500,"conductivity":1.74,"specific_heat":0.92}]})");
    EXPECT_EQ(r.code, 1);
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["condensation"]["possible"], false);
    EXPECT_TRUE(j["condensation"]["passes"].is_null());
    EXPECT_EQ(j["surface"]["possible"], true);
}

TEST_F(CheckCliTest, ACatalogWithoutTheVapourTableHasNoVapourData)
{
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + m_tmp.Path() + "/c.db"), 1);
        ASSERT_EQ(db.RunSql("drop table EnvcatVapour"), 1) << db.GetLastError();
    }
    const CliResult r = Envcat("check --id 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("没有蒸汽渗透系数"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("inner surface"), std::string::npos) << "the surface check still runs";
}

TEST_F(CheckCliTest, CatalogWallWithAPlaneReportsItsRateAndGain)
{
    // The starter aerated-concrete roof condenses under its felt: two planes; the one at
    // the aerated concrete is judged against 4 %, the one under the screed cannot be.
    const CliResult r = Envcat("check --json --id 12");
    EXPECT_EQ(r.code, 1);
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j["condensation"]["planes"].size(), 2u);
    const auto& judged = j["condensation"]["planes"][1];
    EXPECT_EQ(judged["judged"], true);
    EXPECT_EQ(judged["max_gain_pct"], 4.0);
    EXPECT_GT(judged["rate_g_m2h"].get<double>(), 0.0);
    EXPECT_EQ(j["condensation"]["planes"][0]["judged"], false);
    EXPECT_NE(r.err.find("没有重量湿度允许增量"), std::string::npos) << r.err;
}

TEST_F(CheckCliTest, APlaneInAnUnnamedLayerNamesTheLayerByItsPlace)
{
    // The textbook wall (刘加平《建筑物理》例 2) as a file without names: it condenses at
    // the outer face of its second layer.
    const CliResult r = Envcat(
        "check -",
        R"({"layers":[{"thickness":140,"factor":1,"density":1800,"conductivity":0.81,)"
        R"("specific_heat":1.05,"vapour_permeability":6.67e-5},)"
        R"({"thickness":50,"factor":1,"density":500,"conductivity":0.19,"specific_heat":1.05,)"
        R"("vapour_permeability":1.988e-4,"max_gain":4},)"
        R"({"thickness":20,"factor":1,"density":1600,"conductivity":0.81,"specific_heat":1.05,)"
        R"("vapour_permeability":1.2e-4}]})");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("interface 1 (outer face of layer 2): 0.5432"), std::string::npos)
        << r.out;
}

TEST_F(CheckCliTest, BadVapourFieldsAreUsageErrors)
{
    const CliResult r = Envcat(
        "check -", R"({"layers":[{"thickness":20,"factor":1,"density":1800,)"
                   R"("conductivity":0.93,"specific_heat":1.05,"vapour_permeability":-1}]})");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("vapour_permeability"), std::string::npos) << r.err;
}
} // namespace

namespace
{
TEST_F(CheckCliTest, SheetWritesAPdfAndFailsWhereACheckCannotBeMade)
{
    const std::string pdf = m_tmp.Path() + "/s.pdf";
    CliResult r = Envcat("sheet --id 3 -o '" + pdf + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(&head[0], 5);
    EXPECT_EQ(head, "%PDF-");

    // The steel door: the sheet is written and says "not possible"; the exit code too.
    r = Envcat("sheet --id 16 -o '" + pdf + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("不透水蒸气"), std::string::npos) << r.err;
    EXPECT_TRUE(std::ifstream(pdf).good());

    r = Envcat("sheet --id 3");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("-o FILE.pdf"), std::string::npos) << r.err;
    r = Envcat("sheet --id 3 -o '" + m_tmp.Path() + "/s.png'");
    EXPECT_EQ(r.code, 2);
    r = Envcat("sheet --id 3 -o '" + m_tmp.Path() + "/no/such/folder/s.pdf'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no/such/folder"), std::string::npos) << r.err;
}
} // namespace
