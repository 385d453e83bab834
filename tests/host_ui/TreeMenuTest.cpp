// Host context menus on the tree and the grid: captions, enabled flags, commands
// reaching the owning window; tree item data and depth.

#include "CCtrlMenumGlobalSetting.h"
#include "CMutiTreeCtrl.h"
#include "CQvUiReportControl.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace
{
class TreeMenuTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CCtrlMenumGlobalSetting::ResumeDefult();
        m_owner = new wxDialog(nullptr, wxID_ANY, "owner");
        m_tree = new CMutiTreeCtrl(m_owner, wxID_ANY, wxPoint(0, 0), wxSize(200, 200));
        for (int id : {30001, 30002, 30003, 30004, 30006, 30007})
            m_owner->Bind(
                wxEVT_MENU, [this](wxCommandEvent& e) { m_commands.push_back(e.GetId()); }, id);
    }
    void TearDown() override
    {
        m_owner->Destroy();
        envcat::gui::PumpEvents(3);
        CCtrlMenumGlobalSetting::ResumeDefult();
    }

    wxDialog* m_owner = nullptr;
    CMutiTreeCtrl* m_tree = nullptr;
    std::vector<int> m_commands;
};

TEST_F(TreeMenuTest, MenuCommandsReachTheOwnerUnlessDisabled)
{
    CQvMenuItemAry* items = CCtrlMenumGlobalSetting::GetCommonMenuAry();
    m_tree->AttachMenItemAry(items);
    std::unique_ptr<wxMenu> menu(m_tree->GetContextMenu().BuildMenu());
    ASSERT_TRUE(menu);
    EXPECT_EQ(Nerova::FromWx(menu->GetLabel(30001)), CString("添加"));
    EXPECT_EQ(Nerova::FromWx(menu->GetLabel(30002)), CString("修改"));
    EXPECT_EQ(Nerova::FromWx(menu->GetLabel(30003)), CString("删除"));

    EXPECT_TRUE(m_tree->GetContextMenu().SendCommand(30003));
    EXPECT_EQ(m_commands, std::vector<int>{30003});

    // The owner changes the shared flags; the menu reads them when it opens.
    (*items)[1].bEnable = 0;
    menu.reset(m_tree->GetContextMenu().BuildMenu());
    EXPECT_FALSE(menu->IsEnabled(30002));
    EXPECT_TRUE(menu->IsEnabled(30001));
    EXPECT_FALSE(m_tree->GetContextMenu().SendCommand(30002));
    EXPECT_FALSE(m_tree->GetContextMenu().SendCommand(30007)) << "not in this menu";
    EXPECT_EQ(m_commands, std::vector<int>{30003});

    CCtrlMenumGlobalSetting::Attach("材质信息");
    EXPECT_EQ(CCtrlMenumGlobalSetting::GetAttached(), CString("材质信息"));
    CCtrlMenumGlobalSetting::ResumeDefult();
    EXPECT_EQ((*items)[1].bEnable, 1);
    EXPECT_TRUE(CCtrlMenumGlobalSetting::GetAttached().empty());
}

TEST_F(TreeMenuTest, GridMenusCarryTheBrowserAndEditorCommands)
{
    auto* grid = new CQvUiReportControl;
    ASSERT_TRUE(grid->Create(m_owner, wxID_ANY, wxPoint(0, 0), wxSize(200, 100)));
    grid->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSListMenuAry());
    for (int id : {30001, 30002, 30003, 30004})
        EXPECT_TRUE(grid->GetContextMenu().SendCommand(id)) << id;
    grid->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSInfoMenuAry());
    for (int id : {30003, 30006, 30007})
        EXPECT_TRUE(grid->GetContextMenu().SendCommand(id)) << id;
    m_tree->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSInfoAddMenuAry());
    EXPECT_TRUE(m_tree->GetContextMenu().SendCommand(30001));
    EXPECT_EQ(m_commands,
              (std::vector<int>{30001, 30002, 30003, 30004, 30003, 30006, 30007, 30001}));
}

TEST_F(TreeMenuTest, ItemsCarryDataAndDepthAndSelectionIsReported)
{
    std::vector<long> selected;
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED,
                 [&](wxTreeEvent& e) { selected.push_back(m_tree->GetItemLong(e.GetItem())); });
    const wxTreeItemId root = m_tree->InsertItem("围护结构", -1, wxTreeItemId());
    const wxTreeItemId wall = m_tree->InsertItem("外墙", 3, root);
    const wxTreeItemId roof = m_tree->InsertItem("屋面", 5, root);
    const wxTreeItemId type = m_tree->InsertItem("砖墙", 11, wall);
    EXPECT_EQ(m_tree->GetItemDepth(root), 1);
    EXPECT_EQ(m_tree->GetItemDepth(roof), 2);
    EXPECT_EQ(m_tree->GetItemDepth(type), 3);
    EXPECT_EQ(m_tree->GetItemLong(type), 11);
    EXPECT_EQ(m_tree->GetItemString(wall), CString("外墙"));
    const auto children = m_tree->GetChildItems(root);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(m_tree->GetItemString(children[1]), CString("屋面"));
    m_tree->SelectItem(type); // the program's selection is reported too, at once
    EXPECT_EQ(selected, std::vector<long>{11});
}

TEST_F(TreeMenuTest, EveryProgramSelectionIsReportedOnceRootIncluded)
{
    std::vector<long> selected;
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED,
                 [&](wxTreeEvent& e) { selected.push_back(m_tree->GetItemLong(e.GetItem())); });
    const wxTreeItemId root = m_tree->InsertItem("材质", 0, wxTreeItemId());
    const wxTreeItemId type = m_tree->InsertItem("砖", 4, root);
    EXPECT_FALSE(m_tree->GetSelection().IsOk()) << "a new root is not selected silently";
    m_tree->SelectItem(root);
    EXPECT_EQ(selected, std::vector<long>{0});
    m_tree->SelectItem(root); // selected already: reported again, once
    EXPECT_EQ(selected, (std::vector<long>{0, 0}));
    m_tree->SelectItem(type);
    m_tree->SelectItem(root);
    EXPECT_EQ(selected, (std::vector<long>{0, 0, 4, 0}));
    EXPECT_EQ(m_tree->GetSelection(), root);
}
// With the pointer moved over the items through the X server: an item the tree's
// width cuts off shows its whole text as a tooltip, one that fits shows none.
TEST_F(TreeMenuTest, ClippedItemShowsItsWholeTextAsATooltip)
{
    const CString longName = "240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)";
    m_owner->SetClientSize(160, 200); // the tree, its only child, fills it
    const wxTreeItemId root = m_tree->InsertItem("围护结构", -1, wxTreeItemId());
    const wxTreeItemId wall = m_tree->InsertItem("外墙", 3, root);
    const wxTreeItemId clipped = m_tree->InsertItem(longName, 11, wall);
    const wxTreeItemId fits = m_tree->InsertItem("砖墙", 12, wall);
    m_tree->ExpandAll();
    m_owner->Show();
    envcat::gui::PumpEvents();
    EXPECT_TRUE(m_tree->IsItemTextClipped(clipped));
    EXPECT_FALSE(m_tree->IsItemTextClipped(fits));
    const auto tipOver = [&](const wxTreeItemId& item)
    {
        wxRect rect;
        EXPECT_TRUE(m_tree->GetBoundingRect(item, rect, true));
        envcat::gui::MovePointer(
            m_tree->ClientToScreen(wxPoint(rect.x + 10, rect.y + rect.height / 2)));
        return Nerova::FromWx(m_tree->GetToolTipText());
    };
    EXPECT_EQ(tipOver(clipped), longName);
    EXPECT_EQ(tipOver(fits), CString()) << "the tooltip of the clipped item stayed";
    EXPECT_EQ(tipOver(clipped), longName);
}

// The whole text of a clipped name once stayed over the first items of the context
// menu. While the menu is open (right click through the X server) neither the tree
// nor the grid has a tooltip; after it closes the tooltip is back.
TEST_F(TreeMenuTest, NoTooltipWhileTheContextMenuIsOpen)
{
    const CString longName = "240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)";
    m_owner->SetClientSize(160, 200); // the tree, its only child, fills it
    const wxTreeItemId root = m_tree->InsertItem("围护结构", -1, wxTreeItemId());
    const wxTreeItemId clipped = m_tree->InsertItem(longName, 11, root);
    m_tree->ExpandAll();
    m_tree->AttachMenItemAry(CCtrlMenumGlobalSetting::GetCommonMenuAry());
    m_owner->Show();
    envcat::gui::PumpEvents();

    // Opens the menu with a right click at `at` on `window`, notes whether `tipped`
    // has a tooltip while it is open, and closes it with Esc.
    const auto tipWhileMenuOpen = [&](wxWindow* window, const wxPoint& at, wxWindow* tipped)
    {
        bool opened = false, tip = true;
        wxTimer close;
        close.Bind(wxEVT_TIMER,
                   [&](wxTimerEvent&)
                   {
                       tip = tipped->GetToolTip() != nullptr;
                       envcat::gui::PressKey(WXK_ESCAPE);
                   });
        const auto onOpen = [&](wxMenuEvent& e)
        {
            if (!opened)
                close.StartOnce(300);
            opened = true;
            e.Skip();
        };
        m_owner->Bind(wxEVT_MENU_OPEN, onOpen);
        envcat::gui::RightClickWindow(window, at);
        envcat::gui::ProcessInput();
        m_owner->Unbind(wxEVT_MENU_OPEN, onOpen);
        EXPECT_TRUE(opened) << "the right click opened the menu";
        return tip;
    };

    wxRect rect;
    ASSERT_TRUE(m_tree->GetBoundingRect(clipped, rect, true));
    const wxPoint onItem(rect.x + 10, rect.y + rect.height / 2);
    envcat::gui::MovePointer(m_tree->ClientToScreen(onItem));
    ASSERT_EQ(Nerova::FromWx(m_tree->GetToolTipText()), longName);
    EXPECT_FALSE(tipWhileMenuOpen(m_tree, onItem, m_tree)) << "the tree's tooltip over its menu";
    EXPECT_EQ(Nerova::FromWx(m_tree->GetToolTipText()), longName) << "back after the menu";

    m_tree->Hide();
    auto* grid = new CQvUiReportControl;
    ASSERT_TRUE(grid->Create(m_owner, wxID_ANY, wxPoint(0, 0), wxSize(200, 120)));
    grid->AddColumn("名称", 100);
    grid->AddRow({longName});
    grid->Populate();
    grid->AttachMenItemAry(CCtrlMenumGlobalSetting::GetBSListMenuAry());
    envcat::gui::WaitUntilDrawn(grid->GetGridWindow());
    const wxRect cell = grid->CellToRect(0, 0);
    const wxPoint onCell = grid->CalcScrolledPosition(cell.GetPosition() + wxPoint(10, 5));
    // The grid was made under the resting pointer: GTK tells it of the pointer when
    // the pointer comes in from outside the window.
    envcat::gui::MovePointer(m_owner->GetScreenRect().GetBottomRight() + wxPoint(20, 20));
    envcat::gui::MovePointer(grid->GetGridWindow()->ClientToScreen(onCell));
    ASSERT_EQ(Nerova::FromWx(grid->GetGridWindow()->GetToolTipText()), longName);
    EXPECT_FALSE(tipWhileMenuOpen(grid->GetGridWindow(), onCell, grid->GetGridWindow()))
        << "the grid's tooltip over its menu";
    EXPECT_EQ(Nerova::FromWx(grid->GetGridWindow()->GetToolTipText()), longName);
}

} // namespace
