#include "EntryFunctions.h"

#include "CQVDBGlobalSetting.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiBSListDlg.h"
#include "CQvUiStuffListDlg.h"
#include "EntryHandBack.h"
#include "ModuleSetup.h"
#include "QVMessage.h"

#include <climits>
#include <mutex>

namespace
{
// Ids are 32-bit; a wider one names no row (cut down, it could name another).
int RowId(long id)
{
    return id < INT_MIN || id > INT_MAX ? 0 : static_cast<int>(id);
}

// The outcome of the last entry call. Calls come on the UI thread, but one from another
// thread records its failure too, so the record is guarded.
std::mutex g_outcomeLock;
Nerova::EntryOutcome g_outcome = Nerova::EntryOutcome::None;
CString g_outcomeMessage;

void SetOutcome(Nerova::EntryOutcome outcome, const CString& message)
{
    const std::lock_guard<std::mutex> lock(g_outcomeLock);
    g_outcome = outcome;
    g_outcomeMessage = message;
}

// One entry call: finds the library's module (recording the failure when there is none)
// and, when the dialog has run, turns its result into the call's outcome.
class EntryCall
{
public:
    explicit EntryCall(const char* function)
    {
        CString reason;
        m_module = Nerova::GetEnvcatModule(function, &reason);
        if (!m_module)
            SetOutcome(Nerova::EntryOutcome::Failed, reason);
        m_databaseErrors = Nerova::DatabaseErrorsShown();
    }
    HINSTANCE Module() const { return m_module; }

    // Records how the dialog ended from DoModal's code: a picker's OK handed a choice
    // back; a browser has nothing to hand back, so its normal close is done too.
    void Ended(int code, bool browser)
    {
        if (code < 0)
            SetOutcome(Nerova::EntryOutcome::Failed, "the dialog could not be made; nothing shown");
        else if (code == 1)
            SetOutcome(Nerova::EntryOutcome::Done, CString());
        else if (Nerova::DatabaseErrorsShown() != m_databaseErrors)
            SetOutcome(Nerova::EntryOutcome::Failed, DatabaseReason());
        else
            SetOutcome(browser ? Nerova::EntryOutcome::Done : Nerova::EntryOutcome::Cancelled,
                       CString());
    }

private:
    // What the database said last, as the message box only says that it failed: the
    // catalog's own error, or why it could not be opened.
    static CString DatabaseReason()
    {
        CQVDBGlobalSetting& settings = *CQVDBGlobalSetting::GetGlobalSetting();
        Tavrel::CADODatabase* db = settings.GetLoadParamDatabase();
        const CString why = db ? db->GetLastError() : settings.GetLastError();
        return why.empty() ? CString("a database operation failed")
                           : CString("a database operation failed: ") + why;
    }

    HINSTANCE m_module = nullptr;
    unsigned long m_databaseErrors = 0;
};

// Runs a construction browser as a picker on `wall`: 1 and the choice handed back on
// OK, 0 and `wall` untouched otherwise.
int RunPicker(EntryCall& call, CQvUiBSListDlg& dlg, CQVWallData& wall)
{
    dlg.SetCrXs(wall);
    const int code = dlg.DoModal();
    call.Ended(code, false);
    if (code != 1)
        return 0;
    envcat::HandBackWall(dlg.m_wallData, wall);
    return 1;
}
} // namespace

Nerova::EntryOutcome Nerova::GetLastEntryOutcome(CString& message)
{
    const std::lock_guard<std::mutex> lock(g_outcomeLock);
    message = g_outcome == EntryOutcome::Failed ? g_outcomeMessage : CString();
    return g_outcome;
}

void envcat::HandBackWall(const CQVWallData& chosen, CQVWallData& wall)
{
    if (!chosen.Name.empty())
    {
        // The wall exactly as the browser evaluated it, layers and results included; it
        // is not calculated again here, so nothing can mix other inputs into it.
        wall = chosen;
        return;
    }
    // No construction was current: the host learns it from the empty name and -1. Its
    // surface coefficients are the host's and stay as it passed them.
    const double outerSummer = wall.GetWHrXsData();
    const double outerWinter = wall.GetDjWHrXsData();
    const double inner = wall.GetNHrXsData();
    wall = chosen;
    wall.BSCId = -1;
    wall.SetTimbering(CQVArray<CQVTimberingData>(), false);
    wall.SetWHrXsData(outerSummer, false);
    wall.SetDjWHrXsData(outerWinter, false);
    wall.SetNHrXsData(inner, false);
}

int Nerova::ShowBSDlgByBSCId(long bscId, CQVWallData& wall)
{
    EntryCall call("ShowBSDlgByBSCId");
    if (!call.Module())
        return 0;
    CQVContextResourceOverride resources(call.Module());
    CQvUiBSListDlg dlg(nullptr);
    // Both presets: the browser opens on this construction.
    dlg.PresetConstruction(RowId(bscId), true);
    return RunPicker(call, dlg, wall);
}

int Nerova::ShowBSDlgByBSCIdEx(long bscId, CQVWallData& wall, int categoryId)
{
    EntryCall call("ShowBSDlgByBSCIdEx");
    if (!call.Module())
        return 0;
    CQVContextResourceOverride resources(call.Module());
    CQvUiBSListDlg dlg(nullptr);
    // A category that is not read leaves the record empty: the browser opens on the root.
    dlg.PresetCategory(categoryId);
    dlg.PresetConstruction(RowId(bscId), false);
    return RunPicker(call, dlg, wall);
}

namespace
{
// The browsers without a pick: closed normally whichever way they were closed.
bool ShowConstructionBrowser(const CString& typeName, const CString& codeName)
{
    EntryCall call("ShowBSDlg");
    if (!call.Module())
        return false;
    CQVContextResourceOverride resources(call.Module());
    CQvUiBSListDlg dlg(nullptr);
    // The browser preselects by ids only: names with ID 0 select nothing.
    dlg.PresetNames(typeName, codeName);
    call.Ended(dlg.DoModal(), true);
    return true;
}

bool ShowMaterialBrowser(const CString& typeName, const CString& materialName)
{
    EntryCall call("ShowTimberingDlg");
    if (!call.Module())
        return false;
    CQVContextResourceOverride resources(call.Module());
    CQVTimberingType type;
    type.Name = typeName;
    CQVTimbering timb;
    timb.SetStuffName(materialName);
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timbType = type;
    dlg.m_timb = timb;
    call.Ended(dlg.DoModal(), true);
    return true;
}
} // namespace

void Nerova::ShowBSDlg(CString typeName, CString codeName)
{
    ShowConstructionBrowser(typeName, codeName);
}

int Nerova::ShowBSDlg()
{
    // 1 however the browser was closed; 0 only when it could not be shown at all.
    return ShowConstructionBrowser(CString(), CString()) ? 1 : 0;
}

void Nerova::ShowTimberingDlg(CString typeName, CString materialName)
{
    ShowMaterialBrowser(typeName, materialName);
}

int Nerova::ShowTimberingDlg()
{
    // 1 however the browser was closed; 0 only when it could not be shown at all.
    return ShowMaterialBrowser(CString(), CString()) ? 1 : 0;
}

int Nerova::ShowTimberingDlgById(long materialId, CQVMateralData& material)
{
    EntryCall call("ShowTimberingDlgById");
    if (!call.Module())
        return 0;
    CQVContextResourceOverride resources(call.Module());
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timb.ReadData(RowId(materialId), nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    dlg.AttachData(&material);
    const int code = dlg.DoModal();
    call.Ended(code, false);
    return code == 1 ? 1 : 0;
}
