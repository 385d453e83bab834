#pragma once
// The linear thermal bridges of a construction (GB 50176-2016, 3.4 and Appendix C: the
// average heat-transfer coefficient Km = K + Σψ·l/A), kept in a table of our own, one
// row per bridge in the order the user gave them, keyed by the construction's ID. Each
// bridge has a kind (a free text: "楼板与外墙", "窗洞口"), its linear heat-transfer
// coefficient ψ in W/(m·K), its length per m² of the element in m/m², and the source of
// ψ. No printed ψ table is shipped: every ψ is the user's own, with its source.

#include "ADODatabase.h"
#include "CString.h"

#include <map>
#include <string>
#include <vector>

struct ThermalBridge
{
    CString Kind;
    double Psi = 0.0;           // ψ, W/(m·K)
    double LengthPerArea = 0.0; // l/A, m/m²
    CString Source;

    // Empty when the bridge can be used; else why not, in the user's words: a kind
    // given, ψ finite within ±10 W/(m·K), a negative ψ only with its source (a
    // junction can lose less heat than the plain wall beside it, but such a value
    // needs its calculation or table), a length per area finite, > 0 and ≤ 100 m/m².
    std::string Problem() const;
    bool operator==(const ThermalBridge& other) const;
};

class CQVThermalBridge
{
public:
    // The bridges of these constructions, in their order, keyed by construction ID; a
    // construction without any is absent, and so is every construction when the catalog
    // has no table. Zero when the database cannot be read or a row is damaged (one the
    // checks of ThermalBridge::Problem refuse).
    static int ReadByIds(const std::vector<int>& ids,
                         std::map<int, std::vector<ThermalBridge>>& out,
                         Tavrel::CADODatabase* db = nullptr);
    // The bridges of every construction the catalog has, as ReadByIds gives them: for
    // reading a whole catalog in one statement.
    static int ReadAll(std::map<int, std::vector<ThermalBridge>>& out,
                       Tavrel::CADODatabase* db = nullptr);
    // The bridges of one construction (none when it has none). Zero on a failed read.
    static int Read(int bscId, std::vector<ThermalBridge>& out, Tavrel::CADODatabase* db = nullptr);
    // Replaces the bridges of a construction by these, in one transaction through the
    // catalog's history (an empty list removes them); a catalog without the table gets
    // it first. Zero on failure, also when a bridge has a problem (nothing is written).
    static int Store(int bscId, const std::vector<ThermalBridge>& bridges,
                     Tavrel::CADODatabase* db = nullptr);
    // The table's name.
    static const char* GetTableName();
    // Removes the bridges of a construction (none is no failure).
    static int Remove(int bscId, Tavrel::CADODatabase* db = nullptr);
    // Gives construction toId the bridges of construction fromId.
    static int Copy(int fromId, int toId, Tavrel::CADODatabase* db = nullptr);
};
