#include "CQvUiBSBoundaryDlg.h"

#include "NumberText.h"

#include "ADODatabase.h"
#include "CatalogHistory.h"
#include "QVMessage.h"

#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <map>

namespace
{
// The radio box's rows.
enum Row
{
    kSameAsCategory,
    kExterior,
    kInterior,
    kUnheated,
};
} // namespace

CQvUiBSBoundaryDlg::CQvUiBSBoundaryDlg(wxWindow* parent) : CDialog("IDD_BSBOUNDARY", parent) {}

wxRadioButton* CQvUiBSBoundaryDlg::GetChoice(int row) const
{
    static const char* const kNames[kChoices] = {"IDC_RADIO_SAME", "IDC_RADIO_EXTERIOR",
                                                 "IDC_RADIO_INTERIOR", "IDC_RADIO_UNHEATED"};
    return row >= 0 && row < kChoices ? GetDlgItemAs<wxRadioButton>(kNames[row]) : nullptr;
}

int CQvUiBSBoundaryDlg::GetSelection() const
{
    for (int row = 0; row < kChoices; ++row)
        if (GetChoice(row)->GetValue())
            return row;
    return kSameAsCategory;
}

wxTextCtrl* CQvUiBSBoundaryDlg::GetTemperature() const
{
    return GetDlgItemAs<wxTextCtrl>("IDC_EDIT_TEMPERATURE");
}

bool CQvUiBSBoundaryDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* label = GetDlgItemAs<wxStaticText>("IDC_STATIC_TYPE"))
        label->SetLabel(wxString::FromUTF8("类型「" + m_typeName + "」，类别「" + m_categoryName +
                                           "」的外侧：" + m_categoryBoundary.Caption()));
    int row = kSameAsCategory;
    if (m_ownBoundary)
        row = m_ownBoundary->Side == ElementBoundary::Kind::Interior   ? kInterior
              : m_ownBoundary->Side == ElementBoundary::Kind::Unheated ? kUnheated
                                                                       : kExterior;
    GetChoice(row)->SetValue(true);
    if (m_ownBoundary && row == kUnheated)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%g", m_ownBoundary->TemperatureC);
        GetTemperature()->ChangeValue(text);
    }
    for (int i = 0; i < kChoices; ++i)
        GetChoice(i)->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableTemperature(); });
    EnableTemperature();
    Fit();
    GetChoice(row)->SetFocus();
    return true;
}

void CQvUiBSBoundaryDlg::EnableTemperature()
{
    const bool unheated = GetSelection() == kUnheated;
    GetTemperature()->Enable(unheated);
    if (auto* label = GetDlgItem("IDC_STATIC_TEMPERATURE"))
        label->Enable(unheated);
}

void CQvUiBSBoundaryDlg::OnOK()
{
    std::optional<ElementBoundary> chosen;
    switch (GetSelection())
    {
    case kExterior:
        chosen = ElementBoundary();
        break;
    case kInterior:
        chosen = ElementBoundary{ElementBoundary::Kind::Interior};
        break;
    case kUnheated:
    {
        ElementBoundary b{ElementBoundary::Kind::Unheated};
        const CString text = GetTemperature()->GetValue().ToStdString(wxConvUTF8);
        if (!Nerova::ParseWholeNumber(text, b.TemperatureC) || !b.IsValid())
        {
            Nerova::ShowMessage(kTemperatureRefusedText, Nerova::MessageIcon::Exclamation);
            GetTemperature()->SetFocus();
            GetTemperature()->SelectAll();
            return;
        }
        chosen = b;
        break;
    }
    default:
        break;
    }
    const int stored = chosen ? CQVBoundary::Store(CQVBoundary::kType, m_typeId, *chosen)
                              : CQVBoundary::Remove(CQVBoundary::kType, m_typeId);
    if (!stored)
    {
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
        return;
    }
    m_ownBoundary = chosen;
    EndDialog(1);
}

namespace envcat
{
void ChooseTypeBoundary(wxWindow* parent, const CQVBSType& type, const CString& categoryName)
{
    if (type.ID == 0)
    {
        Nerova::ShowMessage("请选择要设置外侧边界的围护结构类型！",
                            Nerova::MessageIcon::Exclamation);
        return;
    }
    if (Nerova::RefuseReadOnlyCatalogWrite())
        return;
    std::map<int, ElementBoundary> categories, types;
    if (!CQVBoundary::ReadAll(CQVBoundary::kCategory, categories) ||
        !CQVBoundary::ReadAll(CQVBoundary::kType, types))
    {
        Nerova::ShowMessage(Nerova::kDatabaseErrorText, Nerova::MessageIcon::Stop);
        return;
    }
    CQvUiBSBoundaryDlg dlg(parent);
    dlg.m_typeId = type.ID;
    dlg.m_typeName = type.Name;
    dlg.m_categoryName = categoryName;
    const auto category = categories.find(type.BSDLId);
    if (category != categories.end())
        dlg.m_categoryBoundary = category->second;
    const auto own = types.find(type.ID);
    if (own != types.end())
        dlg.m_ownBoundary = own->second;
    dlg.DoModal();
}
} // namespace envcat
