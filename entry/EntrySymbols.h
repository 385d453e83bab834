#pragma once
// For hosts that load libenvcat.so at run time: the function types of the seven
// entry functions and of the outcome query, and their symbol names for dlsym (the C++ names as the
// Itanium ABI mangles them; the overloads differ by their parameters). Including this header checks
// at compile time that every type matches the declaration in EntryFunctions.h.

#include "EntryFunctions.h"
#include "EnvcatVersion.h"

namespace Nerova::EntrySymbols
{
// The shared object by its SONAME.
inline constexpr const char* kLibraryName = ENVCAT_SONAME;

using ShowBSDlgByBSCIdFn = int (*)(long, CQVWallData&);
using ShowBSDlgByBSCIdExFn = int (*)(long, CQVWallData&, int);
using ShowBSDlgByNamesFn = void (*)(CString, CString);
using ShowBSDlgFn = int (*)();
using ShowTimberingDlgByNamesFn = void (*)(CString, CString);
using ShowTimberingDlgFn = int (*)();
using ShowTimberingDlgByIdFn = int (*)(long, CQVMateralData&);
using GetLastEntryOutcomeFn = EntryOutcome (*)(CString&);

inline constexpr const char* kShowBSDlgByBSCId = "_ZN6Nerova16ShowBSDlgByBSCIdElR11CQVWallData";
inline constexpr const char* kShowBSDlgByBSCIdEx =
    "_ZN6Nerova18ShowBSDlgByBSCIdExElR11CQVWallDatai";
inline constexpr const char* kShowBSDlgByNames = "_ZN6Nerova9ShowBSDlgE7CStringS0_";
inline constexpr const char* kShowBSDlg = "_ZN6Nerova9ShowBSDlgEv";
inline constexpr const char* kShowTimberingDlgByNames = "_ZN6Nerova16ShowTimberingDlgE7CStringS0_";
inline constexpr const char* kShowTimberingDlg = "_ZN6Nerova16ShowTimberingDlgEv";
inline constexpr const char* kShowTimberingDlgById =
    "_ZN6Nerova20ShowTimberingDlgByIdElR14CQVMateralData";
inline constexpr const char* kGetLastEntryOutcome = "_ZN6Nerova19GetLastEntryOutcomeER7CString";

// Unevaluated: the casts pick the declared overload or fail to compile; nothing is
// linked.
static_assert(sizeof(static_cast<ShowBSDlgByBSCIdFn>(&Nerova::ShowBSDlgByBSCId)) > 0);
static_assert(sizeof(static_cast<ShowBSDlgByBSCIdExFn>(&Nerova::ShowBSDlgByBSCIdEx)) > 0);
static_assert(sizeof(static_cast<ShowBSDlgByNamesFn>(&Nerova::ShowBSDlg)) > 0);
static_assert(sizeof(static_cast<ShowBSDlgFn>(&Nerova::ShowBSDlg)) > 0);
static_assert(sizeof(static_cast<ShowTimberingDlgByNamesFn>(&Nerova::ShowTimberingDlg)) > 0);
static_assert(sizeof(static_cast<ShowTimberingDlgFn>(&Nerova::ShowTimberingDlg)) > 0);
static_assert(sizeof(static_cast<ShowTimberingDlgByIdFn>(&Nerova::ShowTimberingDlgById)) > 0);
static_assert(sizeof(static_cast<GetLastEntryOutcomeFn>(&Nerova::GetLastEntryOutcome)) > 0);
} // namespace Nerova::EntrySymbols
