#include "SummerCheck.h"

#include "SummerPhysics.h"
#include "WallPhysics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace envcat
{
namespace
{
constexpr double kLowestAirC = -30.0, kHighestAirC = 60.0;
constexpr double kHighestSolar = 1500.0; // W/m², above the solar constant on any plane

bool Within(double v, double low, double high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

// Empty when a quantity given by maximum, mean and hour, or by 24 hourly values, is
// usable; else the problem, named by what.
std::string DailyProblem(const char* what, double maximum, double mean, double hour,
                         const std::vector<double>& hourly, double low, double high)
{
    if (!hourly.empty())
    {
        if (hourly.size() != SummerPhysics::kHoursPerDay)
            return std::string(what) + "的逐时值须为 24 个";
        for (double v : hourly)
            if (!Within(v, low, high))
                return std::string(what) + "的逐时值超出合理范围";
        return std::string();
    }
    if (std::isnan(maximum) || std::isnan(mean) || std::isnan(hour))
        return std::string("缺少") + what + "的最高值、平均值或最高值出现时刻";
    if (!Within(maximum, low, high) || !Within(mean, low, high) || maximum < mean)
        return std::string(what) + "的最高值、平均值超出合理范围或最高值小于平均值";
    if (!Within(hour, 0.0, 24.0))
        return std::string(what) + "最高值的出现时刻须在 0…24 时之间";
    return std::string();
}

SummerPhysics::DailyHarmonics Harmonics(double maximum, double mean, double hour,
                                        const std::vector<double>& hourly)
{
    if (hourly.empty())
        return SummerPhysics::FromMeanAndMaximum(mean, maximum, hour);
    double values[SummerPhysics::kHoursPerDay];
    std::copy(hourly.begin(), hourly.end(), values);
    return SummerPhysics::FromHourly(values, SummerPhysics::kMaxHarmonics);
}

std::string Fixed(double v, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}
} // namespace

std::string SummerDesignDay::Problem() const
{
    std::string p = DailyProblem("室外空气温度", AirMaxC, AirMeanC, AirMaxHour, AirHourly,
                                 kLowestAirC, kHighestAirC);
    if (p.empty())
        p = DailyProblem("太阳辐射照度", SolarMax, SolarMean, SolarMaxHour, SolarHourly, 0.0,
                         kHighestSolar);
    return p;
}

double SummerDesignDay::AirMaximum() const
{
    if (AirHourly.empty())
        return AirMaxC;
    return *std::max_element(AirHourly.begin(), AirHourly.end());
}

std::string SummerRoom::Problem() const
{
    if (Ventilation == Kind::NaturallyVentilated)
        return std::string();
    if (!Within(RoomC, 10.0, 40.0))
        return "空调房间须给出室内空气温度（10…40°C）";
    if (!Within(AllowanceK, 0.0, 10.0))
        return "空调房间须给出内表面最高温度的允许温升（0…10 K，按 GB 50176-2016 第6章的限值表）";
    return std::string();
}

const char* SummerRoom::Caption() const
{
    return Ventilation == Kind::AirConditioned ? "空调房间" : "自然通风房间";
}

SummerCheck CheckSummer(const CQVWallData& wall, double absorptance, const SummerDesignDay& day,
                        const SummerRoom& room)
{
    SummerCheck c;
    c.Absorptance = absorptance;
    c.AlphaI = wall.WallCharacter.GetNHrXs();
    c.AlphaE = wall.WallCharacter.GetWHrXs();
    c.D = wall.WallCharacter.D;
    if (std::isnan(absorptance))
    {
        c.Reason = "未给出外表面太阳辐射吸收系数 ρs";
        return c;
    }
    if (!(absorptance >= 0.0 && absorptance <= 1.0))
    {
        c.Reason = "外表面太阳辐射吸收系数 ρs 须在 0…1 之间";
        return c;
    }
    std::string problem = day.Problem();
    if (problem.empty())
        problem = room.Problem();
    if (!problem.empty())
    {
        c.Reason = problem;
        return c;
    }
    const QVTheory::CQVTheroyArray& layers = wall.WallCharacter.GetTimberingData();
    if (WallPhysics::CheckInputs(layers.GetData(), layers.GetSize(), c.AlphaI, c.AlphaE) !=
            Nerova::ErrorNone ||
        !std::isfinite(wall.WallCharacter.CrXs))
    {
        c.Reason = "构造的热工计算无效";
        return c;
    }
    const SummerPhysics::DailyHarmonics air =
        Harmonics(day.AirMaxC, day.AirMeanC, day.AirMaxHour, day.AirHourly);
    const SummerPhysics::DailyHarmonics solar =
        Harmonics(day.SolarMax, day.SolarMean, day.SolarMaxHour, day.SolarHourly);
    // GB 50176-2016: sol-air temperature te + ρs·I/αe.
    const SummerPhysics::DailyHarmonics solAir =
        SummerPhysics::Combine(1.0, air, absorptance / c.AlphaE, solar);
    SummerPhysics::DailyHarmonics inside;
    if (room.Ventilation == SummerRoom::Kind::AirConditioned)
        inside.Mean = room.RoomC;
    else
        inside = air;
    SummerPhysics::DailyHarmonics surface;
    if (SummerPhysics::InnerSurfaceTemperature(layers.GetData(), layers.GetSize(), c.AlphaI,
                                               c.AlphaE, solAir, inside,
                                               surface) != Nerova::ErrorNone)
    {
        c.Reason = "有一层过厚，周期传热计算溢出";
        return c;
    }
    c.Harmonics = surface.Count;
    c.SolAirMeanC = solAir.Mean;
    SummerPhysics::DailyMaximum(solAir, c.SolAirMaxC, c.SolAirMaxHour);
    c.InnerMeanC = surface.Mean;
    SummerPhysics::DailyMaximum(surface, c.InnerMaxC, c.InnerMaxHour);
    if (room.Ventilation == SummerRoom::Kind::AirConditioned)
    {
        c.LimitC = room.RoomC + room.AllowanceK;
        c.LimitText = "室内空气温度 " + Fixed(room.RoomC, 1) + "°C + " + Fixed(room.AllowanceK, 1) +
                      " K = " + Fixed(c.LimitC, 2) + "°C";
    }
    else
    {
        c.LimitC = day.AirMaximum();
        c.LimitText = "室外最高气温 " + Fixed(c.LimitC, 2) + "°C";
    }
    c.Possible = true;
    c.Passes = c.InnerMaxC <= c.LimitC;
    return c;
}

namespace
{
struct OrientationName
{
    SolarOrientation Orientation;
    const char* Word;
    const char* Chinese;
};
constexpr OrientationName kOrientations[kSolarOrientations] = {
    {SolarOrientation::Horizontal, "h", "水平"}, {SolarOrientation::North, "n", "北"},
    {SolarOrientation::NorthEast, "ne", "东北"}, {SolarOrientation::East, "e", "东"},
    {SolarOrientation::SouthEast, "se", "东南"}, {SolarOrientation::South, "s", "南"},
    {SolarOrientation::SouthWest, "sw", "西南"}, {SolarOrientation::West, "w", "西"},
    {SolarOrientation::NorthWest, "nw", "西北"},
};
} // namespace

bool OrientationFromWord(const std::string& word, SolarOrientation& out)
{
    for (const OrientationName& o : kOrientations)
        if (word == o.Word)
        {
            out = o.Orientation;
            return true;
        }
    return false;
}

bool OrientationFromChinese(const std::string& text, SolarOrientation& out)
{
    for (const OrientationName& o : kOrientations)
        if (text == o.Chinese)
        {
            out = o.Orientation;
            return true;
        }
    return false;
}

std::string OrientationCaption(SolarOrientation orientation)
{
    const OrientationName& o = kOrientations[static_cast<std::size_t>(orientation)];
    return orientation == SolarOrientation::Horizontal ? std::string("水平面")
                                                       : std::string(o.Chinese) + "向";
}

std::string SummerDayAtLocation(const LocationClimate& location, SolarOrientation orientation,
                                SummerDesignDay& day)
{
    day = SummerDesignDay();
    const std::string plane = OrientationCaption(orientation);
    const std::string word = kOrientations[static_cast<std::size_t>(orientation)].Word;
    day.Orientation = plane;
    day.AirMaxC = location.SummerMaxC;
    day.AirMeanC = location.SummerMeanC;
    day.AirMaxHour = location.SummerMaxHour;
    day.SolarMax = location.SolarMaxAt(orientation);
    day.SolarMean = location.SolarMeanAt(orientation);
    day.SolarMaxHour = location.SolarMaxHourAt(orientation);
    day.Source = location.Standard + "-" + location.Edition + " " + location.SourceTable;
    const std::pair<double, std::string> figures[] = {
        {day.AirMaxC, "夏季室外最高气温（summer_max_c）"},
        {day.AirMeanC, "夏季室外平均气温（summer_mean_c）"},
        {day.AirMaxHour, "夏季室外最高气温出现时刻（summer_max_hour）"},
        {day.SolarMax, plane + "太阳辐射照度最高值（solar_max_" + word + "）"},
        {day.SolarMean, plane + "太阳辐射照度平均值（solar_mean_" + word + "）"},
        {day.SolarMaxHour, plane + "太阳辐射照度最高值出现时刻（solar_max_hour_" + word + "）"},
    };
    std::string missing;
    for (const auto& [value, name] : figures)
        if (std::isnan(value))
            missing += (missing.empty() ? "" : "、") + name;
    if (missing.empty())
        return std::string();
    return "地点「" + location.Name + "」的气候数据缺少" + missing;
}

std::string SummerSummaryLine(const SummerCheck& check)
{
    if (!check.Possible)
        return "隔热验算：无法进行（" + check.Reason + "）";
    return "隔热验算：θi,max " + Fixed(check.InnerMaxC, 2) + "°C（" + Fixed(check.InnerMaxHour, 1) +
           " 时）" + (check.Passes ? "≤ " : "> ") + check.LimitText + "，" +
           (check.Passes ? "满足" : "不满足");
}
} // namespace envcat
