// The host settings of the thermal values: display precisions and the method, read
// from a temporary settings file.

#include "ThermalSettings.h"
#include "CQVDBGlobalSetting.h"
#include "TempSettings.h"

#include <gtest/gtest.h>

namespace
{
TEST(ThermalSettings, PrecisionSettings)
{
    EXPECT_EQ(Nerova::GetCrXsJd(), 2);
    EXPECT_EQ(Nerova::GetCrSjJd(), 2);
    EXPECT_EQ(Nerova::GetCrYcJd(), 1);
    {
        thermal_test::ScopedSetting xs("Display", "CrXsJd", "3");
        thermal_test::ScopedSetting sj("Display", "CrSjJd", "0");
        thermal_test::ScopedSetting yc("Display", "CrYcJd", "two");
        EXPECT_EQ(Nerova::GetCrXsJd(), 3);
        EXPECT_EQ(Nerova::GetCrSjJd(), 0);
        EXPECT_EQ(Nerova::GetCrYcJd(), 1);
    }
    {
        thermal_test::ScopedSetting xs("Display", "CrXsJd", "-1");
        EXPECT_EQ(Nerova::GetCrXsJd(), 2);
    }
    EXPECT_EQ(Nerova::GetCrXsJd(), 2);
}

TEST(ThermalSettings, MethodComesFromTheThermalSection)
{
    // Without the key the default is GB 50176.
    EXPECT_EQ(Nerova::GetThermalMethod(), Nerova::ThermalMethodGB50176);
    const struct
    {
        const char* value;
        Nerova::ThermalMethod method;
    } cases[] = {
        {"ISO13786", Nerova::ThermalMethodISO13786},
        {"iso13786", Nerova::ThermalMethodISO13786},
        {"GB50176", Nerova::ThermalMethodGB50176},
    };
    for (const auto& c : cases)
    {
        thermal_test::ScopedSetting setting("Thermal", "ThermalMethod", c.value);
        EXPECT_EQ(Nerova::GetThermalMethod(), c.method) << c.value;
        EXPECT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->CheckNumberSettings(), "") << c.value;
    }
}

// An unknown method must not give GB 50176 in silence (every construction evaluated by
// another method than the one configured): it is an error naming the key and the file,
// which stops the CLI and the opening of the catalog, like a bad number setting.
TEST(ThermalSettings, AnUnknownMethodIsAnErrorNamingTheKeyAndTheFile)
{
    for (const char* bad : {"Fourier", "GB 50176", "ISO13786-2017", ""})
    {
        thermal_test::ScopedSetting setting("Thermal", "ThermalMethod", bad);
        EXPECT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->CheckNumberSettings(),
                  "setting [Thermal] ThermalMethod in " + thermal_test::TempIniPath() +
                      " must be GB50176 or ISO13786, not '" + bad + "'");
    }
}
} // namespace
