#pragma once
// What lies on the outer side of an element, kept in a table of our own per category
// and, where a type differs from its category, per type (the host's tables have no
// column for it). It decides which moisture checks apply: outdoor air (both checks at
// the settings' outdoor conditions), a heated room (neither check: both sides are at
// room conditions), or an unheated space or the ground at a temperature the user sets
// (both checks with that temperature in place of the outdoor ones). A category or type
// without a row is exterior; a catalog without the table has only exterior elements.

#include "ADODatabase.h"
#include "CString.h"

#include <limits>
#include <map>
#include <string>

struct ElementBoundary
{
    enum class Kind
    {
        Exterior, // outdoor air
        Interior, // a heated room
        Unheated, // an unheated space or the ground at TemperatureC
    };
    Kind Side = Kind::Exterior;
    double TemperatureC = std::numeric_limits<double>::quiet_NaN(); // Unheated only

    // "exterior", "interior", "unheated": the stored and exchanged words.
    static const char* Word(Kind kind);
    // The kind of a word; false for anything else.
    static bool FromWord(const std::string& word, Kind& kind);
    // The side in Chinese for the user: "室外", "采暖房间", "不采暖空间或地面 5.0°C".
    std::string Caption() const;
    // A temperature in −60…60 °C for Unheated, none for the others.
    bool IsValid() const;
    bool operator==(const ElementBoundary& other) const;
};

class CQVBoundary
{
public:
    static constexpr const char* kCategory = "category";
    static constexpr const char* kType = "type";

    // The rows of one kind, by record ID. A catalog without the table has none. Zero
    // when the database cannot be read or a row is damaged.
    static int ReadAll(const char* kind, std::map<int, ElementBoundary>& out,
                       Tavrel::CADODatabase* db = nullptr);
    // The boundary of a type: its own row, else its category's, else exterior. Zero
    // when the database cannot be read.
    static int ReadForType(int typeId, ElementBoundary& out, Tavrel::CADODatabase* db = nullptr);
    // The boundary of a construction (by its ID), through its type; a construction the
    // catalog does not hold is exterior. Zero when the database cannot be read.
    static int ReadForConstruction(int constructionId, ElementBoundary& out,
                                   Tavrel::CADODatabase* db = nullptr);
    // Writes the row of a category or type through the catalog's history, adding the
    // table to a catalog without it. Zero on failure (also for an invalid boundary).
    static int Store(const char* kind, int recordId, const ElementBoundary& boundary,
                     Tavrel::CADODatabase* db = nullptr);
    // Removes the row of a category or type (no row is no failure): a type then takes
    // its category's boundary, a category is exterior.
    static int Remove(const char* kind, int recordId, Tavrel::CADODatabase* db = nullptr);
};
