#pragma once
// The office's tables of locations and limits as files: JSON
// ({"format":"envcat-locations","version":1,"locations":[{…}, …]}, limits likewise) and
// CSV (one header row of the column words, one row per entry, UTF-8 with BOM out, UTF-8
// or GB 18030 in). The keys and headers are the table's columns (data/OfficeColumns.h);
// a number not given is null or absent in JSON and an empty cell in CSV. Every input
// error throws InputError with the file, the line and the field; every row read passes
// the table's own checks.

#include "CatalogDocument.h"
#include "OfficeTables.h"

#include <string>
#include <vector>

namespace envcat::interchange
{
template <class Record>
std::string WriteOfficeJson(const OfficeTable<Record>& table, const std::vector<Record>& rows);
template <class Record>
std::string WriteOfficeCsv(const OfficeTable<Record>& table, const std::vector<Record>& rows);

// The rows of a JSON text or a CSV text (already decoded to UTF-8).
template <class Record>
std::vector<Record> ReadOfficeJson(const OfficeTable<Record>& table, const std::string& text,
                                   const std::string& file);
template <class Record>
std::vector<Record> ReadOfficeCsv(const OfficeTable<Record>& table, const std::string& text,
                                  const std::string& file);

// The rows of a file, JSON or CSV by its extension (.json, .csv).
template <class Record>
std::vector<Record> ReadOfficeFile(const OfficeTable<Record>& table, const std::string& path);
} // namespace envcat::interchange
