#include "CPictureCtrl.h"

#include "QvUiPlaceholder.h"

#include <wx/dcbuffer.h>

wxDEFINE_EVENT(wxEVT_QVPICTURE_CLICKED, wxCommandEvent);

CPictureCtrl::CPictureCtrl() = default;

bool CPictureCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                          long style)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE))
        return false;
    Bind(wxEVT_PAINT, &CPictureCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CPictureCtrl::OnLeftDown, this);
    return true;
}

bool CPictureCtrl::CreateInPlaceOf(wxWindow* placeholder, long style)
{
    wxCHECK_MSG(placeholder, false, "no placeholder for the picture control");
    if (!Create(placeholder->GetParent(), wxID_ANY, placeholder->GetPosition(),
                placeholder->GetSize(), style))
        return false;
    QvUiReplacePlaceholder(placeholder, this);
    return true;
}

bool CPictureCtrl::Load(const CString& path)
{
    FreePicture();
    m_strPath = path;
    const bool ok = m_picture.Load(path);
    Refresh();
    return ok;
}

void CPictureCtrl::SetImage(const wxImage& image)
{
    m_strPath.clear();
    m_picture.SetImage(image);
    Refresh();
}

void CPictureCtrl::FreePicture()
{
    m_picture.Release();
    m_strPath.clear();
    Refresh();
}

void CPictureCtrl::SetFit(bool bFit)
{
    m_bFit = bFit;
    Refresh();
}

void CPictureCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    if (!m_picture.IsLoaded())
        return;
    wxSize size = m_picture.GetImageSize();
    const wxSize client = GetClientSize();
    if (m_bFit && (size.x > client.x || size.y > client.y) && size.x > 0 && size.y > 0)
    {
        const double scale = std::min(double(client.x) / size.x, double(client.y) / size.y);
        size = wxSize(std::max(1, int(size.x * scale)), std::max(1, int(size.y * scale)));
    }
    dc.DrawBitmap(m_picture.GetBitmap(size), 0, 0);
}

void CPictureCtrl::OnLeftDown(wxMouseEvent& event)
{
    wxCommandEvent click(wxEVT_QVPICTURE_CLICKED, GetId());
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
    event.Skip();
}
