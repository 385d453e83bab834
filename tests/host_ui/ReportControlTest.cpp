// The report grid: hidden values and row references, focused row, sorting switch,
// in-place edit notification, click and delete-key notifications, text colour.

#include "CQVDBGlobalSetting.h"
#include "CQvUiReportControl.h"
#include "GuiInput.h"
#include "GuiTest.h"
#include "QvUiText.h"
#include "TestDialogs.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <cstdio>

namespace
{
using envcat::gui::DialogScript;
using envcat::gui::RunModal;

struct Seen
{
    wxEventType type;
    int row;
    int col;
    int focusedAtThatTime;
};

class ReportControlTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "report");
        m_grid = new CQvUiReportControl;
        ASSERT_TRUE(m_grid->Create(m_frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200)));
        for (const auto* type :
             {&wxEVT_QVREPORT_CLICK, &wxEVT_QVREPORT_DBLCLICK, &wxEVT_QVREPORT_SELCHANGED,
              &wxEVT_QVREPORT_VALUECHANGED, &wxEVT_QVREPORT_DELETEKEY})
        {
            // Notifications are command events: they reach the parent window.
            m_frame->Bind(*type,
                          [this](wxCommandEvent& e)
                          {
                              m_seen.push_back({e.GetEventType(), e.GetInt(), int(e.GetExtraLong()),
                                                m_grid->GetFocusedRow()});
                          });
        }
        m_grid->AddColumn("名称", 100);
        m_grid->AddColumn("厚度(mm)", 80, true);
        m_grid->AddColumn("导热修正系数", 80, true);
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        envcat::gui::PumpEvents(3);
    }

    void Fill()
    {
        m_grid->AddRow({"砖", "240", "1.00", "7"}, &m_records[0]);
        m_grid->AddRow({"砂浆", "20.5", "1.00", "12"}, &m_records[1]);
        m_grid->AddRow({"保温", "9", "1.20", "3"}, &m_records[2]);
        m_grid->Populate();
    }

    std::vector<CString> Column(int pos)
    {
        std::vector<CString> out;
        for (int r = 0; r < m_grid->GetRowCount(); ++r)
            out.push_back(m_grid->GetItemText(r, pos));
        return out;
    }

    void SendGrid(const wxEventType& type, int row, int col)
    {
        wxGridEvent event(m_grid->GetId(), type, m_grid, row, col);
        m_grid->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame* m_frame = nullptr;
    CQvUiReportControl* m_grid = nullptr;
    int m_records[3] = {};
    std::vector<Seen> m_seen;
};

TEST_F(ReportControlTest, HiddenValuesAndRowReferencesStayOutOfTheColumns)
{
    Fill();
    EXPECT_EQ(m_grid->GetNumberCols(), 3);
    EXPECT_EQ(m_grid->GetNumberRows(), 3);
    EXPECT_EQ(m_grid->GetColLabelValue(1), Nerova::ToWx("厚度(mm)"));
    EXPECT_EQ(m_grid->GetColSize(0), 100);
    EXPECT_EQ(Nerova::FromWx(m_grid->GetCellValue(1, 0)), CString("砂浆"));
    EXPECT_EQ(m_grid->GetItemText(1, 3), CString("12"));
    EXPECT_EQ(m_grid->GetRowRecord(2), &m_records[2]);
    m_grid->SetItemText(0, 3, "8");
    EXPECT_EQ(m_grid->GetRowTexts(0), (std::vector<CString>{"砖", "240", "1.00", "8"}));
}

TEST_F(ReportControlTest, FocusedRowIsSetQuietlyAndFollowsRemovalsAndInserts)
{
    Fill();
    EXPECT_EQ(m_grid->GetFocusedRow(), -1);
    m_grid->SetFocusedRow(1);
    EXPECT_EQ(m_grid->GetFocusedRow(), 1);
    EXPECT_TRUE(m_seen.empty()) << "a program focus change is quiet";
    m_grid->InsertRow(0, {"面层", "10", "1.00", "5"});
    EXPECT_EQ(m_grid->GetFocusedRow(), 2);
    m_grid->RemoveRow(0);
    EXPECT_EQ(m_grid->GetFocusedRow(), 1);
    m_grid->RemoveRow(1);
    EXPECT_EQ(m_grid->GetFocusedRow(), -1);
    m_grid->SetFocusedRow(0);
    m_grid->RemoveAllRows();
    EXPECT_FALSE(m_grid->HasFocusedRow());
    EXPECT_EQ(m_grid->GetRowCount(), 0);
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(ReportControlTest, ClickFocusesTheRowBeforeTheClickNotification)
{
    Fill();
    SendGrid(wxEVT_GRID_CELL_LEFT_CLICK, 2, 1);
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].type, wxEVT_QVREPORT_SELCHANGED);
    EXPECT_EQ(m_seen[0].row, 2);
    EXPECT_EQ(m_seen[1].type, wxEVT_QVREPORT_CLICK);
    EXPECT_EQ(m_seen[1].row, 2);
    EXPECT_EQ(m_seen[1].col, 1);
    EXPECT_EQ(m_seen[1].focusedAtThatTime, 2);
    m_seen.clear();
    SendGrid(wxEVT_GRID_CELL_LEFT_DCLICK, 2, 0);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].type, wxEVT_QVREPORT_DBLCLICK);
    EXPECT_EQ(m_seen[0].row, 2);
}

TEST_F(ReportControlTest, DeleteKeyReportsTheFocusedRow)
{
    Fill();
    m_grid->SetFocusedRow(1);
    wxKeyEvent del(wxEVT_KEY_DOWN);
    del.m_keyCode = WXK_DELETE;
    del.SetEventObject(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(del);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].type, wxEVT_QVREPORT_DELETEKEY);
    EXPECT_EQ(m_seen[0].row, 1);
}

TEST_F(ReportControlTest, SortingCanBeSwitchedOffOrLimitedAndMovesWholeRows)
{
    Fill();
    m_grid->SetFocusedRow(0); // 砖, 240
    m_grid->EnableSort(false);
    EXPECT_FALSE(m_grid->ClickHeader(1));
    SendGrid(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 1);
    EXPECT_EQ(Column(1), (std::vector<CString>{"240", "20.5", "9"}));

    m_grid->EnableSort(true);
    SendGrid(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 1); // numbers compare as numbers
    EXPECT_EQ(Column(1), (std::vector<CString>{"9", "20.5", "240"}));
    EXPECT_EQ(Column(3), (std::vector<CString>{"3", "12", "7"}));
    EXPECT_EQ(m_grid->GetRowRecord(0), &m_records[2]);
    EXPECT_EQ(m_grid->GetFocusedRow(), 2) << "the focused row moves with its row";
    SendGrid(wxEVT_GRID_LABEL_LEFT_CLICK, -1, 1); // again: descending
    EXPECT_EQ(Column(1), (std::vector<CString>{"240", "20.5", "9"}));

    m_grid->SetFirColSortable(false);
    EXPECT_FALSE(m_grid->ClickHeader(0));
    EXPECT_TRUE(m_grid->ClickHeader(2));
    EXPECT_EQ(Column(2), (std::vector<CString>{"1.00", "1.00", "1.20"}));
    EXPECT_TRUE(m_seen.empty());
}

TEST_F(ReportControlTest, CommittedInPlaceEditIsStoredAndNotified)
{
    Fill();
    m_grid->AllowEdit(true);
    EXPECT_TRUE(m_grid->IsReadOnly(0, 0));
    EXPECT_FALSE(m_grid->IsReadOnly(0, 1));
    m_grid->SetFocusedRow(1);
    m_grid->SetGridCursor(1, 1);
    m_grid->EnableCellEditControl();
    ASSERT_TRUE(m_grid->IsCellEditControlEnabled());
    wxGridCellEditor* editor = m_grid->GetCellEditor(1, 1);
    auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    ASSERT_NE(text, nullptr);
    text->SetValue("25");
    editor->DecRef();
    m_grid->SaveEditControlValue();
    m_grid->DisableCellEditControl();
    EXPECT_EQ(m_grid->GetItemText(1, 1), CString("25"));
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().type, wxEVT_QVREPORT_VALUECHANGED);
    EXPECT_EQ(m_seen.back().row, 1);
    EXPECT_EQ(m_seen.back().col, 1);
}

TEST_F(ReportControlTest, CellTextColourIsPerCell)
{
    Fill();
    m_grid->SetItemTextColor(1, 2, *wxRED);
    EXPECT_EQ(m_grid->GetCellTextColour(1, 2), *wxRED);
    EXPECT_NE(m_grid->GetCellTextColour(1, 1), *wxRED);
    EXPECT_NE(m_grid->GetCellTextColour(0, 2), *wxRED);
}

TEST_F(ReportControlTest, TypedCellTextIsTakenByCommitPendingEditWithoutEnter)
{
    Fill();
    m_grid->AllowEdit(true);
    envcat::gui::PumpEvents();
    envcat::gui::TypeIntoGridCell(m_grid, 1, 1, "30");
    ASSERT_TRUE(m_grid->IsCellEditControlShown());
    EXPECT_EQ(m_grid->GetItemText(1, 1), CString("20.5")) << "typed, not committed yet";
    m_seen.clear();
    EXPECT_TRUE(m_grid->CommitPendingEdit());
    EXPECT_FALSE(m_grid->IsCellEditControlShown());
    EXPECT_EQ(m_grid->GetItemText(1, 1), CString("30"));
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().type, wxEVT_QVREPORT_VALUECHANGED);
    EXPECT_TRUE(m_grid->CommitPendingEdit()) << "nothing pending";

    // A refused text: the cell keeps its old text and the call says so.
    m_frame->Bind(wxEVT_GRID_CELL_CHANGING, [](wxGridEvent& e) { e.Veto(); });
    envcat::gui::TypeIntoGridCell(m_grid, 2, 2, "7");
    EXPECT_FALSE(m_grid->CommitPendingEdit());
    EXPECT_EQ(m_grid->GetItemText(2, 2), CString("1.20"));
}

TEST_F(ReportControlTest, CaptionsTooWideForTheirColumnGoOnMoreLines)
{
    const int col = m_grid->AddColumn("传热系数(夏)(W/㎡·K)", 80);
    const wxString label = m_grid->GetColumnLabel(col);
    EXPECT_EQ(label, Nerova::ToWx("传热系数(夏)\n(W/㎡·K)"));
    EXPECT_EQ(m_grid->GetColSize(col), 80) << "the width stays as given";
    int w = 0, lineHeight = 0;
    const wxFont font = m_grid->GetLabelFont();
    for (const wxString& line : wxSplit(label, '\n'))
    {
        m_grid->GetTextExtent(line, &w, &lineHeight, nullptr, nullptr, &font);
        EXPECT_LE(w, 80) << line.utf8_str().data();
    }
    EXPECT_GE(m_grid->GetColLabelSize(), 2 * lineHeight) << "the header fits two lines";
    EXPECT_EQ(m_grid->GetColumnLabel(0), Nerova::ToWx("名称")) << "a caption that fits";
}

TEST_F(ReportControlTest, CursorBoxOnlyAroundTheFocusedRow)
{
    Fill();
    ASSERT_EQ(m_grid->GetFocusedRow(), -1);
    EXPECT_EQ(m_grid->GetCellHighlightPenWidth(), 0);
    EXPECT_EQ(m_grid->GetCellHighlightROPenWidth(), 0) << "read-only cells draw their own box";
    m_grid->SetFocusedRow(1);
    EXPECT_GT(m_grid->GetCellHighlightROPenWidth(), 0);
    m_grid->SetFocusedRow(-1);
    EXPECT_EQ(m_grid->GetCellHighlightROPenWidth(), 0);
}
// Pressed through the X server into a grid with no focused row: the first Down lands
// on the first row (not the second), each move highlights the cursor row and reports it.
TEST_F(ReportControlTest, ArrowKeysFromNoFocusedRowStartAtTheFirstRowAndHighlightIt)
{
    Fill();
    envcat::gui::PumpEvents();
    envcat::gui::MovePointer(m_grid->GetGridWindow()->GetScreenRect().GetBottomRight() -
                             wxPoint(5, 5));
    m_grid->SetFocus();
    envcat::gui::ProcessInput();
    ASSERT_FALSE(m_grid->HasFocusedRow());
    std::vector<int> focused, highlighted;
    for (int i = 0; i < 2; ++i)
    {
        envcat::gui::PressKey(WXK_DOWN);
        focused.push_back(m_grid->GetFocusedRow());
        const wxArrayInt rows = m_grid->GetSelectedRows();
        highlighted.push_back(rows.size() == 1 ? rows[0] : -1);
    }
    EXPECT_EQ(focused, (std::vector<int>{0, 1}));
    EXPECT_EQ(highlighted, (std::vector<int>{0, 1}));
    ASSERT_EQ(m_seen.size(), 2u);
    EXPECT_EQ(m_seen[0].type, wxEVT_QVREPORT_SELCHANGED);
    EXPECT_EQ(m_seen[0].row, 0);
    EXPECT_EQ(m_seen[1].row, 1);
}

// In a dialog, with the pointer and the mouse button through the X server: a clipped
// cell shows its whole text as a tooltip; a column border dragged in the header widens
// the column (its text is then whole, no tooltip); the width is kept in the settings
// under the dialog's template and the grid's placeholder and comes back when the
// dialog's grid is made again.
TEST(ReportControlInDialog, ClippedCellsShowATooltipAndDraggedWidthsComeBack)
{
    CQVContextResourceOverride resources(TestResources());
    const std::string ini = testing::TempDir() + "ui_column_widths.ini";
    std::remove(ini.c_str());
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(ini);
    const CString longName = "370实心粘土砖墙(外抹灰)";
    const auto makeGrid = [&](CTestEditsDlg& dlg)
    {
        auto* grid = new CQvUiReportControl;
        EXPECT_TRUE(grid->CreateInPlaceOf(dlg.GetDlgItem("IDC_PLACE_GRID")));
        grid->AddColumn("名称", 100);
        grid->AddColumn("厚度(mm)", 80);
        grid->AddRow({longName, "240"});
        grid->AddRow({"砖墙", "370"});
        grid->Populate();
        envcat::gui::PumpEvents();
        return grid;
    };
    const auto tipOver = [](CQvUiReportControl* grid, int row, int col)
    {
        const wxRect cell = grid->CellToRect(row, col);
        const wxPoint at = grid->CalcScrolledPosition(cell.GetPosition() + wxPoint(10, 5));
        envcat::gui::MovePointer(grid->GetGridWindow()->ClientToScreen(at));
        return Nerova::FromWx(grid->GetGridWindow()->GetToolTipText());
    };

    CString key, tipLong, tipShort, tipAfterDrag;
    int widthAfterDrag = 0;
    {
        CTestEditsDlg dlg;
        DialogScript script;
        script.ExpectDialog("test dialog",
                            RunModal(
                                [&](wxDialog*)
                                {
                                    CQvUiReportControl* grid = makeGrid(dlg);
                                    key = grid->GetWidthKey();
                                    tipLong = tipOver(grid, 0, 0);
                                    tipShort = tipOver(grid, 1, 0);
                                    // Drag the right border of the first column 150
                                    // px to the right.
                                    wxWindow* header = grid->GetGridColLabelWindow();
                                    const wxPoint border =
                                        header->ClientToScreen(wxPoint(grid->GetColSize(0) - 1, 8));
                                    envcat::gui::MovePointer(border);
                                    envcat::gui::PressMouseButton();
                                    for (int dx = 30; dx <= 150; dx += 30)
                                        envcat::gui::MovePointer(border + wxPoint(dx, 0));
                                    envcat::gui::ReleaseMouseButton();
                                    widthAfterDrag = grid->GetColSize(0);
                                    tipAfterDrag = tipOver(grid, 0, 0);
                                    dlg.EndDialog(Nerova::IDCANCEL);
                                }));
        EXPECT_EQ(dlg.DoModal(), 2);
    }
    EXPECT_EQ(key, CString("IDD_TEST_EDITS.IDC_PLACE_GRID"));
    EXPECT_EQ(tipLong, longName);
    EXPECT_EQ(tipShort, CString());
    EXPECT_NEAR(widthAfterDrag, 250, 5);
    EXPECT_EQ(tipAfterDrag, CString()) << "the widened column shows the whole name";
    EXPECT_EQ(CQVDBGlobalSetting::GetGlobalSetting()->GetSysIni("ColumnWidths", key.c_str(), ""),
              FormatString("%d,80", widthAfterDrag));

    int widthReopened = 0, secondReopened = 0;
    {
        CTestEditsDlg dlg;
        DialogScript script;
        script.ExpectDialog("test dialog again", RunModal(
                                                     [&](wxDialog*)
                                                     {
                                                         CQvUiReportControl* grid = makeGrid(dlg);
                                                         widthReopened = grid->GetColSize(0);
                                                         secondReopened = grid->GetColSize(1);
                                                         dlg.EndDialog(Nerova::IDCANCEL);
                                                     }));
        EXPECT_EQ(dlg.DoModal(), 2);
    }
    EXPECT_EQ(widthReopened, widthAfterDrag);
    EXPECT_EQ(secondReopened, 80);
}

// Stored widths that are no width are not taken: the column keeps the width given.
TEST(ReportControlWidths, UnusableStoredWidthsAreIgnored)
{
    const std::string ini = testing::TempDir() + "ui_column_widths_bad.ini";
    std::remove(ini.c_str());
    CQVDBGlobalSetting::GetGlobalSetting()->SetIniPath(ini);
    CQVDBGlobalSetting::GetGlobalSetting()->WriteSysIni("ColumnWidths", "测试.表格",
                                                        "abc,-5,1,99999,120x,130");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "report");
    auto* grid = new CQvUiReportControl;
    ASSERT_TRUE(grid->Create(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200)));
    grid->SetWidthKey("测试.表格");
    std::vector<int> widths;
    for (int i = 0; i < 7; ++i)
        widths.push_back(grid->GetColSize(grid->AddColumn(FormatString("列%d", i), 50 + i)));
    EXPECT_EQ(widths, (std::vector<int>{50, 51, 52, 53, 54, 130, 56}));
    frame->Destroy();
    envcat::gui::PumpEvents(3);
}

} // namespace
