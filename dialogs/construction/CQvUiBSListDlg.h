#pragma once
// The construction browser: a tree of the bounding-structure catalog (root, categories,
// types), the names grid with the evaluated coefficients of every construction of the
// selected type, the layer grid and demo picture of the current construction, and the
// three surface coefficients the type is evaluated with. Its actions add and modify
// through the construction editor, copy and delete directly, and open the search dialog,
// the material browser and the picture viewer, and refreshes from the database after
// each of them (after the material browser always, as a material of the type's layers
// may have changed). Its copy runs in one transaction (envcat::CopyConstruction); its
// full refresh deletes a type only when the type's constructions were read and there
// are none, never after a failed read.
//
// The current records (category, type, construction, composition, evaluated wall)
// live in the UI-free base envcat::ConstructionSelection, whose transitions every
// handler goes through. The caller may preset m_bsCode.ID (or the id in m_wallData),
// m_bsType.ID or m_bsCategory.ID and the coefficients (SetCrXs) before DoModal; after
// OK (1) it takes the evaluated wall of the current construction out of m_wallData:
// OK evaluates it with the coefficients shown and refuses a construction whose values
// are undefined, so what is taken is what the user saw.
//
// Keyboard: the row under the names grid's cursor is current (arrows, Delete, the
// context-menu key and Enter act on it; Enter presses the default button); Tab leaves
// a grid for the next control. A coefficient text that is not a finite number greater
// than 0 marks its edit and lists the type without values; the message comes when the
// value is used (OK, 计算, Enter, 修改, 查询).

#include "CCtrlMenumGlobalSetting.h"
#include "CMutiTreeCtrl.h"
#include "CPictureCtrl.h"
#include "CQVArray.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSDataAdmin.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVCrXs.h"
#include "CQVWallData.h"
#include "CQvUiBSQueryDlg.h"
#include "CQvUiReportControl.h"
#include "CXTResizeDialog.h"
#include "ConstructionSelection.h"
#include "EnvcatApi.h"
#include "QvUiServices.h"

#include <wx/icon.h>

class wxButton;
class wxCheckBox;
class wxTextCtrl;
class wxTreeEvent;

class ENVCAT_API CQvUiBSListDlg : public CXTResizeDialog, public envcat::ConstructionSelection
{
public:
    // Depth of a tree item (GetItemDepth).
    enum BSTreeDepth
    {
        depthRoot = 1,
        depthCategory = 2,
        depthType = 3,
    };

    // Columns of the names grid.
    enum NameColumn
    {
        colName = 0,
        colCrXs,   // summer coefficient
        colDjCrXs, // winter coefficient
        colNCrXs,  // inner coefficient
        colCrSj,   // attenuation
        colCrYc,   // delay
        colKm,     // average coefficient Km (winter), where the construction has bridges
    };

    // Columns of the layer grid.
    enum LayerColumn
    {
        colStuffName = 0,
        colThick,
        colDrXsXz,
    };

    // Values of m_bSelectMode.
    enum SelectMode
    {
        selectNone = 0,
        selectWall = 1,
    };

    // The browser for maintenance: the host's default coefficients.
    explicit CQvUiBSListDlg(wxWindow* parent = nullptr);
    // The browser as a picker evaluating with `crXs`: the coefficients are read-only and
    // OK needs a construction.
    CQvUiBSListDlg(const CQVCrXs& crXs, wxWindow* parent = nullptr);
    ~CQvUiBSListDlg() override;

    // Inner, outer summer and outer winter coefficients from the wall's surface data.
    void SetCrXs(const CQVWallData& wall);

    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(wxKeyEvent& event) override;
    // Runs with the dialogs' resources current.
    int DoModal() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

    double m_dHrxsWbmDj = 0; // outer-winter edit, W/(m²·K)
    double m_dHrxsWbm = 0;   // outer-summer edit
    double m_dHrxsNbm = 0;   // inner edit
    wxIcon m_hIcon;
    CQvUiToolTip m_toolTip;
    CQVBSDataAdmin m_bsDataAdmin;
    CQVCrXs m_crXs;
    int m_bSelectMode = selectNone;
    CQvUiBSQueryDlg m_queryDlg;
    CQVArray<CQVWallData> m_wallDataAry; // the names grid's rows refer to its elements

    // Controls (null before the first opening).
    CMutiTreeCtrl* GetTree() const { return m_treeBS; }
    CQvUiReportControl* GetNameGrid() const { return m_gridBSName; }
    CQvUiReportControl* GetLayerGrid() const { return m_gridBSTimb; }
    CPictureCtrl* GetPictureCtrl() const { return m_stcDemoBmp; }
    wxTextCtrl* GetEdtHrxsWbm() const { return m_edtHrxsWbm; }
    wxTextCtrl* GetEdtHrxsWbmDj() const { return m_edtHrxsWbmDj; }
    wxTextCtrl* GetEdtHrxsNbm() const { return m_edtHrxsNbm; }
    wxCheckBox* GetAutoCalBox() const { return m_chkAutoCal; }
    wxButton* GetAddButton() const { return m_btnAdd; }
    wxButton* GetModifyButton() const { return m_btnModify; }
    wxButton* GetDelButton() const { return m_btnDel; }
    wxButton* GetCopyButton() const { return m_btnCopy; }
    wxButton* GetCalButton() const { return m_btnCal; }
    wxButton* GetTimbButton() const { return m_btnTimb; }
    wxButton* GetQueryButton() const { return m_btnQuery; }
    const CQvUiToolTip& GetToolTip() const { return m_toolTip; }
    // Whether the last read of the current type's constructions succeeded.
    bool IsWallDataRead() const { return m_bWallDataRead; }

    // Handlers, as the controls and menu commands run them.
    void OnSelchangedTreeBs();
    void OnBSNameCLick(int row);
    void OnBSNameDbClk(int row);
    void OnDeleteKeyClick();
    void OnBSTimbDbClk(int row);
    void OnBtnAdd();
    void OnBtnModify();
    void OnBtnDel();
    void OnBtnCopy();
    // Context menu: writes the evaluation sheet (PDF) of the current construction to a
    // file the user chooses.
    void OnMenuSheet();
    void OnBtnCal();
    void OnBtnAutoCal();
    void OnBtnTimb();
    void OnButtonQuery();
    void OnChangeEdtHrxsNbm();
    void OnChangeEdtHrxsWbm();
    void OnChangeEdtHrxsWbmDj();
    void OnStnClickedStcdemobmp();

    // The full refresh with preselection and the grid refresh.
    void ShowUIData();
    void ResetGridBSC(bool bCal);

protected:
    void DrawUI();
    void _InitLabelTree(CQVBSDataAdmin::tagBSNode* node, const wxTreeItemId& parent);
    void TreeSelectItem(CQVBSCategory& category, CQVBSType& type);
    void CalculateCRXS(bool bCal);
    void ShowDemoBMP(CQVBSType& type, CQVBSCode& code);
    void UpdateActionUI();

private:
    void FindControls();
    void BindHandlers();
    // Runs the construction editor in `mode` on copies of the current records.
    void RunEditor(int mode);
    void FillLayerGrid(const CQVWallData& wall);
    // One coefficient edit changed: its text into m_crXs[index] and a grid refresh.
    void OnChangeCoefficient(wxTextCtrl* edit, int index);
    bool IsAutoCal() const;
    // Whether all three coefficient edits hold usable values (finite, greater than 0).
    bool AreCoefficientsUsable() const;
    // The grid is evaluated: auto-calculate is on and the coefficients are usable.
    bool ShouldEvaluate() const;
    // The first edit whose text is refused gets the message, the focus and its text
    // selected; false then.
    bool CheckCoefficientEdits();
    void MarkCoefficientEdit(wxTextCtrl* edit, bool bUsable);
    bool IsNameGridFocused() const;
    void PressDefaultButton();
    void RefreshAfterMaterials();
    // Evaluates the current construction for OK or the sheet; false, with the message
    // shown, when it cannot be handed on.
    bool EvaluateForHandOn();

    CMutiTreeCtrl* m_treeBS = nullptr;
    CQvUiReportControl* m_gridBSName = nullptr;
    CQvUiReportControl* m_gridBSTimb = nullptr;
    CPictureCtrl* m_stcDemoBmp = nullptr;
    wxTextCtrl* m_edtHrxsWbm = nullptr;
    wxTextCtrl* m_edtHrxsWbmDj = nullptr;
    wxTextCtrl* m_edtHrxsNbm = nullptr;
    wxCheckBox* m_chkAutoCal = nullptr;
    wxButton* m_btnAdd = nullptr;
    wxButton* m_btnModify = nullptr;
    wxButton* m_btnDel = nullptr;
    wxButton* m_btnCopy = nullptr;
    wxButton* m_btnCal = nullptr;
    wxButton* m_btnTimb = nullptr;
    wxButton* m_btnQuery = nullptr;
    // Set while the tree is emptied and filled: selection events then change nothing.
    bool m_bFillingTree = false;
    // Set while the full refresh selects its tree item: the refresh rebuilds the grids
    // itself right afterwards, so the selection handler leaves them alone.
    bool m_bSelectingInRefresh = false;
    bool m_bWallDataRead = true;
    // The row a cursor move has just made current, so the click that moved the cursor
    // does not take it a second time (-1 once the event is handled).
    int m_nRowTakenByCursor = -1;
};
