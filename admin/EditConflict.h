#pragma once
// Saves, deletes and copies that never overwrite another user's change unseen. A window
// remembers a construction or a material as it read it (its version); the write then
// checks, inside its own write transaction, that the stored rows are still that version.
// On PostgreSQL the rows are locked (select ... for update) by the same statement that
// reads them, so nobody can change them between the check and the write; on SQLite the
// write transaction holds the database's write lock from its first statement on. When
// another user changed or deleted the record meanwhile, the check says so, with who did
// it and when as the catalog's history tells, and the window asks its user (the
// questions are the dialogs', in dialogs/EditConflictQuestions.h).

#include "ADODatabase.h"
#include "CQVArray.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVRecordSource.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQVTimberingVapour.h"
#include "CQVWallData.h"
#include "CString.h"

#include <limits>
#include <utility>
#include <vector>

namespace envcat
{
// A construction as a window read it: its row and its (first) composition row.
struct ConstructionVersion
{
    int Id = 0; // the construction's ID; 0: nothing remembered, nothing to check
    int BSTId = 0;
    CString Name;
    // Whether the composition was read with the construction; without it only the
    // construction's row is compared.
    bool LayersRead = false;
    int CompositionId = 0; // the composition row's ID; 0: the construction had none
    CString TIdS, HouDuS, XzXsS;
    int HaveDemoBMP = 0;
    // The type's row too, for the editor, whose save writes it (a rename of the type is
    // a rename for all its constructions); 0: the type is not compared.
    int TypeId = 0;
    CString TypeName;
    int TypeBSDLId = 0;
    // Its source as the editor showed it; without SourceRead the source is not compared.
    bool SourceRead = false;
    CQVRecordSource Source;

    bool operator==(const ConstructionVersion& other) const;
    bool operator!=(const ConstructionVersion& other) const { return !(*this == other); }
};

// The version of a construction whose records a window holds. The composition counts
// as read when it belongs to the construction (its BSCId is the construction's ID).
ConstructionVersion ConstructionVersionOf(const CQVBSCode& code,
                                          const CQVBoundingStructure& composition);

// The same with the type's row: what the editor was given.
ConstructionVersion ConstructionVersionOf(const CQVBSCode& code,
                                          const CQVBoundingStructure& composition,
                                          const CQVBSType& type);

// The version of what the construction browser shows: its records, as ConstructionVersionOf,
// but the name and the layers as its grids list them (`shown`, the listed wall). Records
// read after the list (a row click reads them again) that no longer match the list
// give a version that matches no stored row, so the check reports the change.
ConstructionVersion ShownConstructionVersion(const CQVBSCode& code,
                                             const CQVBoundingStructure& composition,
                                             const CQVWallData& shown);

// A material as a window read it: its row and its vapour row.
struct MaterialVersion
{
    int Id = 0; // 0: nothing remembered, nothing to check
    CString Name;
    int TTId = 0;
    double GMD = 0.0, DrXs = 0.0, BRr = 0.0;
    // Whether the vapour row was read with the material; without it the vapour row is
    // not compared.
    bool VapourRead = true;
    bool HasVapour = false;
    double Permeability = 0.0;
    double MaxGain = std::numeric_limits<double>::quiet_NaN();    // NaN: none
    double Resistance = std::numeric_limits<double>::quiet_NaN(); // a thin sheet's H; NaN: none
    CString VapourSource;
    // The material type's row, which the editor's save writes too (a rename for all its
    // materials); 0: not compared.
    int TypeId = 0;
    CString TypeName;
    // Its source as the editor showed it; without SourceRead the source is not compared.
    bool SourceRead = false;
    CQVRecordSource Source;

    bool operator==(const MaterialVersion& other) const;
    bool operator!=(const MaterialVersion& other) const { return !(*this == other); }
};

// vapour: the material's vapour row, null when it has none; type: its type's row, null
// to leave the type out.
MaterialVersion MaterialVersionOf(const CQVTimbering& material, const CQVTimberingVapour* vapour,
                                  const CQVTimberingType* type = nullptr);

// A type as the construction browser lists it: its row and its constructions (id and
// name, by id). Their layers are not part of it.
struct TypeVersion
{
    int Id = 0; // 0: nothing remembered, nothing to check
    CString Name;
    int BSDLId = 0;
    std::vector<std::pair<int, CString>> Constructions;

    bool operator==(const TypeVersion& other) const;
    bool operator!=(const TypeVersion& other) const { return !(*this == other); }
};

// The type's record and the walls the browser lists for it.
TypeVersion ShownTypeVersion(const CQVBSType& type, const CQVArray<CQVWallData>& listed);

enum class EditConflictKind
{
    None,        // the record is as it was read: the write may go on
    Changed,     // another user changed it meanwhile
    Deleted,     // another user deleted it meanwhile
    CheckFailed, // the stored rows could not be read (the reason in the database)
};

// Who made the last change of a record, from the catalog's history.
struct ChangeAuthor
{
    bool Known = false;      // false: the catalog keeps no history, or it holds no entry
    bool Unreadable = false; // the history is kept but could not be read
    CString DbUser;          // empty on SQLite
    CString OsUser;
    CString ChangedAt; // UTC, "YYYY-MM-DDTHH:MM:SSZ"
};

template <class Version> struct EditCheck
{
    EditConflictKind Kind = EditConflictKind::None;
    Version Current; // with Changed: the record as it is stored now
    ChangeAuthor By; // with Changed and Deleted
};

using ConstructionCheck = EditCheck<ConstructionVersion>;
using MaterialCheck = EditCheck<MaterialVersion>;
using TypeCheck = EditCheck<TypeVersion>;

// Inside the caller's write transaction on db: locks the construction's rows and its
// composition rows (PostgreSQL) and compares them with `read`, in one statement. A
// version with Id 0 gives None without a statement.
ConstructionCheck CheckConstructionUnchanged(Tavrel::CADODatabase* db,
                                             const ConstructionVersion& read);
// The same for a material, its vapour row and (when remembered) its type's row.
MaterialCheck CheckMaterialUnchanged(Tavrel::CADODatabase* db, const MaterialVersion& read);

// The same for a type and its constructions (their rows locked on PostgreSQL). Who
// changed it is the latest change of the type or of a construction added to, taken
// from or renamed in it.
TypeCheck CheckTypeUnchanged(Tavrel::CADODatabase* db, const TypeVersion& read);

// The browser's delete of a construction: DeleteBSCode, when the construction is still
// as the browser shows it (checked in the delete's transaction).
enum class CheckedDelete
{
    Deleted,
    Failed, // the delete failed; its message was shown and nothing was deleted
    // The transaction, the check or the commit failed: nothing was deleted, and the
    // caller tells the user (Nerova::kDatabaseErrorText).
    DatabaseError,
    Changed,
    Gone, // another user deleted it already
};
CheckedDelete DeleteConstructionIfUnchanged(CQVBSDataAdmin& admin, CQVBSCode& code,
                                            const ConstructionVersion& shown,
                                            ConstructionCheck& check);

// The browser's delete of a type with its constructions: DeleteBSType, when the type
// and its constructions are still as the browser lists them.
CheckedDelete DeleteTypeIfUnchanged(CQVBSDataAdmin& admin, CQVBSType& type,
                                    const TypeVersion& shown, TypeCheck& check);

// The material browser's delete of a material: DeleteTimbering, when the material and
// its vapour row are still as the browser shows them.
CheckedDelete DeleteMaterialIfUnchanged(CQVBSDataAdmin& admin, CQVTimbering& material,
                                        const MaterialVersion& shown, MaterialCheck& check);
} // namespace envcat
