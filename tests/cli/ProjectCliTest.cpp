// envcat location, limit and project as a script sees them: the office's tables edited,
// imported and exported, a project checked and its 计算书 written, bad project files
// refused with FILE:LINE and nothing written.

#include "ADODatabase.h"
#include "CatalogTestDb.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/stat.h>

namespace
{
using CliResult = envcat_test::CliRun;

// Made-up figures for the tests only (no standard's values).
const std::string kLocations = R"({
  "format": "envcat-locations",
  "version": 1,
  "locations": [
    {"name": "甲市", "zone": "寒冷B", "winter_design_c": -9.5, "heating_mean_c": -0.5,
     "heating_rh": 45, "heating_days": 120, "summer_max_c": 36.0, "summer_mean_c": 30.0,
     "summer_max_hour": 15, "solar_max_h": 900, "solar_mean_h": 300, "solar_max_hour_h": 12,
     "solar_max_e": 600, "solar_mean_e": 150, "solar_max_hour_e": 8,
     "standard": "测试", "edition": "1", "source_table": "表1"},
    {"name": "乙市", "zone": "寒冷B", "winter_design_c": -9.5,
     "standard": "测试", "edition": "1", "source_table": "表1"}
  ]
})";

const std::string kLimits = R"({
  "format": "envcat-limits",
  "version": 1,
  "limits": [
    {"standard": "测试", "edition": "1", "clause": "表2", "zone": "寒冷B",
     "element_kind": "外墙", "building_kind": "公共", "condition": "shape_factor",
     "condition_up_to": 0.3, "limit_kind": "k_max", "limit_value": 0.6},
    {"standard": "测试", "edition": "1", "clause": "表2", "zone": "寒冷B",
     "element_kind": "外墙", "building_kind": "公共", "condition": "shape_factor",
     "condition_above": 0.3, "limit_kind": "k_max", "limit_value": 0.5},
    {"standard": "测试", "edition": "1", "clause": "表3", "zone": "寒冷B",
     "element_kind": "屋面", "building_kind": "公共", "limit_kind": "k_max", "limit_value": 0.45},
    {"standard": "测试", "edition": "1", "clause": "表4", "zone": "寒冷B",
     "element_kind": "架空楼板", "building_kind": "公共", "limit_kind": "r_min", "limit_value": 1.5}
  ]
})";

// Nine elements over the starter catalog; the door has no limit row.
std::string Project(const std::string& location = "\"甲市\"", double shape = 0.28)
{
    return R"J({
  "format": "envcat-project",
  "version": 1,
  "header": {"project": "测试楼", "design_number": "T-1", "client": "甲方",
             "calculated_by": "张三", "checked_by": "李四", "approved_by": "王五",
             "date": "2027-01-04"},
  "location": )J" +
           location + R"J(,
  "building": {"kind": "公共", "conditions": {"shape_factor": )J" +
           std::to_string(shape) + R"J(}},
  "elements": [
    {"name": "南外墙", "kind": "外墙", "orientation": "南", "construction": {"id": 3}},
    {"name": "北外墙", "kind": "外墙", "orientation": "北",
     "construction": {"path": ["外墙", "陶粒混凝土外保温墙", "240粉煤灰陶粒混凝土+35 XPS外保温(考题构造)"]}},
    {"name": "东外墙", "kind": "外墙", "orientation": "东", "construction": {"id": 4}},
    {"name": "西外墙", "kind": "外墙", "orientation": "西", "construction": {"id": 1}},
    {"name": "平屋面", "kind": "屋面", "orientation": "水平", "construction": {"id": 10}},
    {"name": "倒置屋面", "kind": "屋面", "orientation": "水平", "construction": {"id": 11}},
    {"name": "架空楼板", "kind": "架空楼板", "construction": {"id": 14}},
    {"name": "入口门", "kind": "外门", "orientation": "南", "construction": {"id": 16}},
    {"name": "分户墙", "kind": "内墙", "construction": {"id": 8}}
  ]
})J";
}

class ProjectCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const CliResult r = Envcat("init");
        ASSERT_EQ(r.code, 0) << r.err;
    }

    CliResult Envcat(const std::string& words)
    {
        const std::string dir = m_tmp.Path();
        const std::string cmd = "cd '" + dir + "' && ENVCAT_CONFIG='" + dir +
                                "/envcat.ini' timeout 120 " ENVCAT_CLI " " + words +
                                " --db 'sqlite:" + dir + "/c.db' 2>'" + dir + "/stderr'";
        return envcat_test::RunCommand(cmd, dir + "/stderr");
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        std::ofstream(m_tmp.Path() + "/" + name) << text;
        return name;
    }
    std::string Read(const std::string& name)
    {
        std::ifstream in(m_tmp.Path() + "/" + name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const std::string& name)
    {
        struct stat st;
        return stat((m_tmp.Path() + "/" + name).c_str(), &st) == 0;
    }
    void LoadTables()
    {
        CliResult r = Envcat("location import " + Write("l.json", kLocations));
        ASSERT_EQ(r.code, 0) << r.err;
        r = Envcat("limit import " + Write("k.json", kLimits));
        ASSERT_EQ(r.code, 0) << r.err;
    }

    envcat_test::TempDir m_tmp;
};

TEST_F(ProjectCliTest, LocationsImportExportRoundTripAndConflicts)
{
    CliResult r = Envcat("location import " + Write("l.json", kLocations));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("2 added, 0 replaced, 0 refused (conflicts), 0 unchanged"),
              std::string::npos)
        << r.out;
    // Both file forms carry every figure: exported and imported again, nothing changes.
    for (const char* file : {"out.json", "out.csv"})
    {
        SCOPED_TRACE(file);
        r = Envcat(std::string("location export -o ") + file);
        ASSERT_EQ(r.code, 0) << r.err;
        r = Envcat(std::string("location import ") + file);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("0 added, 0 replaced, 0 refused (conflicts), 2 unchanged"),
                  std::string::npos)
            << r.out;
    }
    // Other figures under a known name: refused unless --replace.
    r = Envcat("location set 甲市 --heating-days 121");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("location import l.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("refused location 甲市"), std::string::npos) << r.out;
    r = Envcat("location show 甲市 --json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["heating_days"], 121.0);
    r = Envcat("location import l.json --replace");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("location show 甲市 --json");
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["heating_days"], 120.0);
    EXPECT_EQ(j["summer_max_hour"], 15.0);
    EXPECT_TRUE(j["solar_max_hour_w"].is_null());
    EXPECT_EQ(j["source_table"], "表1");
}

TEST_F(ProjectCliTest, BadTableFilesNameTheLineAndChangeNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
        const char* where;
    } cases[] = {
        {"zone.json",
         R"({"format": "envcat-locations", "version": 1, "locations": [
  {"name": "丙市", "zone": "寒冷B", "standard": "测试", "edition": "1", "source_table": "表1"},
  {"name": "丁市", "zone": "寒冷C", "standard": "测试", "edition": "1", "source_table": "表1"}]})",
         "zone.json:3: "},
        {"key.json",
         R"({"format": "envcat-locations", "version": 1, "locations": [
  {"name": "丙市", "zone": "寒冷B", "standard": "测试", "edition": "1", "source_table": "表1",
   "heating_dayz": 5}]})",
         "key.json:3: field heating_dayz"},
        {"text.csv",
         "name,zone,heating_days,standard,edition,source_table\n丙市,寒冷B,120,测试,1,表1\n"
         "丁市,寒冷B,很多,测试,1,表1\n",
         "text.csv:3: field heating_days"},
        {"nosource.csv", "name,zone\n丙市,寒冷B\n", "nosource.csv:2: standard must not be empty"},
        {"twice.csv",
         "name,zone,standard,edition,source_table\n丙市,寒冷B,a,b,c\n丙市,寒冷A,a,b,c\n",
         "given twice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CliResult r = Envcat("location import " + Write(c.name, c.text));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
    }
    const CliResult list = Envcat("location list --json");
    ASSERT_EQ(list.code, 0) << list.err;
    EXPECT_TRUE(nlohmann::json::parse(list.out).empty()) << "no row of a refused file is kept";
}

TEST_F(ProjectCliTest, LimitSetRefusesBadRowsAndSameEntryTwice)
{
    const std::string row = "limit set --standard 测试 --edition 1 --clause 表9 --zone 温和A "
                            "--element-kind 屋面 --building-kind 居住 --limit-kind k_max";
    CliResult r = Envcat(row + " --limit-value 0.8");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat(row + " --limit-value 0.7");
    EXPECT_EQ(r.code, 2) << "the same entry twice is refused";
    r = Envcat("limit set --standard 测试 --edition 1 --clause 表9 --zone 温和C "
               "--element-kind 屋面 --building-kind 居住 --limit-kind k_max --limit-value 1");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("zone '温和C'"), std::string::npos) << r.err;
    r = Envcat("limit set 1 --limit-value 0.75");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("limit list --json");
    const auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    EXPECT_EQ(j[0]["limit_value"], 0.75);
    r = Envcat("limit remove 1");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("limit remove 1");
    EXPECT_EQ(r.code, 1);
}

TEST_F(ProjectCliTest, ProjectCheckJudgesEveryElement)
{
    LoadTables();
    const CliResult r = Envcat("project check --json " + Write("p.json", Project()));
    // The door has no limit row: the project cannot be judged whole, exit 1.
    EXPECT_EQ(r.code, 1) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    const auto& e = j["elements"];
    ASSERT_EQ(e.size(), 9u);
    // 南外墙 K 0.62 against the ≤ 0.30 band's 0.6; the wall of 0.58 passes.
    EXPECT_EQ(e[0]["limit_verdict"], "fails");
    EXPECT_EQ(e[0]["limit"], "K ≤ 0.60 W/(m²·K)，测试-1 表2");
    EXPECT_EQ(e[1]["construction_id"], 5) << "found by its path";
    EXPECT_EQ(e[1]["limit_verdict"], "passes");
    EXPECT_EQ(e[6]["limit_verdict"], "passes") << "R0 1.61 ≥ 1.5";
    EXPECT_EQ(e[7]["limit_verdict"], "undecided");
    EXPECT_EQ(e[8]["moisture_verdict"], "not applicable") << "heated rooms on both sides";
    // The limit takes the winter K outside, the inner K (αi on both sides) between rooms.
    EXPECT_NEAR(e[0]["winter_k"].get<double>(), 0.623, 0.0005);
    EXPECT_NEAR(e[8]["winter_k"].get<double>(), 2.56, 0.005);
    EXPECT_NE(e[0]["moisture_text"].get<std::string>().find("满足"), std::string::npos);
    EXPECT_EQ(j["overall"], "fails");
    EXPECT_NE(r.err.find("无法判定"), std::string::npos) << r.err;

    // The other band of the shape factor decides the walls' limit.
    const CliResult other =
        Envcat("project check --json " + Write("q.json", Project("\"甲市\"", 0.4)));
    EXPECT_EQ(nlohmann::json::parse(other.out)["elements"][1]["limit_verdict"], "fails");
}

TEST_F(ProjectCliTest, LocationWithoutFiguresOrNoneIsStatedNotFilledIn)
{
    LoadTables();
    // 乙市 gives no heating-period figures: the internal check is refused with the reason.
    CliResult r = Envcat("project check --json " + Write("p.json", Project("\"乙市\"")));
    EXPECT_EQ(r.code, 1);
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["elements"][0]["moisture_verdict"], "undecided");
    EXPECT_NE(j["elements"][0]["moisture_text"].get<std::string>().find("采暖期室外平均温度"),
              std::string::npos);
    // No location: no climate zone, so no limit; the moisture checks take the settings'.
    r = Envcat("project check --json " + Write("n.json", Project("null")));
    EXPECT_EQ(r.code, 1);
    j = nlohmann::json::parse(r.out);
    EXPECT_TRUE(j["location"].is_null());
    EXPECT_EQ(j["elements"][0]["limit_verdict"], "undecided");
    EXPECT_EQ(j["elements"][0]["moisture_verdict"], "passes");
}

TEST_F(ProjectCliTest, SheetWritesCoverAndOnePagePerElement)
{
    LoadTables();
    const CliResult r = Envcat("project sheet " + Write("p.json", Project()) + " -o book.pdf");
    EXPECT_EQ(r.code, 1) << "one element cannot be judged: " << r.err;
    const std::string pdf = Read("book.pdf");
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    const std::regex page("/Type\\s*/Page[^s]");
    const auto pages =
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    EXPECT_EQ(pages, 10) << "cover and nine elements";
    // What poppler reads on the pages: numbers, software, limits with their clauses.
    const CliResult text = envcat_test::RunCommand(
        "pdftotext '" + m_tmp.Path() + "/book.pdf' - 2>'" + m_tmp.Path() + "/stderr'",
        m_tmp.Path() + "/stderr");
    for (const char* expected :
         {"第 1 页 共 10 页", "第 10 页 共 10 页", "计算软件：envcat", "汇总表", "测试-1 表2",
          "校对：李四", "无法判定", "构件 7：架空楼板（架空楼板）", "R0 = 1.607 ≥ 1.50"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected << "\n" << text.out;
}

TEST_F(ProjectCliTest, BadProjectFilesNameTheLineAndWriteNothing)
{
    LoadTables();
    const std::string good = Project();
    const auto replace = [&good](const std::string& from, const std::string& to)
    {
        std::string text = good;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    struct Case
    {
        const char* name;
        std::string text;
        const char* where;
    } cases[] = {
        {"id.json", replace("{\"id\": 4}", "{\"id\": 999}"), "id.json:13: field construction"},
        {"path.json", replace("陶粒混凝土外保温墙", "无此类型"),
         "path.json:12: field construction"},
        {"location.json", replace("\"甲市\"", "\"无此市\""), "location.json:7: field location"},
        {"malformed.json", replace("\"kind\": \"公共\",", "\"kind\": \"公共\""),
         "malformed.json:8: malformed JSON"},
        {"key.json", replace("\"orientation\": \"西\"", "\"orientaton\": \"西\""),
         "key.json:14: field elements[4].orientaton: unknown key"},
        {"orientation.json", replace("\"orientation\": \"西\"", "\"orientation\": \"W\""),
         "orientation.json:14: field elements[4].orientation"},
        {"version.json", replace("\"version\": 1", "\"version\": 2"),
         "version.json:3: field version"},
    };
    std::ofstream(m_tmp.Path() + "/old.pdf") << "the previous book";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CliResult r = Envcat("project sheet " + Write(c.name, c.text) + " -o new.pdf");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
        EXPECT_FALSE(Exists("new.pdf"));
        r = Envcat(std::string("project sheet ") + c.name + " -o old.pdf");
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(Read("old.pdf"), "the previous book");
    }
}
// A construction whose layer's material is gone is stated on its page and in the
// summary, never evaluated from what is left.
TEST_F(ProjectCliTest, ADamagedConstructionIsStatedNotSkipped)
{
    LoadTables();
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + m_tmp.Path() + "/c.db"), 1) << db.GetLastError();
        ASSERT_EQ(db.RunSql("delete from Timbering where ID = (select ID from Timbering where "
                            "Name = '重砂浆砌筑粘土砖砌体')"),
                  1)
            << db.GetLastError();
    }
    const CliResult r = Envcat("project check --json " + Write("p.json", Project()));
    EXPECT_EQ(r.code, 1);
    const auto e = nlohmann::json::parse(r.out)["elements"];
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(e[3]["damage"], "构造的构成已损坏：第 2 层的材质已不存在");
    EXPECT_TRUE(e[3]["winter_k"].is_null());
    EXPECT_EQ(e[3]["limit_verdict"], "undecided");
    EXPECT_EQ(e[3]["moisture_verdict"], "undecided");
    EXPECT_EQ(e[3]["summer_verdict"], "undecided") << "a west wall, not passed over";
    EXPECT_EQ(e[2]["limit_verdict"], "fails") << "the others are judged as before";
}

// The summer day of check and sheet from the location's row for an orientation: a full
// row judges, a row without the orientation's figures says which it lacks (exit 1), and
// a day file wins over the location.
TEST_F(ProjectCliTest, CheckTakesTheSummerDayOfTheLocationForAnOrientation)
{
    LoadTables();
    Write("day.json", R"({"orientation": "西向", "source": "文件",
        "air": {"max": 36, "mean": 30, "max_hour": 15},
        "solar": {"max": 700, "mean": 180, "max_hour": 16}})");
    const struct
    {
        const char* options;
        int code;
        bool possible;
        const char* orientation;
        const char* source;
        const char* reason;
    } cases[] = {
        {"--location 甲市 --orientation e", 0, true, "东向", "测试-1 表1", ""},
        {"--location 甲市 --orientation h --room conditioned --room-temperature 26 --allowance 2",
         0, true, "水平面", "测试-1 表1", ""},
        {"--location 甲市 --orientation w", 1, false, "西向", "测试-1 表1",
         "地点「甲市」的气候数据缺少西向太阳辐射照度最高值（solar_max_w）"},
        {"--location 乙市 --orientation e", 1, false, "东向", "测试-1 表1",
         "夏季室外最高气温（summer_max_c）"},
        {"--location 甲市 --orientation w --summer day.json", 0, true, "西向", "文件", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.options);
        const CliResult r =
            Envcat(std::string("check --id 3 --absorptance 0.7 --json ") + c.options);
        EXPECT_EQ(r.code, c.code) << r.err;
        const auto summer = nlohmann::json::parse(r.out)["summer"];
        EXPECT_EQ(summer["possible"], c.possible);
        EXPECT_EQ(summer["orientation"], c.orientation);
        EXPECT_EQ(summer["source"], c.source);
        if (c.possible)
            EXPECT_TRUE(summer["inner_max_c"].is_number()) << summer;
        else
        {
            EXPECT_NE(summer["reason"].get<std::string>().find(c.reason), std::string::npos)
                << summer;
            EXPECT_NE(r.err.find("not possible"), std::string::npos) << r.err;
        }
    }
    // The sheet states the missing figure on the page.
    CliResult r = Envcat("sheet --id 3 --absorptance 0.7 --location 甲市 --orientation w -o w.pdf");
    EXPECT_EQ(r.code, 1);
    const CliResult text = envcat_test::RunCommand("pdftotext '" + m_tmp.Path() + "/w.pdf' - 2>'" +
                                                       m_tmp.Path() + "/stderr'",
                                                   m_tmp.Path() + "/stderr");
    EXPECT_NE(text.out.find("solar_max_w"), std::string::npos) << text.out;
    // An orientation needs a location (or a day file); the word must be one of the nine.
    r = Envcat("check --id 3 --orientation e");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--orientation goes with --location"), std::string::npos) << r.err;
    r = Envcat("check --id 3 --location 甲市 --orientation 东");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("h n ne e se s sw w nw"), std::string::npos) << r.err;
    r = Envcat("check --id 3 --room natural");
    EXPECT_EQ(r.code, 2);
}

// A construction with thermal bridges is judged by Km: the wall of K 0.58 passes its
// limit of 0.6 alone and fails it with a bridge of ψ·l/A 0.05.
TEST_F(ProjectCliTest, BridgesMakeTheLimitTakeKm)
{
    LoadTables();
    CliResult r = Envcat("envelope set --id 5 --bridges " +
                         Write("b.json", R"([{"kind": "楼板边缘", "psi": 0.5,
                               "length_per_area": 0.1, "source": "测试"}])"));
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("project check --json " + Write("p.json", Project()));
    const auto e = nlohmann::json::parse(r.out)["elements"];
    EXPECT_NEAR(e[1]["winter_k"].get<double>(), 0.584, 0.0005);
    EXPECT_EQ(e[1]["limit_coefficient"], "Km");
    EXPECT_NEAR(e[1]["km"].get<double>(), 0.634, 0.0005);
    EXPECT_EQ(e[1]["limit_verdict"], "fails");
    EXPECT_EQ(e[1]["limit_text"], "Km = 0.634 > 0.60 W/(m²·K)，不满足");
    EXPECT_EQ(e[0]["limit_coefficient"], "K") << "no bridges: K as before";
    EXPECT_TRUE(e[0]["km"].is_null());
}

// Roofs and east and west walls get the summer check with the location's day and the
// document's room; its verdict stands in the summary, on the page and in the whole.
TEST_F(ProjectCliTest, RoofsAndEastWestWallsGetTheSummerCheck)
{
    LoadTables();
    CliResult r = Envcat("envelope set --id 10 --absorptance 0.7 --source 测试");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto withRoom = [](const std::string& room)
    {
        std::string text = Project();
        const std::string at = "\n  \"elements\"";
        return text.insert(text.find(at), "\n  \"room\": " + room + ",");
    };
    const struct
    {
        const char* name;
        std::string text;
        const char* roof; // 平屋面's verdict
    } cases[] = {
        {"old.json", Project(), "passes"}, // no room: naturally ventilated
        {"natural.json", withRoom(R"({"kind": "natural"})"), "passes"},
        {"cond.json", withRoom(R"({"kind": "conditioned", "temperature": 26, "allowance": 0.5,
                      "allowance_source": "测试表"})"),
         "fails"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        r = Envcat("project check --json " + Write(c.name, c.text));
        EXPECT_EQ(r.code, 1) << r.err;
        const auto j = nlohmann::json::parse(r.out);
        const auto& e = j["elements"];
        EXPECT_EQ(e[4]["summer_verdict"], c.roof) << e[4]["summer_text"];
        EXPECT_NE(e[4]["summer_text"].get<std::string>().find("θi,max"), std::string::npos);
        EXPECT_EQ(e[5]["summer_verdict"], "undecided") << "倒置屋面 has no ρs";
        EXPECT_NE(e[5]["summer_text"].get<std::string>().find("ρs"), std::string::npos);
        EXPECT_NE(e[3]["summer_text"].get<std::string>().find("solar_max_w"), std::string::npos)
            << "西外墙: 甲市 gives no west figures";
        EXPECT_EQ(e[0]["summer_verdict"], "not applicable") << "a south wall";
        EXPECT_EQ(e[6]["summer_verdict"], "not applicable") << "a floor";
    }
    r = Envcat("project sheet cond.json -o book.pdf");
    EXPECT_EQ(r.code, 1);
    const CliResult text = envcat_test::RunCommand(
        "pdftotext '" + m_tmp.Path() + "/book.pdf' - 2>'" + m_tmp.Path() + "/stderr'",
        m_tmp.Path() + "/stderr");
    for (const char* expected :
         {"隔热", "房间为空调房间，室内空气温度 26.0°C", "允许温升来源：测试表",
          "隔热验算（GB 50176-2016 第6章，水平面，空调房间）", "θi,max"})
        EXPECT_NE(text.out.find(expected), std::string::npos) << expected;
    // A bad room is refused at its line.
    const struct
    {
        const char* room;
        const char* error;
    } bad[] = {
        {R"({"kind": "conditioned", "temperature": 26})", "bad.json:9: field room.allowance"},
        {R"({"kind": "natural", "temperature": 26})", "bad.json:9: field room.temperature"},
        {R"({"kind": "cool"})", "bad.json:9: field room.kind"},
        {R"({"kind": "conditioned", "temperature": 60, "allowance": 1,
             "allowance_source": "x"})",
         "bad.json:9: field room.temperature"},
    };
    for (const auto& b : bad)
    {
        r = Envcat("project check " + Write("bad.json", withRoom(b.room)));
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find(b.error), std::string::npos) << r.err;
    }
}
} // namespace
