#pragma once
// A catalog as the interchange formats carry it: the material tree and the
// construction tree by names, without database ids. Every reader makes one, every
// writer takes one, and the import merges one into the database.

#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace envcat::interchange
{
// Where an entry came from, for error messages ("FILE:LINE"). The file's name is
// shared by every place in that file: a catalog of a million layers would otherwise
// hold a million copies of it.
struct SourcePlace
{
    SourcePlace() = default;
    SourcePlace(std::shared_ptr<const std::string> file, int at) : shared(std::move(file)), line(at)
    {
    }
    SourcePlace(const std::string& file, int at)
        : SourcePlace(std::make_shared<const std::string>(file), at)
    {
    }
    SourcePlace(const char* file, int at) : SourcePlace(std::string(file), at) {}

    // The file's name, empty when the place names none.
    const std::string& File() const
    {
        static const std::string none;
        return shared ? *shared : none;
    }

    std::shared_ptr<const std::string> shared; // the file's name, or none
    int line = 0;
};

// The material properties the catalog keeps beside its own columns (its vapour
// table): vapour permeability, g/(m·h·Pa), ≥ 0, and the allowed weight-humidity gain
// of an insulation over a heating period, %, > 0.
inline constexpr const char* kVapourPermeability = "vapour_permeability";
inline constexpr const char* kMaxGain = "max_gain";
// A thin sheet (felt, film) carries its vapour resistance as a whole, H, m²·h·Pa/g,
// > 0, instead of a permeability.
inline constexpr const char* kVapourResistance = "vapour_resistance";
// All three, in the order of the CSV columns and the IDF comment.
inline constexpr const char* kVapourProperties[] = {kVapourPermeability, kMaxGain,
                                                    kVapourResistance};

// Where an entry's values come from (the catalog's source table): the document (a
// standard with its table, a manufacturer's data sheet), its edition and a free note.
struct SourceEntry
{
    std::string document;
    std::string edition;
    std::string note;
    bool operator==(const SourceEntry& o) const
    {
        return document == o.document && edition == o.edition && note == o.note;
    }
    bool operator!=(const SourceEntry& o) const { return !(*this == o); }
};

struct MaterialEntry
{
    std::string name;
    double density = 0.0;      // dry density, kg/m³
    double conductivity = 0.0; // W/(m·K)
    double specificHeat = 0.0; // kJ/(kg·K)
    // Further material properties by name (such as a vapour permeability), each a
    // number. Optional: a format that carries none leaves this empty, and an entry
    // without one of them keeps whatever the catalog holds.
    std::map<std::string, double> properties;
    SourcePlace place;
    // Its source. Optional: a format or an entry without one keeps the catalog's.
    std::optional<SourceEntry> source;
};

struct MaterialTypeEntry
{
    std::string name;
    std::vector<MaterialEntry> materials;
    SourcePlace place;
};

// One layer: a material named by its type and name (the type may be empty where a
// format names materials by name alone), thickness in mm, conductivity correction
// factor.
struct LayerEntry
{
    std::string materialType;
    std::string material;
    double thicknessMm = 0.0;
    double factor = 1.0;
    SourcePlace place;
};

// The outer surface's solar absorptance ρs (0…1) with where it comes from.
struct AbsorptanceEntry
{
    double value = 0.0;
    std::string source;
    bool operator==(const AbsorptanceEntry& o) const
    {
        return value == o.value && source == o.source;
    }
};

// A linear thermal bridge: kind, ψ W/(m·K), length per m² of element, source of ψ.
struct BridgeEntry
{
    std::string kind;
    double psi = 0.0;
    double lengthPerArea = 0.0;
    std::string source;
    bool operator==(const BridgeEntry& o) const
    {
        return kind == o.kind && psi == o.psi && lengthPerArea == o.lengthPerArea &&
               source == o.source;
    }
};

struct ConstructionEntry
{
    std::string name;
    bool demoPicture = false;
    std::vector<LayerEntry> layers; // outer face first
    SourcePlace place;
    std::optional<SourceEntry> source; // as a material's
    // Optional, as the source: an entry without them keeps the catalog's.
    std::optional<AbsorptanceEntry> absorptance = std::nullopt;
    std::optional<std::vector<BridgeEntry>> bridges = std::nullopt;
};

// What lies outside the elements of a category or type (the catalog's boundary table):
// "exterior", "interior" (a heated room) or "unheated" (an unheated space or the ground
// at temperatureC, −60…60 °C; NaN for the others).
struct BoundaryEntry
{
    std::string side;
    double temperatureC = std::numeric_limits<double>::quiet_NaN();
    bool operator==(const BoundaryEntry& o) const
    {
        return side == o.side && (side != "unheated" || temperatureC == o.temperatureC);
    }
    bool operator!=(const BoundaryEntry& o) const { return !(*this == o); }
};

struct TypeEntry
{
    std::string name;
    std::vector<ConstructionEntry> constructions;
    SourcePlace place;
    // Its own boundary. Optional: without one the type keeps what the catalog has
    // (a new type takes its category's).
    std::optional<BoundaryEntry> boundary;
};

struct CategoryEntry
{
    std::string name;
    // The tree's order of categories ("OrderId"); -1 for a format without one: a new
    // category then comes after the catalog's last.
    int order = -1;
    std::vector<TypeEntry> types;
    SourcePlace place;
    // Its boundary. Optional: without one the category keeps what the catalog has (a
    // new category is exterior).
    std::optional<BoundaryEntry> boundary;
};

struct CatalogDocument
{
    std::vector<MaterialTypeEntry> materialTypes;
    std::vector<CategoryEntry> categories;
};

// Bad input: what, where and in which field. Thrown inside the readers and caught
// at the module's interface, which reports it as a failed result.
class InputError : public std::runtime_error
{
public:
    InputError(const SourcePlace& place, const std::string& field, const std::string& message);
    const SourcePlace& Place() const { return m_place; }

private:
    SourcePlace m_place;
};

// "FILE:LINE: field FIELD: MESSAGE" (parts without a value left out).
std::string FormatInputError(const SourcePlace& place, const std::string& field,
                             const std::string& message);

// Checks that the document holds no entry twice (same name under the same parent)
// and that every number is finite and positive; throws InputError at the first fault.
void ValidateDocument(const CatalogDocument& doc);

// True when an entry of the document gives a source.
bool HasSources(const CatalogDocument& doc);

// Shortest decimal text that reads back as exactly the same double.
std::string ShortestNumber(double v);
} // namespace envcat::interchange
