// libenvcat.so loaded into a process that has no wx application at all: the load
// registers nothing (the registration waits for a first call), every entry function
// shows nothing and returns 0 with one line on stderr, and the unload leaves nothing
// behind and does not crash.

#include "CQVContextResourceOverride.h"
#include "EntrySymbols.h"
#include "QVMessage.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <string>

namespace
{
namespace sym = Nerova::EntrySymbols;

template <class Fn> Fn Lookup(void* lib, const char* name)
{
    return reinterpret_cast<Fn>(dlsym(lib, name));
}

size_t CountLines(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

TEST(NoApplicationLoadTest, LoadAndUnloadWithoutWx)
{
    for (int round = 0; round < 2; ++round)
    {
        void* lib = dlopen(ENVCAT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        EXPECT_TRUE(Nerova::GetResourceModuleChain().empty());
        EXPECT_NE(dlsym(lib, "_ZN6Nerova9ShowBSDlgEv"), nullptr);
        EXPECT_EQ(dlclose(lib), 0);
        EXPECT_EQ(dlopen(ENVCAT_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    }
}

TEST(NoApplicationLoadTest, EveryEntryFunctionReturnsZeroWithOneLineOnStderr)
{
    void* lib = dlopen(ENVCAT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    CQVWallData wall;
    wall.BSCId = 7;
    wall.Name = "host wall";
    CQVMateralData material;
    material.SetStuffName("host material");
    struct Case
    {
        const char* name;
        std::function<int()> call;
    };
    const Case cases[] = {
        {"ShowBSDlgByBSCId",
         [&] { return Lookup<sym::ShowBSDlgByBSCIdFn>(lib, sym::kShowBSDlgByBSCId)(7, wall); }},
        {"ShowBSDlgByBSCIdEx", [&]
         { return Lookup<sym::ShowBSDlgByBSCIdExFn>(lib, sym::kShowBSDlgByBSCIdEx)(7, wall, 1); }},
        {"ShowBSDlg",
         [&]
         {
             Lookup<sym::ShowBSDlgByNamesFn>(lib, sym::kShowBSDlgByNames)("a", "b");
             return 0;
         }},
        {"ShowBSDlg", [&] { return Lookup<sym::ShowBSDlgFn>(lib, sym::kShowBSDlg)(); }},
        {"ShowTimberingDlg",
         [&]
         {
             Lookup<sym::ShowTimberingDlgByNamesFn>(lib, sym::kShowTimberingDlgByNames)("a", "b");
             return 0;
         }},
        {"ShowTimberingDlg",
         [&] { return Lookup<sym::ShowTimberingDlgFn>(lib, sym::kShowTimberingDlg)(); }},
        {"ShowTimberingDlgById",
         [&] {
             return Lookup<sym::ShowTimberingDlgByIdFn>(lib, sym::kShowTimberingDlgById)(3,
                                                                                         material);
         }},
    };
    const auto lastOutcome = Lookup<sym::GetLastEntryOutcomeFn>(lib, sym::kGetLastEntryOutcome);
    CString message = "stale";
    EXPECT_EQ(lastOutcome(message), Nerova::EntryOutcome::None);
    EXPECT_EQ(message, CString());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const int result = c.call();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(CountLines(err), 1u) << err;
        EXPECT_NE(err.find(std::string("libenvcat: ") + c.name + ": "), std::string::npos) << err;
        // The 0 is a failure, with the reason the stderr line gives.
        EXPECT_EQ(lastOutcome(message), Nerova::EntryOutcome::Failed);
        EXPECT_NE(message, CString());
        EXPECT_NE(err.find(message), std::string::npos) << message << "\n" << err;
    }
    // The host's objects are untouched.
    EXPECT_EQ(wall.BSCId, 7);
    EXPECT_EQ(wall.Name, CString("host wall"));
    EXPECT_EQ(material.GetStuffName(), CString("host material"));
    EXPECT_TRUE(Nerova::GetResourceModuleChain().empty());
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(NoApplicationLoadTest, QuestionsWithoutAWindowAreAnsweredCancel)
{
    struct Case
    {
        Nerova::MessageButtons buttons;
        int answer;
    };
    const Case cases[] = {{Nerova::MessageButtons::OkCancel, Nerova::IDCANCEL},
                          {Nerova::MessageButtons::Ok, Nerova::IDOK}};
    ASSERT_TRUE(Nerova::IsDefaultMessageHandler());
    for (const Case& c : cases)
    {
        testing::internal::CaptureStderr();
        const int answer = Nerova::ShowMessage("确定要删除该围护结构 \"A\" 吗?",
                                               Nerova::MessageIcon::Exclamation, c.buttons);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(CountLines(err), 1u) << err;
        EXPECT_NE(err.find("确定要删除该围护结构"), std::string::npos) << err;
    }
}
} // namespace
