#pragma once
// What the interchange suites share: the catalog's rows as one text (to show that a
// failed or dry-run import changed nothing), emptying the catalog, and writing a
// file for an import.

#include "ADODatabase.h"
#include "CatalogSchema.h"
#include "TextEncoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace envcat_test
{
// Every row of the six catalog tables in ID order, one line per row.
inline std::string DumpCatalog(Tavrel::CADODatabase* db)
{
    std::string out;
    for (const CString& table : envcat::CatalogTableNames())
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(db->Query("select * from " + table + " order by ID", {}, rs))
            << db->GetLastError();
        out += "[" + std::string(table) + "]\n";
        for (size_t r = 0; r < rs.Rows(); ++r)
        {
            for (size_t c = 0; c < rs.Width(); ++c)
            {
                std::string cell;
                Tavrel::ToText(rs.cells[r * rs.Width() + c], cell);
                out += rs.columns[c] + "=" + cell + ";";
            }
            out += "\n";
        }
    }
    return out;
}

inline void EmptyCatalog(Tavrel::CADODatabase* db)
{
    for (const CString& table : envcat::CatalogTableNames())
        ASSERT_TRUE(db->RunSql("delete from " + table, {})) << db->GetLastError();
}

inline std::string WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// UTF-8 text in GB 18030, as a Chinese Windows spreadsheet saves it.
inline std::string ToGb18030(const std::string& utf8)
{
    std::string out;
    EXPECT_TRUE(envcat::interchange::Utf8ToGb18030(utf8, out));
    return out;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace envcat_test
