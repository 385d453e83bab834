#include "EntryFunctions.h"

#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiBSListDlg.h"
#include "CQvUiStuffListDlg.h"
#include "EntryHandBack.h"
#include "ModuleSetup.h"

#include <climits>

namespace
{
// Ids are 32-bit; a wider one names no row (cut down, it could name another).
int RowId(long id)
{
    return id < INT_MIN || id > INT_MAX ? 0 : static_cast<int>(id);
}

// Runs a construction browser as a picker on `wall`: 1 and the choice handed back on
// OK, 0 and `wall` untouched otherwise.
int RunPicker(CQvUiBSListDlg& dlg, CQVWallData& wall)
{
    dlg.SetCrXs(wall);
    if (dlg.DoModal() != 1)
        return 0;
    envcat::HandBackWall(dlg.m_wallData, wall);
    return 1;
}
} // namespace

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
    HINSTANCE module = GetEnvcatModule("ShowBSDlgByBSCId");
    if (!module)
        return 0;
    CQVContextResourceOverride resources(module);
    CQvUiBSListDlg dlg(nullptr);
    // Both presets: the browser opens on this construction.
    dlg.PresetConstruction(RowId(bscId), true);
    return RunPicker(dlg, wall);
}

int Nerova::ShowBSDlgByBSCIdEx(long bscId, CQVWallData& wall, int categoryId)
{
    HINSTANCE module = GetEnvcatModule("ShowBSDlgByBSCIdEx");
    if (!module)
        return 0;
    CQVContextResourceOverride resources(module);
    CQvUiBSListDlg dlg(nullptr);
    // A category that is not read leaves the record empty: the browser opens on the root.
    dlg.PresetCategory(categoryId);
    dlg.PresetConstruction(RowId(bscId), false);
    return RunPicker(dlg, wall);
}

void Nerova::ShowBSDlg(CString typeName, CString codeName)
{
    HINSTANCE module = GetEnvcatModule("ShowBSDlg");
    if (!module)
        return;
    CQVContextResourceOverride resources(module);
    CQvUiBSListDlg dlg(nullptr);
    // The browser preselects by ids only: names with ID 0 select nothing.
    dlg.PresetNames(typeName, codeName);
    dlg.DoModal();
}

int Nerova::ShowBSDlg()
{
    // 1 however the browser was closed; 0 only when it could not be shown at all.
    if (!GetEnvcatModule("ShowBSDlg"))
        return 0;
    ShowBSDlg(CString(), CString());
    return 1;
}

void Nerova::ShowTimberingDlg(CString typeName, CString materialName)
{
    HINSTANCE module = GetEnvcatModule("ShowTimberingDlg");
    if (!module)
        return;
    CQVContextResourceOverride resources(module);
    CQVTimberingType type;
    type.Name = typeName;
    CQVTimbering timb;
    timb.SetStuffName(materialName);
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timbType = type;
    dlg.m_timb = timb;
    dlg.DoModal();
}

int Nerova::ShowTimberingDlg()
{
    // 1 however the browser was closed; 0 only when it could not be shown at all.
    if (!GetEnvcatModule("ShowTimberingDlg"))
        return 0;
    ShowTimberingDlg(CString(), CString());
    return 1;
}

int Nerova::ShowTimberingDlgById(long materialId, CQVMateralData& material)
{
    HINSTANCE module = GetEnvcatModule("ShowTimberingDlgById");
    if (!module)
        return 0;
    CQVContextResourceOverride resources(module);
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timb.ReadData(RowId(materialId), nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    dlg.AttachData(&material);
    return dlg.DoModal() == 1 ? 1 : 0;
}
