#include "ConstructionCopy.h"

#include "ADODatabase.h"
#include "AtomicFile.h"
#include "CQVBoundingStructure.h"
#include "CQVDBGlobalSetting.h"
#include "CQVRecordSource.h"
#include "CQVSolarAbsorptance.h"
#include "CQVThermalBridge.h"
#include "CatalogHistory.h"
#include "FileCheck.h"
#include "SystemCalls.h"

#include <fstream>
#include <iterator>
#include <string>

namespace envcat
{
namespace
{
const char* const kCopyPrefix = "复件 ";

// Copies a picture file through the atomic writer; false when it cannot be read or
// written. A missing source is no failure: there is nothing to copy.
bool CopyPicture(const CString& from, const CString& to)
{
    if (!Nerova::FileExists(from))
        return true;
    std::ifstream in(Nerova::sys::PathOf(from), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof())
        return false;
    std::string error;
    return Nerova::WriteFileAtomically(std::string(to), bytes, error);
}
} // namespace

CopyStatus CopyConstruction(CQVBSDataAdmin& admin, CQVBSType& type, const CQVBSCode& source,
                            CQVBSCode& copy, const ConstructionVersion* shown,
                            ConstructionCheck* check)
{
    if (source.ID == 0)
        return CopyStatus::NothingToCopy;
    CQVBSCode sourceCode = source;
    const CString oldPath = admin.GetBSDemoBMPPath(type, sourceCode);

    Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
    Tavrel::CADOTransaction unit(db);
    // The catalog's history records these writes as one copy.
    const Nerova::CHistoryAction copying("copy");
    bool bOk = unit.IsActive();
    if (bOk && shown)
    {
        // The source stays locked until the copy is committed.
        const ConstructionCheck found = CheckConstructionUnchanged(db, *shown);
        if (check)
            *check = found;
        if (found.Kind == EditConflictKind::Changed)
            return CopyStatus::SourceChanged;
        if (found.Kind == EditConflictKind::Deleted)
            return CopyStatus::SourceDeleted;
        bOk = found.Kind == EditConflictKind::None;
    }
    CQVBSCode added = source;
    CString tried = kCopyPrefix + source.Name;
    while (bOk)
    {
        added = source;
        added.Name = tried;
        const Nerova::DBStatusCode status = added.AddIfNotExist(nullptr, 1);
        if (status == Nerova::DBStatusAdded)
            break;
        if (status != Nerova::DBStatusExist)
            bOk = false;
        // The name is taken (by a construction of this or of another type): a further
        // prefix, so the copy stays in the source's type.
        tried = kCopyPrefix + tried;
    }
    // The layers as the catalog holds them now, not as a window last read them.
    CQVBoundingStructure rows;
    long sourceId = source.ID;
    if (bOk)
        bOk = admin.GetBS(rows, sourceId) != 0;
    if (bOk)
    {
        rows.BSCId = added.ID;
        // The copy names the same source as its original.
        bOk = rows.AddOrUpdate(nullptr) == Nerova::DBStatusAdded &&
              CQVRecordSource::Copy(CQVRecordSource::kConstruction, source.ID, added.ID) &&
              CQVSolarAbsorptance::Copy(source.ID, added.ID) &&
              CQVThermalBridge::Copy(source.ID, added.ID) && unit.Commit();
    }
    if (!bOk)
    {
        unit.Rollback();
        return CopyStatus::DatabaseError;
    }
    copy = added;
    // The files follow the committed rows: a rolled-back copy leaves no picture behind.
    if (!CopyPicture(oldPath, admin.GetBSDemoBMPPath(type, added)))
        return CopyStatus::PictureNotCopied;
    return CopyStatus::Copied;
}
} // namespace envcat
