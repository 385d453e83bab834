#include "CPictureEx.h"

#include "QvUiText.h"

#include <wx/filefn.h>
#include <wx/log.h>

void CPictureEx::EnsureImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

bool CPictureEx::Load(const CString& path)
{
    Release();
    const wxString file = Nerova::ToWx(path);
    if (path.empty() || !wxFileExists(file))
        return false;
    EnsureImageHandlers();
    wxLogNull quiet; // an unreadable picture is shown as none, without a log window
    return m_image.LoadFile(file, wxBITMAP_TYPE_ANY) && m_image.IsOk();
}

void CPictureEx::Release()
{
    m_image.Destroy();
}

wxSize CPictureEx::GetImageSize() const
{
    return m_image.IsOk() ? m_image.GetSize() : wxSize(0, 0);
}

wxBitmap CPictureEx::GetBitmap(const wxSize& size) const
{
    if (!m_image.IsOk())
        return wxNullBitmap;
    if (size == wxDefaultSize || size == m_image.GetSize() || size.x <= 0 || size.y <= 0)
        return wxBitmap(m_image);
    return wxBitmap(m_image.Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH));
}
