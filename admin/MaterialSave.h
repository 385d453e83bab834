#pragma once
// Saving a material as the editor does: the material type row, then the material row,
// its vapour row and its source, in one transaction. No window code: the editor turns
// the status into its message.

#include "CQVRecordSource.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CString.h"
#include "EditConflict.h"

#include <limits>

namespace envcat
{
enum class MaterialSaveStatus
{
    Saved,
    // Another material has the name (see ClashTypeName). What was written before the
    // clash (a new material type) stays written: see CatalogChanged.
    NameExists,
    DatabaseError, // a write or the commit failed
    ReadOnly,      // the catalog is read-only for this user: nothing was written
    // Modify with the version the editor read: another user changed or deleted the
    // material since (see Conflict). Nothing was written.
    ChangedMeanwhile,
    DeletedMeanwhile,
};

// The vapour data the editor holds for the material: as typed, and as it was read.
struct MaterialVapourEdit
{
    bool Has = false;          // a vapour row is typed
    double Permeability = 0.0; // g/(m·h·Pa)
    double MaxGain = 0.0;      // allowed heating-period gain, %; NaN for none
    // A thin sheet's vapour resistance H, m²·h·Pa/g (its permeability is 0); NaN for none.
    double Resistance = std::numeric_limits<double>::quiet_NaN();
    // The row as the editor read it: an unchanged row is not written again.
    bool HadRow = false;
    double ReadPermeability = 0.0;
    double ReadMaxGain = 0.0;
    double ReadResistance = std::numeric_limits<double>::quiet_NaN();
};

struct MaterialSaveResult
{
    MaterialSaveStatus Status = MaterialSaveStatus::DatabaseError;
    // With NameExists: the material type and the name of the material that has the name.
    CString ClashTypeName;
    CString ClashName;
    // Rows were committed: the catalog changed (after a name clash too, when the type
    // was added or renamed before it).
    bool CatalogChanged = false;
    // With ChangedMeanwhile and DeletedMeanwhile: the material as stored now, and who
    // changed it when.
    MaterialCheck Conflict;
};

// Saves the editor's records. Add: the material type is added unless one of that name
// exists (then the material goes in that one), and the material is added. Modify: the
// type row takes the type's name unless another type has it (then the material moves
// to that one), and the material row takes its values. Then the vapour row is written
// (a changed or new row with the source "用户输入") or removed, and the source, when
// given, is stored for the material (whatever its RecordId says). On success `type`
// and `material` hold the rows as saved.
//
// A name clash of the material commits what was written before it (the type row) and
// stops; in modify mode `type` and `material` are put back as they were. A failed
// write stops with DatabaseError, the transaction rolled back.
//
// With `read` (modify mode), the save first checks, in its transaction, that the
// material is still as the editor read it, and stops with ChangedMeanwhile or
// DeletedMeanwhile when it is not (a check that fails is a DatabaseError). To
// overwrite after the user agreed, save again with the version the conflict found.
MaterialSaveResult SaveMaterial(bool add, CQVTimberingType& type, CQVTimbering& material,
                                const MaterialVapourEdit& vapour,
                                const CQVRecordSource* source = nullptr,
                                const MaterialVersion* read = nullptr);
} // namespace envcat
