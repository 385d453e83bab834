#pragma once
// For hosts that load libenvcat.so at run time: the types of the exported catalog
// export and import functions and their symbol names for dlsym (the C++ names as the
// Itanium ABI mangles them with libstdc++'s strings). Including this header checks
// at compile time that every type matches the declaration in Interchange.h.

#include "Interchange.h"

namespace envcat::interchange::Symbols
{
using FormatFromPathFn = CatalogFormat (*)(const std::string&);
using ExportCatalogTextFn = bool (*)(Tavrel::CADODatabase*, const ExportOptions&, std::string&,
                                     ExportResult&);
using ExportCatalogFileFn = bool (*)(Tavrel::CADODatabase*, const std::string&,
                                     const ExportOptions&, ExportResult&);
using ImportCatalogFilesFn = bool (*)(Tavrel::CADODatabase*, const std::vector<std::string>&,
                                      const ImportOptions&, ImportResult&);

inline constexpr const char* kFormatFromPath = "_ZN6envcat11interchange14FormatFromPathERKNSt7__"
                                               "cxx1112basic_stringIcSt11char_traitsIcESaIcEEE";
inline constexpr const char* kExportCatalogText =
    "_ZN6envcat11interchange17ExportCatalogTextEPN6Tavrel12CADODatabaseERKNS0_"
    "13ExportOptionsERNSt7_"
    "_cxx1112basic_stringIcSt11char_traitsIcESaIcEEERNS0_12ExportResultE";
inline constexpr const char* kExportCatalogFile =
    "_ZN6envcat11interchange17ExportCatalogFileEPN6Tavrel12CADODatabaseERKNSt7__cxx1112basic_"
    "stringIcSt11char_traitsIcESaIcEEERKNS0_13ExportOptionsERNS0_12ExportResultE";
inline constexpr const char* kImportCatalogFiles =
    "_ZN6envcat11interchange18ImportCatalogFilesEPN6Tavrel12CADODatabaseERKSt6vectorINSt7__"
    "cxx1112basic_stringIcSt11char_traitsIcESaIcEEESaISA_EERKNS0_13ImportOptionsERNS0_"
    "12ImportResultE";

// Unevaluated: the casts fail to compile when a declaration changes; nothing is linked.
static_assert(sizeof(static_cast<FormatFromPathFn>(&FormatFromPath)) > 0);
static_assert(sizeof(static_cast<ExportCatalogTextFn>(&ExportCatalogText)) > 0);
static_assert(sizeof(static_cast<ExportCatalogFileFn>(&ExportCatalogFile)) > 0);
static_assert(sizeof(static_cast<ImportCatalogFilesFn>(&ImportCatalogFiles)) > 0);
} // namespace envcat::interchange::Symbols
