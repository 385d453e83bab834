// The material browser on the starter catalog: tree, grid and buttons following the
// selection, grid choices moving the tree, deletes, the editor round trip, and OK with
// and without an attached material.

#include "CQVTimberingVapour.h"
#include "CQvUiStuffInfoDlg.h"
#include "CQvUiStuffListDlg.h"
#include "CatalogHistory.h"
#include "CatalogSchema.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "MaterialDlgTestUtil.h"
#include "MaterialGridCaptions.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include <wx/button.h>
#include <wx/uiaction.h>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using namespace envcat::material;
using Nerova::MessageIcon;

class StuffListDlgTest : public envcat_test::MaterialDlgTest
{
protected:
    void SetUp() override
    {
        MaterialDlgTest::SetUp();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    }

    // Presets the browser by names, as the entry functions do.
    static void Preset(CQvUiStuffListDlg& dlg, const CString& type, const CString& material)
    {
        dlg.m_timbType.Name = type;
        dlg.m_timb.SetStuffName(material);
    }

    // Runs the browser; `act` runs inside its modal loop, and the dialog is cancelled
    // afterwards if `act` left it open.
    static int Run(CQvUiStuffListDlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("material browser", RunModal(
                                                    [&dlg, act](wxDialog*)
                                                    {
                                                        act();
                                                        if (dlg.IsModal())
                                                            dlg.EndDialog(Nerova::IDCANCEL);
                                                    }));
        return dlg.DoModal();
    }

    static CString SelectedText(CQvUiStuffListDlg& dlg)
    {
        return dlg.GetTree()->GetItemString(dlg.GetTree()->GetSelection());
    }

    static wxTreeItemId FindItem(CQvUiStuffListDlg& dlg, const CString& type,
                                 const CString& material = CString())
    {
        CMutiTreeCtrl* tree = dlg.GetTree();
        for (const wxTreeItemId& t : tree->GetChildItems(tree->GetRootItem()))
        {
            if (tree->GetItemString(t) != type)
                continue;
            if (material.empty())
                return t;
            for (const wxTreeItemId& m : tree->GetChildItems(t))
                if (tree->GetItemString(m) == material)
                    return m;
        }
        ADD_FAILURE() << "no tree item " << type << "/" << material;
        return wxTreeItemId();
    }

    static CString Shown(CQvUiStuffListDlg& dlg, const char* caption)
    {
        return dlg.GetGrid()->GetDisplayedText(dlg.GetGrid()->FindItem(caption));
    }

    // Names of the materials of a type in the database, in ID order (the tree's order).
    static std::vector<CString> MaterialsOf(const CString& type)
    {
        std::vector<CString> names;
        const int typeId = CQVTimberingType::HasTimberingType(type.c_str());
        for (int id = 1; id < 400; ++id)
        {
            CQVTimbering timb;
            if (timb.ReadData(id, nullptr) && timb.TTId == typeId)
                names.push_back(timb.GetStuffName());
        }
        return names;
    }

    // Enabled state of the shared context menu's delete and modify items.
    static std::pair<int, int> MenuFlags()
    {
        int del = -1, modify = -1;
        for (const stuMenuItem& item : *CCtrlMenumGlobalSetting::GetCommonMenuAry())
        {
            if (item.nID == ID_QVMENU_DELETE)
                del = item.bEnable;
            if (item.nID == ID_QVMENU_MODIFY)
                modify = item.bEnable;
        }
        return {del, modify};
    }
};

TEST_F(StuffListDlgTest, TreeGridAndButtonsFollowTheSelection)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "砂浆和砌体", "水泥砂浆");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            CMutiTreeCtrl* tree = dlg.GetTree();
            // Opened on the preset names: the material is read from the tree and database.
            EXPECT_EQ(SelectedText(dlg), CString("水泥砂浆"));
            EXPECT_EQ(tree->GetItemString(tree->GetRootItem()), CString("*全部材质类型*"));
            EXPECT_EQ(dlg.m_timb.ID, CQVTimbering::HasTimbering("水泥砂浆"));
            EXPECT_EQ(dlg.m_timbType.ID, CQVTimberingType::HasTimberingType("砂浆和砌体"));
            EXPECT_EQ(Shown(dlg, kItemType), CString("砂浆和砌体"));
            EXPECT_EQ(Shown(dlg, kItemName), CString("水泥砂浆"));
            EXPECT_EQ(Shown(dlg, kItemGMD), CString("1800"));
            EXPECT_EQ(Shown(dlg, kItemDrXs), CString("0.930"));
            EXPECT_EQ(Shown(dlg, kItemBRr), CString("1.050"));
            EXPECT_TRUE(dlg.GetModifyButton()->IsEnabled());
            EXPECT_TRUE(dlg.GetDelButton()->IsEnabled());
            EXPECT_EQ(MenuFlags(), std::make_pair(1, 1));
            EXPECT_EQ(dlg.GetGrid()->GetChoiceTexts(dlg.GetGrid()->FindItem(kItemName)),
                      MaterialsOf("砂浆和砌体"));
            EXPECT_EQ(dlg.GetGrid()->GetChoiceTexts(dlg.GetGrid()->FindItem(kItemType)).size(),
                      tree->GetChildItems(tree->GetRootItem()).size());
            // Material types show collapsed, except the one opened to show the selection.
            EXPECT_FALSE(tree->IsExpanded(FindItem(dlg, "混凝土")));
            EXPECT_EQ(dlg.GetToolTip().GetToolText(dlg.GetAddButton()), CString("添加"));
            EXPECT_EQ(dlg.GetToolTip().GetToolText(dlg.GetDelButton()), CString("删除"));
            EXPECT_EQ(dlg.GetToolTip().GetToolText(dlg.GetModifyButton()), CString("修改"));
            EXPECT_EQ(dlg.GetToolTip().GetMaxTipWidth(), 150);

            tree->SelectItem(FindItem(dlg, "混凝土"));
            EXPECT_EQ(dlg.m_timb.ID, 0);
            EXPECT_EQ(dlg.m_timbType.Name, CString("混凝土"));
            EXPECT_EQ(Shown(dlg, kItemName), CString(""));
            EXPECT_EQ(dlg.GetGrid()->GetChoiceTexts(dlg.GetGrid()->FindItem(kItemName)),
                      MaterialsOf("混凝土"));
            EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled());
            EXPECT_TRUE(dlg.GetDelButton()->IsEnabled());
            EXPECT_EQ(MenuFlags(), std::make_pair(1, 0));

            tree->SelectItem(tree->GetRootItem());
            EXPECT_EQ(dlg.m_timbType.ID, 0);
            EXPECT_EQ(dlg.m_timbType.Name, CString(""));
            EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled());
            EXPECT_FALSE(dlg.GetDelButton()->IsEnabled());
            EXPECT_TRUE(dlg.GetAddButton()->IsEnabled());
            EXPECT_EQ(MenuFlags(), std::make_pair(0, 0));
        });
    EXPECT_EQ(CCtrlMenumGlobalSetting::GetAttached(), CString("材质信息"));
}

// A material tree that cannot be read completely is reported, not shown as the catalog.
TEST_F(StuffListDlgTest, AFailedTreeReadIsReported)
{
    ASSERT_TRUE(Db()->RunSql("drop table Timbering"));
    CQvUiStuffListDlg dlg;
    DialogScript script;
    script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
    bool readAtOpening = true;
    Run(dlg, script, [&] { readAtOpening = dlg.m_bsDataAdmin.IsTimbNodesRead(); });
    EXPECT_FALSE(readAtOpening);
}

TEST_F(StuffListDlgTest, DestructionRestoresTheMenuDefaults)
{
    {
        CQvUiStuffListDlg dlg; // root selected: modify and delete off in the shared menu
        DialogScript script;
        Run(dlg, script, [] {});
        EXPECT_EQ(MenuFlags(), std::make_pair(0, 0));
    }
    EXPECT_EQ(MenuFlags(), std::make_pair(1, 1));
    EXPECT_EQ(CCtrlMenumGlobalSetting::GetAttached(), CString(""));
}

TEST_F(StuffListDlgTest, GridChoicesMoveTheTree)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "钢筋混凝土");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            CQvUiPropertyGrid* grid = dlg.GetGrid();
            grid->ChangePropertyValue(grid->FindItem(kItemType),
                                      wxVariant(Nerova::ToWx("砂浆和砌体")));
            EXPECT_EQ(SelectedText(dlg), CString("砂浆和砌体"));
            EXPECT_EQ(dlg.m_timbType.ID, CQVTimberingType::HasTimberingType("砂浆和砌体"));
            EXPECT_EQ(dlg.m_timb.ID, 0);
            EXPECT_EQ(Shown(dlg, kItemName), CString(""));
            EXPECT_EQ(grid->GetChoiceTexts(grid->FindItem(kItemName)), MaterialsOf("砂浆和砌体"));

            grid->ChangePropertyValue(grid->FindItem(kItemName),
                                      wxVariant(Nerova::ToWx("石灰砂浆")));
            EXPECT_EQ(SelectedText(dlg), CString("石灰砂浆"));
            EXPECT_EQ(dlg.m_timb.ID, CQVTimbering::HasTimbering("石灰砂浆"));
            EXPECT_EQ(Shown(dlg, kItemGMD), CString("1600"));
            EXPECT_EQ(Shown(dlg, kItemDrXs), CString("0.810"));
            EXPECT_TRUE(dlg.GetModifyButton()->IsEnabled());
        });
}

// The window and its grid are kept between runs of the same dialog object; the second
// run shows the records as they are then, and the grid's binding still works.
TEST_F(StuffListDlgTest, SecondRunOfTheSameDialogShowsTheRecordsAgain)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "钢筋混凝土");
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                EXPECT_EQ(Shown(dlg, kItemName), CString("钢筋混凝土"));
                EXPECT_EQ(Shown(dlg, kItemGMD), CString("2500"));
                CQvUiPropertyGrid* grid = dlg.GetGrid();
                grid->ChangePropertyValue(grid->FindItem(kItemType),
                                          wxVariant(Nerova::ToWx("砂浆和砌体")));
                EXPECT_EQ(dlg.m_timbType.Name, CString("砂浆和砌体"));
                EXPECT_EQ(SelectedText(dlg), CString("砂浆和砌体"));
            });
        Preset(dlg, "混凝土", "钢筋混凝土");
    }
}

TEST_F(StuffListDlgTest, DeleteOfAUsedMaterialNamesTheConstruction)
{
    CQvUiStuffListDlg dlg;
    const CQVTimbering board = ReadMaterial("石膏板");
    dlg.m_timb = board;
    dlg.m_timbType = ReadType(board.TTId);
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(SelectedText(dlg), CString("石膏板"));
            script.ExpectMessage("确定要删除该材质 \"石膏板\" 吗?", MessageIcon::Exclamation,
                                 Nerova::MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage("围护结构 [轻钢龙骨隔墙] - "
                                 "[轻钢龙骨双面12石膏板+75岩棉隔墙(不计龙骨)] 用到了该材质！",
                                 MessageIcon::Exclamation);
            envcat_test::Click(dlg.GetDelButton());
            EXPECT_EQ(SelectedText(dlg), CString("石膏板"));
        });
    EXPECT_EQ(CQVTimbering::HasTimbering("石膏板"), board.ID);
}

TEST_F(StuffListDlgTest, DeleteOfAnUnusedMaterialAsksThenLeavesItsTypeSelected)
{
    const int typeId = AddType("试验类型");
    AddMaterial(typeId, "试验材质", 100, 0.1, 1);
    for (const int answer : {Nerova::IDCANCEL, Nerova::IDOK})
    {
        SCOPED_TRACE(answer);
        CQvUiStuffListDlg dlg;
        Preset(dlg, "试验类型", "试验材质");
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                script.ExpectMessage("确定要删除该材质 \"试验材质\" 吗?", MessageIcon::Exclamation,
                                     Nerova::MessageButtons::OkCancel, answer);
                if (answer == Nerova::IDOK)
                    script.ExpectMessage("删除成功！", MessageIcon::Information);
                envcat_test::Click(dlg.GetDelButton());
                EXPECT_EQ(SelectedText(dlg),
                          CString(answer == Nerova::IDOK ? "试验类型" : "试验材质"));
            });
        EXPECT_EQ(CQVTimbering::HasTimbering("试验材质") == 0, answer == Nerova::IDOK);
    }
}

TEST_F(StuffListDlgTest, DeleteOfATypeOnlyWhenEmptyAndWithoutQuestion)
{
    AddType("空类型");
    CQvUiStuffListDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            dlg.GetTree()->SelectItem(FindItem(dlg, "混凝土"));
            script.ExpectMessage("请先删除该类型下的材质！", MessageIcon::Exclamation);
            envcat_test::Click(dlg.GetDelButton());
            EXPECT_GT(CQVTimberingType::HasTimberingType("混凝土"), 0);

            dlg.GetTree()->SelectItem(FindItem(dlg, "空类型"));
            script.ExpectMessage("删除成功！", MessageIcon::Information);
            envcat_test::Click(dlg.GetDelButton());
            EXPECT_EQ(CQVTimberingType::HasTimberingType("空类型"), 0);
            EXPECT_EQ(dlg.GetTree()->GetSelection(), dlg.GetTree()->GetRootItem());
            EXPECT_EQ(dlg.m_timbType.ID, 0);
            EXPECT_FALSE(dlg.GetDelButton()->IsEnabled());
        });
}

TEST_F(StuffListDlgTest, ModifyWithoutAMaterialIsRefused)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage("请选择某一材质！", MessageIcon::Exclamation);
            wxCommandEvent menu(wxEVT_MENU, ID_QVMENU_MODIFY);
            menu.SetEventObject(dlg.GetTree());
            dlg.GetTree()->GetEventHandler()->ProcessEvent(menu);
        });
}

TEST_F(StuffListDlgTest, AddFromTheContextMenuSelectsTheSavedMaterial)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "钢筋混凝土");
    DialogScript script;
    CString editorType, editorName;
    int editorMode = 0;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog("material editor",
                                RunModal(
                                    [&](wxDialog* d)
                                    {
                                        auto* editor = dynamic_cast<CQvUiStuffInfoDlg*>(d);
                                        ASSERT_NE(editor, nullptr);
                                        editorMode = editor->m_nMode;
                                        editorType = editor->m_timbType.Name;
                                        editorName = editor->m_timb.GetStuffName();
                                        CQvUiPropertyGrid* grid = editor->GetGrid();
                                        grid->SetItemString(grid->FindItem(kItemName), "新混凝土");
                                        grid->SetItemNumber(grid->FindItem(kItemGMD), 2200);
                                        grid->SetItemNumber(grid->FindItem(kItemDrXs), 1.51);
                                        grid->SetItemNumber(grid->FindItem(kItemBRr), 0.92);
                                        envcat_test::Click(editor->GetOKButton());
                                    }));
            EXPECT_TRUE(dlg.GetTree()->GetContextMenu().SendCommand(ID_QVMENU_ADD));
            EXPECT_EQ(SelectedText(dlg), CString("新混凝土"));
            EXPECT_EQ(dlg.m_timb.ID, CQVTimbering::HasTimbering("新混凝土"));
            EXPECT_EQ(Shown(dlg, kItemGMD), CString("2200"));
        });
    EXPECT_EQ(editorMode, 1);
    EXPECT_EQ(editorType, CString("混凝土"));
    EXPECT_EQ(editorName, CString(""));
}

TEST_F(StuffListDlgTest, PickerHandsBackWhatTheGridShows)
{
    CQVMateralData picked;
    picked.SetStuffName("不变");
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    dlg.m_timb.ReadData(99999, nullptr); // an id without a row: nothing preselected
    DialogScript script;
    CString shownName, shownGMD, shownDrXs, shownBRr;
    const int result =
        Run(dlg, script,
            [&]
            {
                EXPECT_EQ(dlg.GetTree()->GetSelection(), dlg.GetTree()->GetRootItem());
                script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
                dlg.OnOK();
                dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体"));
                script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
                dlg.OnOK();
                EXPECT_TRUE(dlg.IsModal());
                dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体", "水泥砂浆"));
                shownName = Shown(dlg, kItemName);
                shownGMD = Shown(dlg, kItemGMD);
                shownDrXs = Shown(dlg, kItemDrXs);
                shownBRr = Shown(dlg, kItemBRr);
                dlg.OnOK();
            });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(picked.GetStuffName(), shownName);
    EXPECT_EQ(picked.GetStuffID(), CQVTimbering::HasTimbering("水泥砂浆"));
    EXPECT_EQ(FormatString("%g", picked.GetGMD()), shownGMD);
    EXPECT_EQ(FormatString("%0.3f", picked.GetDrXs()), shownDrXs);
    EXPECT_EQ(FormatString("%0.3f", picked.GetBRr()), shownBRr);
    EXPECT_EQ(shownName, CString("水泥砂浆"));
}

// A material another user deleted after the tree was read: selecting it shows nothing
// of the material selected before under its name, says it is gone and reads the tree
// again; OK then picks nothing.
TEST_F(StuffListDlgTest, SelectingAMaterialDeletedMeanwhileShowsNoNumbers)
{
    CQVMateralData picked;
    picked.SetStuffName("不变");
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    DialogScript script;
    CString shownName, shownGMD;
    bool listedAfter = true;
    const int result = Run(
        dlg, script,
        [&]
        {
            dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体", "水泥砂浆"));
            const int lime = CQVTimbering::HasTimbering("石灰砂浆");
            ASSERT_GT(lime, 0);
            ASSERT_EQ(Db()->RunSql("delete from " + CQVTimbering().GetTableName() + " where ID=?",
                                   {lime}),
                      1);
            script.ExpectMessage("该材质已不存在！", MessageIcon::Exclamation);
            dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体", "石灰砂浆"));
            shownName = Shown(dlg, kItemName);
            shownGMD = Shown(dlg, kItemGMD);
            envcat::gui::PumpEvents();
            listedAfter = false;
            for (const wxTreeItemId& t : dlg.GetTree()->GetChildItems(dlg.GetTree()->GetRootItem()))
                for (const wxTreeItemId& m : dlg.GetTree()->GetChildItems(t))
                    listedAfter = listedAfter || dlg.GetTree()->GetItemString(m) == "石灰砂浆";
            script.ExpectMessage("请选择某一具体的材质！", MessageIcon::Exclamation);
            dlg.OnOK();
        });
    EXPECT_EQ(result, Nerova::IDCANCEL);
    EXPECT_EQ(shownName, CString(""));
    EXPECT_EQ(shownGMD, CString("0")) << "not the density of the material selected before";
    EXPECT_FALSE(listedAfter) << "the tree is read again";
    EXPECT_EQ(picked.GetStuffName(), CString("不变"));
}

TEST_F(StuffListDlgTest, CancelLeavesTheAttachedMaterialAlone)
{
    CQVMateralData picked;
    picked.SetStuffName("不变");
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    Preset(dlg, "混凝土", "钢筋混凝土");
    DialogScript script;
    EXPECT_EQ(Run(dlg, script, [] {}), 2);
    EXPECT_EQ(picked.GetStuffName(), CString("不变"));
    EXPECT_EQ(picked.GetStuffID(), 0);
}

TEST_F(StuffListDlgTest, WithoutAnAttachedMaterialOKAlwaysCloses)
{
    for (const CString& type : {CString(""), CString("混凝土")})
    {
        CQvUiStuffListDlg dlg;
        Preset(dlg, type, "");
        DialogScript script;
        EXPECT_EQ(Run(dlg, script,
                      [&]
                      { envcat_test::Click(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK))); }),
                  1);
        EXPECT_TRUE(script.Messages().empty());
    }
}

TEST_F(StuffListDlgTest, Screenshot)
{
    CQvUiStuffListDlg dlg;
    Preset(dlg, "砂浆和砌体", "水泥砂浆");
    DialogScript script;
    std::string shot;
    Run(dlg, script, [&] { shot = envcat::gui::SaveScreenshot(&dlg, "CQvUiStuffListDlg"); });
    EXPECT_FALSE(shot.empty());
}

// The browser as a user drives it: a click on a material in the tree, a click on
// 修改, in the editor a click into 干密度, typing, a click on 修改 (no Enter).
TEST_F(StuffListDlgTest, ClickTypeAndClickThroughTheEditorReachesTheDatabase)
{
    namespace gui = envcat::gui;
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "钢筋混凝土");
    DialogScript script;
    const int cement = CQVTimbering::HasTimbering("水泥砂浆");
    ASSERT_GT(cement, 0);
    Run(dlg, script,
        [&]
        {
            CMutiTreeCtrl* tree = dlg.GetTree();
            const wxTreeItemId item = FindItem(dlg, "砂浆和砌体", "水泥砂浆");
            tree->EnsureVisible(item);
            gui::ProcessInput();
            wxRect rect;
            ASSERT_TRUE(tree->GetBoundingRect(item, rect, true));
            gui::ClickWindow(tree, wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
            EXPECT_EQ(dlg.m_timb.ID, cement) << "the clicked material is current";
            script.ExpectDialog("material editor",
                                RunModal(
                                    [&](wxDialog* d)
                                    {
                                        auto* editor = dynamic_cast<CQvUiStuffInfoDlg*>(d);
                                        ASSERT_NE(editor, nullptr);
                                        gui::ClickPropertyValue(editor->GetGrid(),
                                                                editor->GetMaterialGrid().gmd);
                                        gui::TypeText("1750");
                                        gui::ClickButton(editor->GetOKButton());
                                    }));
            gui::ClickButton(dlg.GetModifyButton());
            EXPECT_EQ(Shown(dlg, kItemGMD), CString("1750")) << "the browser shows the save";
        });
    CQVTimbering saved;
    ASSERT_TRUE(saved.ReadData(cement, nullptr));
    EXPECT_DOUBLE_EQ(saved.GetGMD(), 1750);
}

// Keys reach the window under the pointer (Xvfb has no window manager): the pointer
// rests on the dialog's corner, over no control, so nothing is clicked or focused.
void PointAtDialog(wxDialog& dlg)
{
    envcat::gui::MovePointer(dlg.GetScreenPosition() + wxPoint(3, 3));
}

bool HasFocusIn(const wxWindow* container)
{
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == container)
            return true;
    return false;
}

// The pointer resting on an item of a property grid: the tooltip the grid shows then.
CString TipUnderPointer(CQvUiPropertyGrid* grid, wxPGProperty* item)
{
    const wxRect value = envcat::gui::PropertyValueRect(grid, item);
    // Over its value, then over its caption (an open in-place editor covers the value):
    // the grid sees the pointer move along the item's row.
    const int y = value.y + value.height / 2;
    envcat::gui::MovePointer(wxPoint(value.x + 20, y));
    envcat::gui::MovePointer(wxPoint(grid->GetScreenPosition().x + 24, y));
    return Nerova::FromWx(grid->GetToolTipText());
}

// A four-decimal conductivity reads with the three decimals of the grid; the pointer on
// it shows the whole stored value, in the browser and in the editor, where a typed
// value's tooltip follows it. The picker hands back the whole value.
TEST_F(StuffListDlgTest, TheWholeValueIsTheTooltipOfAThreeDecimalNumber)
{
    namespace gui = envcat::gui;
    const CString name = "6+12Ar+6离线Low-E中空玻璃(当量)";
    const CQVTimbering stored = ReadMaterial(name);
    ASSERT_DOUBLE_EQ(stored.GetDrXs(), 0.0523);
    CQVMateralData picked;
    CQvUiStuffListDlg dlg;
    dlg.AttachData(&picked);
    Preset(dlg, "空气间层与玻璃(当量)", name);
    DialogScript script;
    CString shown, tip, specificHeatTip, nameTip, editorShown, editorTip, typedTip;
    Run(dlg, script,
        [&]
        {
            const MaterialGrid& items = dlg.GetMaterialGrid();
            shown = dlg.GetGrid()->GetDisplayedText(items.drXs);
            tip = TipUnderPointer(dlg.GetGrid(), items.drXs);
            specificHeatTip = TipUnderPointer(dlg.GetGrid(), items.bRr);
            nameTip = TipUnderPointer(dlg.GetGrid(), items.name);
            script.ExpectDialog("material editor",
                                RunModal(
                                    [&](wxDialog* d)
                                    {
                                        auto* editor = dynamic_cast<CQvUiStuffInfoDlg*>(d);
                                        ASSERT_NE(editor, nullptr);
                                        const MaterialGrid& own = editor->GetMaterialGrid();
                                        editorShown = editor->GetGrid()->GetDisplayedText(own.drXs);
                                        editorTip = TipUnderPointer(editor->GetGrid(), own.drXs);
                                        gui::ClickPropertyValue(editor->GetGrid(), own.drXs);
                                        gui::TypeText("0.04125");
                                        gui::PressEnter();
                                        typedTip = TipUnderPointer(editor->GetGrid(), own.drXs);
                                        editor->EndDialog(Nerova::IDCANCEL);
                                    }));
            gui::ClickButton(dlg.GetModifyButton());
            dlg.OnOK();
        });
    EXPECT_EQ(shown, CString("0.052"));
    EXPECT_EQ(tip, CString("0.0523"));
    EXPECT_EQ(specificHeatTip, CString("0.84"));
    EXPECT_EQ(nameTip, CString());
    EXPECT_EQ(editorShown, CString("0.052"));
    EXPECT_EQ(editorTip, CString("0.0523"));
    EXPECT_EQ(typedTip, CString("0.04125"));
    EXPECT_DOUBLE_EQ(picked.GetDrXs(), 0.0523);
}

TEST_F(StuffListDlgTest, OpensWithTheFocusInTheTreeAndTheArrowsWalkIt)
{
    namespace gui = envcat::gui;
    CQvUiStuffListDlg dlg;
    Preset(dlg, "混凝土", "钢筋混凝土");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            PointAtDialog(dlg);
            EXPECT_TRUE(HasFocusIn(dlg.GetTree()));
            const wxTreeItemId before = dlg.GetTree()->GetSelection();
            gui::PressKey(WXK_DOWN);
            const wxTreeItemId after = dlg.GetTree()->GetSelection();
            EXPECT_NE(after, before);
            EXPECT_EQ(dlg.GetTree()->GetItemParent(after), dlg.GetTree()->GetItemParent(before));
            EXPECT_EQ(dlg.m_timb.GetStuffName(), SelectedText(dlg)) << "the records follow";
            gui::PressKey(WXK_UP);
            EXPECT_EQ(dlg.GetTree()->GetSelection(), before);
        });
}

// The grid shows the vapour permeability of the material walked to, read-only: the
// tabulated value, "无数据" for a material without one, nothing for a type, and the
// database error for vapour data that cannot be read, never an empty or a zero value.
TEST_F(StuffListDlgTest, TheGridShowsTheVapourPermeabilityReadOnly)
{
    namespace gui = envcat::gui;
    CQvUiStuffListDlg dlg;
    Preset(dlg, "砂浆和砌体", "水泥砂浆");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            PointAtDialog(dlg);
            EXPECT_EQ(Shown(dlg, kItemMu), CString("0.000021"));
            gui::PressKey(WXK_DOWN);
            EXPECT_EQ(SelectedText(dlg), CString("石灰水泥砂浆(混合砂浆)"));
            EXPECT_EQ(Shown(dlg, kItemMu), CString("0.0000975"));
            gui::PressKey(WXK_DOWN);
            gui::PressKey(WXK_DOWN);
            EXPECT_EQ(SelectedText(dlg), CString("石灰石膏砂浆"));
            EXPECT_EQ(Shown(dlg, kItemMu), CString(kNoVapourData));

            // Typing into it changes nothing, neither the grid nor the catalog.
            CQvUiPropertyGrid* grid = dlg.GetGrid();
            gui::ClickPropertyValue(grid, dlg.GetMaterialGrid().mu);
            gui::TypeText("0.5");
            gui::PressEnter();
            EXPECT_EQ(Shown(dlg, kItemMu), CString(kNoVapourData));
            std::map<int, CQVTimberingVapour> rows;
            const int id = CQVTimbering::HasTimbering("石灰石膏砂浆");
            ASSERT_TRUE(CQVTimberingVapour::ReadByIds({id}, rows));
            EXPECT_EQ(rows.count(id), 0u);

            dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体"));
            EXPECT_EQ(Shown(dlg, kItemMu), CString(""));

            ASSERT_TRUE(Db()->RunSql(CString("update ") + envcat::kVapourTable +
                                     " set Permeability = -1 where TimberingId = " +
                                     std::to_string(CQVTimbering::HasTimbering("水泥砂浆"))));
            dlg.GetTree()->SelectItem(FindItem(dlg, "砂浆和砌体", "水泥砂浆"));
            EXPECT_EQ(Shown(dlg, kItemMu), CString(Nerova::kDatabaseErrorText));
        });
}

// The Delete key on a tree item or on a row of the grid does what the delete button
// does: the question for a material, the refusal for a type that has materials.
TEST_F(StuffListDlgTest, DeleteKeyInTheTreeOrTheGridDeletesAsTheButtonDoes)
{
    namespace gui = envcat::gui;
    struct Case
    {
        const char* what;
        bool inGrid;
        const char* material; // selected material, or none: its type is selected
    };
    const Case cases[] = {
        {"tree, material", false, "试验材质"},
        {"grid, material", true, "试验材质"},
        {"tree, type with materials", false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int typeId = CQVTimberingType::HasTimberingType("试验类型") > 0
                               ? CQVTimberingType::HasTimberingType("试验类型")
                               : AddType("试验类型");
        if (CQVTimbering::HasTimbering("试验材质") == 0)
            AddMaterial(typeId, "试验材质", 100, 0.1, 1);
        CQvUiStuffListDlg dlg;
        Preset(dlg, "试验类型", c.material ? c.material : "");
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                PointAtDialog(dlg);
                if (c.inGrid)
                {
                    // A click on the label of the dry-density row selects that row.
                    CQvUiPropertyGrid* grid = dlg.GetGrid();
                    const wxRect value = gui::PropertyValueRect(grid, dlg.GetMaterialGrid().gmd);
                    gui::ClickWindow(grid, grid->ScreenToClient(
                                               wxPoint(value.x - 20, value.y + value.height / 2)));
                    ASSERT_TRUE(HasFocusIn(grid));
                    ASSERT_EQ(grid->GetSelection(), dlg.GetMaterialGrid().gmd);
                }
                if (c.material)
                {
                    script.ExpectMessage("确定要删除该材质 \"试验材质\" 吗?",
                                         MessageIcon::Exclamation, Nerova::MessageButtons::OkCancel,
                                         Nerova::IDOK);
                    script.ExpectMessage("删除成功！", MessageIcon::Information);
                }
                else
                {
                    script.ExpectMessage("请先删除该类型下的材质！", MessageIcon::Exclamation);
                }
                gui::PressKey(WXK_DELETE);
                EXPECT_EQ(SelectedText(dlg), CString("试验类型"));
            });
        EXPECT_EQ(CQVTimbering::HasTimbering("试验材质") == 0, c.material != nullptr);
        EXPECT_GT(CQVTimberingType::HasTimberingType("试验类型"), 0);
    }
}
} // namespace

// On a catalog the user may only read, add, modify and delete are disabled (buttons
// and context menu) and say why; a command that arrives anyway writes nothing.
TEST_F(StuffListDlgTest, AReadOnlyCatalogOpensTheBrowserReadOnly)
{
    envcat_test::ReadOnlyCatalog readOnly(Uri());
    if (!readOnly.Active())
        GTEST_SKIP() << "cannot make the catalog file read-only here";
    CQvUiStuffListDlg dlg;
    Preset(dlg, "砂浆和砌体", "水泥砂浆");
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(Nerova::FromWx(dlg.GetTitle()), CString("材质库（只读）"));
            EXPECT_EQ(SelectedText(dlg), CString("水泥砂浆"));
            for (wxButton* b : {dlg.GetAddButton(), dlg.GetModifyButton(), dlg.GetDelButton()})
            {
                EXPECT_FALSE(b->IsEnabled());
                EXPECT_EQ(Nerova::FromWx(b->GetToolTipText()),
                          CString(Nerova::kCatalogReadOnlyText));
            }
            EXPECT_EQ(MenuFlags(), std::make_pair(0, 0));
            // The context menu's items are disabled: their commands do not arrive.
            for (const int command : {ID_QVMENU_ADD, ID_QVMENU_MODIFY, ID_QVMENU_DELETE})
                EXPECT_FALSE(dlg.GetTree()->GetContextMenu().SendCommand(command));
            // Nor does the Delete key's, which follows the disabled delete button.
            PointAtDialog(dlg);
            envcat::gui::PressKey(WXK_DELETE);
            EXPECT_TRUE(script.Messages().empty());
            EXPECT_EQ(SelectedText(dlg), CString("水泥砂浆"));
        });
    EXPECT_NE(CQVTimbering::HasTimbering("水泥砂浆"), 0);
}
