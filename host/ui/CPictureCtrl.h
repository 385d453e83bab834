#pragma once
// The picture control: draws a CPictureEx at its top-left corner, at natural size or
// scaled to fit the control (keeping its proportions), and is clickable: a left click
// sends wxEVT_QVPICTURE_CLICKED, a command event that reaches the dialog.

#include "CPictureEx.h"

#include <wx/window.h>

wxDECLARE_EVENT(wxEVT_QVPICTURE_CLICKED, wxCommandEvent);

class CPictureCtrl : public wxWindow
{
public:
    CPictureCtrl();
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                long style = wxBORDER_NONE);
    bool CreateInPlaceOf(wxWindow* placeholder, long style = wxBORDER_NONE);

    // Releases the picture held, repaints and loads the file. false when it could not
    // be loaded (the control then shows nothing).
    bool Load(const CString& path);
    void FreePicture();
    // Shows a picture made in memory (no file; the path is empty) and repaints.
    void SetImage(const wxImage& image);
    const CString& GetPicturePath() const { return m_strPath; }
    const CPictureEx& GetPicture() const { return m_picture; }
    bool HasPicture() const { return m_picture.IsLoaded(); }
    // Fit: scaled down to the control's size; otherwise natural size (the default).
    void SetFit(bool bFit);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);

    CPictureEx m_picture;
    CString m_strPath;
    bool m_bFit = false;
};
