#include "SectionSource.h"

#include "ADODatabase.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSType.h"
#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "ThermalSettings.h"
#include "Units.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace envcat::drawing
{
namespace
{

// The catalog does not open with a temperature that is no number in this range (the
// settings' own check): the default here serves only settings never checked.
double SettingC(const char* key, double def)
{
    double v = def;
    CString error;
    return CQVDBGlobalSetting::GetGlobalSetting()->GetSysIniNumber("Drawing", key, v, error) &&
                   v > -100.0 && v < 100.0
               ? v
               : def;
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

SectionInput SectionFromWall(const CQVWallData& wall, const std::vector<long>* materialIds,
                             std::string* readError)
{
    SectionInput in;
    Tavrel::CADODatabase* db = nullptr;
    unsigned long failures = 0;
    // True when a read since the last call failed (not merely found nothing).
    const auto failed = [&](const char* what, long rowId)
    {
        if (!db || db->GetFailureCount() == failures)
            return false;
        if (readError && readError->empty())
        {
            // printf, not std::to_string: see SectionRender's layer ids.
            char text[96];
            std::snprintf(text, sizeof text, "%s %ld: ", what, rowId);
            *readError = text + std::string(db->GetLastError());
        }
        failures = db->GetFailureCount();
        return true;
    };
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
        if (id > 0 && !db)
        {
            db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
            if (!db && readError && readError->empty())
                *readError = "no catalog database is open";
            failures = db ? db->GetFailureCount() : 0;
        }
        CQVTimbering material;
        const bool haveMaterial = id > 0 && material.ReadData(id, nullptr);
        failed("cannot read material", id);
        if (haveMaterial)
        {
            if (out.Material.empty())
                out.Material = material.GetStuffName();
            auto known = typeNames.find(material.TTId);
            if (known == typeNames.end())
            {
                CQVTimberingType type;
                const std::string name =
                    type.ReadData(material.TTId, nullptr) ? std::string(type.Name) : "";
                // A failed read is not remembered as "no type".
                if (!failed("cannot read material type", material.TTId))
                    known = typeNames.emplace(material.TTId, name).first;
            }
            if (known != typeNames.end())
                out.MaterialType = known->second;
        }
        in.Layers.push_back(out);
    }
    // A roof or floor lies flat: its category's name says so.
    if (wall.BSCId > 0)
    {
        if (!db)
        {
            db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
            failures = db ? db->GetFailureCount() : 0;
        }
        CQVBSCode code;
        CQVBSType type;
        CQVBSCategory category;
        if (db && code.ReadData(wall.BSCId, nullptr) && type.ReadData(code.BSTId, nullptr) &&
            category.ReadData(type.BSDLId, nullptr))
            in.Horizontal = IsHorizontalCategory(std::string(category.Name));
        failed("cannot read the category of construction", wall.BSCId);
    }
    in.AlphaInner = wall.GetNHrXsData();
    in.AlphaOuterWinter = wall.GetDjWHrXsData();
    in.SummerU = wall.WallCharacter.CrXs;
    in.WinterU = wall.DjCrXs;
    in.InnerU = wall.NCrXs;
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
