// The search dialog: its settings, the bounds check, searches of all categories and of
// the category at the combo box's position, the pick on OK, the re-display of stored
// hits, the progress of a search, and a search typed and clicked through real input on
// the starter catalog.

#include "CQVDBGlobalSetting.h"
#include "CQvUiBSQueryDlg.h"
#include "CQvUiReportControl.h"
#include "CatalogBuilder.h"
#include "CatalogTestDb.h"
#include "DialogResources.h"
#include "DisplayText.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "MaterialDlgTestUtil.h"
#include "QvUiText.h"
#include "StarterCatalog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;
using Nerova::MessageIcon;

const double kLambda = 0.05; // the one material of the small catalog

// The thickness that gives a one-layer wall the summer U after the "%.2f" of the stored
// thickness, under the default surface coefficients.
double ThickFor(double u)
{
    return std::round(envcat_test::ThickForU(u, kLambda) * 100) / 100;
}

class BSQueryDlgTest : public envcat_test::CatalogDbTest
{
protected:
    CQVContextResourceOverride m_resources{Nerova::GetDialogsResourceModule()};

    // Three categories none of which carries one of the six standard kind names, listed
    // in tree order by OrderId: 墙体, 屋顶, 地面.
    void BuildSmallCatalog()
    {
        envcat_test::CatalogBuilder b(Db());
        const int material = b.Material("保温材料", kLambda);
        m_roof = b.Category("屋顶", 2);
        m_wall = b.Category("墙体", 1);
        m_floor = b.Category("地面", 3);
        m_wallType = b.Type("砖墙", m_wall);
        m_roofType = b.Type("平屋顶", m_roof);
        const int floorType = b.Type("楼面", m_floor);
        for (double u : {0.30, 0.40, 0.50})
            m_ids[FormatString("墙%.2f", u)] =
                b.Wall(FormatString("墙%.2f", u), m_wallType, material, ThickFor(u));
        for (double u : {0.45, 0.60})
            m_ids[FormatString("屋%.2f", u)] =
                b.Wall(FormatString("屋%.2f", u), m_roofType, material, ThickFor(u));
        m_ids["地0.42"] = b.Wall("地0.42", floorType, material, ThickFor(0.42));
    }

    // Runs the dialog; `act` runs inside its modal loop, and the dialog is cancelled
    // afterwards if `act` left it open.
    static int Run(CQvUiBSQueryDlg& dlg, DialogScript& script, const std::function<void()>& act)
    {
        script.ExpectDialog("search dialog", RunModal(
                                                 [&dlg, act](wxDialog*)
                                                 {
                                                     act();
                                                     if (dlg.IsModal())
                                                         dlg.EndDialog(Nerova::IDCANCEL);
                                                 }));
        return dlg.DoModal();
    }

    static wxTextCtrl* Edit(CQvUiBSQueryDlg& dlg, const char* name)
    {
        return XRCCTRL(dlg, name, wxTextCtrl);
    }

    // Enters the bounds and presses the query button (program events).
    static void Query(CQvUiBSQueryDlg& dlg, const char* minText, const char* maxText)
    {
        Edit(dlg, "IDC_EDIT_MIN")->SetValue(minText);
        Edit(dlg, "IDC_EDIT_MAX")->SetValue(maxText);
        envcat_test::Click(dlg.GetQueryButton());
    }

    // Checks or unchecks the kind check box as a click does.
    static void SetKindCheck(CQvUiBSQueryDlg& dlg, bool checked)
    {
        wxCheckBox* box = dlg.GetCheckStyle();
        box->SetValue(checked);
        wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
        event.SetInt(checked ? 1 : 0);
        event.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(event);
    }

    static void SelectKind(CQvUiBSQueryDlg& dlg, int position)
    {
        wxChoice* combo = dlg.GetComboStyle();
        combo->SetSelection(position);
        wxCommandEvent event(wxEVT_CHOICE, combo->GetId());
        event.SetInt(position);
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    }

    // The result grid's rows: every cell including the hidden position.
    static std::vector<std::vector<CString>> Rows(CQvUiBSQueryDlg& dlg)
    {
        std::vector<std::vector<CString>> rows;
        CQvUiReportControl* grid = dlg.GetResultGrid();
        for (int r = 0; r < grid->GetRowCount(); ++r)
            rows.push_back(grid->GetRowTexts(r));
        return rows;
    }

    // Column `pos` of every row.
    static std::vector<CString> Column(CQvUiBSQueryDlg& dlg, int pos)
    {
        std::vector<CString> texts;
        for (const auto& row : Rows(dlg))
            texts.push_back(row.at(static_cast<size_t>(pos)));
        return texts;
    }

    static CString Status(CQvUiBSQueryDlg& dlg)
    {
        return Nerova::FromWx(dlg.GetStatusText()->GetLabel());
    }

    static CString Setting(const char* key)
    {
        return CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("BSStruct", key, "<none>");
    }

    static void Store(const char* key, const char* value)
    {
        CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("BSStruct", key, value);
    }

    int m_wall = 0, m_roof = 0, m_floor = 0, m_wallType = 0, m_roofType = 0;
    std::map<CString, int> m_ids;
};

TEST_F(BSQueryDlgTest, FirstOpeningWithoutSettings)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    EXPECT_EQ(dlg.m_nTypeCheck, 1);
    EXPECT_EQ(dlg.m_nBSType, 1) << "the default text \"1.8\" reads as 1";
    EXPECT_EQ(dlg.m_dMinValue, 1.0);
    EXPECT_EQ(dlg.m_dMaxValue, 1.8);
    EXPECT_EQ(dlg.m_bChosen, 0);
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_TRUE(dlg.GetCheckStyle()->IsChecked());
            wxChoice* combo = dlg.GetComboStyle();
            EXPECT_TRUE(combo->IsEnabled());
            ASSERT_EQ(combo->GetCount(), 3u);
            EXPECT_EQ(Nerova::FromWx(combo->GetString(0)), CString("墙体")) << "tree order";
            EXPECT_EQ(Nerova::FromWx(combo->GetString(1)), CString("屋顶"));
            EXPECT_EQ(Nerova::FromWx(combo->GetString(2)), CString("地面"));
            EXPECT_EQ(combo->GetSelection(), 1);
            EXPECT_EQ(Edit(dlg, "IDC_EDIT_MIN")->GetValue(), "1");
            EXPECT_EQ(Edit(dlg, "IDC_EDIT_MAX")->GetValue(), "1.8");
            EXPECT_EQ(Status(dlg), CString(""));

            CQvUiReportControl* grid = dlg.GetResultGrid();
            EXPECT_EQ(grid->GetRowCount(), 0);
            const std::vector<std::pair<CString, int>> columns = {{"序号", 45},
                                                                  {"大类", 50},
                                                                  {"类型", 90},
                                                                  {"名称", 110},
                                                                  {"传热系数(W/㎡·K)", 80},
                                                                  {"传热衰减", 80},
                                                                  {"传热延迟(h)", 90}};
            ASSERT_EQ(grid->GetColumnCount(), 7);
            for (int c = 0; c < 7; ++c)
            {
                wxString label = grid->GetColLabelValue(c);
                label.Replace("\n", ""); // a long caption may be shown on two lines
                EXPECT_EQ(Nerova::FromWx(label), columns[c].first) << "column " << c;
                EXPECT_EQ(grid->GetColSize(c), columns[c].second) << "column " << c;
            }
            EXPECT_FALSE(grid->SortByColumn(0, true)) << "the first column does not sort";
            EXPECT_TRUE(grid->SortByColumn(4, true));

            // Unchecking disables the combo box and clears the flag; checking again restores.
            SetKindCheck(dlg, false);
            EXPECT_FALSE(combo->IsEnabled());
            EXPECT_EQ(dlg.m_nTypeCheck, 0);
            SetKindCheck(dlg, true);
            EXPECT_TRUE(combo->IsEnabled());
            EXPECT_EQ(dlg.m_nTypeCheck, 1);
        });
}

TEST_F(BSQueryDlgTest, BoundsNotInIncreasingOrderAreRefusedWithoutASearch)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            SetKindCheck(dlg, false);
            Query(dlg, "0", "10");
            ASSERT_EQ(dlg.GetHitCount(), 6);
            const struct
            {
                const char* min;
                const char* max;
            } cases[] = {{"1.8", "1.8"}, {"0.5", "0.3"}};
            for (const auto& c : cases)
            {
                script.ExpectMessage("最小值不能大于最大值！", MessageIcon::Plain);
                Query(dlg, c.min, c.max);
                EXPECT_EQ(dlg.GetHitCount(), 6) << c.min << " " << c.max << ": no search";
                EXPECT_EQ(dlg.GetResultGrid()->GetRowCount(), 6);
            }
            // Texts that are not numbers stop at the transfer, "inf" and "nan" included.
            for (const char* text : {"abc", "inf", "nan"})
            {
                script.ExpectMessage("请输入一个数。", MessageIcon::Plain);
                Query(dlg, text, "1");
                EXPECT_EQ(dlg.GetHitCount(), 6) << text;
            }
        });
    EXPECT_EQ(dlg.m_dMinValue, 0.0) << "refused bounds are not the search's";
}

TEST_F(BSQueryDlgTest, AllCategoriesAreSearchedInTreeOrder)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            SetKindCheck(dlg, false);
            Query(dlg, "0.35", "0.55");
            EXPECT_EQ(Status(dlg), CString("查询结束。"));
            const std::vector<CString> names = {"墙0.40", "墙0.50", "屋0.45", "地0.42"};
            EXPECT_EQ(Column(dlg, 3), names);
            EXPECT_EQ(Column(dlg, 1), (std::vector<CString>{"墙体", "墙体", "屋顶", "地面"}));
            EXPECT_EQ(Column(dlg, 0), (std::vector<CString>{"1", "2", "3", "4"}));
            EXPECT_EQ(Column(dlg, 7), (std::vector<CString>{"0", "1", "2", "3"}));
            EXPECT_EQ(Column(dlg, 4), (std::vector<CString>{"0.40", "0.50", "0.45", "0.42"}));

            // Nothing in range: the message, and the grid is empty.
            script.ExpectMessage("没有找到满足要求的传热系数！", MessageIcon::Information);
            Query(dlg, "5", "6");
            EXPECT_EQ(dlg.GetResultGrid()->GetRowCount(), 0);
            EXPECT_EQ(Status(dlg), CString("查询结束。"));
        });
}

TEST_F(BSQueryDlgTest, TheKindIsTheCategoryAtTheComboPositionWhateverItsName)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            // Position 1 is 屋顶, not one of the six kind names: it is searched all the same.
            SelectKind(dlg, 1);
            Query(dlg, "0.35", "0.55");
            EXPECT_EQ(Column(dlg, 3), std::vector<CString>{"屋0.45"});
            EXPECT_EQ(dlg.GetHits().at(0).CategoryId, m_roof);
            EXPECT_EQ(dlg.m_nBSType, 1);

            SelectKind(dlg, 2);
            Query(dlg, "0.35", "0.55");
            EXPECT_EQ(Column(dlg, 3), std::vector<CString>{"地0.42"});
            EXPECT_EQ(dlg.m_nBSType, 2);

            // No entry selected: a message, no search, the old hits stay.
            dlg.GetComboStyle()->SetSelection(wxNOT_FOUND);
            script.ExpectMessage("请选择要查询的围护结构大类！", MessageIcon::Exclamation);
            Query(dlg, "0", "10");
            EXPECT_EQ(Column(dlg, 3), std::vector<CString>{"地0.42"});
            EXPECT_EQ(dlg.m_nBSType, 2);
        });
}

TEST_F(BSQueryDlgTest, AStoredKindBeyondTheEntriesStartsOnTheFirst)
{
    BuildSmallCatalog();
    Store("BSType", "7");
    CQvUiBSQueryDlg dlg;
    EXPECT_EQ(dlg.m_nBSType, 7);
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(dlg.GetComboStyle()->GetSelection(), 0);
            EXPECT_EQ(dlg.m_nBSType, 0);
            Query(dlg, "0.35", "0.55");
            EXPECT_EQ(Column(dlg, 3), (std::vector<CString>{"墙0.40", "墙0.50"}));
        });
}

TEST_F(BSQueryDlgTest, ACatalogWithoutCategoriesSearchesNothingAndSaysSo)
{
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(dlg.GetComboStyle()->GetCount(), 0u);
            script.ExpectMessage("请选择要查询的围护结构大类！", MessageIcon::Exclamation);
            Query(dlg, "0", "10");
            EXPECT_EQ(Status(dlg), CString("")) << "no search started";
        });
}

TEST_F(BSQueryDlgTest, OkAfterSortingPicksTheRowShown)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    const int result = Run(dlg, script,
                           [&]
                           {
                               SetKindCheck(dlg, false);
                               Query(dlg, "0", "1");
                               CQvUiReportControl* grid = dlg.GetResultGrid();
                               ASSERT_TRUE(grid->SortByColumn(4, false)); // largest U first
                               ASSERT_EQ(grid->GetItemText(0, 3), CString("屋0.60"));
                               grid->SetFocusedRow(0);
                               envcat_test::Click(XRCCTRL(dlg, "wxID_OK", wxButton));
                               EXPECT_FALSE(dlg.IsModal());
                           });
    EXPECT_EQ(result, Nerova::IDOK);
    EXPECT_EQ(dlg.m_bChosen, 1);
    EXPECT_EQ(dlg.m_bsCode.ID, m_ids["屋0.60"]);
    EXPECT_EQ(dlg.m_bsCode.Name, CString("屋0.60"));
    EXPECT_EQ(dlg.m_bsType.ID, m_roofType);
}

TEST_F(BSQueryDlgTest, OkWithoutARowAfterAnEarlierPickTakesNothing)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    {
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                Query(dlg, "0", "1"); // 屋顶: 屋0.45, 屋0.60
                dlg.GetResultGrid()->SetFocusedRow(1);
                dlg.OnOK();
            });
        ASSERT_EQ(dlg.m_bChosen, 1);
        ASSERT_EQ(dlg.m_bsCode.ID, m_ids["屋0.60"]);
    }
    {
        DialogScript script;
        const int result = Run(dlg, script,
                               [&]
                               {
                                   dlg.GetResultGrid()->SetFocusedRow(-1);
                                   dlg.OnOK();
                               });
        EXPECT_EQ(result, Nerova::IDOK);
        EXPECT_EQ(dlg.m_bChosen, 0) << "the earlier pick is not handed back again";
    }
    {
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                dlg.GetResultGrid()->SetFocusedRow(0);
                dlg.OnOK();
            });
        ASSERT_EQ(dlg.m_bChosen, 1);
    }
    {
        DialogScript script;
        const int result = Run(dlg, script,
                               [&]
                               {
                                   dlg.GetResultGrid()->SetFocusedRow(0);
                                   envcat_test::Click(XRCCTRL(dlg, "wxID_CANCEL", wxButton));
                               });
        EXPECT_EQ(result, Nerova::IDCANCEL);
        EXPECT_EQ(dlg.m_bChosen, 0);
    }
}

TEST_F(BSQueryDlgTest, APickOfAConstructionDeletedSinceTheSearchIsNoPick)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            Query(dlg, "0", "1"); // 屋0.45, 屋0.60
            ASSERT_TRUE(Db()->RunSql("delete from BSCode where ID=?", {m_ids["屋0.45"]}));
            dlg.GetResultGrid()->SetFocusedRow(0);
            dlg.OnOK();
        });
    EXPECT_EQ(dlg.m_bChosen, 0);
    EXPECT_EQ(dlg.m_bsCode.ID, 0) << "not another construction's record";
}

// A search whose reads fail is reported, its status is not the finished one and no
// hits stay listed, neither its own nor the earlier search's; a second opening shows
// none either. A catalog tree that cannot be read runs no search.
TEST_F(BSQueryDlgTest, AFailedReadIsReportedAndLeavesNoHits)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    size_t rowsBefore = 0;
    CString statusAfterWalls, statusAfterTree;
    size_t rowsAfterWalls = 1, rowsAfterTree = 1;
    int hitsAfterWalls = 1;
    Run(dlg, script,
        [&]
        {
            SetKindCheck(dlg, false);
            Query(dlg, "0", "1");
            rowsBefore = Rows(dlg).size();
            ASSERT_TRUE(Db()->RunSql("drop table BoundingStructure"));
            script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
            Query(dlg, "0", "1");
            statusAfterWalls = Status(dlg);
            rowsAfterWalls = Rows(dlg).size();
            hitsAfterWalls = dlg.GetHitCount();

            ASSERT_TRUE(Db()->RunSql("drop table BSType"));
            script.ExpectMessage("操作数据库时出错！", MessageIcon::Stop);
            SetKindCheck(dlg, true);
            Query(dlg, "0", "1");
            statusAfterTree = Status(dlg);
            rowsAfterTree = Rows(dlg).size();
        });
    EXPECT_EQ(rowsBefore, 6u) << "every wall of the catalog before the failure";
    EXPECT_NE(statusAfterWalls, CString("查询结束。"));
    EXPECT_EQ(statusAfterWalls, CString("查询未完成。"));
    EXPECT_EQ(rowsAfterWalls, 0u);
    EXPECT_EQ(hitsAfterWalls, 0);
    EXPECT_EQ(statusAfterTree, CString("查询未完成。"));
    EXPECT_EQ(rowsAfterTree, 0u);
    EXPECT_EQ(dlg.GetHitCount(), 0);
}

TEST_F(BSQueryDlgTest, ReopeningShowsTheOldHitsReEvaluated)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    {
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                SetKindCheck(dlg, false);
                Query(dlg, "0.35", "0.55");
            });
    }
    ASSERT_EQ(dlg.GetHitCount(), 4);
    // The browser opens it again with other surface coefficients.
    dlg.m_queryCrXs.Init();
    dlg.m_queryCrXs.SetWHrXs(10.0);
    dlg.m_queryCrXs.SetNHrXs(5.0);
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            EXPECT_EQ(Column(dlg, 3),
                      (std::vector<CString>{"墙0.40", "墙0.50", "屋0.45", "地0.42"}));
            EXPECT_EQ(Column(dlg, 7), (std::vector<CString>{"0", "1", "2", "3"}));
            const std::vector<double> opened = {0.40, 0.50, 0.45, 0.42};
            std::vector<CString> expected;
            for (double u : opened)
            {
                const double d = ThickFor(u) * 0.001;
                expected.push_back(
                    Nerova::DblToStr(1.0 / (1.0 / 5.0 + d / kLambda + 1.0 / 10.0), 2));
            }
            EXPECT_EQ(Column(dlg, 4), expected);
            EXPECT_NE(Column(dlg, 4)[0], CString("0.40")) << "evaluated with the new coefficients";
            EXPECT_FALSE(dlg.GetCheckStyle()->IsChecked()) << "the flag of the last opening";
            EXPECT_EQ(Edit(dlg, "IDC_EDIT_MIN")->GetValue(), "0.35");
            EXPECT_EQ(Edit(dlg, "IDC_EDIT_MAX")->GetValue(), "0.55");
        });
}

TEST_F(BSQueryDlgTest, SettingsAreWrittenAsPlainNumbersAndReadBack)
{
    BuildSmallCatalog();
    {
        CQvUiBSQueryDlg dlg;
        DialogScript script;
        Run(dlg, script,
            [&]
            {
                SelectKind(dlg, 2);
                Query(dlg, "0.123456", "0.555");
                EXPECT_EQ(Column(dlg, 3), std::vector<CString>{"地0.42"}) << "used as entered";
            });
    }
    EXPECT_EQ(Setting("TypeCheck"), CString("1"));
    EXPECT_EQ(Setting("BSType"), CString("2"));
    EXPECT_EQ(Setting("MinValue"), CString("0.12"));
    EXPECT_EQ(Setting("MaxValue"), CString("0.56"));
    {
        CQvUiBSQueryDlg dlg;
        EXPECT_EQ(dlg.m_nTypeCheck, 1);
        EXPECT_EQ(dlg.m_nBSType, 2);
        EXPECT_DOUBLE_EQ(dlg.m_dMinValue, 0.12);
        EXPECT_DOUBLE_EQ(dlg.m_dMaxValue, 0.56);
        DialogScript script;
        Run(dlg, script, [&] { SetKindCheck(dlg, false); });
    }
    EXPECT_EQ(Setting("TypeCheck"), CString("0"));

    // A hand-edited value that is no plain number is read and written back as its
    // default.
    Store("MinValue", "nan");
    Store("MaxValue", "0x10");
    {
        CQvUiBSQueryDlg dlg;
        EXPECT_DOUBLE_EQ(dlg.m_dMinValue, 1.0);
        EXPECT_DOUBLE_EQ(dlg.m_dMaxValue, 1.8);
    }
    EXPECT_EQ(Setting("MinValue"), CString("1.00"));
    EXPECT_EQ(Setting("MaxValue"), CString("1.80"));

    // The section in the file: the four keys, each a plain number.
    std::ifstream in(CQVDBGlobalSetting::GetGlobalSetting()->GetIniPath());
    std::string line;
    bool inSection = false;
    int keys = 0;
    const std::regex plain("(TypeCheck|BSType|MinValue|MaxValue)=-?[0-9]+(\\.[0-9]+)?");
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '[')
        {
            inSection = line == "[BSStruct]";
            continue;
        }
        if (inSection && !line.empty())
        {
            EXPECT_TRUE(std::regex_match(line, plain)) << line;
            ++keys;
        }
    }
    EXPECT_EQ(keys, 4);
}

TEST_F(BSQueryDlgTest, ALongSearchShowsItsProgressAndTheRowsAsTheyArrive)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    std::vector<CString> statuses;
    std::vector<int> rowsSeen;
    DialogScript script;
    Run(dlg, script,
        [&]
        {
            auto progress = dlg.m_progress;
            dlg.m_progress = [&, progress](int done, int total)
            {
                progress(done, total);
                statuses.push_back(Status(dlg));
                rowsSeen.push_back(dlg.GetResultGrid()->GetRowCount());
            };
            SetKindCheck(dlg, false);
            Query(dlg, "0.35", "0.55");
            EXPECT_EQ(Status(dlg), CString("查询结束。"));
        });
    EXPECT_EQ(statuses, (std::vector<CString>{"正在查询… 1/3", "正在查询… 2/3", "正在查询… 3/3"}));
    EXPECT_EQ(rowsSeen, (std::vector<int>{2, 3, 4}));
}

// Real input on the starter catalog: the check box clicked off, the bounds typed, the
// query button clicked, a row clicked and OK clicked; the screenshot shows the hits.
TEST_F(BSQueryDlgTest, TypedBoundsAndClickedQueryListTheStarterCatalogsHits)
{
    CString error;
    ASSERT_EQ(envcat::InitCatalog(Db(), false, error), envcat::InitResult::Created) << error;
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    std::string shot;
    CString clicked;
    const int result =
        Run(dlg, script,
            [&]
            {
                using namespace envcat::gui;
                ClickWindow(dlg.GetCheckStyle());
                EXPECT_FALSE(dlg.GetCheckStyle()->IsChecked());
                EXPECT_FALSE(dlg.GetComboStyle()->IsEnabled());
                ClickWindow(Edit(dlg, "IDC_EDIT_MIN"));
                TypeText("0.5");
                ClickWindow(Edit(dlg, "IDC_EDIT_MAX"));
                TypeText("2");
                EXPECT_EQ(Edit(dlg, "IDC_EDIT_MAX")->GetValue(), "2");
                ClickButton(dlg.GetQueryButton());
                EXPECT_EQ(Status(dlg), CString("查询结束。"));
                EXPECT_DOUBLE_EQ(dlg.m_dMinValue, 0.5);
                EXPECT_DOUBLE_EQ(dlg.m_dMaxValue, 2.0);
                const auto rows = Rows(dlg);
                ASSERT_EQ(rows.size(), 11u);
                EXPECT_EQ(rows[0][1], CString("外墙"));
                EXPECT_EQ(rows[0][3], CString("240实心粘土砖墙(外水泥砂浆、内石灰砂浆抹灰)"));
                EXPECT_EQ(rows[0][4], CString("1.96"));
                EXPECT_EQ(rows.back()[1], CString("窗"));
                for (const auto& row : rows)
                {
                    const double u = std::atof(row[4].c_str());
                    EXPECT_TRUE(u >= 0.5 && u <= 2.0) << row[3] << " " << row[4];
                }
                shot = SaveScreenshot(&dlg, "CQvUiBSQueryDlg");

                ClickGridCell(dlg.GetResultGrid(), 2, 3);
                EXPECT_EQ(dlg.GetResultGrid()->GetFocusedRow(), 2);
                clicked = dlg.GetResultGrid()->GetItemText(2, 3);
                ClickButton(XRCCTRL(dlg, "wxID_OK", wxButton));
            });
    EXPECT_EQ(result, Nerova::IDOK);
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(dlg.m_bChosen, 1);
    EXPECT_EQ(dlg.m_bsCode.Name, clicked);
    EXPECT_EQ(dlg.m_bsCode.Name, CString("200钢筋混凝土剪力墙+60 EPS薄抹灰外保温"));
}
// Typed through the X server: Enter in a bound edit runs the query (the dialog stays
// open, with the hits of the bounds typed); Enter in the result grid picks the row the
// cursor is on, after Tab and the arrow keys moved it there.
TEST_F(BSQueryDlgTest, EnterInABoundQueriesAndEnterInTheGridPicksTheCursorRow)
{
    BuildSmallCatalog();
    CQvUiBSQueryDlg dlg;
    DialogScript script;
    std::vector<CString> namesAfterFirstEnter, namesAfterSecondEnter;
    bool openAfterEditEnter = false, cursorHighlighted = false;
    CString cursorName;
    const int result = Run(dlg, script,
                           [&]
                           {
                               using namespace envcat::gui;
                               ClickWindow(dlg.GetCheckStyle());
                               ClickWindow(Edit(dlg, "IDC_EDIT_MIN"));
                               TypeText("0");
                               ClickWindow(Edit(dlg, "IDC_EDIT_MAX"));
                               TypeText("1");
                               PressEnter();
                               namesAfterFirstEnter = Column(dlg, 3);
                               ClickWindow(Edit(dlg, "IDC_EDIT_MIN"));
                               TypeText("0.41");
                               PressEnter();
                               openAfterEditEnter = dlg.IsModal();
                               namesAfterSecondEnter = Column(dlg, 3);

                               // Keyboard only: Tab past the maximum and the query
                               // button into the grid; the first Down lands on the
                               // first row, the second on the next.
                               CQvUiReportControl* grid = dlg.GetResultGrid();
                               for (int i = 0; i < 3; ++i)
                                   PressTab();
                               PressKey(WXK_DOWN);
                               PressKey(WXK_DOWN);
                               cursorName = grid->GetItemText(grid->GetGridCursorRow(), 3);
                               cursorHighlighted =
                                   grid->IsInSelection(grid->GetGridCursorRow(), 0) &&
                                   grid->GetSelectedRows().size() == 1;
                               PressEnter();
                           });
    EXPECT_TRUE(openAfterEditEnter) << "Enter in a bound pressed OK";
    EXPECT_EQ(namesAfterFirstEnter,
              (std::vector<CString>{"墙0.30", "墙0.40", "墙0.50", "屋0.45", "屋0.60", "地0.42"}));
    EXPECT_EQ(namesAfterSecondEnter,
              (std::vector<CString>{"墙0.50", "屋0.45", "屋0.60", "地0.42"}));
    EXPECT_EQ(cursorName, CString("屋0.45"));
    EXPECT_TRUE(cursorHighlighted) << "the cursor row is the highlighted row";
    EXPECT_EQ(result, Nerova::IDOK) << "Enter in the grid picks";
    EXPECT_EQ(dlg.m_bChosen, 1);
    EXPECT_EQ(dlg.m_bsCode.Name, CString("屋0.45"));
    EXPECT_EQ(dlg.m_bsCode.ID, m_ids["屋0.45"]);
    EXPECT_EQ(dlg.m_bsType.ID, m_roofType);
}
} // namespace
