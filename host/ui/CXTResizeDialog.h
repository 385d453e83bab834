#pragma once
// The resizable dialog: per-control anchors and a window placement kept in the host's
// settings (section "WindowPlacement", key = the name given to AutoLoadPlacement).
//
// An anchor is a pair of points in fractions of the size growth: a control's top-left
// corner moves by (dx * tl.x, dy * tl.y), its bottom-right corner by (dx * br.x,
// dy * br.y), where dx, dy are how much the client area grew since the dialog opened.
// A control without an anchor stays where it is.

#include "CDialog.h"

#include <wx/gdicmn.h>

#include <vector>

namespace XTResize
{
const wxRealPoint SZ_TOP_LEFT(0, 0);
const wxRealPoint SZ_TOP_CENTER(0.5, 0);
const wxRealPoint SZ_TOP_RIGHT(1, 0);
const wxRealPoint SZ_MIDDLE_LEFT(0, 0.5);
const wxRealPoint SZ_MIDDLE_CENTER(0.5, 0.5);
const wxRealPoint SZ_MIDDLE_RIGHT(1, 0.5);
const wxRealPoint SZ_BOTTOM_LEFT(0, 1);
const wxRealPoint SZ_BOTTOM_CENTER(0.5, 1);
const wxRealPoint SZ_BOTTOM_RIGHT(1, 1);
} // namespace XTResize

class CXTResizeDialog : public CDialog
{
public:
    explicit CXTResizeDialog(const char* templateName, wxWindow* parent = nullptr);

    // Base initialisation; takes the current client size
    // as the reference of the anchors. Anchors of an earlier opening are dropped.
    bool OnInitDialog() override;
    // Saves the placement when a name was given.
    void OnDestroy() override;

    void SetResize(wxWindow* ctrl, const wxRealPoint& topLeft, const wxRealPoint& bottomRight);
    void SetResize(const char* ctrlName, const wxRealPoint& topLeft,
                   const wxRealPoint& bottomRight);
    // Restores the placement stored under `name` now and saves it there at OnDestroy.
    void AutoLoadPlacement(const CString& name);
    void SavePlacement();
    // Lays the anchored controls out for the current client size.
    void ApplyResize();

protected:
    // Created resizable, whatever the template's style says.
    long GetCreationStyle() const override { return wxRESIZE_BORDER; }

private:
    struct Anchor
    {
        wxWindow* ctrl;
        wxRect rect;
        wxRealPoint tl;
        wxRealPoint br;
    };

    void OnSizeEvent(wxSizeEvent& event);

    std::vector<Anchor> m_anchors;
    wxSize m_initialClient;
    CString m_strPlacement;
    bool m_bBound = false;
};
