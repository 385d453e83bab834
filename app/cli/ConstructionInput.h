#pragma once
// The construction a command works on: the layers of a catalog construction (--id or
// --name) or of a JSON document (FILE or stdin), the surface coefficients of the
// options, and the one evaluation every command runs.

#include "CQVArray.h"
#include "CQVTimberingData.h"
#include "CQVWallData.h"
#include "CliCommon.h"
#include "ConstructionEvaluation.h"
#include "ErrorType.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace cli
{
// The largest input document: a construction is a few kilobytes, and the limit keeps
// a wrong file or an endless pipe from taking all the memory.
constexpr std::size_t kMaxInputBytes = 16 * 1024 * 1024;
// The most JSON values (numbers, texts, objects, arrays…) a document may hold.
constexpr std::size_t kMaxInputValues = 100000;

// The whole text of FILE, or of stdin for none or "-"; more than kMaxInputBytes is an
// Error (exit 2), found before anything is parsed.
std::string ReadDocument(const std::vector<std::string>& positional);

// {"layers":[{"thickness":mm,"factor":a,"density":kg/m³,"conductivity":W/(m·K),
// "specific_heat":kJ/(kg·K)[,"material":name][,"type":material type]}, …]} → host
// layers, outer face first. The optional texts name the layer's material (kept on the
// layer) and its type (given back in types, one entry per layer, "" when absent).
CQVArray<CQVTimberingData> LayersFromJson(const std::string& text,
                                          std::vector<std::string>* types = nullptr);

// The stored layers of the catalog construction --id or --name names, each carrying its
// material's id and name; wall gets the construction's id and name. Opens --db and
// starts the read transaction in catalog, for this read and whatever the command
// reads after it.
CQVArray<CQVTimberingData> LayersFromCatalog(const Args& args, CQVWallData& wall,
                                             std::optional<CatalogSnapshot>& catalog);

// --outer-summer, --outer-winter and --inner (positive numbers), defaults otherwise.
envcat::SurfaceCoefficients SurfacesFromArgs(const Args& args);

// The thermal method of --method, else the settings'.
Nerova::ThermalMethod MethodFromArgs(const Args& args);

// Why the results of an evaluation are undefined, in one line.
const char* ErrorText(Nerova::ErrorType error);
} // namespace cli
