#include "ConstructionSave.h"

#include "ADODatabase.h"
#include "AtomicFile.h"
#include "CQVDBGlobalSetting.h"
#include "CQVSolarAbsorptance.h"
#include "CatalogHistory.h"
#include "FileCheck.h"
#include "SystemCalls.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace
{
using envcat::SaveStatus;

// Whether two paths name the same file. Paths that differ only in letter case are
// different files here, so the files themselves are compared, not their names.
bool SameFile(const CString& a, const CString& b)
{
    if (a == b)
        return true;
    std::error_code ec;
    return Nerova::FileExists(a) && Nerova::FileExists(b) &&
           std::filesystem::equivalent(Nerova::sys::PathOf(a), Nerova::sys::PathOf(b), ec) && !ec;
}

bool EnsureFolderOf(const CString& path)
{
    return Tavrel::EnsureDirectory(path.substr(0, path.rfind('/') + 1).c_str()) != 0;
}

bool WritePicture(const CString& path, const std::string& jpeg)
{
    std::string error;
    return EnsureFolderOf(path) && Nerova::WriteFileAtomically(path, jpeg, error);
}

// Moves a construction's picture file to its new path (its name or type changed).
bool MovePicture(const CString& from, const CString& to)
{
    if (!EnsureFolderOf(to))
        return false;
    std::error_code ec;
    std::filesystem::rename(Nerova::sys::PathOf(from), Nerova::sys::PathOf(to), ec);
    if (!ec)
        return true;
    // Another file system: write a copy, then remove the old file.
    std::ifstream in(Nerova::sys::PathOf(from), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return false;
    if (!WritePicture(to, bytes))
        return false;
    std::filesystem::remove(Nerova::sys::PathOf(from), ec);
    return true;
}

// The name of the type the construction belongs to, read from the database.
CString TypeNameOf(const CQVBSCode& code)
{
    CQVBSType owner;
    owner.ReadData(code.BSTId, nullptr);
    return owner.Name;
}

// The folder of a type's construction pictures: its picture path without ".jpg".
CString FolderOfType(CQVBSDataAdmin& admin, CQVBSType& type)
{
    const CString picture = admin.GetBSTDemoBMPPath(type);
    return picture.substr(0, picture.size() - 4) + "/";
}

// A renamed type takes its picture and its constructions' pictures along.
bool MoveTypePictures(CQVBSDataAdmin& admin, CQVBSType& from, CQVBSType& to)
{
    bool ok = true;
    const CString oldPicture = admin.GetBSTDemoBMPPath(from);
    if (Nerova::FileExists(oldPicture))
        ok = MovePicture(oldPicture, admin.GetBSTDemoBMPPath(to));
    const std::string oldFolder = FolderOfType(admin, from);
    const CString newFolder = FolderOfType(admin, to);
    std::error_code ec;
    if (!std::filesystem::is_directory(Nerova::sys::PathOf(oldFolder), ec))
        return ok;
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(Nerova::sys::PathOf(oldFolder), ec))
        if (entry.is_regular_file(ec))
            files.push_back(entry.path());
    if (ec)
        return false;
    for (const std::filesystem::path& file : files)
        ok = MovePicture(Nerova::sys::Utf8Of(file),
                         newFolder + Nerova::sys::Utf8Of(file.filename())) &&
             ok;
    std::filesystem::remove(Nerova::sys::PathOf(oldFolder), ec); // only when it is empty now
    return ok;
}

// What happens to the picture files once the rows are committed.
struct PicturePlan
{
    CString Target;        // the construction's picture path after the save
    CString OldPath;       // its picture path before the save, when that file must go
    bool Write = false;    // write the chosen picture to Target
    bool Move = false;     // move OldPath to Target
    bool MoveType = false; // the type was renamed: its pictures move to the new name
};

// The construction's type and name rows as stored before the save (what its picture
// path was made of); empty records when it is new.
struct StoredPlace
{
    CQVBSCode Code;
    CQVBSType Type;
    CString Picture;
};

// Reads where a modified construction's picture lies before the save: from the rows
// the conflict check has just read (and holds), else from the database. False when a
// read fails.
bool ReadStoredPlace(const CQVBSCode& code, const envcat::ConstructionVersion* checked,
                     CQVBSDataAdmin& admin, StoredPlace& place)
{
    if (checked && checked->Id == code.ID && checked->TypeId != 0 &&
        checked->TypeId == checked->BSTId)
    {
        place.Code.ID = checked->Id;
        place.Code.BSTId = checked->BSTId;
        place.Code.Name = checked->Name;
        place.Type.ID = checked->TypeId;
        place.Type.BSDLId = checked->TypeBSDLId;
        place.Type.Name = checked->TypeName;
    }
    else if (!place.Code.ReadData(code.ID, nullptr) ||
             !place.Type.ReadData(place.Code.BSTId, nullptr))
        return false;
    place.Picture = admin.GetBSDemoBMPPath(place.Type, place.Code);
    return true;
}

// What the commit must be followed by on disk, and so the HaveDemoBMP the composition
// is stored with. keptTypeId is the editor's type before the save.
PicturePlan PlanPictures(envcat::ConstructionSaveMode mode, const StoredPlace& stored,
                         int keptTypeId, CQVBSType& type, CQVBSCode& code,
                         const envcat::ChosenPicture& picture, CQVBSDataAdmin& admin)
{
    PicturePlan plan;
    plan.MoveType = mode == envcat::ConstructionSaveMode::Modify && stored.Type.ID != 0 &&
                    keptTypeId == stored.Type.ID && type.ID == stored.Type.ID &&
                    type.Name != stored.Type.Name;
    plan.Target = admin.GetBSDemoBMPPath(type, code);
    const bool moved = !stored.Picture.empty() && stored.Picture != plan.Target;
    // A chosen picture that already is the construction's or the type's picture is
    // not copied.
    plan.Write = !picture.Path.empty() && !SameFile(picture.Path, plan.Target) &&
                 !SameFile(picture.Path, admin.GetBSTDemoBMPPath(type));
    if (moved && Nerova::FileExists(stored.Picture))
    {
        plan.OldPath = stored.Picture;
        plan.Move = !plan.Write;
    }
    return plan;
}

// Carries out the plan after the commit; false when a picture could not be placed.
bool PlacePictures(PicturePlan plan, StoredPlace& stored, CQVBSType& type,
                   const envcat::ChosenPicture& picture, CQVBSDataAdmin& admin)
{
    bool placed = true;
    if (plan.MoveType)
    {
        placed = MoveTypePictures(admin, stored.Type, type);
        // The construction's old picture has moved into the type's new folder.
        if (!plan.OldPath.empty())
            plan.OldPath = admin.GetBSDemoBMPPath(type, stored.Code);
    }
    if (plan.Write)
    {
        placed = WritePicture(plan.Target, picture.Jpeg) && placed;
        // The old file was this construction's picture under its former name.
        if (placed && !plan.OldPath.empty() && plan.OldPath != plan.Target)
        {
            std::error_code ec;
            std::filesystem::remove(Nerova::sys::PathOf(plan.OldPath), ec);
        }
    }
    else if (plan.Move)
    {
        placed = (plan.OldPath == plan.Target || MovePicture(plan.OldPath, plan.Target)) && placed;
    }
    return placed;
}

// Writes the type row and the construction's name row as the mode asks; Saved, or the
// status that stops the save (with NameExists `code` holds the construction that has
// the name).
SaveStatus WriteTypeAndCode(envcat::ConstructionSaveMode mode, const CQVBSCategory& category,
                            CQVBSType& type, CQVBSCode& code)
{
    const bool add = mode == envcat::ConstructionSaveMode::Add;
    if (add)
        type.BSDLId = category.ID;
    // Add: the type is inserted unless one has the name (then it holds that row).
    // Modify: the type row is written unless another has the name (then the
    // construction moves to that one).
    const Nerova::DBStatusCode typeStatus =
        add ? type.AddIfNotExist(nullptr, 1) : type.UpdateIfNoOther(nullptr, 1);
    if (typeStatus == Nerova::DBStatusFailed)
        return SaveStatus::DatabaseError;
    code.BSTId = type.ID;
    const Nerova::DBStatusCode status =
        add ? code.AddIfNotExist(nullptr, 1) : code.UpdateIfNoOther(nullptr, 1);
    if (status == Nerova::DBStatusExist)
        return SaveStatus::NameExists;
    if (status != (add ? Nerova::DBStatusAdded : Nerova::DBStatusUpdated))
        return SaveStatus::DatabaseError;
    return SaveStatus::Saved;
}

// The status of a save whose check found the construction not as the editor read it.
SaveStatus ConflictStatus(envcat::EditConflictKind kind)
{
    switch (kind)
    {
    case envcat::EditConflictKind::None:
        break;
    case envcat::EditConflictKind::Changed:
        return SaveStatus::ChangedMeanwhile;
    case envcat::EditConflictKind::Deleted:
        return SaveStatus::DeletedMeanwhile;
    case envcat::EditConflictKind::CheckFailed:
        return SaveStatus::DatabaseError;
    }
    return SaveStatus::Saved;
}
} // namespace

SaveStatus envcat::CheckConstructionEdit(CQVBSType& type, CQVBSCode& code,
                                         const CQVBoundingStructure& composition, bool bCheckName)
{
    type.Name.Trim();
    code.Name.Trim();
    if (bCheckName && code.Name.empty())
        return SaveStatus::EmptyName;
    if (type.Name.empty())
        return SaveStatus::EmptyTypeName;
    if (composition.TIdS.empty())
        return SaveStatus::NoLayers;
    return SaveStatus::Saved;
}

envcat::ConstructionSaveResult envcat::SaveConstruction(ConstructionSaveMode mode,
                                                        ConstructionRecords& records,
                                                        const ChosenPicture& picture,
                                                        CQVBSDataAdmin& admin,
                                                        const ConstructionVersion* read)
{
    CQVBSType& type = records.Type;
    CQVBSCode& code = records.Code;
    CQVBoundingStructure& composition = records.Composition;
    const bool modify = mode == ConstructionSaveMode::Modify;
    ConstructionSaveResult result;
    result.Status = CheckConstructionEdit(type, code, composition);
    if (result.Status != SaveStatus::Saved)
        return result;

    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    if (Nerova::IsCatalogReadOnly(db))
    {
        result.Status = SaveStatus::ReadOnly;
        return result;
    }
    const CQVBSType keptType = type;
    const CQVBSCode keptCode = code;
    Tavrel::CADOTransaction unit(db);
    // Everything written so far is undone and the records are put back.
    auto fail = [&](SaveStatus status)
    {
        unit.Rollback();
        type = keptType;
        if (status != SaveStatus::NameExists || modify)
            code = keptCode;
        result.Status = status;
        return result;
    };
    if (!unit.IsActive())
        return fail(SaveStatus::DatabaseError);
    if (modify && read)
    {
        // Checked before anything is written, and held (locked) until the commit.
        result.Conflict = CheckConstructionUnchanged(db, *read);
        const SaveStatus status = ConflictStatus(result.Conflict.Kind);
        if (status != SaveStatus::Saved)
            return fail(status);
    }

    StoredPlace stored;
    if (modify && code.ID != 0 &&
        !ReadStoredPlace(code, read ? &result.Conflict.Current : nullptr, admin, stored))
        return fail(SaveStatus::DatabaseError);

    const SaveStatus rows = WriteTypeAndCode(mode, records.Category, type, code);
    if (rows == SaveStatus::NameExists)
    {
        // code holds the construction that has the name.
        result.ClashTypeName = TypeNameOf(code);
        result.ClashName = code.Name;
    }
    if (rows != SaveStatus::Saved)
        return fail(rows);

    const PicturePlan plan = PlanPictures(mode, stored, keptType.ID, type, code, picture, admin);
    composition.HaveDemoBMP = plan.Write || plan.Move || Nerova::FileExists(plan.Target) ? 1 : 0;
    composition.BSCId = code.ID;
    const Nerova::DBStatusCode written = composition.AddOrUpdate(nullptr);
    if (written != Nerova::DBStatusAdded && written != Nerova::DBStatusUpdated)
        return fail(SaveStatus::DatabaseError);
    if (records.Source)
    {
        CQVRecordSource own = *records.Source;
        own.RecordId = code.ID;
        if (!CQVRecordSource::Store(own))
            return fail(SaveStatus::DatabaseError);
    }
    if (records.Envelope && !StoreConstructionEnvelope(code.ID, *records.Envelope))
        return fail(SaveStatus::DatabaseError);
    if (!unit.Commit())
        return fail(SaveStatus::DatabaseError);
    result.CatalogChanged = true;
    result.Status = SaveStatus::Saved;

    if (!PlacePictures(plan, stored, type, picture, admin))
    {
        result.Status = SaveStatus::SavedWithoutPicture;
        // The rows are committed; the flag follows what is on disk. Should this write
        // fail too, the flag stays 1 and the browser, which looks at the file, shows
        // the type's picture or the drawing all the same.
        const int exists = Nerova::FileExists(plan.Target) ? 1 : 0;
        if (composition.HaveDemoBMP != exists)
        {
            composition.HaveDemoBMP = exists;
            composition.AddOrUpdate(nullptr);
        }
    }
    return result;
}

int envcat::StoreConstructionEnvelope(int codeId, const ConstructionEnvelopeEdit& envelope)
{
    if (std::isnan(envelope.Absorptance))
    {
        if (!CQVSolarAbsorptance::Remove(codeId))
            return 0;
    }
    else
    {
        CQVSolarAbsorptance row;
        row.BSCId = codeId;
        row.Absorptance = envelope.Absorptance;
        row.Source = envelope.AbsorptanceSource;
        if (!CQVSolarAbsorptance::Store(row))
            return 0;
    }
    return CQVThermalBridge::Store(codeId, envelope.Bridges);
}
