// envcat export and import as a script sees them: exit codes, the one-line error with
// file, line and field, the dry run's report, and quiet stderr when it is no terminal.

#include "CatalogTestDb.h"
#include "InterchangeTestSupport.h"
#include "RunCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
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

    // Runs one statement on the test's catalog, as damage from outside would.
    void Sql(const std::string& sql)
    {
        Tavrel::CADODatabase db;
        ASSERT_TRUE(db.Open("sqlite:" + m_tmp.Path() + "/c.db", Tavrel::OpenOptions()))
            << db.GetLastError();
        ASSERT_TRUE(db.RunSql(sql)) << db.GetLastError();
    }

    std::vector<std::string> Names(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    envcat_test::TempDir m_tmp;
};

// A stored list the evaluation calls damaged stops every export with the construction
// and the reason, instead of a null, "inf" or a file the import refuses.
TEST_F(InterchangeCliTest, DamagedStoredListsStopTheExport)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const std::string wall = "外墙/粘土砖墙/240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)";
    struct
    {
        std::string column, list, reason;
    } const damage[] = {
        {"HouDuS", "20.00,inf,20.00", "the thickness 'inf' of layer 2 is not a number"},
        {"HouDuS", "20.00,0x10,20.00", "the thickness '0x10' of layer 2 is not a number"},
        {"XzXsS", "1.00,nan,1.00", "the correction factor 'nan' of layer 2 is not a number"},
        {"TIdS", "22,27,1e400", "the material id '1e400' of layer 3 is not a number"},
    };
    std::filesystem::create_directory(m_tmp.Path() + "/csv");
    for (const auto& d : damage)
    {
        Sql("update BoundingStructure set " + d.column + "='" + d.list + "' where ID=1");
        for (const char* out : {"$T/x.json", "$T/x.idf", "$T/csv"})
        {
            const CliRun r = Envcat(std::string("export $DB -o ") + out);
            EXPECT_EQ(r.code, 1) << d.list << " " << out;
            EXPECT_EQ(r.err, "envcat export: construction \"" + wall + "\": " + d.reason + "\n")
                << out;
        }
        const CliRun json = Envcat("export $DB");
        EXPECT_EQ(json.code, 1);
        EXPECT_EQ(json.err, "envcat export: construction \"" + wall + "\": " + d.reason + "\n");
        // The export streams to stdout: what was written before the damaged entry must
        // not read as a whole catalog.
        EXPECT_FALSE(nlohmann::json::accept(json.out)) << "a partial export parses as whole";
        Sql("update BoundingStructure set TIdS='22,27,24', HouDuS='20.00,240.00,20.00', "
            "XzXsS='1.00,1.00,1.00' where ID=1");
    }
    EXPECT_EQ(Names(m_tmp.Path() + "/csv"), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/x.json"));
    EXPECT_FALSE(std::filesystem::exists(m_tmp.Path() + "/x.idf"));
    EXPECT_EQ(Envcat("export $DB -o $T/x.json").code, 0) << "the repaired catalog exports";
}

// The files are written as the catalog is read: an export that fails half-way, at
// damaged stored data or at a full disk (a file size limit fails the write as a full
// disk does), keeps the old files whole and leaves no temporary beside them.
TEST_F(InterchangeCliTest, AnExportThatFailsHalfWayKeepsTheOldFiles)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    struct
    {
        std::string output;             // under $T/out
        std::vector<std::string> files; // what it writes there
        std::string full;               // the file the limit stops
    } const outputs[] = {
        {"x.json", {"x.json"}, "x.json"},
        {"csv", {"constructions.csv", "materials.csv"}, "constructions.csv"},
    };
    for (const auto& o : outputs)
    {
        SCOPED_TRACE(o.output);
        const std::string dir = m_tmp.Path() + "/out";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir + "/csv");
        const std::string folder = o.output == "csv" ? dir + "/csv" : dir;
        const std::string command = "export $DB -o $T/out/" + o.output;
        ASSERT_EQ(Envcat(command).code, 0);
        std::vector<std::string> old;
        size_t largest = 0;
        for (const std::string& f : o.files)
        {
            old.push_back(envcat_test::ReadFile(folder + "/" + f));
            largest = std::max(largest, old.back().size());
        }
        const auto checkOld = [&]
        {
            for (size_t i = 0; i < o.files.size(); ++i)
                EXPECT_EQ(envcat_test::ReadFile(folder + "/" + o.files[i]), old[i]) << o.files[i];
            std::vector<std::string> names = Names(folder);
            names.erase(std::remove(names.begin(), names.end(), "csv"), names.end());
            EXPECT_EQ(names, o.files);
        };

        Sql("update BoundingStructure set HouDuS='20.00,inf,20.00' where ID=1");
        CliRun r = Envcat(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err,
                  "envcat export: construction \"外墙/粘土砖墙/240实心粘土砖墙(外水泥砂浆、内石灰"
                  "砂浆抹灰)\": the thickness 'inf' of layer 2 is not a number\n");
        checkOld();
        Sql("update BoundingStructure set HouDuS='20.00,240.00,20.00' where ID=1");

        // A limit of half the largest file: its head is written, a later piece fails.
        rlimit limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit half{static_cast<rlim_t>(largest / 2), limit.rlim_max};
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &half), 0);
        r = Envcat(command);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err,
                  "envcat export: cannot write " + folder + "/" + o.full + ": File too large\n");
        checkOld();
    }
}

// The CSV pair is written whole or not at all: with a folder where constructions.csv
// belongs, the old materials.csv stays and no temporary file is left.
TEST_F(InterchangeCliTest, ACsvExportThatFailsKeepsTheOldPair)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const std::string dir = m_tmp.Path() + "/csv";
    std::filesystem::create_directories(dir + "/constructions.csv");
    envcat_test::WriteFile(dir + "/materials.csv", "old materials");
    CliRun r = Envcat("export $DB -o $T/csv");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("constructions.csv"), std::string::npos) << r.err;
    EXPECT_EQ(envcat_test::ReadFile(dir + "/materials.csv"), "old materials");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"constructions.csv", "materials.csv"}));

    std::filesystem::remove(dir + "/constructions.csv");
    envcat_test::WriteFile(dir + "/constructions.csv", "old constructions");
    r = Envcat("export $DB -o $T/csv");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(envcat_test::ReadFile(dir + "/materials.csv"), "old materials");
    EXPECT_NE(envcat_test::ReadFile(dir + "/constructions.csv"), "old constructions");
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"constructions.csv", "materials.csv"}));
}

// A private user's export is private, and rewriting a private file keeps it so.
TEST_F(InterchangeCliTest, OutputFilesFollowTheUmaskAndKeepAnOldFilesMode)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const auto mode = [](const std::string& path)
    {
        struct stat st
        {
        };
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 01000u;
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);
    ASSERT_EQ(Envcat("export $DB -o $T/new.json").code, 0);
    EXPECT_EQ(mode(m_tmp.Path() + "/new.json"), 0666u & ~static_cast<unsigned>(mask));

    // Through the shell, as a user with umask 077 runs it.
    ASSERT_EQ(Envcat("export $DB -o $T/private.json 2>/dev/null; umask 077; " ENVCAT_CLI
                     " export $DB -o $T/p2.json")
                  .code,
              0);
    EXPECT_EQ(mode(m_tmp.Path() + "/p2.json"), 0600u);
    ASSERT_EQ(::chmod((m_tmp.Path() + "/private.json").c_str(), 0600), 0);
    ASSERT_EQ(Envcat("export $DB -o $T/private.json").code, 0);
    EXPECT_EQ(mode(m_tmp.Path() + "/private.json"), 0600u);
}

// A FIFO named as an input is refused at once, not waited on for ever.
TEST_F(InterchangeCliTest, AFifoIsRefusedWithoutWaiting)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    const std::string fifo = m_tmp.Path() + "/in.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    const CliRun r = Envcat("import $DB $T/in.json");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "envcat import: " + fifo + ": not a regular file (a FIFO)\n");
    // The command runs under a timeout of 120 s: a blocking open would end there.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    const CliRun e = Envcat("evaluate $T/in.json");
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(e.err, "envcat evaluate: cannot read " + fifo + ": not a regular file (a FIFO)\n");
}

// An import whose report cannot be written was still committed, and says so.
TEST_F(InterchangeCliTest, AnImportWhoseReportFailsSaysItWasCommitted)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    std::string text = Envcat("export $DB").out;
    const std::string from = "\"conductivity\": 1.74,";
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"conductivity\": 1.8,");
    envcat_test::WriteFile(m_tmp.Path() + "/b.json", text);
    CliRun r = Envcat("import $DB --replace $T/b.json >/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "envcat import: the import was committed (0 added, 1 replaced); only its "
                     "report could not be written: No space left on device\n");
    r = Envcat("import $DB --replace $T/b.json");
    EXPECT_NE(r.out.find("0 added, 0 replaced, 0 refused (conflicts), 104 unchanged"),
              std::string::npos)
        << r.out;
    // A dry run changed nothing: the plain output failure.
    r = Envcat("import $DB --dry-run $T/b.json >/dev/full");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err.rfind("envcat: cannot write the output: ", 0), 0u) << r.err;
}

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
    envcat_test::WriteFile(m_tmp.Path() + "/glazing.idf", "Construction,Sgl Clr 6mm,CLEAR 6MM;\n");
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
        {"export $DB --format json --idf-version 9.6", 2,
         "envcat export: --idf-version is for an IDF export\n"},
        {"export $DB --format idf --idf-version 9", 2,
         "envcat export: --idf-version must be written X.Y (such as 9.6), got 9\n"},
        {"import $DB $T/glazing.idf", 1,
         "envcat import: nothing could be imported: $T/glazing.idf: skipped 1 object: window "
         "constructions 1 (Construction 1: the file defines no opaque material, and their layers, "
         "such as \"CLEAR 6MM\", are defined in another file, as window glass and gas are)\n"},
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

// The IDF summaries count what the file holds: the export its Material and
// Construction objects, the import what it skipped.
TEST_F(InterchangeCliTest, IdfSummariesCountWhatWasWrittenAndSkipped)
{
    ASSERT_EQ(Envcat("init $DB").code, 0);
    CliRun r = Envcat("export $DB -o $T/c.idf --idf-version 9.6");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string idf = envcat_test::ReadFile(m_tmp.Path() + "/c.idf");
    size_t materials = 0, constructions = 0;
    for (size_t p = idf.find("\nMaterial,\n"); p != std::string::npos;
         p = idf.find("\nMaterial,\n", p + 1))
        ++materials;
    for (size_t p = idf.find("\nConstruction,\n"); p != std::string::npos;
         p = idf.find("\nConstruction,\n", p + 1))
        ++constructions;
    EXPECT_EQ(r.err, "envcat export: " + std::to_string(materials) +
                         " Material objects for 25 materials, " + std::to_string(constructions) +
                         " constructions written to " + m_tmp.Path() + "/c.idf\n");
    EXPECT_EQ(constructions, 22u);
    EXPECT_EQ(idf.find("\nVersion,\n    9.6;"), idf.find("\nVersion,"));

    envcat_test::WriteFile(m_tmp.Path() + "/lib.idf",
                           "Zone,ZONE ONE;\nMaterial,Brick,Rough,0.1,0.8,1800,900;\n"
                           "Material:NoMass,Board,Smooth,0.2;\n");
    r = Envcat("import $DB --material-type 'ASHRAE 2005' $T/lib.idf");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("added material ASHRAE 2005/Brick\nadded material ASHRAE 2005/Board\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("\n3 added, 0 replaced, 0 refused (conflicts), 0 unchanged, 1 skipped (see "
                   "the notes)\n"),
        std::string::npos)
        << r.out;
    EXPECT_EQ(Envcat("import $DB --material-type '' $T/lib.idf").err,
              "envcat import: option --material-type needs a value, got an empty one\n");
}
} // namespace
