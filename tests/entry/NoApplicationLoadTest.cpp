// libenvcat.so loaded into a process that has no wx application at all: the load
// registers nothing (the registration waits for a first call), and the unload leaves
// nothing behind and does not crash.

#include "CQVContextResourceOverride.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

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
