#pragma once
// A process locale that writes decimal commas (de_DE.UTF-8), as a host in such a country
// turns on: built with localedef (Debian package locales) into a folder of the test, on
// while the object lives, the C locale again after it.

#include <clocale>
#include <cstdlib>
#include <string>

namespace envcat_test
{
class CommaLocale
{
public:
    explicit CommaLocale(const std::string& folder)
    {
        const std::string dir = folder + "/locale";
        const std::string make = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                 "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0)
            return;
        setenv("LOCPATH", dir.c_str(), 1);
        m_on = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    // False when the locale could not be made or turned on.
    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
};
} // namespace envcat_test
