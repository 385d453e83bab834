// The construction browser on a small catalog: opening without ids, on a construction,
// on an empty type and on a type whose read fails; the tree, the grids and their
// references into the wall array; the coefficient edits (typed through the X server
// too); add, modify, delete, copy, search, material browser and picture viewer; the
// context menu with disabled buttons; the resize anchors; screenshots.

#include "CQVBSDataAdmin.h"
#include "CQVDBGlobalSetting.h"
#include "CQVEnviroment.h"
#include "CQVTimbering.h"
#include "CQvUiBSInfoDlg.h"
#include "CQvUiBSListDlg.h"
#include "CQvUiBSQueryDlg.h"
#include "CQvUiBSViewPicDlg.h"
#include "CQvUiStuffListDlg.h"
#include "CatalogBuilder.h"
#include "CatalogHistory.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "DisplayText.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiServices.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include "CQVThermalBridge.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using Nerova::MessageButtons;
using Nerova::MessageIcon;
using Dlg = CQvUiBSListDlg;

void WriteJpeg(const CString& path, unsigned char red)
{
    std::filesystem::create_directories(std::filesystem::path(std::string(path)).parent_path());
    wxImage image(60, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            image.SetRGB(x, y, red, (x / 10) % 2 ? 200 : 40, 90);
    ASSERT_TRUE(image.SaveFile(Nerova::ToWx(path), wxBITMAP_TYPE_JPEG)) << path;
}

bool Exists(const CString& path)
{
    return std::filesystem::exists(std::filesystem::path(std::string(path)));
}

// A handler for a dialog that must be of type D: any other is a failure and is
// cancelled; D is answered with what `body` gives for it.
template <class D, class Body> envcat::gui::DialogScript::DialogHandler As(Body body)
{
    return [body](wxDialog* d) -> int
    {
        auto* typed = dynamic_cast<D*>(d);
        EXPECT_NE(typed, nullptr);
        return typed ? body(*typed) : wxID_CANCEL;
    };
}

void Click(wxButton* button)
{
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// A catalog of two categories: 外墙 with the types 砖墙 (three constructions, the
// first with three layers) and 空类型 (none), 屋面 with 平屋面 (one construction).
class BSListDlgTest : public envcat_test::CatalogDbTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        envcat_test::CatalogBuilder b(Db());
        m_walls = b.Category("外墙", 1);
        m_roofs = b.Category("屋面", 2);
        m_brick = b.Type("砖墙", m_walls);
        m_empty = b.Type("空类型", m_walls);
        m_flat = b.Type("平屋面", m_roofs);
        m_mortar = b.Material("水泥砂浆", 0.93, 1800, 1.05);
        m_brickMat = b.Material("粘土砖", 0.81, 1800, 1.05);
        m_lime = b.Material("石灰砂浆", 0.81, 1600, 1.05);
        m_b240 = b.Code("砖墙240", m_brick, FormatString("%d,%d,%d", m_mortar, m_brickMat, m_lime),
                        "20,240,20", "1.0,1.0,1.25");
        m_b370 = b.Wall("砖墙370", m_brick, m_brickMat, 370);
        m_b120 = b.Wall("砖墙120", m_brick, m_brickMat, 120);
        m_roof = b.Wall("平屋面100", m_flat, m_brickMat, 100);
    }

    // Runs the browser; `act` runs inside its modal loop, and the dialog is cancelled
    // afterwards if `act` left it open.
    static int Run(Dlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("construction browser", RunModal(
                                                        [&dlg, act](wxDialog*)
                                                        {
                                                            act();
                                                            if (dlg.IsModal())
                                                                dlg.EndDialog(Nerova::IDCANCEL);
                                                        }));
        return dlg.DoModal();
    }

    static void Draw(wxWindow& dlg) { envcat::gui::WaitUntilDrawn(&dlg); }

    // The names grid's Delete-key notification with no row focused.
    static void PressDeleteInNameGrid(Dlg& dlg)
    {
        wxCommandEvent key(wxEVT_QVREPORT_DELETEKEY, dlg.GetNameGrid()->GetId());
        key.SetEventObject(dlg.GetNameGrid());
        key.SetInt(-1);
        dlg.GetNameGrid()->GetEventHandler()->ProcessEvent(key);
    }

    static CString Selected(Dlg& dlg)
    {
        return dlg.GetTree()->GetItemString(dlg.GetTree()->GetSelection());
    }

    static wxTreeItemId Item(Dlg& dlg, const CString& category, const CString& type = CString())
    {
        CMutiTreeCtrl* tree = dlg.GetTree();
        for (const wxTreeItemId& c : tree->GetChildItems(tree->GetRootItem()))
        {
            if (tree->GetItemString(c) != category)
                continue;
            if (type.empty())
                return c;
            for (const wxTreeItemId& t : tree->GetChildItems(c))
                if (tree->GetItemString(t) == type)
                    return t;
        }
        ADD_FAILURE() << "no tree item " << category << "/" << type;
        return wxTreeItemId();
    }

    static std::vector<CString> Column(CQvUiReportControl* grid, int col)
    {
        std::vector<CString> texts;
        for (int row = 0; row < grid->GetRowCount(); ++row)
            texts.push_back(grid->GetItemText(row, col));
        return texts;
    }

    // The walls of a type as the administrator evaluates them with `crXs`.
    static CQVArray<CQVWallData> Walls(int typeId, const CQVCrXs& crXs, bool bCal = true)
    {
        CQVBSDataAdmin admin;
        CQVBSType type;
        type.ID = typeId;
        CQVArray<CQVWallData> walls;
        admin.GetBSCodeCWallDataAry(type, walls, bCal, crXs);
        return walls;
    }

    static std::vector<CString> SummerTexts(const CQVArray<CQVWallData>& walls)
    {
        std::vector<CString> texts;
        for (const CQVWallData& w : walls)
            texts.push_back(Nerova::DblToStr(w.WallCharacter.CrXs, 2));
        return texts;
    }

    // Every names-grid row refers to its own element of the browser's wall array.
    static void ExpectRowsReferToTheArray(Dlg& dlg)
    {
        CQvUiReportControl* grid = dlg.GetNameGrid();
        ASSERT_EQ(grid->GetRowCount(), dlg.m_wallDataAry.GetSize());
        for (int row = 0; row < grid->GetRowCount(); ++row)
        {
            EXPECT_EQ(grid->GetRowRecord(row), &dlg.m_wallDataAry[row]) << row;
            EXPECT_EQ(grid->GetItemText(row, Dlg::colName), dlg.m_wallDataAry[row].Name);
        }
    }

    static CString TypePicture(const CString& type)
    {
        return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + type + ".jpg";
    }
    static CString OwnPicture(const CString& type, const CString& name)
    {
        return CQVEnviroment::GetEnviroment()->GetWallBmpDir() + type + "/" + name + ".jpg";
    }

    static bool TypeExists(int id)
    {
        CQVBSType type;
        return type.ReadData(id, nullptr) != 0;
    }

    static CQVBSCode ReadCode(const CString& name)
    {
        CQVBSCode code;
        const int id = CQVBSCode::HasBSCode(name.c_str());
        if (id > 0)
            code.ReadData(id, nullptr);
        return code;
    }

    void RenameTable(const CString& table, const CString& to)
    {
        ASSERT_TRUE(Db()->RunSql("alter table " + table + " rename to " + to, {}))
            << Db()->GetLastError();
    }

    int m_walls = 0, m_roofs = 0, m_brick = 0, m_empty = 0, m_flat = 0;
    int m_mortar = 0, m_brickMat = 0, m_lime = 0;
    int m_b240 = 0, m_b370 = 0, m_b120 = 0, m_roof = 0;
};

TEST_F(BSListDlgTest, OpenedWithoutIdsShowsTheRootAndEmptyGrids)
{
    Dlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            CMutiTreeCtrl* tree = dlg.GetTree();
            EXPECT_EQ(dlg.GetWindowText(), CString("围护结构库"));
            EXPECT_EQ(tree->GetSelection(), tree->GetRootItem());
            EXPECT_EQ(Selected(dlg), CString("*全部围护结构类型*"));
            // Categories in OrderId order, types under them, types collapsed.
            std::vector<CString> categories;
            for (const wxTreeItemId& c : tree->GetChildItems(tree->GetRootItem()))
                categories.push_back(tree->GetItemString(c));
            EXPECT_EQ(categories, (std::vector<CString>{"外墙", "屋面"}));
            EXPECT_EQ(tree->GetItemLong(Item(dlg, "外墙", "砖墙")), m_brick);
            EXPECT_TRUE(tree->IsExpanded(Item(dlg, "外墙")));
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 0);
            EXPECT_EQ(dlg.GetLayerGrid()->GetRowCount(), 0);
            EXPECT_FALSE(dlg.GetPictureCtrl()->HasPicture());
            EXPECT_FALSE(dlg.GetAddButton()->IsEnabled());
            for (wxButton* b : {dlg.GetModifyButton(), dlg.GetDelButton(), dlg.GetCopyButton(),
                                dlg.GetCalButton()})
                EXPECT_FALSE(b->IsEnabled());
            EXPECT_TRUE(dlg.GetTimbButton()->IsEnabled());
            EXPECT_TRUE(dlg.GetQueryButton()->IsEnabled());
            EXPECT_TRUE(dlg.GetAutoCalBox()->GetValue());
            // The coefficients of the host's defaults, in the shortest number form.
            EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsWbm()->GetValue()), CString("19"));
            EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsWbmDj()->GetValue()), CString("23"));
            EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsNbm()->GetValue()), CString("8.7"));
            EXPECT_TRUE(dlg.GetEdtHrxsWbm()->IsEditable());
            const std::pair<wxButton*, const char*> tips[] = {
                {dlg.GetAddButton(), "添加"}, {dlg.GetModifyButton(), "修改"},
                {dlg.GetDelButton(), "删除"}, {dlg.GetCopyButton(), "复制"},
                {dlg.GetCalButton(), "计算"}, {dlg.GetTimbButton(), "材质管理"},
            };
            for (const auto& [button, text] : tips)
                EXPECT_EQ(dlg.GetToolTip().GetToolText(button), CString(text));
            EXPECT_EQ(dlg.GetToolTip().GetMaxTipWidth(), 150);
            EXPECT_EQ(dlg.GetNameGrid()->GetContextMenu().GetItems(),
                      CCtrlMenumGlobalSetting::GetBSListMenuAry());
            EXPECT_EQ(CCtrlMenumGlobalSetting::GetAttached(), CString("围护结构"));
        });
}

TEST_F(BSListDlgTest, OpenedOnAConstructionSelectsItsTypeRowLayersAndPicture)
{
    WriteJpeg(TypePicture("砖墙"), 30);
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(dlg.GetTree()->GetSelection(), Item(dlg, "外墙", "砖墙"));
            EXPECT_EQ(dlg.m_bsCategory.ID, m_walls);
            EXPECT_EQ(dlg.m_bsType.ID, m_brick);
            EXPECT_EQ(dlg.m_bsCode.Name, CString("砖墙370"));
            CQvUiReportControl* names = dlg.GetNameGrid();
            // Rows in ID order, sorting off, every row referring to its array element.
            EXPECT_EQ(Column(names, Dlg::colName),
                      (std::vector<CString>{"砖墙240", "砖墙370", "砖墙120"}));
            EXPECT_FALSE(names->IsSortEnabled());
            ExpectRowsReferToTheArray(dlg);
            EXPECT_EQ(names->GetFocusedRow(), 1);
            EXPECT_EQ(dlg.m_wallData.BSCId, m_b370);
            EXPECT_EQ(dlg.m_boundingStructure.BSCId, m_b370);
            const CQVArray<CQVWallData> expected = Walls(m_brick, CQVCrXs());
            EXPECT_EQ(Column(names, Dlg::colCrXs), SummerTexts(expected));
            EXPECT_EQ(names->GetItemText(1, Dlg::colDjCrXs),
                      Nerova::DblToStr(expected[1].DjCrXs, 2));
            EXPECT_EQ(names->GetItemText(1, Dlg::colNCrXs), Nerova::DblToStr(expected[1].NCrXs, 2));
            EXPECT_EQ(names->GetItemText(1, Dlg::colCrSj),
                      Nerova::DblToStr(expected[1].WallCharacter.CrSj, 2));
            EXPECT_EQ(names->GetItemText(1, Dlg::colCrYc),
                      Nerova::DblToStr(expected[1].WallCharacter.CrYc, 1));
            EXPECT_NE(names->GetItemText(1, Dlg::colCrXs), CString("-"));
            // One layer of 370 mm; the type's picture, as the construction has none.
            EXPECT_EQ(Column(dlg.GetLayerGrid(), Dlg::colStuffName),
                      (std::vector<CString>{"粘土砖"}));
            EXPECT_EQ(dlg.GetLayerGrid()->GetItemText(0, Dlg::colThick), CString("370.00"));
            EXPECT_EQ(dlg.GetLayerGrid()->GetItemText(0, Dlg::colDrXsXz), CString("1.00"));
            EXPECT_EQ(dlg.GetPictureCtrl()->GetPicturePath(), TypePicture("砖墙"));
            for (wxButton* b : {dlg.GetAddButton(), dlg.GetModifyButton(), dlg.GetDelButton(),
                                dlg.GetCopyButton(), dlg.GetCalButton()})
                EXPECT_TRUE(b->IsEnabled());

            // A row click, by hand: three layers outside to inside, the own picture first.
            WriteJpeg(OwnPicture("砖墙", "砖墙240"), 200);
            Draw(dlg);
            envcat::gui::ClickGridCell(names, 0, Dlg::colCrXs);
            EXPECT_EQ(names->GetFocusedRow(), 0);
            EXPECT_EQ(dlg.m_bsCode.ID, m_b240);
            EXPECT_EQ(dlg.m_wallData.Name, CString("砖墙240"));
            EXPECT_EQ(Column(dlg.GetLayerGrid(), Dlg::colStuffName),
                      (std::vector<CString>{"水泥砂浆", "粘土砖", "石灰砂浆"}));
            EXPECT_EQ(Column(dlg.GetLayerGrid(), Dlg::colThick),
                      (std::vector<CString>{"20.00", "240.00", "20.00"}));
            EXPECT_EQ(Column(dlg.GetLayerGrid(), Dlg::colDrXsXz),
                      (std::vector<CString>{"1.00", "1.00", "1.25"}));
            EXPECT_EQ(dlg.GetPictureCtrl()->GetPicturePath(), OwnPicture("砖墙", "砖墙240"));

            // A refresh while that row is current: new array, rows refer to it, the row
            // is current again.
            dlg.ResetGridBSC(true);
            ExpectRowsReferToTheArray(dlg);
            EXPECT_EQ(names->GetFocusedRow(), 0);
            EXPECT_EQ(dlg.m_wallData.BSCId, m_b240);
        });
}

TEST_F(BSListDlgTest, OpenedOnAnEmptyTypeDeletesItAndShowsItsCategory)
{
    Dlg dlg;
    dlg.m_bsType.ID = m_empty;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(Selected(dlg), CString("外墙"));
            EXPECT_EQ(dlg.m_bsType.ID, 0);
            EXPECT_EQ(dlg.m_bsCategory.ID, m_walls);
            EXPECT_EQ(dlg.GetTree()->GetChildItems(Item(dlg, "外墙")).size(), 1u);
            EXPECT_TRUE(dlg.GetAddButton()->IsEnabled());
        });
    EXPECT_FALSE(TypeExists(m_empty));
    EXPECT_TRUE(TypeExists(m_brick));
}

TEST_F(BSListDlgTest, ATypeWhoseConstructionsCannotBeReadIsKept)
{
    RenameTable(CQVBSCode().GetTableName(), "BSCodeGone");
    Dlg dlg;
    dlg.m_bsType.ID = m_brick;
    DialogScript script;
    script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
    Run(dlg, script,
        [&]
        {
            EXPECT_FALSE(dlg.IsWallDataRead());
            EXPECT_EQ(Selected(dlg), CString("砖墙"));
            EXPECT_EQ(dlg.m_bsType.ID, m_brick);
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 0);
        });
    EXPECT_TRUE(TypeExists(m_brick));
}

// A catalog tree that cannot be read completely, and a type's walls whose layers cannot
// be read, are reported, not shown as the catalog and the type.
TEST_F(BSListDlgTest, FailedReadsOfTheTreeAndOfTheWallsAreReported)
{
    {
        RenameTable(CQVBSCategory().GetTableName(), "BSDaLeiGone");
        Dlg dlg;
        dlg.m_bsCode.ID = m_b240;
        DialogScript script;
        script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop); // the tree, at opening
        Run(dlg, script, [] {});
        RenameTable("BSDaLeiGone", CQVBSCategory().GetTableName());
    }
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    bool readAtOpening = false, readAfterCalculate = true;
    size_t rowsAfterCalculate = 0;
    Run(dlg, script,
        [&]
        {
            readAtOpening = dlg.IsWallDataRead();
            RenameTable(CQVBoundingStructure().GetTableName(), "BoundingStructureGone");
            script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
            Click(dlg.GetCalButton());
            readAfterCalculate = dlg.IsWallDataRead();
            rowsAfterCalculate = static_cast<size_t>(dlg.GetLayerGrid()->GetRowCount());
        });
    EXPECT_TRUE(readAtOpening);
    EXPECT_FALSE(readAfterCalculate);
    EXPECT_EQ(rowsAfterCalculate, 0u) << "no layers shown for walls whose layers were not read";
}

TEST_F(BSListDlgTest, AutoCalculateOffListsWithoutEvaluatingUntilCalculate)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            dlg.GetAutoCalBox()->SetValue(false);
            dlg.OnBtnAutoCal();
            dlg.GetEdtHrxsWbm()->SetValue("12"); // a text event, as typing gives
            EXPECT_DOUBLE_EQ(dlg.m_crXs.GetWHrXs(), 12.0);
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs),
                      (std::vector<CString>{"-", "-", "-"}));
            EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 0); // still re-selected
            CQVCrXs crXs;
            crXs.SetWHrXs(12.0);
            const std::vector<CString> evaluated = SummerTexts(Walls(m_brick, crXs));
            EXPECT_NE(evaluated, SummerTexts(Walls(m_brick, CQVCrXs())));
            Click(dlg.GetCalButton());
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs), evaluated);

            dlg.GetEdtHrxsNbm()->SetValue("9");
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs),
                      (std::vector<CString>{"-", "-", "-"}));
            dlg.GetAutoCalBox()->SetValue(true);
            dlg.OnBtnAutoCal();
            crXs.SetNHrXs(9.0);
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs), SummerTexts(Walls(m_brick, crXs)));
        });
}

// A coefficient is a finite number greater than 0. While it is typed, a text that is
// none is no error yet: no message, the edit is marked, the type is listed without
// values and the coefficient keeps its last accepted value. Using it (OK, 计算) gives
// the message and keeps the dialog open.
TEST_F(BSListDlgTest, ARefusedCoefficientMarksTheEditAndIsReportedWhenUsed)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            const std::vector<CString> before = Column(dlg.GetNameGrid(), Dlg::colCrXs);
            const wxColour plain = dlg.GetEdtHrxsNbm()->GetBackgroundColour();
            for (const char* text : {"abc", "", " ", "1.2.3", "-", "1e", "-3", "0", "1e400", "nan"})
            {
                SCOPED_TRACE(text);
                dlg.GetEdtHrxsNbm()->SetValue(text);
                EXPECT_DOUBLE_EQ(dlg.m_crXs.GetNHrXs(), 8.7);
                EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs),
                          (std::vector<CString>{"-", "-", "-"}));
                EXPECT_NE(dlg.GetEdtHrxsNbm()->GetBackgroundColour(), plain);
                script.ExpectMessage("内表面换热系数请输入一个大于 0 的数。",
                                     MessageIcon::Exclamation);
                dlg.OnOK();
                EXPECT_TRUE(dlg.IsModal());
                script.ExpectMessage("内表面换热系数请输入一个大于 0 的数。",
                                     MessageIcon::Exclamation);
                Click(dlg.GetCalButton());
                EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs),
                          (std::vector<CString>{"-", "-", "-"}));
            }
            dlg.GetEdtHrxsNbm()->SetValue(" 8.7 "); // blanks around a number are fine
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colCrXs), before);
            EXPECT_EQ(dlg.GetEdtHrxsNbm()->GetBackgroundColour(), plain);
            dlg.GetEdtHrxsWbmDj()->SetValue("20");
            EXPECT_DOUBLE_EQ(dlg.m_crXs.GetDjWHrXs(), 20.0);
        });
}

// Typed key by key through the X server: "1e1" passes through the incomplete "1e"
// without a message box that would swallow the next key.
TEST_F(BSListDlgTest, TypingThroughAnIncompleteCoefficientShowsNoMessage)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            envcat::gui::ClickWindow(dlg.GetEdtHrxsNbm());
            envcat::gui::TypeText("1e1");
            EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsNbm()->GetValue()), CString("1e1"));
            envcat::gui::TypeText("-");
            EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsNbm()->GetValue()), CString("-"));
        });
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_DOUBLE_EQ(dlg.m_crXs.GetNHrXs(), 10.0);
}

// Typed through the X server, then OK clicked: the value is in the members, in the
// coefficients, and the wall handed back was evaluated with it.
TEST_F(BSListDlgTest, TypedCoefficientThenOKHandsBackTheWallEvaluatedWithIt)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    const int result =
        Run(dlg, script,
            [&]
            {
                Draw(dlg);
                envcat::gui::ClickWindow(dlg.GetEdtHrxsWbm());
                envcat::gui::TypeText("25");
                envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
            });
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsWbm, 25.0);
    EXPECT_DOUBLE_EQ(dlg.m_crXs.GetWHrXs(), 25.0);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b240);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.GetWHrXsData(), 25.0);
    CQVCrXs crXs;
    crXs.SetWHrXs(25.0);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.WallCharacter.CrXs, Walls(m_brick, crXs)[0].WallCharacter.CrXs);
}

// Enter in the outer-summer and inner edits only takes the values over; in the
// outer-winter edit it presses the default button (OK).
TEST_F(BSListDlgTest, EnterInTheCoefficientEdits)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    bool openAfterSummer = false, openAfterInner = false;
    const int result = Run(dlg, script,
                           [&]
                           {
                               Draw(dlg);
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbm());
                               envcat::gui::TypeText("21");
                               envcat::gui::PressEnter();
                               openAfterSummer = dlg.IsModal();
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsNbm());
                               envcat::gui::TypeText("8");
                               envcat::gui::PressEnter();
                               openAfterInner = dlg.IsModal();
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbmDj());
                               envcat::gui::TypeText("22");
                               envcat::gui::PressEnter();
                           });
    EXPECT_TRUE(openAfterSummer);
    EXPECT_TRUE(openAfterInner);
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsWbm, 21.0);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsNbm, 8.0);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsWbmDj, 22.0);
}

// Enter uses the typed values: a refused text is reported then (in the outer-summer
// edit before the values are taken over, in the outer-winter edit by OK) and the
// browser stays open.
TEST_F(BSListDlgTest, EnterOnARefusedCoefficientReportsIt)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    bool openAfterSummer = false, openAfterWinter = false;
    const int result = Run(dlg, script,
                           [&]
                           {
                               Draw(dlg);
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbm());
                               envcat::gui::TypeText("0");
                               script.ExpectMessage("外表面换热系数(夏)请输入一个大于 0 的数。");
                               envcat::gui::PressEnter();
                               openAfterSummer = dlg.IsModal();
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbm());
                               envcat::gui::TypeText("20");
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbmDj());
                               envcat::gui::TypeText("-");
                               script.ExpectMessage("外表面换热系数(冬)请输入一个大于 0 的数。");
                               envcat::gui::PressEnter();
                               openAfterWinter = dlg.IsModal();
                               envcat::gui::ClickWindow(dlg.GetEdtHrxsWbmDj());
                               envcat::gui::TypeText("22");
                               envcat::gui::PressEnter();
                           });
    EXPECT_TRUE(openAfterSummer);
    EXPECT_TRUE(openAfterWinter);
    EXPECT_EQ(result, 1);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsWbm, 20.0);
    EXPECT_DOUBLE_EQ(dlg.m_dHrxsWbmDj, 22.0);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.GetDjWHrXsData(), 22.0);
}

TEST_F(BSListDlgTest, ATypeClickedAwayKeepsTheEarlierWallForOK)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               dlg.GetTree()->SelectItem(Item(dlg, "屋面", "平屋面"));
                               EXPECT_EQ(dlg.m_bsType.ID, m_flat);
                               EXPECT_EQ(dlg.m_bsCategory.ID, m_roofs);
                               EXPECT_EQ(dlg.m_bsCode.ID, 0);
                               EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colName),
                                         (std::vector<CString>{"平屋面100"}));
                               EXPECT_FALSE(dlg.GetNameGrid()->HasFocusedRow());
                               EXPECT_EQ(dlg.GetLayerGrid()->GetRowCount(), 0);
                               EXPECT_FALSE(dlg.GetPictureCtrl()->HasPicture());
                               EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled());
                               EXPECT_TRUE(dlg.GetAddButton()->IsEnabled());
                               Click(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
                           });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b370);
    EXPECT_EQ(dlg.m_wallData.Name, CString("砖墙370"));
}

TEST_F(BSListDlgTest, SelectionModeNeedsAConstructionAndKeepsTheCoefficients)
{
    CQVCrXs crXs;
    crXs.SetWHrXs(20.0);
    crXs[5] = 3.5;
    Dlg dlg(crXs);
    EXPECT_EQ(dlg.m_bSelectMode, 1);
    EXPECT_DOUBLE_EQ(dlg.m_crXs[5], 3.5);
    dlg.m_bsCategory.ID = m_walls;
    DialogScript script;
    const int result =
        Run(dlg, script,
            [&]
            {
                EXPECT_EQ(Selected(dlg), CString("外墙"));
                EXPECT_FALSE(dlg.GetEdtHrxsWbm()->IsEditable());
                EXPECT_FALSE(dlg.GetEdtHrxsNbm()->IsEditable());
                EXPECT_FALSE(dlg.GetEdtHrxsWbmDj()->IsEditable());
                EXPECT_EQ(Nerova::FromWx(dlg.GetEdtHrxsWbm()->GetValue()), CString("20"));
                script.ExpectMessage("请选择一种围护结构！", MessageIcon::Plain);
                dlg.OnOK();
                EXPECT_TRUE(dlg.IsModal());
                dlg.GetTree()->SelectItem(Item(dlg, "外墙", "砖墙"));
                dlg.OnBSNameCLick(2);
                dlg.OnOK();
            });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b120);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.GetWHrXsData(), 20.0);
}

TEST_F(BSListDlgTest, SetCrXsTakesTheWallsSurfaceCoefficients)
{
    CQVWallData wall;
    wall.SetWHrXsData(17.0, false);
    wall.SetDjWHrXsData(21.0, false);
    wall.SetNHrXsData(8.0, false);
    Dlg dlg;
    dlg.m_crXs[6] = 1.5;
    dlg.SetCrXs(wall);
    EXPECT_DOUBLE_EQ(dlg.m_crXs.GetWHrXs(), 17.0);
    EXPECT_DOUBLE_EQ(dlg.m_crXs.GetDjWHrXs(), 21.0);
    EXPECT_DOUBLE_EQ(dlg.m_crXs.GetNHrXs(), 8.0);
    EXPECT_DOUBLE_EQ(dlg.m_crXs[6], 1.5);
}

TEST_F(BSListDlgTest, DeletingTheLastConstructionOfATypeRemovesTheType)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_roof;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            // Cancel is the safe answer: nothing happens.
            script.ExpectMessage("确定要删除该围护结构 \"平屋面100\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDCANCEL);
            Click(dlg.GetDelButton());
            EXPECT_GT(CQVBSCode::HasBSCode("平屋面100"), 0);
            // The delete key in the names grid does what the button does.
            script.ExpectMessage("确定要删除该围护结构 \"平屋面100\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage("删除成功！", MessageIcon::Information);
            wxCommandEvent key(wxEVT_QVREPORT_DELETEKEY, dlg.GetNameGrid()->GetId());
            key.SetEventObject(dlg.GetNameGrid());
            key.SetInt(0);
            dlg.GetNameGrid()->GetEventHandler()->ProcessEvent(key);
            EXPECT_EQ(Selected(dlg), CString("屋面"));
            EXPECT_EQ(dlg.m_bsType.ID, 0);
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 0);
        });
    EXPECT_EQ(CQVBSCode::HasBSCode("平屋面100"), 0);
    EXPECT_FALSE(TypeExists(m_flat));
}

TEST_F(BSListDlgTest, DeletingATypeAsksForItAndItsConstructions)
{
    Dlg dlg;
    dlg.m_bsType.ID = m_brick;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_FALSE(dlg.GetDelButton()->IsEnabled()); // no construction current
            // The Delete key works with the button disabled.
            script.ExpectMessage("确定要删除该围护结构类型 \"砖墙\" 及其所属的所有围护结构吗?",
                                 MessageIcon::Exclamation, MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage("删除成功！", MessageIcon::Information);
            PressDeleteInNameGrid(dlg);
            EXPECT_EQ(Selected(dlg), CString("外墙"));
        });
    EXPECT_FALSE(TypeExists(m_brick));
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙240"), 0);
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙120"), 0);
    EXPECT_TRUE(TypeExists(m_flat));
}

// The names grid's context menu as a user drives it: a right click on a row through the
// X server opens the host menu, the arrow keys walk to "删除围护结构" and Enter chooses it;
// the command reaches the delete handler, whose question is answered with Cancel.
TEST_F(BSListDlgTest, RightClickPopupMenuCommandReachesTheHandler)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    bool opened = false, chosen = false;
    std::vector<int> highlighted;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            CQvUiReportControl* grid = dlg.GetNameGrid();
            int row = -1;
            for (int r = 0; r < grid->GetRowCount(); ++r)
                if (grid->GetItemText(r, Dlg::colName) == CString("砖墙240"))
                    row = r;
            ASSERT_GE(row, 0);
            // The menu runs its own loop inside the right click: it is driven from its
            // events. Every highlighted item that is not the wanted one gets one Down.
            auto step = [&](int id)
            {
                if (chosen)
                    return;
                wxUIActionSimulator& sim = envcat::gui::Simulator();
                if (id == ID_QVMENU_DELETE)
                {
                    chosen = true;
                    sim.Char(WXK_RETURN);
                }
                else if (highlighted.size() < 8)
                {
                    sim.Char(WXK_DOWN);
                }
            };
            wxTimer firstStep;
            firstStep.Bind(wxEVT_TIMER,
                           [&](wxTimerEvent&)
                           {
                               if (highlighted.empty())
                                   step(0);
                           });
            const auto onOpen = [&](wxMenuEvent& e)
            {
                opened = true;
                // Give GTK time to map the menu and to highlight an item under the pointer.
                firstStep.StartOnce(150);
                e.Skip();
            };
            const auto onHighlight = [&](wxMenuEvent& e)
            {
                if (e.GetMenuId() > 0)
                {
                    highlighted.push_back(e.GetMenuId());
                    const int id = e.GetMenuId();
                    dlg.CallAfter([&step, id] { step(id); });
                }
                e.Skip();
            };
            dlg.Bind(wxEVT_MENU_OPEN, onOpen);
            dlg.Bind(wxEVT_MENU_HIGHLIGHT, onHighlight);
            script.ExpectMessage("确定要删除该围护结构 \"砖墙240\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDCANCEL);
            envcat::gui::RightClickGridCell(grid, row, Dlg::colName);
            envcat::gui::ProcessInput();
            dlg.Unbind(wxEVT_MENU_OPEN, onOpen);
            dlg.Unbind(wxEVT_MENU_HIGHLIGHT, onHighlight);
        });
    EXPECT_TRUE(opened) << "the right click opened the menu";
    EXPECT_TRUE(chosen) << "items highlighted: " << testing::PrintToString(highlighted);
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙240"), m_b240) << "Cancel deleted nothing";
}

// A type clicked, its only construction right-clicked through the X server: the row
// under the pointer is selected and current before the menu opens, and the menu's
// "删除围护结构" asks about that construction. With no construction current the menu
// command deletes nothing and asks for one, never for the type.
TEST_F(BSListDlgTest, RightClickSelectsTheRowAndTheMenuNeverDeletesTheType)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    int currentAtOpen = -1, focusedAtOpen = -2;
    bool selectedAtOpen = false;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            CQvUiReportControl* grid = dlg.GetNameGrid();
            wxRect typeRect;
            ASSERT_TRUE(
                dlg.GetTree()->GetBoundingRect(Item(dlg, "屋面", "平屋面"), typeRect, true));
            envcat::gui::ClickWindow(dlg.GetTree(), typeRect.GetPosition() + wxPoint(4, 4));
            ASSERT_EQ(Selected(dlg), CString("平屋面"));
            ASSERT_EQ(dlg.m_bsCode.ID, 0);
            ASSERT_EQ(grid->GetRowCount(), 1);
            wxTimer closeMenu;
            closeMenu.Bind(wxEVT_TIMER,
                           [](wxTimerEvent&)
                           {
                               wxUIActionSimulator& sim = envcat::gui::Simulator();
                               sim.Char(WXK_ESCAPE);
                           });
            const auto onOpen = [&](wxMenuEvent& e)
            {
                currentAtOpen = dlg.m_bsCode.ID;
                focusedAtOpen = grid->GetFocusedRow();
                selectedAtOpen = grid->IsInSelection(0, 0);
                closeMenu.StartOnce(150);
                e.Skip();
            };
            dlg.Bind(wxEVT_MENU_OPEN, onOpen);
            envcat::gui::RightClickGridCell(grid, 0, Dlg::colName);
            envcat::gui::ProcessInput();
            dlg.Unbind(wxEVT_MENU_OPEN, onOpen);
            script.ExpectMessage("确定要删除该围护结构 \"平屋面100\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDCANCEL);
            EXPECT_TRUE(grid->GetContextMenu().SendCommand(ID_QVMENU_DELETE));

            // Another type clicked: no construction is current.
            dlg.GetTree()->SelectItem(Item(dlg, "外墙", "砖墙"));
            ASSERT_EQ(dlg.m_bsCode.ID, 0);
            script.ExpectMessage("请选择要删除的围护结构！", MessageIcon::Exclamation);
            EXPECT_TRUE(grid->GetContextMenu().SendCommand(ID_QVMENU_DELETE));
        });
    EXPECT_EQ(currentAtOpen, m_roof);
    EXPECT_EQ(focusedAtOpen, 0);
    EXPECT_TRUE(selectedAtOpen);
    EXPECT_TRUE(TypeExists(m_flat));
    EXPECT_TRUE(TypeExists(m_brick));
    EXPECT_EQ(CQVBSCode::HasBSCode("平屋面100"), m_roof);
}

// A construction with thermal bridges shows its Km (winter) and says how many bridges
// it holds; the others leave the column empty.
TEST_F(BSListDlgTest, AConstructionWithBridgesShowsItsAverageCoefficient)
{
    ThermalBridge slab;
    slab.Kind = "楼板与外墙";
    slab.Psi = 0.5;
    slab.LengthPerArea = 0.4;
    ASSERT_EQ(CQVThermalBridge::Store(m_b370, {slab, slab}), 1);
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    std::vector<std::vector<CString>> rows;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            for (int r = 0; r < dlg.GetNameGrid()->GetRowCount(); ++r)
                rows.push_back(dlg.GetNameGrid()->GetRowTexts(r));
        });
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][Dlg::colKm], CString(""));
    // K winter of 砖墙370 plus 2·0.5·0.4 = 0.4 W/(m²·K).
    const double k = std::atof(rows[1][Dlg::colDjCrXs].c_str());
    EXPECT_NEAR(std::atof(rows[1][Dlg::colKm].c_str()), k + 0.4, 0.006) << rows[1][Dlg::colKm];
    EXPECT_NE(rows[1][Dlg::colKm].find("（2处热桥）"), std::string::npos) << rows[1][Dlg::colKm];
}

// A material of the listed constructions is deleted while the browser is open (by
// another user or a restore): a click on the row reads it anew, the grid shows why
// each construction has no values where its numbers were, the section drawing goes, and
// OK hands nothing on.
TEST_F(BSListDlgTest, AConstructionWhoseMaterialWasDeletedSaysWhyInsteadOfItsOldValues)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    std::vector<std::vector<CString>> before, after;
    bool drawnBefore = false, drawnAfter = true, openAfterOk = false;
    auto rows = [&dlg]
    {
        std::vector<std::vector<CString>> texts;
        for (int r = 0; r < dlg.GetNameGrid()->GetRowCount(); ++r)
            texts.push_back(dlg.GetNameGrid()->GetRowTexts(r));
        return texts;
    };
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            before = rows();
            drawnBefore = dlg.GetPictureCtrl()->HasPicture();
            ASSERT_EQ(Nerova::RecordedDelete(Db(), CQVTimbering().GetTableName(), "ID", m_brickMat),
                      1);
            envcat::gui::ClickGridCell(dlg.GetNameGrid(), 0, Dlg::colName);
            after = rows();
            drawnAfter = dlg.GetPictureCtrl()->HasPicture();
            script.ExpectMessage("该围护结构无法计算，请检查其构造层！", MessageIcon::Exclamation);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
            openAfterOk = dlg.IsModal();
        });
    ASSERT_EQ(before.size(), 3u);
    EXPECT_NE(before[0][Dlg::colCrXs], CString("-"));
    EXPECT_TRUE(drawnBefore);
    const std::vector<std::vector<CString>> expected = {
        {"砖墙240", "第 2 层的材质已不存在", "", "", "", "", ""},
        {"砖墙370", "第 1 层的材质已不存在", "", "", "", "", ""},
        {"砖墙120", "第 1 层的材质已不存在", "", "", "", "", ""},
    };
    EXPECT_EQ(after, expected);
    EXPECT_FALSE(drawnAfter);
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(dlg.m_bsCode.ID, m_b240); // still current, its layers shown
}

TEST_F(BSListDlgTest, AFailedDeleteIsReportedAndLeavesEverything)
{
    RenameTable(CQVBoundingStructure().GetTableName(), "BoundingStructureGone");
    Dlg dlg;
    dlg.m_bsCode.ID = m_b120;
    DialogScript script;
    script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop); // the type's layers
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage("确定要删除该围护结构 \"砖墙120\" 吗?", MessageIcon::Exclamation,
                                 MessageButtons::OkCancel, Nerova::IDOK);
            // The check that the construction is still as shown reads its layers first.
            script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
            Click(dlg.GetDelButton());
            EXPECT_EQ(dlg.m_bsCode.ID, m_b120); // no success message, no refresh
        });
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙120"), m_b120);
}

// The prefixed name belongs to a construction of another type: the copy takes a further
// prefix and stays in the current type, with the same layers and the own picture.
TEST_F(BSListDlgTest, CopyWithThePrefixTakenStaysInTheCurrentType)
{
    envcat_test::CatalogBuilder(Db()).Wall("复件 砖墙240", m_flat, m_lime, 50);
    WriteJpeg(OwnPicture("砖墙", "砖墙240"), 120);
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            Click(dlg.GetCopyButton());
            EXPECT_EQ(dlg.m_bsCode.ID, m_b240); // the source stays current
            EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 0);
            EXPECT_EQ(Column(dlg.GetNameGrid(), Dlg::colName),
                      (std::vector<CString>{"砖墙240", "砖墙370", "砖墙120", "复件 复件 砖墙240"}));
            ExpectRowsReferToTheArray(dlg);
        });
    EXPECT_TRUE(script.Messages().empty());
    const CQVBSCode copy = ReadCode("复件 复件 砖墙240");
    EXPECT_EQ(copy.BSTId, m_brick);
    EXPECT_EQ(ReadCode("复件 砖墙240").BSTId, m_flat); // the other one is untouched
    CQVBoundingStructure source, copied;
    CQVBSDataAdmin admin;
    long sourceId = m_b240, copyId = copy.ID;
    admin.GetBS(source, sourceId);
    admin.GetBS(copied, copyId);
    EXPECT_EQ(copied.BSCId, copy.ID);
    EXPECT_EQ(copied.TIdS, source.TIdS);
    EXPECT_EQ(copied.HouDuS, source.HouDuS);
    EXPECT_EQ(copied.XzXsS, source.XzXsS);
    EXPECT_TRUE(Exists(OwnPicture("砖墙", "复件 复件 砖墙240")));
    // The history records the copy's two rows as one change named "copy".
    std::vector<Nerova::HistoryEntry> history;
    ASSERT_EQ(Nerova::ReadHistory(Db(), {"construction", copy.ID, ""}, history), 1);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].Action, "copy");
    EXPECT_EQ(history[1].Action, "copy");
    EXPECT_EQ(history[0].ChangeId, history[1].ChangeId);
}

TEST_F(BSListDlgTest, AFailedCopyIsReportedAndLeavesNoRow)
{
    RenameTable(CQVBoundingStructure().GetTableName(), "BoundingStructureGone");
    Dlg dlg;
    dlg.m_bsCode.ID = m_b120;
    DialogScript script;
    script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop); // the type's layers
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
            Click(dlg.GetCopyButton());
            EXPECT_EQ(dlg.m_bsCode.ID, m_b120);
        });
    EXPECT_EQ(CQVBSCode::HasBSCode("复件 砖墙120"), 0);
}

// On a catalog the user may only read, the writing buttons are disabled and say why,
// and the context menu's writing commands only show that text: nothing is written.
TEST_F(BSListDlgTest, AReadOnlyCatalogOpensTheBrowserReadOnly)
{
    envcat_test::ReadOnlyCatalog readOnly(Uri());
    if (!readOnly.Active())
        GTEST_SKIP() << "cannot make the catalog file read-only here";
    ASSERT_TRUE(Nerova::IsSettingsCatalogReadOnly());
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(Nerova::FromWx(dlg.GetTitle()), CString("围护结构库（只读）"));
            EXPECT_TRUE(dlg.GetNameGrid()->HasFocusedRow());
            EXPECT_TRUE(dlg.GetCalButton()->IsEnabled());
            for (wxButton* b : {dlg.GetAddButton(), dlg.GetModifyButton(), dlg.GetDelButton(),
                                dlg.GetCopyButton()})
            {
                EXPECT_FALSE(b->IsEnabled());
                EXPECT_EQ(Nerova::FromWx(b->GetToolTipText()),
                          CString(Nerova::kCatalogReadOnlyText));
            }
            CQvUiContextMenu& menu = dlg.GetNameGrid()->GetContextMenu();
            for (const int command :
                 {ID_QVMENU_ADD, ID_QVMENU_MODIFY, ID_QVMENU_DELETE, ID_QVMENU_COPY})
            {
                script.ExpectMessage(Nerova::kCatalogReadOnlyText, MessageIcon::Exclamation);
                EXPECT_TRUE(menu.SendCommand(command));
            }
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 3);
        });
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙240"), m_b240);
    EXPECT_EQ(CQVBSCode::HasBSCode("复件 砖墙240"), 0);
}

TEST_F(BSListDlgTest, ContextMenuReachesTheHandlersWithTheButtonsDisabled)
{
    Dlg dlg;
    dlg.m_bsType.ID = m_brick;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            CQvUiContextMenu& menu = dlg.GetNameGrid()->GetContextMenu();
            EXPECT_FALSE(dlg.GetModifyButton()->IsEnabled());
            script.ExpectMessage("请选择要修改的围护结构！", MessageIcon::Exclamation);
            EXPECT_TRUE(menu.SendCommand(ID_QVMENU_MODIFY));
            // Copy without a current construction does nothing.
            EXPECT_TRUE(menu.SendCommand(ID_QVMENU_COPY));
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 3);
            // "删除围护结构" asks for a construction, never for the type.
            script.ExpectMessage("请选择要删除的围护结构！", MessageIcon::Exclamation);
            EXPECT_TRUE(menu.SendCommand(ID_QVMENU_DELETE));
            // Add opens the editor on the current type.
            script.ExpectDialog("construction editor",
                                As<CQvUiBSInfoDlg>(
                                    [&](CQvUiBSInfoDlg& editor)
                                    {
                                        EXPECT_EQ(editor.m_nMode, CQvUiBSInfoDlg::modeAdd);
                                        EXPECT_EQ(editor.m_bsType.ID, m_brick);
                                        EXPECT_EQ(editor.m_bsCategory.ID, m_walls);
                                        EXPECT_EQ(editor.m_bsCode.ID, 0);
                                        return wxID_CANCEL;
                                    }));
            EXPECT_TRUE(menu.SendCommand(ID_QVMENU_ADD));
        });
    EXPECT_TRUE(TypeExists(m_brick));
}

// The editor saved: the browser takes its type and code back and selects the saved one.
TEST_F(BSListDlgTest, AddTakesTheSavedConstructionBack)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog("construction editor",
                                As<CQvUiBSInfoDlg>(
                                    [&](CQvUiBSInfoDlg& editor)
                                    {
                                        EXPECT_EQ(editor.m_nMode, CQvUiBSInfoDlg::modeAdd);
                                        EXPECT_EQ(editor.m_bsCode.ID, m_b370);
                                        EXPECT_EQ(editor.m_boundingStructure.BSCId, m_b370);
                                        EXPECT_DOUBLE_EQ(editor.m_crXs.GetDjWHrXs(), 23.0);
                                        // What a save of a new construction leaves behind.
                                        const int id = envcat_test::CatalogBuilder(Db()).Wall(
                                            "新屋面", m_flat, m_mortar, 30);
                                        editor.m_bsCode.ReadData(id, nullptr);
                                        editor.m_bsType.ReadData(m_flat, nullptr);
                                        editor.m_bCatalogChanged = 1;
                                        return wxID_OK;
                                    }));
            Click(dlg.GetAddButton());
            EXPECT_EQ(Selected(dlg), CString("平屋面"));
            EXPECT_EQ(dlg.m_bsCategory.ID, m_roofs);
            EXPECT_EQ(dlg.m_bsCode.Name, CString("新屋面"));
            const int row = dlg.GetNameGrid()->GetFocusedRow();
            ASSERT_GE(row, 0);
            EXPECT_EQ(dlg.GetNameGrid()->GetItemText(row, Dlg::colName), CString("新屋面"));
        });
}

// Double click: the row becomes current and the editor opens on it in modify mode with
// the coefficients as typed; a refused text is reported and the editor gets its last
// accepted value, never 0; unsaved, nothing moves.
TEST_F(BSListDlgTest, DoubleClickModifiesTheRowWithTheTypedCoefficients)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            dlg.GetEdtHrxsWbmDj()->SetValue("x");
            dlg.GetEdtHrxsNbm()->SetValue("7.5");
            script.ExpectMessage("外表面换热系数(冬)请输入一个大于 0 的数。",
                                 MessageIcon::Exclamation);
            script.ExpectDialog("construction editor",
                                As<CQvUiBSInfoDlg>(
                                    [&](CQvUiBSInfoDlg& editor)
                                    {
                                        EXPECT_EQ(editor.m_nMode, CQvUiBSInfoDlg::modeModify);
                                        EXPECT_EQ(editor.m_bsCode.ID, m_b120);
                                        EXPECT_EQ(editor.m_boundingStructure.BSCId, m_b120);
                                        EXPECT_DOUBLE_EQ(editor.m_crXs.GetNHrXs(), 7.5);
                                        EXPECT_DOUBLE_EQ(editor.m_crXs.GetDjWHrXs(), 23.0);
                                        EXPECT_DOUBLE_EQ(editor.m_crXs.GetWHrXs(), 19.0);
                                        return wxID_CANCEL;
                                    }));
            dlg.OnBSNameDbClk(2);
            EXPECT_EQ(dlg.m_bsCode.ID, m_b120);
            EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 2);
        });
}

TEST_F(BSListDlgTest, SearchGetsTheEditCoefficientsAndItsPickIsSelected)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            dlg.GetEdtHrxsWbm()->SetValue("18");
            dlg.GetEdtHrxsNbm()->SetValue("8.1");
            dlg.GetEdtHrxsWbmDj()->SetValue("25");
            // A refused text is reported; the search gets the last accepted value.
            dlg.GetEdtHrxsWbm()->SetValue("-18");
            script.ExpectMessage("外表面换热系数(夏)请输入一个大于 0 的数。");
            script.ExpectDialog("search dialog",
                                [&](wxDialog* d)
                                {
                                    auto* query = dynamic_cast<CQvUiBSQueryDlg*>(d);
                                    EXPECT_EQ(query, &dlg.m_queryDlg);
                                    EXPECT_DOUBLE_EQ(dlg.m_queryDlg.m_queryCrXs.GetWHrXs(), 18.0);
                                    EXPECT_DOUBLE_EQ(dlg.m_queryDlg.m_queryCrXs.GetNHrXs(), 8.1);
                                    EXPECT_DOUBLE_EQ(dlg.m_queryDlg.m_queryCrXs.GetDjWHrXs(),
                                                     CQVCrXs::kDefaultOuterWinter);
                                    // What a pick leaves behind.
                                    dlg.m_queryDlg.m_bChosen = 1;
                                    dlg.m_queryDlg.m_bsCode.ReadData(m_roof, nullptr);
                                    dlg.m_queryDlg.m_bsType.ReadData(m_flat, nullptr);
                                    return wxID_OK;
                                });
            Click(dlg.GetQueryButton());
            EXPECT_EQ(Selected(dlg), CString("平屋面"));
            EXPECT_EQ(dlg.m_bsCategory.ID, m_roofs);
            EXPECT_EQ(dlg.m_wallData.BSCId, m_roof);
            EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 0);
            dlg.GetEdtHrxsWbm()->SetValue("18");

            // Cancelled: nothing changes.
            script.ExpectDialog("search dialog",
                                [&](wxDialog*)
                                {
                                    dlg.m_queryDlg.m_bChosen = 0;
                                    return wxID_CANCEL;
                                });
            Click(dlg.GetQueryButton());
            EXPECT_EQ(dlg.m_wallData.BSCId, m_roof);
        });
}

TEST_F(BSListDlgTest, MaterialBrowserOpensPlainAndOnALayersMaterial)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            script.ExpectDialog("material browser", As<CQvUiStuffListDlg>(
                                                        [&](CQvUiStuffListDlg& materials)
                                                        {
                                                            EXPECT_EQ(materials.m_timb.ID, 0);
                                                            return wxID_CANCEL;
                                                        }));
            Click(dlg.GetTimbButton());
            script.ExpectDialog("material browser",
                                As<CQvUiStuffListDlg>(
                                    [&](CQvUiStuffListDlg& materials)
                                    {
                                        EXPECT_EQ(materials.m_timb.ID, m_lime);
                                        EXPECT_EQ(materials.m_timb.GetStuffName(),
                                                  CString("石灰砂浆"));
                                        EXPECT_EQ(materials.m_timbType.ID, materials.m_timb.TTId);
                                        EXPECT_EQ(materials.m_timbType.Name, CString("测试"));
                                        return wxID_CANCEL;
                                    }));
            dlg.OnBSTimbDbClk(2);
            dlg.OnBSTimbDbClk(-1); // no row: nothing opens
            dlg.OnBSTimbDbClk(3);
            EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 0);
        });
}

TEST_F(BSListDlgTest, PictureClickOpensTheViewerOnTheFirstExistingPictureOrTheDrawing)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            // No picture at all: the section drawing, through a temporary PNG that is
            // gone again when the viewer closes.
            CString shown;
            wxSize drawnSize;
            script.ExpectDialog("picture viewer",
                                [&](wxDialog* d)
                                {
                                    if (auto* viewer = dynamic_cast<CQvUiBSViewPicDlg*>(d))
                                    {
                                        shown = viewer->m_strPicPath;
                                        wxImage drawn;
                                        EXPECT_TRUE(drawn.LoadFile(Nerova::ToWx(shown)));
                                        drawnSize = drawn.GetSize();
                                    }
                                    return wxID_CANCEL;
                                });
            dlg.OnStnClickedStcdemobmp();
            EXPECT_NE(shown.find(".png"), std::string::npos) << shown;
            EXPECT_EQ(drawnSize.x, 1000);
            EXPECT_FALSE(Exists(shown)) << shown;
            WriteJpeg(TypePicture("砖墙"), 60);
            script.ExpectDialog("picture viewer", As<CQvUiBSViewPicDlg>(
                                                      [&](CQvUiBSViewPicDlg& viewer)
                                                      {
                                                          shown = viewer.m_strPicPath;
                                                          return wxID_CANCEL;
                                                      }));
            dlg.OnStnClickedStcdemobmp();
            EXPECT_EQ(shown, TypePicture("砖墙"));
            WriteJpeg(OwnPicture("砖墙", "砖墙370"), 60);
            script.ExpectDialog("picture viewer",
                                [&](wxDialog* d)
                                {
                                    if (auto* viewer = dynamic_cast<CQvUiBSViewPicDlg*>(d))
                                        shown = viewer->m_strPicPath;
                                    return wxID_CANCEL;
                                });
            dlg.OnStnClickedStcdemobmp();
            EXPECT_EQ(shown, OwnPicture("砖墙", "砖墙370"));
        });
}

// A construction without pictures shows its section drawn from its layers; the drawing
// follows the coefficients; a picture file, once there, wins.
TEST_F(BSListDlgTest, WithoutPicturesTheSectionDrawingIsShown)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            CPictureCtrl* picture = dlg.GetPictureCtrl();
            ASSERT_NE(picture, nullptr);
            EXPECT_TRUE(picture->HasPicture());
            EXPECT_TRUE(picture->GetPicturePath().empty());
            const wxImage before = picture->GetPicture().GetImage();
            EXPECT_GE(before.GetWidth(), picture->GetClientSize().x);
            Draw(dlg);
            envcat::gui::SaveScreenshot(&dlg, "CQvUiBSListDlg_section");

            // Another outer winter coefficient changes the winter profile drawn.
            dlg.GetEdtHrxsWbmDj()->SetValue("10");
            const wxImage after = picture->GetPicture().GetImage();
            ASSERT_TRUE(after.IsOk());
            EXPECT_EQ(after.GetSize(), before.GetSize());
            EXPECT_NE(
                std::memcmp(after.GetData(), before.GetData(),
                            static_cast<std::size_t>(after.GetWidth()) * after.GetHeight() * 3),
                0);

            WriteJpeg(OwnPicture("砖墙", "砖墙240"), 60);
            dlg.OnBSNameCLick(dlg.GetNameGrid()->GetFocusedRow());
            EXPECT_EQ(picture->GetPicturePath(), OwnPicture("砖墙", "砖墙240"));
        });
}

// The window and its controls are kept between runs of the same dialog object: the
// second run refreshes from the database and its handlers run once per event.
TEST_F(BSListDlgTest, SecondRunOfTheSameBrowserRefreshesAndHandlesEachEventOnce)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                EXPECT_EQ(Selected(dlg), CString("砖墙"));
                EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), run == 0 ? 3 : 4);
                ExpectRowsReferToTheArray(dlg);
                dlg.GetEdtHrxsNbm()->SetValue("?");
                script.ExpectMessage("内表面换热系数请输入一个大于 0 的数。",
                                     MessageIcon::Exclamation); // once, not twice
                Click(dlg.GetCalButton());
                dlg.GetEdtHrxsNbm()->SetValue("8.7");
            });
        if (run == 0) // a construction added while the browser was closed
            envcat_test::CatalogBuilder(Db()).Wall("砖墙180", m_brick, m_brickMat, 180);
    }
}

TEST_F(BSListDlgTest, ResizeMovesTheControlsByTheirAnchorsAndThePlacementIsKept)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    wxRect names0, layers0, picture0, tree0, add0, ok0, edit0, names1, layers1, picture1, tree1,
        add1, ok1, edit1;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            auto rects = [&](wxRect& names, wxRect& layers, wxRect& picture, wxRect& tree,
                             wxRect& add, wxRect& ok, wxRect& edit)
            {
                names = dlg.GetNameGrid()->GetRect();
                layers = dlg.GetLayerGrid()->GetRect();
                picture = dlg.GetPictureCtrl()->GetRect();
                tree = dlg.GetTree()->GetRect();
                add = dlg.GetAddButton()->GetRect();
                ok = dlg.FindWindow(wxID_OK)->GetRect();
                edit = dlg.GetEdtHrxsWbm()->GetRect();
            };
            rects(names0, layers0, picture0, tree0, add0, ok0, edit0);
            dlg.SetClientSize(dlg.GetClientSize() + wxSize(200, 100));
            dlg.ApplyResize();
            Draw(dlg);
            rects(names1, layers1, picture1, tree1, add1, ok1, edit1);
            envcat::gui::SaveScreenshot(&dlg, "CQvUiBSListDlg_resized");
        });
    EXPECT_EQ(tree1.height - tree0.height, 100);
    EXPECT_EQ(tree1.width, tree0.width);
    EXPECT_EQ(names1.width - names0.width, 200);
    EXPECT_EQ(names1.height - names0.height, 50);
    EXPECT_EQ(layers1.y - layers0.y, 50);
    EXPECT_EQ(layers1.height - layers0.height, 50);
    EXPECT_EQ(layers1.width - layers0.width, 200);
    EXPECT_EQ(picture1.width, picture0.width);
    EXPECT_EQ(picture1.x - picture0.x, 200);
    EXPECT_EQ(picture1.y - picture0.y, 50);
    EXPECT_EQ(picture1.height - picture0.height, 50);
    EXPECT_EQ(add1.GetPosition() - add0.GetPosition(), wxPoint(200, 0));
    EXPECT_EQ(ok1.GetPosition() - ok0.GetPosition(), wxPoint(200, 100));
    EXPECT_EQ(edit1, edit0);
    // Saved under the browser's name when the window went; the next opening takes it.
    const CString saved = CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni(
        "WindowPlacement", "围护结构对话框位置", "");
    EXPECT_FALSE(saved.empty());
    Dlg again;
    wxSize reopened;
    Run(again, script, [&] { reopened = again.GetSize(); });
    EXPECT_EQ(reopened, dlg.GetSize());
}

// After a successful delete nothing deleted stays current: OK then hands back no
// construction instead of the deleted one.
TEST_F(BSListDlgTest, ADeletedConstructionIsNotHandedBack)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    const int result = Run(
        dlg, script,
        [&]
        {
            Click(dlg.GetCopyButton());
            Click(dlg.GetCopyButton());
            const std::vector<CString> names = Column(dlg.GetNameGrid(), Dlg::colName);
            const auto it = std::find(names.begin(), names.end(), CString("复件 复件 砖墙370"));
            ASSERT_NE(it, names.end());
            Draw(dlg);
            envcat::gui::ClickGridCell(dlg.GetNameGrid(), static_cast<int>(it - names.begin()),
                                       Dlg::colName);
            ASSERT_EQ(dlg.m_wallData.Name, CString("复件 复件 砖墙370"));
            script.ExpectMessage("确定要删除该围护结构 \"复件 复件 砖墙370\" 吗?",
                                 MessageIcon::Exclamation, MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage("删除成功！", MessageIcon::Information);
            Click(dlg.GetDelButton());
            // The browser anchors on what is left: the type, no row current.
            EXPECT_EQ(Selected(dlg), CString("砖墙"));
            EXPECT_FALSE(dlg.GetNameGrid()->HasFocusedRow());
            EXPECT_EQ(dlg.m_wallData.Name, CString()); // no construction current
            EXPECT_FALSE(dlg.GetDelButton()->IsEnabled());
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
        });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_wallData.Name, CString());
    EXPECT_EQ(CQVBSCode::HasBSCode("复件 复件 砖墙370"), 0);
}

// A type deleted while another type's construction was current before: the browser
// shows the category, not that construction.
TEST_F(BSListDlgTest, DeletingATypeShowsItsCategory)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b370;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            dlg.GetTree()->SelectItem(Item(dlg, "屋面", "平屋面"));
            script.ExpectMessage("确定要删除该围护结构类型 \"平屋面\" 及其所属的所有围护结构吗?",
                                 MessageIcon::Exclamation, MessageButtons::OkCancel, Nerova::IDOK);
            script.ExpectMessage("删除成功！", MessageIcon::Information);
            PressDeleteInNameGrid(dlg);
            EXPECT_EQ(Selected(dlg), CString("屋面"));
            EXPECT_EQ(dlg.m_bsType.ID, 0);
            EXPECT_EQ(dlg.m_bsCategory.ID, m_roofs);
            EXPECT_EQ(dlg.m_wallData.Name, CString()); // no construction current
            EXPECT_EQ(dlg.GetNameGrid()->GetRowCount(), 0);
        });
    EXPECT_FALSE(TypeExists(m_flat));
}

// Auto-calculate off lists the type without values; OK still hands back the current
// construction evaluated with the coefficients shown, every value defined.
TEST_F(BSListDlgTest, OkWithAutoCalculateOffHandsBackTheEvaluatedWall)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    const int result =
        Run(dlg, script,
            [&]
            {
                Draw(dlg);
                envcat::gui::ClickWindow(dlg.GetAutoCalBox());
                ASSERT_FALSE(dlg.GetAutoCalBox()->GetValue());
                EXPECT_EQ(dlg.GetNameGrid()->GetItemText(0, Dlg::colDjCrXs), CString("-"));
                envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
            });
    ASSERT_EQ(result, 1);
    const CQVWallData want = Walls(m_brick, CQVCrXs())[0];
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b240);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.WallCharacter.CrXs, want.WallCharacter.CrXs);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.DjCrXs, want.DjCrXs);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.NCrXs, want.NCrXs);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.WallCharacter.CrSj, want.WallCharacter.CrSj);
    EXPECT_DOUBLE_EQ(dlg.m_wallData.WallCharacter.CrYc, want.WallCharacter.CrYc);
}

// A construction without its composition row has undefined values: the grid says why,
// OK says so and keeps the browser open; another row can then be chosen.
TEST_F(BSListDlgTest, OkOnAConstructionThatCannotBeEvaluatedKeepsTheBrowserOpen)
{
    const int bare = envcat_test::CatalogBuilder(Db()).Insert("BSCode", "Name,BSTId",
                                                              {std::string("无构造层"), m_brick});
    Dlg dlg;
    dlg.m_bsCode.ID = bare;
    DialogScript script;
    bool openAfterOk = false;
    const int result = Run(
        dlg, script,
        [&]
        {
            const int row = dlg.GetNameGrid()->GetFocusedRow();
            ASSERT_GE(row, 0);
            // The reason where its numbers would be.
            EXPECT_EQ(dlg.GetNameGrid()->GetItemText(row, Dlg::colCrXs), CString("没有构造层"));
            EXPECT_EQ(dlg.GetNameGrid()->GetItemText(row, Dlg::colDjCrXs), CString());
            script.ExpectMessage("该围护结构无法计算，请检查其构造层！", MessageIcon::Exclamation);
            Draw(dlg);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
            openAfterOk = dlg.IsModal();
            envcat::gui::ClickGridCell(dlg.GetNameGrid(), 0, Dlg::colName);
            envcat::gui::ClickButton(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
        });
    EXPECT_TRUE(openAfterOk);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b240);
}

// The evaluation sheet takes the wall as OK would: a construction whose values are
// undefined is refused before any file is chosen.
TEST_F(BSListDlgTest, TheSheetOfAConstructionThatCannotBeEvaluatedIsRefused)
{
    const int bare = envcat_test::CatalogBuilder(Db()).Insert("BSCode", "Name,BSTId",
                                                              {std::string("无构造层"), m_brick});
    int asked = 0;
    const Nerova::FileOpenHandler previous = Nerova::SetFileOpenHandler(
        [&](const Nerova::FileOpenRequest&)
        {
            ++asked;
            return CString();
        });
    Dlg dlg;
    dlg.m_bsCode.ID = bare;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            script.ExpectMessage("该围护结构无法计算，请检查其构造层！", MessageIcon::Exclamation);
            EXPECT_TRUE(dlg.GetNameGrid()->GetContextMenu().SendCommand(ID_QVMENU_SHEET));
        });
    Nerova::SetFileOpenHandler(previous);
    EXPECT_EQ(asked, 0);
}

// The material browser changed a layer's material: the grid shows the catalog's new
// values at once, and OK hands them back (both ways of opening the material browser).
TEST_F(BSListDlgTest, AMaterialChangedInTheMaterialBrowserIsReadAgain)
{
    for (const bool fromLayer : {false, true})
    {
        SCOPED_TRACE(fromLayer ? "layer double-click" : "material button");
        Dlg dlg;
        dlg.m_bsCode.ID = m_b370;
        DialogScript script;
        const double conductivity = fromLayer ? 1.2 : 0.5;
        CString shown, before;
        const int result =
            Run(dlg, script,
                [&]
                {
                    before = dlg.GetNameGrid()->GetItemText(1, Dlg::colCrXs);
                    script.ExpectDialog(
                        "material browser",
                        As<CQvUiStuffListDlg>(
                            [&](CQvUiStuffListDlg&)
                            {
                                // What a save in the material editor leaves.
                                EXPECT_TRUE(Db()->RunSql("update Timbering set DrXs=? where ID=?",
                                                         {conductivity, m_brickMat}));
                                return wxID_CANCEL;
                            }));
                    if (fromLayer)
                        dlg.OnBSTimbDbClk(0);
                    else
                        Click(dlg.GetTimbButton());
                    shown = dlg.GetNameGrid()->GetItemText(1, Dlg::colCrXs);
                    Click(dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK)));
                });
        ASSERT_EQ(result, 1);
        const CQVWallData want = Walls(m_brick, CQVCrXs())[1];
        EXPECT_NE(shown, before);
        EXPECT_EQ(shown, Nerova::DblToStr(want.WallCharacter.CrXs, 2));
        EXPECT_DOUBLE_EQ(dlg.m_wallData.WallCharacter.CrXs, want.WallCharacter.CrXs);
    }
}

// In the names grid the row under the cursor is current: Down moves it, Delete asks
// for that row, Enter presses the default button (OK) with that row.
TEST_F(BSListDlgTest, TheCursorRowIsCurrentForArrowsDeleteAndEnter)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               Draw(dlg);
                               envcat::gui::ClickGridCell(dlg.GetNameGrid(), 0, Dlg::colName);
                               envcat::gui::PressKey(WXK_DOWN);
                               EXPECT_EQ(dlg.GetNameGrid()->GetFocusedRow(), 1);
                               EXPECT_EQ(dlg.m_bsCode.ID, m_b370);
                               EXPECT_EQ(dlg.m_wallData.BSCId, m_b370);
                               EXPECT_EQ(Column(dlg.GetLayerGrid(), Dlg::colStuffName),
                                         (std::vector<CString>{"粘土砖"}));
                               EXPECT_TRUE(dlg.GetModifyButton()->IsEnabled());
                               script.ExpectMessage("确定要删除该围护结构 \"砖墙370\" 吗?",
                                                    MessageIcon::Exclamation,
                                                    MessageButtons::OkCancel, Nerova::IDCANCEL);
                               envcat::gui::PressKey(WXK_DELETE);
                               envcat::gui::PressKey(WXK_DOWN);
                               envcat::gui::PressEnter();
                           });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dlg.m_wallData.BSCId, m_b120);
    EXPECT_EQ(CQVBSCode::HasBSCode("砖墙370"), m_b370);
}

// A right click makes the row under the pointer current before the menu opens; the
// context-menu key opens it for the cursor row; Tab leaves the grid.
TEST_F(BSListDlgTest, RightClickAndMenuKeyActOnTheirRowAndTabLeavesTheGrid)
{
    Dlg dlg;
    dlg.m_bsCode.ID = m_b240;
    DialogScript script;
    std::vector<int> currentAtOpen;
    bool focusLeftGrid = false;
    Run(dlg, script,
        [&]
        {
            Draw(dlg);
            CQvUiReportControl* grid = dlg.GetNameGrid();
            wxTimer closeMenu;
            closeMenu.Bind(wxEVT_TIMER,
                           [](wxTimerEvent&)
                           {
                               wxUIActionSimulator& sim = envcat::gui::Simulator();
                               sim.Char(WXK_ESCAPE);
                           });
            const auto onOpen = [&](wxMenuEvent& e)
            {
                currentAtOpen.push_back(dlg.m_bsCode.ID);
                closeMenu.StartOnce(150);
                e.Skip();
            };
            dlg.Bind(wxEVT_MENU_OPEN, onOpen);
            envcat::gui::RightClickGridCell(grid, 2, Dlg::colName);
            envcat::gui::ProcessInput();
            envcat::gui::ClickGridCell(grid, 1, Dlg::colName);
            envcat::gui::PressKey(WXK_MENU);
            envcat::gui::ProcessInput();
            dlg.Unbind(wxEVT_MENU_OPEN, onOpen);

            envcat::gui::ClickGridCell(grid, 0, Dlg::colName);
            envcat::gui::PressTab();
            const wxWindow* focus = wxWindow::FindFocus();
            focusLeftGrid = focus != nullptr;
            for (const wxWindow* w = focus; w; w = w->GetParent())
                if (w == grid)
                    focusLeftGrid = false;
        });
    EXPECT_EQ(currentAtOpen, (std::vector<int>{m_b120, m_b370}));
    EXPECT_TRUE(focusLeftGrid);
}

// Screenshots of the browser opened on a construction and on a category, on the starter
// catalog.
class BSListDlgStarterTest : public BSListDlgTest
{
protected:
    void SetUp() override
    {
        CatalogDbTest::SetUp();
        CString error;
        ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    }
};

TEST_F(BSListDlgStarterTest, Screenshots)
{
    const int code = CQVBSCode::HasBSCode("240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)");
    ASSERT_GT(code, 0);
    {
        Dlg dlg;
        dlg.m_bsCode.ID = code;
        CQVBSType type;
        CQVBSCode bsCode = ReadCode("240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)");
        type.ReadData(bsCode.BSTId, nullptr);
        WriteJpeg(TypePicture(type.Name), 80);
        DialogScript script;
        std::string shot;
        Run(dlg, script,
            [&]
            {
                Draw(dlg);
                EXPECT_GT(dlg.GetNameGrid()->GetRowCount(), 0);
                EXPECT_EQ(dlg.GetLayerGrid()->GetRowCount(), 3);
                shot = envcat::gui::SaveScreenshot(&dlg, "CQvUiBSListDlg_construction");
            });
        EXPECT_FALSE(shot.empty());
    }
    {
        Dlg dlg;
        dlg.m_bsCategory.ID = ReadCode("240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)").BSTId;
        CQVBSType type;
        type.ReadData(dlg.m_bsCategory.ID, nullptr);
        dlg.m_bsCategory.ID = type.BSDLId;
        DialogScript script;
        std::string shot;
        Run(dlg, script,
            [&]
            {
                Draw(dlg);
                EXPECT_EQ(dlg.GetTree()->GetItemDepth(dlg.GetTree()->GetSelection()), 2);
                shot = envcat::gui::SaveScreenshot(&dlg, "CQvUiBSListDlg_category");
            });
        EXPECT_FALSE(shot.empty());
    }
}
} // namespace
