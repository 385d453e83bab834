// The envcat program as a script sees it: exit codes, one-line errors, init's refusal
// to touch a catalog with rows, and the JSON of list, evaluate and search.

#include "ADODatabase.h"
#include "CatalogTestDb.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using envcat_test::CliRun;
int Lines(const std::string& s)
{
    int n = 0;
    for (char c : s)
        n += c == '\n';
    return n;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}

class CliTest : public ::testing::Test
{
protected:
    // Runs envcat with the arguments (shell words; "$T" stands for the test's folder,
    // "$DB" for --db of its catalog) and the text on stdin. Guarded by timeout(1): a
    // command that hangs fails with 124 instead of hanging the suite.
    // shell runs first in the same shell (a ulimit, say).
    CliRun Envcat(std::string args, const std::string& input = "", const std::string& shell = "")
    {
        ReplaceAll(args, "$DB", Db());
        ReplaceAll(args, "$T", m_tmp.Path());
        const std::string errFile = m_tmp.Path() + "/stderr";
        const std::string inFile = m_tmp.Path() + "/stdin";
        std::ofstream(inFile) << input;
        const std::string cmd = shell + "ENVCAT_CONFIG='" + m_tmp.Path() +
                                "/envcat.ini' XDG_DATA_HOME='" + m_tmp.Path() +
                                "/data' timeout 60 " ENVCAT_CLI " " + args + " <'" + inFile +
                                "' 2>'" + errFile + "'";
        return envcat_test::RunCommand(cmd, errFile);
    }
    std::string Db() const { return "--db 'sqlite:" + m_tmp.Path() + "/c.db'"; }
    std::string DbPath() const { return m_tmp.Path() + "/c.db"; }

    // Runs SQL on the test's catalog through the record store.
    void RunSql(const std::string& sql, const Tavrel::SqlParams& params)
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + DbPath()), 1) << db.GetLastError();
        ASSERT_EQ(db.RunSql(sql, params), 1) << db.GetLastError();
    }

    // The starter catalog as a catalog made before the vapour data, the history and the
    // sources, with one material changed, upgraded: the unchanged starter entries get
    // their sources and vapour data, as a freshly made catalog has them; the changed
    // material and the constructions that use it get none; a second upgrade fills only
    // what was taken away since and never overwrites a source. db is the catalog's
    // --db option; sql runs a statement on it, "S." standing for the tables' schema.
    void UpgradeFillsTheStarterEntries(const std::string& db,
                                       const std::function<void(std::string)>& sql)
    {
        ASSERT_EQ(Envcat("init --db sqlite:$T/fresh.db").code, 0);
        CliRun r = Envcat("export -o $T/fresh.json --db sqlite:$T/fresh.db");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto fresh = nlohmann::json::parse(std::ifstream(m_tmp.Path() + "/fresh.json"));
        for (const char* t : {"EnvcatSource", "EnvcatHistory", "EnvcatVapour", "EnvcatBoundary"})
            sql(std::string("drop table S.") + t);
        sql("update S.EnvcatSchema set Version = 1");
        sql("update S.Timbering set DrXs = 1.7 where Name = '钢筋混凝土'");

        r = Envcat("upgrade " + db);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("the source of 81 materials and 1 constructions, the vapour data of "
                             "41 materials, the boundary of 7 categories and types\n"),
                  std::string::npos)
            << r.out;
        r = Envcat("export -o $T/upgraded.json " + db);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto upgraded = nlohmann::json::parse(std::ifstream(m_tmp.Path() + "/upgraded.json"));
        int vapour = 0, sources = 0;
        ASSERT_EQ(upgraded["material_types"].size(), fresh["material_types"].size());
        for (size_t t = 0; t < fresh["material_types"].size(); ++t)
        {
            const auto& a = fresh["material_types"][t]["materials"];
            const auto& b = upgraded["material_types"][t]["materials"];
            ASSERT_EQ(a.size(), b.size());
            for (size_t m = 0; m < a.size(); ++m)
            {
                if (a[m]["name"] == "钢筋混凝土")
                {
                    EXPECT_FALSE(b[m].contains("source")) << b[m];
                    EXPECT_FALSE(b[m].contains("properties")) << b[m];
                    continue;
                }
                EXPECT_EQ(b[m], a[m]);
                vapour += a[m].contains("properties");
                sources += a[m].contains("source");
            }
        }
        EXPECT_EQ(vapour, 41);
        EXPECT_EQ(sources, 81);
        // Constructions: the one that does not use the changed material has its source.
        int constructionSources = 0;
        for (const auto& c : upgraded["categories"])
            for (const auto& t : c["types"])
                for (const auto& k : t["constructions"])
                {
                    bool changed = false;
                    for (const auto& l : k["layers"])
                        changed = changed || l["material"] == "钢筋混凝土";
                    constructionSources += k.contains("source");
                    if (changed)
                    {
                        EXPECT_FALSE(k.contains("source")) << k["name"];
                    }
                }
        EXPECT_EQ(constructionSources, 1);
        // The categories and types get the starter's boundaries: an inner wall is again
        // between heated rooms, not checked as an outer wall.
        ASSERT_EQ(upgraded["categories"].size(), fresh["categories"].size());
        for (size_t c = 0; c < fresh["categories"].size(); ++c)
        {
            const auto& a = fresh["categories"][c];
            const auto& b = upgraded["categories"][c];
            EXPECT_EQ(b.value("boundary", nlohmann::json()), a.value("boundary", nlohmann::json()))
                << a["name"];
            ASSERT_EQ(b["types"].size(), a["types"].size());
            for (size_t t = 0; t < a["types"].size(); ++t)
                EXPECT_EQ(b["types"][t].value("boundary", nlohmann::json()),
                          a["types"][t].value("boundary", nlohmann::json()))
                    << a["types"][t]["name"];
        }

        // A source of the user's own stays; vapour data taken away is filled again.
        sql("update S.EnvcatSource set Document = '本所实测' where RecordKind = 'material'");
        sql("delete from S.EnvcatVapour where TimberingId = (select min(TimberingId) from "
            "S.EnvcatVapour)");
        r = Envcat("upgrade " + db);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("the source of 0 materials and 0 constructions, the vapour data of 1 "
                             "materials, the boundary of 0 categories and types\n"),
                  std::string::npos)
            << r.out;
        r = Envcat("info --json " + db);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["sources"]["materials"], 81);
        r = Envcat("export " + db);
        EXPECT_EQ(r.out.find("GB 50176-93 附表4.1"), std::string::npos) << "a source overwritten";
        // The fill is in the history, as the upgrade's.
        r = Envcat("history --json " + db);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_NE(r.out.find("\"upgrade\""), std::string::npos);
    }

    envcat_test::TempDir m_tmp;
};

const std::string kWall = R"({"layers":[{"thickness":200,"factor":1.0,"density":2500,)"
                          R"("conductivity":1.74,"specific_heat":0.92}]})";
const std::string kNoConductivity = R"({"layers":[{"thickness":200,"factor":1.0,)"
                                    R"("density":2500,"conductivity":0,"specific_heat":0.92}]})";
// A layer whose material name holds U+0378, which no face has a glyph for.
const std::string kUndrawable = "{\"layers\":[{\"thickness\":200,\"factor\":1.0,"
                                "\"density\":1800,\"conductivity\":0.81,\"specific_heat\":1.05,"
                                "\"material\":\"\xE7\xA0\x96\xCD\xB8\"}]}";

TEST_F(CliTest, InitRefusesACatalogWithRowsUnlessForced)
{
    CliRun r = Envcat("init $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("info --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["tables"][5]["rows"], 82);

    r = Envcat("init $DB");
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("--force"), std::string::npos) << r.out;
    r = Envcat("init --force $DB");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(Envcat("info --json $DB").out), info);
}

// The sources of materials and constructions in info and list, text and JSON; a
// catalog made before their table lists none until envcat upgrade adds it.
TEST_F(CliTest, SourcesAreCountedAndListed)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("info --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto sources = nlohmann::json::parse(r.out)["sources"];
    EXPECT_EQ(sources["materials"], 82);
    EXPECT_EQ(sources["constructions"], 4);

    r = Envcat("list --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto list = nlohmann::json::parse(r.out);
    const auto& concrete = list["material_types"][0]["materials"][0];
    EXPECT_EQ(concrete["name"], "钢筋混凝土");
    EXPECT_EQ(concrete["source"],
              (nlohmann::json{{"document", "GB 50176-93 附表4.1"}, {"edition", ""}, {"note", ""}}));
    int withSource = 0, without = 0;
    for (const auto& c : list["categories"])
        for (const auto& t : c["types"])
            for (const auto& w : t["constructions"])
                (w["source"].is_null() ? without : withSource) += 1;
    EXPECT_EQ(withSource, 4);
    EXPECT_EQ(without, 18);

    r = Envcat("list $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("(考题构造)  K "), std::string::npos) << "the name stays";
    EXPECT_NE(r.out.find("来源: 考题构造\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("0.92  来源: GB 50176-93 附表4.1\n"), std::string::npos) << r.out;

    // A catalog without the table: nothing listed, info says how to get it.
    RunSql("drop table EnvcatSource", {});
    r = Envcat("list --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(
        nlohmann::json::parse(r.out)["material_types"][0]["materials"][0]["source"].is_null());
    r = Envcat("info $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("envcat upgrade"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  EnvcatHistory  EnvcatSource (missing)  EnvcatBoundary  "
                         "EnvcatAbsorptance  EnvcatBridge  EnvcatLocation  EnvcatLimit\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\nupgrade: needed (run envcat upgrade)\n"), std::string::npos) << r.out;
    // The upgrade gives the unchanged starter materials their sources again.
    r = Envcat("upgrade $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("info --json $DB");
    EXPECT_EQ(nlohmann::json::parse(r.out)["sources"]["materials"], 82);
}

TEST_F(CliTest, DefaultDatabaseIsCreatedInTheDataFolder)
{
    CliRun r = Envcat("init");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::ifstream(m_tmp.Path() + "/data/envcat/catalog.db").good());
}

// An unset variable in a script ("--db $CATALOG") gives an empty --db, which must not
// make init --force replace the user's default catalog.
TEST_F(CliTest, AnEmptyDbValueNeverReachesTheDefaultCatalog)
{
    ASSERT_EQ(Envcat("init").code, 0);
    const std::string defaultDb = m_tmp.Path() + "/data/envcat/catalog.db";
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + defaultDb), 1);
        ASSERT_EQ(db.RunSql("delete from Timbering where ID=?", {1}), 1);
    }
    for (const char* args : {"init --force --db ''", "init --force --db=", "init --force --db ' '",
                             "--config '' init --force"})
    {
        const CliRun r = Envcat(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("needs a value"), std::string::npos) << r.err;
    }
    const auto info = nlohmann::json::parse(Envcat("info --json").out);
    EXPECT_EQ(info["tables"][5]["rows"], 81) << "the default catalog was left as it was";
}

struct Case
{
    std::string args;
    std::string input; // stdin
    int code;
    std::string err; // the one stderr line holds this; empty: stderr is empty
    std::string out; // stdout holds this (empty: not looked at)
};

// Every case: the exit code, exactly one line on stderr (none for a success) that says
// what went wrong, and no password anywhere in the output.
TEST_F(CliTest, ArgumentsExitCodesAndOneLineMessages)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    std::ofstream(m_tmp.Path() + "/junk.db") << "not a database at all, just some text here";
    {
        Tavrel::CADODatabase db; // a SQLite database without the catalog tables
        ASSERT_EQ(db.Open("sqlite:" + m_tmp.Path() + "/other.db"), 1);
        ASSERT_EQ(db.RunSql("create table Notes (ID integer primary key, Text text)"), 1);
    }
    std::ofstream(m_tmp.Path() + "/badtables.ini") << "[Tables]\nBSCode=BSCode; drop table x\n";
    std::ofstream(m_tmp.Path() + "/wall.json") << kWall;
    const Case cases[] = {
        // Commands, help and unknown words.
        {"", "", 2, "no command given", ""},
        {"frobnicate", "", 2, "unknown command 'frobnicate'", ""},
        {"--help", "", 0, "", "commands:"},
        {"list --help", "", 0, "", "usage: envcat list"},
        {"info --bogus", "", 2, "unknown option --bogus", ""},
        {"init --db", "", 2, "option --db needs a value", ""},
        // Empty and blank values are usage errors, never the default.
        {"list --db ''", "", 2, "option --db needs a value, got an empty one", ""},
        {"list --db=", "", 2, "option --db needs a value, got an empty one", ""},
        {"search --min 0 --max 1 --kind '' $DB", "", 2, "option --kind needs a value", ""},
        {"evaluate --method '' $T/wall.json", "", 2, "option --method needs a value", ""},
        {"--config '' info $DB", "", 2, "option --config needs a value", ""},
        {"--config= info $DB", "", 2, "option --config needs a value", ""},
        {"--config $T/missing.ini info $DB", "", 2, "missing.ini: no such file", ""},
        {"--config $T info $DB", "", 2, "not a regular file", ""},
        // Numbers are plain decimals; coefficients are positive.
        {"search --min 1 $DB", "", 2, "--min and --max are required", ""},
        {"search --min x --max 1 $DB", "", 2, "option --min needs a number, got 'x'", ""},
        {"search --min 0x1 --max 2 $DB", "", 2, "option --min needs a number, got '0x1'", ""},
        {"search --min ' 1' --max 2 $DB", "", 2, "option --min needs a number, got ' 1'", ""},
        {"search --min nan --max 2 $DB", "", 2, "option --min needs a number", ""},
        {"evaluate --id 0x10 $DB", "", 2, "option --id needs an integer, got '0x10'", ""},
        {"evaluate --id ' 3' $DB", "", 2, "option --id needs an integer, got ' 3'", ""},
        {"search --min 0 --max 1e999 $DB", "", 2, "option --max needs a number", ""},
        {"search --min 0 --max 1 --kind 墙 $DB", "", 2, "unknown kind '墙'", ""},
        {"search --min 0 --max 9 --inner 0 $DB", "", 2, "--inner needs a number greater than 0",
         ""},
        {"search --min 0 --max 9 --inner -5 $DB", "", 2, "--inner needs a number greater than 0",
         ""},
        {"search --min 0 --max 9 --outer-summer 0 $DB", "", 2,
         "--outer-summer needs a number greater than 0", ""},
        {"evaluate --inner 0 $T/wall.json", "", 2, "--inner needs a number greater than 0", ""},
        {"evaluate --outer-winter -1 $T/wall.json", "", 2, "--outer-winter needs a number", ""},
        {"evaluate --outer-summer inf $T/wall.json", "", 2, "--outer-summer needs a number", ""},
        {"evaluate --id ' 1' $DB", "", 2, "option --id needs an integer, got ' 1'", ""},
        {"evaluate --id 1.0 $DB", "", 2, "option --id needs an integer, got '1.0'", ""},
        {"evaluate --id 0x1 $DB", "", 2, "option --id needs an integer, got '0x1'", ""},
        {"evaluate --id 99999999999 $DB", "", 2, "option --id needs an integer", ""},
        {"evaluate --id 999999 $DB", "", 1, "no construction has id 999999", ""},
        // Drawings.
        {"draw $T/wall.json", "", 0, "", "<g id=\"layer-1\">"},
        {"draw --id 3 $DB -o $T/a.jpg", "", 2, "cannot tell the format of", ""},
        {"draw --id 3 $DB --width 50", "", 2, "--width must be between 100 and 10000", ""},
        {"draw --id 999999 $DB -o $T/a.png", "", 1, "no construction has id 999999", ""},
        {"draw --id 3 $DB -o $T/no/such/a.png", "", 1, "no/such/a.png: No such file or directory",
         ""},
        {"draw -o $T/undefined.svg", kNoConductivity, 1, "results undefined", ""},
        {"draw -", kUndrawable, 1, "cannot draw U+0378", ""},
        {"draw -o $T/undrawable.png", kUndrawable, 1, "cannot draw U+0378", ""},
        {"sheet - -o $T/undrawable.pdf", kUndrawable, 1, "cannot draw U+0378", ""},
        // Evaluate's input.
        {"evaluate $T", "", 2, "cannot read " + m_tmp.Path() + ": not a regular file (a folder)",
         ""},
        {"evaluate $T/none.json", "", 2, "cannot read " + m_tmp.Path() + "/none.json", ""},
        {"evaluate", "{", 2, "malformed JSON", ""},
        {"evaluate", R"({"layers":[{"thickness":-1}]})", 2, "layer 1: negative thickness -1", ""},
        {"evaluate", "[]", 2, "must be a JSON object", ""},
        {"evaluate --json", kWall, 0, "", "\"summer_u\":"},
        // Undefined results are printed ("-", null), and the command fails.
        {"evaluate --json", kNoConductivity, 1, "results undefined: a layer with a thickness",
         "\"summer_u\":null"},
        {"evaluate", kNoConductivity, 1, "results undefined", "summer U            -"},
        // Only init creates a database; every other command needs the catalog.
        {"list --db 'sqlite:$T/typo.db'", "", 1,
         "no catalog at " + m_tmp.Path() + "/typo.db (envcat init creates one)", ""},
        {"search --min 0 --max 9 --db 'sqlite:$T/typo.db'", "", 1, "no catalog at", ""},
        {"evaluate --id 1 --db 'sqlite:$T/typo.db'", "", 1, "no catalog at", ""},
        {"info --db 'sqlite:$T/typo.db'", "", 1, "no catalog at", ""},
        {"list --db 'sqlite:$T'", "", 1, "is a directory", ""},
        {"list --db 'sqlite:$T/other.db'", "", 1, "the catalog tables are missing", ""},
        {"search --min 0 --max 9 --db 'sqlite:$T/other.db'", "", 1,
         "the catalog tables are missing", ""},
        {"evaluate --id 1 --db 'sqlite:$T/other.db'", "", 1, "the catalog tables are missing", ""},
        {"info --db 'sqlite:$T/other.db'", "", 1, "the catalog tables are missing", "missing"},
        {"info --db 'sqlite:$T/junk.db'", "", 1, "cannot open database", ""},
        {"info --db 'sqlite:$T/no/such/dir/x.db'", "", 1, "folder does not exist", ""},
        {"info --db mysql://x", "", 1, "unknown database URI", ""},
        {"--config $T/badtables.ini list $DB", "", 1, "badtables.ini is not a plain table name",
         ""},
        // Passwords, in every form, never show.
        {"info --db postgresql://nobody:secret@127.0.0.1:1/x", "", 1, "postgresql://nobody:***@",
         ""},
        {"info --db 'postgresql://u:sec@ret@127.0.0.1:1/x'", "", 1, "%40", ""},
        {"info --db 'postgresql://u:sec%zzret@127.0.0.1:1/x'", "", 1, "percent-encoded", ""},
        {"info --db 'postgresql://u@127.0.0.1:1/x?password=secret&connect_timeout=2'", "", 1,
         "?password=***&connect_timeout=2", ""},
        {"info --db 'postgresql://u@127.0.0.1:1/x?password=sec&ret'", "", 1, "password=***", ""},
        {"info --db 'postgresql://u:sec/ret@127.0.0.1:1/x'", "", 1, "postgresql://u:***@", ""},
        {"info --db 'host=h password=secret'", "", 1, "password=***", ""},
        {"info --db 'mysql://root:secret@h/x'", "", 1, "mysql://root:***@h/x", ""},
        {"info --db 'postgresql:/u:secret@h/x'", "", 1, "postgresql:/u:***@h/x", ""},
        {"info --db 'postgresql:u:secret@h/x'", "", 1, "unknown database URI", ""},
        {"info --db 'postgres:///u:secret@127.0.0.1:1/x'", "", 1, "postgres:///u:***@", ""},
        {"info --db 'postgresql://u:se?cret@127.0.0.1:1/x'", "", 1, "postgresql://u:***@", ""},
        {"info --db 'postgresql://u@127.0.0.1:1/x?password=se?cret'", "", 1, "password=***", ""},
        // A full disk is a failure, not a silent success.
        {"list --json $DB >/dev/full", "", 1, "envcat: cannot write the output", ""},
        {"--help >/dev/full", "", 1, "envcat: cannot write the output", ""},
    };
    for (const Case& c : cases)
    {
        const CliRun r = Envcat(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        if (c.err.empty())
        {
            EXPECT_EQ(r.err, "") << c.args;
        }
        else
        {
            EXPECT_EQ(Lines(r.err), 1) << c.args << "\n" << r.err;
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        }
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
        for (const char* secret :
             {"secret", "sec@ret", "sec%zz", "ret'", "\"ret", "sec/ret", "se?", "cret"})
            EXPECT_EQ((r.out + r.err).find(secret), std::string::npos)
                << c.args << ": a password is never shown\n"
                << r.err;
    }
    for (const char* name : {"typo.db", "no/such/dir/x.db"})
        EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/" + name))
            << name << ": only init creates a database";
    for (const char* name : {"undrawable.png", "undrawable.pdf"})
        EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/" + name))
            << name << ": a text the face cannot draw leaves no file";
}

// A server that accepts the connection and never answers (a socket of this test that
// nobody reads) ends in libpq's connect timeout, 10 s by default, instead of a hang.
TEST_F(CliTest, AServerThatNeverAnswersTimesOut)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    const std::string port = std::to_string(ntohs(addr.sin_port));

    const CliRun r = Envcat("info --db postgresql://nobody@127.0.0.1:" + port + "/x");
    close(listener);
    EXPECT_EQ(r.code, 1) << "124 would mean envcat hung until timeout(1) killed it\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("timeout expired"), std::string::npos) << r.err;
}

// A password given in the query of a working URI is hidden on info's database line.
TEST_F(CliTest, InfoShowsAWorkingUriWithoutItsPassword)
{
    const char* server = std::getenv("ENVCAT_TEST_PG");
    if (!server || !*server)
        GTEST_SKIP() << "ENVCAT_TEST_PG names no PostgreSQL server";
    const std::string uri = std::string(server) +
                            (std::string(server).find('?') == std::string::npos ? "?" : "&") +
                            "password=hunter2";
    const CliRun r = Envcat("info --db '" + uri + "'");
    EXPECT_NE(r.out.find("database: "), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("password=***"), std::string::npos) << r.out;
    EXPECT_EQ((r.out + r.err).find("hunter2"), std::string::npos) << r.out << r.err;
}

// Names from older catalogs may hold bytes of a legacy code page; one such name once
// broke every JSON output.
TEST_F(CliTest, ANameThatIsNotUtf8KeepsEveryOutputWorking)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const auto tree = nlohmann::json::parse(Envcat("list --json --constructions $DB").out);
    const auto& first = tree["categories"][0]["types"][0]["constructions"][0];
    const std::string legacy = "\xc9\xb0\xbd\xac"; // GBK bytes: not UTF-8
    RunSql("update BSCode set Name=? where ID=?", {legacy, first["id"].get<int>()});
    RunSql("update Timbering set Name=? where ID=?", {legacy + "2", 1});

    const double u = first["summer_u"].get<double>();
    const std::string range =
        " --min " + std::to_string(u - 0.005) + " --max " + std::to_string(u + 0.005);
    for (const std::string& args : std::vector<std::string>{
             "list --json $DB", "search --json --all" + range + " $DB",
             "evaluate --json --id " + std::to_string(first["id"].get<int>()) + " $DB"})
    {
        const CliRun r = Envcat(args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << args << "\n" << r.err;
        EXPECT_NE(r.err.find("not valid UTF-8"), std::string::npos) << r.err;
        EXPECT_TRUE(nlohmann::json::accept(r.out)) << args;
        EXPECT_NE(r.out.find("\xef\xbf\xbd"), std::string::npos) << "U+FFFD in " << args;
    }
    const CliRun text = Envcat("list $DB");
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find(legacy), std::string::npos) << "the text output shows the bytes";
}

// Names holding terminal escapes or line breaks once reached the terminal raw and
// could recolour it or forge output lines; every text output shows them escaped.
TEST_F(CliTest, ControlCharactersInNamesAreShownEscaped)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const auto tree = nlohmann::json::parse(Envcat("list --json --constructions $DB").out);
    const auto& first = tree["categories"][0]["types"][0]["constructions"][0];
    const int id = first["id"].get<int>();
    const std::string hostile = "墙\x1b[31m\r\n    [1] forged  K 0.00\tx\x7f";
    RunSql("update BSCode set Name=? where ID=?", {hostile, id});
    RunSql("update BSType set Name=? where ID=?", {hostile, 1});
    RunSql("update Timbering set Name=? where ID=?", {hostile, 1});
    RunSql("update TimberingType set Name=? where ID=?", {hostile, 1});
    const double u = first["summer_u"].get<double>();
    const std::string range =
        " --min " + std::to_string(u - 0.005) + " --max " + std::to_string(u + 0.005);
    for (const std::string& args : std::vector<std::string>{
             "list $DB", "search --all" + range + " $DB",
             "evaluate --id " + std::to_string(id) + " $DB",
             "evaluate --name '" + hostile + "' $DB", "evaluate --name 'x\x1b[2J' $DB"})
    {
        const CliRun r = Envcat(args);
        const std::string all = r.out + r.err;
        EXPECT_EQ(all.find_first_of(std::string("\x1b\r\x7f", 3)), std::string::npos) << args;
        EXPECT_EQ(all.find("\n    [1] forged"), std::string::npos) << args << "\n" << all;
        EXPECT_NE(all.find("\\x1b"), std::string::npos) << args << "\n" << all;
        if (args.rfind("search", 0) == 0)
        {
            EXPECT_NE(r.out.find("\\x09x"), std::string::npos) << "a tab in a name is no column";
        }
    }
}

// A very heavy construction has an attenuation of many digits; text output once cut
// it at 64 bytes.
TEST_F(CliTest, LargeValuesPrintInFullInText)
{
    const std::string heavy = R"({"layers":[{"thickness":24000,"factor":1.0,"density":2500,)"
                              R"("conductivity":1.74,"specific_heat":0.92}]})";
    const CliRun json = Envcat("evaluate --json", heavy);
    ASSERT_EQ(json.code, 0) << json.err;
    const double attenuation = nlohmann::json::parse(json.out)["attenuation"].get<double>();
    ASSERT_GT(attenuation, 1e63) << "the fixture must be past what 64 bytes of %f hold";

    const CliRun text = Envcat("evaluate", heavy);
    ASSERT_EQ(text.code, 0) << text.err;
    const std::string key = "attenuation         ";
    const size_t at = text.out.find(key);
    ASSERT_NE(at, std::string::npos) << text.out;
    const std::string shown =
        text.out.substr(at + key.size(), text.out.find('\n', at) - at - key.size());
    char* end = nullptr;
    const double parsed = std::strtod(shown.c_str(), &end);
    EXPECT_EQ(*end, '\0') << shown;
    EXPECT_DOUBLE_EQ(parsed, attenuation) << shown;
}

TEST_F(CliTest, CatalogConstructionsByIdNameListAndSearchAgree)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("list --json --constructions $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto tree = nlohmann::json::parse(r.out);
    ASSERT_EQ(tree["categories"][0]["name"], "外墙");
    const auto& first = tree["categories"][0]["types"][0]["constructions"][0];

    r = Envcat("evaluate --json --id " + std::to_string(first["id"].get<int>()) + " $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto byId = nlohmann::json::parse(r.out);
    EXPECT_EQ(byId["name"], first["name"]);
    EXPECT_DOUBLE_EQ(byId["summer_u"].get<double>(), first["summer_u"].get<double>());

    r = Envcat("evaluate --json --name '" + first["name"].get<std::string>() + "' $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["id"], first["id"]);

    // search --json gives the full values, as list does, not the rounded display text.
    const double u = first["summer_u"].get<double>();
    r = Envcat("search --json --kind 外墙 --min " + std::to_string(u - 0.005) + " --max " +
               std::to_string(u + 0.005) + " $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto hits = nlohmann::json::parse(r.out);
    bool found = false;
    for (const auto& h : hits)
    {
        EXPECT_EQ(h["category"], "外墙");
        if (h["id"] != first["id"])
            continue;
        found = true;
        EXPECT_DOUBLE_EQ(h["summer_u"].get<double>(), u);
        EXPECT_DOUBLE_EQ(h["attenuation"].get<double>(), first["attenuation"].get<double>());
        EXPECT_DOUBLE_EQ(h["delay_h"].get<double>(), first["delay_h"].get<double>());
    }
    EXPECT_TRUE(found) << r.out;
    EXPECT_NE(std::round(u * 100) / 100, u) << "the fixture must have more than two decimals";
}
// A damaged composition gives no coefficient: evaluate fails with the reason, and list
// shows that construction as undefined (null) while the others keep their numbers.
TEST_F(CliTest, DamagedCompositionsGiveNoCoefficient)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("list --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto all = nlohmann::json::parse(r.out);
    const auto& constructions = all["categories"][0]["types"][0]["constructions"];
    ASSERT_GE(constructions.size(), 2u);
    const int id = constructions[0]["id"].get<int>();
    const int other = constructions[1]["id"].get<int>();
    const std::string m = std::to_string(all["material_types"][0]["materials"][0]["id"].get<int>());
    struct Damage
    {
        std::string ids, thick, factors;
        const char* reason; // empty: sound
    };
    const Damage cases[] = {
        {m + "," + m, "240.00,20.00", "1.00,1.00", ""},
        {m + "," + m, "240.00", "1.00,1.00", "its lists differ in length"},
        {m + "," + m, "240.00,abc", "1.00,1.00", "the thickness 'abc' of layer 2 is not a number"},
        {m + ",99999", "240.00,20.00", "1.00,1.00", "material 99999, which does not exist"},
        {"", "", "", "it has no layers"},
    };
    for (const Damage& c : cases)
    {
        SCOPED_TRACE(c.ids + " | " + c.thick + " | " + c.factors);
        RunSql("update BoundingStructure set TIdS=?, HouDuS=?, XzXsS=? where BSCId=?",
               {c.ids, c.thick, c.factors, id});
        r = Envcat("evaluate --json --id " + std::to_string(id) + " $DB");
        const bool sound = *c.reason == '\0';
        EXPECT_EQ(r.code, sound ? 0 : 1) << r.out << r.err;
        if (sound)
        {
            EXPECT_TRUE(nlohmann::json::parse(r.out)["summer_u"].is_number()) << r.out;
        }
        else
        {
            EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        }

        r = Envcat("list --json --constructions $DB");
        ASSERT_EQ(r.code, 0) << r.err;
        const auto listed =
            nlohmann::json::parse(r.out)["categories"][0]["types"][0]["constructions"];
        for (const auto& row : listed)
        {
            if (row["id"] == id)
            {
                EXPECT_EQ(row["summer_u"].is_number(), sound) << row;
            }
            if (row["id"] == other)
            {
                EXPECT_TRUE(row["summer_u"].is_number()) << row;
            }
        }
    }
}

// A material number that is not a number (hex text, a blob, other text) is damaged
// data: the material cannot be read and no coefficient is made with it.
TEST_F(CliTest, MaterialNumbersThatAreNotNumbersFailTheRead)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("list --json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto all = nlohmann::json::parse(r.out);
    const int id = all["categories"][0]["types"][0]["constructions"][0]["id"].get<int>();
    for (const char* damaged : {"'0x1'", "x'31'", "'abc'", "'1.5kg'", "'1e999'"})
    {
        SCOPED_TRACE(damaged);
        // Every material, so the construction's layers are sure to meet it.
        RunSql(std::string("update Timbering set DrXs=") + damaged, {});
        r = Envcat("evaluate --json --id " + std::to_string(id) + " $DB");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_EQ(r.out.find("summer_u"), std::string::npos) << r.out;
        r = Envcat("list --json --materials $DB");
        EXPECT_EQ(r.code, 1) << r.out;
    }
}

// A catalog construction drawn in each format: the files begin as their format does,
// and the SVG carries one group per layer with the construction's material names.
TEST_F(CliTest, DrawWritesEachFormat)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const auto evaluated = nlohmann::json::parse(Envcat("evaluate --json --id 3 $DB").out);
    ASSERT_TRUE(evaluated["winter_u"].is_number());
    const struct
    {
        const char* file;
        const char* magic;
    } formats[] = {{"s.png", "\x89PNG"}, {"s.pdf", "%PDF"}, {"s.svg", "<?xml"}};
    for (const auto& f : formats)
    {
        const CliRun r = Envcat(std::string("draw --id 3 $DB --width 600 -o $T/") + f.file);
        ASSERT_EQ(r.code, 0) << f.file << ": " << r.err;
        EXPECT_EQ(r.err, "");
        std::ifstream in(m_tmp.Path() + "/" + f.file, std::ios::binary);
        std::string head(std::strlen(f.magic), '\0');
        in.read(&head[0], static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, f.magic) << f.file;
    }
    std::ifstream svg(m_tmp.Path() + "/s.svg");
    const std::string text((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(text.find("<g id=\"layer-1\">"), std::string::npos);
    EXPECT_NE(text.find(" mm</text>"), std::string::npos);
    // The caption gives the same winter coefficient as evaluate (two decimals).
    char k[32];
    std::snprintf(k, sizeof k, "冬季 K %.2f", evaluated["winter_u"].get<double>());
    EXPECT_NE(text.find(k), std::string::npos) << k;
    // A catalog construction is drawn with its vapour band.
    EXPECT_NE(text.find("vapour-profile"), std::string::npos);
}

// A drawing written to a full disk was once reported as written, and the failed write
// had already destroyed the old file of that name. The file size limit makes every
// write past 1 KiB fail as a full disk would; /dev/full fails every write.
TEST_F(CliTest, ADrawingThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    std::filesystem::create_directory(m_tmp.Path() + "/out");
    for (const char* link : {"/out/full.pdf", "/out/full.png"})
        std::filesystem::create_symlink("/dev/full", m_tmp.Path() + link);
    for (const char* file : {"old.png", "old.pdf", "old.svg"})
    {
        const std::string path = m_tmp.Path() + "/out/" + file;
        std::ofstream(path) << "old drawing";
        const CliRun r = Envcat("draw --id 3 $DB -o " + path, "", "ulimit -f 2; trap '' XFSZ; ");
        EXPECT_EQ(r.code, 1) << file << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find("cannot write " + path), std::string::npos) << r.err;
        std::ifstream in(path);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old drawing") << file;
    }
    for (const std::string& out :
         std::vector<std::string>{m_tmp.Path() + "/out/full.png", m_tmp.Path() + "/out/full.pdf"})
    {
        const CliRun r = Envcat("draw --id 3 $DB -o " + out);
        EXPECT_EQ(r.code, 1) << out << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
    }
    for (const auto& entry : std::filesystem::directory_iterator(m_tmp.Path() + "/out"))
        EXPECT_NE(entry.path().filename().string()[0], '.')
            << "a temporary file was left: " << entry.path();
}

// Input once had no bound: a 1 GB layer file took 5.8 GB of memory, endless standard
// input was read until killed, and running out of memory aborted (exit 134). Input
// stops at 16 MiB and 100 000 JSON values before anything is parsed, whatever it
// comes from, and running out of memory is a message and exit 1.
TEST_F(CliTest, InputIsBoundedAndOutOfMemoryIsAFailure)
{
    const std::string limit = "larger than the input limit of 16 MiB";
    const std::size_t over = 16 * 1024 * 1024 + 1;
    std::ofstream(m_tmp.Path() + "/big.json") << std::string(over, ' ');
    std::string many = "{\"layers\":[";
    for (int i = 0; i < 100000; ++i)
        many += "{},";
    many += "{}]}";
    std::ofstream(m_tmp.Path() + "/many.json") << many;
    std::ofstream(m_tmp.Path() + "/huge.ini") << "[Display]\n" << std::string(over, ';');
    const Case cases[] = {
        {"evaluate $T/big.json", "", 2, "$T/big.json is " + limit, ""},
        {"draw $T/big.json", "", 2, limit, ""},
        {"evaluate", std::string(over, ' '), 2, "standard input is " + limit, ""},
        {"evaluate /dev/zero", "", 2, "cannot read /dev/zero: not a regular file (a device)", ""},
        {"evaluate $T/many.json", "", 2, "more than 100000 JSON values", ""},
        {"evaluate", many, 2, "more than 100000 JSON values", ""},
        {"--config $T/huge.ini info", "", 2, "larger than 1024 KiB", ""},
    };
    for (Case c : cases)
    {
        ReplaceAll(c.err, "$T", m_tmp.Path());
        const CliRun r = Envcat(c.args, c.input);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }

#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer does not run under a memory limit";
#endif
    // One text of almost 16 MiB needs several copies of itself: under a small memory
    // limit (the least in which envcat starts at all) the allocation fails.
    std::ofstream(m_tmp.Path() + "/long.json")
        << "{\"layers\":[],\"note\":\"" << std::string(16 * 1024 * 1024 - 40, 'a') << "\"}";
    std::string memory;
    for (const char* kb : {"40000", "60000", "80000"})
        if (memory.empty() && Envcat("--help", "", std::string("ulimit -v ") + kb + "; ").code == 0)
            memory = kb;
    if (memory.empty())
        GTEST_SKIP() << "envcat needs more than 80 MB to start here";
    const CliRun r = Envcat("evaluate $T/long.json", "", "ulimit -v " + memory + "; ");
    EXPECT_EQ(r.code, 1) << "134 is an abort\n" << r.err;
    EXPECT_EQ(r.err, "envcat: out of memory\n");
}

// init --force while another program writes to the catalog file once failed after a
// few milliseconds with "database is locked"; it waits for the lock (5 s by default).
TEST_F(CliTest, InitWaitsForAnotherWriter)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    Tavrel::CADODatabase holder;
    ASSERT_EQ(holder.Open("sqlite:" + DbPath()), 1);
    ASSERT_EQ(holder.BeginTrans(), 1) << holder.GetLastError();
    ASSERT_EQ(holder.RunSql("delete from Timbering where ID=?", {1}), 1);
    std::thread release(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(700));
            holder.RollbackTrans();
        });
    const CliRun r = Envcat("init --force $DB");
    release.join();
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST_F(CliTest, UpgradeFillsTheStarterEntriesOfAnOlderCatalog)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    UpgradeFillsTheStarterEntries(Db(),
                                  [&](std::string statement)
                                  {
                                      ReplaceAll(statement, "S.", "");
                                      RunSql(statement, {});
                                  });
}

// Backups taken while imports write the catalog. A file copied with cp during a write
// was a damaged catalog that info and list still read; each backup is the catalog as
// one moment left it: it passes the integrity check and holds whole imports only.
TEST_F(CliTest, BackupsTakenDuringImportsAreWholeCatalogs)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("export -o $T/all.json $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string all;
    {
        std::ifstream in(m_tmp.Path() + "/all.json");
        all.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Each import adds the whole starter catalog again under new names.
    constexpr int kImports = 25;
    for (int i = 0; i < kImports; ++i)
    {
        std::string doc = all;
        for (const char* key : {"\"name\": \"", "\"material\": \"", "\"material_type\": \""})
            ReplaceAll(doc, key, key + std::to_string(i) + "-");
        std::ofstream(m_tmp.Path() + "/v" + std::to_string(i) + ".json") << doc;
    }
    std::atomic<bool> done{false};
    std::vector<CliRun> imports;
    std::thread writer(
        [&]
        {
            for (int i = 0; i < kImports; ++i)
                imports.push_back(Envcat("import $T/v" + std::to_string(i) + ".json $DB"));
            done = true;
        });
    int backups = 0, during = 0;
    while (!done || backups == 0)
    {
        const bool running = !done;
        const std::string copy = "$T/b" + std::to_string(backups % 4) + ".db";
        r = Envcat("backup -o " + copy + " $DB");
        ASSERT_EQ(r.code, 0) << r.err;
        ++backups;
        during += running && !done;
        r = Envcat("info --check --json --db sqlite:" + copy);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto info = nlohmann::json::parse(r.out);
        EXPECT_EQ(info["integrity"]["ok"], true);
        const int materials = info["tables"][5]["rows"], constructions = info["tables"][2]["rows"];
        EXPECT_EQ(materials % 82, 0) << materials;
        EXPECT_EQ(materials / 82, constructions / 22) << materials << " " << constructions;
    }
    writer.join();
    for (const CliRun& i : imports)
        EXPECT_EQ(i.code, 0) << i.err;
    EXPECT_GT(during, 0) << "no backup was taken while the imports ran";
    // The copy replaces the file it is written to and never the catalog itself.
    r = Envcat("backup -o " + DbPath() + " $DB");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("cannot replace the catalog itself"), std::string::npos) << r.err;
    std::ofstream(m_tmp.Path() + "/old.db") << "old";
    ASSERT_EQ(Envcat("backup -o $T/old.db $DB").code, 0);
    EXPECT_EQ(Envcat("info --check --db sqlite:$T/old.db").code, 0);
    EXPECT_EQ(std::filesystem::file_size(m_tmp.Path() + "/old.db"),
              std::filesystem::file_size(DbPath()));
}

// A damaged copy that info and list read without a word: its materials' index points
// at another table's, so counting the materials gives 22 instead of 82. info --check
// finds it and exits 1, in text and JSON.
TEST_F(CliTest, TheIntegrityCheckFindsADamagedCopy)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("info --check $DB");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\nintegrity: ok\n"), std::string::npos) << r.out;
    {
        Tavrel::CADODatabase db;
        ASSERT_EQ(db.Open("sqlite:" + DbPath()), 1) << db.GetLastError();
        ASSERT_EQ(db.RunSql("pragma writable_schema = on"), 1) << db.GetLastError();
        ASSERT_EQ(db.RunSql("update sqlite_master set rootpage = (select rootpage from "
                            "sqlite_master where name = 'BSCode_BSTId') where name = "
                            "'Timbering_TTId'"),
                  1)
            << db.GetLastError();
    }
    EXPECT_EQ(Envcat("info $DB").code, 0) << "the damage does not show without the check";
    r = Envcat("info --check $DB");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("envcat info: the catalog is damaged: ", 0), 0u) << r.err;
    r = Envcat("info --check --json $DB");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(nlohmann::json::parse(r.out)["integrity"]["ok"], false) << r.out;
}

// A catalog on the test PostgreSQL server in a schema of its own, made by envcat init,
// and logins that lack the right to read one table.
class CliPgTest : public CliTest
{
protected:
    void SetUp() override
    {
        const char* server = std::getenv("ENVCAT_TEST_PG");
        if (!server || !*server)
            GTEST_SKIP() << "ENVCAT_TEST_PG names no PostgreSQL server";
        m_server = server;
        static int counter = 0;
        m_schema = "cli" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
        ASSERT_EQ(m_admin.Open(m_server), 1) << m_admin.GetLastError();
        ASSERT_EQ(m_admin.RunSql("create schema " + m_schema), 1) << m_admin.GetLastError();
        const CliRun r = Envcat("init --db '" + Uri() + "'");
        ASSERT_EQ(r.code, 0) << r.err;
    }
    void TearDown() override
    {
        if (!m_admin.IsOpen())
            return;
        m_admin.RunSql("drop schema if exists " + m_schema + " cascade");
        for (const std::string& schema : m_schemas)
            m_admin.RunSql("drop schema if exists " + schema + " cascade");
        for (const std::string& role : m_roles)
        {
            m_admin.RunSql("drop owned by " + role);
            m_admin.RunSql("drop role if exists " + role);
        }
    }
    // The catalog's URI, as the given login (the server's own by default).
    std::string Uri(const std::string& user = "") const
    {
        std::string uri = m_server;
        if (!user.empty())
        {
            const size_t from = uri.find("://") + 3;
            const size_t at = uri.find('@', from);
            uri.replace(from, at == std::string::npos ? 0 : at - from, user);
        }
        return uri + (uri.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" +
               m_schema + "&application_name=" + m_schema;
    }
    // A login that may read every catalog table but the one given.
    std::string LoginWithout(const std::string& table)
    {
        const std::string role = m_schema + "_" + std::to_string(m_roles.size());
        m_roles.push_back(role);
        EXPECT_EQ(m_admin.RunSql("create role " + role + " login"), 1) << m_admin.GetLastError();
        EXPECT_EQ(m_admin.RunSql("grant usage on schema " + m_schema + " to " + role), 1);
        EXPECT_EQ(
            m_admin.RunSql("grant select on all tables in schema " + m_schema + " to " + role), 1);
        EXPECT_EQ(m_admin.RunSql("revoke select on " + m_schema + "." + table + " from " + role), 1)
            << m_admin.GetLastError();
        return role;
    }
    void WriteSettings(const std::string& text)
    {
        std::ofstream(m_tmp.Path() + "/envcat.ini") << text;
    }

    std::string m_server, m_schema;
    std::vector<std::string> m_roles, m_schemas;
    Tavrel::CADODatabase m_admin;
};

// A catalog whose roles hold grants, upgraded without --roles. The tables the upgrade
// added were once out of reach of every reader and editor ("permission denied for
// table envcatsource" from list, info and import). The roles have a prefix of this
// test's own, so no other catalog on the server shares them.
TEST_F(CliPgTest, UpgradeGivesTheRolesTheirRightsOnWhatItAdds)
{
    const std::string prefix = m_schema + "_";
    m_roles.insert(m_roles.end(),
                   {prefix + "reader", prefix + "editor", prefix + "read", prefix + "edit"});
    CliRun r = Envcat("upgrade --roles " + prefix + " --db '" + Uri() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("roles " + prefix + "read and " + prefix + "edit are set up"),
              std::string::npos)
        << r.out;
    ASSERT_EQ(m_admin.RunSql("create role " + prefix + "reader login in role " + prefix + "read"),
              1);
    ASSERT_EQ(m_admin.RunSql("create role " + prefix + "editor login in role " + prefix + "edit"),
              1);
    // The catalog as it was before the vapour data, the history, the sources, the
    // boundaries, the absorptance, the thermal bridges and the office's tables.
    for (const char* t : {"envcatsource", "envcathistory", "envcatvapour", "envcatboundary",
                          "envcatabsorptance", "envcatbridge", "envcatlocation", "envcatlimit"})
        ASSERT_EQ(m_admin.RunSql("drop table " + m_schema + "." + t), 1) << m_admin.GetLastError();
    ASSERT_EQ(m_admin.RunSql("update " + m_schema + ".envcatschema set Version = 1"), 1);
    // info tells the old catalog from an upgraded one.
    r = Envcat("info --json --db '" + Uri() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    auto info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["schema_version"], 1);
    EXPECT_EQ(info["upgrade_needed"], true);
    EXPECT_EQ(info["own_tables"],
              nlohmann::json::parse(R"([{"table":"EnvcatSchema","exists":true},)"
                                    R"({"table":"EnvcatVapour","exists":false},)"
                                    R"({"table":"EnvcatHistory","exists":false},)"
                                    R"({"table":"EnvcatSource","exists":false},)"
                                    R"({"table":"EnvcatBoundary","exists":false},)"
                                    R"({"table":"EnvcatAbsorptance","exists":false},)"
                                    R"({"table":"EnvcatBridge","exists":false},)"
                                    R"({"table":"EnvcatLocation","exists":false},)"
                                    R"({"table":"EnvcatLimit","exists":false}])"));

    r = Envcat("upgrade --db '" + Uri() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("as on the materials: " + prefix + "edit, " + prefix + "read\n"),
              std::string::npos)
        << r.out;
    const std::string reader = "--db '" + Uri(prefix + "reader") + "'";
    const std::string editor = "--db '" + Uri(prefix + "editor") + "'";
    for (const std::string command : {"info", "list", "history", "check --id 1"})
    {
        r = Envcat(command + " " + reader);
        if (command != "check --id 1") // may find vapour data missing, never refused
        {
            EXPECT_EQ(r.code, 0) << command << ": " << r.err;
        }
        EXPECT_EQ(r.err.find("permission"), std::string::npos) << command << ": " << r.err;
    }
    // The editor adds a material with its source and vapour data: every table the
    // upgrade added is written, and the history names the editor.
    std::ofstream(m_tmp.Path() + "/m.json")
        << R"({"format":"envcat-catalog","version":1,"material_types":[{"name":"新材料",)"
           R"("materials":[{"name":"试验板","density":30,"conductivity":0.03,)"
           R"("specific_heat":1.38,"properties":{"vapour_permeability":1.5e-5},)"
           R"("source":{"document":"厂家样本"}}]}],"categories":[]})";
    r = Envcat("import $T/m.json " + editor);
    ASSERT_EQ(r.code, 0) << r.err;
    // So are a construction's absorptance and thermal bridges (tables with id sequences).
    std::ofstream(m_tmp.Path() + "/b.json")
        << R"([{"kind":"檐口","psi":0.3,"length_per_area":0.1}])";
    r = Envcat("envelope set --id 1 --absorptance 0.7 --bridges $T/b.json " + editor);
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("history --json " + reader);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"" + prefix + "editor\""), std::string::npos) << r.out;
    r = Envcat("info --json --check " + reader);
    ASSERT_EQ(r.code, 0) << r.err;
    info = nlohmann::json::parse(r.out);
    EXPECT_EQ(info["schema_version"], info["schema_version_current"]);
    EXPECT_EQ(info["upgrade_needed"], false);
    EXPECT_EQ(info["integrity"]["ok"], true);
    for (const auto& t : info["own_tables"])
        EXPECT_EQ(t["exists"], true) << t;
    // A server's catalog is backed up with the server's tools, and the refusal says how.
    r = Envcat("backup -o $T/copy.db --db '" + Uri() + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    for (const char* tool : {"pg_dump --format=custom", "pg_dumpall --globals-only", "pg_restore"})
        EXPECT_NE(r.err.find(tool), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/copy.db"));
    // The reader still may not write.
    r = Envcat("import $T/m.json --replace " + reader);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
}

// The server's superuser upgrades a catalog that belongs to another login: the tables
// it adds go to the catalog's owner, who keeps every right on them.
TEST_F(CliPgTest, AnUpgradeBySomeoneElseLeavesTheTablesToTheCatalogsOwner)
{
    const std::string owner = m_schema + "_owner";
    m_roles.push_back(owner);
    ASSERT_EQ(m_admin.RunSql("create role " + owner + " login"), 1) << m_admin.GetLastError();
    ASSERT_EQ(m_admin.RunSql("alter schema " + m_schema + " owner to " + owner), 1);
    for (const char* t : {"bsdalei", "bstype", "bscode", "boundingstructure", "timberingtype",
                          "timbering", "envcatschema"})
        ASSERT_EQ(m_admin.RunSql("alter table " + m_schema + "." + t + " owner to " + owner), 1)
            << m_admin.GetLastError();
    for (const char* t : {"envcatsource", "envcathistory", "envcatvapour", "envcatboundary",
                          "envcatlocation", "envcatlimit"})
        ASSERT_EQ(m_admin.RunSql("drop table " + m_schema + "." + t), 1) << m_admin.GetLastError();

    CliRun r = Envcat("upgrade --db '" + Uri() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    Tavrel::ResultSet rs;
    ASSERT_EQ(m_admin.Query("select count(*) from pg_tables where schemaname = ? and tableowner "
                            "<> ?",
                            {m_schema, owner}, rs),
              1);
    int others = -1;
    EXPECT_TRUE(rs.Rows() == 1 && Tavrel::ToInt(rs.cells[0], others) && others == 0) << others;
    const std::string asOwner = " --db '" + Uri(owner) + "'";
    for (const char* command : {"info --check", "list", "history"})
    {
        r = Envcat(command + asOwner);
        EXPECT_EQ(r.code, 0) << command << ": " << r.err;
    }
    std::ofstream(m_tmp.Path() + "/m.json")
        << R"({"format":"envcat-catalog","version":1,"material_types":[{"name":"新材料",)"
           R"("materials":[{"name":"试验板","density":30,"conductivity":0.03,)"
           R"("specific_heat":1.38,"source":{"document":"厂家样本"}}]}],"categories":[]})";
    r = Envcat("import $T/m.json" + asOwner);
    EXPECT_EQ(r.code, 0) << r.err;
}

// Two catalogs on one server, each with roles of its own: an editor of one may not
// edit the other (with the shared default names, every editor could edit both).
TEST_F(CliPgTest, RolePrefixesGiveEachCatalogItsOwnRoles)
{
    const std::string a = m_schema + "_a_", b = m_schema + "_b_", other = m_schema + "_x";
    m_roles.insert(m_roles.end(), {a + "editor", a + "read", a + "edit", b + "read", b + "edit"});
    m_schemas.push_back(other);
    ASSERT_EQ(m_admin.RunSql("create schema " + other), 1) << m_admin.GetLastError();
    std::string otherUri = Uri();
    ReplaceAll(otherUri, m_schema, other);
    CliRun r = Envcat("init --roles " + b + " --db '" + otherUri + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\nroles " + b + "read and " + b + "edit are set up\n"), std::string::npos)
        << r.out;
    r = Envcat("upgrade --roles=" + a + " --db '" + Uri() + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(m_admin.RunSql("create role " + a + "editor login in role " + a + "edit"), 1);
    std::ofstream(m_tmp.Path() + "/m.json")
        << R"({"format":"envcat-catalog","version":1,"material_types":[{"name":"新材料",)"
           R"("materials":[{"name":"试验板","density":30,"conductivity":0.03,)"
           R"("specific_heat":1.38}]}],"categories":[]})";
    r = Envcat("import $T/m.json --db '" + Uri(a + "editor") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string otherAsEditor = Uri(a + "editor");
    ReplaceAll(otherAsEditor, m_schema + "&", other + "&");
    // Refused: the other catalog's schema is not even open to the editor.
    r = Envcat("import $T/m.json --db '" + otherAsEditor + "'");
    EXPECT_EQ(r.code, 1);
    Tavrel::ResultSet rs;
    ASSERT_EQ(m_admin.Query("select count(*) from " + other + ".Timbering where Name = ?",
                            {std::string("试验板")}, rs),
              1);
    int added = -1;
    EXPECT_TRUE(rs.Rows() == 1 && Tavrel::ToInt(rs.cells[0], added) && added == 0) << added;
    // Role names are made only of what the server keeps as given.
    for (const char* bad : {"Office_", "office-", "1office_", "office_;drop"})
    {
        r = Envcat(std::string("upgrade --roles '") + bad + "' --db '" + Uri() + "'");
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.err.find("envcat upgrade: option --roles: a role prefix "), std::string::npos)
            << r.err;
    }
    r = Envcat("init --roles '' --db '" + Uri() + "'");
    EXPECT_EQ(r.code, 2);
}

// A catalog moved from SQLite to the server and back keeps every id (material 84 once
// became 83 through export and import, and a host project's stored id pointed at
// another material), the whole history, the sources and the vapour data.
TEST_F(CliPgTest, CopyKeepsIdsHistorySourcesAndVapourBothWays)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const auto material = [&](const std::string& name)
    {
        std::ofstream(m_tmp.Path() + "/m.json")
            << R"({"format":"envcat-catalog","version":1,"material_types":[{"name":"新材料",)"
               R"("materials":[{"name":")" +
                   name +
                   R"(","density":30,"conductivity":0.03,"specific_heat":1.38,)"
                   R"("properties":{"vapour_permeability":1.5e-5},)"
                   R"("source":{"document":"厂家样本"}}]}],"categories":[]})";
    };
    material("甲板");
    ASSERT_EQ(Envcat("import $T/m.json $DB").code, 0);
    RunSql("delete from Timbering where Name = ?", {std::string("甲板")});
    material("乙板");
    ASSERT_EQ(Envcat("import $T/m.json $DB").code, 0);
    const std::string server = m_schema + "_copy";
    m_schemas.push_back(server);
    ASSERT_EQ(m_admin.RunSql("create schema " + server), 1) << m_admin.GetLastError();
    std::string serverUri = Uri();
    ReplaceAll(serverUri, m_schema + "&", server + "&");
    const std::string file = "sqlite:" + m_tmp.Path() + "/back.db";

    // What a user sees of a catalog: ids, values, sources, vapour data and history.
    const auto seen = [&](const std::string& db)
    {
        std::string all;
        for (const char* command : {"list --json", "history --json", "export"})
        {
            const CliRun r = Envcat(std::string(command) + " --db '" + db + "'");
            EXPECT_EQ(r.code, 0) << command << " " << db << ": " << r.err;
            all += r.out;
        }
        return all;
    };
    const std::string before = seen("sqlite:" + DbPath());
    CliRun r = Envcat("list --materials --json $DB");
    EXPECT_NE(r.out.find("\"id\": 84"), std::string::npos) << "material 84 exists";
    r = Envcat("copy $DB --to '" + serverUri + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(": 83 materials, 22 constructions, "), std::string::npos) << r.out;
    EXPECT_EQ(seen(serverUri), before);
    r = Envcat("copy --db '" + serverUri + "' --to '" + file + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(seen(file), before);

    // Never into a catalog with rows; nothing is added there.
    r = Envcat("copy $DB --to '" + serverUri + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("is not empty"), std::string::npos) << r.err;
    EXPECT_EQ(seen(serverUri), before);
    // The server's next id follows the copied ones.
    material("丙板");
    r = Envcat("import $T/m.json --db '" + serverUri + "'");
    ASSERT_EQ(r.code, 0) << r.err;
    r = Envcat("list --materials --json --db '" + serverUri + "'");
    EXPECT_NE(r.out.find("\"id\": 85"), std::string::npos) << r.out;
}

TEST_F(CliPgTest, UpgradeFillsTheStarterEntriesOfAnOlderCatalog)
{
    UpgradeFillsTheStarterEntries("--db '" + Uri() + "'",
                                  [&](std::string statement)
                                  {
                                      ReplaceAll(statement, "S.", m_schema + ".");
                                      EXPECT_EQ(m_admin.RunSql(statement), 1)
                                          << statement << ": " << m_admin.GetLastError();
                                  });
}

// Each failure names what happened. A read refused for want of rights once came out as
// "the catalog tables are missing" or "no construction has id 3", and draw took a
// refused material-type read for "no type" and exited 0 with bare layers; a lock that
// timed out read as a missing construction.
TEST_F(CliPgTest, FailuresNameTheirCause)
{
    const struct
    {
        const char* table; // the login may not read it; "" for none
        bool lock;         // another session holds the table locked
        const char* args;
        const char* err;
    } cases[] = {
        {"bscode", false, "evaluate --id 3", "cannot read construction 3: permission denied"},
        {"bsdalei", false, "list --constructions", "cannot read the construction tree: permission"},
        {"timberingtype", false, "draw --id 3 -o $T/x.png",
         "cannot read material type 2: permission denied"},
        {"timberingtype", false, "list --materials", "permission denied"},
        {"timbering", false, "search --all --min 0 --max 9", "permission denied"},
        {"envcatschema", false, "info", "cannot read the schema version: permission denied"},
        {"", true, "evaluate --id 3", "cannot read construction 3: lock wait timed out"},
        {"", true, "draw --id 3 -o $T/x.svg", "lock wait timed out"},
    };
    WriteSettings("[Database]\nLockTimeout=0.3\n");
    for (const auto& c : cases)
    {
        const std::string user = *c.table ? LoginWithout(c.table) : std::string();
        Tavrel::CADODatabase holder;
        if (c.lock)
        {
            ASSERT_EQ(holder.Open(Uri()), 1) << holder.GetLastError();
            ASSERT_EQ(holder.BeginTrans(), 1);
            ASSERT_EQ(holder.RunSql("lock table BSCode in access exclusive mode"), 1)
                << holder.GetLastError();
        }
        const CliRun r = Envcat(std::string(c.args) + " --db '" + Uri(user) + "'");
        EXPECT_EQ(r.code, 1) << c.args << " without " << c.table << "\n" << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("missing"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("LINE "), std::string::npos) << "no pointer into the statement";
    }
}

// list prints as it reads: a read that fails after the first categories went out ends
// with exit 1 and the reason, and what was printed is no JSON document.
TEST_F(CliPgTest, AReadThatFailsWhileListPrintsIsAFailure)
{
    const std::string user = LoginWithout("boundingstructure");
    const CliRun r = Envcat("list --json --db '" + Uri(user) + "'");
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("cannot read the constructions of category"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("permission denied"), std::string::npos) << r.err;
    EXPECT_FALSE(r.out.empty());
    EXPECT_TRUE(nlohmann::json::parse(r.out, nullptr, false).is_discarded()) << r.out;
}

// A backend frozen while envcat waits on a lock (the server's own timeouts cannot fire
// in a stopped process) must not keep envcat list waiting for ever: it ends after the
// statement timeout plus five seconds with an error saying the server did not answer.
// The statement timeout leaves time to find and freeze the backend on a busy machine.
TEST_F(CliPgTest, AFrozenServerEndsTheCommand)
{
    WriteSettings("[Database]\nLockTimeout=0\nStatementTimeout=3\n");
    Tavrel::CADODatabase holder;
    ASSERT_EQ(holder.Open(Uri()), 1) << holder.GetLastError();
    ASSERT_EQ(holder.BeginTrans(), 1);
    ASSERT_EQ(holder.RunSql("lock table BSDaLei in access exclusive mode"), 1);

    CliRun r{};
    std::thread run([&] { r = Envcat("list --db '" + Uri() + "'"); });
    // Freeze envcat's backend once it waits for the lock.
    int backend = 0;
    for (int i = 0; i < 400 && backend == 0; ++i)
    {
        Tavrel::ResultSet rs;
        if (!m_admin.Query("select pid from pg_stat_activity where application_name=? and "
                           "wait_event_type='Lock'",
                           {m_schema}, rs))
            break;
        if (rs.Rows() != 1 || !Tavrel::ToInt(rs.cells[0], backend))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (backend > 0)
        ::kill(backend, SIGSTOP);
    holder.RollbackTrans();
    run.join();
    if (backend > 0)
        ::kill(backend, SIGCONT);
    ASSERT_GT(backend, 0) << "envcat never waited for the lock\n" << r.err;
    EXPECT_EQ(r.code, 1) << "124: envcat waited until timeout(1) ended it\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("the database server did not answer within 8 s"), std::string::npos)
        << r.err;
}
} // namespace
