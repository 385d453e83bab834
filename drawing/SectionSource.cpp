#include "SectionSource.h"

#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "ThermalSettings.h"
#include "Units.h"

#include <cmath>
#include <cstdlib>
#include <map>

namespace envcat::drawing
{
namespace
{

double SettingC(const char* key, double def)
{
    const CString text = CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("Drawing", key, "");
    if (text.empty())
        return def;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // A temperature that is not a plain number falls back to the default design value.
    return end && *end == '\0' && std::isfinite(v) && v > -100.0 && v < 100.0 ? v : def;
}
} // namespace

double GetDesignInsideC()
{
    return SettingC("InsideTemperature", 18.0);
}

double GetDesignOutsideC()
{
    return SettingC("OutsideTemperature", -10.0);
}

SectionInput SectionFromWall(const CQVWallData& wall, const std::vector<long>* materialIds)
{
    SectionInput in;
    const CQVArray<CQVTimberingData> layers = wall.GetTimbering();
    std::map<int, std::string> typeNames; // material type id → name, read once per call
    for (int i = 0; i < layers.GetSize(); ++i)
    {
        const CQVTimberingData& layer = layers.GetAt(i);
        SectionLayer out;
        out.Material = layer.GetStuffName();
        out.ThickMm = layer.GetThick() * Units::kMillimetresPerMetre;
        out.XzXs = layer.GetDrXsXz();
        out.Conductivity = layer.GetDrXs();
        long id = layer.GetStuffID();
        if (materialIds && i < static_cast<int>(materialIds->size()))
            id = (*materialIds)[i];
        CQVTimbering material;
        if (id > 0 && material.ReadData(id, nullptr))
        {
            if (out.Material.empty())
                out.Material = material.GetStuffName();
            auto found = typeNames.find(material.TTId);
            if (found == typeNames.end())
            {
                CQVTimberingType type;
                const std::string name =
                    type.ReadData(material.TTId, nullptr) ? std::string(type.Name) : "";
                found = typeNames.emplace(material.TTId, name).first;
            }
            out.MaterialType = found->second;
        }
        in.Layers.push_back(out);
    }
    in.AlphaInner = wall.GetNHrXsData();
    in.AlphaOuterWinter = wall.GetDjWHrXsData();
    in.SummerU = wall.WallCharacter.CrXs;
    in.WinterU = wall.DjCrXs;
    in.Attenuation = wall.WallCharacter.CrSj;
    in.DelayH = wall.WallCharacter.CrYc;
    in.D = wall.WallCharacter.D;
    in.InsideC = GetDesignInsideC();
    in.OutsideC = GetDesignOutsideC();
    in.UDecimals = Nerova::GetCrXsJd();
    in.AttenuationDecimals = Nerova::GetCrSjJd();
    in.DelayDecimals = Nerova::GetCrYcJd();
    return in;
}
} // namespace envcat::drawing
