// envcat export and import as a script sees them: exit codes, the one-line error with
// file, line and field, the dry run's report, and quiet stderr when it is no terminal.

#include "CatalogTestDb.h"
#include "InterchangeTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
using envcat_test::CliRun;
class InterchangeCliTest : public ::testing::Test
{
protected:
    // Runs envcat with the arguments (shell words; "$T" is the test's folder, "$DB"
    // the --db of its catalog).
    CliRun Envcat(std::string args)
    {
        for (const auto& [what, with] :
             {std::pair<std::string, std::string>{"$DB", "--db 'sqlite:" + m_tmp.Path() + "/c.db'"},
              {"$T", m_tmp.Path()}})
            for (size_t p = args.find(what); p != std::string::npos; p = args.find(what, p))
                args.replace(p, what.size(), with);
        const std::string errFile = m_tmp.Path() + "/stderr";
        const std::string cmd = "ENVCAT_CONFIG='" + m_tmp.Path() + "/envcat.ini' XDG_DATA_HOME='" +
                                m_tmp.Path() + "/data' timeout 120 " ENVCAT_CLI " " + args +
                                " </dev/null 2>'" + errFile + "'";
        return envcat_test::RunCommand(cmd, errFile);
    }

    envcat_test::TempDir m_tmp;
};

TEST_F(InterchangeCliTest, ExportImportAndDryRun)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("export $DB -o $T/a.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "envcat export: 82 materials, 22 constructions written to " + m_tmp.Path() +
                         "/a.json\n");
    const std::string before = Envcat("export $DB").out;
    EXPECT_EQ(before, envcat_test::ReadFile(m_tmp.Path() + "/a.json"));

    // A file with one changed conductivity and one new material.
    std::string changed = before;
    const std::string from = "\"conductivity\": 1.74,";
    ASSERT_NE(changed.find(from), std::string::npos);
    changed.replace(changed.find(from), from.size(), "\"conductivity\": 1.8,");
    const std::string types = "\n  ],\n  \"categories\"";
    ASSERT_NE(changed.find(types), std::string::npos);
    changed.replace(changed.find(types), 0,
                    ",\n    {\n      \"name\": \"新类\",\n      \"materials\": [\n        "
                    "{\"name\": \"新材料\", \"density\": 1, \"conductivity\": 1, "
                    "\"specific_heat\": 1}\n      ]\n    }");
    envcat_test::WriteFile(m_tmp.Path() + "/b.json", changed);

    r = Envcat("import $DB --dry-run $T/b.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("would add material type 新类\nwould add material 新类/新材料\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("would refuse material 混凝土/钢筋混凝土: conductivity 1.74 in the "
                         "catalog, 1.8 in the file\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("dry run: 2 added, 0 replaced, 1 refused (conflicts), 103 unchanged; "
                         "nothing was changed\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Envcat("export $DB").out, before);

    r = Envcat("import $DB --replace $T/b.json");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("replaced material 混凝土/钢筋混凝土: conductivity 1.74 in the catalog, "
                         "1.8 in the file\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Envcat("export $DB").out, changed);
}

TEST_F(InterchangeCliTest, NamesFromAFileCannotSteerTheTerminal)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    envcat_test::WriteFile(m_tmp.Path() + "/m.csv",
                           "type,name,density,conductivity,specific_heat,source\n"
                           "\"红\x1b[31m色\",\"砖\r墙\",1800,0.81,1.05,\n");
    const CliRun r = Envcat("import $DB --dry-run $T/m.csv");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("would add material type 红\\x1b[31m色\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("would add material 红\\x1b[31m色/砖\\x0d墙\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

TEST_F(InterchangeCliTest, ErrorsAreOneLineWithTheirExitCode)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    envcat_test::WriteFile(m_tmp.Path() + "/bad.json",
                           "{\"format\": \"envcat-catalog\",\n\"version\": 1,\n\"material_types\": "
                           "[{\"name\": \"x\", \"materials\": [{\"name\": \"y\", \"density\": 1,\n"
                           "\"conductivity\": 0, \"specific_heat\": 1}]}], \"categories\": []}\n");
    const struct
    {
        std::string args;
        int code;
        std::string err;
    } cases[] = {
        {"import $DB $T/bad.json", 1,
         "envcat import: $T/bad.json:3: field conductivity: the value must be greater than 0, "
         "got 0\n"},
        {"import $DB $T/missing.json", 1,
         "envcat import: $T/missing.json: cannot open the file: No such file or directory\n"},
        {"import $DB", 2, "envcat import: no file to import given\n"},
        {"export $DB --format xml", 2,
         "envcat export: --format must be json, csv or idf, got xml\n"},
        {"export $DB --format csv", 2,
         "envcat export: a CSV export writes two files: give the folder with -o DIR\n"},
        {"export $DB -o $T/a.txt", 2,
         "envcat export: cannot tell the format of $T/a.txt (use .json, .idf, a folder for CSV, or "
         "--format)\n"},
        {"export $DB --category 没有", 1, "envcat export: the catalog has no category \"没有\"\n"},
    };
    for (const auto& c : cases)
    {
        const CliRun r = Envcat(c.args);
        std::string err = c.err;
        for (size_t p = err.find("$T"); p != std::string::npos; p = err.find("$T"))
            err.replace(p, 2, m_tmp.Path());
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_EQ(r.err, err) << c.args;
    }
}
} // namespace
