#pragma once
// Saving a construction as the editor does: the type row, the name row and the
// composition row are written in one transaction, so a save that stops anywhere
// leaves the catalog as it was; the demo picture is written after the commit. No
// window code: the editor turns the status into its message.

#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVRecordSource.h"
#include "CQVThermalBridge.h"
#include "CString.h"
#include "EditConflict.h"

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace envcat
{
// What the editor does with the construction: add a new one or modify the one it shows.
enum class ConstructionSaveMode
{
    Add,
    Modify,
};

enum class SaveStatus
{
    Saved,
    // The rows were saved, but the picture could not be written to the construction's
    // picture path; the stored flag says whether a picture file is there.
    SavedWithoutPicture,
    EmptyName,     // the construction's name is empty or blank
    EmptyTypeName, // the type's name is empty or blank
    NoLayers,      // the composition has no layer
    NameExists,    // another construction has the name (see ClashTypeName)
    DatabaseError, // nothing was written
    ReadOnly,      // the catalog is read-only for this user: nothing was written
    // Modify with the version the editor read: another user changed or deleted the
    // construction since (see Conflict). Nothing was written.
    ChangedMeanwhile,
    DeletedMeanwhile,
};

// A demo picture the user chose for the construction: its path and its content as
// JPEG bytes (the editor converts other image files). An empty path: none chosen.
struct ChosenPicture
{
    CString Path;
    std::string Jpeg;
};

// The editor's envelope data of the construction: the outer surface's solar
// absorptance (NaN: none, its row removed) with its source, and the thermal bridges
// (none: removed).
struct ConstructionEnvelopeEdit
{
    double Absorptance = std::numeric_limits<double>::quiet_NaN();
    CString AbsorptanceSource;
    std::vector<ThermalBridge> Bridges;
};

// Writes an envelope edit for the construction inside the caller's transaction.
// Nonzero on success.
int StoreConstructionEnvelope(int codeId, const ConstructionEnvelopeEdit& envelope);

struct ConstructionSaveResult
{
    SaveStatus Status = SaveStatus::DatabaseError;
    // With NameExists: the type and the name of the construction that has the name.
    CString ClashTypeName;
    CString ClashName;
    // Rows were committed: the catalog changed.
    bool CatalogChanged = false;
    // With ChangedMeanwhile and DeletedMeanwhile: the construction as stored now, and
    // who changed it when.
    ConstructionCheck Conflict;
};

// Trims the type's and the construction's names (the records themselves change) and
// tells whether they and the composition may be saved: Saved when they may, else
// EmptyName (only when bCheckName), EmptyTypeName or NoLayers, in that order.
SaveStatus CheckConstructionEdit(CQVBSType& type, CQVBSCode& code,
                                 const CQVBoundingStructure& composition, bool bCheckName = true);

// The editor's records of one construction: the category it is added under, the
// type and name rows, the composition, and the source to write with it (none: the
// stored source stays).
struct ConstructionRecords
{
    CQVBSCategory Category;
    CQVBSType Type;
    CQVBSCode Code;
    CQVBoundingStructure Composition;
    std::optional<CQVRecordSource> Source;
    // The editor's envelope data (absorptance, thermal bridges), when it has them.
    std::optional<ConstructionEnvelopeEdit> Envelope;
};

// Saves the editor's records. Add: the type is inserted under `Category` unless a
// type of that name exists (then the construction goes under that one), and the
// construction is inserted. Modify: the type row takes the type's name unless another
// type has it (then the construction moves to that one), and the construction row
// takes its name and type. Then the composition row is written with the
// construction's ID. On success `Type`, `Code` and `Composition` hold the rows as
// saved.
//
// A name clash or a failed write rolls everything back and puts `Type` and `Code`
// back as they were, except that after an add-mode clash `Code` holds the
// construction that has the name. After the commit the picture is placed: a chosen
// picture is written to the construction's picture path; without one, a construction
// whose name or type changed takes its picture file along to the new path. The
// composition's HaveDemoBMP is 1 exactly when the construction's picture file exists.
// A source, when given, is written for the construction (whatever its RecordId says)
// in the same transaction, and so is an envelope edit.
//
// With `read` (modify mode), the save first checks, in its transaction, that the
// construction is still as the editor read it, and stops with ChangedMeanwhile or
// DeletedMeanwhile when it is not. To overwrite after the user agreed, save again with
// the version the conflict found (Conflict.Current): a further change is caught again.
ConstructionSaveResult SaveConstruction(ConstructionSaveMode mode, ConstructionRecords& records,
                                        const ChosenPicture& picture, CQVBSDataAdmin& admin,
                                        const ConstructionVersion* read = nullptr);
} // namespace envcat
