// The statements an import sends to a PostgreSQL server, counted from the server's own
// statement log (log_statement = all for the import's session, in the log file of
// scripts/pg-throwaway.sh's server): the spreadsheet files cost about what the
// catalog's JSON file costs, and neither grows with the number of entries beyond a
// statement per few hundred rows of a table.

#include "CatalogCsv.h"
#include "CatalogJson.h"
#include "CatalogTestDb.h"
#include "Interchange.h"
#include "InterchangeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace envcat::interchange;
using envcat_test::WriteFile;

// A catalog of n constructions (n a multiple of 20) in which every kind of row grows
// with n: n / 4 materials with vapour data and a source, n / 20 types with a boundary,
// constructions of three layers with a source.
CatalogDocument Catalog(int n)
{
    CatalogDocument doc;
    MaterialTypeEntry& type = doc.materialTypes.emplace_back();
    type.name = "计数材料";
    for (int m = 0; m < n / 4; ++m)
    {
        MaterialEntry& e = type.materials.emplace_back();
        e.name = "材料" + std::to_string(m);
        e.density = 1000 + m;
        e.conductivity = 0.5 + m * 0.001;
        e.specificHeat = 1.05;
        e.properties[kVapourPermeability] = 1e-4;
        e.source = SourceEntry{"GB 50176-2016", "", "附录B"};
    }
    CategoryEntry& category = doc.categories.emplace_back();
    category.name = "计数大类";
    category.order = 50;
    for (int t = 0; t < n / 20; ++t)
    {
        TypeEntry& kind = category.types.emplace_back();
        kind.name = "类型" + std::to_string(t);
        kind.boundary = BoundaryEntry{"unheated", 5.0};
        for (int k = 0; k < 20; ++k)
        {
            ConstructionEntry& c = kind.constructions.emplace_back();
            c.name = "构造" + std::to_string(t * 20 + k);
            c.source = SourceEntry{"05J1", "2005", ""};
            for (int l = 0; l < 3; ++l)
                c.layers.push_back({type.name,
                                    "材料" + std::to_string((t * 20 + k + l) % (n / 4)),
                                    20.0 + l * 100,
                                    1.0,
                                    {}});
        }
    }
    return doc;
}

class ImportStatementTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        if (!envcat_test::IsPostgres())
            GTEST_SKIP() << "the statement log is the PostgreSQL server's";
        // The log file of the throwaway server: beside its data folder.
        Tavrel::ResultSet rs;
        ASSERT_TRUE(
            Db()->Query("select current_setting('data_directory'), pg_backend_pid()", {}, rs))
            << Db()->GetLastError();
        std::string data;
        ASSERT_TRUE(Tavrel::ToText(rs.cells[0], data) && Tavrel::ToInt(rs.cells[1], m_pid));
        m_log = std::filesystem::path(data).parent_path() / "log";
        if (!std::filesystem::exists(m_log))
            GTEST_SKIP() << "no server log at " << m_log << " (start the server with "
                         << "scripts/pg-throwaway.sh)";
    }

    // The statements this connection sends while the files are imported into the
    // emptied catalog.
    long Count(const std::vector<std::string>& files)
    {
        envcat_test::EmptyCatalog(Db());
        EXPECT_TRUE(Db()->RunSql("set log_statement = 'all'")) << Db()->GetLastError();
        const auto start = std::filesystem::file_size(m_log);
        ImportResult r;
        EXPECT_TRUE(ImportCatalogFiles(Db(), files, ImportOptions(), r)) << r.error;
        EXPECT_TRUE(Db()->RunSql("reset log_statement")) << Db()->GetLastError();
        std::ifstream in(m_log);
        in.seekg(static_cast<std::streamoff>(start));
        const std::string mine = "[" + std::to_string(m_pid) + "] LOG:  ";
        long count = 0;
        for (std::string line; std::getline(in, line);)
        {
            const size_t at = line.find(mine);
            if (at == std::string::npos || line.find("log_statement") != std::string::npos)
                continue;
            const std::string what = line.substr(at + mine.size());
            count += what.rfind("statement: ", 0) == 0 || what.rfind("execute ", 0) == 0;
        }
        return count;
    }

    std::vector<std::string> Files(const CatalogDocument& doc, const std::string& name)
    {
        const std::string dir = Temp().Path() + "/" + name;
        std::filesystem::create_directory(dir);
        WriteFile(dir + "/catalog.json", WriteCatalogJson(doc));
        WriteFile(dir + "/materials.csv", WriteMaterialsCsv(doc));
        WriteFile(dir + "/constructions.csv", WriteConstructionsCsv(doc));
        return {dir};
    }

    int m_pid = 0;
    std::filesystem::path m_log;
};

TEST_F(ImportStatementTest, CsvCostsWhatJsonCostsAndNeitherGrowsPerEntry)
{
    long json[2] = {}, csv[2] = {};
    const int sizes[2] = {400, 800};
    for (int i = 0; i < 2; ++i)
    {
        const std::string dir = Files(Catalog(sizes[i]), "n" + std::to_string(sizes[i]))[0];
        json[i] = Count({dir + "/catalog.json"});
        csv[i] = Count({dir + "/materials.csv", dir + "/constructions.csv"});
        SCOPED_TRACE(::testing::Message() << sizes[i] << " constructions: JSON " << json[i]
                                          << " statements, CSV " << csv[i]);
        EXPECT_GT(json[i], 0) << "the log shows nothing of the import";
        EXPECT_LE(csv[i], json[i] * 3 / 2);
    }
    // 400 more constructions, 100 more materials and 20 more types and boundaries: a
    // few more statements of up to 200 rows each (a statement per entry would be
    // hundreds more).
    EXPECT_LE(json[1] - json[0], 12) << json[0] << " → " << json[1];
    EXPECT_LE(csv[1] - csv[0], 12) << csv[0] << " → " << csv[1];
}
} // namespace
