#pragma once
// The search dialog: finds the constructions whose summer heat-transfer coefficient,
// evaluated with the browser's surface coefficients, lies between two bounds, in all
// categories or in the category chosen in the kind combo box; lists the hits in a grid
// and hands the picked one back to the browser (m_bChosen, m_bsType, m_bsCode).
//
// The search itself, the hit list and the re-evaluation of stored hits are the
// window-free ConstructionSearch this dialog is built on: its members (the bounds
// m_dMinValue / m_dMaxValue, the records, m_queryCrXs, the hit values) and operations
// (InitCalculate, Calculate, NewCalulate, ResetGridBSC, CalculateCRXS) are the dialog's.
//
// The browser keeps one as a member object: its settings (section "BSStruct") are read
// at construction and written at destruction, and its hits survive between openings.
// Being a member object, it must not be deleted as a child window by its owner:
// construct it without a parent (a modal run centres on the active window), or give it
// a parent whose destructor destroys this object before the parent's children.

#include "CDialog.h"
#include "CString.h"
#include "ConstructionSearch.h"
#include "EnvcatApi.h"

#include <wx/icon.h>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxStaticText;
class CQvUiReportControl;

class ENVCAT_API CQvUiBSQueryDlg : public CDialog, public envcat::ConstructionSearch
{
public:
    explicit CQvUiBSQueryDlg(wxWindow* parent = nullptr);
    // Writes the four settings ("TypeCheck", "BSType", "MinValue", "MaxValue").
    ~CQvUiBSQueryDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    // Enter in the minimum or maximum edit runs the query (OnButQuery) instead of the
    // default button; Enter in the result grid is the pick (OnOK) of the row the
    // cursor is on, instead of the grid's move to the next row.
    bool PreTranslateMessage(wxKeyEvent& event) override;
    // With a focused result row: takes that row's hit over (m_bChosen = 1, m_bsType,
    // m_bsCode). Without one: nothing is taken over (m_bChosen = 0). Then closes with 1
    // unless an edit holds no number.
    void OnOK() override;
    // m_bChosen = 0, closes with 2.
    void OnCancel() override;

    // Event handlers, callable from tests as the controls call them.
    void OnCheckStyle();
    void OnSelchangeComboStyle();
    void OnChangeEdit();
    void OnButQuery();

    // The controls (null before the first opening).
    wxCheckBox* GetCheckStyle() const { return m_checkStyle; }
    wxChoice* GetComboStyle() const { return m_comboStyle; }
    CQvUiReportControl* GetResultGrid() const { return m_gridResult; }
    wxButton* GetQueryButton() const { return m_btnQuery; }
    wxStaticText* GetStatusText() const { return m_stcStatus; }

    // The search settings (bounds m_dMinValue / m_dMaxValue are ConstructionSearch's).
    int m_nTypeCheck = 1;
    int m_nBSType = 1;
    // The values exchanged with the minimum and maximum edits.
    double m_dEditMin = 0.0;
    double m_dEditMax = 0.0;
    wxIcon m_hIcon;
    // Choice flag: 1 after OK with a focused row, 0 at construction, after Cancel and
    // after OK without a focused row.
    int m_bChosen = 0;

protected:
    void DrawUI();
    void ShowUIData();
    void Init();

private:
    void SetStatus(const CString& text);
    // Keeps the window painted while a search runs and shows how far it is.
    void OnSearchProgress(int done, int total);

    wxCheckBox* m_checkStyle = nullptr;
    wxChoice* m_comboStyle = nullptr;
    CQvUiReportControl* m_gridResult = nullptr;
    wxButton* m_btnQuery = nullptr;
    wxStaticText* m_stcStatus = nullptr;
};
