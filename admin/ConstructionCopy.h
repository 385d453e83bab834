#pragma once
// The browser's copy of a construction, without its window: a new construction in the
// same type named "复件 " + the source's name (the prefix repeated while the name is
// taken anywhere in the catalog), with the source's composition as the catalog holds
// it, read and written in one transaction; the source's own demo picture is copied to
// the copy's picture path after the commit.

#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "EditConflict.h"

namespace envcat
{
enum class CopyStatus
{
    Copied,           // rows written; the picture copied when the source had one
    NothingToCopy,    // the source stands for no construction (ID 0): nothing written
    DatabaseError,    // a write failed: nothing was written
    PictureNotCopied, // rows written, but the source's picture could not be copied
    // With the version the browser shows: another user changed or deleted the source
    // since (see `check`). Nothing was written.
    SourceChanged,
    SourceDeleted,
};

// `type` is the source's type (its name gives the picture folder). On Copied and
// PictureNotCopied, `copy` is the new row. With `shown`, the source is first checked
// in the copy's transaction to be still that version; `check` then tells what was found
// (to copy the source as it is now, copy again with check->Current).
CopyStatus CopyConstruction(CQVBSDataAdmin& admin, CQVBSType& type, const CQVBSCode& source,
                            CQVBSCode& copy, const ConstructionVersion* shown = nullptr,
                            ConstructionCheck* check = nullptr);
} // namespace envcat
