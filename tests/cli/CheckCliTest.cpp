// envcat check and envcat sheet as a script sees them: exit codes, the reason of a check
// that cannot be made, the JSON of the checks and the sheet's file.

#include "ADODatabase.h"
#include "CatalogTestDb.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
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
        // The textbook felt roof: the felt's resistance H is not entered.
        {"check --id 12", "「沥青油毡、油毡纸」没有蒸汽渗透系数或蒸汽渗透阻"},
    };
    for (const auto& c : cases)
    {
        const CliResult r = Envcat(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_NE(r.err.find(c.stderrPart), std::string::npos) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find("not possible"), std::string::npos) << r.out;
    }
    // The steel door's sheets are vapour-tight: decided, no vapour passes.
    const CliResult door = Envcat("check --name '钢制保温门(1.5钢板+40岩棉+1.5钢板)'");
    EXPECT_EQ(door.code, 0) << door.err;
    EXPECT_NE(door.out.find("internal            「建筑钢材」不透水蒸气，构造内无水蒸气渗透，"
                            "不产生内部冷凝: passes"),
              std::string::npos)
        << door.out;
    EXPECT_EQ(door.out.find("not possible"), std::string::npos) << door.out;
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

TEST_F(CheckCliTest, TheTextbookRoofIsJudgedAtItsCondensationCalculationInterface)
{
    // The starter felt is a thin sheet without a checked resistance: the roof's internal
    // check names it and is not possible.
    const CliResult none = Envcat("check --id 12");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("「沥青油毡、油毡纸」没有蒸汽渗透系数或蒸汽渗透阻"), std::string::npos)
        << none.err;
    // With the felt's resistance entered as a thin sheet's H (here 0.01 m / 1.44e-8, the
    // 10 mm sheet at ISO 10456's μ 50 000), the starter aerated-concrete roof (教材习题
    // 4-3) condenses under its felt: Glaser gives two planes, the first under the
    // screed, which has no allowance; the verdict is the standard's, at the aerated
    // concrete's outer face (hand figures: ωc 0.1720, Δw 1.72 % ≤ 4 %, H0,i 2915.5 ≥
    // 1256.3).
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + m_tmp.Path() + "/c.db"), 1);
        ASSERT_EQ(db.RunSql("insert into EnvcatVapour (TimberingId, Permeability, Source, "
                            "Resistance) select ID, 0, 'test', ? from Timbering where Name = ?",
                            {0.01 / 1.44e-8, std::string("沥青油毡、油毡纸")}),
                  1)
            << db.GetLastError();
    }
    const CliResult r = Envcat("check --json --id 12");
    EXPECT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["boundary"]["side"], "exterior");
    ASSERT_EQ(j["condensation"]["planes"].size(), 2u);
    EXPECT_EQ(j["condensation"]["planes"][0]["judged"], false);
    ASSERT_EQ(j["condensation"]["calculation_interfaces"].size(), 1u);
    const auto& i = j["condensation"]["calculation_interfaces"][0];
    EXPECT_EQ(i["interface"], 2);
    EXPECT_NEAR(i["rate_g_m2h"].get<double>(), 0.1720, 5e-5);
    EXPECT_NEAR(i["gain_pct"].get<double>(), 1.72, 5e-3);
    EXPECT_NEAR(i["inner_h"].get<double>(), 2915.5, 0.05);
    EXPECT_NEAR(i["required_inner_h"].get<double>(), 1256.3, 0.05);
    EXPECT_EQ(i["passes"], true);
    EXPECT_EQ(j["condensation"]["judged"], true);
    EXPECT_EQ(j["condensation"]["passes"], true);

    const CliResult text = Envcat("check --id 12");
    EXPECT_NE(text.out.find("ωc 0.1720 g/(m²·h), gain 1.72 % of allowed 4 %, vapour resistance "
                            "inside 2915.5 of needed 1256.3: passes"),
              std::string::npos)
        << text.out;
}

TEST_F(CheckCliTest, TheBoundaryOfTheElementDecidesWhichChecksRun)
{
    struct Case
    {
        const char* args;
        int code;
        const char* side;
        bool applies;
        const char* outPart;
    };
    const Case cases[] = {
        // The starter inner wall and floor lie between heated rooms.
        {"check --id 6", 0, "interior", false, "checks              none: 两侧均为采暖房间"},
        {"check --id 13", 0, "interior", false, "checks              none:"},
        // The floor over an unheated basement at 5 °C: both checks at 5 °C, and both pass.
        {"check --id 13 --boundary unheated --temperature 5", 0, "unheated", true,
         "outdoor design      5.0 °C"},
        // The same floor facing the outdoor air fails (and prints no "inf").
        {"check --id 13 --boundary exterior", 0, "exterior", true, "margin -3.96 K: fails"},
    };
    for (const Case& c : cases)
    {
        const CliResult r = Envcat(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find(c.outPart), std::string::npos) << c.args << ": " << r.out;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << c.args << ": " << r.out;
        const CliResult js = Envcat(std::string(c.args) + " --json");
        const auto j = nlohmann::json::parse(js.out);
        EXPECT_EQ(j["boundary"]["side"], c.side) << c.args;
        EXPECT_EQ(j["boundary"]["checks_apply"], c.applies) << c.args;
    }
    const auto j = nlohmann::json::parse(
        Envcat("check --id 13 --boundary unheated --temperature 5 --json").out);
    EXPECT_EQ(j["surface"]["passes"], true);
    EXPECT_EQ(j["condensation"]["passes"], true);
    for (const char* bad :
         {"check --id 13 --boundary unheated", "check --id 13 --boundary attic",
          "check --id 13 --boundary unheated --temperature 80", "check --id 13 --temperature 5"})
    {
        const CliResult r = Envcat(bad);
        EXPECT_NE(r.code, 0) << bad;
        EXPECT_NE(r.err.find("--"), std::string::npos) << bad << ": " << r.err;
    }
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

    // The felt roof: the sheet is written and says "not possible"; the exit code too.
    std::remove(pdf.c_str());
    r = Envcat("sheet --id 12 -o '" + pdf + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("没有蒸汽渗透系数或蒸汽渗透阻"), std::string::npos) << r.err;
    EXPECT_TRUE(std::ifstream(pdf).good());
    // The steel door's vapour-tight sheets decide its check: written, exit 0.
    r = Envcat("sheet --id 16 -o '" + pdf + "'");
    EXPECT_EQ(r.code, 0) << r.err;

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

namespace
{
TEST_F(CheckCliTest, BoundariesAreListedSetAndClearedPerCategoryAndType)
{
    // The starter defaults: walls, roofs, doors and windows outside, inner walls and
    // floors between heated rooms, the floor ventilated from below outside.
    CliResult r = Envcat("boundary --json");
    ASSERT_EQ(r.code, 0) << r.err;
    std::map<std::string, std::string> sides;
    for (const auto& c : nlohmann::json::parse(r.out))
    {
        sides[c["category"]] = c["boundary"]["side"];
        for (const auto& t : c["types"])
            sides[c["category"].get<std::string>() + "/" + t["name"].get<std::string>()] =
                t["boundary"]["side"];
    }
    const std::map<std::string, std::string> expected = {{"外墙", "exterior"},
                                                         {"内墙", "interior"},
                                                         {"屋面", "exterior"},
                                                         {"楼板", "interior"},
                                                         {"门", "exterior"},
                                                         {"窗", "exterior"},
                                                         {"楼板/架空楼板", "exterior"},
                                                         {"楼板/钢筋混凝土楼板", "interior"}};
    for (const auto& [name, side] : expected)
        EXPECT_EQ(sides[name], side) << name;

    // A type over an unheated basement: its floors are checked at 5 °C, recorded in
    // the history; clearing it gives the category's boundary back.
    r = Envcat("boundary set unheated --category 楼板 --type 钢筋混凝土楼板 --temperature 5");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "楼板 / 钢筋混凝土楼板: unheated 5.0 °C\n");
    r = Envcat("check --id 13 --json");
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["boundary"]["side"], "unheated");
    EXPECT_EQ(j["conditions"]["outside_design_c"], 5.0);
    EXPECT_EQ(j["surface"]["passes"], true);
    EXPECT_NE(Envcat("history").out.find("EnvcatBoundary"), std::string::npos);
    r = Envcat("boundary clear --category 楼板 --type 钢筋混凝土楼板");
    EXPECT_EQ(r.out, "楼板 / 钢筋混凝土楼板: interior\n");
    EXPECT_EQ(nlohmann::json::parse(Envcat("check --id 13 --json").out)["boundary"]["side"],
              "interior");

    for (const char* bad :
         {"boundary set unheated --category 楼板", "boundary set attic --category 楼板",
          "boundary set exterior --category 无此类", "boundary set exterior",
          "boundary set exterior --category 楼板 --type 无此型",
          "boundary set interior --category 楼板 --temperature 5"})
        EXPECT_NE(Envcat(bad).code, 0) << bad;
}

TEST_F(CheckCliTest, UpgradeAddsTheBoundaryTableAndAnOldCatalogIsExterior)
{
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + m_tmp.Path() + "/c.db"), 1);
        ASSERT_EQ(db.RunSql("drop table EnvcatBoundary"), 1) << db.GetLastError();
    }
    // Without the table every element faces the outdoor air.
    EXPECT_EQ(nlohmann::json::parse(Envcat("check --id 6 --json").out)["boundary"]["side"],
              "exterior");
    ASSERT_EQ(Envcat("upgrade").code, 0);
    CliResult r = Envcat("boundary set interior --category 内墙");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("check --id 6");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("checks              none"), std::string::npos) << r.out;
}
} // namespace

namespace
{
// The materials of the starter catalog without vapour data: every material of
// data/materials.csv that data/vapour.csv gives no row.
std::set<std::string> StarterMaterialsWithoutVapour(const nlohmann::json& exported)
{
    std::set<std::string> names;
    for (const auto& t : exported["material_types"])
        for (const auto& m : t["materials"])
            if (!m.contains("properties"))
                names.insert(m["name"].get<std::string>());
    return names;
}

TEST_F(CheckCliTest, EveryStarterConstructionIsDecidedOrNamesTheOneMaterialItLacks)
{
    const CliResult exported = Envcat("export");
    ASSERT_EQ(exported.code, 0) << exported.err;
    const std::set<std::string> missing =
        StarterMaterialsWithoutVapour(nlohmann::json::parse(exported.out));
    ASSERT_FALSE(missing.empty());
    const CliResult list = Envcat("list --json --constructions");
    ASSERT_EQ(list.code, 0) << list.err;
    int constructions = 0, decided = 0, lacking = 0, tight = 0;
    const nlohmann::json tree = nlohmann::json::parse(list.out);
    for (const auto& category : tree["categories"])
        for (const auto& type : category["types"])
            for (const auto& construction : type["constructions"])
            {
                ++constructions;
                const std::string id = std::to_string(construction["id"].get<int>());
                SCOPED_TRACE(id + " " + construction["name"].get<std::string>());
                const CliResult r = Envcat("check --json --id " + id);
                const auto j = nlohmann::json::parse(r.out);
                if (!j["boundary"]["checks_apply"].get<bool>())
                {
                    // Between heated rooms: no check, and nothing left undecided.
                    EXPECT_EQ(r.code, 0) << r.err;
                    ++decided;
                    continue;
                }
                EXPECT_TRUE(j["surface"]["possible"].get<bool>()) << j["surface"];
                const auto& c = j["condensation"];
                if (c["possible"].get<bool>() && c["judged"].get<bool>())
                {
                    EXPECT_EQ(r.code, 0) << r.err;
                    ++decided;
                    // A vapour-tight layer (glass, steel) is decided too: no vapour passes.
                    if (!c["reason"].is_null() &&
                        c["reason"].get<std::string>().find("不透水蒸气，构造内无水蒸气渗透") !=
                            std::string::npos)
                    {
                        EXPECT_TRUE(c["passes"].get<bool>()) << c["reason"];
                        ++tight;
                    }
                    continue;
                }
                EXPECT_EQ(r.code, 1);
                const std::string reason = c["reason"].get<std::string>();
                // Not decided: the reason names the material the check could not take
                // first, in 「」 (each that lacks data follows, with its source's note).
                const auto open = reason.find("「"), close = reason.find("」");
                ASSERT_NE(open, std::string::npos) << reason;
                ASSERT_NE(close, std::string::npos) << reason;
                const std::string named =
                    reason.substr(open + std::strlen("「"), close - open - std::strlen("「"));
                // A material without vapour data, with the gap its source notes.
                EXPECT_EQ(missing.count(named), 1u) << reason;
                EXPECT_NE(reason.find("没有蒸汽渗透系数或蒸汽渗透阻"), std::string::npos) << reason;
                EXPECT_NE(reason.find("来源："), std::string::npos) << reason;
                EXPECT_NE(reason.find("蒸汽渗透数据暂缺："), std::string::npos) << reason;
                ++lacking;
            }
    EXPECT_EQ(constructions, decided + lacking);
    // As the starter data stands: the felt roofs wait for the felt's resistance; the
    // steel door and the four windows are decided by their vapour-tight layers.
    EXPECT_EQ(lacking, 3);
    EXPECT_EQ(tight, 5);
}
} // namespace
