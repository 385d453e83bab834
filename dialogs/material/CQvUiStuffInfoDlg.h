#pragma once
// The material editor: adds a material or changes one. The caller sets m_nMode and the
// two records, runs DoModal and, when m_bCatalogChanged is nonzero, takes the records
// back. OK saves the type first, then the material, by the records' name rules.

#include "CDialog.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiPropertyGrid.h"
#include "EnvcatApi.h"

class wxButton;

class ENVCAT_API CQvUiStuffInfoDlg : public CDialog
{
public:
    explicit CQvUiStuffInfoDlg(wxWindow* parent = nullptr);
    ~CQvUiStuffInfoDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    CQvUiPropertyGrid* GetGrid() const { return m_grid; }
    wxButton* GetOKButton() const { return m_btnOK; }

    wxButton* m_btnOK = nullptr;
    CQvUiPropertyGrid* m_grid = nullptr;
    CQVTimberingType m_timbType;
    CQVTimbering m_timb;
    int m_nMode = 0; // 1 add, 2 modify; set by the caller
    int m_bCatalogChanged = 0;

private:
    void DrawUI();
    void ShowUIData();
    bool CheckData();

    wxPGProperty* m_itemType = nullptr;
    wxPGProperty* m_itemName = nullptr;
};
