// Output files are replaced whole or not at all: a failed write keeps the old file,
// a link planted at a temporary name is never followed, a device is written in place
// with every error reported.

#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AtomicFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("envcat-atomic-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

TEST_F(AtomicFile, ReplacesTheOldFileAndLeavesNoTemporary)
{
    const fs::path p = m_dir / "out.pdf";
    std::ofstream(p) << "old";
    std::string error;
    ASSERT_TRUE(Nerova::WriteFileAtomically(p.string(), "new content", error)) << error;
    EXPECT_EQ(ReadAll(p), "new content");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FullDeviceIsAFailure)
{
    const fs::path link = m_dir / "x.pdf";
    fs::create_symlink("/dev/full", link);
    std::string error;
    EXPECT_FALSE(Nerova::WriteFileAtomically(link.string(), "bytes", error));
    EXPECT_NE(error.find("x.pdf"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(AtomicFile, UnwritableFolderKeepsTheOldFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const fs::path p = m_dir / "settings.ini";
    std::ofstream(p) << "old";
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(Nerova::WriteFileAtomically(p.string(), "new", error));
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_EQ(ReadAll(p), "old");
}

TEST_F(AtomicFile, LinkAtAnOldTemporaryNameIsNotFollowed)
{
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "keep";
    const fs::path p = m_dir / "settings.ini";
    fs::create_symlink(victim, m_dir / "settings.ini.tmp");
    fs::create_symlink(victim, m_dir / ".settings.ini.tmp");
    std::string error;
    ASSERT_TRUE(Nerova::WriteFileAtomically(p.string(), "new", error, 0600)) << error;
    EXPECT_EQ(ReadAll(victim), "keep");
    EXPECT_EQ(ReadAll(p), "new");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(AtomicFile, WritingThroughALinkReplacesItsTarget)
{
    const fs::path target = m_dir / "real.svg";
    std::ofstream(target) << "old";
    const fs::path link = m_dir / "link.svg";
    fs::create_symlink(target, link);
    std::string error;
    ASSERT_TRUE(Nerova::WriteFileAtomically(link.string(), "<svg/>", error)) << error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadAll(target), "<svg/>");
}

TEST_F(AtomicFile, FolderIsRefused)
{
    std::string error;
    EXPECT_FALSE(Nerova::WriteFileAtomically(m_dir.string(), "x", error));
    EXPECT_FALSE(error.empty());
}
} // namespace
