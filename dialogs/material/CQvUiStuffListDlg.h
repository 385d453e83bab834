#pragma once
// The material browser and picker: a tree of the material catalog (root, material
// types, materials) and a grid of the current type and material. Adds and modifies
// through the material editor, deletes materials and empty types through the catalog
// administrator. With a material object attached, OK hands the current material back.
// A material is read when the tree selects it; one that cannot be read or was deleted
// meanwhile leaves nothing chosen and is reported. Its delete checks that the material
// and its vapour row are still as shown and asks about another user's change.

#include "CCtrlMenumGlobalSetting.h"
#include "CDialog.h"
#include "CMutiTreeCtrl.h"
#include "CQVBSDataAdmin.h"
#include "CQVMateralData.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQvUiPropertyGrid.h"
#include "EnvcatApi.h"
#include "MaterialGridItems.h"
#include "QvUiServices.h"

#include <wx/icon.h>

#include <memory>

class wxButton;
class wxTreeEvent;
class wxPropertyGridEvent;
namespace envcat
{
struct MaterialVersion;
} // namespace envcat

class ENVCAT_API CQvUiStuffListDlg : public CDialog
{
public:
    // Depths of the material tree's items (CMutiTreeCtrl::GetItemDepth).
    enum TreeLevel
    {
        LevelRoot = 1,
        LevelType = 2,
        LevelMaterial = 3,
    };
    // States of UpdateActionUI: what is current, and so which actions apply.
    enum ActionState
    {
        ActionFromRecords = -1, // derive it from the current records
        ActionCatalog = 1,      // nothing chosen: add only
        ActionType = 2,         // a type: add, delete
        ActionMaterial = 3,     // a material: add, delete, modify
    };

    explicit CQvUiStuffListDlg(wxWindow* parent = nullptr);
    ~CQvUiStuffListDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(wxKeyEvent& event) override;
    bool OnInitDialog() override;
    void OnOK() override;

    // The host's object that OK fills; null: the browser picks nothing.
    void AttachData(CQVMateralData* data) { m_pMateralData = data; }

    CMutiTreeCtrl* GetTree() const { return m_treeTimb; }
    CQvUiPropertyGrid* GetGrid() const { return m_grid; }
    const envcat::material::MaterialGrid& GetMaterialGrid() const { return m_items; }
    wxButton* GetAddButton() const { return m_btnAdd; }
    wxButton* GetDelButton() const { return m_btnDel; }
    wxButton* GetModifyButton() const { return m_btnModify; }
    const CQvUiToolTip& GetToolTip() const { return m_toolTip; }

    wxButton* m_btnModify = nullptr;
    wxButton* m_btnDel = nullptr;
    wxButton* m_btnAdd = nullptr;
    CMutiTreeCtrl* m_treeTimb = nullptr;
    CQvUiToolTip m_toolTip;
    wxIcon m_hIcon;
    CQVBSDataAdmin m_bsDataAdmin;
    CQvUiPropertyGrid* m_grid = nullptr;
    CQVMateralData* m_pMateralData = nullptr;
    CQVTimberingType m_timbType;
    CQVTimbering m_timb;
    // m_timb and its vapour row as the grid shows them: what the delete compares with
    // the stored rows.
    std::shared_ptr<envcat::MaterialVersion> m_shownVersion;
    CQvMenuItemAry* m_pMenuAry = nullptr;

protected:
    void OnSelchangedTreeTimb(wxTreeEvent& event);
    void OnBtnAdd();
    void OnBtnModify();
    void OnBtnDel();
    // Deletes m_timb when it is still as shown; asks about another user's change.
    void DeleteShownMaterial();
    int OnGridNotify(wxPropertyGridEvent& event);

private:
    void DrawUI();
    void ShowUIData();
    void _InitLabelTree(CQVBSDataAdmin::tagTimbNode* node, const wxTreeItemId& parent);
    void ResetGridTimbType(CQVTimberingType& type);
    void ResetGridTimb(CQVTimberingType& type, CQVTimbering& timb);
    // Reads the material the tree selected into m_timb; a failed read or a row deleted
    // meanwhile leaves nothing chosen and is reported.
    void ReadSelectedMaterial(int id);
    void TreeSelectItem(CQVTimberingType& type, CQVTimbering& timb);
    bool CheckData();
    void GetData(CQVMateralData* data);
    void UpdateActionUI(int state);
    // Runs the material editor in `mode` on copies of the current records.
    void RunEditor(int mode);

    envcat::material::MaterialGrid m_items;
    bool m_bFillingTree = false;
};
