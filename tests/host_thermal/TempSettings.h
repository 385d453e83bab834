#pragma once
// The test run's settings file (a temporary INI) and a setting changed for one scope.

#include <string>

namespace thermal_test
{
std::string TempIniPath();

// Writes section/key = value and puts the settings file back as it was at the end (a
// key that was missing is missing again, not empty: an empty value is a bad setting).
class ScopedSetting
{
public:
    ScopedSetting(const char* section, const char* key, const char* value);
    ~ScopedSetting();
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    std::string m_oldText;
    bool m_existed = false;
};
} // namespace thermal_test
