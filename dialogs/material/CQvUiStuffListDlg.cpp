#include "CQvUiStuffListDlg.h"

#include "MaterialGrid.h"

#include "CQVDBGlobalSetting.h"
#include "CQvUiStuffInfoDlg.h"
#include "CatalogHistory.h"
#include "EditConflictQuestions.h"
#include "MaterialRead.h"
#include "QVMessage.h"
#include "QvUiPlaceholder.h"
#include "QvUiResources.h"
#include "QvUiText.h"

#include <wx/button.h>
#include <wx/textentry.h>
#include <wx/xrc/xmlres.h>

#include <strings.h>

using Nerova::MessageIcon;
using TimbNode = CQVBSDataAdmin::tagTimbNode;

CQvUiStuffListDlg::CQvUiStuffListDlg(wxWindow* parent)
    : CDialog("IDD_STUFFLIST", parent), m_hIcon(Nerova::LoadQVIcon(IDI_QV_MATERIALDLG)),
      m_pMenuAry(CCtrlMenumGlobalSetting::GetCommonMenuAry())
{
}

CQvUiStuffListDlg::~CQvUiStuffListDlg()
{
    CCtrlMenumGlobalSetting::ResumeDefult();
}

void CQvUiStuffListDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

namespace
{
bool IsInside(const wxWindow* w, const wxWindow* container)
{
    for (; w; w = w->GetParent())
    {
        if (w == container)
            return true;
    }
    return false;
}
} // namespace

bool CQvUiStuffListDlg::PreTranslateMessage(wxKeyEvent& event)
{
    m_toolTip.RelayEvent();
    // Delete on a tree item or a grid row deletes as the delete button does; a text
    // being typed keeps its Delete key.
    const wxWindow* focus = wxWindow::FindFocus();
    const auto* entry = dynamic_cast<const wxTextEntry*>(focus);
    if (event.GetKeyCode() == WXK_DELETE && event.GetModifiers() == wxMOD_NONE &&
        (IsInside(focus, m_treeTimb) || IsInside(focus, m_grid)) &&
        !(entry && entry->IsEditable()) && m_btnDel && m_btnDel->IsEnabled())
    {
        OnBtnDel();
        return true;
    }
    return CDialog::PreTranslateMessage(event);
}

bool CQvUiStuffListDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_treeTimb)
    {
        m_btnAdd = XRCCTRL(*this, "IDC_BTN_ADD", wxButton);
        m_btnDel = XRCCTRL(*this, "IDC_BTN_DEL", wxButton);
        m_btnModify = XRCCTRL(*this, "IDC_BTN_MODIFY", wxButton);
        m_treeTimb = new CMutiTreeCtrl;
        m_treeTimb->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_TREE_TIMB"));
        m_treeTimb->Bind(wxEVT_TREE_SEL_CHANGED, &CQvUiStuffListDlg::OnSelchangedTreeTimb, this);
        m_btnAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnAdd(); });
        m_btnModify->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnModify(); });
        m_btnDel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnDel(); });
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OnBtnAdd(); }, ID_QVMENU_ADD);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OnBtnModify(); }, ID_QVMENU_MODIFY);
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { OnBtnDel(); }, ID_QVMENU_DELETE);
        Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) { OnGridNotify(e); });
        m_toolTip.Create(this);
    }
    wxIconBundle icons;
    icons.AddIcon(m_hIcon);
    icons.AddIcon(Nerova::LoadQVIcon(IDI_QV_MATERIALDLG, 16));
    SetIcons(icons);
    m_btnAdd->SetBitmap(Nerova::LoadQVIcon(IDI_QV_ADD, 16));
    m_btnDel->SetBitmap(Nerova::LoadQVIcon(IDI_QV_DELETE, 16));
    m_btnModify->SetBitmap(Nerova::LoadQVIcon(IDI_QV_MODIFY, 16));

    m_toolTip.Activate(true);
    m_toolTip.SetAutoPopDelay(10000);
    m_toolTip.SetMaxTipWidth(150);
    m_toolTip.AddTool(m_btnAdd, "添加");
    m_toolTip.AddTool(m_btnDel, "删除");
    m_toolTip.AddTool(m_btnModify, "修改");
    // A catalog the user may only read: the writing buttons say why they are disabled.
    if (Nerova::IsSettingsCatalogReadOnly())
        for (wxButton* b : {m_btnAdd, m_btnDel, m_btnModify})
            m_toolTip.AddTool(b, Nerova::kCatalogReadOnlyText);

    SetWindowText(Nerova::ReadOnlyTitle(Nerova::FromWx(GetTitle())));

    DrawUI();
    ShowUIData();

    CCtrlMenumGlobalSetting::Attach("材质信息");
    m_treeTimb->AttachMenItemAry(m_pMenuAry);
    m_treeTimb->RemoveCheckBoxes();
    ResetGridTimb(m_timbType, m_timb);
    // The keyboard starts in the tree: the arrow keys walk the catalog.
    m_treeTimb->SetFocus();
    return true;
}

void CQvUiStuffListDlg::DrawUI()
{
    using namespace envcat::material;
    if (m_grid)
        return; // made once: the grid keeps pointers to its bound items
    // ShowUIData fills the values and lists.
    m_items = BuildMaterialGrid(this, "IDC_STUFF_GRID", &m_timbType.Name, MaterialGridUse::Browse);
    m_grid = m_items.grid;
}

void CQvUiStuffListDlg::ShowUIData()
{
    m_bFillingTree = true;
    m_treeTimb->DeleteAllItems();
    _InitLabelTree(m_bsDataAdmin.GetTimbNodes(1), wxTreeItemId());
    m_bFillingTree = false;
    // A tree that could not be read completely is not shown as the catalog.
    if (!m_bsDataAdmin.IsTimbNodesRead())
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
    ResetGridTimbType(m_timbType);
    ResetGridTimb(m_timbType, m_timb);
    TreeSelectItem(m_timbType, m_timb);
}

void CQvUiStuffListDlg::_InitLabelTree(TimbNode* node, const wxTreeItemId& parent)
{
    m_treeTimb->InsertNodes(node, parent);
}

void CQvUiStuffListDlg::ResetGridTimbType(CQVTimberingType& type)
{
    m_grid->SetItemString(m_items.type, type.Name);
    std::vector<CString> names;
    for (const TimbNode* typeNode : m_bsDataAdmin.GetTimbNodes(0)->Children)
        names.push_back(typeNode->Name);
    m_grid->SetChoices(m_items.type, names);
}

void CQvUiStuffListDlg::ResetGridTimb(CQVTimberingType& type, CQVTimbering& timb)
{
    m_grid->SetChoices(m_items.name, {});
    envcat::material::ShowMaterial(m_items, type.Name, timb);
    std::optional<CQVTimberingVapour> vapour;
    const bool vapourRead = envcat::material::ShowMaterialVapour(m_items, timb.ID, vapour);
    m_shownVersion = std::make_shared<envcat::MaterialVersion>(
        envcat::MaterialVersionOf(timb, vapour ? &*vapour : nullptr));
    m_shownVersion->VapourRead = vapourRead;
    std::vector<CString> names;
    for (const TimbNode* typeNode : m_bsDataAdmin.GetTimbNodes(0)->Children)
    {
        if (strcasecmp(typeNode->Name.c_str(), type.Name.c_str()) == 0)
        {
            for (const TimbNode* material : typeNode->Children)
                names.push_back(material->Name);
            break;
        }
    }
    m_grid->SetChoices(m_items.name, names);
    UpdateActionUI(ActionFromRecords);
}

void CQvUiStuffListDlg::TreeSelectItem(CQVTimberingType& type, CQVTimbering& timb)
{
    const wxTreeItemId root = m_treeTimb->GetRootItem();
    if (!root.IsOk())
        return;
    wxTreeItemId target = root;
    for (const wxTreeItemId& typeItem : m_treeTimb->GetChildItems(root))
    {
        if (m_treeTimb->GetItemString(typeItem) != type.Name)
            continue;
        target = typeItem;
        for (const wxTreeItemId& item : m_treeTimb->GetChildItems(typeItem))
        {
            if (m_treeTimb->GetItemString(item) == timb.GetStuffName())
            {
                target = item;
                break;
            }
        }
        break;
    }
    // Reported also when the target is selected already, so the records follow it.
    m_treeTimb->SelectItem(target);
    m_treeTimb->EnsureVisible(target);
}

void CQvUiStuffListDlg::ReadSelectedMaterial(int id)
{
    const envcat::MaterialReadStatus status = envcat::ReadMaterial(id, m_timb);
    if (status == envcat::MaterialReadStatus::Read)
        return;
    // Never another material's numbers under this one's name: nothing is chosen, and
    // the user is told whether the material is gone or could not be read.
    m_timb.Init();
    const bool gone = status == envcat::MaterialReadStatus::Gone;
    // Told once this selection has been handled, so the grid beside the box already
    // shows nothing chosen; a deleted material's tree is read anew then.
    CallAfter(
        [this, gone]
        {
            if (!gone)
            {
                Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
                return;
            }
            Nerova::ShowMessage("该材质已不存在！", MessageIcon::Exclamation);
            ShowUIData();
        });
}

void CQvUiStuffListDlg::OnSelchangedTreeTimb(wxTreeEvent& event)
{
    event.Skip();
    if (m_bFillingTree)
        return;
    const wxTreeItemId selected = m_treeTimb->GetSelection();
    if (!selected.IsOk())
        return;
    const int depth = m_treeTimb->GetItemDepth(selected);
    if (depth == LevelMaterial)
    {
        const wxTreeItemId parent = m_treeTimb->GetItemParent(selected);
        m_timbType.Name = m_treeTimb->GetItemString(parent);
        m_timbType.ID = static_cast<int>(m_treeTimb->GetItemLong(parent));
        ReadSelectedMaterial(static_cast<int>(m_treeTimb->GetItemLong(selected)));
    }
    else if (depth == LevelType)
    {
        m_timbType.Name = m_treeTimb->GetItemString(selected);
        m_timbType.ID = static_cast<int>(m_treeTimb->GetItemLong(selected));
        m_timb.Init();
    }
    else if (depth == LevelRoot)
    {
        m_timbType.Init();
        m_timb.Init();
    }
    ResetGridTimb(m_timbType, m_timb);
}

int CQvUiStuffListDlg::OnGridNotify(wxPropertyGridEvent& event)
{
    wxPGProperty* item = event.GetProperty();
    if (item == m_items.type)
    {
        // The binding has already written the chosen name into m_timbType.Name.
        TimbNode key;
        key.Name = m_timbType.Name;
        if (const TimbNode* node = m_bsDataAdmin.FindTimbTypeNode(key))
            m_timbType.ID = node->Id;
        m_timb.Init();
        ResetGridTimb(m_timbType, m_timb);
        TreeSelectItem(m_timbType, m_timb);
    }
    else if (item == m_items.name)
    {
        m_timb.Init();
        m_timb.SetStuffName(m_grid->GetItemString(m_items.name));
        TimbNode typeKey;
        typeKey.Name = m_timbType.Name;
        TimbNode key;
        key.Name = m_timb.GetStuffName();
        if (const TimbNode* node = m_bsDataAdmin.FindTimbNode(typeKey, key))
            m_timb.ReadData(node->Id, nullptr);
        ResetGridTimb(m_timbType, m_timb);
        TreeSelectItem(m_timbType, m_timb);
    }
    return 0;
}

void CQvUiStuffListDlg::RunEditor(int mode)
{
    CQvUiStuffInfoDlg editor(this);
    editor.m_nMode = mode;
    editor.m_timbType = m_timbType;
    if (mode == CQvUiStuffInfoDlg::ModeModify)
        editor.m_timb = m_timb;
    editor.DoModal();
    if (editor.m_bCatalogChanged)
    {
        m_timbType = editor.m_timbType;
        m_timb = editor.m_timb;
    }
    // Read anew also without a save of this editor: it may have met another user's
    // change or delete, and the grid and OK show what is stored now.
    ShowUIData();
}

void CQvUiStuffListDlg::OnBtnAdd()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    RunEditor(CQvUiStuffInfoDlg::ModeAdd);
}

void CQvUiStuffListDlg::OnBtnModify()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    if (m_timb.ID == 0)
    {
        Nerova::ShowMessage("请选择某一材质！", MessageIcon::Exclamation);
        return;
    }
    RunEditor(CQvUiStuffInfoDlg::ModeModify);
}

void CQvUiStuffListDlg::OnBtnDel()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    const wxTreeItemId selected = m_treeTimb->GetSelection();
    if (!selected.IsOk())
        return;
    const int depth = m_treeTimb->GetItemDepth(selected);
    if (depth == LevelMaterial)
    {
        CString text = "确定要删除该材质 \"" + m_timb.GetStuffName() + "\" 吗?";
        if (Nerova::ShowMessage(text, MessageIcon::Exclamation, Nerova::MessageButtons::OkCancel) !=
            Nerova::IDOK)
            return;
        DeleteShownMaterial();
    }
    else if (depth == LevelType)
    {
        if (m_treeTimb->ItemHasChildren(selected))
        {
            Nerova::ShowMessage("请先删除该类型下的材质！", MessageIcon::Exclamation);
            return;
        }
        // The administrator tests the database again: another user may have added a
        // material since the tree was read. Either way the tree is read anew, so it
        // shows such a material.
        if (m_bsDataAdmin.DeleteTimberingType(m_timbType))
            Nerova::ShowMessage("删除成功！", MessageIcon::Information);
        ShowUIData();
    }
}

void CQvUiStuffListDlg::DeleteShownMaterial()
{
    // The material as the grid shows it: deleted only while it is still stored so, or
    // after the user saw who changed it and confirmed.
    if (!m_shownVersion)
        return; // nothing shown yet
    envcat::MaterialVersion shown = *m_shownVersion;
    for (;;)
    {
        envcat::MaterialCheck check;
        switch (envcat::DeleteMaterialIfUnchanged(m_bsDataAdmin, m_timb, shown, check))
        {
        case envcat::CheckedDelete::Deleted:
            Nerova::ShowMessage("删除成功！", MessageIcon::Information);
            m_timb.Init();
            ShowUIData();
            return;
        case envcat::CheckedDelete::Failed:
            return;
        case envcat::CheckedDelete::DatabaseError:
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
            return;
        case envcat::CheckedDelete::Changed:
            if (envcat::AskAboutConflict("材质", check.Kind, check.By,
                                         "仍要删除该材质吗？\r\n选择“确定”删除，选择“取消”保留。"))
            {
                shown = check.Current;
                continue;
            }
            // The tree is read again and selects the material, which reads it: the grid
            // shows it as it is stored now.
            ShowUIData();
            return;
        case envcat::CheckedDelete::Gone:
            envcat::TellAboutConflict("材质", check.Kind, check.By, "列表将重新读取。");
            m_timb.Init();
            ShowUIData();
            return;
        }
    }
}

void CQvUiStuffListDlg::UpdateActionUI(int state)
{
    if (state == ActionFromRecords)
        state = m_timb.ID >= 1 ? ActionMaterial : m_timbType.ID >= 1 ? ActionType : ActionCatalog;
    if (state != ActionCatalog && state != ActionType && state != ActionMaterial)
        return;
    const bool bDelete = state == ActionType || state == ActionMaterial;
    const bool bModify = state == ActionMaterial;
    // A catalog the user may only read offers no writing command.
    const bool bWrite = !Nerova::IsSettingsCatalogReadOnly();
    m_btnAdd->Enable(bWrite);
    m_btnDel->Enable(bDelete && bWrite);
    m_btnModify->Enable(bModify && bWrite);
    if (!m_pMenuAry)
        return;
    for (stuMenuItem& menuItem : *m_pMenuAry)
    {
        if (menuItem.nID == ID_QVMENU_DELETE)
            menuItem.bEnable = bDelete && bWrite ? 1 : 0;
        else if (menuItem.nID == ID_QVMENU_MODIFY)
            menuItem.bEnable = bModify && bWrite ? 1 : 0;
        else if (menuItem.nID == ID_QVMENU_ADD)
            menuItem.bEnable = bWrite ? 1 : 0;
    }
}

bool CQvUiStuffListDlg::CheckData()
{
    if (m_timb.ID >= 1 || !m_pMateralData)
        return true;
    Nerova::ShowMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
    return false;
}

void CQvUiStuffListDlg::GetData(CQVMateralData* data)
{
    data->SetStuffName(m_timb.GetStuffName());
    data->SetStuffID(m_timb.ID);
    data->SetGMD(m_timb.GetGMD());
    data->SetBRr(m_timb.GetBRr());
    data->SetDrXs(m_timb.GetDrXs());
}

void CQvUiStuffListDlg::OnOK()
{
    if (!envcat::material::ReadMaterial(m_items, m_timb))
        return;
    if (!CheckData())
        return;
    if (m_pMateralData)
        GetData(m_pMateralData);
    EndDialog(Nerova::IDOK);
}
