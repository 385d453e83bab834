#pragma once
// The material editor: adds a material or changes one. The caller sets m_nMode and the
// two records, runs DoModal and, when m_bCatalogChanged is nonzero, takes the records
// back. OK saves the type first, then the material, by the records' name rules.

#include "CDialog.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiPropertyGrid.h"
#include "EnvcatApi.h"
#include "MaterialGridItems.h"
#include "RecordSourceItems.h"

#include <memory>

class wxButton;
namespace envcat
{
struct MaterialVersion;
} // namespace envcat

class ENVCAT_API CQvUiStuffInfoDlg : public CDialog
{
public:
    // Values of m_nMode.
    enum Mode
    {
        ModeAdd = 1,
        ModeModify = 2,
    };

    explicit CQvUiStuffInfoDlg(wxWindow* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CQvUiPropertyGrid* GetGrid() const { return m_grid; }
    const envcat::material::MaterialGrid& GetMaterialGrid() const { return m_items; }
    wxButton* GetOKButton() const { return m_btnOK; }
    const envcat::RecordSourceItems& GetSourceItems() const { return m_source; }

    wxButton* m_btnOK = nullptr;
    CQvUiPropertyGrid* m_grid = nullptr;
    CQVTimberingType m_timbType;
    CQVTimbering m_timb;
    int m_nMode = 0; // ModeAdd or ModeModify; set by the caller
    int m_bCatalogChanged = 0;
    // The material as the editor showed it when it opened (modify mode), so a save can
    // tell a change another user made meanwhile (CQvUiStuffInfoDlgConflict).
    std::shared_ptr<envcat::MaterialVersion> m_readVersion;

private:
    void DrawUI();
    void ShowUIData();
    bool CheckData();

    envcat::material::MaterialGrid m_items;
    // The material's source, in the grid's "来源" category when the catalog keeps sources.
    envcat::RecordSourceItems m_source;
    // The material's vapour row as it was read when the dialog opened.
    bool m_hasVapour = false;
    double m_vapourPermeability = 0.0; // g/(m·h·Pa)
    double m_vapourMaxGain = 0.0;      // allowed heating-period gain, %; NaN for none
    CString m_vapourSource;
    // A thin sheet's vapour resistance H, m²·h·Pa/g; NaN for other materials.
    double m_vapourResistance = 0.0;
};
