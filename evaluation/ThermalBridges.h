#pragma once
// The average heat-transfer coefficient of an element with linear thermal bridges
// (GB 50176-2016, 3.4 and Appendix C): Km = K + Σψ·l/A, ψ in W/(m·K) and l/A the
// bridge's length per m² of element.

#include "CQVThermalBridge.h"

#include <map>
#include <utility>

#include <string>
#include <vector>

namespace envcat
{
struct AverageCoefficient
{
    bool Valid = false;   // K finite and every bridge usable
    std::string Reason;   // why not, naming the bridge
    double K = 0.0;       // the plain element's coefficient, W/(m²·K)
    double Bridges = 0.0; // Σψ·l/A, W/(m²·K)
    double Km = 0.0;      // W/(m²·K)
    int Count = 0;        // bridges summed
};

// Km of an element of coefficient k with these bridges; with none Km = K.
AverageCoefficient AverageCoefficientOf(double k, const std::vector<ThermalBridge>& bridges);

// The bridges as one line for an edit box: "kind, ψ, l/A, source" per bridge, bridges
// separated by "; " (the source left out when empty).
std::string BridgesText(const std::vector<ThermalBridge>& bridges);
// Reads that line back ("，" and "；" as well as "," and ";"; blanks around the fields
// ignored; an empty line is no bridge; a source may hold further commas). False with
// the reason, naming the bridge, for a bridge with fewer than three fields, a ψ or l/A
// that is no plain number, or one ThermalBridge::Problem refuses.
bool ParseBridgesText(const std::string& text, std::vector<ThermalBridge>& bridges,
                      std::string& error);

// The browser's Km column: for each construction (its ID and K) with bridges in the
// catalog, by its ID, "0.58（2处热桥）" (decimals as given; "-" when Km is undefined);
// constructions without bridges are absent. False when the bridges cannot be read.
bool AverageCoefficientTexts(const std::vector<std::pair<int, double>>& constructions, int decimals,
                             std::map<int, std::string>& out);

// The clause the average coefficient follows, for texts that say which K they show.
constexpr const char* kAverageCoefficientClause = "GB 50176-2016 第3.4节、附录C";
} // namespace envcat
