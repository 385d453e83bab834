#include "MaterialSave.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"

#include <cmath>

namespace envcat
{
namespace
{
// Writes or removes the material's vapour row, inside the save's transaction.
bool SaveVapour(int materialId, const MaterialVapourEdit& v)
{
    if (!v.Has)
        return !v.HadRow || CQVTimberingVapour::Remove(materialId);
    const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    if (v.HadRow && v.ReadPermeability == v.Permeability && same(v.MaxGain, v.ReadMaxGain) &&
        same(v.Resistance, v.ReadResistance))
        return true;
    // A value typed in the editor is the user's, whatever source the old one named.
    CQVTimberingVapour row;
    row.TimberingId = materialId;
    row.MaxGain = v.MaxGain;
    row.Permeability = v.Permeability;
    row.Resistance = v.Resistance;
    row.Source = "用户输入";
    return CQVTimberingVapour::Store(row) != 0;
}
} // namespace

MaterialSaveResult SaveMaterial(bool add, CQVTimberingType& type, CQVTimbering& material,
                                const MaterialVapourEdit& vapour, const CQVRecordSource* source,
                                const MaterialVersion* read)
{
    MaterialSaveResult result;
    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (Nerova::IsCatalogReadOnly(db))
    {
        result.Status = MaterialSaveStatus::ReadOnly;
        return result;
    }
    const CQVTimberingType keptType = type;
    const CQVTimbering keptMaterial = material;
    const auto failed = [&]
    {
        type = keptType;
        material = keptMaterial;
        result.Status = MaterialSaveStatus::DatabaseError;
        return result;
    };
    Tavrel::CADOTransaction unit(db);
    if (!unit.IsActive())
        return failed();
    // Still as the editor read it? Checked (and locked) before anything is written.
    if (read)
    {
        result.Conflict = CheckMaterialUnchanged(db, *read);
        switch (result.Conflict.Kind)
        {
        case EditConflictKind::None:
            break;
        case EditConflictKind::Changed:
            result.Status = MaterialSaveStatus::ChangedMeanwhile;
            return result;
        case EditConflictKind::Deleted:
            result.Status = MaterialSaveStatus::DeletedMeanwhile;
            return result;
        case EditConflictKind::CheckFailed:
            return failed();
        }
    }
    const Nerova::DBStatusCode typeStatus =
        add ? type.AddIfNotExist(nullptr, 1) : type.UpdateIfNoOther(nullptr, 1);
    if (typeStatus == Nerova::DBStatusFailed)
        return failed();
    const bool typeWritten = typeStatus == (add ? Nerova::DBStatusAdded : Nerova::DBStatusUpdated);
    material.TTId = type.ID;
    const Nerova::DBStatusCode status =
        add ? material.AddIfNotExist(nullptr, 1) : material.UpdateIfNoOther(nullptr, 1);
    if (status == Nerova::DBStatusFailed)
        return failed();
    if (status == Nerova::DBStatusExist)
    {
        // The clash stops the save; the type row written before it stays.
        CQVTimberingType owner;
        if (owner.ReadData(material.TTId, nullptr) == 1)
            result.ClashTypeName = owner.Name;
        result.ClashName = material.GetStuffName();
        if (!add)
        {
            type = keptType;
            material = keptMaterial;
        }
        if (!unit.Commit())
        {
            result.Status = MaterialSaveStatus::DatabaseError;
            return result;
        }
        result.CatalogChanged = typeWritten;
        result.Status = MaterialSaveStatus::NameExists;
        return result;
    }
    if (!SaveVapour(material.ID, vapour))
        return failed();
    if (source)
    {
        CQVRecordSource own = *source;
        own.RecordId = material.ID;
        if (!CQVRecordSource::Store(own))
            return failed();
    }
    if (!unit.Commit())
        return failed();
    result.CatalogChanged = true;
    result.Status = MaterialSaveStatus::Saved;
    return result;
}
} // namespace envcat
