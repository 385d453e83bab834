#include "CQvUiStuffInfoDlgConflict.h"

#include "CatalogHistory.h"
#include "QVMessage.h"
#include "QvUiText.h"
#include "RecordSourceGrid.h"

#include <wx/button.h>

namespace
{
const char* const kMaterial = "材质";
} // namespace

namespace envcat
{
void RememberEditorVersion(CQvUiStuffInfoDlg& dlg, const CQVTimberingVapour* vapour)
{
    dlg.m_readVersion = std::make_shared<MaterialVersion>(
        dlg.m_nMode == CQvUiStuffInfoDlg::ModeModify
            ? MaterialVersionOf(dlg.m_timb, vapour, &dlg.m_timbType)
            : MaterialVersion());
    // The source as its items show it, when they could be read.
    MaterialVersion& read = *dlg.m_readVersion;
    if (read.Id != 0 && dlg.GetSourceItems().IsSaved())
    {
        read.SourceRead = true;
        read.Source = SourceOfItems(dlg.GetSourceItems(), CQVRecordSource::kMaterial, read.Id);
    }
}

bool AnswerMaterialConflict(CQvUiStuffInfoDlg& dlg, const MaterialCheck& check)
{
    switch (check.Kind)
    {
    case EditConflictKind::None:
        return true;
    case EditConflictKind::CheckFailed:
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
        return false;
    case EditConflictKind::Changed:
        if (!AskAboutConflict(kMaterial, check.Kind, check.By, kOverwriteQuestion))
            return false;
        // Overwrites the version just shown; a further change is asked about again.
        *dlg.m_readVersion = check.Current;
        return true;
    case EditConflictKind::Deleted:
        if (!AskAboutConflict(kMaterial, check.Kind, check.By, SaveAsNewQuestion(kMaterial)))
            return false;
        dlg.m_nMode = CQvUiStuffInfoDlg::ModeAdd;
        *dlg.m_readVersion = MaterialVersion();
        dlg.SetWindowText("添加材质信息");
        if (dlg.m_btnOK)
            dlg.m_btnOK->SetLabel(Nerova::ToWx("添加"));
        return true;
    }
    return false;
}

void ShowReadOnlyIfCatalogIs(CQvUiStuffInfoDlg& dlg)
{
    if (!Nerova::IsSettingsCatalogReadOnly())
        return;
    const material::MaterialGrid& items = dlg.GetMaterialGrid();
    for (wxPGProperty* item : {items.type, items.name, items.gmd, items.drXs, items.bRr, items.mu,
                               items.sheetH, items.maxGain})
        if (item)
            items.grid->SetPropertyReadOnly(item, true);
    if (dlg.m_btnOK)
    {
        dlg.m_btnOK->Enable(false);
        dlg.m_btnOK->SetToolTip(Nerova::ToWx(Nerova::kCatalogReadOnlyText));
    }
}
} // namespace envcat
