#pragma once
// The catalog's own lossless file: JSON with "format": "envcat-catalog" and
// "version": 1 (docs/catalog-json.md describes it).

#include "CatalogDocument.h"

#include <string>
#include <string_view>

namespace envcat::interchange
{
inline constexpr const char* kJsonFormatName = "envcat-catalog";
inline constexpr int kJsonFormatVersion = 1;

// The document as JSON text (UTF-8, two-space indentation, a final line break).
// Names must be valid UTF-8; throws InputError naming the entry otherwise.
std::string WriteCatalogJson(const CatalogDocument& doc);
// The same text in pieces, for a catalog written part by part: the head (the format,
// the version and the material tree of doc) up to the opening of the categories; then
// the categories of each part (first: the first part, which has no comma before it);
// then the tail (anyCategory: whether any part had a category).
std::string WriteCatalogJsonHead(const CatalogDocument& doc);
std::string WriteCatalogJsonCategories(const CatalogDocument& doc, bool first);
std::string WriteCatalogJsonTail(bool anyCategory);

// Reads a catalog file; throws InputError with file, line and field on bad input.
// The document is validated (ValidateDocument).
CatalogDocument ReadCatalogJson(std::string_view text, const std::string& file);
} // namespace envcat::interchange
