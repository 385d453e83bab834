#pragma once
// The construction editor: adds a named bounding structure or modifies one. It shows
// the category, type and name in a property grid, the layers (outer face first) in the
// layer grid, the material tree layers are added from, the three surface coefficients,
// the five evaluation results (recomputed after every change), the summer and winter
// thickness corrections and the demo picture.
//
// The caller sets m_nMode, m_bsCategory, m_bsType, m_bsCode, m_boundingStructure and
// m_crXs, runs DoModal and, when m_bCatalogChanged is nonzero, takes m_bsType and
// m_bsCode back. A completed save closes the dialog with 1 (OK). The save itself is
// envcat::SaveConstruction (admin/ConstructionSave.h): the type, name and composition
// rows in one transaction, so a failed save leaves the catalog as it was and the
// dialog open.

#include "CCtrlMenumGlobalSetting.h"
#include "CDialog.h"
#include "CMutiTreeCtrl.h"
#include "CPictureCtrl.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVCrXs.h"
#include "CQVWallData.h"
#include "CQvUiPropertyGrid.h"
#include "CQvUiReportControl.h"
#include "EnvcatApi.h"
#include "EnvelopeItems.h"
#include "EvaluationTypes.h"
#include "RecordSourceItems.h"

#include <memory>
#include <vector>

class wxButton;
class wxTextCtrl;
class wxStaticText;
class wxTreeEvent;
namespace envcat
{
struct ConstructionVersion;
} // namespace envcat

class ENVCAT_API CQvUiBSInfoDlg : public CDialog
{
public:
    // Values of m_nMode.
    enum EditMode
    {
        modeAdd = 1,
        modeModify = 2,
    };

    // Positions in a layer-grid row: three columns, then the hidden material id.
    enum LayerPos
    {
        posName = 0,
        posThick = 1,
        posXzXs = 2,
        posTimbId = 3,
    };

    // Depths of the material tree's items.
    enum TimbTreeLevel
    {
        levelRoot = 1,
        levelTimbType = 2,
        levelTimb = 3,
    };

    explicit CQvUiBSInfoDlg(wxWindow* parent = nullptr);
    ~CQvUiBSInfoDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(wxKeyEvent& event) override;
    bool OnInitDialog() override;

    // Controls, in the order of the template's members.
    wxTextCtrl* m_edtNCrXs = nullptr;     // inner result, read-only
    wxTextCtrl* m_edtDjCrXs = nullptr;    // winter result, also the winter target
    wxTextCtrl* m_edtHrXsWbmDj = nullptr; // outer-winter surface coefficient
    wxTextCtrl* m_edtHrXsWbm = nullptr;   // outer-summer surface coefficient
    wxTextCtrl* m_edtHrXsNbm = nullptr;   // inner surface coefficient
    wxTextCtrl* m_edtCrYc = nullptr;      // delay result, read-only
    wxTextCtrl* m_edtCrXs = nullptr;      // summer result, also the summer target
    wxTextCtrl* m_edtCrSj = nullptr;      // attenuation result, read-only
    wxButton* m_btnExecute = nullptr;     // "添加" or "修改"
    CPictureCtrl* m_stcDemoBmp = nullptr;
    wxStaticText* m_stcMoisture = nullptr; // the moisture checks in one line, beside the buttons
    CMutiTreeCtrl* m_treeTimb = nullptr;
    CQvUiReportControl* m_gridTimbOfBS = nullptr;
    CQvUiPropertyGrid* m_grid = nullptr;

    CQVBSDataAdmin m_bsDataAdmin;
    CString m_strDemoBmpPath;
    // The last evaluated layers, drawn as a section when no picture is shown.
    CQVWallData m_sectionWall;
    std::vector<long> m_sectionMaterialIds;
    CQVBSCategory m_bsCategory;
    CQVBSType m_bsType;
    CQVBSCode m_bsCode;
    CQVBoundingStructure m_boundingStructure;
    int m_nMode = 0; // modeAdd or modeModify; set by the caller
    CQVCrXs m_crXs;
    int m_bCatalogChanged = 0;
    // The construction as the editor was given it (modify mode, taken when it opens),
    // so a save can tell a change another user made meanwhile (CQvUiBSInfoDlgConflict).
    std::shared_ptr<envcat::ConstructionVersion> m_readVersion;

    // Accessors for the tests and the browser.
    CQvUiReportControl* GetLayerGrid() const { return m_gridTimbOfBS; }
    CMutiTreeCtrl* GetTimbTree() const { return m_treeTimb; }
    CQvUiPropertyGrid* GetGrid() const { return m_grid; }
    CPictureCtrl* GetPictureCtrl() const { return m_stcDemoBmp; }
    wxButton* GetExecuteButton() const { return m_btnExecute; }
    wxPGProperty* GetNameItem() const { return m_itemName; }
    wxPGProperty* GetTypeItem() const { return m_itemType; }
    wxPGProperty* GetCategoryItem() const { return m_itemCategory; }
    const envcat::RecordSourceItems& GetSourceItems() const { return m_source; }
    const envcat::EnvelopeItems& GetEnvelopeItems() const { return m_envelope; }

    // Handlers, as the events of the dialog run them.
    void OnBtnAddt();
    void OnDblclkTreeTimb(wxTreeEvent& event);
    void OnBtnDelt();
    void OnDeleteKeyClick();
    void OnButtonUpt();
    void OnButtonDownt();
    void OnTimbofbsSelChange();
    void OnChangeEdtHrxsNbm();
    void OnChangeEdtHrxsWbm();
    void OnChangeEdtHrxsWbmDj();
    void OnBtnCalXj();
    void OnBtnCalDj();
    void OnBtnExecute();
    void OnBtnSelectdemobmp();
    void OnStnClickedStcdemobmp();

    // The evaluation: repairs negative thicknesses, evaluates the grid's layers with
    // the coefficient boxes and writes the five result boxes.
    void CalculateCRXS();
    // The thickness correction toward the season's result box (0 summer, else winter).
    void CalculateHouDu(int nWinter);
    // Collects the grid into the composition's three lists, trims the type's and the
    // construction's names and refuses (with a message, the focus on what to correct)
    // an empty name (unless bFlag), an empty type name, no layers, and a thickness
    // below 0 or a correction factor not above 0. false when the save must not go on.
    bool CheckData(int bFlag);

protected:
    void DrawUI();
    void ShowUIData();
    void _InitTimbTree(CQVBSDataAdmin::tagTimbNode* node, const wxTreeItemId& parent);
    void ShowDemoBMP(CQVBSType& type, CQVBSCode& code);
    void ShowDemoBMP(const CString& path);
    // Sets every negative thickness of the grid to "0" and hands back the layers as the
    // grid then holds them.
    std::vector<envcat::LayerGridRow> CurrectHouDu();

private:
    void BindHandlers();
    void OnMenuCommand(wxCommandEvent& event);
    // Commits an open cell or property editor; false when its value was refused.
    bool CommitPendingEdits();
    // A committed cell: the layers are evaluated again.
    void OnLayerValueChanged(wxCommandEvent& event);
    std::vector<envcat::LayerGridRow> GetGridLayers() const;
    envcat::SurfaceCoefficients GetSurfaceCoefficients() const;
    void MoveFocusedLayer(int delta);

    wxPGProperty* m_itemCategory = nullptr;
    wxPGProperty* m_itemType = nullptr;
    wxPGProperty* m_itemName = nullptr;
    // The construction's source, in the grid's "来源" category when the catalog keeps
    // sources; saved with the construction.
    envcat::RecordSourceItems m_source;
    // The construction's absorptance and thermal bridges ("外表面与热桥").
    envcat::EnvelopeItems m_envelope;
    bool m_bCommitting = false;
    bool m_bUiDrawn = false;
};
