#include "CQvUiBSQueryDlg.h"

#include "CQVDBGlobalSetting.h"
#include "CQvUiReportControl.h"
#include "DisplayText.h"
#include "NumberText.h"
#include "QVMessage.h"
#include "QvUiPlaceholder.h"
#include "QvUiResources.h"
#include "QvUiText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <cstdlib>

using Nerova::MessageIcon;

namespace
{
const char* const kSection = "BSStruct";
const char* const kDefaultMin = "1";
const char* const kDefaultMax = "1.8";
// The status text of a search that could not read the whole catalog.
const char* const kIncomplete = "查询未完成。";

// The settings hold plain numbers: a bound that is not finite (only possible from a
// hand-edited settings file) is written as its default.
CString BoundText(double value, const char* def)
{
    return std::isfinite(value) ? Nerova::DblToStr(value, 2) : CString(def);
}

// A stored bound: the dialog's own last value, a plain number. One that is none (a
// hand-edited "nan" or "abc") gives the default bound, never 0.
double StoredBound(const CQVDBGlobalSetting* settings, const char* key, const char* def)
{
    double value = 0.0;
    if (Nerova::ParseWholeNumber(settings->GetSysIni(kSection, key, def), value))
        return value;
    Nerova::ParsePlainDecimal(def, value);
    return value;
}
} // namespace

CQvUiBSQueryDlg::CQvUiBSQueryDlg(wxWindow* parent)
    : CDialog("IDD_BSQUERY", parent), m_hIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG))
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    m_nTypeCheck = Nerova::LeadingInteger(settings->GetSysIni(kSection, "TypeCheck", "1"));
    // The leading digits: the default "1.8" reads as 1.
    m_nBSType = Nerova::LeadingInteger(settings->GetSysIni(kSection, "BSType", "1.8"));
    m_dMinValue = StoredBound(settings, "MinValue", kDefaultMin);
    m_dMaxValue = StoredBound(settings, "MaxValue", kDefaultMax);
    m_bChosen = 0;

    // The search reads the bounds OnButQuery has just transferred from the edits.
    m_boundsSource = [this](double& minValue, double& maxValue)
    {
        minValue = m_dEditMin;
        maxValue = m_dEditMax;
    };
    m_clearRows = [this]
    {
        if (m_gridResult)
            m_gridResult->RemoveAllRows();
    };
    m_addRow = [this](const Row& row)
    {
        if (m_gridResult)
            m_gridResult->AddRow(row);
    };
    m_showRows = [this]
    {
        if (m_gridResult)
            m_gridResult->Populate();
    };
    m_progress = [this](int done, int total) { OnSearchProgress(done, total); };
}

CQvUiBSQueryDlg::~CQvUiBSQueryDlg()
{
    CQVDBGlobalSetting* settings = CQVDBGlobalSetting::GetGlobalSetting();
    settings->WriteSysIni(kSection, "TypeCheck", Nerova::IntToStr(m_nTypeCheck).c_str());
    settings->WriteSysIni(kSection, "BSType", Nerova::IntToStr(m_nBSType).c_str());
    settings->WriteSysIni(kSection, "MinValue", BoundText(m_dMinValue, kDefaultMin).c_str());
    settings->WriteSysIni(kSection, "MaxValue", BoundText(m_dMaxValue, kDefaultMax).c_str());
    m_clearRows = nullptr;
    m_addRow = nullptr;
    m_showRows = nullptr;
    m_progress = nullptr;
}

void CQvUiBSQueryDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The exchange refuses a text that is not a finite number ("inf", "nan" included).
    DDX_Text(pDX, "IDC_EDIT_MIN", m_dEditMin);
    DDX_Text(pDX, "IDC_EDIT_MAX", m_dEditMax);
}

bool CQvUiBSQueryDlg::OnInitDialog()
{
    if (!m_checkStyle)
    {
        m_checkStyle = XRCCTRL(*this, "IDC_CHECK_STYLE", wxCheckBox);
        m_comboStyle = XRCCTRL(*this, "IDC_COMBO_STYLE", wxChoice);
        m_btnQuery = XRCCTRL(*this, "IDC_BUT_QUERY", wxButton);
        m_stcStatus = XRCCTRL(*this, "IDC_STATIC_STATUS", wxStaticText);
        m_checkStyle->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnCheckStyle(); });
        m_comboStyle->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { OnSelchangeComboStyle(); });
        m_btnQuery->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnButQuery(); });
        for (const char* name : {"IDC_EDIT_MIN", "IDC_EDIT_MAX"})
            XRCCTRL(*this, name, wxTextCtrl)
                ->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnChangeEdit(); });
    }
    // Base initialisation; the edits are filled by Init.
    CDialog::OnInitDialog();
    wxIconBundle icons;
    icons.AddIcon(m_hIcon);
    icons.AddIcon(Nerova::LoadQVIcon(IDI_QV_BSDLG, 16));
    SetIcons(icons);
    SetStatus("");

    DrawUI();
    ShowUIData();
    Init();
    return true;
}

void CQvUiBSQueryDlg::DrawUI()
{
    if (m_gridResult)
        return; // made once, with the window
    m_gridResult = new CQvUiReportControl;
    m_gridResult->CreateInPlaceOf(QvUiFindPlaceholder(this, "IDC_GRID_RESULT"), true);
    m_gridResult->AddColumn("序号", 45);
    m_gridResult->AddColumn("大类", 50);
    m_gridResult->AddColumn("类型", 90);
    m_gridResult->AddColumn("名称", 110);
    m_gridResult->AddColumn("传热系数(W/㎡·K)", 80);
    m_gridResult->AddColumn("传热衰减", 80);
    m_gridResult->AddColumn("传热延迟(h)", 90);
    m_gridResult->SetFirColSortable(false);
}

void CQvUiBSQueryDlg::ShowUIData()
{
    tagBSNode* root = m_bsDataAdmin.GetBSNodes(1);
    // A tree read only in part lists too few kinds: say so.
    if (!m_bsDataAdmin.IsBSNodesRead())
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
    m_comboStyle->Clear();
    if (root)
    {
        for (const tagBSNode* category : root->Children)
            m_comboStyle->Append(Nerova::ToWx(category->Name));
    }
    if (m_comboStyle->GetCount() > 0)
        m_comboStyle->SetSelection(0);
    m_comboStyle->Enable(false);
    m_gridResult->RemoveAllRows();
    m_gridResult->Populate();
}

void CQvUiBSQueryDlg::Init()
{
    if (m_nTypeCheck == 1)
    {
        m_checkStyle->SetValue(true);
        // A stored position beyond the entries (a catalog with fewer categories, or a
        // hand-edited setting) starts on the first entry.
        const int count = static_cast<int>(m_comboStyle->GetCount());
        if (m_nBSType < 0 || m_nBSType >= count)
            m_nBSType = 0;
        if (count > 0)
            m_comboStyle->SetSelection(m_nBSType);
        m_comboStyle->Enable(true);
    }
    else
    {
        m_checkStyle->SetValue(false);
    }
    m_dEditMin = m_dMinValue;
    m_dEditMax = m_dMaxValue;
    UpdateData(false);
    RedisplayHits();
}

void CQvUiBSQueryDlg::OnCheckStyle()
{
    const bool oneKind = m_checkStyle->IsChecked();
    m_comboStyle->Enable(oneKind);
    m_nTypeCheck = oneKind ? 1 : 0;
    m_btnQuery->Enable(true);
}

void CQvUiBSQueryDlg::OnSelchangeComboStyle()
{
    m_btnQuery->Enable(true);
}

void CQvUiBSQueryDlg::OnChangeEdit()
{
    if (m_btnQuery)
        m_btnQuery->Enable(true);
}

void CQvUiBSQueryDlg::OnButQuery()
{
    if (!UpdateData(true))
        return;
    if (!(m_dEditMin < m_dEditMax))
    {
        Nerova::ShowMessage("最小值不能大于最大值！", MessageIcon::Plain,
                            Nerova::MessageButtons::Ok,
                            Nerova::FromWx(wxTheApp ? wxTheApp->GetAppDisplayName() : wxString()));
        return;
    }
    // The kind is the category at the combo box's position: the combo lists the
    // categories in tree order, whatever their names.
    const bool oneKind = m_checkStyle->IsChecked();
    const int position = m_comboStyle->GetSelection();
    if (oneKind && position == wxNOT_FOUND)
    {
        Nerova::ShowMessage("请选择要查询的围护结构大类！", MessageIcon::Exclamation);
        return;
    }

    SetStatus("正在查询…");
    bool complete = false;
    {
        wxBusyCursor busy;
        tagBSNode* root = m_bsDataAdmin.GetBSNodes(1);
        if (m_bsDataAdmin.IsBSNodesRead())
        {
            if (oneKind)
            {
                Calculate(root, position);
                m_nBSType = position;
            }
            else
            {
                InitCalculate(root);
            }
            complete = IsComplete();
        }
    }
    if (!complete)
    {
        // Hits of a scan that stopped at a failed read (or of the search before) are
        // no result of this search.
        ClearHits();
        SetStatus(kIncomplete);
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return;
    }
    SetStatus("查询结束。");
    if (GetHitCount() == 0)
        Nerova::ShowMessage("没有找到满足要求的传热系数！", MessageIcon::Information);
}

void CQvUiBSQueryDlg::OnOK()
{
    if (m_gridResult && m_gridResult->HasFocusedRow())
    {
        const int p =
            Nerova::LeadingInteger(m_gridResult->GetItemText(m_gridResult->GetFocusedRow(), 7));
        m_bChosen = 0;
        if (p >= 0 && p < GetHitCount())
        {
            const envcat::SearchHit& hit = GetHits()[static_cast<size_t>(p)];
            // Cleared first: a construction deleted since the search is no pick, not
            // the record the last re-evaluation left behind.
            m_bsCode.Init();
            m_bsType.Init();
            const bool codeRead = m_bsCode.ReadData(hit.CodeId, nullptr) != 0;
            m_bsType.ReadData(hit.TypeId, nullptr);
            m_bChosen = codeRead ? 1 : 0;
        }
    }
    else
    {
        // Nothing focused, nothing taken over (not the pick of an earlier opening).
        m_bChosen = 0;
    }
    CDialog::OnOK();
}

bool CQvUiBSQueryDlg::PreTranslateMessage(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.GetModifiers() != wxMOD_NONE)
        return CDialog::PreTranslateMessage(event);
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && (focus == GetDlgItem("IDC_EDIT_MIN") || focus == GetDlgItem("IDC_EDIT_MAX")))
    {
        OnButQuery();
        return true;
    }
    if (m_gridResult && focus && (focus == m_gridResult || m_gridResult->IsDescendant(focus)) &&
        !m_gridResult->IsCellEditControlShown())
    {
        OnOK();
        return true;
    }
    return CDialog::PreTranslateMessage(event);
}

void CQvUiBSQueryDlg::OnCancel()
{
    m_bChosen = 0;
    EndDialog(Nerova::IDCANCEL);
}

void CQvUiBSQueryDlg::SetStatus(const CString& text)
{
    if (!m_stcStatus)
        return;
    m_stcStatus->SetLabel(Nerova::ToWx(text));
    m_stcStatus->Update();
}

void CQvUiBSQueryDlg::OnSearchProgress(int done, int total)
{
    SetStatus(FormatString("正在查询… %d/%d", done, total));
    // Paint, size and the like only: no input reaches the dialog while it searches.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}
