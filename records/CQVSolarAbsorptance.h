#pragma once
// The solar absorptance ρs of a construction's outer surface, kept in a table of our own
// keyed by the construction's ID (the host's tables have no column for it), with the
// source of the value. The summer heat-insulation check needs it for the sol-air
// temperature; a construction without a row has none, and the check says so rather
// than assume one. The material catalog gives no absorptance, so there is no default
// from the outermost material.

#include "ADODatabase.h"
#include "CString.h"

#include <map>
#include <vector>

class CQVSolarAbsorptance
{
public:
    int BSCId = 0;            // the construction's ID
    double Absorptance = 0.0; // ρs, 0…1
    CString Source;           // where the value comes from (a table, a data sheet)

    // ρs in [0, 1] and finite.
    static bool IsValidValue(double absorptance);

    // The rows of these constructions, keyed by construction ID; a construction without
    // a row is absent, and so is every construction when the catalog has no table. Zero
    // when the database cannot be read or a row is damaged.
    static int ReadByIds(const std::vector<int>& ids, std::map<int, CQVSolarAbsorptance>& out,
                         Tavrel::CADODatabase* db = nullptr);
    // The rows of every construction the catalog has, as ReadByIds gives them: for
    // reading a whole catalog in one statement.
    static int ReadAll(std::map<int, CQVSolarAbsorptance>& out, Tavrel::CADODatabase* db = nullptr);
    // The row of one construction: found false when it has none. Zero on a failed read.
    static int Read(int bscId, CQVSolarAbsorptance& out, bool& found,
                    Tavrel::CADODatabase* db = nullptr);
    // Writes the row of a construction through the catalog's history, replacing the one
    // it had; a catalog without the table gets it first. Zero on failure (also for a
    // value out of range).
    static int Store(const CQVSolarAbsorptance& row, Tavrel::CADODatabase* db = nullptr);
    // The table's name.
    static const char* GetTableName();
    // Removes the row of a construction (no row is no failure).
    static int Remove(int bscId, Tavrel::CADODatabase* db = nullptr);
    // Gives construction toId the row of construction fromId (none when it has none).
    static int Copy(int fromId, int toId, Tavrel::CADODatabase* db = nullptr);
};
