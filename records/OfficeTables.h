#pragma once
// The office's own tables — the climate of locations (EnvcatLocation) and the envelope
// limits (EnvcatLimit) — described once as a list of fields over their record structs.
// From that one description come the table's statement, the reads and the writes
// (through the catalog's history) here, and the JSON and CSV forms in interchange, so
// the column, the JSON key and the CSV header of a field are always the same word.

#include "ADODatabase.h"
#include "CQVEnvelopeLimit.h"
#include "CQVLocation.h"
#include "CString.h"

#include <functional>
#include <string>
#include <vector>

namespace envcat
{
template <class Record> struct OfficeField
{
    const char* Key; // column, JSON key and CSV header
    bool IsNumber;
    bool Required; // text: not empty; number: given
    std::function<std::string&(Record&)> Text;
    std::function<double&(Record&)> Number;
};

template <class Record> struct OfficeTable
{
    const char* Name;    // the table
    const char* Caption; // what a row is, for messages: "location", "limit"
    std::vector<OfficeField<Record>> Fields;
    CString (*Ddl)(Tavrel::Engine); // the statement that creates the table
    const char* OrderBy;            // the order of every read
    // Why a row cannot be stored ("" when it can), naming the field.
    std::string (*Problem)(const Record&);
};

const OfficeTable<LocationClimate>& LocationTable();
const OfficeTable<EnvelopeLimit>& LimitTable();

// The climate zones a location (and a limit) may name.
const std::vector<std::string>& ClimateZones();

// Every row, in the table's order. A catalog without the table has none. Zero when the
// table cannot be read or a row is damaged (a number column that holds no number, a
// row that fails the table's checks); the reason is then in error.
template <class Record>
int ReadOfficeRows(Tavrel::CADODatabase* db, const OfficeTable<Record>& table,
                   std::vector<Record>& out, std::string& error);

// Adds the row (its Id is set), or, with Id > 0, sets the row of that Id, through the
// catalog's history; a catalog without the table gets it first. Refused (zero, with the
// reason) for a row that fails the table's checks, and for an Id that is not stored.
template <class Record>
int StoreOfficeRow(Tavrel::CADODatabase* db, const OfficeTable<Record>& table, Record& row,
                   std::string& error);

// Removes the row of this Id through the history. Zero when there is none.
template <class Record>
int RemoveOfficeRow(Tavrel::CADODatabase* db, const OfficeTable<Record>& table, int id,
                    std::string& error);

// The checks of a row as the table makes them (also for rows read from files).
template <class Record>
std::string OfficeRowProblem(const OfficeTable<Record>& table, const Record& row);

} // namespace envcat
