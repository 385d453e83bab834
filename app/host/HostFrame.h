#pragma once
// The main window of envcat-host: a menu that opens the material browser for
// maintenance or as a picker, and a panel with the material the picker handed back.

#include "CQVMateralData.h"

#include <wx/frame.h>

class wxStaticText;

namespace envcat::host
{
class HostFrame : public wxFrame
{
public:
    // `dbUri`: the catalog database that was opened (shown, without its password).
    explicit HostFrame(const CString& dbUri);

    // The material browser without an attached material (maintenance).
    void OnMaterialCatalog();
    // The material browser on the last picked material; OK shows the pick.
    void OnPickMaterial();
    // Writes a PNG of the client area; false when it could not be written.
    bool SaveScreenshot(const std::string& path);

private:
    void ShowPicked();

    CQVMateralData m_picked;
    bool m_bHasPick = false;
    wxStaticText* m_values[5] = {};
};
} // namespace envcat::host
