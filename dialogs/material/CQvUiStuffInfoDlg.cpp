#include "CQvUiStuffInfoDlg.h"

#include "CQvUiStuffInfoDlgConflict.h"
#include "MaterialGrid.h"
#include "MaterialGridCaptions.h"
#include "MaterialSave.h"

#include "CQVTimberingVapour.h"
#include "CatalogHistory.h"
#include "QVMessage.h"
#include "QvUiText.h"
#include "RecordSourceGrid.h"

#include <wx/button.h>

#include <cmath>
#include <map>

using Nerova::MessageIcon;

namespace
{
const char* const kExists = "该名称的材质已经存在！\r\n[%s] - [%s]";
} // namespace

CQvUiStuffInfoDlg::CQvUiStuffInfoDlg(wxWindow* parent) : CDialog("IDD_STUFFINFO", parent) {}

void CQvUiStuffInfoDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

bool CQvUiStuffInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_btnOK = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    DrawUI();
    ShowUIData();
    envcat::ShowReadOnlyIfCatalogIs(*this);
    return true;
}

void CQvUiStuffInfoDlg::DrawUI()
{
    using namespace envcat::material;
    if (!m_grid)
    {
        m_items =
            BuildMaterialGrid(this, "IDC_STUFF_GRID", &m_timbType.Name, MaterialGridUse::Edit);
        m_grid = m_items.grid;
        envcat::AddSourceItems(m_grid, m_source);
    }
    // The items are made once (the grid keeps pointers to its bound items); every run
    // shows the records as the caller set them.
    ShowMaterial(m_items, m_timbType.Name, m_timb);
    std::map<int, CQVTimberingVapour> vapour;
    if (m_timb.ID > 0 && !CQVTimberingVapour::ReadByIds({m_timb.ID}, vapour))
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
    const auto found = vapour.find(m_timb.ID);
    const CQVTimberingVapour row = found != vapour.end() ? found->second : CQVTimberingVapour();
    m_hasVapour = found != vapour.end();
    m_vapourPermeability = row.Permeability;
    m_vapourMaxGain = row.MaxGain;
    m_vapourResistance = row.Resistance;
    m_vapourSource = row.Source;
    ShowVapour(m_items, m_hasVapour ? &row : nullptr);
    if (!envcat::ShowSourceItems(m_grid, m_source, CQVRecordSource::kMaterial, m_timb.ID))
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
    envcat::RememberEditorVersion(*this, m_hasVapour ? &row : nullptr);
}

void CQvUiStuffInfoDlg::ShowUIData()
{
    if (m_nMode == ModeAdd)
    {
        if (m_btnOK)
            m_btnOK->SetLabel(Nerova::ToWx("添加"));
        SetWindowText(Nerova::ReadOnlyTitle("添加材质信息"));
    }
    else if (m_nMode == ModeModify)
    {
        if (m_btnOK)
            m_btnOK->SetLabel(Nerova::ToWx("修改"));
        SetWindowText(Nerova::ReadOnlyTitle(FormatString("修改:[%s]/[%s]", m_timbType.Name.c_str(),
                                                         m_timb.GetStuffName().c_str())));
    }
}

bool CQvUiStuffInfoDlg::CheckData()
{
    m_timbType.Name.Trim();
    if (m_timbType.Name.empty())
    {
        Nerova::ShowMessage("请输入材质的类型！", MessageIcon::Exclamation);
        m_grid->FocusItem(m_items.type);
        return false;
    }
    CString name = m_timb.GetStuffName();
    name.Trim();
    m_timb.SetStuffName(name);
    if (name.empty())
    {
        Nerova::ShowMessage("请输入材质的名称！", MessageIcon::Exclamation);
        m_grid->FocusItem(m_items.name);
        return false;
    }
    // The calculator divides by these values: 0, a negative or an infinite value would
    // make every construction with this material undefined. Refused here, before
    // anything is written, with the item named; the record layer still refuses what
    // gets past.
    using namespace envcat::material;
    const struct
    {
        double value;
        wxPGProperty* item;
        const char* caption;
    } numbers[] = {
        {m_timb.GetGMD(), m_items.gmd, kItemGMD},
        {m_timb.GetDrXs(), m_items.drXs, kItemDrXs},
        {m_timb.GetBRr(), m_items.bRr, kItemBRr},
    };
    for (const auto& n : numbers)
    {
        if (!std::isfinite(n.value) || !(n.value > 0.0))
        {
            Nerova::ShowMessage(FormatString("请输入大于 0 的%s！", n.caption),
                                MessageIcon::Exclamation);
            m_grid->FocusItem(n.item);
            return false;
        }
    }
    return true;
}

void CQvUiStuffInfoDlg::OnOK()
{
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    // A value still in its editor counts: it is on screen.
    if (!envcat::material::ReadMaterial(m_items, m_timb))
        return;
    bool hasVapour = false;
    CQVTimberingVapour typed;
    if (!envcat::material::ReadVapour(m_items, hasVapour, typed))
        return;
    if (!CheckData())
        return;
    if (m_nMode == ModeAdd || m_nMode == ModeModify)
    {
        envcat::MaterialVapourEdit vapour;
        vapour.Has = hasVapour;
        vapour.Permeability = typed.Permeability;
        vapour.MaxGain = typed.MaxGain;
        vapour.Resistance = typed.Resistance;
        vapour.HadRow = m_hasVapour;
        vapour.ReadPermeability = m_vapourPermeability;
        vapour.ReadMaxGain = m_vapourMaxGain;
        vapour.ReadResistance = m_vapourResistance;
        const CQVRecordSource source =
            envcat::SourceOfItems(m_source, CQVRecordSource::kMaterial, m_timb.ID);
        const envcat::MaterialSaveResult saved = envcat::SaveMaterial(
            m_nMode == ModeAdd, m_timbType, m_timb, vapour, m_source.IsSaved() ? &source : nullptr,
            m_nMode == ModeModify && m_readVersion ? m_readVersion.get() : nullptr);
        if (saved.CatalogChanged)
            m_bCatalogChanged = 1;
        switch (saved.Status)
        {
        case envcat::MaterialSaveStatus::Saved:
            break;
        case envcat::MaterialSaveStatus::NameExists:
            Nerova::ShowMessage(
                FormatString(kExists, saved.ClashTypeName.c_str(), saved.ClashName.c_str()),
                MessageIcon::Exclamation);
            m_grid->FocusItem(m_items.name);
            return;
        case envcat::MaterialSaveStatus::DatabaseError:
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
            return;
        case envcat::MaterialSaveStatus::ReadOnly:
            Nerova::ShowMessage(Nerova::kCatalogReadOnlyText, MessageIcon::Exclamation);
            return;
        case envcat::MaterialSaveStatus::ChangedMeanwhile:
        case envcat::MaterialSaveStatus::DeletedMeanwhile:
        {
            if (envcat::AnswerMaterialConflict(*this, saved.Conflict))
            {
                // Saved as new: the old material's vapour row went with it.
                if (m_nMode == ModeAdd)
                    m_hasVapour = false;
                OnOK();
                return;
            }
            // The user kept the other user's version: the editor shows it, and a save
            // from here on writes over that version. A material deleted meanwhile (not
            // added anew) leaves nothing to show: the editor closes and the browser
            // reads the catalog again.
            CQVTimbering stored;
            CQVTimberingType type;
            if (stored.ReadData(m_timb.ID, nullptr) != 1 ||
                type.ReadData(stored.TTId, nullptr) != 1)
            {
                EndDialog(Nerova::IDCANCEL);
                return;
            }
            m_timb = stored;
            m_timbType = type;
            DrawUI();
            ShowUIData();
            return;
        }
        }
    }
    m_bCatalogChanged = 1;
    EndDialog(Nerova::IDOK);
}

void CQvUiStuffInfoDlg::OnCancel()
{
    CDialog::OnCancel();
}
