#include "CatalogDocument.h"

#include <charconv>
#include <cmath>
#include <set>
#include <string_view>
#include <utility>

namespace envcat::interchange
{
std::string FormatInputError(const SourcePlace& place, const std::string& field,
                             const std::string& message)
{
    std::string text;
    if (!place.File().empty())
        text = place.File() + (place.line > 0 ? ":" + std::to_string(place.line) : "") + ": ";
    else if (place.line > 0)
        text = "line " + std::to_string(place.line) + ": ";
    if (!field.empty())
        text += "field " + field + ": ";
    return text + message;
}

InputError::InputError(const SourcePlace& place, const std::string& field,
                       const std::string& message)
    : std::runtime_error(FormatInputError(place, field, message)), m_place(place)
{
}

namespace
{
void CheckPositive(double v, const SourcePlace& place, const char* field)
{
    if (!std::isfinite(v))
        throw InputError(place, field, "the value is not a finite number");
    if (!(v > 0.0))
        throw InputError(place, field,
                         "the value must be greater than 0, got " + ShortestNumber(v));
}

void CheckName(const std::string& name, const SourcePlace& place, const char* field)
{
    if (name.find_first_not_of(" \t\r\n") == std::string::npos)
        throw InputError(place, field, "the name is empty");
}

// Remembers a key and throws when it was seen before (what() names the entry).
template <class Key, class What>
void CheckUnique(std::set<Key>& seen, const Key& key, const SourcePlace& place, const char* field,
                 What what)
{
    if (!seen.insert(key).second)
        throw InputError(place, field, what() + " appears twice in the file");
}
} // namespace

void ValidateDocument(const CatalogDocument& doc)
{
    std::set<std::string_view> types;
    for (const MaterialTypeEntry& t : doc.materialTypes)
    {
        CheckName(t.name, t.place, "type");
        CheckUnique(types, std::string_view(t.name), t.place, "type",
                    [&] { return "material type \"" + t.name + "\""; });
        std::set<std::string_view> names;
        for (const MaterialEntry& m : t.materials)
        {
            CheckName(m.name, m.place, "name");
            CheckUnique(names, std::string_view(m.name), m.place, "name",
                        [&] { return "material \"" + m.name + "\" of type \"" + t.name + "\""; });
            CheckPositive(m.density, m.place, "density");
            CheckPositive(m.conductivity, m.place, "conductivity");
            CheckPositive(m.specificHeat, m.place, "specific_heat");
            for (const auto& [key, value] : m.properties)
            {
                if (!std::isfinite(value))
                    throw InputError(m.place, key, "the value is not a finite number");
            }
            const auto perm = m.properties.find(kVapourPermeability);
            if (perm != m.properties.end() && perm->second < 0.0)
                throw InputError(m.place, kVapourPermeability,
                                 "the value must be 0 or more, got " +
                                     ShortestNumber(perm->second));
            const auto sheet = m.properties.find(kVapourResistance);
            if (sheet != m.properties.end())
            {
                if (perm != m.properties.end())
                    throw InputError(m.place, kVapourResistance,
                                     "a material has either a vapour_permeability or a "
                                     "vapour_resistance (a thin sheet), not both");
                CheckPositive(sheet->second, m.place, kVapourResistance);
            }
            const auto gain = m.properties.find(kMaxGain);
            if (gain != m.properties.end())
            {
                if (perm == m.properties.end())
                    throw InputError(m.place, kMaxGain,
                                     "an allowed moisture gain needs the vapour_permeability");
                CheckPositive(gain->second, m.place, kMaxGain);
            }
        }
    }
    std::set<std::string_view> categories;
    for (const CategoryEntry& c : doc.categories)
    {
        CheckName(c.name, c.place, "category");
        CheckUnique(categories, std::string_view(c.name), c.place, "category",
                    [&] { return "category \"" + c.name + "\""; });
        std::set<std::string_view> typeNames;
        for (const TypeEntry& t : c.types)
        {
            CheckName(t.name, t.place, "type");
            CheckUnique(typeNames, std::string_view(t.name), t.place, "type",
                        [&] { return "type \"" + t.name + "\" of category \"" + c.name + "\""; });
            std::set<std::string_view> codes;
            for (const ConstructionEntry& k : t.constructions)
            {
                CheckName(k.name, k.place, "name");
                CheckUnique(
                    codes, std::string_view(k.name), k.place, "name",
                    [&] { return "construction \"" + k.name + "\" of type \"" + t.name + "\""; });
                for (const LayerEntry& l : k.layers)
                {
                    CheckName(l.material, l.place, "material");
                    CheckPositive(l.thicknessMm, l.place, "thickness_mm");
                    CheckPositive(l.factor, l.place, "factor");
                }
            }
        }
    }
}

bool HasSources(const CatalogDocument& doc)
{
    for (const MaterialTypeEntry& t : doc.materialTypes)
        for (const MaterialEntry& m : t.materials)
            if (m.source && *m.source != SourceEntry())
                return true;
    for (const CategoryEntry& c : doc.categories)
        for (const TypeEntry& t : c.types)
            for (const ConstructionEntry& k : t.constructions)
                if (k.source && *k.source != SourceEntry())
                    return true;
    return false;
}

std::string ShortestNumber(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
} // namespace envcat::interchange
