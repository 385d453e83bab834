#include "SectionModel.h"

namespace envcat::drawing
{
namespace
{
struct TypeHatch
{
    const char* Type;
    Hatch Pattern;
};

// The starter catalog's material types and their hatches.
constexpr TypeHatch kTypeHatches[] = {
    {"混凝土", Hatch::Concrete},       {"砂浆和砌体", Hatch::Masonry},
    {"热绝缘材料", Hatch::Insulation}, {"木材、建筑板材", Hatch::Wood},
    {"松散材料", Hatch::LooseFill},    {"空气间层与玻璃(当量)", Hatch::AirGlass},
    {"其他材料", Hatch::Other},
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

Hatch HatchForMaterial(const std::string& materialType, const std::string& materialName)
{
    for (const auto& entry : kTypeHatches)
    {
        if (materialType != entry.Type)
            continue;
        // Mortars and plasters share their type with the masonry laid in them.
        if (entry.Pattern == Hatch::Masonry && Contains(materialName, "砂浆") &&
            !Contains(materialName, "砌体"))
            return Hatch::Mortar;
        // Glazing filed among the other materials is drawn as glass (not glass fibre
        // reinforced plastic).
        if (entry.Pattern == Hatch::Other && Contains(materialName, "玻璃") &&
            !Contains(materialName, "玻璃钢"))
            return Hatch::AirGlass;
        return entry.Pattern;
    }
    return Hatch::Plain;
}

const char* HatchName(Hatch hatch)
{
    switch (hatch)
    {
    case Hatch::Concrete:
        return "混凝土";
    case Hatch::Masonry:
        return "砌体";
    case Hatch::Mortar:
        return "砂浆、抹灰";
    case Hatch::Insulation:
        return "保温材料";
    case Hatch::Wood:
        return "木材、板材";
    case Hatch::LooseFill:
        return "松散材料";
    case Hatch::AirGlass:
        return "空气层、玻璃";
    case Hatch::Other:
        return "其他材料";
    case Hatch::Plain:
        break;
    }
    return "未知类型";
}

bool IsHorizontalCategory(const std::string& categoryName)
{
    for (const char* word : {"屋面", "屋顶", "楼板", "楼面", "地面", "地板"})
        if (categoryName.find(word) != std::string::npos)
            return true;
    return false;
}
} // namespace envcat::drawing
