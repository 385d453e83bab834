// The envcat program as a script sees it: exit codes, one-line errors, init's refusal
// to touch a catalog with rows, and the JSON of list, evaluate and search.

#include "CatalogTestDb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace
{
struct CliRun
{
    int code;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test
{
protected:
    CliRun Envcat(const std::string& args, const std::string& input = "")
    {
        const std::string errFile = m_tmp.Path() + "/stderr";
        const std::string inFile = m_tmp.Path() + "/stdin";
        std::ofstream(inFile) << input;
        const std::string cmd = "ENVCAT_CONFIG='" + m_tmp.Path() + "/envcat.ini' XDG_DATA_HOME='" +
                                m_tmp.Path() + "/data' " ENVCAT_CLI " " + args + " <'" + inFile +
                                "' 2>'" + errFile + "'";
        CliRun r{-1, "", ""};
        FILE* p = popen(cmd.c_str(), "r");
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream e(errFile);
        r.err.assign(std::istreambuf_iterator<char>(e), {});
        return r;
    }
    std::string Db() const { return "--db 'sqlite:" + m_tmp.Path() + "/c.db'"; }

    envcat_test::TempDir m_tmp;
};

int Lines(const std::string& s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

TEST_F(CliTest, InitRefusesACatalogWithRowsUnlessForced)
{
    CliRun r = Envcat("init " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("info --json " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["tables"][5]["rows"], 82);

    r = Envcat("init " + Db());
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    r = Envcat("init --force " + Db());
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Envcat("info --json " + Db()).out), info);
}

TEST_F(CliTest, DefaultDatabaseIsCreatedInTheDataFolder)
{
    CliRun r = Envcat("init");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::ifstream(m_tmp.Path() + "/data/envcat/catalog.db").good());
}

TEST_F(CliTest, BadInputGivesOneLineAndANonZeroExit)
{
    std::ofstream(m_tmp.Path() + "/junk.db") << "not a database at all, just some text here";
    const std::pair<std::string, int> cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"info --db mysql://x", 1},
        {"info --db 'sqlite:" + m_tmp.Path() + "/no/such/dir/x.db'", 1},
        {"info --db 'sqlite:" + m_tmp.Path() + "/junk.db'", 1},
        {"info --db 'sqlite:" + m_tmp.Path() + "/empty.db'", 1}, // tables missing
        {"info --db postgresql://nobody:secret@127.0.0.1:1/x", 1},
        {"info --bogus", 2},
        {"init --db", 2},
        {"search --min 1 " + Db(), 2},
        {"search --min x --max 1 " + Db(), 2},
        {"search --min 0 --max 1 --kind 墙 " + Db(), 2},
        {"evaluate --id 999999 " + Db(), 1},
    };
    ASSERT_EQ(Envcat("init " + Db()).code, 0);
    for (const auto& [args, code] : cases)
    {
        const CliRun r = Envcat(args);
        EXPECT_EQ(r.code, code) << args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << args << "\n" << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << "a password is never shown";
    }
}

TEST_F(CliTest, EvaluateJsonInput)
{
    const std::string wall = R"({"layers":[{"thickness":200,"factor":1.0,"density":2500,)"
                             R"("conductivity":1.74,"specific_heat":0.92}]})";
    CliRun r = Envcat("evaluate --json --outer-summer 19 --inner 8.7", wall);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_NEAR(j["summer_u"].get<double>(), 1.0 / (1 / 8.7 + 0.2 / 1.74 + 1 / 19.0), 1e-9);
    for (const char* bad : {"{", R"({"layers":[{"thickness":-1}]})", "[]"})
    {
        r = Envcat("evaluate", bad);
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_EQ(Lines(r.err), 1) << bad << r.err;
    }
}

TEST_F(CliTest, CatalogConstructionsByIdNameListAndSearchAgree)
{
    ASSERT_EQ(Envcat("init " + Db()).code, 0);
    CliRun r = Envcat("list --json --constructions " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto tree = nlohmann::json::parse(r.out);
    ASSERT_EQ(tree["categories"][0]["name"], "外墙");
    const auto& first = tree["categories"][0]["types"][0]["constructions"][0];

    r = Envcat("evaluate --json --id " + std::to_string(first["id"].get<int>()) + " " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto byId = nlohmann::json::parse(r.out);
    EXPECT_EQ(byId["name"], first["name"]);
    EXPECT_DOUBLE_EQ(byId["summer_u"].get<double>(), first["summer_u"].get<double>());

    r = Envcat("evaluate --json --name '" + first["name"].get<std::string>() + "' " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["id"], first["id"]);

    const double u = first["summer_u"].get<double>();
    r = Envcat("search --json --kind 外墙 --min " + std::to_string(u - 0.005) + " --max " +
               std::to_string(u + 0.005) + " " + Db());
    ASSERT_EQ(r.code, 0) << r.err;
    const auto hits = nlohmann::json::parse(r.out);
    bool found = false;
    for (const auto& h : hits)
    {
        EXPECT_EQ(h["category"], "外墙");
        found = found || h["id"] == first["id"];
    }
    EXPECT_TRUE(found) << r.out;
}
} // namespace
