#include "CXTResizeDialog.h"

#include "CQVDBGlobalSetting.h"
#include "NumberText.h"
#include "QvUiText.h"

#include <cmath>
#include <cstdio>
#include <string_view>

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
    // "x,y,w,h" as SavePlacement writes it; anything else keeps the dialog's own
    // placement (window state, nothing a result depends on).
    int v[4] = {0, 0, 0, 0};
    size_t start = 0, n = 0;
    for (; n < 4; ++n)
    {
        const size_t comma = n < 3 ? value.find(',', start) : value.size();
        if (comma == CString::npos ||
            !Nerova::ParsePlainInteger(std::string_view(value).substr(start, comma - start), v[n]))
            break;
        start = comma + 1;
    }
    const int x = v[0], y = v[1], w = v[2], h = v[3];
    if (n == 4 && w > 0 && h > 0)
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
