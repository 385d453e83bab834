#include "CQvUiBSInfoDlg.h"

#include "CQVBoundary.h"

#include "ConstructionEvaluation.h"

#include "ADODatabase.h"
#include "CQVEnviroment.h"
#include "CQvUiBSInfoDlgConflict.h"
#include "CatalogHistory.h"
#include "ConstructionPicture.h"
#include "ConstructionSave.h"
#include "DisplayText.h"
#include "EnvelopeGrid.h"
#include "FileCheck.h"
#include "MoistureCheck.h"
#include "NumberText.h"
#include "PictureJpeg.h"
#include "QVMessage.h"
#include "QvUiEditText.h"
#include "QvUiPlaceholder.h"
#include "QvUiResources.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "RecordSourceGrid.h"
#include "SectionPicture.h"
#include "ThicknessCorrection.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using Nerova::MessageIcon;
using TimbNode = CQVBSDataAdmin::tagTimbNode;

namespace
{
// Shows the moisture line (its tooltip holds it whole) in the room the label has: a
// line wider than that (a long result, thin layers with a condensation plane) is
// wrapped onto up to three lines, instead of being cut off at the buttons beside it.
void FitMoistureLine(wxStaticText* label, wxWindow* dialog)
{
    if (!label)
        return;
    const wxString whole = label->GetToolTipText();
    const int room = label->GetSize().x;
    const auto width = [label](const wxString& text)
    {
        int w = 0;
        label->GetTextExtent(text, &w, nullptr);
        return w;
    };
    // The pieces a line may be broken between: Chinese text breaks between any two
    // characters, but not before a closing mark; a run of other characters (a number
    // with its unit) stays whole.
    static const wxString kNoLineStart = Nerova::ToWx("，。；：）」、");
    std::vector<wxString> pieces;
    bool inRun = false;
    for (const wxUniChar c : whole)
    {
        const bool wide = c.GetValue() >= 0x2E80;
        if (pieces.empty() || (wide && kNoLineStart.Find(c) == wxNOT_FOUND) ||
            (!wide && !inRun && c != ' '))
            pieces.emplace_back();
        pieces.back() += c;
        inRun = !wide && c != ' ';
    }
    constexpr int kMaxLines = 3;
    std::vector<wxString> lines(1);
    for (const wxString& piece : pieces)
    {
        if (!lines.back().empty() && width(lines.back() + piece) > room &&
            static_cast<int>(lines.size()) < kMaxLines)
            lines.emplace_back();
        lines.back() += piece;
    }
    wxString shown;
    for (const wxString& line : lines)
        shown += (shown.empty() ? "" : "\n") + line;
    if (shown == label->GetLabel())
        return;
    label->SetLabel(shown);
    dialog->Layout();
}

const char* const kExists = "该名称的围护结构已经存在！\r\n[%s] - [%s]";
const char* const kChooseMaterial = "请选择某一具体的材质！";
const char* const kEnterName = "请输入围护结构的名称！";
const char* const kEnterTypeName = "请输入围护结构类型的名称！";
const char* const kNoLayers = "请至少添加一层材质！";
const char* const kBadThickness = "厚度请输入一个不小于 0 的数。";
const char* const kBadFactor = "导热修正系数请输入一个大于 0 的数。";
const char* const kPictureCopyFailed = "演示图片复制失败！";

const wxColour kRed(255, 0, 0);
const wxColour kGreen(0, 255, 0);
const wxColour kBlue(0, 0, 255);

// A layer cell that may go into a composition list: a plain finite number, a
// thickness not below 0, a correction factor above 0 (a factor of 0 makes every
// result undefined). A list separator or letters would shift or break the stored
// lists of every later layer.
bool IsLayerValue(int col, const CString& text)
{
    double value = 0;
    if (!Nerova::ParseWholeNumber(text, value))
        return false;
    return col == CQvUiBSInfoDlg::posXzXs ? value > 0.0 : value >= 0.0;
}

const char* LayerValueMessage(int col)
{
    return col == CQvUiBSInfoDlg::posXzXs ? kBadFactor : kBadThickness;
}

// Selects the property-grid item and puts the keyboard focus into its editor, so the
// user can type the correction at once. A message box that just closed hands the focus
// back to the window it came from afterwards: the focus is set again then.
void FocusItemEditor(CQvUiPropertyGrid* grid, wxPGProperty* item)
{
    auto focus = [grid, item]
    {
        grid->SelectProperty(item, true);
        if (wxWindow* editor = grid->GetEditorControl())
            editor->SetFocus();
    };
    focus();
    grid->CallAfter(focus);
}

} // namespace

CQvUiBSInfoDlg::CQvUiBSInfoDlg(wxWindow* parent) : CDialog("IDD_BSINFO", parent) {}

CQvUiBSInfoDlg::~CQvUiBSInfoDlg()
{
    CCtrlMenumGlobalSetting::ResumeDefult();
}

void CQvUiBSInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

bool CQvUiBSInfoDlg::PreTranslateMessage(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
    {
        const wxWindow* focus = wxWindow::FindFocus();
        if (focus && (focus == m_edtHrXsWbm || focus == m_edtHrXsNbm))
        {
            CalculateCRXS();
            return true;
        }
    }
    return CDialog::PreTranslateMessage(event);
}

bool CQvUiBSInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    DrawUI();
    ShowUIData();
    // The construction as the editor shows it, its source included.
    envcat::RememberEditorVersion(*this);
    m_edtNCrXs->SetEditable(false);
    m_edtCrYc->SetEditable(false);
    m_edtCrSj->SetEditable(false);
    return true;
}

void CQvUiBSInfoDlg::DrawUI()
{
    if (!m_bUiDrawn)
    {
        m_bUiDrawn = true;
        m_edtNCrXs = XRCCTRL(*this, "IDC_EDT_NCRXS", wxTextCtrl);
        m_edtDjCrXs = XRCCTRL(*this, "IDC_EDT_DJCRXS", wxTextCtrl);
        m_edtHrXsWbmDj = XRCCTRL(*this, "IDC_EDT_HRXS_WBM_DJ", wxTextCtrl);
        m_edtHrXsWbm = XRCCTRL(*this, "IDC_EDT_HRXS_WBM", wxTextCtrl);
        m_edtHrXsNbm = XRCCTRL(*this, "IDC_EDT_HRXS_NBM", wxTextCtrl);
        m_edtCrYc = XRCCTRL(*this, "IDC_EDT_CRYC", wxTextCtrl);
        m_edtCrXs = XRCCTRL(*this, "IDC_EDT_CRXS", wxTextCtrl);
        m_edtCrSj = XRCCTRL(*this, "IDC_EDT_CRSJ", wxTextCtrl);
        m_btnExecute = XRCCTRL(*this, "IDC_BTN_EXECUTE", wxButton);
        m_stcMoisture = XRCCTRL(*this, "IDC_STC_MOISTURE", wxStaticText);
        if (m_stcMoisture)
            m_stcMoisture->Bind(wxEVT_SIZE,
                                [this](wxSizeEvent& event)
                                {
                                    event.Skip();
                                    CallAfter([this] { FitMoistureLine(m_stcMoisture, this); });
                                });

        m_grid = new CQvUiPropertyGrid;
        m_grid->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_BS_GRID"));
        m_grid->ApplyTheme(Nerova::GetPropertyTheme());
        wxPGProperty* category = m_grid->AddCategory("围护结构", true);
        m_itemCategory = m_grid->AddTextItem(category, "围护结构大类", nullptr);
        m_grid->SetPropertyReadOnly(m_itemCategory, true);
        m_itemType = m_grid->AddTextItem(category, "围护结构类型", &m_bsType.Name);
        m_itemName = m_grid->AddTextItem(category, "围护结构名称", &m_bsCode.Name);
        envcat::AddSourceItems(m_grid, m_source);
        envcat::AddEnvelopeItems(m_grid, m_envelope);
        m_grid->SetSplitterLeft();

        m_gridTimbOfBS = new CQvUiReportControl;
        m_gridTimbOfBS->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_GRID_TIMBOFBS"), true);
        m_gridTimbOfBS->AddColumn("材质名称(外-内)", 100, false);
        m_gridTimbOfBS->AddColumn("厚度(mm)", 80, true);
        m_gridTimbOfBS->AddColumn("导热修正系数", 80, true);
        m_gridTimbOfBS->AllowEdit(true);
        m_gridTimbOfBS->EnableSort(false);

        m_treeTimb = new CMutiTreeCtrl;
        m_treeTimb->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_TREE_TIMB"));

        m_stcDemoBmp = new CPictureCtrl;
        m_stcDemoBmp->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_STC_DEMOBMP"),
                                      wxBORDER_SIMPLE);
        m_stcDemoBmp->SetFit(true);

        m_edtCrXs->SetForegroundColour(kRed);
        m_edtCrSj->SetForegroundColour(kGreen);
        m_edtCrYc->SetForegroundColour(kBlue);
        m_edtDjCrXs->SetForegroundColour(kRed);
        m_edtNCrXs->SetForegroundColour(kRed);

        BindHandlers();
        Layout();
        GetSizer()->SetSizeHints(this);
    }

    m_edtNCrXs->ChangeValue(Nerova::ToWx(FormatString("%.3f", m_crXs.GetNHrXs())));
    m_edtHrXsWbm->ChangeValue(Nerova::ToWx(FormatString("%.3f", m_crXs.GetWHrXs())));
    m_edtHrXsWbmDj->ChangeValue(Nerova::ToWx(FormatString("%.3f", m_crXs.GetDjWHrXs())));
    m_edtHrXsNbm->ChangeValue(Nerova::ToWx(FormatString("%.3f", m_crXs.GetNHrXs())));

    m_gridTimbOfBS->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSInfoMenuAry());
    CCtrlMenumGlobalSetting::Attach("材质");
    m_treeTimb->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSInfoAddMenuAry());
    m_treeTimb->RemoveCheckBoxes();
}

void CQvUiBSInfoDlg::BindHandlers()
{
    auto onButton = [this](const char* name, void (CQvUiBSInfoDlg::*handler)())
    {
        if (auto* button = XRCCTRL(*this, name, wxButton))
            button->Bind(wxEVT_BUTTON, [this, handler](wxCommandEvent&) { (this->*handler)(); });
    };
    onButton("IDC_BTN_ADDT", &CQvUiBSInfoDlg::OnBtnAddt);
    onButton("IDC_BTN_DELT", &CQvUiBSInfoDlg::OnBtnDelt);
    onButton("IDC_BUTTON_UPT", &CQvUiBSInfoDlg::OnButtonUpt);
    onButton("IDC_BUTTON_DOWNT", &CQvUiBSInfoDlg::OnButtonDownt);
    onButton("IDC_BTN_CAL_XJ", &CQvUiBSInfoDlg::OnBtnCalXj);
    onButton("IDC_BTN_CAL_DJ", &CQvUiBSInfoDlg::OnBtnCalDj);
    onButton("IDC_BTN_EXECUTE", &CQvUiBSInfoDlg::OnBtnExecute);
    onButton("IDC_BTN_SELECTDEMOBMP", &CQvUiBSInfoDlg::OnBtnSelectdemobmp);

    m_edtHrXsNbm->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsNbm(); });
    m_edtHrXsWbm->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsWbm(); });
    m_edtHrXsWbmDj->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdtHrxsWbmDj(); });

    m_treeTimb->Bind(wxEVT_TREE_ITEM_ACTIVATED, &CQvUiBSInfoDlg::OnDblclkTreeTimb, this);
    m_stcDemoBmp->Bind(wxEVT_QVPICTURE_CLICKED,
                       [this](wxCommandEvent&) { OnStnClickedStcdemobmp(); });

    m_gridTimbOfBS->Bind(wxEVT_QVREPORT_SELCHANGED,
                         [this](wxCommandEvent&) { OnTimbofbsSelChange(); });
    m_gridTimbOfBS->Bind(wxEVT_QVREPORT_VALUECHANGED, &CQvUiBSInfoDlg::OnLayerValueChanged, this);
    m_gridTimbOfBS->Bind(wxEVT_QVREPORT_DELETEKEY, [this](wxCommandEvent&) { OnDeleteKeyClick(); });
    // A thickness or factor is checked before the grid takes it, so a refused text
    // never replaces the cell's old one.
    m_gridTimbOfBS->Bind(wxEVT_GRID_CELL_CHANGING,
                         [this](wxGridEvent& event)
                         {
                             const int col = event.GetCol();
                             if ((col == posThick || col == posXzXs) &&
                                 !IsLayerValue(col, Nerova::FromWx(event.GetString())))
                             {
                                 event.Veto();
                                 Nerova::ShowMessage(LayerValueMessage(col), MessageIcon::Plain);
                                 return;
                             }
                             event.Skip();
                         });

    // The context-menu commands of both menus; no others.
    for (int id :
         {int(ID_QVMENU_ADD), int(ID_QVMENU_DELETE), int(ID_QVMENU_UP), int(ID_QVMENU_DOWN)})
        Bind(wxEVT_MENU, &CQvUiBSInfoDlg::OnMenuCommand, this, id);
}

void CQvUiBSInfoDlg::OnMenuCommand(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case ID_QVMENU_ADD:
        OnBtnAddt();
        break;
    case ID_QVMENU_DELETE:
        OnBtnDelt();
        break;
    case ID_QVMENU_UP:
        OnButtonUpt();
        break;
    case ID_QVMENU_DOWN:
        OnButtonDownt();
        break;
    default:
        break;
    }
}

void CQvUiBSInfoDlg::ShowUIData()
{
    if (m_nMode == modeAdd)
    {
        SetWindowText(Nerova::ReadOnlyTitle("添加围护结构信息"));
        m_btnExecute->SetLabel(Nerova::ToWx("添加"));
    }
    else if (m_nMode == modeModify)
    {
        SetWindowText(Nerova::ReadOnlyTitle(FormatString(
            "修改围护结构信息  修改:[%s]/[%s]", m_bsType.Name.c_str(), m_bsCode.Name.c_str())));
        m_btnExecute->SetLabel(Nerova::ToWx("修改"));
    }
    m_grid->SetItemString(m_itemCategory, m_bsCategory.Name);
    m_grid->UpdateBoundItems();
    // In add mode the editor starts from the browser's construction, its source too.
    if (!envcat::ShowSourceItems(m_grid, m_source, CQVRecordSource::kConstruction, m_bsCode.ID) ||
        !envcat::ShowEnvelopeItems(m_grid, m_envelope, m_bsCode.ID))
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);

    m_gridTimbOfBS->RemoveAllRows();
    for (int i = 0; i < m_boundingStructure.GetLayerCount(); ++i)
    {
        const CQVMateralData& material = m_boundingStructure.TimberingAry[i];
        m_gridTimbOfBS->AddRow({material.GetStuffName(),
                                Nerova::DblToStr(m_boundingStructure.GetLayerThick(i), 2),
                                Nerova::DblToStr(m_boundingStructure.GetLayerXzXs(i), 2),
                                Nerova::IntToStr(material.GetStuffID())});
    }
    m_gridTimbOfBS->Populate();
    CalculateCRXS();
    ShowDemoBMP(m_bsType, m_bsCode);

    m_treeTimb->DeleteAllItems();
    _InitTimbTree(m_bsDataAdmin.GetTimbNodes(1), wxTreeItemId());
    // A material tree that could not be read completely is not shown as the catalog.
    if (!m_bsDataAdmin.IsTimbNodesRead())
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
}

void CQvUiBSInfoDlg::_InitTimbTree(TimbNode* node, const wxTreeItemId& parent)
{
    m_treeTimb->InsertNodes(node, parent);
}

bool CQvUiBSInfoDlg::CommitPendingEdits()
{
    if (m_bCommitting)
        return true;
    m_bCommitting = true;
    bool ok = true;
    if (m_grid && !m_grid->CommitPendingEdit())
        ok = false;
    if (m_gridTimbOfBS && !m_gridTimbOfBS->CommitPendingEdit())
        ok = false;
    m_bCommitting = false;
    return ok;
}

void CQvUiBSInfoDlg::OnLayerValueChanged(wxCommandEvent&)
{
    CalculateCRXS();
}

std::vector<envcat::LayerGridRow> CQvUiBSInfoDlg::GetGridLayers() const
{
    std::vector<envcat::LayerGridRow> rows;
    for (int i = 0; i < m_gridTimbOfBS->GetRowCount(); ++i)
        rows.push_back(
            {m_gridTimbOfBS->GetItemText(i, posName), m_gridTimbOfBS->GetItemText(i, posThick),
             m_gridTimbOfBS->GetItemText(i, posXzXs), m_gridTimbOfBS->GetItemText(i, posTimbId)});
    return rows;
}

envcat::SurfaceCoefficients CQvUiBSInfoDlg::GetSurfaceCoefficients() const
{
    envcat::SurfaceCoefficients c;
    c.OuterSummer = Nerova::GetEditDouble(m_edtHrXsWbm);
    c.OuterWinter = Nerova::GetEditDouble(m_edtHrXsWbmDj);
    c.Inner = Nerova::GetEditDouble(m_edtHrXsNbm);
    return c;
}

std::vector<envcat::LayerGridRow> CQvUiBSInfoDlg::CurrectHouDu()
{
    std::vector<envcat::LayerGridRow> rows = GetGridLayers();
    if (!envcat::CurrectHouDu(rows))
        return rows;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
    {
        if (rows[i].ThickText != m_gridTimbOfBS->GetItemText(i, posThick))
            m_gridTimbOfBS->SetItemText(i, posThick, rows[i].ThickText);
    }
    m_gridTimbOfBS->Populate();
    return rows;
}

void CQvUiBSInfoDlg::CalculateCRXS()
{
    if (!m_gridTimbOfBS)
        return;
    CommitPendingEdits();
    const std::vector<envcat::LayerGridRow> grid = CurrectHouDu();
    const std::vector<envcat::LayerRow> rows = envcat::LayerRowsFromGrid(grid);
    CQVWallData& wall = m_sectionWall;
    wall = CQVWallData();
    const envcat::EvaluationResults r =
        envcat::EvaluateConstruction(rows, GetSurfaceCoefficients(), wall);
    m_sectionMaterialIds.clear();
    for (const envcat::LayerRow& row : rows)
        m_sectionMaterialIds.push_back(row.MaterialId);
    m_edtCrXs->ChangeValue(Nerova::ToWx(Nerova::DblToStr(r.SummerU, 2)));
    m_edtCrSj->ChangeValue(Nerova::ToWx(Nerova::DblToStr(r.Attenuation, 2)));
    m_edtCrYc->ChangeValue(Nerova::ToWx(Nerova::DblToStr(r.DelayH, 1)));
    m_edtDjCrXs->ChangeValue(Nerova::ToWx(Nerova::DblToStr(r.WinterU, 2)));
    m_edtNCrXs->ChangeValue(Nerova::ToWx(Nerova::DblToStr(r.InnerU, 2)));
    if (m_stcMoisture)
    {
        const std::vector<int> ids(m_sectionMaterialIds.begin(), m_sectionMaterialIds.end());
        std::vector<std::string> names;
        for (const envcat::LayerGridRow& row : grid)
            names.push_back(row.Name);
        // The checks that apply follow the boundary of the construction's type.
        ElementBoundary side;
        const wxString line =
            Nerova::ToWx(m_bsType.ID > 0 && !CQVBoundary::ReadForType(m_bsType.ID, side)
                             ? std::string("防潮验算：读取围护结构的边界时出错")
                             : envcat::MoistureSummaryLine(envcat::CheckWallMoisture(
                                   wall, GetSurfaceCoefficients(), &ids, &names, nullptr, &side)));
        m_stcMoisture->SetToolTip(line); // the whole line, also kept for FitMoistureLine
        FitMoistureLine(m_stcMoisture, this);
    }
    // Without a chosen or stored picture the control follows the layers as a drawing.
    if (m_stcDemoBmp && m_stcDemoBmp->GetPicturePath().empty())
        envcat::ShowSectionPicture(m_stcDemoBmp, m_sectionWall, &m_sectionMaterialIds);
}

void CQvUiBSInfoDlg::CalculateHouDu(int nWinter)
{
    if (!CommitPendingEdits())
        return;
    const double target = Nerova::GetEditDouble(nWinter ? m_edtDjCrXs : m_edtCrXs);
    const envcat::ThicknessCorrection c = envcat::CorrectThickness(
        envcat::LayerRowsFromGrid(GetGridLayers()), GetSurfaceCoefficients(), nWinter, target);
    if (c.InsideDeadBand)
        return;
    if (c.Unreachable)
    {
        // No thickness of the chosen layer gives the target: say so and leave the cell.
        Nerova::ShowMessage(FormatString("调整该层厚度无法达到目标传热系数 %s W/(㎡·K)！\r\n"
                                         "[%s] 的厚度为 0 时，传热系数最大为 %s W/(㎡·K)。",
                                         Nerova::DblToStr(target, 2).c_str(),
                                         m_gridTimbOfBS->GetItemText(c.Position, posName).c_str(),
                                         Nerova::DblToStr(c.ReachableU, 2).c_str()),
                            MessageIcon::Exclamation);
    }
    else if (c.Position >= 0 && c.Position < m_gridTimbOfBS->GetRowCount())
    {
        m_gridTimbOfBS->SetItemText(c.Position, posThick, c.ThickText);
        m_gridTimbOfBS->SetItemTextColor(c.Position, posThick, kRed);
        m_gridTimbOfBS->Populate();
    }
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnBtnAddt()
{
    CommitPendingEdits();
    const wxTreeItemId selected = m_treeTimb->GetSelection();
    if (!selected.IsOk() || m_treeTimb->GetItemDepth(selected) != levelTimb)
    {
        Nerova::ShowMessage(kChooseMaterial, MessageIcon::Exclamation);
        return;
    }
    m_gridTimbOfBS->AddRow({m_treeTimb->GetItemString(selected), "1.00", "1.00",
                            Nerova::IntToStr(static_cast<int>(m_treeTimb->GetItemLong(selected)))});
    m_gridTimbOfBS->Populate();
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnDblclkTreeTimb(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    if (item.IsOk() && m_treeTimb->GetItemDepth(item) == levelTimb)
    {
        if (m_treeTimb->GetSelection() != item)
            m_treeTimb->SelectItem(item);
        OnBtnAddt();
        return;
    }
    event.Skip(); // a type or the root opens or closes as usual
}

void CQvUiBSInfoDlg::OnBtnDelt()
{
    CommitPendingEdits();
    if (!m_gridTimbOfBS->HasFocusedRow())
        return;
    const int row = m_gridTimbOfBS->GetFocusedRow();
    m_gridTimbOfBS->RemoveRow(row);
    // The row that took its place (or the new last one) is focused, so the Delete key
    // goes on deleting layers one by one.
    if (m_gridTimbOfBS->GetRowCount() > 0)
        m_gridTimbOfBS->SetFocusedRow(std::min(row, m_gridTimbOfBS->GetRowCount() - 1));
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnDeleteKeyClick()
{
    OnBtnDelt();
}

void CQvUiBSInfoDlg::MoveFocusedLayer(int delta)
{
    CommitPendingEdits();
    const int from = m_gridTimbOfBS->GetFocusedRow();
    const int to = from + delta;
    if (from < 0 || to < 0 || to >= m_gridTimbOfBS->GetRowCount())
        return;
    const std::vector<CString> texts = m_gridTimbOfBS->GetRowTexts(from);
    m_gridTimbOfBS->RemoveRow(from);
    m_gridTimbOfBS->InsertRow(to, texts);
    m_gridTimbOfBS->Populate();
    m_gridTimbOfBS->SetFocusedRow(to);
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnButtonUpt()
{
    MoveFocusedLayer(-1);
}

void CQvUiBSInfoDlg::OnButtonDownt()
{
    MoveFocusedLayer(1);
}

void CQvUiBSInfoDlg::OnTimbofbsSelChange()
{
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnChangeEdtHrxsNbm()
{
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnChangeEdtHrxsWbm()
{
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnChangeEdtHrxsWbmDj()
{
    CalculateCRXS();
}

void CQvUiBSInfoDlg::OnBtnCalXj()
{
    CalculateHouDu(0);
}

void CQvUiBSInfoDlg::OnBtnCalDj()
{
    CalculateHouDu(1);
}

bool CQvUiBSInfoDlg::CheckData(int bFlag)
{
    CString ids, thicks, factors;
    for (int i = 0; i < m_gridTimbOfBS->GetRowCount(); ++i)
    {
        if (i > 0)
        {
            ids += ",";
            thicks += ",";
            factors += ",";
        }
        ids += m_gridTimbOfBS->GetItemText(i, posTimbId);
        thicks += CString(m_gridTimbOfBS->GetItemText(i, posThick)).Trim();
        factors += CString(m_gridTimbOfBS->GetItemText(i, posXzXs)).Trim();
    }
    m_boundingStructure.TIdS = ids;
    m_boundingStructure.HouDuS = thicks;
    m_boundingStructure.XzXsS = factors;

    const envcat::SaveStatus status =
        envcat::CheckConstructionEdit(m_bsType, m_bsCode, m_boundingStructure, bFlag == 0);
    m_grid->UpdateBoundItems(); // the trimmed names
    if (status == envcat::SaveStatus::EmptyName)
    {
        Nerova::ShowMessage(kEnterName, MessageIcon::Exclamation);
        FocusItemEditor(m_grid, m_itemName);
        return false;
    }
    if (status == envcat::SaveStatus::EmptyTypeName)
    {
        Nerova::ShowMessage(kEnterTypeName, MessageIcon::Exclamation);
        FocusItemEditor(m_grid, m_itemType);
        return false;
    }
    if (status == envcat::SaveStatus::NoLayers)
    {
        Nerova::ShowMessage(kNoLayers, MessageIcon::Exclamation);
        m_treeTimb->SetFocus();
        return false;
    }
    for (int i = 0; i < m_gridTimbOfBS->GetRowCount(); ++i)
    {
        // Cell edits are checked when they are committed; a text that got in another
        // way (a stored list) must not be saved either.
        for (int col : {int(posThick), int(posXzXs)})
        {
            if (IsLayerValue(col, m_gridTimbOfBS->GetItemText(i, col)))
                continue;
            Nerova::ShowMessage(LayerValueMessage(col), MessageIcon::Plain);
            m_gridTimbOfBS->SetFocusedRow(i);
            m_gridTimbOfBS->SetGridCursor(i, col);
            m_gridTimbOfBS->SetFocus();
            return false;
        }
    }
    return true;
}

void CQvUiBSInfoDlg::OnBtnExecute()
{
    if (!CommitPendingEdits())
        return;
    if (!CheckData(0))
        return;

    envcat::ChosenPicture picture;
    if (!m_strDemoBmpPath.empty())
    {
        picture.Path = m_strDemoBmpPath;
        if (!envcat::ReadPictureAsJpeg(m_strDemoBmpPath, picture.Jpeg))
        {
            Nerova::ShowMessage(envcat::kNotAPictureText, MessageIcon::Exclamation);
            return;
        }
    }
    envcat::ConstructionEnvelopeEdit envelope;
    std::string envelopeError;
    wxPGProperty* wrong = nullptr;
    if (m_envelope.read && !envcat::EnvelopeOfItems(m_envelope, envelope, envelopeError, wrong))
    {
        Nerova::ShowMessage(envelopeError, MessageIcon::Exclamation);
        FocusItemEditor(m_grid, wrong);
        return;
    }
    const CQVRecordSource source =
        envcat::SourceOfItems(m_source, CQVRecordSource::kConstruction, m_bsCode.ID);
    const envcat::ConstructionSaveResult result =
        envcat::SaveEditorConstruction(*this, picture, m_source.IsSaved() ? &source : nullptr,
                                       m_envelope.read ? &envelope : nullptr);
    if (result.CatalogChanged)
        m_bCatalogChanged = 1;
    m_grid->UpdateBoundItems();
    switch (result.Status)
    {
    case envcat::SaveStatus::Saved:
        EndDialog(Nerova::IDOK);
        return;
    case envcat::SaveStatus::SavedWithoutPicture:
        Nerova::ShowMessage(kPictureCopyFailed, MessageIcon::Exclamation);
        EndDialog(Nerova::IDOK);
        return;
    case envcat::SaveStatus::NameExists:
        Nerova::ShowMessage(
            FormatString(kExists, result.ClashTypeName.c_str(), result.ClashName.c_str()),
            MessageIcon::Exclamation);
        FocusItemEditor(m_grid, m_itemName);
        return;
    case envcat::SaveStatus::EmptyName:
    case envcat::SaveStatus::EmptyTypeName:
    case envcat::SaveStatus::NoLayers:
        return; // CheckData has refused these with their messages

    case envcat::SaveStatus::DatabaseError:
        // Nothing was written: the dialog stays open so nothing typed is lost.
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return;
    case envcat::SaveStatus::ReadOnly:
        Nerova::ShowMessage(Nerova::kCatalogReadOnlyText, MessageIcon::Exclamation);
        return;
    case envcat::SaveStatus::ChangedMeanwhile:
        // The user kept the other user's version: the editor shows it, and a save from
        // here on writes over that version.
        if (envcat::ReadStoredConstruction(*this))
        {
            ShowUIData();
            envcat::RememberEditorVersion(*this);
            return;
        }
        [[fallthrough]]; // deleted since, or unreadable: nothing left to show
    case envcat::SaveStatus::DeletedMeanwhile:
        // Not added anew: the construction is gone, and the browser reads the catalog
        // again.
        EndDialog(Nerova::IDCANCEL);
        return;
    }
}
