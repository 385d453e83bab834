// The browser's copy of a construction without a window: the name it gets, the type it
// lands in, its layers, its picture, and what a failure leaves behind.

#include "ConstructionCopy.h"
#include "AdminTestSupport.h"
#include "CQVBSDataAdmin.h"
#include "CQVEnviroment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

namespace
{
using envcat::CopyStatus;
using envcat_test::AdminDbTest;
using envcat_test::CodeTable;

std::string ReadAll(const CString& path)
{
    std::ifstream in(std::string(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ConstructionCopyTest : public AdminDbTest
{
protected:
    void SetUp() override
    {
        AdminDbTest::SetUp();
        const int category = Category("外墙", 1);
        m_brick = Type("砖墙", category);
        m_roof = Type("平屋面", category);
        const int mt = MaterialType("测试");
        m_ids =
            std::to_string(Material("水泥砂浆", mt)) + "," + std::to_string(Material("粘土砖", mt));
        m_source = Code("砖墙240", m_brick);
        Composition(m_source, m_ids, "20,240", "1.0,1.25");
    }

    CString Picture(const CString& type, const CString& name)
    {
        return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + type + "/" + name + ".jpg";
    }
    void WritePicture(const CString& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path());
        std::ofstream(std::string(path), std::ios::binary) << bytes;
    }
    // The named construction's type and composition lists ("" when it has none).
    std::string Describe(const CString& name)
    {
        Tavrel::ResultSet rs;
        EXPECT_TRUE(Db()->Query("select c.BSTId, b.TIdS, b.HouDuS, b.XzXsS from " + CodeTable() +
                                    " c left join " + envcat_test::CompositionTable() +
                                    " b on b.BSCId = c.ID where c.Name = ?",
                                {std::string(name)}, rs))
            << Db()->GetLastError();
        if (rs.Rows() != 1)
            return "";
        std::string out;
        for (const auto& cell : rs.cells)
        {
            std::string text;
            Tavrel::ToText(cell, text);
            out += (out.empty() ? "" : "|") + text;
        }
        return out;
    }

    int m_brick = 0, m_roof = 0, m_source = 0;
    std::string m_ids;
};

TEST_F(ConstructionCopyTest, CopyCases)
{
    struct Case
    {
        const char* name;
        std::function<void()> before; // catalog and files before the copy
        int sourceId;                 // 0: no construction current
        CopyStatus want;
        const char* copyName; // the row that must exist afterwards ("" none)
        bool pictureCopied;
    };
    const Case cases[] = {
        {"a free name", [] {}, -1, CopyStatus::Copied, "复件 砖墙240", false},
        {"the prefixed name is taken in another type: a further prefix, same type",
         [&] { Code("复件 砖墙240", m_roof); }, -1, CopyStatus::Copied, "复件 复件 砖墙240", false},
        {"the own picture follows the copy",
         [&] { WritePicture(Picture("砖墙", "砖墙240"), "picture bytes"); }, -1, CopyStatus::Copied,
         "复件 砖墙240", true},
        {"no construction current", [] {}, 0, CopyStatus::NothingToCopy, "", false},
        {"the composition cannot be written: nothing is left",
         [&]
         {
             WritePicture(Picture("砖墙", "砖墙240"), "picture bytes");
             ASSERT_TRUE(Db()->RunSql("alter table " + envcat_test::CompositionTable() +
                                      " rename to CompositionGone"));
         },
         -1, CopyStatus::DatabaseError, "", false},
        {"the picture cannot be written: the rows stay and it is said",
         [&]
         {
             WritePicture(Picture("砖墙", "砖墙240"), "picture bytes");
             // A folder where the copy's picture file would go.
             std::filesystem::create_directories(std::string(Picture("砖墙", "复件 砖墙240")));
         },
         -1, CopyStatus::PictureNotCopied, "复件 砖墙240", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.before();
        CQVBSDataAdmin admin;
        CQVBSType type;
        type.ReadData(m_brick, nullptr);
        CQVBSCode source;
        if (c.sourceId != 0)
            source.ReadData(m_source, nullptr);
        const int codesBefore = Rows(CodeTable());
        CQVBSCode copy;
        EXPECT_EQ(envcat::CopyConstruction(admin, type, source, copy), c.want);
        if (*c.copyName)
        {
            EXPECT_EQ(copy.Name, CString(c.copyName));
            EXPECT_EQ(Describe(c.copyName),
                      std::to_string(m_brick) + "|" + m_ids + "|20,240|1.0,1.25");
            EXPECT_EQ(Rows(CodeTable()), codesBefore + 1);
        }
        else
        {
            EXPECT_EQ(Rows(CodeTable()), codesBefore);
            EXPECT_FALSE(std::filesystem::exists(std::string(Picture("砖墙", "复件 砖墙240"))));
        }
        if (c.pictureCopied)
        {
            EXPECT_EQ(ReadAll(Picture("砖墙", c.copyName)), "picture bytes");
        }
    }
}
} // namespace
