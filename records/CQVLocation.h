#pragma once
// One row of the office's climate table (EnvcatLocation): a city, its climate zone and
// the outdoor figures the envelope checks need, with the document they come from. A
// plain struct without database code, so that any check can take the figures of a
// location; records/OfficeTables.h reads and writes the table.
//
// A figure that is not given is NaN: a check that needs it says so and is not made. The
// [Moisture] settings stand in for the winter figures only when no location is chosen
// at all, never for a figure a chosen location lacks.

#include <array>
#include <cstddef>
#include <limits>
#include <string>

// The orientations of the solar radiation figures. Four-orientation tables (东 南 西 北)
// leave the four diagonal ones NaN.
enum class SolarOrientation
{
    Horizontal, // 水平
    North,      // 北
    NorthEast,  // 东北
    East,       // 东
    SouthEast,  // 东南
    South,      // 南
    SouthWest,  // 西南
    West,       // 西
    NorthWest,  // 西北
};
constexpr std::size_t kSolarOrientations = 9;

struct LocationClimate
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

    int Id = 0;       // the row's ID; 0 for a row not stored
    std::string Name; // city (or station) name, unique in the table
    std::string
        Zone; // 严寒A 严寒B 严寒C 寒冷A 寒冷B 夏热冬冷A 夏热冬冷B 夏热冬暖A 夏热冬暖B 温和A 温和B

    // Winter.
    double WinterDesignC = kNone; // winter design outdoor temperature te, °C (inner-surface check)
    double HeatingMeanC = kNone;  // mean outdoor temperature over the heating period, °C
    double HeatingRH = kNone;     // mean outdoor relative humidity over the heating period, %
    double HeatingDays = kNone;   // length of the heating period, days

    // Summer: the summer design day of the heat-insulation check.
    double SummerMaxC = kNone;       // daily maximum outdoor air temperature te,max, °C
    double SummerMeanC = kNone;      // daily mean outdoor air temperature t̄e, °C
    double SummerAmplitudeK = kNone; // amplitude of the outdoor air temperature Ate, K
    double SummerMaxHour = kNone;    // the hour of the air's maximum, 0…24 (solar time)
    // Total (direct + diffuse) solar radiation on a surface facing each orientation over
    // the summer design day, W/m², indexed by SolarOrientation: SolarMax the day's
    // hourly maximum Imax, SolarMean the day's 24-hour mean Ī, SolarMaxHour the hour of
    // the maximum (0…24).
    std::array<double, kSolarOrientations> SolarMax{kNone, kNone, kNone, kNone, kNone,
                                                    kNone, kNone, kNone, kNone};
    std::array<double, kSolarOrientations> SolarMean{kNone, kNone, kNone, kNone, kNone,
                                                     kNone, kNone, kNone, kNone};
    std::array<double, kSolarOrientations> SolarMaxHour{kNone, kNone, kNone, kNone, kNone,
                                                        kNone, kNone, kNone, kNone};

    // Where the figures come from: the standard (or other document), its edition, the
    // table within it, and a free note.
    std::string Standard, Edition, SourceTable, Note;

    double SolarMaxAt(SolarOrientation o) const { return SolarMax[static_cast<std::size_t>(o)]; }
    double SolarMeanAt(SolarOrientation o) const { return SolarMean[static_cast<std::size_t>(o)]; }
    double SolarMaxHourAt(SolarOrientation o) const
    {
        return SolarMaxHour[static_cast<std::size_t>(o)];
    }
};
