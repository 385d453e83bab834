#include "CQvUiBSListDlg.h"
#include "CQvUiBSBoundaryDlg.h"

#include "CatalogHistory.h"
#include "ConstructionPicture.h"
#include "DialogResources.h"
#include "DisplayText.h"
#include "LimitStatus.h"
#include "QVMessage.h"
#include "QvUiPlaceholder.h"
#include "QvUiResources.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "SectionPicture.h"
#include "ThermalBridges.h"
#include "WallReason.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using Nerova::MessageIcon;
using BSNode = CQVBSDataAdmin::tagBSNode;
using namespace XTResize;

namespace
{
// Client size of the template's absolute layout, in pixels.
const wxSize kClientSize(930, 610);

const char* const kPlacementName = "围护结构对话框位置";
// What a refused coefficient text is told, after the edit's label.
const char* const kCoefficientText = "请输入一个大于 0 的数。";
// Background of a coefficient edit whose text is not a usable value.
const wxColour kRefusedBackground(255, 214, 214);

// Gives the focus to the next (or previous) sibling that takes it from the keyboard,
// in tab order, wrapping around.
void FocusNextControl(wxWindow* from, bool bForward)
{
    const wxWindowList& siblings = from->GetParent()->GetChildren();
    std::vector<wxWindow*> order(siblings.begin(), siblings.end());
    if (!bForward)
        std::reverse(order.begin(), order.end());
    const auto self = std::find(order.begin(), order.end(), from);
    if (self == order.end())
        return;
    std::rotate(order.begin(), self, order.end());
    for (auto it = order.begin() + 1; it != order.end(); ++it)
    {
        wxWindow* w = *it;
        if (w->IsShown() && w->IsEnabled() && !w->IsTopLevel() && w->AcceptsFocusFromKeyboard())
        {
            w->SetFocus();
            return;
        }
    }
}
} // namespace

CQvUiBSListDlg::CQvUiBSListDlg(wxWindow* parent)
    : CXTResizeDialog("IDD_BSLIST", parent), m_hIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG))
{
    m_crXs.Init();
    m_bSelectMode = selectNone;
}

CQvUiBSListDlg::CQvUiBSListDlg(const CQVCrXs& crXs, wxWindow* parent)
    : CXTResizeDialog("IDD_BSLIST", parent), m_hIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG))
{
    for (int i = 0; i < CQVCrXs::kCount; ++i)
        m_crXs[i] = crXs[i];
    m_bSelectMode = selectWall;
}

CQvUiBSListDlg::~CQvUiBSListDlg()
{
    CCtrlMenumGlobalSetting::ResumeDefult();
}

void CQvUiBSListDlg::SetCrXs(const CQVWallData& wall)
{
    m_crXs.SetNHrXs(wall.GetNHrXsData());
    m_crXs.SetWHrXs(wall.GetWHrXsData());
    m_crXs.SetDjWHrXs(wall.GetDjWHrXsData());
}

void CQvUiBSListDlg::DoDataExchange(CDataExchange* pDX)
{
    CXTResizeDialog::DoDataExchange(pDX);
    DDX_Text(pDX, "IDC_EDT_HRXS_WBMDJ", m_dHrxsWbmDj);
    DDX_Text(pDX, "IDC_EDT_HRXS_WBM", m_dHrxsWbm);
    DDX_Text(pDX, "IDC_EDT_HRXS_NBM", m_dHrxsNbm);
}

bool CQvUiBSListDlg::PreTranslateMessage(wxKeyEvent& event)
{
    m_toolTip.RelayEvent();
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        const wxWindow* focus = wxWindow::FindFocus();
        if (focus && (focus == m_edtHrxsWbm || focus == m_edtHrxsNbm))
        {
            // Enter in these two edits only takes their values over; in the outer-winter
            // edit it goes on to the default button. A refused text is reported now.
            if (CheckCoefficientEdits())
                UpdateData(true);
            return true;
        }
        if (IsNameGridFocused() && event.GetModifiers() == wxMOD_NONE)
        {
            // The grid would move its cursor down; in the names grid Enter chooses the
            // current row, as the default button does.
            PressDefaultButton();
            return true;
        }
        // Enter in another edit (the outer-winter one included) is the dialog's normal
        // processing: the default button.
    }
    return CXTResizeDialog::PreTranslateMessage(event);
}

int CQvUiBSListDlg::DoModal()
{
    CQVContextResourceOverride resources(Nerova::GetDialogsResourceModule());
    if (!IsCreated())
    {
        if (!CreateFromTemplate())
            return -1;
        SetClientSize(kClientSize);
    }
    return CXTResizeDialog::DoModal();
}

void CQvUiBSListDlg::FindControls()
{
    m_edtHrxsWbm = XRCCTRL(*this, "IDC_EDT_HRXS_WBM", wxTextCtrl);
    m_edtHrxsWbmDj = XRCCTRL(*this, "IDC_EDT_HRXS_WBMDJ", wxTextCtrl);
    m_edtHrxsNbm = XRCCTRL(*this, "IDC_EDT_HRXS_NBM", wxTextCtrl);
    m_chkAutoCal = XRCCTRL(*this, "IDC_CHK_AUTOCAL", wxCheckBox);
    m_btnAdd = XRCCTRL(*this, "IDC_BTN_ADD", wxButton);
    m_btnModify = XRCCTRL(*this, "IDC_BTN_MODIFY", wxButton);
    m_btnDel = XRCCTRL(*this, "IDC_BTN_DEL", wxButton);
    m_btnCopy = XRCCTRL(*this, "IDC_BTN_COPY", wxButton);
    m_btnCal = XRCCTRL(*this, "IDC_BTN_CAL", wxButton);
    m_btnTimb = XRCCTRL(*this, "IDC_BTN_TIMB", wxButton);
    m_btnQuery = XRCCTRL(*this, "IDC_BUTTON_QUERY", wxButton);
    m_treeBS = new CMutiTreeCtrl;
    m_treeBS->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_TREE_BS"));
    m_stcDemoBmp = new CPictureCtrl;
    m_stcDemoBmp->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_STCDEMOBMP"), wxBORDER_SIMPLE);
    m_stcDemoBmp->SetFit(true);
}

void CQvUiBSListDlg::BindHandlers()
{
    m_treeBS->Bind(wxEVT_TREE_SEL_CHANGED,
                   [this](wxTreeEvent& e)
                   {
                       e.Skip();
                       OnSelchangedTreeBs();
                   });
    m_btnAdd->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnAdd(); });
    m_btnModify->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnModify(); });
    m_btnDel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnDel(); });
    m_btnCopy->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnCopy(); });
    m_btnCal->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnCal(); });
    m_btnTimb->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBtnTimb(); });
    m_btnQuery->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButtonQuery(); });
    m_chkAutoCal->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnBtnAutoCal(); });
    m_edtHrxsNbm->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsNbm(); });
    m_edtHrxsWbm->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsWbm(); });
    m_edtHrxsWbmDj->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsWbmDj(); });
    m_stcDemoBmp->Bind(wxEVT_QVPICTURE_CLICKED,
                       [this](wxCommandEvent&) { OnStnClickedStcdemobmp(); });
    // The context-menu commands reach the handlers whether or not the buttons are on.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnBtnAdd(); }, ID_QVMENU_ADD);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnBtnModify(); }, ID_QVMENU_MODIFY);
    // The menu's "删除围护结构" deletes a construction only, never the type the button
    // and the Delete key delete when no construction is current.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&)
        {
            if (m_bsCode.ID == 0 && !Nerova::IsSettingsCatalogReadOnly())
            {
                Nerova::ShowMessage("请选择要删除的围护结构！", MessageIcon::Exclamation);
                return;
            }
            OnBtnDel();
        },
        ID_QVMENU_DELETE);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnBtnCopy(); }, ID_QVMENU_COPY);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnMenuSheet(); }, ID_QVMENU_SHEET);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) { envcat::ChooseTypeBoundary(this, m_bsType, m_bsCategory.Name); },
        ID_QVMENU_BOUNDARY);
}

bool CQvUiBSListDlg::OnInitDialog()
{
    const bool bFirst = m_treeBS == nullptr;
    if (bFirst)
        FindControls();
    CXTResizeDialog::OnInitDialog();

    wxIconBundle icons;
    icons.AddIcon(m_hIcon);
    icons.AddIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG, 16));
    SetIcons(icons);

    if (bFirst)
        m_toolTip.Create(this, true);
    m_toolTip.Activate(true);
    m_toolTip.SetAutoPopDelay(10000);
    m_toolTip.SetMaxTipWidth(150);
    m_toolTip.AddTool(m_btnAdd, "添加");
    m_toolTip.AddTool(m_btnModify, "修改");
    m_toolTip.AddTool(m_btnDel, "删除");
    m_toolTip.AddTool(m_btnCopy, "复制");
    m_toolTip.AddTool(m_btnCal, "计算");
    m_toolTip.AddTool(m_btnTimb, "材质管理");
    // A catalog the user may only read: the writing buttons say why they are disabled.
    if (Nerova::IsSettingsCatalogReadOnly())
        for (wxButton* b : {m_btnAdd, m_btnModify, m_btnDel, m_btnCopy})
            m_toolTip.AddTool(b, Nerova::kCatalogReadOnlyText);

    m_btnAdd->SetBitmap(Nerova::LoadQVIcon(IDI_QV_ADD, 16));
    m_btnModify->SetBitmap(Nerova::LoadQVIcon(IDI_QV_MODIFY, 16));
    m_btnDel->SetBitmap(Nerova::LoadQVIcon(IDI_QV_DELETE, 16));
    m_btnCopy->SetBitmap(Nerova::LoadQVIcon(IDI_QV_COPY, 16));
    m_btnCal->SetBitmap(Nerova::LoadQVIcon(IDI_QV_CALCULATE, 16));
    m_btnTimb->SetBitmap(Nerova::LoadQVIcon(IDI_QV_MATERIAL, 16));
    m_chkAutoCal->SetValue(true);
    SetWindowText(Nerova::ReadOnlyTitle(Nerova::FromWx(GetTitle())));

    DrawUI();
    if (bFirst)
        BindHandlers();
    ShowUIData();

    m_gridBSName->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSListMenuAry());
    CCtrlMenumGlobalSetting::Attach("围护结构");

    SetResize(m_treeBS, SZ_TOP_LEFT, SZ_BOTTOM_LEFT);
    SetResize(m_gridBSName, SZ_TOP_LEFT, SZ_MIDDLE_RIGHT);
    SetResize(m_gridBSTimb, SZ_MIDDLE_LEFT, SZ_BOTTOM_RIGHT);
    SetResize(m_stcDemoBmp, SZ_MIDDLE_RIGHT, SZ_BOTTOM_RIGHT);
    for (wxWindow* button : {static_cast<wxWindow*>(m_btnAdd), static_cast<wxWindow*>(m_btnModify),
                             static_cast<wxWindow*>(m_btnDel), static_cast<wxWindow*>(m_btnCopy),
                             static_cast<wxWindow*>(m_btnTimb)})
        SetResize(button, SZ_TOP_RIGHT, SZ_TOP_RIGHT);
    for (wxWindow* button :
         {GetDlgItem("IDC_BUTTON_QUERY"), FindWindow(wxID_OK), FindWindow(wxID_CANCEL)})
        SetResize(button, SZ_BOTTOM_RIGHT, SZ_BOTTOM_RIGHT);
    SetResize(GetDlgItem("IDC_STC_LIMIT"), SZ_BOTTOM_LEFT, SZ_BOTTOM_LEFT);

    const bool bReadOnly = m_bSelectMode == selectWall;
    m_edtHrxsWbm->SetEditable(!bReadOnly);
    m_edtHrxsWbmDj->SetEditable(!bReadOnly);
    m_edtHrxsNbm->SetEditable(!bReadOnly);

    AutoLoadPlacement(kPlacementName);
    return true;
}

void CQvUiBSListDlg::DrawUI()
{
    if (!m_gridBSName)
    {
        m_gridBSName = new CQvUiReportControl;
        m_gridBSName->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_LIST_BSNAME"));
        m_gridBSName->AddColumn("名称", 100);
        m_gridBSName->AddColumn("传热系数(夏)(W/㎡·K)", 80);
        m_gridBSName->AddColumn("传热系数(冬)(W/㎡·K)", 80);
        m_gridBSName->AddColumn("传热系数(内)(W/㎡·K)", 80);
        m_gridBSName->AddColumn("传热衰减", 80);
        m_gridBSName->AddColumn("传热延迟(h)", 80);
        // With thermal bridges: the average coefficient Km (winter), saying so.
        m_gridBSName->AddColumn("平均传热系数Km(冬)(W/㎡·K)", 120);
        m_gridBSName->EnableSort(false);
        // The row under the cursor is current: the arrow keys, and a click or right click
        // (which move the cursor first), make it so before anything acts on it.
        m_gridBSName->Bind(wxEVT_QVREPORT_SELCHANGED,
                           [this](wxCommandEvent& e)
                           {
                               OnBSNameCLick(e.GetInt());
                               m_nRowTakenByCursor = e.GetInt();
                               CallAfter([this] { m_nRowTakenByCursor = -1; });
                           });
        m_gridBSName->Bind(wxEVT_QVREPORT_CLICK,
                           [this](wxCommandEvent& e)
                           {
                               // The click that moved the cursor has made its row current.
                               if (e.GetInt() < 0 || e.GetInt() != m_nRowTakenByCursor)
                                   OnBSNameCLick(e.GetInt());
                           });
        m_gridBSName->Bind(wxEVT_QVREPORT_DBLCLICK,
                           [this](wxCommandEvent& e) { OnBSNameDbClk(e.GetInt()); });
        m_gridBSName->Bind(wxEVT_QVREPORT_DELETEKEY,
                           [this](wxCommandEvent&) { OnDeleteKeyClick(); });

        m_gridBSTimb = new CQvUiReportControl;
        m_gridBSTimb->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_LIST_BSTIMB"));
        m_gridBSTimb->AddColumn("材质名称(外-内)", 100);
        m_gridBSTimb->AddColumn("厚度(mm)", 80);
        m_gridBSTimb->AddColumn("导热修正系数", 80);
        m_gridBSTimb->EnableSort(false);
        m_gridBSTimb->Bind(wxEVT_QVREPORT_DBLCLICK,
                           [this](wxCommandEvent& e) { OnBSTimbDbClk(e.GetInt()); });
        // Tab (Shift+Tab) goes on to the next (previous) control at once instead of
        // walking the cells of a row: these grids choose rows, not cells.
        for (CQvUiReportControl* grid : {m_gridBSName, m_gridBSTimb})
        {
            grid->Bind(wxEVT_GRID_TABBING,
                       [grid](wxGridEvent& e) { FocusNextControl(grid, !e.ShiftDown()); });
        }
    }
    m_dHrxsWbm = m_crXs.GetWHrXs();
    m_dHrxsWbmDj = m_crXs.GetDjWHrXs();
    m_dHrxsNbm = m_crXs.GetNHrXs();
    UpdateData(false);
}

void CQvUiBSListDlg::ShowUIData()
{
    for (;;)
    {
        m_bFillingTree = true;
        m_treeBS->DeleteAllItems();
        m_bFillingTree = false;

        ReadAnchor();

        m_bFillingTree = true;
        _InitLabelTree(m_bsDataAdmin.GetBSNodes(1), wxTreeItemId());
        m_bFillingTree = false;
        // A tree that could not be read completely is not shown as the catalog.
        if (!m_bsDataAdmin.IsBSNodesRead())
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        // The selection handler sets the records from the selected item; the grids are
        // refreshed once, right after it, not also inside it.
        m_bSelectingInRefresh = true;
        TreeSelectItem(m_bsCategory, m_bsType);
        m_bSelectingInRefresh = false;
        // Evaluated, unless a coefficient edit holds a text that is no usable value.
        ResetGridBSC(AreCoefficientsUsable());

        // A type whose constructions were read and are none is removed; a failed read
        // never removes anything.
        if (m_bsType.ID == 0 || !m_bWallDataRead || m_wallDataAry.GetSize() > 0)
            break;
        m_bsDataAdmin.DeleteBSType(m_bsType);
        AnchorAfterDelete(Deleted::Type);
    }
}

void CQvUiBSListDlg::_InitLabelTree(BSNode* node, const wxTreeItemId& parent)
{
    m_treeBS->InsertNodes(node, parent);
}

void CQvUiBSListDlg::TreeSelectItem(CQVBSCategory& category, CQVBSType& type)
{
    const wxTreeItemId root = m_treeBS->GetRootItem();
    if (!root.IsOk())
        return;
    wxTreeItemId candidate = root;
    if (m_treeBS->ItemHasChildren(root) && !category.Name.empty())
    {
        for (const wxTreeItemId& categoryItem : m_treeBS->GetChildItems(root))
        {
            if (m_treeBS->GetItemString(categoryItem) != category.Name)
                continue;
            candidate = categoryItem;
            if (m_treeBS->ItemHasChildren(categoryItem) && !type.Name.empty())
            {
                for (const wxTreeItemId& typeItem : m_treeBS->GetChildItems(categoryItem))
                {
                    if (m_treeBS->GetItemString(typeItem) == type.Name)
                    {
                        candidate = typeItem;
                        break;
                    }
                }
            }
            break; // the first category of that name, whether a type matched or not
        }
    }
    m_treeBS->EnsureVisible(candidate);
    // Selecting runs the selection handler; an item the tree already holds selected
    // (a new root is selected silently) gets the handler run here instead.
    if (m_treeBS->GetSelection() == candidate)
        OnSelchangedTreeBs();
    else
        m_treeBS->SelectItem(candidate);
}

void CQvUiBSListDlg::OnSelchangedTreeBs()
{
    if (m_bFillingTree)
        return;
    const wxTreeItemId selected = m_treeBS->GetSelection();
    if (!selected.IsOk())
        return;
    const int depth = m_treeBS->GetItemDepth(selected);
    const wxTreeItemId parent = m_treeBS->GetItemParent(selected);
    const int itemData = static_cast<int>(m_treeBS->GetItemLong(selected));
    const int parentData = parent.IsOk() ? static_cast<int>(m_treeBS->GetItemLong(parent)) : 0;
    if (depth == depthType)
        SelectType(parentData, itemData);
    else if (depth == depthCategory)
        SelectCategory(itemData);
    else if (depth == depthRoot)
        SelectRoot();
    if (depth >= depthRoot && depth <= depthType && !m_bSelectingInRefresh)
    {
        m_treeBS->SetFocus();
        ResetGridBSC(ShouldEvaluate());
    }
    m_treeBS->SetFocus();
}

bool CQvUiBSListDlg::IsAutoCal() const
{
    return m_chkAutoCal && m_chkAutoCal->GetValue();
}

bool CQvUiBSListDlg::AreCoefficientsUsable() const
{
    double value = 0;
    for (const wxTextCtrl* edit : {m_edtHrxsWbm, m_edtHrxsWbmDj, m_edtHrxsNbm})
        if (edit && !envcat::ParseSurfaceCoefficient(Nerova::FromWx(edit->GetValue()), value))
            return false;
    return true;
}

bool CQvUiBSListDlg::ShouldEvaluate() const
{
    return IsAutoCal() && AreCoefficientsUsable();
}

bool CQvUiBSListDlg::CheckCoefficientEdits()
{
    double value = 0;
    const std::pair<wxTextCtrl*, const char*> edits[] = {
        {m_edtHrxsWbm, "外表面换热系数(夏)"},
        {m_edtHrxsWbmDj, "外表面换热系数(冬)"},
        {m_edtHrxsNbm, "内表面换热系数"},
    };
    for (const auto& [edit, label] : edits)
    {
        if (envcat::ParseSurfaceCoefficient(Nerova::FromWx(edit->GetValue()), value))
            continue;
        Nerova::ShowMessage(CString(label) + kCoefficientText, MessageIcon::Exclamation);
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }
    return true;
}

void CQvUiBSListDlg::MarkCoefficientEdit(wxTextCtrl* edit, bool bUsable)
{
    edit->SetBackgroundColour(bUsable ? wxNullColour : kRefusedBackground);
    edit->Refresh();
}

bool CQvUiBSListDlg::IsNameGridFocused() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    if (!m_gridBSName || !focus || m_gridBSName->IsCellEditControlShown())
        return false;
    for (const wxWindow* w = focus; w && !w->IsTopLevel(); w = w->GetParent())
        if (w == m_gridBSName)
            return true;
    return false;
}

void CQvUiBSListDlg::PressDefaultButton()
{
    auto* button = dynamic_cast<wxButton*>(GetDefaultItem());
    if (!button || !button->IsEnabled() || !button->IsShown())
        return;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

void CQvUiBSListDlg::CalculateCRXS(bool bCal)
{
    m_bWallDataRead =
        m_bsDataAdmin.GetBSCodeCWallDataAryChecked(m_bsType, m_wallDataAry, bCal, m_crXs) != 0;
}

void CQvUiBSListDlg::FillLayerGrid(const CQVWallData& wall)
{
    wxGridUpdateLocker batch(m_gridBSTimb);
    m_gridBSTimb->RemoveAllRows();
    for (const CQVTimberingData& layer : wall.GetTimbering())
    {
        m_gridBSTimb->AddRow({layer.GetStuffName(), Nerova::DblToStr(layer.GetThick() * 1000, 2),
                              Nerova::DblToStr(layer.GetDrXsXz(), 2)});
    }
    m_gridBSTimb->Populate();
}

void CQvUiBSListDlg::ResetGridBSC(bool bCal)
{
    // The rows refer to elements of m_wallDataAry: they go before the array is rebuilt.
    // In a batch the grid lays itself out once, not once per added row.
    wxGridUpdateLocker namesBatch(m_gridBSName);
    wxGridUpdateLocker layersBatch(m_gridBSTimb);
    m_gridBSName->RemoveAllRows();
    m_gridBSTimb->RemoveAllRows();
    CalculateCRXS(bCal);
    std::vector<std::pair<int, double>> constructions;
    for (const CQVWallData& wall : m_wallDataAry)
        constructions.emplace_back(wall.BSCId, wall.DjCrXs);
    std::map<int, std::string> averages;
    const bool averagesRead = envcat::AverageCoefficientTexts(constructions, 2, averages);
    const auto average = [&](const CQVWallData& wall) -> CString
    {
        if (!averagesRead)
            return "热桥读取失败";
        const auto it = averages.find(wall.BSCId);
        return it == averages.end() ? CString() : CString(it->second);
    };
    for (CQVWallData& wall : m_wallDataAry)
    {
        // An evaluated wall without values says why where its numbers would be.
        if (bCal && m_bWallDataRead && !envcat::IsWallEvaluated(wall))
            m_gridBSName->AddRow({wall.Name, envcat::UndefinedWallReason(wall.BSCId), CString(),
                                  CString(), CString(), CString(), CString()},
                                 &wall);
        else
            m_gridBSName->AddRow({wall.Name, Nerova::DblToStr(wall.WallCharacter.CrXs, 2),
                                  Nerova::DblToStr(wall.DjCrXs, 2), Nerova::DblToStr(wall.NCrXs, 2),
                                  Nerova::DblToStr(wall.WallCharacter.CrSj, 2),
                                  Nerova::DblToStr(wall.WallCharacter.CrYc, 1), average(wall)},
                                 &wall);
    }
    m_gridBSName->Populate();
    m_gridBSTimb->Populate();

    for (int row = 0; row < m_gridBSName->GetRowCount(); ++row)
    {
        const auto* wall = static_cast<const CQVWallData*>(m_gridBSName->GetRowRecord(row));
        if (wall->BSCId != m_wallData.BSCId)
            continue;
        m_gridBSName->SetFocus();
        m_gridBSName->SetFocusedRow(row);
        TakeRow(*wall, m_bsDataAdmin);
        FillLayerGrid(m_wallData);
        break;
    }
    UpdateActionUI();
    ShowDemoBMP(m_bsType, m_bsCode);
    // The grid then lists what could be read (none of the type, or walls without
    // their layers): the user is told it is not the type's list.
    if (!m_bWallDataRead)
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
}

void CQvUiBSListDlg::OnBSNameCLick(int row)
{
    if (row < 0 || row >= m_gridBSName->GetRowCount())
        return;
    if (m_gridBSName->GetFocusedRow() != row) // a click has focused it already
        m_gridBSName->SetFocusedRow(row);
    else if (!m_gridBSName->IsInSelection(row, 0)) // the arrow keys move only the cursor
        m_gridBSName->SelectRow(row);
    TakeRow(*static_cast<const CQVWallData*>(m_gridBSName->GetRowRecord(row)), m_bsDataAdmin);
    // Listed with values, but its layers read now cannot be evaluated (a material was
    // deleted since, by another user or a restore): the list is read anew, so neither
    // the old values nor the old drawing stay.
    if (envcat::IsWallEvaluated(m_wallData) && !m_boundingStructure.GetDamage().empty())
    {
        ResetGridBSC(ShouldEvaluate());
        return;
    }
    FillLayerGrid(m_wallData);
    ShowDemoBMP(m_bsType, m_bsCode);
    UpdateActionUI();
}

void CQvUiBSListDlg::OnBSNameDbClk(int row)
{
    OnBSNameCLick(row);
    OnBtnModify();
}

void CQvUiBSListDlg::OnDeleteKeyClick()
{
    OnBtnDel();
}

void CQvUiBSListDlg::OnChangeCoefficient(wxTextCtrl* edit, int index)
{
    // No message while typing: an incomplete text ("-", "1e") is not an error yet. A
    // text that is no usable value marks the edit and lists the type without values;
    // m_crXs keeps the last accepted value, and the message comes when it is used.
    double value = 0;
    const bool bUsable = envcat::ParseSurfaceCoefficient(Nerova::FromWx(edit->GetValue()), value);
    MarkCoefficientEdit(edit, bUsable);
    if (bUsable)
        m_crXs[index] = value;
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    ResetGridBSC(ShouldEvaluate());
    edit->SetFocus();
    // GTK selects an edit's whole text when it gets the focus back: the next key would
    // replace what was typed so far. The caret goes back where the user left it.
    edit->SetSelection(from, to);
}

void CQvUiBSListDlg::OnChangeEdtHrxsNbm()
{
    OnChangeCoefficient(m_edtHrxsNbm, 2);
}

void CQvUiBSListDlg::OnChangeEdtHrxsWbm()
{
    OnChangeCoefficient(m_edtHrxsWbm, 0);
}

void CQvUiBSListDlg::OnChangeEdtHrxsWbmDj()
{
    OnChangeCoefficient(m_edtHrxsWbmDj, 1);
}

namespace
{
// The status line under the lists: the limit of the current construction for the
// location and building kind of the settings, its provenance as the tooltip; red unless
// it is met.
void ShowLimitStatus(wxWindow* dialog, const envcat::LimitStatus& status)
{
    auto* line = XRCCTRL(*dialog, "IDC_STC_LIMIT", wxStaticText);
    if (!line)
        return;
    line->SetLabel(wxString::FromUTF8(status.Line));
    line->SetToolTip(wxString::FromUTF8(status.Detail));
    line->SetForegroundColour(status.Result == envcat::Verdict::Passes
                                  ? wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)
                                  : wxColour(190, 20, 20));
}
} // namespace

void CQvUiBSListDlg::UpdateActionUI()
{
    envcat::LimitStatus status;
    if (m_gridBSName->HasFocusedRow() && m_bsCode.ID != 0 && m_wallData.BSCId == m_bsCode.ID)
        status = envcat::LimitStatusOf(m_wallData, m_bsType.Name, m_bsCategory.Name);
    ShowLimitStatus(this, status);

    const bool bRow = m_gridBSName->HasFocusedRow();
    const bool bWrite = !Nerova::IsSettingsCatalogReadOnly();
    m_btnModify->Enable(bRow && bWrite);
    m_btnDel->Enable(bRow && bWrite);
    m_btnCopy->Enable(bRow && bWrite);
    m_btnCal->Enable(bRow);
    m_btnAdd->Enable(m_bsCategory.ID != 0 && bWrite);
}

void CQvUiBSListDlg::ShowDemoBMP(CQVBSType& type, CQVBSCode& code)
{
    m_stcDemoBmp->FreePicture();
    if (code.BSTId == 0)
        return;
    const CString picture = envcat::PictureToShow(m_bsDataAdmin, type, code);
    if (!picture.empty())
    {
        m_stcDemoBmp->Load(picture);
        return;
    }
    // Neither picture exists: the construction's section, drawn from its layers; layers
    // that cannot be evaluated are not drawn.
    if (m_wallData.BSCId == code.ID && code.ID != 0 &&
        (m_boundingStructure.BSCId != code.ID || m_boundingStructure.GetDamage().empty()))
        envcat::ShowSectionPicture(m_stcDemoBmp, m_wallData, nullptr);
}

void CQvUiBSListDlg::OnBtnCal()
{
    if (CheckCoefficientEdits())
        ResetGridBSC(true);
}

void CQvUiBSListDlg::OnBtnAutoCal()
{
    ResetGridBSC(ShouldEvaluate());
}

void CQvUiBSListDlg::OnOK()
{
    if (!CheckCoefficientEdits())
        return;
    if (m_bSelectMode == selectWall && m_bsCode.Name.empty())
    {
        Nerova::ShowMessage("请选择一种围护结构！", MessageIcon::Plain);
        return;
    }
    if (!EvaluateForHandOn())
        return;
    CXTResizeDialog::OnOK();
}

bool CQvUiBSListDlg::EvaluateForHandOn()
{
    // What is handed on is the current construction evaluated with the coefficients
    // shown, whether or not the grid was evaluated, and never a wall with undefined values.
    switch (EvaluateCurrent(m_bsDataAdmin, m_crXs))
    {
    case Evaluation::Nothing:
    case Evaluation::Evaluated:
        return true;
    case Evaluation::Undefined:
        // The list shows why, not the values it had when it was read.
        ResetGridBSC(ShouldEvaluate());
        Nerova::ShowMessage("该围护结构无法计算，请检查其构造层！", MessageIcon::Exclamation);
        return false;
    case Evaluation::ReadFailed:
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return false;
    case Evaluation::Gone:
        Nerova::ShowMessage("该围护结构已不存在！", MessageIcon::Exclamation);
        AnchorAfterDelete(Deleted::Construction);
        ShowUIData();
        return false;
    }
    return false;
}

void CQvUiBSListDlg::OnDestroy()
{
    CXTResizeDialog::OnDestroy(); // saves the placement
    m_bsDataAdmin.Release();
}
