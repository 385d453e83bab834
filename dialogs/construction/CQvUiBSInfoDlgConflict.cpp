// The construction editor's save against another user's change: the editor remembers
// the construction as it was given it, and a save that finds it changed or deleted
// meanwhile asks before it writes anything.

#include "CQvUiBSInfoDlgConflict.h"

#include "EditConflictQuestions.h"
#include "QvUiText.h"
#include "RecordSourceGrid.h"

#include <wx/button.h>

namespace
{
const char* const kConstruction = "围护结构";
} // namespace

namespace envcat
{
void RememberEditorVersion(CQvUiBSInfoDlg& dlg)
{
    dlg.m_readVersion = std::make_shared<ConstructionVersion>(
        dlg.m_nMode == CQvUiBSInfoDlg::modeModify
            ? ConstructionVersionOf(dlg.m_bsCode, dlg.m_boundingStructure, dlg.m_bsType)
            : ConstructionVersion());
    // The source as its items show it, when they could be read.
    ConstructionVersion& read = *dlg.m_readVersion;
    if (read.Id != 0 && dlg.GetSourceItems().IsSaved())
    {
        read.SourceRead = true;
        read.Source = SourceOfItems(dlg.GetSourceItems(), CQVRecordSource::kConstruction, read.Id);
    }
}

bool ReadStoredConstruction(CQvUiBSInfoDlg& dlg)
{
    CQVBSCode code;
    CQVBSType type;
    CQVBSCategory category;
    CQVBoundingStructure layers;
    long id = dlg.m_bsCode.ID;
    if (id == 0 || code.ReadData(id, nullptr) != 1 || type.ReadData(code.BSTId, nullptr) != 1 ||
        category.ReadData(type.BSDLId, nullptr) != 1 || !dlg.m_bsDataAdmin.GetBS(layers, id))
        return false;
    dlg.m_bsCode = code;
    dlg.m_bsType = type;
    dlg.m_bsCategory = category;
    dlg.m_boundingStructure = layers;
    dlg.m_strDemoBmpPath.clear();
    return true;
}

ConstructionSaveResult SaveEditorConstruction(CQvUiBSInfoDlg& dlg, const ChosenPicture& picture,
                                              const CQVRecordSource* source,
                                              const ConstructionEnvelopeEdit* envelope)
{
    if (!dlg.m_readVersion)
        RememberEditorVersion(dlg);
    ConstructionVersion& read = *dlg.m_readVersion;
    for (;;)
    {
        ConstructionRecords records{dlg.m_bsCategory,        dlg.m_bsType, dlg.m_bsCode,
                                    dlg.m_boundingStructure, std::nullopt, std::nullopt};
        if (source)
            records.Source = *source;
        if (envelope)
            records.Envelope = *envelope;
        const ConstructionSaveMode mode = dlg.m_nMode == CQvUiBSInfoDlg::modeAdd
                                              ? ConstructionSaveMode::Add
                                              : ConstructionSaveMode::Modify;
        ConstructionSaveResult result =
            SaveConstruction(mode, records, picture, dlg.m_bsDataAdmin, &read);
        dlg.m_bsType = records.Type;
        dlg.m_bsCode = records.Code;
        dlg.m_boundingStructure = records.Composition;
        const ConstructionCheck& conflict = result.Conflict;
        if (result.Status == SaveStatus::ChangedMeanwhile)
        {
            if (!AskAboutConflict(kConstruction, conflict.Kind, conflict.By, kOverwriteQuestion))
                return result;
            // Overwrites the version just shown; a further change is asked about again.
            read = conflict.Current;
            continue;
        }
        if (result.Status == SaveStatus::DeletedMeanwhile)
        {
            if (!AskAboutConflict(kConstruction, conflict.Kind, conflict.By,
                                  SaveAsNewQuestion(kConstruction)))
                return result;
            // From now on the editor adds the construction.
            dlg.m_nMode = CQvUiBSInfoDlg::modeAdd;
            read = ConstructionVersion();
            dlg.SetWindowText("添加围护结构信息");
            dlg.GetExecuteButton()->SetLabel(Nerova::ToWx("添加"));
            continue;
        }
        return result;
    }
}
} // namespace envcat
