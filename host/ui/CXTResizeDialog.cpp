#include "CXTResizeDialog.h"

#include "CQVDBGlobalSetting.h"
#include "QvUiText.h"

#include <cmath>
#include <cstdio>

namespace
{
const char* const kPlacementSection = "WindowPlacement";
}

CXTResizeDialog::CXTResizeDialog(const char* templateName, wxWindow* parent)
    : CDialog(templateName, parent)
{
}

bool CXTResizeDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_anchors.empty())
    {
        // Reopened: put the controls back where the template had them.
        SetClientSize(m_initialClient);
        ApplyResize();
        m_anchors.clear();
    }
    m_initialClient = GetClientSize();
    SetMinSize(GetSize());
    if (!m_bBound)
    {
        Bind(wxEVT_SIZE, &CXTResizeDialog::OnSizeEvent, this);
        m_bBound = true;
    }
    return true;
}

void CXTResizeDialog::SetResize(wxWindow* ctrl, const wxRealPoint& topLeft,
                                const wxRealPoint& bottomRight)
{
    wxCHECK_RET(ctrl, "SetResize without a control");
    // The reference is the layout of the initial client size.
    m_anchors.push_back({ctrl, ctrl->GetRect(), topLeft, bottomRight});
}

void CXTResizeDialog::SetResize(const char* ctrlName, const wxRealPoint& topLeft,
                                const wxRealPoint& bottomRight)
{
    SetResize(GetDlgItem(ctrlName), topLeft, bottomRight);
}

void CXTResizeDialog::ApplyResize()
{
    const wxSize client = GetClientSize();
    const double dx = client.x - m_initialClient.x;
    const double dy = client.y - m_initialClient.y;
    for (const Anchor& a : m_anchors)
    {
        const int left = a.rect.x + static_cast<int>(std::lround(dx * a.tl.x));
        const int top = a.rect.y + static_cast<int>(std::lround(dy * a.tl.y));
        const int right = a.rect.GetRight() + 1 + static_cast<int>(std::lround(dx * a.br.x));
        const int bottom = a.rect.GetBottom() + 1 + static_cast<int>(std::lround(dy * a.br.y));
        a.ctrl->SetSize(left, top, std::max(0, right - left), std::max(0, bottom - top));
    }
}

void CXTResizeDialog::OnSizeEvent(wxSizeEvent& event)
{
    ApplyResize();
    event.Skip();
}

void CXTResizeDialog::AutoLoadPlacement(const CString& name)
{
    m_strPlacement = name;
    const CString value =
        CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni(kPlacementSection, name.c_str(), "");
    int x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &x, &y, &w, &h) == 4 && w > 0 && h > 0)
    {
        const wxSize minSize = GetMinSize();
        SetSize(x, y, std::max(w, minSize.x), std::max(h, minSize.y));
    }
}

void CXTResizeDialog::SavePlacement()
{
    if (m_strPlacement.empty() || IsIconized())
        return;
    const wxRect r = GetRect();
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni(
        kPlacementSection, m_strPlacement.c_str(),
        FormatString("%d,%d,%d,%d", r.x, r.y, r.width, r.height).c_str());
}

void CXTResizeDialog::OnDestroy()
{
    SavePlacement();
    CDialog::OnDestroy();
}
