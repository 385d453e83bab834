#include "CQvUiStuffInfoDlg.h"

#include "CQvUiStuffInfoDlgConflict.h"
#include "MaterialGrid.h"
#include "MaterialGridCaptions.h"

#include "ADODatabase.h"
#include "CQVDBGlobalSetting.h"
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

// The name of the material type that `timb` belongs to, read from the database.
CString TypeNameOf(const CQVTimbering& timb)
{
    CQVTimberingType owner;
    owner.ReadData(timb.TTId, nullptr);
    return owner.Name;
}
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
    const double permeability = typed.Permeability; // SaveVapour reads the rest again
    if (!CheckData())
        return;
    if (m_nMode == ModeAdd || m_nMode == ModeModify)
    {
        // The vapour and source rows are written in the transaction of the material row
        // they belong to.
        Tavrel::CADODatabase* db = CQVDBGlobalSetting::GetGlobalSetting()->GetLoadParamDatabase();
        Tavrel::CADOTransaction tx(db);
        if (!tx.IsActive())
        {
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
            return;
        }
        // Still as the editor read it? Checked (and locked) before anything is written.
        const envcat::MaterialCheck check = envcat::CheckEditorMaterial(*this, db);
        if (check.Kind != envcat::EditConflictKind::None)
        {
            tx.Rollback();
            if (envcat::AnswerMaterialConflict(*this, check))
            {
                // Saved as new: the old material's vapour row went with it.
                if (m_nMode == ModeAdd)
                    m_hasVapour = false;
                OnOK();
            }
            else if (check.Kind == envcat::EditConflictKind::Changed ||
                     check.Kind == envcat::EditConflictKind::Deleted)
            {
                // The user kept the other user's version: the editor shows it, and a
                // save from here on writes over that version. A material deleted
                // meanwhile (not added anew) leaves nothing to show: the editor closes
                // and the browser reads the catalog again.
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
            }
            return;
        }
        // A stopped save keeps what it wrote before it stopped (a new type stays), as it
        // did without the vapour row.
        if (!SaveRecords())
        {
            tx.Commit();
            return;
        }
        if (!SaveVapour(hasVapour, permeability) ||
            !envcat::SaveSourceItems(m_source, CQVRecordSource::kMaterial, m_timb.ID) ||
            !tx.Commit())
        {
            Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
            return;
        }
    }
    m_bCatalogChanged = 1;
    EndDialog(Nerova::IDOK);
}

bool CQvUiStuffInfoDlg::SaveRecords()
{
    const bool add = m_nMode == ModeAdd;
    // A change whose material name is taken goes back to these entries.
    const CQVTimberingType keptType = m_timbType;
    const CQVTimbering keptTimb = m_timb;
    const Nerova::DBStatusCode typeStatus =
        add ? m_timbType.AddIfNotExist(nullptr, 1) : m_timbType.UpdateIfNoOther(nullptr, 1);
    if (typeStatus == Nerova::DBStatusFailed)
    {
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return false;
    }
    if (typeStatus == (add ? Nerova::DBStatusAdded : Nerova::DBStatusUpdated))
        m_bCatalogChanged = 1;
    m_timb.TTId = m_timbType.ID;
    const Nerova::DBStatusCode status =
        add ? m_timb.AddIfNotExist(nullptr, 1) : m_timb.UpdateIfNoOther(nullptr, 1);
    if (status == Nerova::DBStatusExist)
    {
        Nerova::ShowMessage(
            FormatString(kExists, TypeNameOf(m_timb).c_str(), m_timb.GetStuffName().c_str()),
            MessageIcon::Exclamation);
        m_grid->FocusItem(m_items.name);
        if (!add)
        {
            m_timbType = keptType;
            m_timb = keptTimb;
        }
        return false;
    }
    if (status == Nerova::DBStatusFailed)
    {
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, MessageIcon::Stop);
        return false;
    }
    return true;
}

bool CQvUiStuffInfoDlg::SaveVapour(bool hasVapour, double permeability)
{
    if (!hasVapour)
        return !m_hasVapour || CQVTimberingVapour::Remove(m_timb.ID);
    // The allowed gain and a thin sheet's H beside it, as OnOK checked them (the
    // signature stays as exported).
    bool has = false;
    CQVTimberingVapour row;
    if (!envcat::material::ReadVapour(m_items, has, row))
        return false;
    const auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    if (m_hasVapour && m_vapourPermeability == permeability && same(row.MaxGain, m_vapourMaxGain) &&
        same(row.Resistance, m_vapourResistance))
        return true;
    // A value typed here is the user's, whatever source the old one named.
    row.TimberingId = m_timb.ID;
    row.Permeability = permeability;
    row.Source = "用户输入";
    return CQVTimberingVapour::Store(row);
}

void CQvUiStuffInfoDlg::OnCancel()
{
    CDialog::OnCancel();
}
