// Files named in UTF-8 with Chinese characters are written, replaced and read back
// byte for byte through the record store's file functions, on POSIX and on Windows
// (where every name goes to the wide-character API and files open in binary mode).

#include "SystemCalls.h"
#include "AtomicFile.h"
#include "FileCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace fs = std::filesystem;
namespace sys = Nerova::sys;

namespace
{
class SystemCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir =
            fs::temp_directory_path() / ("envcat-paths-" + std::to_string(std::random_device()()));
        fs::create_directories(m_dir);
        m_folder = sys::Utf8Of(m_dir) + "/工程 资料";
        fs::create_directories(sys::PathOf(m_folder));
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(sys::PathOf(m_folder)))
            names.push_back(sys::Utf8Of(entry.path().filename()));
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Read(const std::string& path)
    {
        std::string bytes, error;
        EXPECT_TRUE(Nerova::ReadRegularFile(path, 1 << 20, bytes, error)) << error;
        return bytes;
    }
    fs::path m_dir;
    std::string m_folder;
};

// CRLF, a Ctrl-Z and a NUL come back as they were written: no text-mode translation.
const std::string kBytes = std::string("第一行\r\n\x1a第二行\n", 21) + std::string(1, '\0') + "尾";

TEST_F(SystemCalls, AFileIsWrittenReplacedAndReadBackByteForByte)
{
    const std::string path = m_folder + "/计算书.pdf";
    std::string error;
    ASSERT_TRUE(Nerova::WriteFileAtomically(path, "旧内容", error)) << error;
    ASSERT_TRUE(Nerova::WriteFileAtomically(path, kBytes, error)) << error;
    EXPECT_EQ(Read(path), kBytes);
    EXPECT_TRUE(Nerova::FileExists(path));
    EXPECT_EQ(Names(), std::vector<std::string>{"计算书.pdf"}); // no temporary left
}

TEST_F(SystemCalls, APairReplacesBothOldFilesAndLeavesNothingElse)
{
    const std::string a = m_folder + "/材料.csv", b = m_folder + "/构造.csv";
    std::string error;
    ASSERT_TRUE(Nerova::WriteFilesAtomically({{a, "旧甲"}, {b, "旧乙"}}, error)) << error;
    ASSERT_TRUE(Nerova::WriteFilesAtomically({{a, "新甲"}, {b, "新乙"}}, error)) << error;
    EXPECT_EQ(Read(a), "新甲");
    EXPECT_EQ(Read(b), "新乙");
    EXPECT_EQ(Names(), (std::vector<std::string>{"材料.csv", "构造.csv"}));
}

TEST_F(SystemCalls, AFileFilledByItsWriterGetsTheTargetName)
{
    const std::string path = m_folder + "/备份.db";
    std::string error;
    ASSERT_TRUE(Nerova::FillFileAtomically(
        path,
        [](const std::string& file, std::string& why)
        { return Nerova::WriteFileAtomically(file, "副本", why); },
        error))
        << error;
    EXPECT_EQ(Read(path), "副本");
    EXPECT_EQ(Names(), std::vector<std::string>{"备份.db"});
}

TEST_F(SystemCalls, AMissingFileOrAFolderIsNoRegularFile)
{
    std::string bytes, error;
    EXPECT_FALSE(Nerova::ReadRegularFile(m_folder + "/没有.txt", 100, bytes, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(Nerova::FileExists(m_folder));
    EXPECT_LT(Nerova::OpenRegularFile(m_folder, error), 0);
}

TEST_F(SystemCalls, NamesRoundTripBetweenUtf8AndPaths)
{
    for (const std::string name : {"围护结构.db", "a b", "混合 Mixed-名称.json"})
        EXPECT_EQ(sys::Utf8Of(sys::PathOf(name)), name);
}
} // namespace
