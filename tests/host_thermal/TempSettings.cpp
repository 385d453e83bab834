// Points the host settings at an empty INI file in a fresh temporary folder for the whole
// test run, so that no test reads or writes the user's settings.

#include "TempSettings.h"

#include "CQVDBGlobalSetting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
std::string g_folder;

class TempSettingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        char pattern[] = "/tmp/envcat-host-thermal-XXXXXX";
        const char* folder = mkdtemp(pattern);
        ASSERT_NE(folder, nullptr);
        g_folder = folder;
        CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(thermal_test::TempIniPath());
    }
    void TearDown() override
    {
        std::remove(thermal_test::TempIniPath().c_str());
        rmdir(g_folder.c_str());
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);
} // namespace

namespace thermal_test
{
std::string TempIniPath()
{
    return g_folder + "/envcat.ini";
}

ScopedSetting::ScopedSetting(const char* section, const char* key, const char* value)
{
    std::ifstream in(TempIniPath(), std::ios::binary);
    m_existed = in.is_open();
    m_oldText.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni(section, key, value);
}

ScopedSetting::~ScopedSetting()
{
    if (m_existed)
        std::ofstream(TempIniPath(), std::ios::binary | std::ios::trunc) << m_oldText;
    else
        std::remove(TempIniPath().c_str());
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(TempIniPath());
}
} // namespace thermal_test
