#pragma once
// The test run's settings file (a temporary INI) and a setting changed for one scope.

#include <string>

namespace thermal_test
{
std::string TempIniPath();

// Writes section/key = value and writes the old value (or "") back at the end.
class ScopedSetting
{
public:
    ScopedSetting(const char* section, const char* key, const char* value);
    ~ScopedSetting();
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    std::string m_section, m_key, m_old;
};
} // namespace thermal_test
