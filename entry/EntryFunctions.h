#pragma once
// The exported entry functions of libenvcat. A host calls them on its UI thread; each
// runs its browser modally with the library's resources current and returns when the
// user closes it.
//
// The construction pickers take the surface coefficients of `wall` and, on OK, write
// the chosen construction's evaluated wall data back into it (an empty Name and BSCId
// -1 when no construction was current); on cancel `wall` is left as it was. The
// material picker writes the chosen material into `material` on OK only.
//
// Where no window can be shown (no wx GUI application in the process, or a call from
// another thread) every function shows nothing, writes one line on stderr and returns
// 0, leaving the host's objects untouched.
//
// A 0 does not say why: GetLastEntryOutcome tells a cancel from a failure.

#include "CQVMateralData.h"
#include "CQVWallData.h"
#include "CString.h"
#include "EnvcatApi.h"

namespace Nerova
{
// The construction browser opened on the construction bscId. 1 = OK, 0 = cancelled.
ENVCAT_API int ShowBSDlgByBSCId(long bscId, CQVWallData& wall);
// The same, opened on the category categoryId when bscId names no construction.
ENVCAT_API int ShowBSDlgByBSCIdEx(long bscId, CQVWallData& wall, int categoryId);
// The construction browser for browsing and maintenance. The names preselect nothing.
ENVCAT_API void ShowBSDlg(CString typeName, CString codeName);
// ShowBSDlg with empty names; 1 however it was closed.
ENVCAT_API int ShowBSDlg();
// The material browser opened on a material type and material given by names.
ENVCAT_API void ShowTimberingDlg(CString typeName, CString materialName);
// ShowTimberingDlg with empty names; 1 however it was closed.
ENVCAT_API int ShowTimberingDlg();
// The material picker opened on the material materialId. 1 = OK, 0 = otherwise.
ENVCAT_API int ShowTimberingDlgById(long materialId, CQVMateralData& material);

// How the last call of one of the seven functions above ended.
enum class EntryOutcome : int
{
    None = 0,      // no entry function was called yet
    Done = 1,      // a picker's OK (the choice was handed back), a browser closed normally
    Cancelled = 2, // the user closed a picker without a choice
    // Nothing was shown (no window can be shown in this process or thread, the dialog
    // could not be made), or the call ended without a choice after a database error was
    // shown to the user ("操作数据库时出错！"); the host's objects are as they were.
    Failed = 3,
};
// The outcome of the last entry call in this process and, for Failed, its reason (one
// line, as the library writes it on stderr or the database gave it); message is empty
// otherwise. Call it on the thread that made the entry call, right after it.
ENVCAT_API EntryOutcome GetLastEntryOutcome(CString& message);
} // namespace Nerova
