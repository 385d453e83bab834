// Output files are replaced whole or not at all: a failed write keeps the old file,
// a link planted at a temporary name is never followed, a device is written in place
// with every error reported.

#include "AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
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

unsigned ModeOf(const fs::path& p)
{
    struct stat st
    {
    };
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 01000000;
}

// Sets the umask for the scope of a test.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST_F(AtomicFile, ModeFollowsTheUmaskOrTheOldFile)
{
    struct Case
    {
        mode_t umask;
        std::optional<unsigned> old; // the existing file's mode, none for a new file
        unsigned mode;               // the caller's mode
        unsigned expected;
    } const cases[] = {
        {077, std::nullopt, 0666, 0600}, // a private user's new sheet
        {022, std::nullopt, 0666, 0644}, {002, std::nullopt, 0666, 0664},
        {077, 0600u, 0666, 0600}, // a private sheet stays private
        {022, 0640u, 0666, 0640}, // an old file keeps its bits, whatever the umask
        {077, 0644u, 0666, 0644},        {022, std::nullopt, 0600, 0600}, // a secret's file
        {000, 0644u, 0600, 0600}, // never widened for a secret
    };
    int n = 0;
    for (const Case& c : cases)
    {
        const fs::path p = m_dir / ("out" + std::to_string(n++) + ".pdf");
        if (c.old)
        {
            std::ofstream(p) << "old";
            ASSERT_EQ(::chmod(p.c_str(), *c.old), 0);
        }
        std::string error;
        {
            ScopedUmask mask(c.umask);
            ASSERT_TRUE(Nerova::WriteFileAtomically(p.string(), "new", error, c.mode)) << error;
        }
        EXPECT_EQ(ModeOf(p), c.expected) << std::oct << "umask " << c.umask << ", old "
                                         << c.old.value_or(0) << ", mode " << c.mode;
        EXPECT_EQ(ReadAll(p), "new");
    }
}

// The CSV pair: a failure on the second file keeps the old pair and leaves no temporary.
TEST_F(AtomicFile, FilesThatBelongTogetherAreWrittenAllOrNone)
{
    const fs::path a = m_dir / "materials.csv";
    const fs::path b = m_dir / "constructions.csv";
    const auto second = [&](const char* what)
    {
        fs::remove_all(b);
        if (std::string(what) == "folder")
            fs::create_directory(b);
        else
            fs::create_symlink("/dev/full", b);
    };
    for (const char* what : {"folder", "full disk"})
    {
        SCOPED_TRACE(what);
        std::ofstream(a) << "old materials";
        second(what);
        std::string error;
        EXPECT_FALSE(Nerova::WriteFilesAtomically(
            {{a.string(), "new materials"}, {b.string(), "new constructions"}}, error));
        EXPECT_NE(error.find("constructions.csv"), std::string::npos) << error;
        EXPECT_EQ(ReadAll(a), "old materials");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"constructions.csv", "materials.csv"}));
    }

    fs::remove_all(b);
    std::ofstream(b) << "old constructions";
    std::string error;
    ASSERT_TRUE(Nerova::WriteFilesAtomically(
        {{a.string(), "new materials"}, {b.string(), "new constructions"}}, error))
        << error;
    EXPECT_EQ(ReadAll(a), "new materials");
    EXPECT_EQ(ReadAll(b), "new constructions");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

// Content written as it is made: the file is the pieces in order, and a content that
// fails half-way or a disk that fills half-way (a file size limit, which fails the
// write as a full disk does) keeps the old file and leaves no temporary.
TEST_F(AtomicFile, StreamedContentIsWholeOrTheOldFileStays)
{
    const fs::path p = m_dir / "catalog.json";
    std::ofstream(p) << "old";
    const std::string big(64 * 1024, 'x');
    int pieces = 0;
    const auto content = [&](bool fail)
    {
        return [&, fail](const Nerova::WritePiece& write, std::string& error)
        {
            pieces = 0;
            for (int i = 0; i < 4; ++i, ++pieces)
                if (!write(big))
                    return false;
            error = "construction \"墙\": damaged";
            return !fail;
        };
    };
    struct
    {
        const char* what;
        bool fail;
        rlim_t limit;
        const char* error;
        int pieces;
    } const cases[] = {
        {"the content fails after its pieces", true, RLIM_INFINITY, "construction \"墙\": damaged",
         4},
        {"the disk fills after the first piece", false, 100 * 1024, "File too large", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        const rlimit limit{c.limit, old.rlim_max};
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::string error;
        const bool ok = Nerova::StreamFileAtomically(p.string(), content(c.fail), error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(pieces, c.pieces) << "the content stops at the failed write";
        EXPECT_EQ(ReadAll(p), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }

    std::string error;
    ASSERT_TRUE(Nerova::StreamFileAtomically(p.string(), content(false), error)) << error;
    EXPECT_EQ(ReadAll(p), big + big + big + big);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, FolderIsRefused)
{
    std::string error;
    EXPECT_FALSE(Nerova::WriteFileAtomically(m_dir.string(), "x", error));
    EXPECT_FALSE(error.empty());
}
} // namespace
