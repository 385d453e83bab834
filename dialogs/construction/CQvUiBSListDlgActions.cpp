// The construction browser's actions: add and modify through the editor, delete, copy,
// the evaluation sheet, the search dialog, the material browser and the picture
// viewer. Each acts on the current selection and refreshes the browser after it.

#include "CQvUiBSListDlg.h"

#include "CQvUiBSInfoDlg.h"
#include "CQvUiBSViewPicDlg.h"
#include "CQvUiStuffListDlg.h"
#include "CatalogHistory.h"
#include "ConstructionCopy.h"
#include "ConstructionPicture.h"
#include "EditConflictQuestions.h"
#include "EvaluationSheet.h"
#include "LimitStatus.h"
#include "ProjectSheet.h"
#include "QVMessage.h"
#include "SectionPicture.h"

using Nerova::MessageIcon;

namespace
{
const char* const kConstruction = "围护结构";

// Deletes what the browser shows (`shown`) when it is still so; a change another user
// made meanwhile is shown first and deleted only when the user says so again, a
// delete meanwhile is told. True when it was deleted. remove(version, check) deletes.
template <class Version, class Remove>
bool DeleteAsShown(CQvUiBSListDlg& dlg, Version shown, const char* what, const char* question,
                   CQvUiBSListDlg::Deleted deleted, Remove remove)
{
    for (;;)
    {
        envcat::EditCheck<Version> check;
        switch (remove(shown, check))
        {
        case envcat::CheckedDelete::Deleted:
            return true;
        case envcat::CheckedDelete::Failed:
            return false; // its message was shown, nothing was deleted
        case envcat::CheckedDelete::DatabaseError:
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
            return false;
        case envcat::CheckedDelete::Changed:
            if (envcat::AskAboutConflict(what, check.Kind, check.By, question))
            {
                shown = check.Current;
                continue;
            }
            dlg.ShowUIData(); // the browser shows it as it is now
            return false;
        case envcat::CheckedDelete::Gone:
            envcat::TellAboutConflict(what, check.Kind, check.By, "列表将重新读取。");
            dlg.AnchorAfterDelete(deleted);
            dlg.ShowUIData();
            return false;
        }
    }
}
} // namespace

void CQvUiBSListDlg::RunEditor(int mode)
{
    CQvUiBSInfoDlg editor(this);
    editor.m_nMode = mode;
    for (int i = 0; i < CQVCrXs::kCount; ++i)
        editor.m_crXs[i] = m_crXs[i];
    editor.m_bsType = m_bsType;
    editor.m_bsCode = m_bsCode;
    editor.m_bsCategory = m_bsCategory;
    editor.m_boundingStructure = m_boundingStructure;
    editor.DoModal();
    if (editor.m_bCatalogChanged)
        SelectConstruction(editor.m_bsType, editor.m_bsCode);
    // Read anew also without a save of this editor: it may have met another user's
    // change or delete, and the grids, the picture and OK show what is stored now.
    ShowUIData();
}

void CQvUiBSListDlg::OnBtnAdd()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    RunEditor(CQvUiBSInfoDlg::modeAdd);
}

void CQvUiBSListDlg::OnBtnModify()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    if (m_bsCode.ID == 0)
    {
        Nerova::ShowMessage("请选择要修改的围护结构！", MessageIcon::Exclamation);
        return;
    }
    // m_crXs holds the last accepted value of each edit: a refused text is reported and
    // the editor gets that value, never 0.
    CheckCoefficientEdits();
    RunEditor(CQvUiBSInfoDlg::modeModify);
}

void CQvUiBSListDlg::OnBtnDel()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    if (m_bsCode.ID != 0)
    {
        const CString question = "确定要删除该围护结构 \"" + m_bsCode.Name + "\" 吗?";
        if (Nerova::ShowMessage(question, MessageIcon::Exclamation,
                                Nerova::MessageButtons::OkCancel) != Nerova::IDOK)
            return;
        if (!DeleteAsShown(
                *this, envcat::ShownConstructionVersion(m_bsCode, m_boundingStructure, m_wallData),
                kConstruction, "仍要删除该围护结构吗？\r\n选择“确定”删除，选择“取消”保留。",
                Deleted::Construction,
                [this](const envcat::ConstructionVersion& version, envcat::ConstructionCheck& check)
                {
                    return envcat::DeleteConstructionIfUnchanged(m_bsDataAdmin, m_bsCode, version,
                                                                 check);
                }))
            return;
        AnchorAfterDelete(Deleted::Construction);
    }
    else if (m_bsType.ID != 0)
    {
        const CString question =
            "确定要删除该围护结构类型 \"" + m_bsType.Name + "\" 及其所属的所有围护结构吗?";
        if (Nerova::ShowMessage(question, MessageIcon::Exclamation,
                                Nerova::MessageButtons::OkCancel) != Nerova::IDOK)
            return;
        // The type and the constructions the browser lists for it.
        if (!DeleteAsShown(
                *this, envcat::ShownTypeVersion(m_bsType, m_wallDataAry), "围护结构类型",
                "仍要删除该围护结构类型及其所属的所有围护结构吗？\r\n选择“确定”删除，选择“取消”"
                "保留。",
                Deleted::Type,
                [this](const envcat::TypeVersion& version, envcat::TypeCheck& check)
                { return envcat::DeleteTypeIfUnchanged(m_bsDataAdmin, m_bsType, version, check); }))
            return;
        AnchorAfterDelete(Deleted::Type);
    }
    else
    {
        return;
    }
    Nerova::ShowMessage("删除成功！", MessageIcon::Information);
    ShowUIData();
}

void CQvUiBSListDlg::OnMenuSheet()
{
    if (m_bsCode.ID == 0 || m_wallData.BSCId != m_bsCode.ID)
    {
        Nerova::ShowMessage("请选择要生成计算书的围护结构！", MessageIcon::Exclamation);
        return;
    }
    // The sheet shows the wall as OK would hand it back, also with auto-calculate off.
    if (!CheckCoefficientEdits() || !EvaluateForHandOn())
        return;
    Nerova::FileOpenRequest request;
    request.filter = "PDF 文件(*.pdf)|*.pdf||";
    request.defaultExt = "pdf";
    request.initialFile = m_bsCode.Name + ".pdf";
    request.parent = this;
    request.save = true;
    const CString path = Nerova::ShowFileOpenDialog(request);
    if (path.empty())
        return;
    std::string error;
    // With a location and building kind chosen in the settings, at its figures and with
    // the limit line the browser shows.
    const envcat::LimitStatus limit =
        envcat::LimitStatusOf(m_wallData, m_bsType.Name, m_bsCategory.Name);
    if (!envcat::drawing::WriteSheetOfWallWithLimit(m_wallData, limit, path, error))
    {
        Nerova::ShowMessage("无法写入计算书：" + error, MessageIcon::Stop);
        return;
    }
    Nerova::ShowMessage("计算书已保存到 " + path, MessageIcon::Information);
}

void CQvUiBSListDlg::OnBtnCopy()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    CQVBSCode copy;
    // The source as the browser shows it; changed meanwhile, it is copied as it is now
    // only when the user says so.
    envcat::ConstructionVersion shown =
        envcat::ShownConstructionVersion(m_bsCode, m_boundingStructure, m_wallData);
    envcat::ConstructionCheck check;
    envcat::CopyStatus status;
    while ((status = envcat::CopyConstruction(m_bsDataAdmin, m_bsType, m_bsCode, copy, &shown,
                                              &check)) == envcat::CopyStatus::SourceChanged)
    {
        if (!envcat::AskAboutConflict(
                kConstruction, check.Kind, check.By,
                "要复制它现在的内容吗？\r\n选择“确定”复制，选择“取消”不复制。"))
        {
            ShowUIData();
            return;
        }
        shown = check.Current;
    }
    switch (status)
    {
    case envcat::CopyStatus::SourceChanged:
        return;
    case envcat::CopyStatus::SourceDeleted:
        envcat::TellAboutConflict(kConstruction, check.Kind, check.By,
                                  "无法复制，列表将重新读取。");
        AnchorAfterDelete(Deleted::Construction);
        ShowUIData();
        return;
    case envcat::CopyStatus::NothingToCopy:
        return;
    case envcat::CopyStatus::DatabaseError:
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return;
    case envcat::CopyStatus::PictureNotCopied:
        Nerova::ShowMessage("围护结构已复制，但其示意图未能复制！", MessageIcon::Exclamation);
        break;
    case envcat::CopyStatus::Copied:
        break;
    }
    // The source stays current; the copy is a new row of the grid.
    ResetGridBSC(ShouldEvaluate());
}

void CQvUiBSListDlg::OnButtonQuery()
{
    // The last accepted values of the outer-summer and inner edits (a refused text is
    // reported, never taken as 0); outer winter keeps the default.
    CheckCoefficientEdits();
    CQVCrXs crXs;
    crXs.Init();
    crXs.SetWHrXs(m_crXs.GetWHrXs());
    crXs.SetNHrXs(m_crXs.GetNHrXs());
    m_queryDlg.m_queryCrXs = crXs;
    m_queryDlg.DoModal();
    if (!m_queryDlg.m_bChosen)
        return;
    SelectConstruction(m_queryDlg.m_bsType, m_queryDlg.m_bsCode);
    ShowUIData();
}

void CQvUiBSListDlg::OnBtnTimb()
{
    CQvUiStuffListDlg materials(this);
    materials.DoModal();
    RefreshAfterMaterials();
}

void CQvUiBSListDlg::RefreshAfterMaterials()
{
    // The material browser may have changed a material of the type's layers: the grid,
    // the layers and what OK hands back are read from the catalog again before anything
    // else happens.
    ResetGridBSC(ShouldEvaluate());
}

void CQvUiBSListDlg::OnBSTimbDbClk(int row)
{
    const CQVArray<CQVTimberingData> layers = m_wallData.GetTimbering();
    if (row < 0 || row >= layers.GetSize())
        return;
    CQvUiStuffListDlg materials(this);
    materials.m_timb.ReadData(layers[row].GetStuffID(), nullptr);
    materials.m_timbType.ReadData(materials.m_timb.TTId, nullptr);
    materials.DoModal();
    RefreshAfterMaterials();
}

void CQvUiBSListDlg::OnStnClickedStcdemobmp()
{
    if (m_bsCode.BSTId == 0)
        return;
    const CString picture = envcat::PictureToShow(m_bsDataAdmin, m_bsType, m_bsCode);
    if (!picture.empty())
    {
        CQvUiBSViewPicDlg viewer(picture, nullptr);
        viewer.DoModal();
        return;
    }
    if (m_wallData.BSCId == m_bsCode.ID && m_bsCode.ID != 0)
        envcat::ViewSectionPicture(m_wallData, nullptr);
}
