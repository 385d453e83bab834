#pragma once
// The main window of envcat-host: a menu that calls the entry functions of the loaded
// libenvcat.so — the construction catalog, the construction picker (on the last pick,
// or on a category), the material catalog and the material picker — and panels with
// what the pickers handed back. The window names the catalog database it opened.

#include "CQVMateralData.h"
#include "CQVWallData.h"
#include "EnvcatLibrary.h"

#include <wx/choicdlg.h>
#include <wx/frame.h>

#include <string>

class wxListCtrl;
class wxStaticText;

namespace envcat::host
{
class HostFrame : public wxFrame
{
public:
    HostFrame(EnvcatLibrary& library, const std::string& databaseUri);

    // ShowBSDlg(): the construction catalog for browsing and maintenance.
    void OnConstructionCatalog();
    // ShowBSDlgByBSCId on the last picked construction (or bscId when given); OK shows
    // what came back. Returns the entry function's result.
    int OnPickConstruction(long bscId = 0);
    // ShowBSDlgByBSCIdEx on a category the user chooses.
    void OnPickByCategory();
    // ShowTimberingDlg(): the material catalog.
    void OnMaterialCatalog();
    // ShowTimberingDlgById on the last picked material; OK shows the pick.
    int OnPickMaterial();

    const CQVWallData& GetPickedWall() const { return m_wall; }
    const CQVMateralData& GetPickedMaterial() const { return m_material; }
    // The database line of the window.
    wxString GetDatabaseText() const;
    // The shown value of the picked wall's row (0 name, 1 id, 2-4 summer, winter,
    // inner coefficient, 5 attenuation, 6 delay) and the layer list.
    wxString GetWallText(int row) const;
    wxListCtrl* GetLayerList() const { return m_layers; }

    // Writes a PNG of a window's client area; false when it could not be written.
    static bool SaveScreenshot(wxWindow* window, const std::string& path);

private:
    void ShowPickedWall();
    void ShowPickedMaterial();

    EnvcatLibrary& m_library;
    CQVWallData m_wall;
    CQVMateralData m_material;
    bool m_bHasWall = false;
    bool m_bHasMaterial = false;
    wxStaticText* m_database = nullptr;
    wxStaticText* m_wallValues[7] = {};
    wxListCtrl* m_layers = nullptr;
    wxStaticText* m_materialValues[5] = {};
};

// Makes the toolkit's own texts (stock buttons, its dialogs) Simplified Chinese when
// its translations are installed (Debian's wx3.2-i18n); false when they are not, and
// they stay English. Only wx's catalogs change: the process keeps the C locale, which
// the narrow texts need.
bool LoadToolkitTranslations();

// The chooser of 按大类选择…: the categories by name, with Chinese buttons.
class CategoryChooser : public wxSingleChoiceDialog
{
public:
    CategoryChooser(wxWindow* parent, const wxArrayString& names);
};

// The (id, name) rows of the category table, in ID order; empty when the read failed.
std::vector<std::pair<int, CString>> ReadCategories();
// The lowest construction id of the catalog, 0 when there is none.
long FirstConstructionId();
} // namespace envcat::host
