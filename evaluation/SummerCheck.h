#pragma once
// The summer heat-insulation check of a roof or an east or west wall (GB 50176-2016,
// chapter 6): the inner surface's highest temperature θi,max on the summer design day
// against its limit — not above the outdoor air's maximum in a naturally ventilated
// room, not above the room temperature plus the allowance in an air-conditioned one.
//
// Method: the sol-air temperature te + ρs·I/αe (outdoor air plus the absorbed solar
// radiation over the outer coefficient) and the room air are split into their daily
// harmonics (the mean and the 24 h wave when the day is given by its maximum and mean,
// up to the 12th harmonic when it is given hour by hour); each harmonic goes through
// the wall by the transfer matrices of ISO 13786 (the mean through the total
// resistance); their sum is the inner surface temperature over the day, whose maximum
// and its time are found on a 0.1 h grid refined by a parabola. In a naturally ventilated room the
// room air follows the outdoor air; in an air-conditioned room it is constant.

#include "CQVLocation.h"
#include "CQVWallData.h"

#include <limits>
#include <string>
#include <vector>

namespace envcat
{
// The summer design day of a location for one orientation: the outdoor air and the
// solar radiation on the element's plane, each by its maximum, mean and the hour of
// the maximum, or by 24 hourly values (1:00 … 24:00), with where the figures come from.
struct SummerDesignDay
{
    static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
    std::string Orientation; // the plane, for texts: "屋面", "东向", "西向"
    double AirMaxC = kNone, AirMeanC = kNone, AirMaxHour = kNone;
    std::vector<double> AirHourly; // °C, 24 values or none
    double SolarMax = kNone, SolarMean = kNone, SolarMaxHour = kNone;
    std::vector<double> SolarHourly; // W/m², 24 values or none
    std::string Source;

    // Empty when the day can be used; else what is missing or out of range (air −30…60
    // °C with the maximum not below the mean, radiation 0…1500 W/m² likewise, hours
    // 0…24).
    std::string Problem() const;
    // The outdoor air's maximum: the largest hourly value, or AirMaxC.
    double AirMaximum() const;
};

// The room behind the element.
struct SummerRoom
{
    enum class Kind
    {
        NaturallyVentilated, // limit: the outdoor air's maximum
        AirConditioned,      // limit: RoomC + AllowanceK
    };
    Kind Ventilation = Kind::NaturallyVentilated;
    double RoomC = SummerDesignDay::kNone;      // air-conditioned room air, °C
    double AllowanceK = SummerDesignDay::kNone; // the standard's allowance for the element, K
    std::string AllowanceSource;                // the table it comes from

    // Empty when usable: an air-conditioned room needs its temperature (10…40 °C) and
    // the allowance (0…10 K).
    std::string Problem() const;
    // "自然通风房间" or "空调房间".
    const char* Caption() const;
};

struct SummerCheck
{
    bool Possible = false;
    std::string Reason; // why not, when not possible
    double Absorptance = 0.0;
    double AlphaE = 0.0, AlphaI = 0.0; // W/(m²·K)
    int Harmonics = 0;                 // harmonics above the mean
    double D = 0.0;                    // the wall's thermal inertia index, for the limit's table
    double SolAirMeanC = 0.0, SolAirMaxC = 0.0, SolAirMaxHour = 0.0;
    double InnerMeanC = 0.0, InnerMaxC = 0.0, InnerMaxHour = 0.0;
    double LimitC = 0.0;
    std::string LimitText; // what the limit is, e.g. "室外最高气温 37.1°C"
    bool Passes = false;   // InnerMaxC ≤ LimitC
};

// The method in one sentence, for the sheet.
constexpr const char* kSummerMethodText =
    "室外综合温度 te + ρs·I/αe 与室内空气温度按日谐波分解（给出最高、平均值时取平均值与 24 h "
    "基波，给出逐时值时取至 12 次谐波），各谐波按 ISO 13786 传递矩阵通过各层，叠加得内表面温度的"
    "日变化，取其最高值 θi,max 及出现时刻（GB 50176-2016 第6章）";

// The orientation of --orientation: h n ne e se s sw w nw. False for another word.
bool OrientationFromWord(const std::string& word, SolarOrientation& out);
// The orientation of a project element: 水平 北 东北 东 东南 南 西南 西 西北. False for
// another text.
bool OrientationFromChinese(const std::string& text, SolarOrientation& out);
// "水平面", "北向", "东北向", …, for the day's Orientation.
std::string OrientationCaption(SolarOrientation orientation);

// The summer design day of a location for one orientation: the air's maximum, mean and
// the hour of its maximum, the orientation's radiation likewise, and the source from the
// row's standard, edition and table. Returns "" when the row gives all six figures, else
// which it lacks ("地点「X」的气候数据缺少东向太阳辐射照度最高值出现时刻") — the day is then
// not to be used, and nothing stands in for the missing figure.
std::string SummerDayAtLocation(const LocationClimate& location, SolarOrientation orientation,
                                SummerDesignDay& day);

// The check of an evaluated wall (its layers and its summer coefficients αi, αe,s) with
// the outer surface's solar absorptance (NaN when the construction has none). Not
// possible, with the reason, when ρs, the day or the room is missing or invalid, or the
// wall has no valid evaluation.
SummerCheck CheckSummer(const CQVWallData& wall, double absorptance, const SummerDesignDay& day,
                        const SummerRoom& room);

// The check in one line: "隔热验算：θi,max 35.12°C（16.4 时）≤ 室外最高气温 37.10°C，满足",
// or why it is not possible.
std::string SummerSummaryLine(const SummerCheck& check);
} // namespace envcat
