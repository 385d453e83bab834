#include "EntryFunctions.h"

#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiStuffListDlg.h"
#include "ModuleSetup.h"

void envcat::HandBackWall(const CQVWallData& chosen, CQVWallData& wall)
{
    wall = chosen;
    if (!wall.Name.empty())
    {
        wall.WallCharacter.SetTimberingData(chosen.WallCharacter.GetTimberingData(), true);
    }
    else
    {
        // No construction was current: the host learns it from the empty name and -1.
        wall.BSCId = -1;
        wall.SetTimbering(CQVArray<CQVTimberingData>(), true);
    }
}

void Nerova::ShowTimberingDlg(CString typeName, CString materialName)
{
    CQVContextResourceOverride resources(GetEnvcatModule());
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
    ShowTimberingDlg(CString(), CString());
    return 1;
}

int Nerova::ShowTimberingDlgById(long materialId, CQVMateralData& material)
{
    CQVContextResourceOverride resources(GetEnvcatModule());
    CQvUiStuffListDlg dlg(nullptr);
    dlg.m_timb.ReadData(materialId, nullptr);
    dlg.m_timbType.ReadData(dlg.m_timb.TTId, nullptr);
    dlg.AttachData(&material);
    return dlg.DoModal() == 1 ? 1 : 0;
}
